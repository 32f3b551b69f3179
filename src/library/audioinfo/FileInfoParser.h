#pragma once
// The reading of one music file's audio values, tag values and file facts with a
// given set of readers, so that the program's readers serve its own calls and a
// thread that reads ahead uses readers of its own. Lines meant for the event log
// are handed back, not written, so that a thread other than the log's can parse.
#include "library/audioinfo/AudioInfo.h"
#include "library/audioinfo/MyMpegInfo.h"
#include "library/audioinfo/WAVFile.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <sys/stat.h>

class FileWindows;
class Tid3v2tag;

// Which WAV files count by length: the scan takes those found on disk from 10 seconds;
// a file the program made itself (a track copied from a CD) counts at any length.
enum class WavLength { ScanMinimum, Any };

struct FileInfoLogLine {
    QString message;
    bool header = true;
};

// The date and time texts of a packed stamp, and the size text, in the default
// locale; the last date and time texts are kept, as files copied together share
// their date, and so is the locale that groups the size's digits.
class StampTexts {
public:
    void Set(quint32 stamp, qint64 size, TMyMpegInfo& info);

private:
    static constexpr quint32 kNone = 0xFFFFFFFF;
    bool ready_ = false;
    QLocale locale_;
    QLocale grouped_;
    QString time_format_;
    quint32 date_ = kNone, time_ = kNone;
    QString date_text_, time_text_;
};

// The decimal text of a number, the last one kept: most files of a library share
// their bit rate and sample rate, and a kept text is shared rather than made again.
class NumberText {
public:
    const QString& Of(qint64 number) {
        if (text_.isNull() || number != number_) {
            number_ = number;
            text_ = QString::number(number);
        }
        return text_;
    }

private:
    qint64 number_ = 0;
    QString text_;
};

class FileInfoParser {
public:
    // The readers must outlive the parser; one thread at a time uses them.
    FileInfoParser(TAudioInfo& audio, TWAVFile& wav, Tid3v2tag& tag) : audio_(audio), wav_(wav), tag_(tag) {}

    // Fills info (reset by the caller) from the file at real_path: audio values for
    // MPEG audio and accepted WAV files, tag values of MPEG files, and the size,
    // date and time of facts. file: the file open at real_path, or null when it
    // could not be opened (then the path is read, and a WAV file is refused).
    // True when the file was understood as MPEG audio or an accepted WAV file.
    // The event-log lines of the reading are appended to log.
    bool Parse(FileWindows* file, const QString& real_path, const struct stat& facts, TMyMpegInfo& info,
               QList<FileInfoLogLine>& log, WavLength wav_length = WavLength::ScanMinimum);

private:
    bool ReadMpegValues(const QString& path, FileWindows* file, TMyMpegInfo& info, bool& own_reader_vbr);
    bool ReadWavValues(FileWindows* file, TMyMpegInfo& info, QList<FileInfoLogLine>& log, WavLength wav_length);

    TAudioInfo& audio_;
    TWAVFile& wav_;
    Tid3v2tag& tag_;
    StampTexts stamps_;
    NumberText play_time_, bit_rate_, sample_rate_;
};
