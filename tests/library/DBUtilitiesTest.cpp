// The database utilities on the small library: the spreadsheet's edits, marks and cell
// clipboard applied by key, the volume commands and the backups.
#include "library/DBUtilities.h"
#include "library/DatabaseFixture.h"
#include "library/RecordFields.h"
#include "support/ScriptedMessageDialog.h"
#include "support/ScratchDir.h"
#include "support/SmallLibrary.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// These are sheet columns, not ColumnTable entries: Album Artist is entry 1 in the table but cell
// column 2 here.
constexpr int kAlbumArtistColumn = 2;
constexpr int kSwapColumn = 4;
constexpr int kTrackColumn = 7;
constexpr int kGenreColumn = 10;

class DBUtilitiesTest : public ::testing::Test {
protected:
    // The order matters: the file must exist before OpenDatabase reads it, and the sheet is filled
    // from the table that opening loads.
    DBUtilitiesTest() {
        scratch_.write("Velorand.db", SmallLibraryFile());
        file_.OpenDatabase();
        utilities_.LoadSpreadSheet();
    }
    QStringList Titles() const {
        QStringList titles;
        for (int row = 0; row < db_.Records().Count(); ++row)
            titles << db_.Records().GetField(row, Field::Track);
        return titles;
    }
    DBSpreadsheetModel& Sheet() { return utilities_.Spreadsheet(); }

    // Members are built in the order they are declared. file_ needs the folder, the table and the
    // dialog, and utilities_ needs file_ as well, while its hooks reach the counters and the label
    // through this; so utilities_ stays last.
    ScratchDir scratch_;
    RecordingStatusView view_;
    LibraryDatabase db_{view_};
    // Answers Yes when a test has scripted nothing. A scripted DialogNo serves one question, and
    // the next one gets Yes again.
    ScriptedMessageDialog dialog_{DialogYes};
    DatabaseFile file_{db_, scratch_.path(), dialog_};
    int view_loads_ = 0;
    QStringList cleaned_;
    // The VolumeName hook reads this at each call, so a test can change the disk in the drive
    // after the fixture is built.
    QString mounted_label_ = "usb";
    DBUtilities utilities_{db_, file_, dialog_, scratch_.path(),
                           DBUtilitiesHooks{
                               .LoadView = [this] { ++view_loads_; },
                               .MakeVolumeList = {},
                               .VolumeList =
                                   [] {
                                       // Each line holds name, online flag, type number and drive,
                                       // parted by tabs. "usb" with 0 and 2 becomes an offline
                                       // removable disk, "disk" with 1 and 3 an online fixed one,
                                       // and type 9 has no name of its own.
                                       return QStringList{"usb\t0\t2\t/media/usb\t", "disk\t1\t3\t/\t",
                                                          "odd\t1\t9\t/odd\t"};
                                   },
                               .VolumeName = [this](const QString&) { return mounted_label_; },
                               .CleanUpVolume =
                                   [this](const QString& volume) {
                                       cleaned_ << volume;
                                       return true;
                                   },
                               .LoadedTrackRecord = [] { return 3; },
                           }};
};

TEST(ColumnTableTest, EntriesAndTheirFieldsGoBothWays) {
    const ColumnTable& table = ColumnTable::Standard();
    EXPECT_EQ(table.Entry(1).caption, "Album Artist");
    EXPECT_EQ(table.Entry(23).caption, "Eq1");
    EXPECT_EQ(table.Entry(32).field, 46);
    EXPECT_EQ(table.Entry(39).width, 420);
    EXPECT_EQ(table.Entry(49).caption, "AlbLI");
    EXPECT_EQ(table.Entry(50).field, 0) << "the last four entries stay empty";
    // Fields are numbered from 1, which leaves 0 free as the answer for a field that has no
    // column.
    for (int n = 1; n <= RecordFieldCount; ++n) {
        SCOPED_TRACE(n);
        const int entry = table.EntryOfField(n);
        if (n == Field::ViewMark || n == Field::OldFileName || n == Field::Unused28 || n == Field::Unused29)
            EXPECT_EQ(entry, 0);
        else
            EXPECT_EQ(table.Entry(entry).field, n);
    }
}

