#include "library/audioinfo/ReadFileInfo.h"

#include "library/Dereference.h"
#include "library/EventLog.h"
#include "library/TextHelpers.h"
#include "library/audioinfo/FileInfoAhead.h"
#include "library/audioinfo/FileInfoParser.h"
#include "library/id3v2/Tid3v2tag.h"
#include "platform/FileAvailable.h"
#include "platform/FileWindows.h"

#include <QFile>
#include <optional>

#include <sys/stat.h>

namespace {

void ResetInfo(TMyMpegInfo& info) {
    TMyMpegInfo fresh;
    fresh.HasID3v1 = info.HasID3v1;
    fresh.SizeText = info.SizeText;
    fresh.DateText = info.DateText;
    fresh.TimeText = info.TimeText;
    info = fresh;
}

void WriteLogLines(const QList<FileInfoLogLine>& log) {
    for (const FileInfoLogLine& line : log)
        WriteEventLog(line.message, line.header);
}

// The file reader of this thread, kept from file to file with its buffers, so that
// a scan reads every file into the same memory; closed when the call ends. A call
// made while it is in use gets a reader of its own.
class SharedFileWindows {
public:
    SharedFileWindows() : file_(in_use_ ? own_.emplace() : shared_) { in_use_ = true; }
    ~SharedFileWindows() {
        file_.close();
        if (!own_)
            in_use_ = false;
    }
    SharedFileWindows(const SharedFileWindows&) = delete;
    SharedFileWindows& operator=(const SharedFileWindows&) = delete;
    FileWindows* operator->() { return &file_; }
    FileWindows& operator*() { return file_; }

private:
    static thread_local FileWindows shared_;
    static thread_local bool in_use_;
    std::optional<FileWindows> own_;
    FileWindows& file_;
};
thread_local FileWindows SharedFileWindows::shared_;
thread_local bool SharedFileWindows::in_use_ = false;

} // namespace

TAudioInfo& AudioInfoReader() {
    static TAudioInfo reader;
    return reader;
}

TWAVFile& WavHeaderReader() {
    static TWAVFile reader;
    return reader;
}

bool ReadFileInfo(const QString& path, TMyMpegInfo& info, FileInfoAhead* ahead, WavLength wav_length) {
    ResetInfo(info);
    const QString real_path = Dereference(path);
    info.IsLink = real_path != path;
    info.RealPath = real_path;
    // A file read ahead has been opened, which proved its drive ready then.
    // Files read ahead were read by the scan's rule.
    const bool take_ahead = ahead && wav_length == WavLength::ScanMinimum;
    if (std::optional<FileInfoRead> read = take_ahead ? ahead->Take(real_path) : std::nullopt) {
        if (!OpenedFileDriveReady(real_path))
            return false;
        const bool has_v1 = info.HasID3v1;
        const bool is_link = info.IsLink;
        info = std::move(read->info);
        // The tags, which tell HasID3v1, are read of MPEG audio only.
        if (info.FileType != QLatin1String("MPEG"))
            info.HasID3v1 = has_v1;
        info.IsLink = is_link;
        info.RealPath = real_path;
        WriteLogLines(read->log);
        return read->understood;
    }
    // One open and one look at the file serve every reader and the file facts;
    // a file that cannot be opened still gets its facts. An opened file has
    // proved its drive ready.
    SharedFileWindows opened;
    FileWindows* file = opened->Open(real_path) ? &*opened : nullptr;
    if (!(file ? OpenedFileDriveReady(real_path) : FileDriveReady(real_path)))
        return false;
    struct stat facts {};
    if (file)
        facts = file->Facts();
    else if (::stat(QFile::encodeName(real_path).constData(), &facts) != 0 || !S_ISREG(facts.st_mode))
        return false;
    static FileInfoParser parser(AudioInfoReader(), WavHeaderReader(), ID3v2TagObject());
    QList<FileInfoLogLine> log;
    const bool understood = parser.Parse(file, real_path, facts, info, log, wav_length);
    WriteLogLines(log);
    return understood;
}

bool SameFileInfo(const TMyMpegInfo& a, const TMyMpegInfo& b) {
    return a.AlbumArtist == b.AlbumArtist && a.Artist == b.Artist && a.Album == b.Album &&
           a.Title == b.Title && a.Comment == b.Comment && a.Genre == b.Genre && a.Year == b.Year &&
           a.PlayTime == b.PlayTime && NumTextEqual(a.TrackNo, b.TrackNo);
}
