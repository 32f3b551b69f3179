#include "library/DatabaseFile.h"

#include "library/EventLog.h"
#include "library/RecordFields.h"
#include "platform/AtomicFile.h"
#include "platform/FileError.h"
#include "platform/LargeBuffer.h"
#include "platform/ParallelParts.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>
#include <vector>

namespace {

const QString CurrentVersion = QLatin1String(DatabaseVersion);
constexpr int HeaderFieldCount = 36;
constexpr int FirstViewNameField = 4;

// Version number of a header line ("DBV" and three digits), -1 for no header.
int HeaderVersionNumber(const QString& line) {
    if (line.size() < 6 || !line.startsWith(QLatin1String("DBV")))
        return -1;
    int version = 0;
    for (int i = 3; i < 6; ++i) {
        if (line[i] < QLatin1Char('0') || line[i] > QLatin1Char('9'))
            return -1;
        version = version * 10 + (line[i].unicode() - u'0');
    }
    return version;
}

bool IsMembershipText(QStringView text) {
    if (text.size() != LibraryViewCount)
        return false;
    for (QChar c : text) {
        if (c != QLatin1Char('0') && c != QLatin1Char('1'))
            return false;
    }
    return true;
}

// What the integrity check finds of a row.
enum RowCheck : unsigned char { RowSound, RowToRepair, RowWrongFieldCount };

RowCheck CheckRow(const RecordFieldScan& fields) {
    if (fields.TabCount() != RecordFieldCount)
        return RowWrongFieldCount;
    if (!IsMembershipText(fields.Field(Field::LibraryViews)) || !IsMembershipText(fields.Field(Field::Categories))
        || fields.Field(Field::TrackArtist) == fields.Field(Field::AlbumArtist))
        return RowToRepair;
    return RowSound;
}

// Checks each row and finds its key as the file is read, while the line is
// still in the cache: the check and the key index need not read it again.
class ReadRowLook final : public TextLineLook {
public:
    explicit ReadRowLook(DatabaseReadRows& rows) : rows_(rows) {}
    void Prepare(qsizetype count) override {
        const size_t rows = count > 0 ? size_t(count - 1) : 0;  // line 0 is the header
        rows_.checks.resize(rows);
        rows_.keys.resize(rows);
    }
    void Look(qsizetype index, const QString& line) override {
        if (index == 0)
            return;
        const size_t row = size_t(index - 1);
        const RecordFieldScan fields(line);
        rows_.checks[row] = CheckRow(fields);
        rows_.keys[row] = rows_.checks[row] == RowWrongFieldCount
                              ? KeyIndex::KeyPlace{}
                              : KeyIndex::PlaceOf(line, fields.Field(Field::DbKey));
    }

private:
    DatabaseReadRows& rows_;
};

// The text with every character other than "0" and "1" replaced, cut or
// padded with "0" to 32 characters (views and categories, fields 11 and 12).
QString MembershipText(QString text, QChar invalid, bool last_invalid_zero) {
    text = text.left(LibraryViewCount).leftJustified(LibraryViewCount, QLatin1Char('0'));
    for (int i = 0; i < LibraryViewCount; ++i) {
        if (text[i] != QLatin1Char('0') && text[i] != QLatin1Char('1'))
            text[i] = (last_invalid_zero && i == LibraryViewCount - 1) ? QLatin1Char('0') : invalid;
    }
    return text;
}

const QString LaterVersionText = QStringLiteral(
    "The Velorand database is for a later version of Velorand.\r"
    "\r"
    "Either update your version of Velorand, or delete your Velorand.db(t) file in the "
    "\"User Files\" folder and restart\r"
    "Velorand to rebuild it.");

// Rows per part when the opening checks the table on several cores.
constexpr int kCheckPart = 4096;

// Narrows the n characters of text into out, 16 at a time; false when one of
// them is beyond ASCII (out then holds no meaning). One pass both tests and
// copies: record lines are mostly ASCII.
bool NarrowAscii(char* out, const char16_t* text, qsizetype n) {
    qsizetype i = 0;
    char16_t any = 0;
#if defined(__SSE2__)
    __m128i any_wide = _mm_setzero_si128();
    for (; n - i >= 16; i += 16) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 8));
        any_wide = _mm_or_si128(any_wide, _mm_or_si128(low, high));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
    }
    const __m128i beyond = _mm_and_si128(any_wide, _mm_set1_epi16(static_cast<short>(0xFF80)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(beyond, _mm_setzero_si128())) != 0xFFFF)
        return false;
#endif
    for (; i < n; ++i) {
        any |= text[i];
        out[i] = char(text[i]);
    }
    return any < 0x80;
}

// Lines per part when a save encodes on several cores, and about how many
// characters of lines it encodes and writes at a time.
constexpr qsizetype kEncodePart = 256;
constexpr qsizetype kSavePieceCharacters = qsizetype(4) << 20;

