/*
 * Checks record handling from the single line up to the whole database, where a record is one line
 * of text whose fields are counted from 1 and each closed by a TAB. The tests without a fixture
 * compare field searches, text comparisons, sorts and key lookups with a table or with a plainer
 * reference such as a split, std::sort or a row-by-row scan. The fixture tests load lines into a
 * LibraryDatabase, edit them through SetRecordField, which raises flags in State(), and let
 * SortDatabase or CheckDatabaseOrder act on those flags. They then read back rows, group ranges,
 * key lookups, status view events and the event log. Random input uses fixed seeds, so a failing
 * case comes back on the next run.
 */
#include "DatabaseFixture.h"
#include "QtPrinters.h"

#include "library/EventLog.h"
#include "library/KeyIndex.h"
#include "library/LibraryDatabase.h"
#include "library/LibraryRecords.h"
#include "library/RecordFields.h"
#include "library/RecordLists.h"
#include "platform/ParallelParts.h"
#include "platform/TextCompare.h"
#include "support/ScratchDir.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <gmock/gmock.h>

#include <QRandomGenerator>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Contains;
using ::testing::HasSubstr;

namespace {

// Every field, f53 included, ends in a TAB, so the line has exactly 53 TABs and field 53 can be
// read. Without the last TAB it would count as trailing text.
QString FiftyThreeFields() {
    QString line;
    for (int n = 1; n <= 53; ++n)
        line += QString("f%1\t").arg(n);
    return line;
}

// A field exists only if a TAB closes it, and one that does not exist reads as an empty string,
// just like one that is there but empty. Trimming takes control characters as well as blanks from
// both ends.
TEST(RecordFieldsTest, GetFieldFindsTheTextBetweenTabs) {
    const struct {
        QString line;
        int n;
        QString expected;
    } cases[] = {
        {"one\ttwo\tthree", Field::AlbumArtist, "one"},
        {"one\ttwo\tthree", Field::Album, "two"},
        {"one\ttwo\tthree", Field::TrackNo, ""},  // no TAB after the last text
        {"one\ttwo\tthree", 0, ""},
        {"one\ttwo\tthree", -1, ""},
        {" \x01 padded \x1f\t", Field::AlbumArtist, "padded"},
        {"a\t\tc\t", Field::Album, ""},
        {FiftyThreeFields(), Field::Mode, "f53"},
        {FiftyThreeFields(), 54, ""},
        {"", Field::AlbumArtist, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString() + " field " + std::to_string(c.n));
        EXPECT_EQ(GetField(c.line, c.n), c.expected);
    }
}

// RecordFieldScan must agree with the searches that start anew for each field, in trimmed and raw
// form. The 60-field line and the lines of bare TABs have more or fewer fields than the 53 that
// FiftyThreeFields builds.
TEST(RecordFieldsTest, OnePassScanGivesWhatEachFieldSearchGives) {
    QString sixty;
    for (int n = 1; n <= 60; ++n)
        sixty += QString(" g%1 \t").arg(n);
    const QString lines[] = {
        "", "one", "one\ttwo\tthree", " \x01 padded \x1f\t\t", FiftyThreeFields(), FiftyThreeFields() + "tail",
        sixty, QString(7, '\t'), QString(9, '\t') + "x",
    };
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        const RecordFieldScan scan(line);
        EXPECT_EQ(scan.TabCount(), CountFields(line));
        // Starts below the first field and ends past the sixtieth, so numbers without a field are
        // compared on every line too.
        for (int n = -1; n <= 62; ++n) {
            SCOPED_TRACE(n);
            EXPECT_EQ(scan.Field(n), FieldView(line, n));
            EXPECT_EQ(scan.RawField(n), RawFieldView(line, n));
        }
        // A scan that stops early still gives every field up to where it stopped.
        for (const int fields : {1, 2, 9, 25, 36}) {
            SCOPED_TRACE(fields);
            const RecordFieldScan part(line, fields);
            // A scan told to stop early may have counted fewer TABs than the line holds, so both
            // counts are capped at the limit. With 53 TABs and a limit of 9 both sides give 9;
            // with 2 TABs and the same limit both give 2.
            EXPECT_EQ(std::min(part.TabCount(), fields), std::min(CountFields(line), fields));
            for (int n = 1; n <= fields; ++n)
                EXPECT_EQ(part.RawField(n), RawFieldView(line, n)) << n;
        }
    }
}

