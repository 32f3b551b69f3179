/*
 * Checks how library records follow their volumes while drives go offline, come back or change
 * mount points. A fake drive table takes the place of the real mounts, and each record carries a
 * volume name, a path, an online flag and a drive type. MakeVolumeList condenses the records into
 * one line per combination; UpdateDBVolumeStatus then compares those lines with the drives and
 * corrects flags and paths, so the list has to be built first. PolledDrives is shared by both
 * steps: it names mount points to look at and grows while the list is built. Separate tests cover
 * drive type codes and the saved text of a drive list.
 */
#include "DatabaseFixture.h"
#include "QtPrinters.h"
#include "library/LibraryVolumes.h"
#include "library/RecordFields.h"
#include "platform/ParallelParts.h"
#include "support/FakeDriveTable.h"
#include "platform/IniFile.h"
#include "platform/VolumeName.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(MyGetDriveType, EveryDriveTypeAndNoDrive) {
    FakeDriveTable table;
    const std::pair<DriveType, QString> types[] = {
        {DriveType::Unknown, "0"}, {DriveType::Removable, "2"}, {DriveType::Fixed, "3"},
        {DriveType::Network, "4"}, {DriveType::CdRom, "5"},     {DriveType::RamDisk, "6"},
    };
    // Each mount point ends in its own code, so one table supplies both the path to ask for and
    // the answer to expect.
    for (const auto& [type, code] : types)
        table.Add("/drives/" + code, type, "Label");
    table.Add("/drives/3x", DriveType::CdRom); // an empty tray: mounted but not ready
    table.SetReady("/drives/3x", false);
    // MyGetDriveType is given only a path, so the fake table has to be installed before the first
    // call.
    ScopedDriveTable scoped(table);
    for (const auto& [type, code] : types) {
        SCOPED_TRACE(code.toStdString());
        EXPECT_EQ(MyGetDriveType("/drives/" + code), code);
    }
    // The type belongs to the drive and not to the disc, so an empty tray still answers "5".
    EXPECT_EQ(MyGetDriveType("/drives/3x"), "5");
    EXPECT_EQ(MyGetDriveType("/drives/none"), "1");
    EXPECT_EQ(MyGetDriveType("/drives"), "1"); // a folder on no mount point of its own
}

TEST(DriveList, MountPointsComeBackWholeThroughTheIniFile) {
    // The samples hold what could break the saved text: the separator itself, the percent sign
    // used for escapes, a trailing blank, a tab, a line break and the bare root.
    const QStringList mount_points = {"/media/My Music", "/mnt/a,b", "/mnt/semi;colon", "/mnt/100%",
                                      "/mnt/trailing ", "/mnt/tab\there", "/mnt/line\nbreak", "/"};
    ScratchDir scratch;
    IniFile ini(scratch.file("Velorand.ini"));
    ini.WriteString("OfflineTracks", "DriveList", DriveListText(mount_points));
    // A second IniFile on the same path does the reading, so the text really passes through the
    // file and not just through the first object.
    EXPECT_EQ(ParseDriveList(IniFile(scratch.file("Velorand.ini")).ReadString("OfflineTracks", "DriveList", "")),
              mount_points);
    // Only what needs it is escaped: the semicolon becomes %3B and the trailing blank %20, while
    // the blank inside "/media/b c" stays as it is.
    EXPECT_EQ(DriveListText({"/media/a;b "}), "/media/a%3Bb%20");
    EXPECT_EQ(DriveListText({"/media/a", "/media/b c"}), "/media/a;/media/b c");
}

