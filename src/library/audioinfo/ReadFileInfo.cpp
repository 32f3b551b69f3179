#include "library/audioinfo/ReadFileInfo.h"

#include "library/Dereference.h"
#include "library/EventLog.h"
#include "library/TextHelpers.h"
#include "library/id3v1/TrackTag.h"
#include "platform/Clock.h"
#include "platform/FileAvailable.h"
#include "platform/Mpg123FileInfo.h"

#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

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
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    return name.mid(dot + 1, 2).toUpper();
}

int64_t DivideRoundHalfEven(int64_t numerator, int64_t denominator) {
    int64_t quotient = numerator / denominator;
    const int64_t remainder = numerator % denominator;
    const int64_t twice = (remainder < 0 ? -remainder : remainder) * 2;
    if (twice > denominator || (twice == denominator && quotient % 2 != 0))
        quotient += numerator < 0 ? -1 : 1;
    return quotient;
}

bool ReadMpegValues(const QString& path, TMyMpegInfo& info, bool& own_reader_vbr) {
    own_reader_vbr = false;
    try {
        TAudioInfo& reader = AudioInfoReader();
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

bool ReadWavValues(const QString& path, TMyMpegInfo& info) {
    try {
        TWAVFile& wav = WavHeaderReader();
        if (!wav.ReadFromFile(path) || !wav.Valid || wav.Duration() < kWavMinSeconds ||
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

} // namespace

TAudioInfo& AudioInfoReader() {
    static TAudioInfo reader;
    return reader;
}

TWAVFile& WavHeaderReader() {
    static TWAVFile reader;
    return reader;
}

bool ReadFileInfo(const QString& path, TMyMpegInfo& info) {
    ResetInfo(info);
    const QString real_path = Dereference(path);
    info.IsLink = real_path != path;
    info.RealPath = real_path;
    const QString kind = FileKind(real_path);
    if (!FileAvailable(real_path))
        return false;

    bool mpeg = false;
    bool own_reader_vbr = false;
    if (kind == QLatin1String("MP") || kind.isEmpty()) {
        mpeg = ReadMpegValues(real_path, info, own_reader_vbr);
        if (mpeg) {
            try {
                if (ReadTrackTag(real_path, info))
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
        wav = ReadWavValues(real_path, info);

    const QLocale locale;
    const QDateTime stamp = UnpackFileDateTime(PackFileDateTime(QFileInfo(real_path).lastModified()));
    info.DateText = locale.toString(stamp.date(), QLocale::ShortFormat);
    info.TimeText = locale.toString(stamp.time(), LongTimeFormat(locale));
    QLocale grouped = locale;
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    const qint64 size = QueryFileSize(real_path);
    info.SizeText = grouped.toString(size);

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