TEST(RecordFieldsTest, FieldSearchesAgreeWithASplitWhereverTheTabsFall) {
    // The searches look at many characters at once: TABs at every place of
    // such a block, runs of them, more than a record holds, and lines whose
    // end cuts a block.
    std::vector<QString> lines = {QString(100, '\t'), QString(31, 'x') + '\t', QString(32, 'x') + '\t',
                                  QString(33, 'x') + "\t\t", QString(64, '\t') + "end"};
    // Field lengths run through (width + n) % 41, so each line starts at another length and its
    // TABs fall at other places. Every third field gets a blank before its TAB, which makes the
    // raw and trimmed text differ.
    for (int width = 0; width <= 40; ++width) {
        QString line;
        for (int n = 0; line.size() < 600; ++n)
            line += QString((width + n) % 41, QChar('a' + n % 26)) + (n % 3 ? "\t" : " \t");
        lines.push_back(line);
        // Cuts the last width characters off. The full line ends in a TAB, so a width of 1 takes
        // away just that TAB and leaves the last text unclosed, while larger widths cut into the
        // fields before it.
        lines.push_back(line.left(line.size() - width));
    }
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        const QStringList parts = line.split('\t');
        // split returns one part more than there are TABs. The extra part is the text behind the
        // last TAB, which is not a field.
        const int tabs = int(parts.size()) - 1;
        EXPECT_EQ(CountFields(line), tabs);
        const RecordFieldScan scan(line);
        EXPECT_EQ(scan.TabCount(), tabs);
        for (int n = 1; n <= tabs + 2; ++n) {
            SCOPED_TRACE(n);
            // The raw searches tell a missing field from an empty one: std::nullopt for the first,
            // an empty string for the second. The loop goes two past the last field to reach the
            // missing ones.
            const std::optional<QString> raw = n <= tabs ? std::optional<QString>(parts[n - 1]) : std::nullopt;
            EXPECT_EQ(RawFieldView(line, n), raw);
            EXPECT_EQ(scan.RawField(n), raw);
            // QString::trimmed is enough as a reference here because these lines hold only
            // letters, blanks and TABs. It would not strip control characters such as \x01, which
            // GetField does remove.
            EXPECT_EQ(FieldView(line, n), raw ? raw->trimmed() : QString());
        }
    }
}

TEST(RecordFieldsTest, AFieldBreakIsFoundWhereverItFalls) {
    // Every length up to three blocks of eight characters, with each break
    // character at every place, and the characters next to them in code order.
    for (qsizetype length = 0; length <= 24; ++length) {
        const QString plain(length, QChar(u'a'));
        EXPECT_FALSE(HoldsFieldBreak(plain)) << length;
        EXPECT_FALSE(HoldsFieldBreak(QString(length, QChar(0x0B)))) << length;
        // 0x0B and 0x0C lie between LF (0x0A) and CR (0x0D), so a test for the whole range from
        // TAB to CR would fail here.
        EXPECT_FALSE(HoldsFieldBreak(QString(length, QChar(0x0C)))) << length;
        // 0x0909 has the value of a TAB in each of its two bytes, so a search that compares bytes
        // instead of 16-bit characters would report a break.
        EXPECT_FALSE(HoldsFieldBreak(QString(length, QChar(0x0909)))) << length;
        for (qsizetype at = 0; at < length; ++at) {
            for (const char16_t c : {u'\t', u'\r', u'\n'}) {
                QString text = plain;
                text[at] = QChar(c);
                EXPECT_TRUE(HoldsFieldBreak(text)) << length << " " << at << " " << int(c);
                // The view ends right before the break, which still follows in memory. A block
                // search that looks past the end of its text would find it and fail here.
                EXPECT_FALSE(HoldsFieldBreak(QStringView(text).left(at))) << length << " " << at;
            }
        }
    }
}