TEST(DriveList, ParsingToleratesHandEditsAndOldLetters) {
    // Empty pieces are dropped and a repeated mount point keeps its first place. A percent sign
    // without two hex digits after it is plain text: in "/x%zz%41" the %zz stays and %41 becomes
    // A.
    const std::pair<QString, QStringList> cases[] = {
        {"", {}},
        {"DE", {}}, // drive letters of an old setting name no mount point
        {"/a;;/b;", {"/a", "/b"}},
        {"/a;/b;/a", {"/a", "/b"}},
        {"/50%;/x%4", {"/50%", "/x%4"}},
        {"/x%zz%41", {"/x%zzA"}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(ParseDriveList(text), expected);
    }
}

// A record on the volume, with its path, online flag and drive type.
QString VolumeRecord(const QString& key, const QString& volume, const QString& path, const QString& online,
                     const QString& type) {
    return RecordLine({{Field::DbKey, key},
                       {Field::FileName, path},
                       {Field::Online, online},
                       {Field::DrvType, type},
                       {Field::VolLabel, volume}});
}

// Volume names as the scan stores them: labels under lower-case mount points are lower case.
class LibraryVolumesTest : public ::testing::Test {
protected:
    // UpdateDBVolumeStatus does nothing on a closed database, so the flag is set by hand here. The
    // handler counts notifications, which lets a test tell one refresh from several.
    LibraryVolumesTest() : scoped_(table_), db_(view_), volumes_(db_) {
        db_.State().DatabaseOpen = true;
        volumes_.SetAvailabilityChangedHandler([this] { ++refreshes_; });
    }

    // By default this is an online record, flag "1", on a CD drive, type "5". An empty flag means
    // offline.
    void AddRecord(const QString& volume, const QString& path, const QString& online = "1",
                   const QString& type = "5") {
        // The record count before appending serves as the key, so the keys run 0, 1, 2 and so on.
        db_.Records().Append(VolumeRecord(QString::number(db_.Records().Count()), volume, path, online, type));
    }
    // This method has the same name as the scope of the field numbers. Calls such as Field(0,
    // Field::Online) still work, since C++ ignores functions when it looks up a name before "::".
    QString Field(int row, int n) const { return db_.Records().GetField(row, n); }

    // The order counts here as well: scoped_ refers to table_, db_ to view_ and volumes_ to db_,
    // so each must come after what it uses and is destroyed before it.
    FakeDriveTable table_;
    ScopedDriveTable scoped_;
    RecordingStatusView view_;
    LibraryDatabase db_;
    LibraryVolumes volumes_;
    int refreshes_ = 0;
};

TEST_F(LibraryVolumesTest, VolumeListHasOneLinePerCombinationSortedIgnoringCase) {
    table_.Add("/", DriveType::Fixed, "System");
    table_.Add("/media/cd0", DriveType::CdRom, "jazz");
    table_.Add("/mnt/nas", DriveType::Network, "Share");
    AddRecord("jazz", "/media/cd0/a.mp3");
    AddRecord("System", "/home/u/b.mp3", "1", "3");
    AddRecord("JAZZ", "/media/cd0/c.mp3"); // differs in case only: the first met stays
    AddRecord("Share", "/mnt/nas/d.mp3", "1", "4");
    AddRecord("jazz", "/media/cd0/e.mp3", "", "5");
    AddRecord("Blues", "/media/cd1/f.mp3", "", "5"); // not mounted: its fixed parent "/" holds another volume
    // As many again, enough for the records to be looked at in parts: the
    // lines and the first met of each stay as they are.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        if (round == 1) {
            // A copy is taken before the loop, so each pass appends the same six lines: 6 + 2000 *
            // 6 = 12006 records. Appending the live list to itself would double it on each pass.
            const QStringList first = db_.Records().Lines();
            for (int i = 0; i < 2000; ++i)
                db_.Records().Lines().append(first);
        }
        SetMostParts(round == 2 ? 5 : 0);
        // Building the list extends PolledDrives, so it is reset for each round to show the same
        // growth again.
        volumes_.PolledDrives = {"/media/cd0"};
        volumes_.MakeVolumeList();
        // Six records give five lines: the two online jazz records merge, while the offline one
        // keeps a line of its own, ahead of the online one because its flag is empty. Ignoring
        // case puts jazz before Share; by character code the capitals would come first.
        EXPECT_EQ(volumes_.VolumeList, (QStringList{
                                           VolumeLine("Blues", "", "5", ""),
                                           VolumeLine("jazz", "", "5", "/media/cd0"),
                                           VolumeLine("jazz", "1", "5", "/media/cd0"),
                                           VolumeLine("Share", "1", "4", "/mnt/nas"),
                                           VolumeLine("System", "1", "3", "/"),
                                       }));
        // Drives already polled keep their place and new ones are added in the order of the lines.
        // "/" therefore comes last, although its record was the second.
        EXPECT_EQ(volumes_.PolledDrives, (QStringList{"/media/cd0", "/mnt/nas", "/"}));
    }
    // The limit is not part of the fixture, so it is put back for the tests that run later.
    SetMostParts(0);
}

