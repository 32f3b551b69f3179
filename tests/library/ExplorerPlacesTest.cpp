// The places the music file search's folder tree offers, from the machine's mount table.
#include "library/ExplorerPlaces.h"
#include "platform/LinuxDriveTable.h"

#include <gtest/gtest.h>

namespace {

// A mountinfo line; major 0 keeps /sys and /dev out of the test.
QByteArray MountLine(int id, const QByteArray& root, const QByteArray& mount_point, const QByteArray& fs_type,
                     const QByteArray& source) {
    // A row becomes one line of Linux's mountinfo format: id, parent, device, root, mount point,
    // options, a lone dash, then type, source and super options. Id 1 with "/" and ext4 gives "1 1
    // 0:51 / / rw,relatime - ext4 /dev/none rw". The minor number grows with the id, so no two
    // rows share a device.
    return QByteArray::number(id) + " 1 0:" + QByteArray::number(50 + id) + " " + root + " " + mount_point +
           " rw,relatime - " + fs_type + " " + source + " rw\n";
}

TEST(ExplorerPlaces, HomeTheMountedMediaAndTheRootButNoPseudoFileSystem) {
    struct Case {
        const char* mount_point;
        const char* fs_type;
        const char* root;
        bool offered;     // in the folder tree
        bool user_drive;  // in the lists of drives
    } cases[] = {
        {"/", "ext4", "/", true, true},
        {"/home", "ext4", "/", false, true},  // home's own drive; the tree offers the home folder
        {"/dev/shm", "tmpfs", "/", false, false},
        {"/proc", "proc", "/", false, false},
        {"/sys/fs/cgroup", "cgroup2", "/", false, false},
        {"/sys/fs/cgroup", "tmpfs", "/", false, false},
        {"/etc/hostname", "ext4", "/var/lib/containers/abc/hostname", false, false},  // a bind mount of a file
        {"/media/u/STICK", "vfat", "/", true, true},
        {"/run/media/u/DISC", "iso9660", "/", true, true},
        {"/mnt/nas", "nfs4", "/", true, true},
        {"/mnt/scratch", "tmpfs", "/", false, false},
        {"/run/user/1000/doc", "fuse.portal", "/", false, false},
        {"/srv/system", "ext4", "/", false, false},
    };
    QByteArray table;
    int id = 1;
    for (const Case& c : cases)
        table += MountLine(id++, c.root, c.mount_point, c.fs_type, "/dev/none");
    // The reader lambda captures the table by reference, so the table must outlive the drives
    // object.
    const LinuxDriveTable drives(LinuxDriveTable::MountSource{[&] { return table; }, [] { return false; }});
    const QStringList places = ExplorerPlaces(drives.Drives(), "/home/u");
    QStringList user_drives;
    for (const DriveInfo& drive : UserDrives(drives.Drives(), "/home/u"))
        user_drives.append(drive.mount_point);
    for (const Case& c : cases) {
        // The type is part of the trace because /sys/fs/cgroup is in the table twice and the mount
        // point alone would not tell which row failed.
        SCOPED_TRACE(std::string(c.mount_point) + " " + c.fs_type);
        EXPECT_EQ(places.contains(c.mount_point), c.offered);
        EXPECT_EQ(user_drives.contains(c.mount_point), c.user_drive);
    }
    // The per-row checks use contains, which sees neither order nor repeats; these two exact lists
    // pin both.
    EXPECT_EQ(user_drives, (QStringList{"/", "/home", "/media/u/STICK", "/run/media/u/DISC", "/mnt/nas"}))
        << "table order, each once";
    EXPECT_EQ(places, (QStringList{"/home/u", "/media/u/STICK", "/run/media/u/DISC", "/mnt/nas", "/"}))
        << "home first, the root last, each once";
}

TEST(ExplorerPlaces, TheRootIsOfferedOnceWhateverTheHome) {
    // A home of "/" is the root itself and must not be listed twice, an empty home adds no entry,
    // and a trailing slash is dropped before the home is listed.
    EXPECT_EQ(ExplorerPlaces({}, "/"), QStringList{"/"});
    EXPECT_EQ(ExplorerPlaces({}, ""), QStringList{"/"});
    EXPECT_EQ(ExplorerPlaces({}, "/home/u/"), (QStringList{"/home/u", "/"}));
}

} // namespace
