#include "library/audioinfo/ReadFileInfo.h"

#include "library/Dereference.h"
#include "library/EventLog.h"
#include "library/TextHelpers.h"
#include "library/id3v1/TrackTag.h"
#include "platform/Clock.h"
#include "platform/FileAvailable.h"
#include "platform/FileReadAhead.h"
#include "platform/FileWindows.h"
#include "platform/Mpg123FileInfo.h"

#include <QFile>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>

#include <sys/stat.h>

namespace {

constexpr int kWavMinSampleRate = 22050;
constexpr double kWavMinSeconds = 10.0;

void ResetInfo(TMyMpegInfo& info) {
    TMyMpegInfo fresh;
    fresh.HasID3v1 = info.HasID3v1;
    fresh.SizeText = info.SizeText;
    fresh.DateText = info.DateText;
    fresh.TimeText = info.TimeText;
    info = fresh;
}

// "MP" for ".mp3", "WA" for ".wav": the two characters behind the dot of the
// upper-case extension; empty without an extension.
QString FileKind(const QString& path) {
    const QStringView name = QStringView(path).sliced(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    return name.mid(dot + 1, 2).toString().toUpper();
}

int64_t DivideRoundHalfEven(int64_t numerator, int64_t denominator) {
    int64_t quotient = numerator / denominator;
    const int64_t remainder = numerator % denominator;
    const int64_t twice = (remainder < 0 ? -remainder : remainder) * 2;
    if (twice > denominator || (twice == denominator && quotient % 2 != 0))
        quotient += numerator < 0 ? -1 : 1;
    return quotient;
}

// file: the file open at path; null when it could not be opened.
bool ReadMpegValues(const QString& path, FileWindows* file, TMyMpegInfo& info, bool& own_reader_vbr) {
    own_reader_vbr = false;
    try {
        TAudioInfo& reader = AudioInfoReader();
        if (file)
            reader.ReadFromFile(*file);
        else
            reader.ReadFromFile(path);
        if (reader.FrameHeader.Valid) {
            info.PlayTime = QString::number(reader.Duration);
            info.BitRate = QString::number(reader.FrameHeader.BitRate);
            info.SampleRate = QString::number(reader.FrameHeader.SampleRate);
            info.ChannelMode = reader.FrameHeader.ChannelModeName();
            info.FileType = QStringLiteral("MPEG");
            info.VbrMode = reader.IsVBR ? QStringLiteral("VBR") : QStringLiteral("CBR");
            own_reader_vbr = reader.IsVBR;
            return true;
        }
    } catch (const std::exception&) {
        // The libmpg123 query below decides.
    }
    const Mpg123FileInfo fallback = QueryMpg123FileInfo(path);
    if (!fallback.Success)
        return false;
    info.PlayTime = QString::number(fallback.PlayTime);
    info.BitRate = QString::number(fallback.BitRate);
    info.SampleRate = QString::number(fallback.SampleRate);
    info.ChannelMode = fallback.ChannelMode == 3 ? QStringLiteral("Mono") : QStringLiteral("Stereo");
    info.FileType = QStringLiteral("MPEG");
    return true;
}

// 512 is a track number stored in the high byte: 2. Past 99 there is none.
void NormaliseTrackNo(TMyMpegInfo& info) {
    int number = 0;
    if (IsNumber(info.TrackNo))
        number = ParseInt(info.TrackNo).value_or(0);
    if (number != 0 && number % 256 == 0)
        number /= 256;
    if (number > 99)
        number = 0;
    info.TrackNo = number < 1 ? QString() : ZeroPad(QString::number(number), 2);
}

bool ReadWavValues(FileWindows* file, TMyMpegInfo& info) {
    try {
        TWAVFile& wav = WavHeaderReader();
        if (!file || !wav.ReadFromDevice(*file) || !wav.Valid || wav.Duration() < kWavMinSeconds ||
            wav.SampleRate < kWavMinSampleRate)
            return false;
        const int64_t channels = wav.Channels == 1 ? 1 : 2;
        const double ms = std::min(wav.Duration() * 1000.0, double(std::numeric_limits<int32_t>::max()));
        info.PlayTime = QString::number(static_cast<int64_t>(ms));
        info.ChannelMode = channels == 1 ? QStringLiteral("Mono") : QStringLiteral("Stereo");
        info.BitRate = QString::number(channels * wav.BitsPerSample * int64_t{wav.SampleRate} / 1000);
        info.SampleRate = QString::number(wav.SampleRate);
        info.FileType = QStringLiteral("WAVE");
        return true;
    } catch (const std::exception&) {
        WriteEventLog(QStringLiteral("Error occurred reading WAV header, or invalid WAV header"), true);
        return false;
    }
}

// The date and time texts of a packed stamp, and the size text, in the default
// locale; the last date and time texts are kept, as files copied together share
// their date, and so is the locale that groups the size's digits.
class StampTexts {
public:
    void Set(quint32 stamp, qint64 size, TMyMpegInfo& info) {
        const QLocale locale;
        if (!ready_ || !(locale == locale_)) {
            ready_ = true;
            locale_ = locale;
            grouped_ = locale;
            grouped_.setNumberOptions(grouped_.numberOptions() & ~QLocale::OmitGroupSeparator);
            time_format_ = LongTimeFormat(locale);
            date_ = time_ = kNone;
        }
        info.SizeText = grouped_.toString(size);
        const quint32 date = stamp >> 16, time = stamp & 0xFFFF;
        if (date != date_) {
            date_ = date;
            date_text_ = locale.toString(UnpackFileDate(stamp), QLocale::ShortFormat);
        }
        if (time != time_) {
            time_ = time;
            time_text_ = locale.toString(UnpackFileTime(stamp), time_format_);
        }
        info.DateText = date_text_;
        info.TimeText = time_text_;
    }

private:
    static constexpr quint32 kNone = 0xFFFFFFFF;
    bool ready_ = false;
    QLocale locale_;
    QLocale grouped_;
    QString time_format_;
    quint32 date_ = kNone, time_ = kNone;
    QString date_text_, time_text_;
};

// The file reader of this thread, kept from file to file with its buffers, so that
// a scan reads every file into the same memory; closed when the call ends, or given
// back to the read-ahead to be closed there. A call made while it is in use gets a
// reader of its own.
class SharedFileWindows {
public:
    explicit SharedFileWindows(FileReadAhead* ahead) : ahead_(ahead), file_(in_use_ ? own_.emplace() : shared_) {
        in_use_ = true;
    }
    ~SharedFileWindows() {
        if (ahead_)
            ahead_->GiveBack(file_);
        else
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
    FileReadAhead* const ahead_;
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

bool ReadFileInfo(const QString& path, TMyMpegInfo& info, FileReadAhead* ahead) {
    ResetInfo(info);
    const QString real_path = Dereference(path);
    info.IsLink = real_path != path;
    info.RealPath = real_path;
    const QString kind = FileKind(real_path);
    // One open and one look at the file serve every reader and the file facts;
    // a file that cannot be opened still gets its facts. An opened file has
    // proved its drive ready.
    SharedFileWindows opened(ahead);
    FileWindows* file = (ahead && ahead->Take(real_path, *opened)) || opened->Open(real_path) ? &*opened : nullptr;
    if (!(file ? OpenedFileDriveReady(real_path) : FileDriveReady(real_path)))
        return false;
    struct stat facts {};
    if (file)
        facts = file->Facts();
    else if (::stat(QFile::encodeName(real_path).constData(), &facts) != 0 || !S_ISREG(facts.st_mode))
        return false;

    bool mpeg = false;
    bool own_reader_vbr = false;
    if (kind == QLatin1String("MP") || kind.isEmpty()) {
        mpeg = ReadMpegValues(real_path, file, info, own_reader_vbr);
        if (mpeg) {
            try {
                if (file ? ReadTrackTag(*file, real_path, info) : ReadTrackTag(real_path, info))
                    NormaliseTrackNo(info);
            } catch (const std::exception&) {
                // The tag fields keep what was read so far.
            }
        } else {
            WriteEventLog(QStringLiteral("Error occurred reading MPx header, or invalid MPx header"), true);
        }
    }

    bool wav = false;
    if (kind == QLatin1String("WA"))
        wav = ReadWavValues(file, info);

    static StampTexts stamp_texts;
    const qint64 size = facts.st_size;
    stamp_texts.Set(PackFileTime(facts.st_mtim.tv_sec), size, info);

    // Average bit rate of a Xing file: the 256 bytes are taken for the tags.
    const int64_t play_time = ParseInt64(info.PlayTime).value_or(0);
    if (info.VbrMode == QLatin1String("VBR") && own_reader_vbr && play_time > 0 && size >= 0)
        info.BitRate = QString::number(DivideRoundHalfEven((size - 256) * 8, play_time));

    return mpeg || wav;
}

bool SameFileInfo(const TMyMpegInfo& a, const TMyMpegInfo& b) {
    return a.AlbumArtist == b.AlbumArtist && a.Artist == b.Artist && a.Album == b.Album &&
           a.Title == b.Title && a.Comment == b.Comment && a.Genre == b.Genre && a.Year == b.Year &&
           a.PlayTime == b.PlayTime && NumTextEqual(a.TrackNo, b.TrackNo);
}