// Lines begin to end, each with CR LF, into one buffer per part (which keep
// their room from call to call): ASCII lines narrowed straight in, the
// others encoded as EncodeText encodes them. The buffers are made here, on
// the caller's thread, as large as the part's lines are if all ASCII; a
// line beyond ASCII grows its part's.
void EncodeLines(const QStringList& lines, qsizetype begin, qsizetype end, std::vector<QByteArray>& part_bytes) {
    const qsizetype count = end - begin;
    std::vector<std::pair<qsizetype, qsizetype>> bounds(size_t(PartCount(count, kEncodePart)));
    RunInParts(count, kEncodePart, [&](int part, qsizetype first, qsizetype last) {
        bounds[size_t(part)] = {begin + first, begin + last};
    });
    part_bytes.resize(bounds.size());
    for (size_t part = 0; part < bounds.size(); ++part) {
        qsizetype size = 0;
        for (qsizetype row = bounds[part].first; row < bounds[part].second; ++row)
            size += lines[row].size() + 2;
        part_bytes[part].resize(size);
    }
    RunInParts(count, kEncodePart, [&](int part, qsizetype, qsizetype) {
        QByteArray& bytes = part_bytes[size_t(part)];
        char* out = bytes.data();
        const auto [first, last] = bounds[size_t(part)];
        for (qsizetype row = first; row < last; ++row) {
            FetchLineAhead(lines, row, last);
            const QString& line = lines[row];
            if (NarrowAscii(out, reinterpret_cast<const char16_t*>(line.constData()), line.size())) {
                out += line.size();
            } else {
                const QByteArray encoded = EncodeText(line);
                const qsizetype at = out - bytes.data();
                bytes.resize(bytes.size() + encoded.size() - line.size());
                out = bytes.data() + at;
                std::memcpy(out, encoded.constData(), size_t(encoded.size()));
                out += encoded.size();
            }
            *out++ = '\r';
            *out++ = '\n';
        }
    });
}

}  // namespace

DatabaseFile::DatabaseFile(LibraryDatabase& db, const QString& user_folder, MessageDialog& dialog,
                           DatabaseFileHooks hooks)
    : db_(db), user_folder_(user_folder), dialog_(dialog), hooks_(std::move(hooks)) {}

QString DatabaseFile::DatabasePath() const {
    return QDir(user_folder_).filePath(QStringLiteral("Velorand.db"));
}

void DatabaseFile::Refuse(const QString& reason) {
    db_.ClearTable();
    WriteEventLog(QStringLiteral("Velorand.db not opened and left unchanged: ") + reason, true);
    db_.StatusView().ShowTempMessage(QStringLiteral("Velorand.db could not be opened - see Event Log"),
                                     10, 0, MsgAlign::Centre, ErrorMsg);
}