TEST_F(LibraryVolumesTest, RecordDriveComesFromPolledDrivesWhenNotMounted) {
    table_.Add("/", DriveType::Fixed, "System");
    table_.Add("/media", DriveType::Removable, "Other"); // not fixed: may hold the volume another time
    AddRecord("Disc", "/media/cd/x/a.mp3", "");
    AddRecord("Disc", "/media/cd2/b.mp3", "");
    // The longest matching mount point wins, so a.mp3 belongs to /media/cd/x, stored without its
    // trailing slash. A match has to end at a folder boundary: /media/cd does not hold
    // /media/cd2/b.mp3, which falls back to the mounted /media.
    volumes_.PolledDrives = {"/media/cd", "/media/cd/x/"};
    volumes_.MakeVolumeList();
    EXPECT_EQ(volumes_.VolumeList,
              (QStringList{VolumeLine("Disc", "", "5", "/media"), VolumeLine("Disc", "", "5", "/media/cd/x")}));
}

TEST_F(LibraryVolumesTest, VolumeInAnotherDriveMovesItsRecords) {
    table_.Add("/media/cd0", DriveType::CdRom, "jazz");
    table_.Add("/media/cd1", DriveType::CdRom, "rock");
    AddRecord("jazz", "/media/cd0/Jazz/a.mp3");
    AddRecord("rock", "/media/cd1/b.mp3");
    AddRecord("jazz", "/media/cd0/c.mp3");
    volumes_.MakeVolumeList();
    EXPECT_FALSE(volumes_.UpdateDBVolumeStatus()) << "nothing changed since the table was made";
    EXPECT_EQ(refreshes_, 0);

    // The discs change trays.
    table_.TakeOffline("/media/cd0");
    table_.TakeOffline("/media/cd1");
    table_.BringBack("/media/cd0", "/media/cd1");
    // Set to 0 so that the check below can tell that the update itself started the countdown to a
    // save.
    db_.State().SaveCountdown = 0;
    EXPECT_TRUE(volumes_.UpdateDBVolumeStatus());
    // Only the mount point at the front is exchanged; the folder Jazz and the file name stay.
    EXPECT_EQ(Field(0, Field::FileName), "/media/cd1/Jazz/a.mp3");
    EXPECT_EQ(Field(0, Field::Online), "1");
    EXPECT_EQ(Field(1, Field::FileName), "/media/cd1/b.mp3");
    EXPECT_EQ(Field(1, Field::Online), "");
    EXPECT_EQ(Field(2, Field::FileName), "/media/cd1/c.mp3");
    // Rock is offline but keeps its last drive, so two volumes name /media/cd1 for now. The flag
    // tells which of them is there.
    EXPECT_EQ(volumes_.VolumeList,
              (QStringList{VolumeLine("jazz", "1", "5", "/media/cd1"), VolumeLine("rock", "", "5", "/media/cd1")}));
    EXPECT_EQ(db_.State().SaveCountdown, SaveDelaySeconds);
    // Three records changed, yet the handler ran once: it is called per update and not per record.
    EXPECT_EQ(refreshes_, 1);
    EXPECT_TRUE(volumes_.GetVolumeOnlineStatus("jazz"));
    EXPECT_FALSE(volumes_.GetVolumeOnlineStatus("rock"));

    // No change: records and play list stay untouched.
    const QStringList lines = db_.Records().Lines();
    db_.State().SaveCountdown = 0;
    EXPECT_FALSE(volumes_.UpdateDBVolumeStatus());
    EXPECT_EQ(db_.Records().Lines(), lines);
    EXPECT_EQ(db_.State().SaveCountdown, 0);
    EXPECT_EQ(refreshes_, 1);

    // Rock comes back in the other tray.
    table_.BringBack("/media/cd1", "/media/cd0");
    EXPECT_TRUE(volumes_.UpdateDBVolumeStatus());
    EXPECT_EQ(Field(1, Field::FileName), "/media/cd0/b.mp3");
    EXPECT_EQ(Field(1, Field::Online), "1");
    EXPECT_EQ(Field(0, Field::FileName), "/media/cd1/Jazz/a.mp3");
}

