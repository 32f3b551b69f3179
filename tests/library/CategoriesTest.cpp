/*
 * Checks the list of 32 categories and its link to the records. A list line holds a name and a
 * two-digit index, and a record's Categories text has one flag per line at the same position.
 * SetDefaultGenre reads or creates the list in a folder. SortCategories reorders it, moves the
 * flags of each record along, saves the list and starts the countdown for saving the database.
 */
#include "DatabaseFixture.h"
#include "QtPrinters.h"
#include "library/CategoryList.h"
#include "library/EventLog.h"
#include "library/RecordFields.h"
#include "platform/FileError.h"
#include "platform/TextFile.h"
#include "support/ScratchDir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class CategoriesTest : public ::testing::Test {
protected:
    // The log path is global and one test points it into its own scratch folder, so it must not
    // outlast that test.
    void TearDown() override { EventLogPath.clear(); }

    // Categories "Zulu", "Alpha", "Mike" and 29 free slots, in file order.
    static QStringList Unsorted() {
        QStringList lines{"Zulu\t00", "Alpha\t01", "Mike\t02"};
        for (int i = 3; i < CategoryCount; ++i)
            lines.append(QString("zzzz\t%1").arg(i, 2, 10, QChar('0')));
        return lines;
    }

    // The key comes from the count before the append, so the records get K0, K1 and so on, each
    // matching its row.
    void AddRecord(const QString& categories) {
        db.Records().Append(RecordLine({{Field::Exists, "1"},
                                        {Field::DbKey, "K" + QString::number(db.Records().Count())},
                                        {Field::Categories, categories}}));
    }
    QString Categories(int row) const { return GetField(db.Records().At(row), Field::Categories); }

    ScratchDir dir;
    RecordingStatusView status;
    LibraryDatabase db{status};
};

}  // namespace

// The default list has 24 named categories and 8 free slots called "zzzz", numbered 24 to 31.
TEST_F(CategoriesTest, DefaultsAreWrittenWhenTheFileIsMissing) {
    const QStringList names = SetDefaultGenre(dir.path());
    ASSERT_EQ(names.size(), CategoryCount);
    EXPECT_EQ(names[0], "Ballad 00");
    EXPECT_EQ(names[6], "Cl. Rock 06");
    EXPECT_EQ(names[19], "R&B 19");
    EXPECT_EQ(names[23], "Soul 23");
    EXPECT_EQ(names[24], "zzzz 24");
    EXPECT_EQ(names[31], "zzzz 31");
    EXPECT_EQ(ReadTextLines(dir.file("CategoryList.txt")), names);
    EXPECT_EQ(dir.read("CategoryList.txt").left(11), "Ballad 00\r\n");
}

// The old list wins even over an existing CategoryList.txt. It is deleted once taken over, so the
// second call reads the same names from the new file.
TEST_F(CategoriesTest, AnOldGenreListIsTakenOverOnce) {
    QStringList old = Unsorted();
    dir.write("GenreList.vlg", FileBytes(old));
    dir.write("CategoryList.txt", FileBytes(DefaultCategoryNames()));
    EXPECT_EQ(SetDefaultGenre(dir.path()), old);
    EXPECT_FALSE(QFile::exists(dir.file("GenreList.vlg")));
    EXPECT_EQ(ReadTextLines(dir.file("CategoryList.txt")), old);
    EXPECT_EQ(SetDefaultGenre(dir.path()), old);
}

TEST_F(CategoriesTest, AFileOfTheWrongLengthIsMadeUpWithFreeSlots) {
    EventLogPath = dir.file("EventLog.txt");
    dir.write("CategoryList.txt", "Pop 00\r\nRock 01\r\n");
    const QStringList names = SetDefaultGenre(dir.path());
    ASSERT_EQ(names.size(), CategoryCount);
    EXPECT_EQ(names[1], "Rock 01");
    EXPECT_EQ(names[2], "zzzz 02");
    EXPECT_EQ(LoggedMessages(EventLogPath), QStringList{"CategoryList.txt holds 2 lines instead of 32"});

    QStringList long_list = DefaultCategoryNames();
    long_list.append("Extra 32");
    dir.write("CategoryList.txt", FileBytes(long_list));
    EXPECT_EQ(SetDefaultGenre(dir.path()), DefaultCategoryNames());
}

