/*
 * Tests how a path is matched to the drive it lies on, from plain string rules up to the table
 * read from Linux. The path functions compare whole components, and the longest matching mount
 * point wins. FakeDriveTable supplies drives that can go offline or become unready, and
 * ScopedDriveTable makes a table the current one for a block. LinuxDriveTable is fed mount text
 * through callbacks, so parsing and caching can be tested without mounting anything; only the last
 * test relies on the machine's own mounts.
 */
#include "platform/DriveTable.h"
#include "platform/FileAvailable.h"
#include "support/FakeDriveTable.h"
#include "platform/LinuxDriveTable.h"

#include <QDir>
#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(DriveTablePaths, PathIsOnDriveTakesWholeComponents) {
    // A shared prefix is not enough: "/media/ab/x" starts with "/media/a" but lies beside it. Dot
    // segments are resolved first, so "/media/a/../b/x" counts as "/media/b/x". Relative or empty
    // paths are on no drive, not even "/", and an empty mount point holds nothing.
    struct Case {
        const char* path;
        const char* mount;
        bool on;
    } cases[] = {
        {"/media/a/x.mp3", "/media/a", true},
        {"/media/a", "/media/a", true},
        {"/media/a/x", "/media/a/", true},
        {"/media/ab/x", "/media/a", false},
        {"/media/a/../b/x", "/media/a", false},
        {"/media", "/media/a", false},
        {"/etc/x", "/", true},
        {"media/a/x", "/", false},
        {"", "/", false},
        {"/media/a/x", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " on " + c.mount);
        EXPECT_EQ(PathIsOnDrive(c.path, c.mount), c.on);
    }
}

TEST(DriveTablePaths, CleanPathCleansAsQtDoes) {
    // Components such as "..b", "..." and ".hidden" begin with dots but are ordinary names and
    // must survive; only "." and ".." are resolved.
    const char* const paths[] = {"/", "/a", "/a/b.mp3", "//a", "/a//b", "/a/", "/a/./b", "/a/../b", "/.",
                                 "/..", "/a/.", "/a/..", "/.a/..b/...", "/a/.hidden", "a/b", "", "./a", "/a/b/"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        EXPECT_EQ(CleanPath(path), QDir::cleanPath(path));
        // A path taken as clean is one that cleaning leaves alone.
        if (IsCleanAbsolutePath(QString(path))) {
            EXPECT_EQ(QDir::cleanPath(path), path);
        }
    }
    // The check above says nothing when IsCleanAbsolutePath returns false, so a function that
    // always refused would pass it. These paths must be accepted.
    for (const char* path : {"/", "/a", "/a/b.mp3", "/.a/..b/...", "/a/.hidden"}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(IsCleanAbsolutePath(QString(path)));
    }
}