TEST_F(LibraryVolumesTest, OfflineShareComesBackUnderAnotherMountPoint) {
    table_.Add("/", DriveType::Fixed, "System");
    // The share has no label, so its name comes from the serial: 0x1a2b3c4d is written 1A2B-3C4D.
    table_.Add("/mnt/nas", DriveType::Network, "", 0x1a2b3c4d);
    AddRecord("1A2B-3C4D", "/mnt/nas/Music/a b, c.mp3", "1", "4");
    AddRecord("System", "/home/u/d.mp3", "1", "3");
    // The later mount point is polled from the start, so the update has it among its drives when
    // the share turns up there.
    volumes_.PolledDrives = {"/media/share"};
    volumes_.MakeVolumeList();
    ASSERT_EQ(volumes_.PolledDrives, (QStringList{"/media/share", "/mnt/nas", "/"}));

    table_.TakeOffline("/mnt/nas");
    EXPECT_TRUE(volumes_.UpdateDBVolumeStatus());
    EXPECT_EQ(Field(0, Field::Online), "");
    // Going offline clears the flag and leaves the path alone. The old path is needed later, when
    // /mnt/nas at its front is replaced by /media/share.
    EXPECT_EQ(Field(0, Field::FileName), "/mnt/nas/Music/a b, c.mp3");
    EXPECT_EQ(Field(1, Field::Online), "1");
    EXPECT_FALSE(volumes_.GetVolumeOnlineStatus("1A2B-3C4D"));

    table_.BringBack("/mnt/nas", "/media/share");
    EXPECT_TRUE(volumes_.UpdateDBVolumeStatus());
    EXPECT_EQ(Field(0, Field::Online), "1");
    EXPECT_EQ(Field(0, Field::FileName), "/media/share/Music/a b, c.mp3");
    EXPECT_EQ(Field(1, Field::FileName), "/home/u/d.mp3");
    EXPECT_TRUE(volumes_.GetVolumeOnlineStatus("1A2B-3C4D"));
}

TEST_F(LibraryVolumesTest, RecordOfUnknownDriveGoesOnlineWithoutMoving) {
    table_.Add("/", DriveType::Fixed, "System");
    AddRecord("stick", "/media/stick/a.mp3", "", "2");
    volumes_.MakeVolumeList();
    // Nothing is mounted or polled at /media/stick, and the fixed "/" holds another volume, so the
    // line is left with an empty drive.
    ASSERT_EQ(volumes_.VolumeList, QStringList{VolumeLine("stick", "", "2", "")});
    // Set after the list was built, so the line still has no drive when the stick is found.
    // Without a known old mount point there is nothing to replace in the path, and only the flag
    // changes.
    volumes_.PolledDrives = {"/", "/run/media/stick"};
    table_.Add("/run/media/stick", DriveType::Removable, "stick");
    EXPECT_TRUE(volumes_.UpdateDBVolumeStatus());
    EXPECT_EQ(Field(0, Field::Online), "1");
    EXPECT_EQ(Field(0, Field::FileName), "/media/stick/a.mp3") << "a path is never moved from a guessed drive";
}

