/*
 * Fills a TMyMpegInfo for one file, choosing the reader by the first two letters of the extension.
 * "MP" or no extension leads to the MPEG frame reader, with a libmpg123 query as second opinion,
 * and then to the tag reader; "WA" leads to the WAV reader. Size and date are filled for every
 * file, even one no reader accepts. The readers are members reused from file to file, and Parse
 * goes back to audio_ at its end for the VBR average, so one parser serves one file at a time.
 */
#include "library/audioinfo/FileInfoParser.h"

#include "library/TextHelpers.h"
#include "library/id3v1/TrackTag.h"
#include "platform/Clock.h"
#include "platform/FileWindows.h"
#include "platform/Mpg123FileInfo.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace {

constexpr int kWavMinSampleRate = 22050;
constexpr double kWavMinSeconds = 10.0;

// "MP" for ".mp3", "WA" for ".wav": the two characters behind the dot of the
// upper-case extension; empty without an extension.
QString FileKind(const QString& path) {
    // Cutting off the folders first keeps a dot in a folder name from counting as the extension's.
    // Without a slash lastIndexOf gives -1, so the whole path is taken.
    const QStringView name = QStringView(path).sliced(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    // mid accepts a short rest: a name ending in its dot gives an empty kind, which Parse treats
    // as MPEG.
    return name.mid(dot + 1, 2).toString().toUpper();
}

// Rounds to the nearest integer, halves to the even one: 5/2 gives 2, 7/2 gives 4, -7/2 gives -4.
// The denominator must be above 0.
int64_t DivideRoundHalfEven(int64_t numerator, int64_t denominator) {
    int64_t quotient = numerator / denominator;
    const int64_t remainder = numerator % denominator;
    const int64_t twice = (remainder < 0 ? -remainder : remainder) * 2;
    if (twice > denominator || (twice == denominator && quotient % 2 != 0))
        quotient += numerator < 0 ? -1 : 1;
    return quotient;
}

// 512 is a track number stored in the high byte: 2. Past 99 there is none.
void NormaliseTrackNo(TMyMpegInfo& info) {
    int number = 0;
    if (IsNumber(info.TrackNo))
        number = ParseInt(info.TrackNo).value_or(0);
    // Must come before the limit of 99, which would otherwise discard 512 instead of making it 2.
    if (number != 0 && number % 256 == 0)
        number /= 256;
    if (number > 99)
        number = 0;
    info.TrackNo = number < 1 ? QString() : ZeroPad(QString::number(number), 2);
}

} // namespace

// The date and time texts are kept between calls and made again only when their half of the stamp
// or the default locale changes.
void StampTexts::Set(quint32 stamp, qint64 size, TMyMpegInfo& info) {
    const QLocale locale;
    if (!ready_ || !(locale == locale_)) {
        ready_ = true;
        locale_ = locale;
        grouped_ = locale;
        grouped_.setNumberOptions(grouped_.numberOptions() & ~QLocale::OmitGroupSeparator);
        time_format_ = LongTimeFormat(locale);
        // Forgets both cached halves, so that the texts below are made in the new locale.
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

bool FileInfoParser::ReadMpegValues(const QString& path, FileWindows* file, TMyMpegInfo& info,
                                    bool& own_reader_vbr) {
    // Stays false when the own reader throws or finds no valid frame: audio_ may then hold a
    // partial result that Parse must not use for an average.
    own_reader_vbr = false;
    try {
        if (file)
            audio_.ReadFromFile(*file);
        else
            audio_.ReadFromFile(path);
        if (audio_.FrameHeader.Valid) {
            info.PlayTime = play_time_.Of(audio_.Duration);
            info.BitRate = bit_rate_.Of(audio_.FrameHeader.BitRate);
            info.SampleRate = sample_rate_.Of(audio_.FrameHeader.SampleRate);
            info.ChannelMode = audio_.FrameHeader.ChannelModeName();
            info.FileType = QStringLiteral("MPEG");
            info.VbrMode = audio_.IsVBR ? QStringLiteral("VBR") : QStringLiteral("CBR");
            own_reader_vbr = audio_.IsVBR;
            return true;
        }
    } catch (const std::exception&) {
        // The libmpg123 query below decides.
    }
    // Reached after an exception as well as after a read without a valid frame. VbrMode is left as
    // it was.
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

bool FileInfoParser::ReadWavValues(FileWindows* file, TMyMpegInfo& info, QList<FileInfoLogLine>& log,
                                   WavLength wav_length) {
    try {
        const double min_seconds = wav_length == WavLength::Any ? 0.0 : kWavMinSeconds;
        // A null file or a rejected WAV returns false without a log line; only an exception logs
        // one.
        if (!file || !wav_.ReadFromDevice(*file) || !wav_.Valid || wav_.Duration() < min_seconds ||
            wav_.SampleRate < kWavMinSampleRate)
            return false;
        const int64_t channels = wav_.Channels == 1 ? 1 : 2;
        // Capped before the conversion, so the milliseconds fit a 32-bit integer.
        const double ms = std::min(wav_.Duration() * 1000.0, double(std::numeric_limits<int32_t>::max()));
        info.PlayTime = QString::number(static_cast<int64_t>(ms));
        info.ChannelMode = channels == 1 ? QStringLiteral("Mono") : QStringLiteral("Stereo");
        // Whole kbit/s, fraction dropped: 2 channels * 16 bits * 44100 / 1000 gives 1411.
        info.BitRate = QString::number(channels * wav_.BitsPerSample * int64_t{wav_.SampleRate} / 1000);
        info.SampleRate = QString::number(wav_.SampleRate);
        info.FileType = QStringLiteral("WAVE");
        return true;
    } catch (const std::exception&) {
        log.append({QStringLiteral("Error occurred reading WAV header, or invalid WAV header"), true});
        return false;
    }
}

bool FileInfoParser::Parse(FileWindows* file, const QString& real_path, const struct stat& facts,
                           TMyMpegInfo& info, QList<FileInfoLogLine>& log, WavLength wav_length) {
    const QString kind = FileKind(real_path);
    bool mpeg = false;
    bool own_reader_vbr = false;
    if (kind == QLatin1String("MP") || kind.isEmpty()) {
        mpeg = ReadMpegValues(real_path, file, info, own_reader_vbr);
        if (mpeg) {
            // A failing tag does not reject the file: mpeg stays true, and only the track number's
            // clean-up is skipped.
            try {
                if (file ? ReadTrackTag(*file, real_path, info, tag_) : ReadTrackTag(real_path, info))
                    NormaliseTrackNo(info);
            } catch (const std::exception&) {
                // The tag fields keep what was read so far.
            }
        } else {
            log.append({QStringLiteral("Error occurred reading MPx header, or invalid MPx header"), true});
        }
    }

    bool wav = false;
    if (kind == QLatin1String("WA"))
        wav = ReadWavValues(file, info, log, wav_length);

    const qint64 size = facts.st_size;
    stamps_.Set(PackFileTime(facts.st_mtim.tv_sec), size, info);

    // Average bit rate of a VBR file: its audio's bits per millisecond are kbit/s.
    const int64_t play_time = ParseInt64(info.PlayTime).value_or(0);
    // Replaces the first frame's bit rate: 4,800,000 audio bytes over 200,000 ms give 192. The
    // play time check also prevents a division by zero.
    if (info.VbrMode == QLatin1String("VBR") && own_reader_vbr && play_time > 0)
        info.BitRate = QString::number(DivideRoundHalfEven(audio_.AudioBytes * 8, play_time));

    return mpeg || wav;
}