// The index may follow a space or a tab, and spaces within a name stay. A caption doubles '&' so
// that it is displayed as a character, and it is empty for a free slot.
TEST_F(CategoriesTest, CaptionsAndNames) {
    const struct {
        QString line, name, caption;
    } cases[] = {
        {"R&B 19", "R&B", "R&&B"},
        {"Big Band\t02", "Big Band", "Big Band"},
        {"zzzz 24", "zzzz", ""},
        {"  Spaced  \t05", "Spaced", "Spaced"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(CategoryName(c.line), c.name);
        EXPECT_EQ(CategoryCaption(c.line), c.caption);
    }
}

// Zulu, Alpha, Mike become Alpha, Mike, Zulu, so new flag 0 is old flag 1, new 1 is old 2 and new
// 2 is old 0. The record "011" for Alpha and Mike thus turns into "110". "zzzz" keeps the free
// slots behind these names, and a record without flags stays empty.
TEST_F(CategoriesTest, SortRenumbersTheListAndPermutesEveryRecord) {
    QStringList names = Unsorted();
    AddRecord("100" + QString(29, '0'));   // Zulu
    AddRecord("011" + QString(29, '0'));   // Alpha and Mike
    AddRecord("001" + QString(28, '0') + "01");  // Mike and the last free slot
    AddRecord("");                          // no flags at all
    SortCategories(names, db, dir.path());

    EXPECT_EQ(names.mid(0, 4), (QStringList{"Alpha\t00", "Mike\t01", "Zulu\t02", "zzzz\t03"}));
    EXPECT_EQ(names[31], "zzzz\t31");
    EXPECT_EQ(Categories(0), "001" + QString(29, '0'));
    EXPECT_EQ(Categories(1), "110" + QString(29, '0'));
    EXPECT_EQ(Categories(2), "010" + QString(28, '0') + "01");
    EXPECT_EQ(Categories(3), "");
    EXPECT_EQ(ReadTextLines(dir.file("CategoryList.txt")), names);
    EXPECT_EQ(db.State().SaveCountdown, SaveDelaySeconds);
    EXPECT_EQ(status.events, (QStringList{"show Sorting Categories in Database ...", "clear"}));

    // Sorted and numbered: nothing more happens.
    status.events.clear();
    // The countdown is reset and the file removed so that any further work by the second sort
    // would show.
    db.State().SaveCountdown = 0;
    QFile::remove(dir.file("CategoryList.txt"));
    SortCategories(names, db, dir.path());
    EXPECT_TRUE(status.events.isEmpty());
    EXPECT_EQ(db.State().SaveCountdown, 0);
    EXPECT_FALSE(QFile::exists(dir.file("CategoryList.txt")));
}

// Waltz moves from 0 to the last named place, 23, and the names after Ballad move up: Rock's flag
// goes from 22 to 21.
TEST_F(CategoriesTest, RenamingADefaultCategoryMovesItsRecords) {
    QStringList names = DefaultCategoryNames();
    AddRecord("1" + QString(31, '0'));  // Ballad
    AddRecord(QString(22, '0') + "1" + QString(9, '0'));  // Rock
    names[0] = "Waltz\t00";
    const QList<int> old_index = SortCategories(names, db, dir.path());
    ASSERT_EQ(old_index.size(), CategoryCount);
    EXPECT_EQ(old_index[0], 1);
    EXPECT_EQ(old_index[23], 0) << "each new place names the category's old one";
    // Classical and Cl. Rock change places in the fixed text order too.
    EXPECT_EQ(names[0], "Beat\t00");
    // Cl. Rock comes from 6: one place up for Ballad's leaving, one more because '.' sorts before
    // the 'a' of Classical.
    EXPECT_EQ(names[4], "Cl. Rock\t04");
    EXPECT_EQ(names[22], "Soul\t22");
    EXPECT_EQ(names[23], "Waltz\t23");
    EXPECT_EQ(names[24], "zzzz\t24");
    EXPECT_EQ(names.indexOf("Rock\t21"), 21);
    EXPECT_EQ(Categories(0).indexOf('1'), 23);
    EXPECT_EQ(Categories(1).indexOf('1'), 21);
    for (int i = 0; i < CategoryCount; ++i)
        EXPECT_EQ(names[i].right(3), QString("\t%1").arg(i, 2, 10, QChar('0'))) << i;
}

// The indexes are read before anything is written, so an error leaves the list, the records and
// the status line as they were.
TEST_F(CategoriesTest, ALineWithoutIndexStopsTheSortBeforeAnyChange) {
    QStringList names = Unsorted();
    names[2] = "Mike";
    AddRecord("100" + QString(29, '0'));
    const QStringList before = names;
    const QString record = db.Records().At(0);
    EXPECT_THROW(SortCategories(names, db, dir.path()), CategoryListError);
    EXPECT_EQ(names, before);
    EXPECT_EQ(db.Records().At(0), record);
    EXPECT_TRUE(status.events.isEmpty());
}

// Saving comes last, so the list in memory is already sorted when the missing folder makes the
// write fail. The message must be cleared on this path too.
TEST_F(CategoriesTest, AFailedSaveClearsTheMessageAndReports) {
    QStringList names = Unsorted();
    EXPECT_THROW(SortCategories(names, db, dir.file("missing/folder")), FileError);
    EXPECT_EQ(names[0], "Alpha\t00");
    EXPECT_EQ(status.events.back(), "clear");
}