TEST_F(LibraryVolumesTest, DrivesThatAreNotReadyHoldNoVolume) {
    table_.Add("/media/cd0", DriveType::CdRom, "jazz");
    AddRecord("jazz", "/media/cd0/a.mp3");
    // This volume has the very name NR, so a marker for drives that are not ready would put it
    // online if it were compared like a volume name.
    AddRecord("NR", "/media/cd0/b.mp3", "");
    volumes_.MakeVolumeList();
    table_.SetReady("/media/cd0", false);
    EXPECT_TRUE(volumes_.UpdateDBVolumeStatus());
    EXPECT_EQ(Field(0, Field::Online), "");
    EXPECT_EQ(Field(1, Field::Online), "") << "a drive that is not ready is no volume called NR";
    EXPECT_EQ(Field(0, Field::FileName), "/media/cd0/a.mp3");
}

TEST_F(LibraryVolumesTest, SameVolumeNameInTwoDrivesFillsLinesInOrder) {
    table_.Add("/media/cd0", DriveType::CdRom, "copy");
    table_.Add("/media/cd1", DriveType::CdRom, "copy");
    AddRecord("copy", "/media/cd0/a.mp3", "1", "5");
    AddRecord("copy", "/media/cd1/b.mp3", "1", "2");
    volumes_.PolledDrives = {"/media/cd0", "/media/cd1"};
    volumes_.MakeVolumeList();
    // The lines sort by type, so the record in cd1 with type "2" stands before the one in cd0 with
    // type "5".
    ASSERT_EQ(volumes_.VolumeList,
              (QStringList{VolumeLine("copy", "1", "2", "/media/cd1"), VolumeLine("copy", "1", "5", "/media/cd0")}));
    EXPECT_TRUE(volumes_.UpdateDBVolumeStatus());
    // Drives with the same volume name are handed out in polled order to the lines in list order:
    // cd0 goes to the first line and cd1 to the second. The two lines thus swap drives, which
    // counts as a change.
    EXPECT_EQ(volumes_.VolumeList,
              (QStringList{VolumeLine("copy", "1", "2", "/media/cd0"), VolumeLine("copy", "1", "5", "/media/cd1")}));
}

// A ready drive whose file system has neither label nor serial.
void AddUnidentified(FakeDriveTable& table, const QString& mount_point, DriveType type, const QString& fs_type) {
    DriveInfo drive;
    drive.mount_point = mount_point;
    drive.type = type;
    drive.fs_type = fs_type;
    drive.ready = true;
    table.Add(drive);
}

TEST_F(LibraryVolumesTest, VolumesWithoutLabelOrSerialGoOfflineEachOnItsOwn) {
    AddUnidentified(table_, "/", DriveType::Fixed, "overlay");
    AddUnidentified(table_, "/mnt/ram", DriveType::RamDisk, "tmpfs");
    AddUnidentified(table_, "/mnt/ram2", DriveType::RamDisk, "tmpfs");
    // The names the scan stores for them.
    const QString root = GetVolumeName("/"), ram = GetVolumeName("/mnt/ram"), ram2 = GetVolumeName("/mnt/ram2");
    // Without label or serial the name is made of the file system type and the mount point. Both
    // RAM disks are tmpfs, and only the mount point keeps them apart.
    ASSERT_EQ(QStringList({root, ram, ram2}), QStringList({"overlay:/", "tmpfs:/mnt/ram", "tmpfs:/mnt/ram2"}));
    AddRecord(root, "/music/a.mp3", "1", "3");
    AddRecord(ram, "/mnt/ram/b.mp3", "1", "6");
    AddRecord(ram2, "/mnt/ram2/c.mp3", "1", "6");
    volumes_.MakeVolumeList();
    EXPECT_FALSE(volumes_.UpdateDBVolumeStatus());

    ASSERT_TRUE(table_.TakeOffline("/mnt/ram"));
    EXPECT_TRUE(volumes_.UpdateDBVolumeStatus());
    EXPECT_EQ(QStringList({Field(0, Field::Online), Field(1, Field::Online), Field(2, Field::Online)}),
              QStringList({"1", "", "1"}));
    EXPECT_EQ(Field(1, Field::FileName), "/mnt/ram/b.mp3");

    // Mounted elsewhere it is another volume: nothing of it comes back there.
    ASSERT_TRUE(table_.BringBack("/mnt/ram", "/mnt/other"));
    // The new place is polled as well, so the volume stays offline because its name is now another
    // one and not because nobody looked there.
    volumes_.PolledDrives.append("/mnt/other");
    EXPECT_FALSE(volumes_.UpdateDBVolumeStatus());
    EXPECT_EQ(Field(1, Field::Online), "");
    ASSERT_TRUE(table_.TakeOffline("/mnt/other"));
    // Back at its old mount point it gets its old name again, matches its record and goes online.
    ASSERT_TRUE(table_.BringBack("/mnt/other", "/mnt/ram"));
    EXPECT_TRUE(volumes_.UpdateDBVolumeStatus());
    EXPECT_EQ(QStringList({Field(0, Field::Online), Field(1, Field::Online), Field(2, Field::Online)}),
              QStringList({"1", "1", "1"}));
}