// Each break character becomes one blank, so the text keeps its length: "\r\n" turns into two
// blanks, not one.
TEST(RecordFieldsTest, FieldBreaksBecomeBlanksInACopyOnly) {
    const struct {
        QString text, expected;
    } cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"\tA\rB\nC\r\n", " A B C  "},
        {QString(20, u'x') + "\t\u00e9", QString(20, u'x') + " \u00e9"},
    };
    for (const auto& c : cases) {
        const QString shared = c.text;
        EXPECT_EQ(FieldBreaksToBlanks(shared), c.expected) << c.text.toStdString();
        EXPECT_EQ(shared, c.text) << "the caller's string is left as it was";
    }
}

// Empty text counts as 0 and blanks around the number are dropped, but a blank inside it, a lone
// sign, a hex prefix or a value beyond 64 bits throws. The long case has 19 zeros and a 1 in its
// first 20 characters, so the 999 behind them is cut off and the result is 1. The smallest qint64
// is exactly 20 characters with its sign and so still fits.
TEST(RecordFieldsTest, GetIntFieldReadsDecimalIntegersOrThrows) {
    const struct {
        QString text;
        qint64 expected;
    } numbers[] = {
        {"", 0},
        {"42", 42},
        {" -7 ", -7},
        {"+5", 5},
        {"00000000000000000001999", 1},  // only the first 20 characters count
        {"9223372036854775807", 9223372036854775807LL},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
    };
    for (const auto& c : numbers) {
        SCOPED_TRACE(c.text.toStdString());
        // The number stands in field 2 with its closing TAB; without that TAB the field would not
        // exist.
        EXPECT_EQ(GetIntField("x\t" + c.text + "\t", 2), c.expected);
    }
    for (const QString text : {"12ab", "abc", "-", "1 2", "9223372036854775808", "0x10"}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_THROW(GetIntField("x\t" + text + "\t", 2), FieldConversionError);
    }
}

