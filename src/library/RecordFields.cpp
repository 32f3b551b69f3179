#include "library/RecordFields.h"

#include <limits>

namespace {

// Delphi-style trimming: blanks and every control character count as space.
bool IsTrimmed(QChar c) { return c.unicode() <= 0x20; }

QStringView TrimView(QStringView v) {
    qsizetype begin = 0, end = v.size();
    while (begin < end && IsTrimmed(v[begin]))
        ++begin;
    while (end > begin && IsTrimmed(v[end - 1]))
        --end;
    return v.mid(begin, end - begin);
}

// Start and end (the TAB) of field n, or false when the line has fewer fields.
bool LocateField(const QString& line, int n, qsizetype& start, qsizetype& end) {
    if (n < 1)
        return false;
    start = 0;
    for (int i = 1; i < n; ++i) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'), start);
        if (tab < 0)
            return false;
        start = tab + 1;
    }
    end = line.indexOf(QLatin1Char('\t'), start);
    return end >= 0;
}

}  // namespace

FieldConversionError::FieldConversionError(const QString& text)
    : std::runtime_error(("'" + text + "' is not a valid integer value").toStdString()) {}

QStringView FieldView(const QString& line, int n) {
    qsizetype start = 0, end = 0;
    if (!LocateField(line, n, start, end))
        return {};
    return TrimView(QStringView(line).mid(start, end - start));
}

QString GetField(const QString& line, int n) { return FieldView(line, n).toString(); }

std::optional<qint64> ParseIntField(QStringView text) {
    text = text.left(20);
    if (text.isEmpty())
        return 0;
    qsizetype i = 0;
    const bool negative = text[0] == QLatin1Char('-');
    if (negative || text[0] == QLatin1Char('+'))
        ++i;
    if (i == text.size())
        return std::nullopt;
    // Accumulate negatively so that the lowest 64-bit value still fits.
    qint64 value = 0;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        if (value < (lowest + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == lowest)
            return std::nullopt;
        value = -value;
    }
    return value;
}

qint64 GetIntField(const QString& line, int n) {
    const QStringView text = FieldView(line, n).left(20);
    const std::optional<qint64> value = ParseIntField(text);
    if (!value)
        throw FieldConversionError(text.toString());
    return *value;
}

QString ReplaceField(const QString& line, const QString& value, int n) {
    if (n < 1)
        return line;
    qsizetype start = 0, end = 0;
    if (!LocateField(line, n, start, end))
        return line + value;
    if (QStringView(line).mid(start, end - start) == value)
        return line;
    QString result;
    result.reserve(line.size() - (end - start) + value.size());
    result.append(QStringView(line).left(start)).append(value).append(QStringView(line).mid(end));
    return result;
}

int CountFields(const QString& line) { return int(line.count(QLatin1Char('\t'))); }

bool WithinRecordLimit(const QString& line) {
    const qsizetype first_tab = line.indexOf(QLatin1Char('\t'));
    return first_tab < 0 || line.size() - first_tab <= MaxRecordTail;
}