bool DatabaseFile::OpenDatabase() {
    LibraryChangeState& state = db_.State();
    LibraryRecords& records = db_.Records();
    if (state.DatabaseOpen)
        return !records.IsEmpty();

    db_.LoadDefaultViewNames();
    db_.StatusView().ShowViewNames();
    db_.ClearTable();

    const QString path = DatabasePath();
    const QString former_path = QDir(user_folder_).filePath(QStringLiteral("Velorand.dbt"));
    if (!QFileInfo::exists(path) && QFileInfo::exists(former_path) && !QFile::rename(former_path, path))
        WriteEventLog(QStringLiteral("Could not rename ") + former_path + QStringLiteral(" to Velorand.db"),
                      true);

    const QFileInfo file(path);
    // The lines take about twice the file's bytes, made ready at once; a
    // sort's keys, the key index and the volume table a little more. What is
    // not used costs nothing.
    const qsizetype file_size = file.size() < (qint64(1) << 27) ? qsizetype(file.size()) : 0;
    const HeapRoom room(file_size * 13 / 4, file_size * 2);
    read_rows_ = {};
    if (file.exists()) {
        QStringList lines;
        overlong_rows_.clear();
        DatabaseReadRows read_rows;
        ReadRowLook look(read_rows);
        try {
            lines = ReadTextLines(path, MaxDatabaseLineBytes,
                                  [this](const OverlongTextLine& line) { overlong_rows_.append(line); }, &look);
        } catch (const FileError& error) {
            Refuse(error.reason());
            return false;
        }
        if (!overlong_rows_.isEmpty() && overlong_rows_.first().line == 0) {
            overlong_rows_.clear();
            Refuse(QStringLiteral("its first line is no database header"));
            return false;
        }
        if (!lines.isEmpty()) {
            const int version = HeaderVersionNumber(lines.first());
            if (version < 0) {
                Refuse(QStringLiteral("its first line is no database header"));
                return false;
            }
            if (version > 21) {
                dialog_.ShowMessageDialog(LaterVersionText, MsgAlign::Left, DialogWarning, ButtonOk,
                                          NoDialogSlot, false);
                if (hooks_.FatalStop)
                    hooks_.FatalStop();
                return false;
            }
            if (version < 18) {
                Refuse(QStringLiteral("its version ") + lines.first().left(6) +
                       QStringLiteral(" is unknown"));
                return false;
            }
            records.Lines() = std::move(lines);
            // A conversion changes the rows after they were looked at.
            if (version == 21)
                read_rows_ = std::move(read_rows);
            if (version < 21 && !Convertdb()) {
                db_.ClearTable();
                return false;
            }
            const QString header = records.At(0);
            state.TrackArtistMode = FieldView(header, 2) != QLatin1String("a");
            db_.StatusView().ShowArtistMode();
            if (FieldView(header, 3) == QLatin1String("View Names")) {
                const int fields = CountFields(header);
                if (fields < HeaderFieldCount)
                    WriteEventLog(QStringLiteral("Database header incomplete - missing view names keep "
                                                 "their defaults"),
                                  true);
                for (int view = 0; view < LibraryViewCount; ++view) {
                    if (FirstViewNameField + view <= fields)
                        db_.ViewNames()[view] = GetField(header, FirstViewNameField + view);
                }
                db_.StatusView().ShowViewNames();
            }
            records.Lines().removeFirst();
        }
    }

    CheckdbIntegrity();
    if (!records.IsEmpty()) {
        // The stored table is sorted when the last row ends the last artist group.
        const std::optional<qint64> last_artist_end =
            ParseIntField(FieldView(records.At(records.Count() - 1), Field::ArtLi));
        const DatabaseReadRows read_rows = std::exchange(read_rows_, {});
        if (last_artist_end && *last_artist_end == records.Count() - 1) {
            db_.RebuildKeyIndex(read_rows.keys.size() == size_t(records.Count()) ? &read_rows.keys : nullptr);
        } else {
            state.SortRequested = true;
            db_.SortDatabase();
        }
    }
    WriteEventLog(QStringLiteral("Database has %1 records").arg(records.Count()), true);
    state.DatabaseOpen = true;
    state.SortRequested = false;
    if (hooks_.DatabaseOpened)
        hooks_.DatabaseOpened();
    return !records.IsEmpty();
}

QString DatabaseFile::DBHeader() const {
    QString header = CurrentVersion + QLatin1Char('\t') +
                     (db_.State().TrackArtistMode ? QLatin1Char('t') : QLatin1Char('a')) +
                     QStringLiteral("\tView Names\t");
    const QStringList defaults = LibraryDatabase::DefaultViewNames();
    const QStringList& names = db_.ViewNames();
    for (int view = 0; view < LibraryViewCount; ++view)
        header += (view < names.size() ? names[view] : defaults[view]) + QLatin1Char('\t');
    return header + QStringLiteral("End\t");
}

void DatabaseFile::SaveDatabase(const QString& path) const {
    // As WriteTextLines, but the table (tens of megabytes) is encoded a piece
    // at a time, each piece's lines in parts at once, and written as it goes.
    const QStringList& lines = db_.Records().Lines();
    const QByteArray head = EncodeText(DBHeader()) + "\r\n";
    bool head_given = false;
    qsizetype next_row = 0;
    std::vector<QByteArray> parts;
    size_t next_part = 0;
    WriteFileAtomicallyInPieces(path, [&]() -> QByteArrayView {
        if (!head_given) {
            head_given = true;
            return head;
        }
        if (next_part < parts.size())
            return parts[next_part++];
        if (next_row == lines.size())
            return {};
        qsizetype end = next_row, characters = 0;
        while (end < lines.size() && characters < kSavePieceCharacters)
            characters += lines[end++].size() + 2;
        EncodeLines(lines, next_row, end, parts);
        next_row = end;
        next_part = 1;
        return parts[0];
    });
}

bool DatabaseFile::SaveDatabaseFile() {
    // A table that was never opened holds nothing of the file: writing it
    // would replace the stored library with an empty one.
    if (!db_.State().DatabaseOpen)
        return true;
    try {
        SaveDatabase(DatabasePath());
        return true;
    } catch (const FileError& error) {
        WriteEventLog(QStringLiteral("Database not saved: ") + QString::fromUtf8(error.what()), true);
        db_.StatusView().ShowTempMessage(
            QStringLiteral("Database could not be saved - it will be saved again later"), 10, 0,
            MsgAlign::Centre, ErrorMsg);
        return false;
    }
}