// Only the text between the TABs changes, and field 0 leaves the line alone. A number past the
// last field appends the value without filling up the fields between: "Z" as field 5 of "a\tb\t"
// ends up right behind field 2, and with no TAB after it GetField does not see it as a field.
TEST(RecordFieldsTest, ReplaceFieldReplacesTheUntrimmedText) {
    const struct {
        QString line, value;
        int n;
        QString expected;
    } cases[] = {
        {"a\tb\tc\t", "X", 2, "a\tX\tc\t"},
        {"a\tb\tc\t", "X", 1, "X\tb\tc\t"},
        {"a\tb\tc\t", "", 3, "a\tb\t\t"},
        {"a\tb\tc\t", "b", 2, "a\tb\tc\t"},
        {"a\tb\tc\t", "B", 2, "a\tB\tc\t"},  // case counts
        {"a\t b \t", "b", 2, "a\tb\t"},      // the old text is not trimmed
        {"a\tb\t", "Z", 5, "a\tb\tZ"},       // too few fields: appended, no TAB
        {"a\tb\t", "Z", 0, "a\tb\t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString() + " field " + std::to_string(c.n));
        EXPECT_EQ(ReplaceField(c.line, c.value, c.n), c.expected);
    }
}

TEST(RecordListsTest, RecordComparisonsAgreeWithTheTextOrder) {
    // Texts sharing long beginnings, differing in case, controls and
    // characters outside the basic plane (surrogate pairs).
    const QString pieces[] = {"Artist\t", "artist\t", "Album", "ALBUM", "\t", "\x01", "01",
                              "02", "\u00e9", "\u00c9", "\U0001F600", "\U0001F601", ""};
    QRandomGenerator random(11);
    auto text = [&] {
        QString t;
        const int count = int(random.bounded(6));
        for (int i = 0; i < count; ++i)
            t += pieces[random.bounded(int(std::size(pieces)))];
        return t;
    };
    // Reduces a comparison result to -1, 0 or 1. Two comparisons may return different numbers for
    // the same order, so only the signs are compared.
    const auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (int i = 0; i < 20000; ++i) {
        const QString a = text();
        // One time in three b begins with the whole of a, so that one text is often the start of
        // the other. If the added text is empty the two are equal.
        const QString b = random.bounded(3) == 0 ? a + text() : text();
        SCOPED_TRACE(a.toStdString() + " | " + b.toStdString());
        ASSERT_EQ(sign(CompareRecordText(a, b)), sign(CompareText(a, b)));
        ASSERT_EQ(sign(CompareRecordTextCase(a, b)), sign(CompareTextCase(a, b)));
        ASSERT_EQ(sign(CompareRecordTextCase(b, a)), sign(CompareTextCase(b, a)));
    }
}

TEST(LibraryRecordsTest, SortLinesGivesTheOrderOfTheWholeLines) {
    // Short pieces so that lines differ within and beyond their first eight
    // characters, by case, controls, ends and characters beyond ASCII.
    const QString pieces[] = {"Ab", "aB", "A", "\t", "\x01", "\x7f", "~", " ", "0",
                              "\u00e9", "\u212a", "k", "\U0001F600", ""};
    // Beginnings that end around the length of the sort's folded keys.
    const QString beginnings[] = {"", QString(76, 'x'), QString(79, 'X'), QString(80, 'x'), QString(81, 'x')};
    QRandomGenerator random(5);
    // Enough lines to be sorted in parts, merged in rounds with a part left over.
    QStringList lines;
    for (int i = 0; i < 30000; ++i) {
        QString line = beginnings[random.bounded(int(std::size(beginnings)))];
        const int count = int(random.bounded(10));
        for (int j = 0; j < count; ++j)
            line += pieces[random.bounded(int(std::size(pieces)))];
        lines.append(line);
    }
    QStringList expected = lines;
    // std::sort promises nothing about the order of ties, so the exact match below relies on
    // CompareTextCase giving 0 only for lines that are the same.
    std::sort(expected.begin(), expected.end(),
              [](const QString& a, const QString& b) { return CompareTextCase(a, b) < 0; });
    for (const int parts : {1, 2, 5, 7}) {
        SCOPED_TRACE(parts);
        // The number of parts may change how the work is divided but not the result, so every
        // round starts from the same unsorted lines and expects the same list.
        SetMostParts(parts);
        LibraryRecords records;
        records.Lines() = lines;
        records.SortLines();
        EXPECT_EQ(records.Lines(), expected);
    }
    // The setting is not tied to the LibraryRecords objects above, so without this reset later
    // tests would run with the 7 of the last round.
    SetMostParts(0);
}

TEST(RecordListsTest, FindByFieldFindsTheFirstOfEqualRowsIgnoringCase) {
    // A sorted list with runs of equal (case-insensitive) values in field 2.
    QStringList list;
    QRandomGenerator random(7);
    for (int i = 0; i < 200; ++i) {
        const int value = int(random.bounded(40));
        // Two digits with a leading zero make text order and number order the same: v09 comes
        // before v10. The row number in field 1 keeps lines with equal values apart.
        const QString text = QString("v%1").arg(value, 2, 10, QChar('0'));
        list.append(QString("%1\t%2\t").arg(i).arg(random.bounded(2) ? text.toUpper() : text));
    }
    std::stable_sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
        return GetField(a, 2).toLower() < GetField(b, 2).toLower();
    });
    // The list holds only the values 0 to 39, so -1 and 40 ask for texts that sort before the
    // first row and behind the last one.
    for (int value = -1; value <= 40; ++value) {
        const QString wanted = QString("V%1").arg(value, 2, 10, QChar('0'));
        // The reference walks down from row 0 and stops at the first match, which is what
        // FindByField must return from within a run of equal values.
        int expected = -1;
        for (int row = 0; row < list.size() && expected < 0; ++row) {
            if (GetField(list[row], 2).compare(wanted, Qt::CaseInsensitive) == 0)
                expected = row;
        }
        SCOPED_TRACE(wanted.toStdString());
        EXPECT_EQ(FindByField(list, 2, wanted), expected);
    }
    EXPECT_EQ(FindByField({}, 1, "x"), -1);
}

