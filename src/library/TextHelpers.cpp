/*
 * Gathers the small conversions used around file names, numbers, captions and launching. IsNumber
 * is the gate for the number parsing, the zero padding and the leading track number, while
 * IsSeparator decides both where words start and where a leading number ends. The functions keep
 * no state between calls, and bad input gives a fallback value, such as an empty optional, -1 or
 * the text unchanged.
 */
#include "library/TextHelpers.h"

#include "platform/Launcher.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <limits>

namespace {

// Digits of other scripts must not pass, because ParseBounded gets a digit's value by subtracting
// '0'.
bool IsAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool IsAsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// Covers ASCII only: a typographic dash or quote is not punctuation here and so ends no word.
bool IsPunctuation(QChar c) {
    return c.unicode() > 0x20 && c.unicode() < 0x7f && !IsAsciiLetter(c) && !IsAsciiDigit(c);
}

// A blank or punctuation other than the apostrophe: what ends a word or a leading number.
bool IsSeparator(QChar c) {
    return c == QLatin1Char(' ') || (IsPunctuation(c) && c != QLatin1Char('\''));
}

// Trims blanks and control characters, as the older Trim did (codes up to 32).
QStringView TrimControls(QStringView text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start].unicode() <= 0x20)
        ++start;
    while (end > start && text[end - 1].unicode() <= 0x20)
        --end;
    // The view points into the caller's text, which must outlive it. A text of nothing but blanks
    // gives an empty view.
    return text.sliced(start, end - start);
}

// Starts with a two-character number followed by a separator.
bool HasLeadingNumber(QStringView text) {
    // "01 Song" and "01.Song" pass; "1999" fails on its third character, and "80's Hits" because
    // an apostrophe is no separator.
    return text.size() >= 3 && IsNumber(text.first(2)) && IsSeparator(text[2]);
}

std::optional<qint64> ParseBounded(const QString& text, qint64 min, qint64 max) {
    if (!IsNumber(text))
        return std::nullopt;
    const bool negative = text[0] == QLatin1Char('-');
    // Accumulated toward the sign so the most negative value fits too.
    qint64 value = 0;
    for (qsizetype i = negative ? 1 : 0; i < text.size(); ++i) {
        const int digit = text[i].unicode() - '0';
        if (negative) {
            // The bound is tested before multiplying, so value itself cannot overflow. For int, at
            // -214748364 a digit 8 gives the limit -214748364 and passes, while a digit 9 gives
            // -214748363 and is refused.
            if (value < (min + digit) / 10)
                return std::nullopt;
            value = value * 10 - digit;
        } else {
            if (value > (max - digit) / 10)
                return std::nullopt;
            value = value * 10 + digit;
        }
    }
    return value;
}

}  // namespace

// Accepts an optional "-" and then at least one digit; "+5", " 5" and "-" fail. The length is not
// limited, so a text that passes may still be too large for ParseInt.
bool IsNumber(QStringView text) {
    if (text.isEmpty())
        return false;
    const qsizetype first = text[0] == QLatin1Char('-') ? 1 : 0;
    if (first == text.size())
        return false;
    for (qsizetype i = first; i < text.size(); ++i)
        if (!IsAsciiDigit(text[i]))
            return false;
    return true;
}

std::optional<int> ParseInt(const QString& text) {
    const auto value =
        ParseBounded(text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    if (!value)
        return std::nullopt;
    return int(*value);
}

std::optional<qint64> ParseInt64(const QString& text) {
    return ParseBounded(text, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
}

// Pads "7" to "007" for n = 3. Text that is no number comes back unchanged, and longer numbers are
// not cut.
QString ZeroPad(const QString& text, int n) {
    if (!IsNumber(text) || text.size() >= n)
        return text;
    return QString(n - text.size(), QLatin1Char('0')) + text;
}

QString IntOrEmpty(qint64 value) { return value == 0 ? QString() : QString::number(value); }

QString DropLastChars(const QString& text, int n) {
    if (n <= 0)
        return text;
    return n >= text.size() ? QString() : text.left(text.size() - n);
}

QString TidySpaces(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const bool blank_before = !result.isEmpty() && result.back() == QLatin1Char(' ');
        if (c == QLatin1Char(' ') && blank_before)
            continue;
        // At most one blank can stand at the end of result, so removing one is enough: "a  , b"
        // becomes "a, b".
        if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && blank_before)
            result.chop(1);
        result.append(c);
    }
    const QStringView trimmed = TrimControls(result);
    return trimmed.size() == result.size() ? result : trimmed.toString();
}

QString CapitaliseWords(const QString& text) {
    QString result = text;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar c = result[i];
        // The apostrophe does not start a word, so "don't STOP" becomes "Don't Stop". Looking at
        // the already changed character before is fine, since a change of case never makes or
        // removes a separator.
        const bool word_start = i == 0 || IsSeparator(result[i - 1]);
        if (word_start && c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            result[i] = QChar(c.unicode() - 32);
        else if (!word_start && c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            result[i] = QChar(c.unicode() + 32);
    }
    return result;
}

QChar SafeFileNameChar(QChar c) {
    static const QString unsafe = QStringLiteral("\\/:*?\"<>|");
    if (c.isNull() || unsafe.contains(c))
        return QLatin1Char('-');
    return c;
}

QString SafeFileName(const QString& text) {
    QString result = text;
    bool only_dots = !result.isEmpty();
    for (QChar& c : result) {
        c = SafeFileNameChar(c);
        only_dots = only_dots && c == QLatin1Char('.');
    }
    // "." and ".." name folders, so a name made only of dots becomes dashes; ".a" stays as it is.
    if (only_dots)
        result.fill(QLatin1Char('-'));
    return result;
}

QString EscapeAmpersands(const QString& text) {
    return QString(text).replace(QLatin1String("&"), QLatin1String("&&"));
}

// Pairs are taken from the left and not looked at again, so "&&&&" gives "&&", which undoes
// EscapeAmpersands. A single "&" stays, unlike in CaptionShownText.
QString UnescapeAmpersands(const QString& text) {
    return QString(text).replace(QLatin1String("&&"), QLatin1String("&"));
}

// "&File" shows as "File" and "R&&B" as "R&B"; a lone "&" at the end shows nothing.
QString CaptionShownText(const QString& caption) {
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&')) {
            shown += caption[i];
        } else if (i + 1 < caption.size()) {
            // The marked key (or the second "&" of a pair) shows as it is.
            shown += caption[++i];
        }
    }
    return shown;
}

