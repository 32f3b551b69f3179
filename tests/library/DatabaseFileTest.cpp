/*
 * Runs DatabaseFile against real files in a scratch folder and checks three things: the table in
 * memory, the bytes on disk and the messages in the event log. A typical test writes a header and
 * record lines, opens the file, looks at the records and the pending save, then closes and reads
 * the file again. Opening may convert, repair, drop or sort rows, and such a change leaves a save
 * pending that closing or the countdown carries out. A file that is refused must keep its exact
 * bytes, whatever is called afterwards.
 */
#include "DatabaseFixture.h"
#include "QtPrinters.h"

#include "library/DatabaseFile.h"
#include "library/EventLog.h"
#include "library/RecordFields.h"
#include "library/RecordLists.h"
#include "support/ScriptedMessageDialog.h"
#include "platform/Clock.h"
#include "platform/ParallelParts.h"
#include "platform/TextFile.h"
#include "support/ScratchDir.h"

#include <gmock/gmock.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <sys/stat.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Gives each test its own folder, table and dialog, with counters in place of the program's hooks.
// The event log path and the clock are global, so they are set and cleared around each test.
class DatabaseFileTest : public ::testing::Test {
protected:
    void SetUp() override { EventLogPath = scratch.file("EventLog.txt"); }
    void TearDown() override {
        EventLogPath.clear();
        // A test may install a clock that lives on its own stack; the global pointer must not
        // outlive it.
        SetCurrentClock(nullptr);
    }

    QString DbPath() const { return scratch.file("Velorand.db"); }
    void WriteDb(const QStringList& lines) { scratch.write("Velorand.db", FileBytes(lines)); }
    QStringList Logged() const { return LoggedMessages(EventLogPath); }
    bool LoggedLine(const QString& text) const { return Logged().contains(text); }
    bool LoggedSubstring(const QString& text) const { return Logged().join('\n').contains(text); }

    // Three records of one artist and album, stored sorted with their groups.
    static QStringList SortedRecords() {
        // The last four numbers are the first and last row of the artist group and of the album
        // group. Here both groups span rows 0 to 2.
        return {TrackRecord("Artist", "Album", "01", "One", "K1", 0, 2, 0, 2),
                TrackRecord("Artist", "Album", "02", "Two", "K2", 0, 2, 0, 2),
                TrackRecord("Artist", "Album", "03", "Three", "K3", 0, 2, 0, 2)};
    }

    ScratchDir scratch;
    RecordingStatusView view;
    LibraryDatabase db{view};
    ScriptedMessageDialog dialog;
    int fatal_stops = 0;
    int opened_hooks = 0;
    int closed_hooks = 0;
    // Read through a hook whenever a backup is made, so a test can change the limit after file has
    // been built.
    int no_of_backups = DefaultNoOfBackups;
    DatabaseFile file{db, scratch.path(), dialog,
                      DatabaseFileHooks{[this] { ++fatal_stops; }, [this] { ++opened_hooks; },
                                        [this] { ++closed_hooks; }, [this] { return no_of_backups; }}};
};

TEST_F(DatabaseFileTest, OpensAStoredSortedTableAndSavesItBackUnchanged) {
    QStringList names = LibraryDatabase::DefaultViewNames();
    // The doubled ampersand must come back doubled; folding it to one on reading or saving would
    // change the header line compared below.
    names[3] = "Rock && Roll";
    const QStringList lines = QStringList{HeaderLine("DBV021", "t", names)} + SortedRecords();
    WriteDb(lines);

    EXPECT_TRUE(file.OpenDatabase());
    EXPECT_TRUE(db.State().DatabaseOpen);
    EXPECT_TRUE(db.State().TrackArtistMode);
    EXPECT_EQ(db.ViewNames(), names);
    EXPECT_EQ(db.Records().Lines(), SortedRecords());
    EXPECT_EQ(db.FindRecordByKey("K3"), 2);
    // The last row holds 2 in ArtLi, its own row number, so the table counts as sorted and is
    // taken as it stands.
    EXPECT_FALSE(view.events.contains("show Sorting Database"));
    EXPECT_EQ(db.State().SaveCountdown, 0);
    EXPECT_EQ(opened_hooks, 1);
    EXPECT_TRUE(dialog.Calls().isEmpty());
    EXPECT_THAT(Logged(), ElementsAre("Checking database field count", "Checking database integrity",
                                      "Database has 3 records"));

    // The header is put together again from the mode and the view names, so equality shows that
    // neither was lost in reading.
    EXPECT_EQ(file.DBHeader(), lines[0]);
    file.SaveDatabase(scratch.file("copy.db"));
    EXPECT_EQ(scratch.read("copy.db"), FileBytes(lines));

    // Opening again changes nothing.
    EXPECT_TRUE(file.OpenDatabase());
    // OpenDatabase returns true for a database already open but does not run the opened hook a
    // second time.
    EXPECT_EQ(opened_hooks, 1);
}

