#pragma once
// Text encoding and the text-file I/O every other folder uses.
// Files the program writes are UTF-8 with CR LF line ends; a line that is not valid UTF-8
// (written on the original platform) is read as Windows-1252. Decoding goes line by line,
// so one stray byte (or a file cut inside a letter) never changes how the other lines read.
// All functions are reentrant; the file functions throw FileError.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>

// One line without its line end: valid UTF-8 decodes as UTF-8, anything else as
// Windows-1252, so no byte is ever lost or refused.
QString DecodeTextLine(QByteArrayView line);

// DecodeTextLine for each line of bytes (split at CR and LF, which are kept as they are);
// an initial UTF-8 byte-order mark is dropped.
QString DecodeText(const QByteArray& bytes);

// UTF-8, without a byte-order mark.
QByteArray EncodeText(const QString& text);

// Every byte maps to one character: 0x80-0x9F to the Windows-1252 characters there
// (the five undefined bytes 0x81, 0x8D, 0x8F, 0x90, 0x9D to U+0081.. of the same value),
// the other bytes to the Unicode character of the same value.
QString DecodeWindows1252(const QByteArray& bytes);

// The inverse of DecodeWindows1252; each character (code point) it cannot hold becomes
// one replacement byte.
QByteArray EncodeWindows1252(const QString& text, char replacement = '?');

// Splits text into lines at CR LF, a lone LF or a lone CR. A line end at the very end gives
// no extra empty line; the empty text gives no line.
QStringList SplitTextLines(const QString& text);

// Reads a text file as lines, as SplitTextLines(DecodeText(file)) gives them, without
// holding the file's bytes whole: it is read in pieces of kTextReadPiece bytes, and
// each piece's lines are decoded line by line, on several cores where they are many.
// Throws FileError when the file cannot be opened or read, or is not a regular file
// (a FIFO or a device is refused at once, never waited on).
QStringList ReadTextLines(const QString& path);
inline constexpr qsizetype kTextReadPiece = qsizetype(8) << 20;

// The characters of room behind each ASCII line read: a line whose short numbers
// grow (the library's "-1" group fields of an unsorted table) is changed in place,
// without a new block per line. Lines made elsewhere for the same use keep as much.
inline constexpr qsizetype kTextLineRoom = 16;

// A line ReadTextLines left out for being too long.
struct OverlongTextLine {
    qsizetype line = 0;     // 0-based, counting every line of the file
    qint64 bytes = 0;       // its length without the line end
    QString head;           // its first (at most) 200 characters
};
inline constexpr int kOverlongLineHeadChars = 200;

// Work on each line as the reading makes it, while its text is still in the cache:
// Prepare(count) on the reading's thread once count lines are read, before any Look at
// them; Look(index, line) once for each line kept (index: its place in the result), in
// parts at once on several cores, so that it may write only what belongs to that line.
class TextLineLook {
public:
    virtual void Prepare(qsizetype count) = 0;
    virtual void Look(qsizetype index, const QString& line) = 0;

protected:
    ~TextLineLook() = default;
};

// As above, but a line longer than max_line_bytes is neither kept nor held whole: it is
// left out of the result and reported to overlong (which may be empty). look, when
// given, looks at every line kept.
QStringList ReadTextLines(const QString& path, qsizetype max_line_bytes,
                          const std::function<void(const OverlongTextLine&)>& overlong,
                          TextLineLook* look = nullptr);

// Opens path for reading only when it is a regular file: a FIFO or a device is refused at
// once, never waited on, and so is a folder. false, with reason set, when the file cannot be
// opened or is no regular file.
class QFile;
bool OpenRegularFile(QFile& file, const QString& path, QString* reason);

// Bytes of outside text as a log line may show them: valid UTF-8 as it stands, every control
// character and every byte that is not part of valid UTF-8 as "\xNN"; cut after max_chars
// characters with "...".
QString EscapedLogText(QByteArrayView bytes, qsizetype max_chars);

// Writes each line followed by CR LF, UTF-8, replacing the file atomically
// (WriteFileAtomically). Throws FileError; on failure the old file is untouched.
void WriteTextLines(const QString& path, const QStringList& lines);