QString TitleFromFileName(const QString& text) {
    // Cut from views: a scan takes a title from the file name of nearly every file.
    QStringView title = TrimControls(HasLeadingNumber(text) ? QStringView(text).sliced(3) : QStringView(text));
    qsizetype start = 0;
    while (start < title.size()) {
        const QChar c = title[start];
        // These three may open a title. "02. (Intro)" gives "(Intro)", while "01 - Song" loses its
        // number, dash and blanks and gives "Song". A name of other punctuation alone ends up
        // empty.
        const bool kept = c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('(');
        if (kept || (c != QLatin1Char(' ') && !IsPunctuation(c)))
            break;
        ++start;
    }
    title = title.sliced(start);
    return title.size() == text.size() ? text : title.toString();
}

QString TrackNoFromFileName(const QString& text) {
    // More than three characters are required, so "01 " alone gives no track number although
    // HasLeadingNumber accepts it.
    return text.size() > 3 && HasLeadingNumber(text) ? text.left(2) : QString();
}

// Gives -1 when nothing is found and 0 for a folder. Wildcards work in the last part of the path
// only, and of several matches the first in name order counts.
qint64 GetFileSize(const QString& path) {
    const QFileInfo info(path);
    const QString pattern = info.fileName();
    if (!pattern.contains(QLatin1Char('*')) && !pattern.contains(QLatin1Char('?'))) {
        if (!info.exists())
            return -1;
        return info.isDir() ? 0 : info.size();
    }
    // Only "*" and "?" are wildcards; "[" in a name is a plain character.
    QString expression;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('*'))
            expression += QLatin1String(".*");
        else if (c == QLatin1Char('?'))
            expression += QLatin1Char('.');
        else
            expression += QRegularExpression::escape(QString(c));
    }
    // The anchors make the whole name match, so "*.mp3" does not find "a.mp3.lnk".
    const QRegularExpression matcher(QRegularExpression::anchoredPattern(expression),
                                     QRegularExpression::CaseInsensitiveOption);
    const QFileInfoList entries =
        QDir(info.path()).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                        QDir::Name);
    for (const QFileInfo& entry : entries)
        if (matcher.match(entry.fileName()).hasMatch())
            return entry.isDir() ? 0 : entry.size();
    return -1;
}

qint64 QueryFileSize(const QString& name) { return GetFileSize(QFileInfo(name).absoluteFilePath()); }

bool IsReadOnlyFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    // The owner's write bit is tested as well because a process with root rights can write to a
    // file that lacks it. A missing file was already reported as read-only above.
    return !(info.permissions() & QFileDevice::WriteOwner) || !info.isWritable();
}

// Text that does not parse counts as 0, so "" equals "0" as well as "abc"; "007" equals "7".
bool NumTextEqual(const QString& a, const QString& b) {
    return ParseInt64(a).value_or(0) == ParseInt64(b).value_or(0);
}

QString SecsToTimeStr(qint64 seconds, int min_length) {
    if (seconds < 0)
        seconds = 0;
    QString text = QStringLiteral("%1:%2:%3")
                       .arg(seconds / 3600, 4, 10, QLatin1Char('0'))
                       .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                       .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    qsizetype start = 0;
    // 65 seconds start as "0000:01:05"; min_length 4 leaves "1:05" and min_length 5 leaves
    // "01:05". The first other digit ends the cut, so 3725 gives "1:02:05".
    while (text.size() - start > min_length &&
           (text[start] == QLatin1Char('0') || text[start] == QLatin1Char(':')))
        ++start;
    return text.mid(start);
}

bool LaunchFile(const QString& file, const QString& parameters, const QString& folder, ShowMode show) {
    const QFileInfo info(file);
    // Existing folders and files that are not executable open as documents, and parameters, folder
    // and show are then ignored. A name that does not exist as a path, such as a bare program
    // name, goes on to Start.
    if (info.exists() && (info.isDir() || !info.isExecutable()))
        return CurrentLauncher().OpenDocument(file);
    return CurrentLauncher().Start(file, QProcess::splitCommand(parameters), folder, show == ShowMode::Hidden);
}

QString LongTimeFormat(const QLocale& locale) {
    QString result;
    bool quoted = false;
    for (const QChar c : locale.timeFormat(QLocale::LongFormat)) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        // An unquoted "t" stands for the time zone in Qt's formats and is dropped, while letters
        // inside quotes are literal text and stay. "HH:mm:ss t" becomes "HH:mm:ss", the blank left
        // behind going in simplified().
        if (!quoted && c == QLatin1Char('t'))
            continue;
        result.append(c);
    }
    return result.simplified();
}