TEST_F(DBUtilitiesTest, UpdateAppliesEditsAndRemovalsByKeyAndKeepsChangesMadeMeanwhile) {
    EXPECT_EQ(utilities_.TopRow(), 3) << "the loaded track's row comes on top";
    EXPECT_EQ(Sheet().CellText(3, kTrackColumn), "Noon");
    EXPECT_FALSE(Sheet().SetCell(1, kTrackColumn, "Dew!")) << "editing is off until Allow Edit";
    Sheet().SetEditAllowed(true);
    EXPECT_FALSE(Sheet().SetCell(1, kGenreColumn, "Jazz")) << "not an editable column";
    EXPECT_FALSE(Sheet().SetCell(1, kSwapColumn, "x"));
    // A tab ends a field in a stored line, so neither it nor the line end may reach the record;
    // the title arrives as "DewDrop".
    ASSERT_TRUE(Sheet().SetCell(1, kTrackColumn, "Dew\tDrop\r\n"));
    ASSERT_TRUE(Sheet().SetCell(4, kSwapColumn, "1"));
    // Marks Dawn and Moon. Row 3 is then marked twice, which must leave Noon in the table.
    Sheet().ToggleRemovalMarks({0, 2});
    Sheet().ToggleRemovalMarks({3});
    Sheet().ToggleRemovalMarks({3});
    EXPECT_EQ(Sheet().CellText(0, SpreadsheetRemoveColumn), "Rem");
    EXPECT_EQ(Sheet().CellText(3, SpreadsheetRemoveColumn), "") << "a second mark clears";

    // Meanwhile the table moved: a record came in front and another changed.
    db_.Records().Lines().prepend(
        RecordLine({{Field::AlbumArtist, "Ab"}, {Field::Track, "Early"}, {Field::DbKey, "k9"}}));
    db_.State().SortRequested = true;
    db_.SortDatabase();
    // The row is looked up after the sort because the new first record pushed the others down: k4
    // was in row 4 and is now in row 5.
    db_.SetRecordField(db_.FindRecordByKey("k4"), "7", Field::Volume);

    // The edits were made in sheet rows 1 and 4, whose records now stand in table rows 2 and 5.
    // Applied by row number they would change the wrong records.
    utilities_.UpdateDatabase();
    EXPECT_EQ(Titles(), (QStringList{"Early", "DewDrop", "Noon", "Rise"}));
    const int rise = db_.FindRecordByKey("k4");
    EXPECT_EQ(db_.Records().GetField(rise, Field::SwapNames), "1");
    EXPECT_EQ(db_.Records().GetField(rise, Field::Volume), "7") << "the change made meanwhile stays";
    // Rise is in row 3 and its album group starts with Noon in row 2; DewDrop in row 1 ends its
    // own group there.
    EXPECT_EQ(db_.Records().GetField(rise, Field::AlbFi), "2") << "group ranges rebuilt";
    EXPECT_EQ(db_.Records().GetField(db_.FindRecordByKey("k1"), Field::AlbLi), "1");
    EXPECT_EQ(db_.State().SaveCountdown, SaveDelaySeconds);
    EXPECT_EQ(view_loads_, 1);
    // Five records, less the two removed, plus the one that came in meanwhile.
    EXPECT_EQ(Sheet().rowCount(), 4) << "reloaded and renumbered";
    EXPECT_EQ(Sheet().CellText(3, SpreadsheetIndexColumn), "3");
    EXPECT_FALSE(Sheet().HasChanges());
}

TEST_F(DBUtilitiesTest, TheCellClipboardCopiesAnyCellButPastesAndCutsOnlyEditableOnes) {
    // Genre's column plus one is 11, the same Year cell that is copied below once editing is on.
    utilities_.CopyCell(0, kGenreColumn + 1);
    EXPECT_TRUE(utilities_.CellClipboard().isEmpty()) << "nothing while editing is off";
    Sheet().SetEditAllowed(true);
    utilities_.CopyCell(0, 11);  // "Year"
    EXPECT_EQ(utilities_.CellClipboard(), "1999");
    EXPECT_FALSE(utilities_.PasteCell(1, 11));
    EXPECT_TRUE(utilities_.PasteCell(1, kAlbumArtistColumn));
    // A refused cut must leave both the cell and the clipboard alone, so "1999" is still there
    // afterwards.
    EXPECT_FALSE(utilities_.CutCell(2, 11));
    EXPECT_EQ(utilities_.CellClipboard(), "1999");
    EXPECT_TRUE(utilities_.CutCell(2, kTrackColumn));
    EXPECT_EQ(utilities_.CellClipboard(), "Moon");
    EXPECT_EQ(Sheet().CellText(2, kTrackColumn), "");
    // Paste and cut change only the sheet's cells; the records get the new values here. They are
    // then found by key, as a new album artist can move a row.
    utilities_.UpdateDatabase();
    EXPECT_EQ(db_.Records().GetField(db_.FindRecordByKey("k1"), Field::AlbumArtist), "1999");
    EXPECT_EQ(db_.Records().GetField(db_.FindRecordByKey("k2"), Field::Track), "");
    EXPECT_EQ(db_.Records().GetField(db_.FindRecordByKey("k2"), Field::Year), "2003") << "the year was only copied";
}