// Lines that compare equal stay in input order, and with drop_equal the first of them is the one
// kept. The report names each kept line that had duplicates, then the ones skipped for it, in
// input order rather than sorted order: the pair for x comes first although y sorts first. There
// is no report when nothing may be dropped or none was asked for. When case counts, "B" and "b"
// are different and both stay, "B" first.
TEST(RecordListsTest, SortByFieldKeepsInputOrderAndReportsDroppedLines) {
    const QStringList input{"x\tb\t", "y\ta\t", "z\tB\t", "w\ta\t"};
    const struct {
        const char* name;
        bool ignore_case, drop_equal, report;
        QStringList sorted;
        std::optional<QStringList> duplicates;
    } cases[] = {
        {"keep", true, false, true, {"y\ta\t", "w\ta\t", "x\tb\t", "z\tB\t"}, std::nullopt},
        {"drop and report",
         true,
         true,
         true,
         {"y\ta\t", "x\tb\t"},
         QStringList{"Using -\tx\tb\t", "Skipped -\tz\tB\t", "Using -\ty\ta\t", "Skipped -\tw\ta\t"}},
        {"drop silently", true, true, false, {"y\ta\t", "x\tb\t"}, std::nullopt},
        {"case counts", false, true, true, {"y\ta\t", "z\tB\t", "x\tb\t"},
         QStringList{"Using -\ty\ta\t", "Skipped -\tw\ta\t"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList list = input;
        const std::optional<QStringList> duplicates =
            SortByField(list, 2, c.ignore_case, c.drop_equal, c.report);
        EXPECT_EQ(list, c.sorted);
        EXPECT_EQ(duplicates, c.duplicates);
    }
}

// Gives each test an open database with its own status view and event log. Members are built in
// the order they are declared, so view has to stay above db, which is constructed from it.
class LibraryDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventLogPath = scratch.file("EventLog.txt");
        db.State().DatabaseOpen = true;
    }
    // TearDown runs before the members are destroyed, so the global path no longer names a file in
    // the scratch directory when that goes away.
    void TearDown() override { EventLogPath.clear(); }

    // Puts the lines in as they are: nothing is sorted and no key index is built. The fresh state
    // drops flags and countdowns left by an earlier case in the same test, and DatabaseOpen has to
    // be set after it.
    void Load(const QStringList& lines) {
        db.Records().Lines() = lines;
        db.State() = LibraryChangeState{};
        db.State().DatabaseOpen = true;
    }
    // Loads the lines and sorts them.
    void LoadSorted(const QStringList& lines) {
        Load(lines);
        db.State().SortRequested = true;
        db.SortDatabase();
        // Sorting itself starts the save countdown and sends view events. Both are cleared so that
        // a test sees only what its own steps cause.
        db.State() = LibraryChangeState{};
        db.State().DatabaseOpen = true;
        view.events.clear();
    }
    QStringList Titles() const {
        QStringList titles;
        for (int row = 0; row < db.Records().Count(); ++row)
            titles.append(db.Records().GetField(row, Field::Track));
        return titles;
    }
    // Fields 6 to 9 of every row, as "first-last/first-last".
    QStringList Groups() const {
        QStringList groups;
        for (int row = 0; row < db.Records().Count(); ++row) {
            const LibraryRecords& r = db.Records();
            groups.append(QString("%1-%2/%3-%4")
                              .arg(r.GetField(row, Field::ArtFi), r.GetField(row, Field::ArtLi),
                                   r.GetField(row, Field::AlbFi), r.GetField(row, Field::AlbLi)));
        }
        return groups;
    }

    ScratchDir scratch;
    RecordingStatusView view;
    LibraryDatabase db{view};
};

