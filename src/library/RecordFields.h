#pragma once
// Field access on one library record line: 53 fields, each followed by a TAB,
// numbered from 1. These functions work on any line, in the table or not;
// changes of table rows go through LibraryDatabase::SetRecordField.
#include <QString>
#include <QStringView>
#include <array>
#include <optional>
#include <stdexcept>

inline constexpr int RecordFieldCount = 53;
// The longest part of a record line behind a field, from that field's TAB to
// the end of the line.
inline constexpr int MaxRecordTail = 999;

// Thrown by GetIntField for a field that is not a decimal integer.
class FieldConversionError : public std::runtime_error {
public:
    explicit FieldConversionError(const QString& text);
};

// The text between the (n-1)th and the nth TAB, without leading and trailing
// blanks and control characters. Empty for n below 1, past the last TAB, and
// for a last field without a TAB after it.
QString GetField(const QString& line, int n);

// The same text as GetField, as a view into line (no copy); valid while line
// is unchanged.
QStringView FieldView(const QString& line, int n);

// The untrimmed text of field n, as ReplaceField replaces it; nothing for n
// below 1 and past the last TAB.
std::optional<QStringView> RawFieldView(const QString& line, int n);

// GetField cut to its first 20 characters as an integer: empty is 0, an
// optional sign and decimal digits are the number. Throws FieldConversionError
// for anything else, or for a number outside 64 bits.
qint64 GetIntField(const QString& line, int n);

// The integer of a field's text as GetIntField reads it, or nothing where
// GetIntField would throw.
std::optional<qint64> ParseIntField(QStringView text);

// The line with field n (untrimmed) replaced by value. Unchanged when the old
// text equals value exactly or n is below 1; when the line has fewer than n
// fields, value is appended to the line without a TAB.
QString ReplaceField(const QString& line, const QString& value, int n);

// Number of TABs in the line (53 in a well-formed record).
int CountFields(const QString& line);

// The fields of one line found in a single pass, for code that reads several
// fields of each line (the integrity check, the volume table): Field(n) is
// FieldView(line, n), RawField(n) is RawFieldView(line, n), TabCount() is
// CountFields(line). Keeps a reference to line, which must outlive it unchanged.
class RecordFieldScan {
public:
    explicit RecordFieldScan(const QString& line);
    // Stops once `fields` TABs are found: fields 1 to `fields` are there, and
    // TabCount() is exact only when below `fields`.
    RecordFieldScan(const QString& line, int fields);
    QStringView Field(int n) const;
    std::optional<QStringView> RawField(int n) const;
    int TabCount() const { return tab_count_; }

private:
    const QString& line_;
    // Positions of the first RecordFieldCount TABs; tab_count_ counts them all.
    std::array<qsizetype, RecordFieldCount> tabs_{};
    int tab_count_ = 0;
};

// Whether the part behind every field stays within MaxRecordTail characters.
bool WithinRecordLimit(const QString& line);

// Whether text holds a TAB, CR or LF, which no field may hold.
bool HoldsFieldBreak(QStringView text);

// The text with every TAB, CR and LF replaced by a blank.
QString FieldBreaksToBlanks(QString text);
