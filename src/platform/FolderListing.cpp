/*
 * Lists a folder straight from getdents64 records, so that names are seen as raw bytes. ListFolder
 * opens the folder, lets step.enter refuse it by identity, and hands the descriptor to
 * ReadEntries, which sorts names into entries and undecodable ones and looks closer only where the
 * record's type or the walk requires it. Failures to open or read end up in the listing's error
 * text, while nullopt means that enter refused.
 */
#include "platform/FolderListing.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

bool DecodesExactly(QByteArrayView raw, QString& name) {
    // Plain ASCII, the common case, decodes as itself.
    if (std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        name = QString::fromLatin1(raw);
        return true;
    }
    // A bad byte turns into U+FFFD, which encodes back as three other bytes, so the round trip
    // exposes it. The name is filled even then, for the caller to report.
    name = QString::fromUtf8(raw);
    return QByteArrayView(name.toUtf8()) == raw;
}

QString ErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

int OpenFolder(const QByteArray& folder) {
    int fd = -1;
    do
        fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// The entries of the open folder dir_fd, read with a buffer on the stack (a
// fresh heap buffer per folder touches new memory on every folder of a walk).
void ReadEntries(int dir_fd, FolderListing& listing, const std::function<bool(const QString&)>& look_at) {
    alignas(8) char buffer[16 * 1024];
    for (;;) {
        const ssize_t got = ::getdents64(dir_fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // Entries gathered before the failure stay in the listing; readable stays false.
            listing.error = ErrorText(errno);
            return;
        }
        if (got == 0)
            break;
        for (ssize_t at = 0; at < got;) {
            // A record is as long as its name needs, often shorter than dirent64, so only the
            // fixed head is copied and the name is read in place.
            dirent64 entry_head;
            std::memcpy(&entry_head, buffer + at, offsetof(dirent64, d_name));
            const char* const d_name = buffer + at + offsetof(dirent64, d_name);
            if (entry_head.d_reclen == 0)
                break;
            at += entry_head.d_reclen;
            const QByteArrayView raw(d_name, qsizetype(std::strlen(d_name)));
            if (raw == QByteArrayView(".") || raw == QByteArrayView(".."))
                continue;
            QString name;
            if (!DecodesExactly(raw, name)) {
                listing.undecodable_names.append(name);
                continue;
            }
            FolderEntry item;
            item.name = std::move(name);
            unsigned char type = entry_head.d_type;
            // Some file systems give no type. Kinds other than link and folder may all pass as
            // DT_REG, since the code below tells only those two apart; if the look fails, the
            // entry counts as neither.
            if (type == DT_UNKNOWN) {
                struct stat st {};
                if (::fstatat(dir_fd, d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                    type = S_ISLNK(st.st_mode) ? DT_LNK : S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
            }
            item.is_link = type == DT_LNK;
            if (type == DT_DIR) {
                item.is_folder = true;
            } else if (type == DT_LNK) {
                struct stat st {};
                // Follows the link; a dangling one fails here and is listed as no folder.
                item.is_folder = ::fstatat(dir_fd, d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
            }
            if (!item.is_folder && look_at && look_at(item.name)) {
                struct stat st {};
                item.looked_at = true;
                if (::fstatat(dir_fd, d_name, &st, 0) == 0) {
                    item.modified = st.st_mtim.tv_sec;
                    item.modified_nsec = st.st_mtim.tv_nsec;
                    item.size = st.st_size;
                } else
                    item.look_error = errno;
            }
            listing.entries.append(std::move(item));
        }
    }
    listing.readable = true;
}

} // namespace

FolderListing ListFolder(const QString& path) {
    // Without an enter function nothing can refuse the folder, so the optional holds a listing.
    return *ListFolder(path, FolderWalkStep{});
}

std::optional<FolderListing> ListFolder(const QString& path, const FolderWalkStep& step) {
    FolderListing listing;
    const QByteArray folder = QFile::encodeName(path);
    const int fd = OpenFolder(folder);
    if (fd < 0) {
        // Saved first, as the calls in IdentifyFolder may overwrite errno.
        const int error = errno;
        // A folder that can be looked at but not read is still one place of the walk.
        if (step.enter) {
            const std::optional<FolderIdentity> identity = IdentifyFolder(path);
            if (identity && !step.enter(*identity))
                return std::nullopt;
        }
        listing.error = ErrorText(error);
        return listing;
    }
    if (step.enter) {
        struct stat st {};
        // Asking the open descriptor ties the identity to the folder that will be read, even if
        // the path is renamed meanwhile. When fstat fails, enter is not asked and the folder is
        // read.
        if (::fstat(fd, &st) == 0 && !step.enter(FolderIdentity{quint64(st.st_dev), quint64(st.st_ino)})) {
            ::close(fd);
            return std::nullopt;
        }
    }
    ReadEntries(fd, listing, step.look_at);
    ::close(fd);
    return listing;
}

std::optional<FolderIdentity> IdentifyFolder(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return FolderIdentity{quint64(st.st_dev), quint64(st.st_ino)};
}