// The cases show what each kind of change sets off. TrackNo and AlbumArtist take part in the sort
// order, so they ask for an order check, and for a view reload if the record is in view. PlayTime
// only starts the save countdown, and ViewMark changes the record without even that. An equal
// value or a field number outside 1 to 53 changes nothing and returns false.
TEST_F(LibraryDatabaseTest, SetRecordFieldKeepsTheChangeState) {
    const struct {
        const char* name;
        int n;
        QString value;
        bool in_view;
        bool changed;
        int save_countdown;
        bool order_check, view_reload;
    } cases[] = {
        {"title of an in-view record", Field::TrackNo, "05", true, true, 20, true, true},
        {"title of a record out of view", Field::TrackNo, "05", false, true, 20, true, false},
        {"artist", Field::AlbumArtist, "Other", true, true, 20, true, true},
        {"view mark", Field::ViewMark, "0", true, true, 0, false, false},
        {"play time", Field::PlayTime, "1234", true, true, 20, false, false},
        {"the value already there", Field::Track, "Song", true, false, 0, false, false},
        {"field 0", 0, "x", true, false, 0, false, false},
        {"field 54", 54, "x", true, false, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString line = TrackRecord("Artist", "Album", "01", "Song", "K1");
        // Field 17 set to "1" or "0" decides whether the record counts as in view, which is all
        // that separates the first two cases.
        Load({ReplaceField(line, c.in_view ? "1" : "0", 17)});
        EXPECT_EQ(db.SetRecordField(0, c.value, c.n), c.changed);
        EXPECT_EQ(db.State().SaveCountdown, c.save_countdown);
        EXPECT_EQ(db.State().OrderCheckRequested, c.order_check);
        EXPECT_EQ(db.State().ViewReloadPending, c.view_reload);
        if (c.changed) {
            EXPECT_EQ(db.Records().GetField(0, c.n), c.value);
        }
    }
}

TEST_F(LibraryDatabaseTest, SetRecordFieldRefusesTabsAndLineBreaks) {
    // A TAB shifts the fields behind it; a CR or LF splits the record at the next opening.
    const QString line = TrackRecord("Artist", "Album", "01", "Song", "K1");
    for (const QString value : {"a\tb", "a\rb", "a\nb", "\r\n", "end\t"}) {
        SCOPED_TRACE(value.toStdString());
        // Loading again for each value gives every case an untouched line and a countdown of 0, so
        // the checks below cannot pass or fail because of the value before.
        Load({line});
        EXPECT_FALSE(db.SetRecordField(0, value, Field::Track));
        EXPECT_EQ(db.Records().At(0), line);
        EXPECT_EQ(db.State().SaveCountdown, 0);
    }
    EXPECT_THAT(LoggedMessages(EventLogPath), Contains("Field 4 of record K1 not changed - the value holds a TAB, CR or LF"));
}

TEST_F(LibraryDatabaseTest, SetRecordFieldIgnoresRowsOutOfRange) {
    Load({TrackRecord("A", "B", "01", "T", "K")});
    // With one record loaded, row 1 is the first one past the end.
    for (int row : {-1, 1, 1000}) {
        SCOPED_TRACE(row);
        EXPECT_FALSE(db.SetRecordField(row, "x", Field::Track));
    }
    EXPECT_EQ(db.State().SaveCountdown, 0);
}

TEST_F(LibraryDatabaseTest, SetRecordFieldRefusesALineTooLongAndKeepsEveryField) {
    const QString line = TrackRecord("Artist", "Album", "01", "Song", "K1");
    // The limit applies to the part of the record from its first TAB on, with that TAB included.
    // If that part took 100 characters and the limit were 1000, 900 would be left for the comment,
    // provided the comment starts out empty.
    const int room = MaxRecordTail - int(line.size() - line.indexOf('\t'));
    Load({line});
    ASSERT_TRUE(db.SetRecordField(0, QString(room, 'c'), Field::Comment));  // exactly at the limit
    const QString full = db.Records().At(0);

    // The length is judged by the line as it would become: one character more than the comment
    // already there is refused, and the record stays as it was.
    EXPECT_FALSE(db.SetRecordField(0, QString(room + 1, 'c'), Field::Comment));
    EXPECT_EQ(db.Records().At(0), full);
    EXPECT_THAT(LoggedMessages(EventLogPath).join('\n').toStdString(),
                HasSubstr("Field 33 of record K1 not changed"));

    // Field 1 lies before the measured part; a shorter field is always taken.
    EXPECT_TRUE(db.SetRecordField(0, QString(2000, 'a'), Field::AlbumArtist));
    EXPECT_TRUE(db.SetRecordField(0, "short", Field::Comment));
}

// Rows are ordered by artist, album and track number, with upper and lower case treated alike, so
// "Alpha" and "alpha" form one artist group. Album ranges never reach across artists: Xray is rows
// 0-1 under Alpha and rows 3-4 under Beta. Empty artists or albums group together like any other
// value.
TEST_F(LibraryDatabaseTest, SortOrdersRowsAndSetsGroupRanges) {
    const struct {
        const char* name;
        QStringList rows;  // artist, album, track no, title
        QStringList titles;
        QStringList groups;
    } cases[] = {
        {"artists and albums",
         {"Beta|Xray|01|t1", "Alpha|Xray|02|t2", "alpha|Xray|01|t3", "Alpha|Yank|01|t4",
          "Beta|Xray|02|t5"},
         {"t3", "t2", "t4", "t1", "t5"},
         {"0-2/0-1", "0-2/0-1", "0-2/2-2", "3-4/3-4", "3-4/3-4"}},
        {"no album artists", {"||02|b", "||01|a", "|Alb|01|c"}, {"a", "b", "c"},
         {"0-2/0-1", "0-2/0-1", "0-2/2-2"}},
        {"one record", {"A|B|01|only"}, {"only"}, {"0-0/0-0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList lines;
        for (const QString& row : c.rows) {
            // split keeps empty parts, so "||02|b" still gives four texts, the first two empty.
            const QStringList f = row.split('|');
            lines.append(TrackRecord(f[0], f[1], f[2], f[3], "K" + f[3]));
        }
        Load(lines);
        view.events.clear();
        db.State().SortRequested = true;
        db.SortDatabase();
        EXPECT_EQ(Titles(), c.titles);
        EXPECT_EQ(Groups(), c.groups);
        EXPECT_THAT(view.events, ElementsAre("show Sorting Database", "led ff0000", "led ff8000",
                                             "led 00ff00", "clear"));
        EXPECT_EQ(db.State().SaveCountdown, 20);
        EXPECT_FALSE(db.State().SortRequested);
        // Sorting moves the rows, so each key must lead to the new row of its record, not to the
        // one it was loaded into.
        for (int row = 0; row < db.Records().Count(); ++row)
            EXPECT_EQ(db.FindRecordByKey(db.Records().GetField(row, Field::DbKey)), row);
        EXPECT_TRUE(db.CheckDatabaseOrder());
    }
}

// NtStat is not part of the sort order, so changing it requests neither a sort nor an order check,
// and SortDatabase returns without touching the view.
TEST_F(LibraryDatabaseTest, SortIsSkippedWhenOnlyOtherFieldsChanged) {
    LoadSorted({TrackRecord("B", "X", "01", "b", "K2"), TrackRecord("A", "X", "01", "a", "K1")});
    const QStringList before = db.Records().Lines();
    db.SetRecordField(1, "0", Field::NtStat);
    db.SortDatabase();
    EXPECT_TRUE(view.events.isEmpty());
    EXPECT_EQ(db.Records().At(0), before[0]);
}

TEST_F(LibraryDatabaseTest, OrderCheckSortsOnlyWhenRowsAreOutOfOrder) {
    LoadSorted({TrackRecord("A", "Xray", "01", "t1", "K1"), TrackRecord("A", "Xray", "02", "t2", "K2"),
                TrackRecord("A", "Yank", "01", "t3", "K3")});

    // Still in order, but row 1 now starts an album of its own: the groups follow.
    db.SetRecordField(1, "Xs", Field::Album);
    db.SortDatabase();
    EXPECT_TRUE(view.events.isEmpty());
    EXPECT_THAT(Groups(), ElementsAre("0-2/0-0", "0-2/1-1", "0-2/2-2"));
    EXPECT_FALSE(db.State().OrderCheckRequested);

    // Out of order: sorted.
    db.SetRecordField(0, "Z", Field::AlbumArtist);
    EXPECT_FALSE(db.CheckDatabaseOrder());
    EXPECT_TRUE(db.State().SortRequested);
    EXPECT_FALSE(db.State().OrderCheckRequested);
    db.SortDatabase();
    EXPECT_THAT(Titles(), ElementsAre("t2", "t3", "t1"));
    EXPECT_THAT(Groups(), ElementsAre("0-1/0-0", "0-1/1-1", "2-2/2-2"));
    EXPECT_EQ(db.FindRecordByKey("K1"), 2);
}

TEST_F(LibraryDatabaseTest, DuplicateKeyDropsTheRecordWhoseRowSortsLaterAsText) {
    QStringList lines;
    // The leading zero in the artist makes record i land in row i, since "A02" sorts before "A10".
    // Eleven records are needed to get a row number with two digits.
    for (int i = 0; i <= 10; ++i)
        lines.append(TrackRecord(QString("A%1").arg(i, 2, 10, QChar('0')), "X", "01",
                                 QString("t%1").arg(i), QString("K%1").arg(i)));
    LoadSorted(lines);
    // Rows 2 and 10 share a key: "10" sorts before "2", so row 2 goes.
    db.SetRecordField(10, "K2", Field::DbKey);
    db.RebuildKeyIndex();
    EXPECT_EQ(db.Records().Count(), 10);
    EXPECT_FALSE(Titles().contains("t2"));
    EXPECT_EQ(db.Records().GetField(db.FindRecordByKey("K2"), Field::Track), "t10");
    EXPECT_TRUE(db.CheckDatabaseOrder());
    // With row 2 gone the later rows move up by one, so the former row 10 is now row 9, and the
    // group ranges and the key index must have followed.
    EXPECT_EQ(Groups().last(), "9-9/9-9");
    EXPECT_EQ(db.Index().Count(), 10);
}

TEST(KeyIndexTest, FindsAndDropsAsTheComparisonDecides) {
    // Keys equal only ignoring case, also through case folding beyond ASCII
    // (Kelvin sign and "k", long s and "s", capital sharp s and "ß", Deseret
    // letters outside the BMP), and keys equal exactly, in several rows.
    const QString deseret_capital = QString::fromUcs4(U"\U00010400x");
    const QString deseret_small = QString::fromUcs4(U"\U00010428x");
    const QStringList keys = {
        "1A", "1a", QString(QChar(0x212A)) + "9", "k9", "K9", QString(QChar(0x017F)) + "s",
        "SS", "1A", QString(QChar(0x1E9E)), QString(QChar(0xDF)), deseret_capital,
        deseret_small, QString(QChar(0xD801)) + "x", "É", "é", "e", "", "", "1a",
        "1A",
    };
    QStringList records;
    for (const QString& key : keys)
        records.append(RecordLine({{Field::DbKey, key}}));
    KeyIndex index;
    // Rebuild returns the rows whose key repeats another one but does not take them out itself:
    // the count still equals the number of keys.
    const QList<int> dropped = index.Rebuild(records);
    EXPECT_EQ(index.Count(), keys.size());

    // The sorted key list, as the index names its order.
    const QStringList lines = index.Lines();
    // No two lines may compare equal, not even for the same key, because each line also holds its
    // row number in field 2.
    for (qsizetype i = 1; i < lines.size(); ++i)
        EXPECT_LT(CompareTextCase(lines[i - 1], lines[i]), 0);
    QList<int> expected_dropped;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // A row is expected to be dropped if the line just before it has exactly the same key. For
        // the two empty keys, in rows 16 and 17, that is row 17, as "16" sorts before "17".
        if (GetField(lines[i], 1) == GetField(lines[i - 1], 1))
            expected_dropped.append(int(GetIntField(lines[i], 2)));
    }
    // Rebuild gives the rows in rising number order, while the list above was collected in the
    // text order of the key lines.
    std::sort(expected_dropped.begin(), expected_dropped.end());
    EXPECT_EQ(dropped, expected_dropped);

    QStringList queries = keys;
    // Adds texts that are not among the keys themselves. What each should find is not fixed by
    // hand but worked out below with CompareText, so Find has to follow the same case folding.
    queries << "1b" << "k" << "S" << "ss " << QString::fromUcs4(U"\U00010401x") << "x";
    for (const QString& query : queries) {
        SCOPED_TRACE(query.toStdString());
        int expected = -1;  // the first equal row in the sorted key list
        for (const QString& line : lines) {
            if (CompareText(GetField(line, 1), query) == 0) {
                expected = int(GetIntField(line, 2));
                break;
            }
        }
        EXPECT_EQ(index.Find(query), expected);
    }
    index.Clear();
    EXPECT_EQ(index.Find("1A"), -1);
    EXPECT_EQ(index.Count(), 0);
}

// A key matches regardless of case but only as a whole, so "KEY" does not find "KEY1". Once
// DatabaseOpen is false the same lookup gives -1, although the records are still loaded.
TEST_F(LibraryDatabaseTest, FindRecordByKeyNeedsAnOpenDatabase) {
    LoadSorted({TrackRecord("A", "X", "01", "t", "KEY1")});
    EXPECT_EQ(db.FindRecordByKey("KEY1"), 0);
    EXPECT_EQ(db.FindRecordByKey("key1"), 0);
    EXPECT_EQ(db.FindRecordByKey("KEY"), -1);
    db.State().DatabaseOpen = false;
    EXPECT_EQ(db.FindRecordByKey("KEY1"), -1);
}

}  // namespace
