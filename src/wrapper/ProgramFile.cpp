/*
 * Takes the installer appended to the program's own file, writes it to a new temporary folder and
 * starts it. CheckProgramFile maps the file and runs the steps in order: LocatePayload,
 * ExtractInstaller, StartInstaller. The payload is only a view into the mapping, so the mapping
 * has to last until extraction is done. A missing payload leads to the damaged-download message,
 * while failed system calls travel as std::system_error and end in kExitFailed.
 */
#include "wrapper/ProgramFile.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ostream>
#include <system_error>
#include <vector>

#include "wrapper/ElfImage.h"

extern char** environ;

namespace {

std::system_error SystemError(const std::string& what) {
    return std::system_error(errno, std::generic_category(), what);
}

std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A file descriptor closed on scope exit.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Returns the result of close, so the caller can notice a write error reported only then.
    // Setting -1 keeps the destructor from closing the same number again.
    int Close() {
        const int result = fd_ >= 0 ? ::close(fd_) : 0;
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

// The whole file mapped read-only.
class MappedFile {
public:
    explicit MappedFile(const std::string& path) {
        // Needed only while mapping: the pages stay valid after the descriptor is closed at the
        // end of the constructor.
        Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (fd.get() < 0) throw SystemError("Cannot open " + path);
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0) throw SystemError("Cannot read " + path);
        size_ = std::size_t(st.st_size);
        // mmap refuses a length of zero, so an empty file stays unmapped and bytes() returns an
        // empty span.
        if (size_ == 0) return;
        void* data = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd.get(), 0);
        if (data == MAP_FAILED) throw SystemError("Cannot read " + path);
        data_ = static_cast<const std::uint8_t*>(data);
    }
    ~MappedFile() {
        if (data_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    std::span<const std::uint8_t> bytes() const { return {data_, data_ ? size_ : 0}; }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace

std::optional<std::span<const std::uint8_t>> LocatePayload(std::span<const std::uint8_t> file, std::uint64_t image_end) {
    const auto end_marker = Bytes(kProgramEndMarker);
    // The end marker must be the file's very last bytes, so a download cut short fails here. The
    // size test comes first, as the iterator would otherwise point before the start.
    if (file.size() < end_marker.size() || !std::equal(end_marker.begin(), end_marker.end(), file.end() - end_marker.size()))
        return std::nullopt;
    // The end marker must lie wholly behind the image; this also keeps the length below from
    // wrapping.
    if (image_end > file.size() - end_marker.size()) return std::nullopt;
    // From the image end on only: the image holds these texts itself.
    const auto appended = file.subspan(image_end, file.size() - end_marker.size() - image_end);
    const auto start_marker = Bytes(kProgramStartMarker);
    // The first start marker counts; a later one belongs to the payload. Markers with nothing
    // between them give an empty span, not an empty optional.
    const auto found = std::search(appended.begin(), appended.end(), start_marker.begin(), start_marker.end());
    if (found == appended.end()) return std::nullopt;
    return std::span<const std::uint8_t>(found + start_marker.size(), appended.end());
}

std::optional<std::span<const std::uint8_t>> LocatePayload(std::span<const std::uint8_t> file) {
    const auto image_end = ElfImageEnd(file);
    if (!image_end) return std::nullopt;
    return LocatePayload(file, *image_end);
}

std::string GetTempFolder() {
    const char* tmpdir = std::getenv("TMPDIR");
    // A TMPDIR that is set but empty counts as unset.
    return tmpdir && *tmpdir ? tmpdir : "/tmp";
}

std::string ExtractInstaller(std::span<const std::uint8_t> payload, const std::string& temp_folder) {
    std::string folder = temp_folder;
    if (folder.empty() || folder.back() != '/') folder += '/';
    folder += "velinstall-XXXXXX";
    // mkdtemp replaces the six X in place, so it needs a writable, null-terminated copy. The
    // folder it makes is open to its owner only.
    std::vector<char> name(folder.begin(), folder.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) throw SystemError("Cannot create a folder in " + temp_folder);
    folder = name.data();
    const std::string path = folder + "/" + std::string(kInstallerName);

    auto fail = [&](const std::string& what) {
        // Taken before the clean-up, because unlink and rmdir may change errno.
        const std::system_error error = SystemError(what);
        ::unlink(path.c_str());
        ::rmdir(folder.c_str());
        return error;
    };
    // O_EXCL makes this fail if the name already exists. The umask may remove bits from 0700,
    // hence the fchmod at the end.
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0700));
    if (fd.get() < 0) throw fail("Cannot create " + path);
    std::size_t done = 0;
    // A short write continues at done, and an interrupted one is repeated. 70000 bytes go out as
    // 32768, 32768 and 4464 if each write is complete. A result of zero counts as failure, so the
    // loop cannot spin forever.
    while (done < payload.size()) {
        const std::size_t step = std::min<std::size_t>(payload.size() - done, 32768);
        const ssize_t written = ::write(fd.get(), payload.data() + done, step);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) throw fail("Cannot write " + path);
        done += std::size_t(written);
    }
    // Closed before it is started: a file still open for writing cannot run.
    if (::fchmod(fd.get(), 0700) != 0 || fd.Close() != 0) throw fail("Cannot write " + path);
    return path;
}

// Returns once the process is started, without waiting for it, so the extracted file has to stay
// in place.
void StartInstaller(const std::string& path) {
    std::vector<char> arg0(path.begin(), path.end());
    arg0.push_back('\0');
    char* argv[] = {arg0.data(), nullptr};
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ);
    // posix_spawn returns its error number instead of setting errno, so SystemError would not fit
    // here.
    if (error != 0) throw std::system_error(error, std::generic_category(), "Cannot start " + path);
}

std::string CorruptDownloadMessage() {
    return "This downloaded file is either incomplete or corrupted so\n"
           "installation cannot continue. You should try downloading\n"
           "the file again.\n"
           "\n"
           "If the problem persists, try using the Velorand Downloader\n"
           "which is available from :\n"
           "\n"
           "    " VELINSTALL_DOWNLOADER_URL " \n";
}

void ShowCorruptDownloadMessage(std::ostream& out) {
    out << CorruptDownloadMessage() << std::flush;
}

int CheckProgramFile(const std::string& self_path, const std::string& temp_folder, std::ostream& err) {
    try {
        const MappedFile self(self_path);
        const auto payload = LocatePayload(self.bytes());
        // Covers both a file that is no valid ELF image and one whose markers are missing.
        if (!payload) {
            ShowCorruptDownloadMessage(err);
            return kExitDamagedDownload;
        }
        StartInstaller(ExtractInstaller(*payload, temp_folder));
        return kExitStarted;
    } catch (const std::system_error& error) {
        err << "Velorand Install: " << error.what() << "\n" << std::flush;
        return kExitFailed;
    }
}
