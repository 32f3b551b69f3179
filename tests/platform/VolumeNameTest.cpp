/*
 * Checks how GetVolumeName chooses a name: "NR" for a drive that is not ready or not mounted, then
 * the label, then the serial, and last the file system with the mount point. It takes just a mount
 * point, so each test first installs a drive table through ScopedDriveTable. Fake tables pin exact
 * names, and the real table is checked for the form of its names alone.
 */
#include "platform/VolumeName.h"

#include "support/FakeDriveTable.h"
#include "platform/LinuxDriveTable.h"
#include "support/ScratchDir.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

TEST(VolumeName, LabelCaseFollowsTheMountPointOrSerialWhenUnlabelled) {
    struct Case {
        const char* name;
        QString mount_point;
        QString label;
        quint32 serial;
        bool ready;
        QString expected;
    } cases[] = {
        {"lower-case mount point", "/media/usb", "Music Disc", 0x1a2b3c4d, true, "music disc"},
        {"upper-case mount point", "/MEDIA/USB", "Music Disc", 0x1a2b3c4d, true, "MUSIC DISC"},
        {"mixed case keeps the label", "/media/alice/Music", "Music Disc", 0, true, "Music Disc"},
        {"root has no letters", "/", "Music Disc", 0, true, "Music Disc"},
        {"label trimmed", "/mnt/e", "  Disc 1 ", 0, true, "disc 1"},
        {"no label: serial", "/MNT/E", "", 0x1a2b3c4d, true, "1A2B-3C4D"},
        {"no label on lower case: serial still upper", "/mnt/e", "", 0xabcdef01, true, "ABCD-EF01"},
        {"blank label counts as none", "/mnt/e", "   ", 0x00000a0b, true, "0000-0A0B"},
        {"no label, no serial: file system and mount point", "/mnt/E", "", 0, true, "vfat:/mnt/E"},
        {"blank label, no serial", "/mnt/e", "  ", 0, true, "vfat:/mnt/e"},
        {"control characters of the mount point as blanks", "/mnt/a\tb\nc", "", 0, true, "vfat:/mnt/a b c"},
        {"no label, no serial, not ready", "/mnt/e", "", 0, false, "NR"},
        {"not ready, lower case", "/mnt/e", "Disc", 0x1a2b3c4d, false, "NR"},
        {"not ready, upper case", "/MNT/E", "Disc", 0x1a2b3c4d, false, "NR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDriveTable table;
        DriveInfo drive;
        drive.mount_point = c.mount_point;
        drive.type = DriveType::Removable;
        drive.fs_type = "vfat";
        drive.label = c.label;
        drive.serial = c.serial;
        drive.ready = c.ready;
        table.Add(drive);
        ScopedDriveTable scoped(table);
        EXPECT_EQ(GetVolumeName(c.mount_point).toStdString(), c.expected.toStdString());
        // A trailing slash must not change the drive found; for the root this asks for "//".
        EXPECT_EQ(GetVolumeName(c.mount_point + "/").toStdString(), c.expected.toStdString());
    }
}

TEST(VolumeName, NothingMountedThereIsNotReady) {
    FakeDriveTable table;
    // The parent folder is a mounted, labelled drive, so a lookup that fell back to the enclosing
    // mount would answer with its label instead of "NR".
    table.Add("/media", DriveType::Fixed, "Data", 1);
    ScopedDriveTable scoped(table);
    for (const QString& mount_point : {QString("/media/cdrom"), QString("/MEDIA/CDROM"), QString()}) {
        SCOPED_TRACE(mount_point.toStdString());
        EXPECT_EQ(GetVolumeName(mount_point).toStdString(), "NR");
    }
}

// The machine's own mounts: whatever they are, each ready one has a name of the
// label, serial or file-system-and-mount-point form, and a folder that is no mount
// point has none.
TEST(VolumeName, RealDriveTableSmoke) {
    LinuxDriveTable real;
    ScopedDriveTable scoped(real);
    const QRegularExpression serial_form("^[0-9A-F]{4}-[0-9A-F]{4}$");
    const QList<DriveInfo> drives = real.Drives();
    ASSERT_FALSE(drives.isEmpty());
    for (const DriveInfo& drive : drives) {
        SCOPED_TRACE(drive.mount_point.toStdString());
        const QString name = GetVolumeName(drive.mount_point);
        if (!drive.ready) {
            EXPECT_EQ(name.toStdString(), "NR");
            continue;
        }
        // This has to be tested before the blank label, since a drive with neither label nor
        // serial would otherwise be expected to show a serial.
        if (HasNoVolumeId(drive))
            EXPECT_EQ(name.toStdString(), (drive.fs_type + ':' + drive.mount_point).toStdString());
        else if (drive.label.trimmed().isEmpty())
            EXPECT_TRUE(serial_form.match(name).hasMatch()) << name.toStdString();
        else
            EXPECT_EQ(name.toLower().toStdString(), drive.label.trimmed().toLower().toStdString());
    }
    EXPECT_NE(GetVolumeName("/").toStdString(), "NR");
    ScratchDir scratch;
    // Dropping the last path section leaves the folder "plain", which exists but has nothing
    // mounted on it.
    const QString not_a_mount = scratch.write("plain/x", "x").section('/', 0, -2);
    EXPECT_EQ(GetVolumeName(not_a_mount).toStdString(), "NR");
}

} // namespace