TEST_F(DatabaseFileTest, AStoredSortedTableGetsTheKeyIndexARebuildGives) {
    // The opening finds the keys as it reads the lines; rows it repairs or
    // drops afterwards must leave the index as one built afresh.
    const QStringList rows = SortedRecords();
    // Each case changes a key or a row in a way that could make an index gathered while reading
    // differ from one built from the finished table.
    const struct {
        const char* name;
        QStringList records;
    } cases[] = {
        {"as stored", rows},
        {"blanks around a key", {rows[0], ReplaceField(rows[1], " K2 ", Field::DbKey), rows[2]}},
        {"a row repaired before its key",
         {ReplaceField(rows[0], "01x", Field::LibraryViews), rows[1], ReplaceField(rows[2], "Artist", Field::TrackArtist)}},
        {"keys equal but for case", {rows[0], ReplaceField(rows[1], QString::fromUtf8("ÆK"), Field::DbKey),
                                     ReplaceField(rows[2], QString::fromUtf8("æk"), Field::DbKey)}},
        {"a key held twice", {rows[0], rows[1], ReplaceField(rows[2], "K1", Field::DbKey)}},
        {"an empty key", {rows[0], ReplaceField(rows[1], "", Field::DbKey), rows[2]}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteDb(QStringList{HeaderLine()} + c.records);
        ASSERT_TRUE(file.OpenDatabase());
        // Copied before RebuildKeyIndex replaces the index, so that the two can be compared line
        // by line.
        const QStringList opened = db.Index().Lines();
        db.RebuildKeyIndex();
        EXPECT_EQ(opened, db.Index().Lines());
        // Lookup ignores case. In the case where rows 0 and 2 both hold K1, the first row is the
        // one found.
        EXPECT_EQ(db.FindRecordByKey("k1"), 0);
        // A repaired row leaves a save pending. Clearing it keeps the close from writing the file
        // for that reason.
        db.State().SaveCountdown = 0;
        ASSERT_TRUE(file.CloseDatabase());
    }
}

TEST_F(DatabaseFileTest, AStoredTableNotMarkedSortedIsSortedOnOpening) {
    // With three rows the last one should hold 2 in ArtLi. A missing range, a wrong number and
    // text that is no number must each lead to a sort.
    for (const QString last_field7 : {"-1", "1", "abc"}) {
        SCOPED_TRACE(last_field7.toStdString());
        QStringList records = SortedRecords();
        // Row "One" now stands last, and it is this last row that gets the odd value.
        std::swap(records[0], records[2]);
        records[2] = ReplaceField(records[2], last_field7, Field::ArtLi);
        WriteDb(QStringList{HeaderLine()} + records);
        // The view keeps its events from one pass to the next; without clearing, the first pass's
        // sorting message would satisfy the later ones.
        view.events.clear();

        EXPECT_TRUE(file.OpenDatabase());
        EXPECT_TRUE(view.events.contains("show Sorting Database"));
        EXPECT_EQ(db.Records().GetField(0, Field::Track), "One");
        EXPECT_EQ(db.Records().GetField(2, Field::ArtLi), "2");
        EXPECT_FALSE(db.State().SortRequested);
        ASSERT_TRUE(file.CloseDatabase());
    }
}

// As another program writes it: out of order, every group field "-1". The
// ranges grow to two digits inside lines read from the file; the rest of each
// line stays as it was.
TEST_F(DatabaseFileTest, AnUnsortedTableWithoutGroupRangesGetsThemAllOnOpening) {
    // The expected result: rows 0 to 6 are Alpha's and rows 7 to 11 Beta's. For i = 9 the record
    // has track number 10, key K10 and the ranges 7 to 11 for artist and album.
    QStringList sorted;
    for (int i = 0; i < 12; ++i) {
        const bool first_artist = i < 7;
        const QString no = QString("%1").arg(i + 1, 2, 10, QChar('0'));
        sorted.append(TrackRecord(first_artist ? "Alpha" : "Beta", first_artist ? "Xa" : "Yb", no, "T" + no,
                                  "K" + no, first_artist ? 0 : 7, first_artist ? 6 : 11, first_artist ? 0 : 7,
                                  first_artist ? 6 : 11));
    }
    QStringList stored;
    // Each of the twelve rows appears once, out of order. Fields 6 to 9 are the four group ranges,
    // and all of them are set to "-1".
    for (int i : {9, 0, 11, 3, 7, 1, 10, 5, 2, 8, 6, 4}) {
        QString line = sorted[i];
        for (int n = 6; n <= 9; ++n)
            line = ReplaceField(line, "-1", n);
        stored.append(line);
    }
    WriteDb(QStringList{HeaderLine()} + stored);

    ASSERT_TRUE(file.OpenDatabase());
    EXPECT_EQ(db.Records().Lines(), sorted);
    ASSERT_TRUE(file.CloseDatabase());
    // Nothing was edited, yet closing writes the file: the sort on opening counts as a change to
    // be saved.
    EXPECT_EQ(scratch.read("Velorand.db"), FileBytes(QStringList{HeaderLine()} + sorted));
}
TEST_F(DatabaseFileTest, HeaderWithoutViewNamesKeepsTheDefaults) {
    // The third header field is not "View Names", so what follows it is not read as a name, and
    // "x" must not turn up in the list.
    WriteDb({"DBV021\ta\tSomething\tx\t", SortedRecords()[0]});
    file.OpenDatabase();
    EXPECT_FALSE(db.State().TrackArtistMode);
    EXPECT_EQ(db.ViewNames(), LibraryDatabase::DefaultViewNames());
    EXPECT_EQ(db.Records().Count(), 1);
}

TEST_F(DatabaseFileTest, HeaderCutShortKeepsDefaultsForMissingViewNames) {
    WriteDb({"DBV021\ta\tView Names\tFirst\tSecond\t"});
    // The result is false because no record was loaded, although the two names the header does
    // hold are taken over.
    EXPECT_FALSE(file.OpenDatabase());
    QStringList expected = LibraryDatabase::DefaultViewNames();
    expected[0] = "First";
    expected[1] = "Second";
    EXPECT_EQ(db.ViewNames(), expected);
    EXPECT_TRUE(LoggedSubstring("Database header incomplete"));
}

TEST_F(DatabaseFileTest, AWindows1252FileOpens) {
    QByteArray bytes = FileBytes({HeaderLine()});
    // toLatin1 writes the accented letter as the single byte E9, which is not valid UTF-8 before a
    // tab, so the line has to be read as Windows-1252.
    bytes += TrackRecord(QString("Caf") + QChar(0xE9), "Album", "01", "One", "K1", 0, 0, 0, 0).toLatin1() + "\r\n";
    scratch.write("Velorand.db", bytes);
    EXPECT_TRUE(file.OpenDatabase());
    EXPECT_EQ(db.Records().GetField(0, Field::AlbumArtist), QString("Caf") + QChar(0xE9));
}

TEST_F(DatabaseFileTest, LinesDecodeAsTheWholeFileDecodes) {
    // Three sorted records whose titles are raw bytes, with the given line ends;
    // the table must hold what ReadTextLines makes of the same file.
    const struct {
        const char* name;
        QByteArray start;     // before the header
        QByteArray titles[3];
        QByteArray ends[3];   // after the header, record 1 and record 2; record 3 has none
        QByteArray third_start;
    } cases[] = {
        {"UTF-8 with a mark, mixed line ends", "\xEF\xBB\xBF",
         {"Caf\xC3\xA9", "\xF0\x90\x90\x80 \xE2\x82\xAC", "plain"}, {"\r\n", "\n", "\r"}, ""},
        {"a bad byte in a middle line leaves the others UTF-8", "",
         {"\xC3\xA9t\xC3\xA9", "Caf\xE9", "\xE2\x82\xAC"}, {"\r\n", "\r\n", "\r\n"}, ""},
        {"a sequence cut by a line end", "", {"ok", "Caf\xC3", "\xA9"}, {"\r\n", "\r\n", "\r\n"}, ""},
        {"a second mark at a line start stays text", "\xEF\xBB\xBF", {"a", "b", "c"},
         {"\r\n", "\r\n", "\r\n"}, "\xEF\xBB\xBF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = c.start + HeaderLine().toUtf8() + c.ends[0];
        for (int i = 0; i < 3; ++i) {
            // The track numbers 01 to 03 keep the rows in order whatever their titles decode to,
            // and the ranges 0 to 2 mark them as sorted.
            const QString record = TrackRecord("Artist", "Album", QString("0%1").arg(i + 1), "@", "K" + QString::number(i), 0, 2, 0, 2);
            // The "@" only holds the title's place; it is swapped for the raw bytes after the rest
            // of the record has been encoded.
            QByteArray line = record.toUtf8().replace("@", c.titles[i]);
            bytes += (i == 2 ? c.third_start : QByteArray()) + line + (i < 2 ? c.ends[i + 1] : QByteArray());
        }
        scratch.write("Velorand.db", bytes);
        // ReadTextLines decodes the same file as the reference. Its first line is the header,
        // which the table does not hold.
        const QStringList expected = ReadTextLines(DbPath()).mid(1);

        ASSERT_TRUE(file.OpenDatabase());
        // Had the table been sorted, its lines could differ from the file's for reasons other than
        // decoding.
        EXPECT_FALSE(view.events.contains("show Sorting Database"));
        EXPECT_EQ(db.Records().Lines(), expected);
        ASSERT_TRUE(file.CloseDatabase());
        view.events.clear();
    }
}

TEST_F(DatabaseFileTest, OneBadLineOrACutLetterLeavesTheOtherRecordsAsTheyAre) {
    // Once one such line made the whole file Windows-1252, and the next save doubled every
    // UTF-8 letter ("é" became "Ã©").
    const QStringList records = {TrackRecord("Artist", "Album", "01", "M\u00FAsica", "K1", 0, 2, 0, 2),
                                 TrackRecord("Artist", "Album", "02", "@", "K2", 0, 2, 0, 2),
                                 TrackRecord("Artist", "Album", "03", "\u00E9t\u00E9", "K3", 0, 2, 0, 2)};
    QByteArray bytes = FileBytes(QStringList{HeaderLine()} + records);
    bytes.replace("@", "Caf\xE9");
    // The cut tail follows the last line end and so forms a fourth row with no fields. It is
    // dropped, which is why three records remain.
    scratch.write("Velorand.db", bytes + "Caf\xC3");  // and the file cut inside a letter

    ASSERT_TRUE(file.OpenDatabase());
    ASSERT_EQ(db.Records().Count(), 3);
    EXPECT_EQ(db.Records().GetField(0, Field::Track), QString::fromUtf8("Música"));
    EXPECT_EQ(db.Records().GetField(1, Field::Track), QString::fromUtf8("Café"));
    EXPECT_EQ(db.Records().GetField(2, Field::Track), QString::fromUtf8("été"));
    file.SaveDatabase(DbPath());
    // Only the one bad byte may change: E9 is saved as C3 A9, while the letters that were UTF-8
    // already keep their bytes.
    QByteArray expected = bytes;
    expected.replace("Caf\xE9", "Caf\xC3\xA9");
    EXPECT_EQ(scratch.read("Velorand.db"), expected);
}

// The save copies ASCII 16 characters at a time: a letter beyond it must be
// found in a whole block, in the rest behind the last one and across a block's
// end, and the line written as UTF-8.
TEST_F(DatabaseFileTest, ALetterBeyondAsciiIsSavedAsUtf8WhereverItStands) {
    // With no file there, opening returns false but leaves an empty open database, and that is
    // enough for SaveDatabase to write from.
    ASSERT_FALSE(file.OpenDatabase());
    const QString pair = QString::fromUtf8("\U0001F600");
    QStringList lines;
    // A line of 40 characters is two blocks of 16 and a rest of 8. Positions 0, 7 and 15 lie in
    // the first block, 16 and 31 in the second, 32, 36 and 39 in the rest.
    for (const int at : {0, 7, 15, 16, 31, 32, 36, 39}) {
        for (const QString& letter : {QString(QChar(0xE9)), QString(QChar(0x20AC)), pair}) {
            QString line(40, 'a');
            // The emoji takes two UTF-16 units, so at 15 it lies across the first block's end. At
            // 39 only one character is left to replace, and the line grows to 41.
            line.replace(at, std::min<qsizetype>(letter.size(), 40 - at), letter);
            lines.append(line);
        }
    }
    // 0x80 is the first character beyond ASCII and 0x7F the last within it. Fifteen letters and
    // 0x7F fill exactly one block, and the empty line has no block at all.
    lines += {QString(QChar(0xE9)), QString(QChar(0x80)), QString(15, 'b') + QChar(0x7F), QString(), pair};
    // Put straight into the table: these lines are no valid records, and opening them from a file
    // would drop them.
    db.Records().Lines() = lines;
    file.SaveDatabase(DbPath());
    EXPECT_EQ(scratch.read("Velorand.db"), FileBytes(QStringList{file.DBHeader()} + lines));
}

TEST_F(DatabaseFileTest, AnOverlongRowIsLoggedWithItsStartAndRemoved) {
    // The comment alone is as long as the limit, so the other fields and their tabs take the row
    // over it.
    const QString huge =
        RecordLine({{Field::AlbumArtist, "Huge"}, {Field::Comment, QString(MaxDatabaseLineBytes, 'c')}});
    WriteDb({HeaderLine(), SortedRecords()[0], huge, SortedRecords()[1], SortedRecords()[2]});

    EXPECT_TRUE(file.OpenDatabase());
    EXPECT_EQ(db.Records().Lines(), SortedRecords());
    // Rows are counted from 0 after the header, which makes the overlong one row 1. The text is
    // plain ASCII, so its length in characters is also its length in bytes.
    EXPECT_TRUE(LoggedLine(QStringLiteral("Database row 1 is longer than 65536 bytes ; Actual = %1 .")
                               .arg(huge.size())));
    EXPECT_TRUE(LoggedLine(" Row data = " + huge.left(200)));
    EXPECT_TRUE(LoggedLine("Invalid database rows deleted."));
    // Dropping a row changes the table, so a save is due in 20 ticks of the countdown.
    EXPECT_EQ(db.State().SaveCountdown, 20);

    // An overlong first line is no header: the file is left alone.
    ASSERT_TRUE(file.CloseDatabase());
    const QByteArray stored = FileBytes({huge, SortedRecords()[0]});
    scratch.write("Velorand.db", stored);
    EXPECT_FALSE(file.OpenDatabase());
    EXPECT_FALSE(db.State().DatabaseOpen);
    // Closing succeeds because there is nothing to save. It must not write the empty table over
    // the file that was refused.
    EXPECT_TRUE(file.CloseDatabase());
    EXPECT_EQ(scratch.read("Velorand.db"), stored);
}

TEST_F(DatabaseFileTest, ADatabaseThatIsNoRegularFileIsRefusedAtOnce) {
    // A FIFO: reading it would wait for a writer for ever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(DbPath()).constData(), 0600), 0);
    EXPECT_FALSE(file.OpenDatabase());
    EXPECT_FALSE(db.State().DatabaseOpen);
    EXPECT_TRUE(LoggedSubstring("Velorand.db not opened and left unchanged: Not a regular file"));
    EXPECT_TRUE(view.events.contains("error Velorand.db could not be opened - see Event Log"));
    EXPECT_TRUE(file.CloseDatabase());
    // Closing has put no regular file in the FIFO's place.
    EXPECT_FALSE(QFileInfo(DbPath()).isFile());
}

TEST_F(DatabaseFileTest, ALinkedDatabaseStaysALinkAndItsTargetIsSaved) {
    QDir(scratch.path()).mkpath("elsewhere");
    scratch.write("elsewhere/library.db", FileBytes(QStringList{HeaderLine()} + SortedRecords()));
    // The link's target is relative to the link's own folder, so it must be resolved from there
    // and not from the working directory.
    ASSERT_TRUE(QFile::link("elsewhere/library.db", DbPath()));
    ASSERT_TRUE(file.OpenDatabase());
    // The edit leaves a save pending; without it closing would have no reason to write and the
    // link would not be put to the test.
    ASSERT_TRUE(db.SetRecordField(0, "Renamed", Field::Track));
    ASSERT_TRUE(file.CloseDatabase());

    // A save that replaced the path itself would leave a plain file here and the old content in
    // the target.
    EXPECT_TRUE(QFileInfo(DbPath()).isSymLink());
    const QStringList saved = ReadTextLines(scratch.file("elsewhere/library.db"));
    // The header and the three records.
    ASSERT_EQ(saved.size(), 4);
    EXPECT_EQ(GetField(saved[1], Field::Track), "Renamed");
}

TEST_F(DatabaseFileTest, TheFormerFileNameIsTakenOver) {
    scratch.write("Velorand.dbt", FileBytes(QStringList{HeaderLine()} + SortedRecords()));
    EXPECT_TRUE(file.OpenDatabase());
    EXPECT_EQ(db.Records().Count(), 3);
    EXPECT_TRUE(QFileInfo::exists(DbPath()));
    // The old file is moved rather than copied, so the next opening finds just one database.
    EXPECT_FALSE(QFileInfo::exists(scratch.file("Velorand.dbt")));
}

TEST_F(DatabaseFileTest, WithoutAFileTheLibraryStartsEmptyAndTheFirstSaveCreatesIt) {
    // False says that no records were loaded, not that opening failed: the empty library is open
    // and can be used.
    EXPECT_FALSE(file.OpenDatabase());
    EXPECT_TRUE(db.State().DatabaseOpen);
    EXPECT_EQ(db.ViewNames(), LibraryDatabase::DefaultViewNames());
    EXPECT_TRUE(LoggedLine("Database has 0 records"));
    EXPECT_FALSE(QFileInfo::exists(DbPath()));

    // A renamed view alone makes the close save.
    db.ViewNames()[1] = "Mine";
    // The names are changed directly in the list, so the flag has to tell the close that there is
    // something to save.
    db.State().ViewNamesChanged = true;
    EXPECT_TRUE(file.CloseDatabase());
    QStringList names = LibraryDatabase::DefaultViewNames();
    names[1] = "Mine";
    EXPECT_EQ(scratch.read("Velorand.db"), FileBytes({HeaderLine("DBV021", "a", names)}));
    EXPECT_FALSE(db.State().DatabaseOpen);
    EXPECT_TRUE(db.ViewNames().isEmpty());
    EXPECT_EQ(closed_hooks, 1);

    // Closed, nothing is written again: the table no longer holds the library.
    QFile::remove(DbPath());
    EXPECT_TRUE(file.CloseDatabase());
    EXPECT_FALSE(QFileInfo::exists(DbPath()));
}

// A version-018 record: 48 fields.
QString Version018Record() {
    // The Field names serve only as position numbers here, since the old layout put other things
    // in many of them. Position 9, for instance, is AlbLi today but held the key then. Values such
    // as "f16" name the old position, so the test can follow where each one goes.
    return RecordLine({{Field::AlbumArtist, "Artist"},
                       {Field::Album, "Album"},
                       {Field::TrackNo, "07 - Title"},
                       {Field::Track, "e4"},
                       {Field::Exists, "n"},
                       {Field::AlbLi, "key9"},
                       {Field::DbKey, "ab1-2CD"},
                       {Field::SwapNames, "x"},
                       {Field::TrackArtist, "f16"},
                       {Field::ViewMark, "1"},
                       {Field::Online, ""},
                       {Field::Volume, "f26"},
                       {Field::DrvType, "f27"},
                       {Field::Unused29, "f29"},
                       {Field::NtStat, "n"},
                       {Field::Year, "f31"},
                       {Field::CacheFs, "f47"},
                       {Field::CdId, "f48"}},
                      48);
}

TEST_F(DatabaseFileTest, Version018IsBroughtToTheCurrentVersionInOneOpening) {
    WriteDb({HeaderLine("DBV018", "a"), Version018Record()});
    EXPECT_TRUE(file.OpenDatabase());

    // The dialog has no scripted answer in this test, and its default lets the conversion go on.
    ASSERT_EQ(dialog.Calls().size(), 1);
    EXPECT_EQ(dialog.Calls()[0].type, DialogWarning);
    EXPECT_EQ(dialog.Calls()[0].buttons, ButtonOk | ButtonAbort);
    EXPECT_TRUE(dialog.Calls()[0].text.startsWith(
        "Your Velorand database will be updated to version DBV021\r\rIt is recommended"));
    const QStringList log = Logged();
    // The three messages must stand one after the other, which shows that the steps ran in order
    // and within a single opening.
    const qsizetype first = log.indexOf("Converting database from Ver 018 to Ver 019");
    ASSERT_GE(first, 0);
    EXPECT_EQ(log.mid(first, 3), QStringList({"Converting database from Ver 018 to Ver 019",
                                              "Converting database from Ver 019 to Ver 020",
                                              "Converting database from Ver 020 to Ver 021"}));

    ASSERT_EQ(db.Records().Count(), 1);
    const QString line = db.Records().At(0);
    // Five more fields than the 48 of the old record.
    EXPECT_EQ(CountFields(line), 53);
    // Old field 3, "07 - Title", is split into track number and title, which moves the fields
    // after it along by one: old 4 becomes Exists, and old 9 the key. The views text "12CD"
    // becomes "1111", as the repair turns a character other than 0 into 1, and is then filled with
    // zeros to 32.
    const struct {
        int n;
        QString value;
    } fields[] = {
        {Field::AlbumArtist, "Artist"},
        {Field::Album, "Album"},
        {Field::TrackNo, "07"},
        {Field::Track, "Title"},
        {Field::Exists, "e4"},
        {Field::ArtFi, ""},      // old 5 "n"
        {Field::DbKey, "key9"},  // old 9
        // old 10: only A-Z and 0-9 kept ("12CD"), then repaired as a view field
        {Field::LibraryViews, "1111" + QString(28, '0')},
        {Field::TrackArtist, "1"},  // old 15 "x"
        {Field::ViewMark, "f16"},   // old 16
        {Field::FileName, "0"},     // old 17
        {Field::StartTime, "1"},    // old 21 empty
        {Field::DrvType, "f26"},
        {Field::Unused28, ""},
        {Field::Unused29, ""},
        {Field::NtStat, "f27"},
        {Field::Genre, "f29"},
        {Field::Comment, "f31"},  // old 30 "n" dropped
        {Field::BitRate, "f47"},
        {Field::Vbr, ""},
        {Field::SampleRate, "f48"},
        {Field::Id3Ver, ""},
        {Field::Mode, ""},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.n);
        EXPECT_EQ(GetField(line, f.n), f.value);
    }
    EXPECT_EQ(db.State().SaveCountdown, 20);
    ASSERT_TRUE(file.CloseDatabase());
    // The new version reaches the disk only with this save; up to then the old file is unchanged.
    EXPECT_TRUE(scratch.read("Velorand.db").startsWith("DBV021\ta\tView Names\t"));
}

TEST_F(DatabaseFileTest, EachConversionStepRunsOnlyFromItsOwnVersion) {
    const QString record = ReplaceField(Version018Record(), "ab1-2CD", Field::DbKey);
    // The record is laid out like the one above but the header says version 020, so the steps that
    // run are chosen by the header alone.
    WriteDb({HeaderLine("DBV020", "a"), record});
    EXPECT_TRUE(file.OpenDatabase());
    EXPECT_FALSE(LoggedSubstring("Ver 018"));
    EXPECT_FALSE(LoggedSubstring("Ver 019 to"));
    EXPECT_TRUE(LoggedLine("Converting database from Ver 020 to Ver 021"));
    // Without the 019 step the old field 10 keeps its other characters.
    EXPECT_EQ(db.Records().GetField(0, Field::ArtFi), "n");
    // This is old field 17. Coming from version 018 it ended as "0", so that change belongs to one
    // of the two steps skipped here.
    EXPECT_EQ(db.Records().GetField(0, Field::FileName), "1");
}

TEST_F(DatabaseFileTest, ARefusedConversionStopsTheProgramAndLeavesTheFile) {
    // Besides Abort, a cancelled dialog and one that gave no answer count as a refusal, so only a
    // clear consent converts the file.
    for (int answer : {int(DialogAbort), int(DialogCancel), int(DialogNone)}) {
        SCOPED_TRACE(answer);
        const QByteArray bytes = FileBytes({HeaderLine("DBV019", "a"), Version018Record()});
        scratch.write("Velorand.db", bytes);
        dialog.Script({answer});
        fatal_stops = 0;

        EXPECT_FALSE(file.OpenDatabase());
        EXPECT_EQ(fatal_stops, 1);
        EXPECT_FALSE(db.State().DatabaseOpen);
        EXPECT_TRUE(db.Records().IsEmpty());
        // This flag makes an open database save on closing. Here it must have no effect, because
        // the emptied table would overwrite the user's file.
        db.State().ViewNamesChanged = true;
        file.CloseDatabase();
        EXPECT_EQ(scratch.read("Velorand.db"), bytes);
    }
}

TEST_F(DatabaseFileTest, ALaterVersionStopsTheProgramWithItsMessage) {
    const QByteArray bytes = FileBytes({HeaderLine("DBV022", "a"), SortedRecords()[0]});
    scratch.write("Velorand.db", bytes);
    // No choice is offered, unlike with an older version: the one OK button is followed by the
    // fatal stop.
    EXPECT_FALSE(file.OpenDatabase());
    EXPECT_EQ(fatal_stops, 1);
    ASSERT_EQ(dialog.Calls().size(), 1);
    EXPECT_EQ(dialog.Calls()[0].text,
              "The Velorand database is for a later version of Velorand.\r\rEither update your "
              "version of Velorand, or delete your Velorand.db(t) file in the \"User Files\" "
              "folder and restart\rVelorand to rebuild it.");
    EXPECT_EQ(dialog.Calls()[0].buttons, ButtonOk);
    EXPECT_FALSE(db.State().DatabaseOpen);
    EXPECT_TRUE(db.Records().IsEmpty());
    file.CloseDatabase();
    EXPECT_EQ(scratch.read("Velorand.db"), bytes);
}

TEST_F(DatabaseFileTest, AFileThatIsNoDatabaseIsNotOpenedNorOverwritten) {
    const struct {
        const char* name;
        // The binary case passes its length because it begins with a zero byte, at which a plain C
        // string would end.
        QByteArray bytes;
    } cases[] = {
        {"no header", FileBytes({"Artist\tAlbum\t", SortedRecords()[0]})},
        {"unknown older version", FileBytes({HeaderLine("DBV017", "a"), SortedRecords()[0]})},
        {"version word cut short", QByteArray("DBV02")},
        {"binary garbage", QByteArray("\x00\xff\x13\x80PK\x03\x04\tDBV021\t", 17)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scratch.write("Velorand.db", c.bytes);
        view.events.clear();

        EXPECT_FALSE(file.OpenDatabase());
        EXPECT_FALSE(db.State().DatabaseOpen);
        EXPECT_TRUE(db.Records().IsEmpty());
        EXPECT_TRUE(view.events.contains("error Velorand.db could not be opened - see Event Log"));
        EXPECT_TRUE(LoggedSubstring("Velorand.db not opened and left unchanged"));
        // Only a later version or a refused conversion stops the program; for these files an error
        // in the view and the log is enough.
        EXPECT_EQ(fatal_stops, 0);
        EXPECT_TRUE(dialog.Calls().isEmpty());

        // Tries both ways to a save: a countdown of 1 reaches zero at the next tick, and the names
        // flag makes a close write. Neither may touch a file that was not opened.
        db.State().SaveCountdown = 1;
        file.CountDownSave();
        db.State().ViewNamesChanged = true;
        file.CloseDatabase();
        EXPECT_EQ(scratch.read("Velorand.db"), c.bytes);
    }
}

TEST_F(DatabaseFileTest, AnUnreadableFileIsNotOpened) {
    // A folder of that name exists but cannot be read as a file, which must not be taken for a
    // missing database.
    QDir(scratch.path()).mkdir("Velorand.db");
    EXPECT_FALSE(file.OpenDatabase());
    EXPECT_FALSE(db.State().DatabaseOpen);
    EXPECT_TRUE(LoggedSubstring("Velorand.db not opened and left unchanged"));
}

TEST_F(DatabaseFileTest, RowsOfTheWrongFieldCountAreLoggedAndRemoved) {
    // One field fewer and one more than the 53 a row must have, so the count has to match exactly.
    const QString short_row = RecordLine({{Field::AlbumArtist, "Short"}}, 52);
    const QString long_row = RecordLine({{Field::AlbumArtist, "Long"}}, 54);
    WriteDb({HeaderLine(), SortedRecords()[2], short_row, "no tabs at all", SortedRecords()[0],
             QString::fromLatin1("\x01\x02garbage\x7f"), long_row, "", SortedRecords()[1]});

    EXPECT_TRUE(file.OpenDatabase());
    EXPECT_EQ(db.Records().Lines(), SortedRecords());
    const QStringList log = Logged();
    // The numbers are rows of the stored file, counted from 0 after the header and before anything
    // is removed. The long row is therefore row 5 although three bad rows stand ahead of it, and a
    // line without tabs counts as 0 fields.
    for (const QString expected : {"Database row 1 has incorrect number of fields. Should be 53 ; Actual = 52 .",
                                   "Database row 2 has incorrect number of fields. Should be 53 ; Actual = 0 .",
                                   "Database row 5 has incorrect number of fields. Should be 53 ; Actual = 54 .",
                                   "Database row 6 has incorrect number of fields. Should be 53 ; Actual = 0 .",
                                   " Row data = no tabs at all", "Invalid database rows deleted."}) {
        SCOPED_TRACE(expected.toStdString());
        EXPECT_TRUE(log.contains(expected));
    }
    EXPECT_TRUE(log.contains(" Row data = " + short_row));
    EXPECT_EQ(db.State().SaveCountdown, 20);
}

// Rows of every kind, and enough of them for the opening, the sort and the save
// to work in parts: the table, the event log and the saved file come out as
// they do when one part does all.
TEST_F(DatabaseFileTest, ALargeTableOpensAndSavesInPartsAsInOne) {
    // The names include a pair that differs only in case, letters beyond ASCII, the Kelvin sign,
    // whose lower case is a plain k, and a character of two UTF-16 units.
    const QString artists[] = {"Alpha", "alpha", QString::fromUtf8("Motörhead"), QString::fromUtf8("ÆON"),
                               "Beta", "Zed \u212a", QString::fromUtf8("\U0001F600 smile")};
    // A fixed seed gives the same table in every run, so a failure can be repeated.
    QRandomGenerator random(8);
    QStringList stored{HeaderLine()};
    for (int i = 0; i < 20000; ++i) {
        const QString artist = artists[random.bounded(int(std::size(artists)))];
        const QString album = "Album " + QString::number(random.bounded(40));
        const QString no = QString::number(random.bounded(1, 20));
        // Now and then a key an earlier row holds, a row cut short, or views to repair.
        const QString key = "K" + QString::number(i % 1000 == 999 ? i - 500 : i);
        QString line = TrackRecord(artist, album, no, "Title " + QString::number(i), key);
        // Hits rows 5, 1002, 1999 and so on, 21 in all. They are one field short and are dropped,
        // which leaves 19979 records, above the bound checked below.
        if (i % 997 == 5)
            line = RecordLine({{Field::AlbumArtist, artist}}, 52);
        if (i % 1499 == 7)
            line = ReplaceField(line, "01x", Field::LibraryViews);
        stored.append(line);
    }
    struct Result {
        QStringList lines, log;
        QByteArray saved;
        int found;
    };
    // Opens, searches, saves and closes the same stored table with the given number of parts. The
    // file is written anew each time because closing may have saved the sorted table over it.
    const auto open_and_save = [&](int parts) {
        SetMostParts(parts);
        WriteDb(stored);
        // The log would otherwise go on growing, and the runs could not be compared by it.
        QFile::remove(EventLogPath);
        Result result;
        EXPECT_TRUE(file.OpenDatabase());
        result.lines = db.Records().Lines();
        result.log = Logged();
        result.found = 0;
        // Asks for every seventh key in lower case and counts the hits. Some keys were never
        // stored, as row 999 holds K499 in place of K999, so the count is compared between runs
        // and not with a fixed number.
        for (int i = 0; i < 20000; i += 7)
            result.found += db.FindRecordByKey("k" + QString::number(i)) >= 0;
        file.SaveDatabase(scratch.file("copy.db"));
        result.saved = scratch.read("copy.db");
        EXPECT_TRUE(file.CloseDatabase());
        // The number of parts is a global setting and would otherwise carry over into later tests.
        SetMostParts(0);
        return result;
    };
    const Result one = open_and_save(1);
    ASSERT_GT(one.lines.size(), 19900);
    // Checks the single-part run by itself first, since the other runs are only measured against
    // it. Neighbours may compare equal, but never in the wrong order.
    for (qsizetype row = 1; row < one.lines.size(); ++row)
        ASSERT_LE(CompareRecordTextCase(one.lines[row - 1], one.lines[row]), 0) << row;
    EXPECT_EQ(one.saved, FileBytes(QStringList{HeaderLine()} + one.lines));
    // Neither number need divide the rows evenly, so the parts' borders fall at different places
    // in the two runs.
    for (const int parts : {3, 8}) {
        SCOPED_TRACE(parts);
        const Result split = open_and_save(parts);
        EXPECT_EQ(split.lines, one.lines);
        EXPECT_EQ(split.log, one.log);
        EXPECT_EQ(split.saved, one.saved);
        EXPECT_EQ(split.found, one.found);
    }
}

TEST_F(DatabaseFileTest, IntegrityCheckRepairsViewsCategoriesAndTrackArtist) {
    const QString zeros(32, '0');
    // An "x" within a short views field becomes 1 but within categories 0: "01x" gives "011" or
    // "010", then zeros up to 32. As the last of 32 characters it becomes 0 in both. A field of 40
    // is cut to 32.
    const struct {
        const char* name;
        int n;
        QString stored, repaired;
    } cases[] = {
        {"views padded, letter in", Field::LibraryViews, "01x", "011" + QString(29, '0')},
        {"views, bad last character", Field::LibraryViews, "1" + QString(30, '0') + "x", "1" + QString(31, '0')},
        {"views cut", Field::LibraryViews, QString(40, '1'), QString(32, '1')},
        {"categories padded, letter out", Field::Categories, "01x", "010" + QString(29, '0')},
        {"categories, bad last character", Field::Categories, zeros.left(31) + "x", zeros},
        {"track artist equal to album artist", Field::TrackArtist, "Artist", ""},
        {"track artist differing in case", Field::TrackArtist, "ARTIST", "ARTIST"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString record = ReplaceField(SortedRecords()[0], c.stored, c.n);
        // The sample record has ranges for three rows. Alone in the file it would be sorted for
        // that, and the save left pending would hide whether the repair caused one.
        WriteDb({HeaderLine(), ReplaceField(ReplaceField(record, "0", Field::ArtLi), "0", Field::AlbLi)});
        ASSERT_TRUE(file.OpenDatabase());
        EXPECT_EQ(db.Records().GetField(0, c.n), c.repaired);
        // "ARTIST" differs from "Artist" and is kept, so nothing was repaired and no save may be
        // due.
        EXPECT_EQ(db.State().SaveCountdown, c.stored == c.repaired ? 0 : 20);
        db.State().SaveCountdown = 0;
        ASSERT_TRUE(file.CloseDatabase());
    }
}

TEST_F(DatabaseFileTest, TheCountdownSavesAtZeroAndRetriesAfterAFailure) {
    WriteDb(QStringList{HeaderLine()} + SortedRecords());
    ASSERT_TRUE(file.OpenDatabase());
    db.SetRecordField(1, "New Title", Field::Track);
    // Taken now, as the later save must write these lines in spite of the failed attempts in
    // between.
    const QByteArray expected = FileBytes(QStringList{HeaderLine()} + db.Records().Lines());
    ASSERT_EQ(db.State().SaveCountdown, 20);

    // The file's place is taken by a folder: the save fails and stays pending.
    QFile::remove(DbPath());
    QDir(scratch.path()).mkdir("Velorand.db");
    // The twentieth tick brings the countdown to zero and tries to save. As that fails, it starts
    // again from 20 instead of staying at 0, where the change would never be written.
    for (int tick = 0; tick < 20; ++tick)
        file.CountDownSave();
    EXPECT_EQ(db.State().SaveCountdown, 20);
    EXPECT_TRUE(view.events.contains("error Database could not be saved - it will be saved again later"));
    EXPECT_TRUE(LoggedSubstring("Database not saved: "));
    // Closing tries to save as well. When it cannot, the database stays open with its records,
    // since they exist nowhere else.
    EXPECT_FALSE(file.CloseDatabase());
    EXPECT_TRUE(db.State().DatabaseOpen);
    EXPECT_EQ(db.Records().Count(), 3);

    QDir(scratch.path()).rmdir("Velorand.db");
    // Nineteen ticks take the countdown from 20 to 1, so no file may be there yet; the next tick
    // writes it.
    for (int tick = 0; tick < 19; ++tick)
        file.CountDownSave();
    EXPECT_FALSE(QFileInfo::exists(DbPath()));
    file.CountDownSave();
    EXPECT_EQ(db.State().SaveCountdown, 0);
    EXPECT_EQ(scratch.read("Velorand.db"), expected);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(scratch.path()).entryList({"Velorand*"}, QDir::Files), QStringList{"Velorand.db"});
}

TEST_F(DatabaseFileTest, BackupIsNamedYearFirstAndOldBackupsArePruned) {
    FakeClock clock(QDateTime(QDate(2026, 12, 16), QTime(8, 45, 12)));
    SetCurrentClock(&clock);
    // No database is open yet, so there is nothing to back up.
    EXPECT_FALSE(file.BackupDB());

    WriteDb(QStringList{HeaderLine()} + SortedRecords());
    ASSERT_TRUE(file.OpenDatabase());
    // Listed out of order on purpose: the age has to come from the date in the name, not from the
    // order in which the files were written.
    const QStringList old = {"Database 2025-01-01 10-00-00 .bkp", "Database 2025-06-30 23-59-59 .bkp",
                             "Database 2026-01-02 00-00-00 .bkp", "Database 2026-03-04 05-06-07 .bkp",
                             "Database 2026-12-16 08-45-11 .bkp", "Database 2024-12-31 12-00-00 .bkp"};
    for (const QString& name : old)
        scratch.write(name, "old");
    scratch.write("notes.txt", "not a backup");
    // With the new backup there are seven. The limit of five removes the two oldest, those of
    // 2024-12-31 and 2025-01-01.
    no_of_backups = 5;
    const int countdown = db.State().SaveCountdown;

    EXPECT_TRUE(file.BackupDB());
    const QString name = "Database 2026-12-16 08-45-12 .bkp";
    EXPECT_EQ(DatabaseFile::BackupFileName(clock.Now()), name);
    EXPECT_EQ(scratch.read(name), scratch.read("Velorand.db"));
    EXPECT_EQ(DatabaseFile::BackupFileNames(scratch.path()),
              QStringList({name, old[4], old[3], old[2], old[1]}));
    // Pruning looks only at names of the backup form and leaves other files in the folder alone.
    EXPECT_TRUE(QFileInfo::exists(scratch.file("notes.txt")));
    EXPECT_EQ(db.State().SaveCountdown, countdown);
    EXPECT_TRUE(LoggedLine("Backing up database"));

    // No count below 1 deletes the backup just made.
    for (const int count : {0, -3}) {
        SCOPED_TRACE(count);
        no_of_backups = count;
        // The name goes down to the second, so without this step the new backup would have the
        // same name as the one before.
        clock.AdvanceSecs(1);
        EXPECT_TRUE(file.BackupDB());
        EXPECT_EQ(DatabaseFile::BackupFileNames(scratch.path()), QStringList{DatabaseFile::BackupFileName(clock.Now())});
    }
}

}  // namespace