// Earlier runs stored "0000-0000" for every volume without label or serial.
TEST_F(LibraryVolumesTest, OldRecordsOfUnidentifiedVolumesTakeTheNameOfTheirDrive) {
    AddUnidentified(table_, "/", DriveType::Fixed, "overlay");
    AddUnidentified(table_, "/mnt/ram", DriveType::RamDisk, "tmpfs");
    table_.Add("/media/usb", DriveType::Removable, "Stick");
    const struct {
        const char* path;
        const char* type;
        const char* name_after; // the stored name after the table is made
    } records[] = {
        {"/music/a.mp3", "3", "overlay:/"},
        {"/mnt/ram/b.mp3", "6", "tmpfs:/mnt/ram"},
        {"/mnt/gone/c.mp3", "6", "0000-0000"},  // its drive is not mounted now
        {"/media/usb/d.mp3", "2", "0000-0000"}, // another volume is in its drive now
    };
    for (const auto& r : records)
        AddRecord("0000-0000", r.path, "1", r.type);
    // Polling /mnt/gone gives the third record a drive although nothing is mounted there yet.
    volumes_.PolledDrives = {"/mnt/gone"};
    db_.State().SaveCountdown = 0;
    // Building the list also renames old records, but only where the mounted drive has neither
    // label nor serial. The stick has a label, so the record under /media/usb cannot be of that
    // volume and keeps its old name.
    volumes_.MakeVolumeList();
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(records[row].path);
        EXPECT_EQ(Field(row, Field::VolLabel), records[row].name_after);
    }
    EXPECT_EQ(db_.State().SaveCountdown, SaveDelaySeconds) << "the new names are saved";
    EXPECT_TRUE(volumes_.UpdateDBVolumeStatus());
    // The two renamed records match their drives and stay online. The other two still carry the
    // old name, which no drive has, so they go offline.
    EXPECT_EQ(QStringList({Field(0, Field::Online), Field(1, Field::Online), Field(2, Field::Online),
                           Field(3, Field::Online)}),
              QStringList({"1", "1", "", ""}));
    EXPECT_EQ(Field(2, Field::FileName), "/mnt/gone/c.mp3") << "going offline moves no path";
    EXPECT_EQ(Field(3, Field::FileName), "/media/usb/d.mp3");

    // Once its drive is mounted, the last old record is renamed at the next build and comes online.
    AddUnidentified(table_, "/mnt/gone", DriveType::RamDisk, "tmpfs");
    // The order matters: the rebuild gives the record its new name, and only the update after it
    // can find that name on a drive and set the flag.
    EXPECT_TRUE(volumes_.RebuildIfDrivesChanged());
    EXPECT_EQ(Field(2, Field::VolLabel), "tmpfs:/mnt/gone");
    EXPECT_TRUE(volumes_.UpdateDBVolumeStatus());
    EXPECT_EQ(Field(2, Field::Online), "1");
    EXPECT_EQ(Field(0, Field::Online), "1");
}

