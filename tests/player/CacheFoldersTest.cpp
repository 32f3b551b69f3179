// Where the cache keeps its copies: the user's own cache folder on its drive, a folder of
// the user's own elsewhere, and the checks made before a folder is used.
#include "player/CacheFolders.h"

#include "support/FakeDriveTable.h"
#include "support/ScopedEnv.h"
#include "support/ScratchDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks where the cache folder lies for a given environment and set of drives, and which folders
// are accepted for it. The path tests replace XDG_CACHE_HOME, HOME and the drive table for their
// own scope, so the results do not depend on the machine. The folder test works on real files in a
// scratch folder, because ownership, links and permissions come from the file system. The last
// test checks the list of drives offered to the user, including one stored earlier.
TEST(CacheFolders, TheUsersCacheFolderFollowsXdgElseTheHomeFolder) {
    const struct {
        const char* name;
        const char* xdg; // nullptr: unset
        const char* home;
        const char* expected;
    } cases[] = {
        {"XDG_CACHE_HOME", "/var/cache/u", "/home/u", "/var/cache/u/velorand/"},
        {"trailing slashes", "/var/cache/u//", "/home/u", "/var/cache/u/velorand/"},
        {"relative XDG_CACHE_HOME is ignored", "cache", "/home/u", "/home/u/.cache/velorand/"},
        {"empty XDG_CACHE_HOME", "", "/home/u/", "/home/u/.cache/velorand/"},
        {"unset", nullptr, "/home/u", "/home/u/.cache/velorand/"},
        {"home at the root", nullptr, "/", "/.cache/velorand/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray xdg(c.xdg ? c.xdg : ""), home(c.home);
        // The variables are handed over by address, so the byte arrays are named locals that
        // outlive the scoped settings. A null pointer removes the variable, which differs from
        // setting it to nothing.
        ScopedEnv xdg_env("XDG_CACHE_HOME", c.xdg ? &xdg : nullptr);
        ScopedEnv home_env("HOME", &home);
        EXPECT_EQ(UserCacheFolder().toStdString(), c.expected);
    }
}

TEST(CacheFolders, EachDriveHasAFolderOfTheUsersOwn) {
    FakeDriveTable table;
    table.Add("/", DriveType::Fixed, "system");
    table.Add("/home", DriveType::Fixed, "home");
    table.Add("/media/usb", DriveType::Removable, "stick");
    // Declared after the table, so it is undone before the table is destroyed.
    ScopedDriveTable scoped(table);
    const QByteArray home("/home/u");
    ScopedEnv xdg_env("XDG_CACHE_HOME", nullptr);
    ScopedEnv home_env("HOME", &home);
    // The effective user id is part of the name, which keeps users of a shared drive apart: id
    // 1000 gives VLCache-1000.
    const QString own = QStringLiteral("VLCache-%1/").arg(::geteuid());
    // The home folder lies below both / and /home, and the deeper mount point is the answer.
    ASSERT_EQ(UserCacheDrive().toStdString(), "/home");
    // The drive that holds the user's cache folder yields that folder, with or without a trailing
    // slash. Other drives yield the per-user name at their top.
    const std::pair<QString, QString> cases[] = {
        {"/home", "/home/u/.cache/velorand/"},
        {"/home/", "/home/u/.cache/velorand/"},
        {"/media/usb", "/media/usb/" + own},
        {"/", "/" + own},
        {"", "/" + own},
    };
    for (const auto& [drive, folder] : cases) {
        SCOPED_TRACE(drive.toStdString());
        EXPECT_EQ(CacheFolderOnDrive(drive).toStdString(), folder.toStdString());
    }
    // A cache folder of its own drive.
    const QByteArray xdg("/media/usb/cache");
    // Nested over the first setting and undone before it. With the cache moved to the stick the
    // roles swap: the stick yields the XDG folder, and /home falls back to the per-user name.
    ScopedEnv moved("XDG_CACHE_HOME", &xdg);
    EXPECT_EQ(CacheFolderOnDrive("/media/usb").toStdString(), "/media/usb/cache/velorand/");
    EXPECT_EQ(CacheFolderOnDrive("/home").toStdString(), "/home/" + own.toStdString());
}

TEST(CacheFolders, OnlyAFolderOfTheUsersOwnIsUsed) {
    ScratchDir dir;
    const QString folder = dir.file("a/b/VLCache-1/");
    EXPECT_EQ(MakeCacheFolder(folder).toStdString(), "") << "made with its parents";
    struct stat st{};
    // The path is given without its trailing slash, since lstat would follow a link written with
    // one. The type seen here is thus that of the entry itself.
    ASSERT_EQ(::lstat(QFile::encodeName(dir.file("a/b/VLCache-1")).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // 077 covers the group's and others' bits: mode 0700 leaves 0, while 0755 would leave 055.
    EXPECT_EQ(st.st_mode & 077, 0u) << "for the user alone";
    EXPECT_EQ(MakeCacheFolder(folder).toStdString(), "") << "one made before is used";

    const QString file = dir.write("plain", "x");
    // The link leads to a folder the user does own, so its refusal below is due to the link alone.
    ASSERT_TRUE(QFile::link(dir.file("a"), dir.file("link")));
    // The first reason is the system's own error text, as the path fails below a regular file. The
    // other reasons come from the checks on the path and on what it names.
    const struct {
        const char* name;
        QString folder;
        const char* reason;
    } refused[] = {
        {"below a regular file", file + "/VLCache-1/", "Not a directory"},
        {"a regular file", file, "It is not a folder"},
        {"a link to a folder", dir.file("link"), "It is not a folder"},
        {"relative", "cache/", "The path is not absolute"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MakeCacheFolder(c.folder).toStdString(), c.reason);
    }
    // For other users this block is skipped, as chown would fail.
    if (::geteuid() == 0) { // only root can give a folder to another user
        const QString other = dir.file("other");
        ASSERT_TRUE(QDir().mkpath(other));
        ASSERT_EQ(::chown(QFile::encodeName(other).constData(), 65534, 65534), 0);
        EXPECT_EQ(MakeCacheFolder(other).toStdString(), "It belongs to another user");
        EXPECT_FALSE(OwnedByUser(other));
    }
    EXPECT_TRUE(OwnedByUser(file));
    // A path that does not exist counts as not owned.
    EXPECT_FALSE(OwnedByUser(dir.file("missing")));
    EXPECT_EQ(CacheFolderFailureText("/x/", "Permission denied").toStdString(),
              "Cannot create the cache folder \"/x/\": Permission denied");
}

TEST(CacheFolders, TheDriveListOffersTheUsersPlacesOnce) {
    FakeDriveTable table;
    table.Add("/", DriveType::Fixed, "system");
    table.Add("/home", DriveType::Fixed, "home");
    table.Add("/media/usb", DriveType::Removable, "stick");
    table.Add("/mnt/data", DriveType::Fixed, "data");
    table.Add("/dev/shm", DriveType::RamDisk);
    table.Add("/run", DriveType::RamDisk);
    ScopedDriveTable scoped(table);
    const QByteArray home("/home/u");
    ScopedEnv xdg_env("XDG_CACHE_HOME", nullptr);
    ScopedEnv home_env("HOME", &home);
    const QList<DriveInfo> drives = table.Drives();
    // The home folder's drive comes first and / after the other drives. The RAM disks /dev/shm and
    // /run are left out. A stored drive the list lacks is added at the end without its trailing
    // slash.
    EXPECT_EQ(CacheDriveChoices(drives, "/home/u", "/srv/old/"),
              QStringList({"/home", "/media/usb", "/mnt/data", "/", "/srv/old"}));
    EXPECT_EQ(CacheDriveChoices(drives, "/home/u", "/dev/shm"),
              QStringList({"/home", "/media/usb", "/mnt/data", "/", "/dev/shm"}))
        << "a stored drive stays choosable";
    // The stored drive is already among the choices, so it is not added twice.
    EXPECT_EQ(CacheDriveChoices(drives, "/home/u", "/media/usb"), QStringList({"/home", "/media/usb", "/mnt/data", "/"}));
}

} // namespace