void DatabaseFile::CountDownSave() {
    int& countdown = db_.State().SaveCountdown;
    if (countdown <= 0 || --countdown > 0)
        return;
    if (!SaveDatabaseFile())
        countdown = SaveDelaySeconds;
}

bool DatabaseFile::CloseDatabase() {
    LibraryChangeState& state = db_.State();
    if (state.SaveCountdown > 0 || state.ViewNamesChanged) {
        if (!SaveDatabaseFile()) {
            state.SaveCountdown = std::max(state.SaveCountdown, SaveDelaySeconds);
            return false;
        }
    }
    state.SaveCountdown = 0;
    if (state.DatabaseOpen) {
        state.DatabaseOpen = false;
        db_.ClearTable();
        db_.ViewNames().clear();
        if (hooks_.DatabaseClosed)
            hooks_.DatabaseClosed();
    }
    return true;
}

bool DatabaseFile::CheckdbIntegrity() {
    LibraryRecords& records = db_.Records();
    WriteEventLog(QStringLiteral("Checking database field count"), true);
    // One pass finds both the rows of the wrong length and the rows to repair.
    bool removed = false;
    // Lines the reading left out for their length; line 0 was the header.
    for (const OverlongTextLine& line : std::exchange(overlong_rows_, {})) {
        WriteEventLog(QStringLiteral("Database row %1 is longer than %2 bytes ; Actual = %3 .")
                          .arg(line.line - 1)
                          .arg(MaxDatabaseLineBytes)
                          .arg(line.bytes),
                      true);
        WriteEventLog(QStringLiteral(" Row data = ") + line.head, true);
        removed = true;
    }
    // The rows are looked at in parts at once; what each part found is
    // reported in row order.
    const int count = records.Count();
    const int parts = PartCount(count, kCheckPart);
    std::vector<std::vector<int>> part_repairs(static_cast<size_t>(parts));
    std::vector<std::vector<std::pair<int, int>>> part_wrong(static_cast<size_t>(parts));  // row, TAB count
    const auto note = [&](int part, int row, RowCheck check) {
        if (check == RowWrongFieldCount)
            part_wrong[size_t(part)].emplace_back(row, CountFields(records.At(row)));
        else if (check == RowToRepair)
            part_repairs[size_t(part)].push_back(row);
    };
    // The opening's reading looked at every row already.
    const std::vector<unsigned char> read_checks = std::exchange(read_rows_.checks, {});
    if (read_checks.size() == size_t(count)) {
        for (int row = 0; row < count; ++row)
            note(0, row, RowCheck(read_checks[size_t(row)]));
    } else {
        RunInParts(count, kCheckPart, [&](int part, qsizetype begin, qsizetype end) {
            for (int row = int(begin); row < int(end); ++row) {
                FetchLineAhead(records.Lines(), row, end);
                note(part, row, CheckRow(RecordFieldScan(records.At(row))));
            }
        });
    }
    std::vector<int> to_repair;
    for (const std::vector<int>& rows : part_repairs)
        to_repair.insert(to_repair.end(), rows.begin(), rows.end());
    for (const std::vector<std::pair<int, int>>& rows : part_wrong) {
        for (const auto& [row, tabs] : rows) {
            WriteEventLog(QStringLiteral("Database row %1 has incorrect number of fields. Should be %2 ; "
                                         "Actual = %3 .")
                              .arg(row)
                              .arg(RecordFieldCount)
                              .arg(tabs),
                          true);
            WriteEventLog(QStringLiteral(" Row data = ") + records.At(row), true);
            records.SetLine(row, QString());
            removed = true;
        }
    }
    if (removed) {
        read_rows_ = {};  // the rows move
        records.RemoveEmptyLines();
        WriteEventLog(QStringLiteral("Invalid database rows deleted."), true);
        db_.State().SaveCountdown = SaveDelaySeconds;
        db_.State().SortRequested = true;
        db_.SortDatabase();
        // The sort moved the rows: look at every one again.
        to_repair.resize(size_t(records.Count()));
        std::iota(to_repair.begin(), to_repair.end(), 0);
    }

    WriteEventLog(QStringLiteral("Checking database integrity"), true);
    for (const int row : to_repair) {
        if (!IsMembershipText(FieldView(records.At(row), Field::LibraryViews)))
            db_.SetRecordField(row, MembershipText(records.GetField(row, Field::LibraryViews), QLatin1Char('1'), true),
                               Field::LibraryViews);
        if (!IsMembershipText(FieldView(records.At(row), Field::Categories)))
            db_.SetRecordField(row, MembershipText(records.GetField(row, Field::Categories), QLatin1Char('0'), false),
                               Field::Categories);
        if (FieldView(records.At(row), Field::TrackArtist) == FieldView(records.At(row), Field::AlbumArtist))
            db_.SetRecordField(row, QString(), Field::TrackArtist);
    }
    return true;
}
