#pragma once
// Text encoding and the text-file I/O every other folder uses.
// Files the program writes are UTF-8 with CR LF line ends; files that are not valid UTF-8
// (written on the original platform) are read as Windows-1252.
// All functions are reentrant; the file functions throw FileError.
#include <QByteArray>
#include <QString>
#include <QStringList>

// Valid UTF-8 (an initial UTF-8 byte-order mark dropped) decodes as UTF-8; anything else
// decodes as Windows-1252, so no byte is ever lost or refused.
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

// Reads a whole text file (DecodeText) as lines (SplitTextLines).
// Throws FileError when the file cannot be opened or read.
QStringList ReadTextLines(const QString& path);

// Writes each line followed by CR LF, UTF-8, replacing the file atomically
// (WriteFileAtomically). Throws FileError; on failure the old file is untouched.
void WriteTextLines(const QString& path, const QStringList& lines);
