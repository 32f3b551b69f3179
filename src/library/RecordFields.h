#pragma once
// Field access on one library record line: 53 fields, each followed by a TAB,
// numbered from 1. These functions work on any line, in the table or not;
// changes of table rows go through LibraryDatabase::SetRecordField.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <optional>
#include <stdexcept>

inline constexpr int RecordFieldCount = 53;
// The longest part of a record line behind a field, from that field's TAB to
// the end of the line.
inline constexpr int MaxRecordTail = 999;

// The fields of a record line by number, named after their captions.
namespace Field {
inline constexpr int AlbumArtist = 1;  // in track-artist mode the track artist
inline constexpr int Album = 2;
inline constexpr int TrackNo = 3;
inline constexpr int Track = 4;        // track title
inline constexpr int Exists = 5;       // "1": the record belongs to the library
inline constexpr int ArtFi = 6;        // first row of the album-artist group
inline constexpr int ArtLi = 7;        // last row of the album-artist group
inline constexpr int AlbFi = 8;        // first row of the album group
inline constexpr int AlbLi = 9;        // last row of the album group
inline constexpr int DbKey = 10;
inline constexpr int LibraryViews = 11;  // one "0"/"1" per view
inline constexpr int Categories = 12;    // one "0"/"1" per category
inline constexpr int Tempo = 13;
inline constexpr int Loud = 14;
inline constexpr int SwapNames = 15;
inline constexpr int TrackArtist = 16;
inline constexpr int ViewMark = 17;      // transient: in the current view and filter
inline constexpr int FileName = 18;
inline constexpr int OldFileName = 19;   // not written; kept by the version 020 conversion
inline constexpr int PlayTime = 20;      // ms
inline constexpr int Online = 21;
inline constexpr int StartTime = 22;     // ms
inline constexpr int EndTime = 23;       // ms, "-1" the end of the file
inline constexpr int FadeInDur = 24;     // ms
inline constexpr int FadeOutDur = 25;    // ms
inline constexpr int Volume = 26;        // volume-slider position, 16384 unity
inline constexpr int DrvType = 27;
inline constexpr int Unused28 = 28;      // not written
inline constexpr int Unused29 = 29;      // not written
inline constexpr int NtStat = 30;        // normalisation state
inline constexpr int Year = 31;
inline constexpr int Genre = 32;
inline constexpr int Comment = 33;
inline constexpr int CacheDt = 34;       // packed date-time of the cached copy
inline constexpr int Pitch = 35;
inline constexpr int VolLabel = 36;
inline constexpr int Eq1 = 37;           // equaliser bands of the preset
inline constexpr int Eq2 = 38;
inline constexpr int Eq3 = 39;
inline constexpr int Eq4 = 40;
inline constexpr int Eq5 = 41;
inline constexpr int Eq6 = 42;
inline constexpr int Eq7 = 43;
inline constexpr int Eq8 = 44;
inline constexpr int Eq9 = 45;
inline constexpr int Eq10 = 46;
inline constexpr int CacheFs = 47;       // size of the cached copy
inline constexpr int CdId = 48;
inline constexpr int BitRate = 49;
inline constexpr int Vbr = 50;
inline constexpr int SampleRate = 51;
inline constexpr int Id3Ver = 52;
inline constexpr int Mode = 53;
}  // namespace Field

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
    // Only those below tab_count_ are set: the scan runs for every record.
    std::array<qsizetype, RecordFieldCount> tabs_;
    int tab_count_ = 0;
};

// Whether the part behind every field stays within MaxRecordTail characters.
bool WithinRecordLimit(const QString& line);

// Whether text holds a TAB, CR or LF, which no field may hold.
bool HoldsFieldBreak(QStringView text);

// The text with every TAB, CR and LF replaced by a blank.
QString FieldBreaksToBlanks(QString text);

// Writes text to out, which has room for it (and may be text itself), with every TAB,
// CR and LF a blank; returns the end of what it wrote.
char16_t* CopyBlankingFieldBreaks(QStringView text, char16_t* out);

// Asks for the text of a line a few rows ahead while row is looked at: once
// sorted, a table's lines lie all over memory. end: where the pass stops.
inline void FetchLineAhead(const QStringList& lines, qsizetype row, qsizetype end) {
    constexpr qsizetype kAhead = 6;
    if (row + kAhead < end)
        __builtin_prefetch(lines[row + kAhead].constData());
}