TEST_F(LibraryVolumesTest, ClosedDatabaseAndReentryDoNothing) {
    table_.Add("/media/cd0", DriveType::CdRom, "jazz");
    // The record is offline in cd1 while its disc is already in cd0, so a change is waiting. The
    // closed database is then the reason why nothing happens.
    AddRecord("jazz", "/media/cd1/a.mp3", "");
    volumes_.PolledDrives = {"/media/cd1", "/media/cd0"};
    volumes_.MakeVolumeList();
    const QStringList list = volumes_.VolumeList;

    db_.State().DatabaseOpen = false;
    EXPECT_FALSE(volumes_.UpdateDBVolumeStatus());
    EXPECT_FALSE(volumes_.GetVolumeOnlineStatus("jazz"));
    EXPECT_EQ(volumes_.VolumeList, list);

    db_.State().DatabaseOpen = true;
    // Starts as true so that false afterwards proves two things: the handler ran, and the nested
    // update was turned away.
    bool inner = true;
    volumes_.SetAvailabilityChangedHandler([&] { inner = volumes_.UpdateDBVolumeStatus(); });
    EXPECT_TRUE(volumes_.UpdateDBVolumeStatus());
    EXPECT_FALSE(inner);
    EXPECT_EQ(Field(0, Field::FileName), "/media/cd0/a.mp3");
}

TEST_F(LibraryVolumesTest, FailureMidwayKeepsTheOldListSoTheNextUpdateRedoesTheRecords) {
    table_.Add("/media/cd0", DriveType::CdRom, "jazz");
    for (int i = 0; i < 3; ++i)
        AddRecord("jazz", QStringLiteral("/media/cd0/%1.mp3").arg(i));
    volumes_.PolledDrives = {"/media/cd0", "/media/cd1"};
    volumes_.MakeVolumeList();
    const QStringList list = volumes_.VolumeList;
    table_.TakeOffline("/media/cd0");
    table_.BringBack("/media/cd0", "/media/cd1");

    // The hook runs before a row is changed: row 0 is already moved when row 1 throws, and row 1
    // keeps its old path.
    volumes_.SetRecordUpdateHook([](int row) {
        if (row == 1)
            throw std::runtime_error("midway");
    });
    // The exception does not leave the update; it shows as false. The list stays as it was and
    // still differs from the drives, which is how the next update sees that work is left.
    EXPECT_FALSE(volumes_.UpdateDBVolumeStatus());
    EXPECT_EQ(volumes_.VolumeList, list);
    EXPECT_EQ(refreshes_, 0);
    EXPECT_EQ(Field(0, Field::FileName), "/media/cd1/0.mp3");
    EXPECT_EQ(Field(1, Field::FileName), "/media/cd0/1.mp3");

    volumes_.SetRecordUpdateHook({});
    EXPECT_TRUE(volumes_.UpdateDBVolumeStatus()) << "the guard was released and the change is seen again";
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        // Row 0 was moved by the failed run already. Going over it again must not change its path
        // a second time.
        EXPECT_EQ(Field(row, Field::FileName), QStringLiteral("/media/cd1/%1.mp3").arg(row));
        EXPECT_EQ(Field(row, Field::Online), "1");
    }
    EXPECT_EQ(volumes_.VolumeList, QStringList{VolumeLine("jazz", "1", "5", "/media/cd1")});
}

TEST_F(LibraryVolumesTest, OnlineStatusReadsTheFirstLineOfExactlyThatName) {
    // The list is filled by hand with two jazz lines, the offline one first. That line decides, so
    // jazz counts as offline although the second one is online.
    volumes_.VolumeList = {VolumeLine("jazz", "", "5", "/a"), VolumeLine("jazz", "1", "5", "/b"),
                           VolumeLine("rock", "1", "5", "/c")};
    EXPECT_FALSE(volumes_.GetVolumeOnlineStatus("jazz"));
    EXPECT_TRUE(volumes_.GetVolumeOnlineStatus("rock"));
    // Case matters in this lookup, unlike in MakeVolumeList, where jazz and JAZZ share a line. A
    // name that is not in the list counts as offline.
    EXPECT_FALSE(volumes_.GetVolumeOnlineStatus("ROCK"));
    EXPECT_FALSE(volumes_.GetVolumeOnlineStatus("Pop"));
}

} // namespace
