#pragma once
#include <QLocale>
// Small text and file helpers used throughout the program. Characters are
// QString characters; "letters" are the ASCII letters; "punctuation" is a
// printable ASCII character that is neither a letter, a digit nor the blank.
#include <QChar>
#include <QString>
#include <optional>

// Not empty, and every character a digit "0" to "9", except that the first
// may be "-" when digits follow. Says nothing about the size: convert with
// ParseInt or ParseInt64, which refuse what does not fit.
bool IsNumber(QStringView text);

// The integer an IsNumber text stands for; nullopt for any other text and for
// a number that does not fit. Never throws.
std::optional<int> ParseInt(const QString& text);
std::optional<qint64> ParseInt64(const QString& text);

// A number text (IsNumber) with "0" put in front until it has at least n
// characters; any other text unchanged.
QString ZeroPad(const QString& text, int n);

// The empty text for 0, else the decimal text.
QString IntOrEmpty(qint64 value);

// The text without its last n characters (empty when n is at least the length).
QString DropLastChars(const QString& text, int n);


// Runs of blanks become one blank, a blank in front of "." or "," goes, then
// blanks and control characters are trimmed from both ends.
QString TidySpaces(const QString& text);

// Lower case, then upper case for the first character and for every character
// behind a blank or punctuation other than the apostrophe (ASCII letters only).
QString CapitaliseWords(const QString& text);

// The nine characters \ / : * ? " < > | and NUL become "-"; a name made only of
// dots ("." or "..") has every dot turned into "-", so it names no folder.
QString SafeFileName(const QString& text);
QChar SafeFileNameChar(QChar c);

// "&" -> "&&" (stored text to caption text) and back.
QString EscapeAmpersands(const QString& text);
QString UnescapeAmpersands(const QString& text);

// A caption as it reads on screen: an "&" marks the key after it (the marker
// shows nothing), "&&" is one literal "&", and a trailing "&" is dropped. Where
// a control draws a caption itself, it draws this.
QString CaptionShownText(const QString& caption);

// The title part of a file name: without a leading two-character number and
// its separator (blank or punctuation other than the apostrophe), trimmed, and
// without leading blanks and punctuation other than the apostrophe, the double
// quote and "(".
QString TitleFromFileName(const QString& text);

// The leading two-character track number of a file name longer than 3
// characters whose third character is a blank or punctuation other than the
// apostrophe; else the empty text.
QString TrackNoFromFileName(const QString& text);

// Size in bytes of the first file the path names ("*" and "?" allowed in its
// last part, matched ignoring case, first in name order); 0 for a folder; -1
// when nothing matches.
qint64 GetFileSize(const QString& path);

// GetFileSize of the name made absolute against the current folder.
qint64 QueryFileSize(const QString& name);

// True when the file has no write permission for its owner or cannot be
// written by this user, and when its attributes cannot be read (missing file).
bool IsReadOnlyFile(const QString& path);

// The texts are equal as integers; a text that is not one (ParseInt64) counts as 0.
bool NumTextEqual(const QString& a, const QString& b);

// Time text of hours:minutes:seconds ("0000:00:00" form) with leading "0" and
// ":" removed while longer than min_length: 125 with 4 gives "2:05", 59 with
// 8 gives "00:00:59". Negative seconds count as 0.
QString SecsToTimeStr(qint64 seconds, int min_length);

// How a started program's window shows; a hidden one also gets no terminal streams.
enum class ShowMode { Normal, Hidden };

// Starts a file as the desktop would: a program (an executable file, or a name
// looked up on PATH) is started with parameters split into arguments as a
// command line is (QProcess::splitCommand, quotes kept together; no shell) in
// folder; a document or folder is opened with the desktop's handler, and the
// parameters are not used. Texts of any length are passed whole, never cut.
// Returns whether it started; the caller may ignore a failure.
bool LaunchFile(const QString& file, const QString& parameters, const QString& folder, ShowMode show);

// The locale's long time format without its time-zone fields: logs and
// file facts carry the wall-clock time only.
QString LongTimeFormat(const QLocale& locale);