TEST_F(DBUtilitiesTest, VolumeRowsAreSortedWithTheirTypeNames) {
    const QList<VolumeRow> rows = utilities_.LoadVolumeList();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].name, "disk");
    EXPECT_EQ(rows[0].status, "Online");
    EXPECT_EQ(rows[0].device_type, "Fixed Disk");
    EXPECT_EQ(rows[1].device_type, "Unknown");
    EXPECT_EQ(rows[2].status, "Offline");
    EXPECT_EQ(rows[2].device_type, "Removable Disk");
    EXPECT_EQ(rows[2].drive, "/media/usb");
}

TEST_F(DBUtilitiesTest, RemovingAVolumeAsksAndTakesOnlyItsRecords) {
    const VolumeRow usb{"usb", "Offline", "Removable Disk", "/media/usb"};
    // The No serves the first call only. The second call falls back to the dialog's Yes and
    // removes the records.
    dialog_.Script({DialogNo});
    EXPECT_FALSE(utilities_.RemoveVolume(usb));
    EXPECT_EQ(db_.Records().Count(), 5);
    EXPECT_TRUE(utilities_.RemoveVolume(usb));
    EXPECT_EQ(Titles(), (QStringList{"Dawn", "Dew", "Moon"}));
    // Noon and Rise were on the volume. The key index must still lead to the right row after they
    // are gone.
    EXPECT_EQ(db_.FindRecordByKey("k2"), 2);
    EXPECT_GT(db_.State().SaveCountdown, 0);
    EXPECT_EQ(Sheet().rowCount(), 3);
    EXPECT_TRUE(dialog_.Calls()[0].text.contains("settings for all tracks on disk volume usb"));
}

TEST_F(DBUtilitiesTest, CleanUpOnlyWhenTheDriveHoldsThatVolume) {
    const VolumeRow usb{"usb", "Online", "Removable Disk", "/media/usb"};
    // With another disk in the drive, the clean-up hook must not run at all, since it would work
    // on the wrong volume's files.
    mounted_label_ = "other";
    EXPECT_FALSE(utilities_.CleanUpVolume(usb));
    ASSERT_EQ(dialog_.Calls().size(), 1);
    EXPECT_EQ(dialog_.Calls()[0].text, "Volume in drive /media/usb: is not usb\rNo clean up will be done.");
    EXPECT_TRUE(cleaned_.isEmpty());
    mounted_label_ = "usb";
    EXPECT_TRUE(utilities_.CleanUpVolume(usb));
    EXPECT_EQ(cleaned_, QStringList{"usb"});
}

TEST_F(DBUtilitiesTest, RestoreReplacesTheDatabaseWithABackupAndOpensIt) {
    ASSERT_TRUE(utilities_.Backup());
    EXPECT_EQ(db_.State().SaveCountdown, SaveDelaySeconds) << "the current state is saved soon";
    const QStringList backups = utilities_.LoadBackupList();
    ASSERT_EQ(backups.size(), 1);
    // Changed in memory only, so a later "Dawn" in row 0 can come only from the backup.
    db_.SetRecordField(0, "Changed", Field::Track);

    dialog_.Script({DialogNo});
    EXPECT_FALSE(utilities_.Restore(backups[0]));
    EXPECT_EQ(db_.Records().GetField(0, Field::Track), "Changed");

    EXPECT_TRUE(utilities_.Restore(backups[0]));
    EXPECT_TRUE(db_.State().DatabaseOpen);
    EXPECT_EQ(db_.Records().GetField(0, Field::Track), "Dawn");
    EXPECT_EQ(scratch_.read("Velorand.db"), scratch_.read(backups[0]));
    // Counts the one restore that went through; the refused one did not reload the view.
    EXPECT_EQ(view_loads_, 1);

    // A file that is no database is not put in its place.
    scratch_.write("Database junk .bkp", "not a database\r\n");
    db_.SetRecordField(0, "Kept", Field::Track);
    // The dialog would answer Yes here, so the refusal comes from the file's content and not from
    // the user.
    EXPECT_FALSE(utilities_.Restore("Database junk .bkp"));
    EXPECT_TRUE(db_.State().DatabaseOpen);
    EXPECT_EQ(db_.Records().GetField(0, Field::Track), "Kept");

    dialog_.Script({DialogNo});
    EXPECT_FALSE(utilities_.DeleteBackup(backups[0]));
    EXPECT_TRUE(utilities_.DeleteBackup(backups[0]));
    // The junk file is still listed: the list goes by file name and does not look at the content.
    EXPECT_EQ(utilities_.LoadBackupList(), QStringList{"Database junk .bkp"});
}

}  // namespace