TEST(DriveTablePaths, ReplaceDriveOfPathSwapsOnlyTheMountPrefix) {
    // The root is the delicate case, as its mount point is itself a slash: moving "/x.mp3" from
    // "/" to "/media/a" must add a separator, and moving "/media/a/x.mp3" to "/" must not leave
    // two. A path that is not on the old mount comes back unchanged.
    struct Case {
        const char* path;
        const char* old_mount;
        const char* new_mount;
        const char* result;
    } cases[] = {
        {"/media/a/Music/x.mp3", "/media/a", "/mnt/b", "/mnt/b/Music/x.mp3"},
        {"/media/a/Music/x.mp3", "/media/a/", "/mnt/b/", "/mnt/b/Music/x.mp3"},
        {"/media/ab/x.mp3", "/media/a", "/mnt/b", "/media/ab/x.mp3"},
        {"/media/a", "/media/a", "/mnt/b", "/mnt/b"},
        {"/x.mp3", "/", "/media/a", "/media/a/x.mp3"},
        {"/media/a/x.mp3", "/media/a", "/", "/x.mp3"},
        {"/media/a", "/media/a", "/", "/"},
        {"relative/x.mp3", "/", "/mnt/b", "relative/x.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ReplaceDriveOfPath(c.path, c.old_mount, c.new_mount), QString(c.result));
    }
}

TEST(DriveTablePaths, DriveOfPathAmongGivenMountPointsTakesTheLongest) {
    // The nested and the root mounts overlap on purpose: "/media/a/inner/x" is under three of them
    // and belongs to the longest. The trailing slash of "/media/b/" is absent from the result.
    const QStringList mounts = {"/", "/media/a", "/media/a/inner", "/media/b/"};
    struct Case {
        const char* path;
        const char* drive;
    } cases[] = {
        {"/media/a/x", "/media/a"},
        {"/media/a/inner/x", "/media/a/inner"},
        {"/media/ab/x", "/"},
        {"/media/b/x", "/media/b"},
        {"x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(DriveOfPath(c.path, mounts), QString(c.drive));
    }
    // Without "/" among the mounts, a path can belong to none of them.
    EXPECT_EQ(DriveOfPath("/media/a/x", QStringList{"/media/b"}), QString());
}

TEST(FakeDriveTable, DriveOfFindsTheLongestMountPointThePathIsUnder) {
    FakeDriveTable table;
    table.Add("/", DriveType::Fixed);
    table.Add("/media/a", DriveType::Removable, "STICK");
    table.Add("/media/a/net", DriveType::Network);

    struct Case {
        const char* path;
        const char* mount; // empty: no drive
    } cases[] = {
        {"/media/a/Music/x.mp3", "/media/a"},
        {"/media/a", "/media/a"},
        {"/media/a/net/x.mp3", "/media/a/net"},
        {"/media/ab/x.mp3", "/"},
        {"/home/x.mp3", "/"},
        {"Music/x.mp3", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<DriveInfo> drive = table.DriveOf(c.path);
        // No drive is turned into an empty string, which lets the table express that case with "".
        EXPECT_EQ(drive ? drive->mount_point : QString(), QString(c.mount));
    }
    EXPECT_EQ(table.Drive("/media/a/")->label, "STICK");
    // Drive wants the mount point itself, though a trailing slash is allowed; it does not fall
    // back to "/" as DriveOf does.
    EXPECT_FALSE(table.Drive("/media").has_value());
}

TEST(FakeDriveTable, VolumeGoesOfflineAndComesBackUnderAnotherMountPoint) {
    FakeDriveTable table;
    DriveInfo stick;
    stick.mount_point = "/media/e";
    stick.type = DriveType::Removable;
    stick.fs_type = "vfat";
    stick.device = "/dev/sdb1";
    stick.label = "MUSIC";
    stick.serial = 0x1234ABCD;
    stick.ready = true;
    stick.free_bytes = 5000;
    table.Add(stick);
    // Declared after the table, so it is destroyed first and the current table never refers to a
    // dead one. It is what makes the one-argument DriveOfPath below see the stick.
    ScopedDriveTable scoped(table);

    EXPECT_EQ(DriveOfPath("/media/e/x.mp3"), "/media/e");
    ASSERT_TRUE(table.TakeOffline("/media/e"));
    EXPECT_FALSE(table.DriveOf("/media/e/x.mp3").has_value());
    EXPECT_TRUE(table.Drives().isEmpty());
    // The drive is already offline, so there is nothing left to take away.
    EXPECT_FALSE(table.TakeOffline("/media/e"));

    ASSERT_TRUE(table.BringBack("/media/e", "/media/f"));
    const std::optional<DriveInfo> back = table.DriveOf("/media/f/x.mp3");
    ASSERT_TRUE(back.has_value());
    // Only the mount point may change; label, serial, device and the rest must return as they
    // were, so that the volume can be recognized in its new place.
    DriveInfo expected = stick;
    expected.mount_point = "/media/f";
    EXPECT_EQ(*back, expected);
    // The volume has already been brought back, so none is waiting under its old mount point.
    EXPECT_FALSE(table.BringBack("/media/e"));
}

TEST(FakeDriveTable, MountedDriveCanBeUnready) {
    FakeDriveTable table;
    table.Add("/mnt/share", DriveType::Network, "", 7);
    // Unlike going offline, this leaves the drive in the table: lookups still find it, and only
    // its ready flag changes.
    ASSERT_TRUE(table.SetReady("/mnt/share", false));
    const std::optional<DriveInfo> drive = table.DriveOf("/mnt/share/x");
    ASSERT_TRUE(drive.has_value());
    EXPECT_FALSE(drive->ready);
    EXPECT_FALSE(table.SetReady("/mnt/other", false));
}

TEST(CurrentDriveTable, ScopedTableIsUsedAndTheRealOneRestored) {
    // The pointer form of dynamic_cast gives null for another type, so this proves that the real
    // table is in use before any replacement.
    ASSERT_NE(dynamic_cast<LinuxDriveTable*>(&CurrentDriveTable()), nullptr);
    FakeDriveTable fake;
    {
        ScopedDriveTable scoped(fake);
        EXPECT_EQ(&CurrentDriveTable(), &fake);
        FakeDriveTable inner;
        {
            // Leaving a nested scope must bring back the table that was current before it, here
            // fake, and not the real one.
            ScopedDriveTable nested(inner);
            EXPECT_EQ(&CurrentDriveTable(), &inner);
        }
        EXPECT_EQ(&CurrentDriveTable(), &fake);
    }
    EXPECT_NE(dynamic_cast<LinuxDriveTable*>(&CurrentDriveTable()), nullptr);
    SetCurrentDriveTable(&fake);
    // Null selects the real table again. Without this line the current table would still be fake
    // after the test has ended.
    SetCurrentDriveTable(nullptr);
    EXPECT_NE(dynamic_cast<LinuxDriveTable*>(&CurrentDriveTable()), nullptr);
}

TEST(LinuxDriveTable, ParseMountInfo) {
    // The number of optional fields before the lone "-" varies from none to two here, so type and
    // device must be located from that dash. Spaces and backslashes are written as octal escapes,
    // \040 and \134.
    const QByteArray text =
        "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
        "27 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
        "40 27 8:17 / /media/My\\040Disc rw master:3 shared:9 - vfat /dev/sdb1 rw\n"
        "41 27 0:44 / /mnt/share rw - cifs //srv/Music\\134x rw\n"
        "garbage line\n"
        "42 27 x:y / /bad rw - ext4 /dev/sdc rw\n"
        "43 27 8:33 / /media/My\\040Disc rw - iso9660 /dev/sr0 ro\n"
        "44 27 0:50 / /run/t rw - tmpfs tmpfs rw\n"
        "\n";
    using E = LinuxDriveTable::MountEntry;
    // The proc mount and the three malformed or blank lines give no entry. Of the two mounts on
    // "/media/My Disc" only the later remains, since it covers the earlier, and it keeps its own
    // place in the order.
    const QList<E> expected = {
        E{"/", "ext4", "/dev/vda", 254, 0},
        E{"/mnt/share", "cifs", "//srv/Music\\x", 0, 44},
        E{"/media/My Disc", "iso9660", "/dev/sr0", 8, 33},
        E{"/run/t", "tmpfs", "tmpfs", 0, 50},
    };
    EXPECT_EQ(LinuxDriveTable::ParseMountInfo(text), expected);
}

TEST(LinuxDriveTable, TypeOfFileSystem) {
    struct Case {
        const char* fs;
        bool optical;
        bool removable;
        DriveType type;
    } cases[] = {
        {"nfs4", false, false, DriveType::Network},
        {"cifs", false, false, DriveType::Network},
        {"smb3", false, false, DriveType::Network},
        {"fuse.sshfs", false, false, DriveType::Network},
        {"iso9660", true, true, DriveType::CdRom},
        {"iso9660", false, false, DriveType::CdRom},
        {"udf", true, true, DriveType::CdRom},
        {"udf", false, true, DriveType::Removable},
        {"tmpfs", false, false, DriveType::RamDisk},
        {"ramfs", false, false, DriveType::RamDisk},
        {"vfat", false, true, DriveType::Removable},
        {"ext4", false, false, DriveType::Fixed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fs);
        EXPECT_EQ(LinuxDriveTable::TypeOf(c.fs, c.optical, c.removable), c.type);
    }
}

TEST(LinuxDriveTable, SerialFromUuid) {
    // The serial is the first eight hexadecimal digits with hyphens skipped: "1A2B-3C4D" gives
    // 0x1A2B3C4D. Too few digits, or a character that is not hexadecimal among them, gives 0.
    struct Case {
        const char* uuid;
        quint32 serial;
    } cases[] = {
        {"1A2B-3C4D", 0x1A2B3C4Du},
        {"d6f0a1b2-9c3e-4e5f-8a7b-0123456789ab", 0xD6F0A1B2u},
        {"0123456789ABCDEF", 0x01234567u},
        {"12-34", 0},
        {"", 0},
        {"zz34-5678", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uuid);
        EXPECT_EQ(LinuxDriveTable::SerialFromUuid(c.uuid), c.serial);
    }
}

// A mountinfo line of a RAM disk (no block device: nothing of /dev is read).
QByteArray TmpfsLine(int id, const QByteArray& mount_point) {
    // For id 2 and "/tmp" this gives "2 1 0:42 / /tmp rw - tmpfs tmpfs rw", so each id has its own
    // device number.
    return QByteArray::number(id) + " 1 0:" + QByteArray::number(40 + id) + " / " + mount_point +
           " rw - tmpfs tmpfs rw\n";
}

TEST(LinuxDriveTable, KeepsTheMountTableUntilItChanges) {
    QByteArray table = TmpfsLine(1, "/") + TmpfsLine(2, "/tmp") + TmpfsLine(3, "/tmp/deep");
    int reads = 0;
    bool changed = false;
    // The first callback delivers the mount text and the second says whether it has changed. The
    // exchange clears the flag as it is asked, so one change is reported once. Both refer to the
    // locals above, which must outlive drives.
    LinuxDriveTable drives(LinuxDriveTable::MountSource{[&] {
                                                             ++reads;
                                                             return table;
                                                         },
                                                         [&] { return std::exchange(changed, false); }});
    for (int i = 0; i < 100; ++i) {
        const std::optional<DriveInfo> drive = drives.DriveOf("/tmp/deep/x.mp3");
        ASSERT_TRUE(drive.has_value());
        EXPECT_EQ(drive->mount_point, "/tmp/deep");
        EXPECT_EQ(drive->type, DriveType::RamDisk);
    }
    // The kept table must still respect component bounds and dot segments: "/tmp/deeper" is not
    // under "/tmp/deep", and "/tmp/./deep/../x" is "/tmp/x".
    EXPECT_EQ(drives.DriveOf("/tmp/deeper/x")->mount_point, "/tmp");
    EXPECT_EQ(drives.DriveOf("/tmp/./deep/../x")->mount_point, "/tmp");
    EXPECT_EQ(drives.Drive("/tmp/deep/")->mount_point, "/tmp/deep");
    EXPECT_EQ(drives.Drives().size(), 3);
    // The text was read once for all the lookups so far, although nothing had reported a change
    // before that first read.
    EXPECT_EQ(reads, 1);

    // A stick mounted over a folder of /tmp: seen by the next lookup.
    table += TmpfsLine(4, "/tmp/deep/stick");
    changed = true;
    EXPECT_EQ(drives.DriveOf("/tmp/deep/stick/x.mp3")->mount_point, "/tmp/deep/stick");
    EXPECT_EQ(reads, 2);
    table = TmpfsLine(1, "/");
    changed = true;
    // This lookup picks up the change, and the next one uses the table it read, so the two
    // together add a single read. With its mounts gone, the deep path falls back to "/".
    EXPECT_FALSE(drives.Drive("/tmp").has_value());
    EXPECT_EQ(drives.DriveOf("/tmp/deep/x.mp3")->mount_point, "/");
    EXPECT_EQ(reads, 3);
}

TEST(LinuxDriveTable, AnOpenedFilesDriveIsTheKeptOneAndReady) {
    const QByteArray table = TmpfsLine(1, "/") + TmpfsLine(2, "/tmp/deep");
    LinuxDriveTable drives(LinuxDriveTable::MountSource{[&] { return table; }, [] { return false; }});
    // A file that has been opened shows that its drive responds, so the drive is reported ready.
    const std::optional<DriveInfo> opened = drives.DriveOfOpenedFile("/tmp/deep/x.mp3");
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->mount_point, "/tmp/deep");
    EXPECT_EQ(opened->type, DriveType::RamDisk);
    EXPECT_TRUE(opened->ready);
    EXPECT_EQ(drives.DriveOfOpenedFile("/tmp/x")->mount_point, "/");
    // A relative path matches no mount point, even when the file is said to be open.
    EXPECT_FALSE(drives.DriveOfOpenedFile("tmp/deep/x.mp3").has_value());

    // A table that cannot tell without asking keeps a drive that is not ready so.
    FakeDriveTable fake;
    fake.Add("/mnt/share", DriveType::Network);
    fake.SetReady("/mnt/share", false);
    ScopedDriveTable scoped(fake);
    EXPECT_FALSE(OpenedFileDriveReady("/mnt/share/x.mp3"));
    fake.SetReady("/mnt/share", true);
    EXPECT_TRUE(OpenedFileDriveReady("/mnt/share/x.mp3"));
}

TEST(LinuxDriveTable, SmokeFindsThisMachinesRoot) {
    LinuxDriveTable table;
    const std::optional<DriveInfo> root = table.Drive("/");
    ASSERT_TRUE(root.has_value());
    EXPECT_TRUE(root->ready);
    EXPECT_GT(root->free_bytes, 0);
    EXPECT_NE(root->type, DriveType::Unknown);
    // Whether /etc has a mount of its own depends on the machine, so only the relation between
    // path and mount point is checked, not a fixed name.
    const std::optional<DriveInfo> of_etc = table.DriveOf("/etc/passwd");
    ASSERT_TRUE(of_etc.has_value());
    EXPECT_TRUE(PathIsOnDrive("/etc/passwd", of_etc->mount_point));
    bool listed = false;
    for (const DriveInfo& drive : table.Drives())
        listed = listed || drive.mount_point == "/";
    EXPECT_TRUE(listed);
    // The kept table answers a second time as the first.
    EXPECT_EQ(table.DriveOf("/etc/passwd")->mount_point, of_etc->mount_point);
}

} // namespace
