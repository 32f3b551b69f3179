/*
 * Checks where RuntimeFolder places its folder, that it creates it with mode 0700, and that it
 * throws RuntimeFolderError for anything at that path which is not a private folder of the user.
 * The place is steered either through XDG_RUNTIME_DIR and HOME or through
 * SetRuntimeFolderOverride, whose setting outlasts a call and is cleared with an empty string
 * after use.
 */
#include "platform/RuntimeFolder.h"
#include "support/ScopedEnv.h"
#include "support/ScratchDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <optional>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t ModeOf(const QString& path) {
    struct stat st {};
    // lstat does not follow a link, so the mode is that of the entry itself.
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    // Drops the file type bits and keeps the permissions with the setuid, setgid and sticky bits.
    return st.st_mode & 07777;
}

TEST(RuntimeFolderTest, DefaultLiesInTheUsersRuntimeFolderElseInTheHomeFolder) {
    // Never a fixed name in /tmp, which another user could take first.
    ScratchDir dir;
    const QByteArray home = QFile::encodeName(dir.file("home"));
    ASSERT_TRUE(QDir().mkpath(dir.file("home")));
    const QString home_folder = dir.file("home") + "/.velorand-runtime-" + RuntimeFileName(QSysInfo::machineHostName());
    struct Case {
        const char* name;
        std::optional<QByteArray> xdg;
        QByteArray home;
        QString expected;
    };
    // Only an absolute XDG_RUNTIME_DIR counts; a relative or empty one is treated like an unset
    // one. A slash at the end must not be doubled in the result.
    const Case cases[] = {
        {"absolute", QFile::encodeName(dir.path()), home, dir.path() + "/velorand"},
        {"trailing slash", QFile::encodeName(dir.path() + "/"), home, dir.path() + "/velorand"},
        {"relative", QByteArray("run/user"), home, home_folder},
        {"empty", QByteArray(), home, home_folder},
        {"unset", std::nullopt, home, home_folder},
        {"home with a trailing slash", std::nullopt, home + "/", home_folder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv env("XDG_RUNTIME_DIR", c.xdg ? &*c.xdg : nullptr);
        ScopedEnv home_env("HOME", &c.home);
        EXPECT_EQ(RuntimeFolder(), c.expected);
        // The folder exists by now because the call to RuntimeFolder above created it.
        EXPECT_EQ(ModeOf(c.expected), 0700u);
    }
}

TEST(RuntimeFolderTest, IsCreatedForTheOwnerOnlyWhateverTheUmask) {
    // Creating with mode 0700 alone is not enough for the last mask: 0700 without the bits of 0277
    // leaves 0500, and the owner could not write.
    for (const mode_t mask : {mode_t(000), mode_t(022), mode_t(077), mode_t(0277)}) {
        SCOPED_TRACE(mask);
        ScratchDir dir;
        SetRuntimeFolderOverride(dir.file("run"));
        // The umask belongs to the whole process, so it is put back right after the one call under
        // test.
        const mode_t old_mask = ::umask(mask);
        const QString folder = RuntimeFolder();
        ::umask(old_mask);
        SetRuntimeFolderOverride(QString());
        EXPECT_EQ(folder, dir.file("run"));
        EXPECT_EQ(ModeOf(folder), 0700u);
    }
}

TEST(RuntimeFolderTest, RefusesAFolderOthersCouldReach) {
    struct Case {
        const char* name;
        void (*make)(const QString& path, const QString& scratch);
        const char* reason;
    };
    // mkdir takes the umask off the mode it is given, so 0777 may end up as 0755; the chmod after
    // it sets the exact mode.
    const Case cases[] = {
        {"open to the group", [](const QString& p, const QString&) { ::mkdir(QFile::encodeName(p), 0750); ::chmod(QFile::encodeName(p), 0750); },
         "open to other users"},
        {"open to all", [](const QString& p, const QString&) { ::mkdir(QFile::encodeName(p), 0777); ::chmod(QFile::encodeName(p), 0777); },
         "open to other users"},
        {"a file", [](const QString& p, const QString&) { QFile f(p); f.open(QIODevice::WriteOnly); }, "not a folder"},
        {"a link to a private folder",
         [](const QString& p, const QString& s) {
             ::mkdir(QFile::encodeName(s + "/private"), 0700);
             // The folder behind the link has mode 0700, so it is the link itself that has to be
             // refused.
             QFile::link(s + "/private", p);
         },
         "not a folder"},
        {"another user's",
         [](const QString& p, const QString&) {
             ::mkdir(QFile::encodeName(p), 0700);
             if (::geteuid() == 0) {
                 EXPECT_EQ(::chown(QFile::encodeName(p), 65534, 65534), 0);
             }
         },
         "another user"},
        {"parent missing", [](const QString&, const QString&) {}, "Cannot create"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.reason) == "another user" && ::geteuid() != 0)
            continue;  // only the superuser can give a folder away
        ScratchDir dir;
        // The folder "no" is never made, so the override's missing parent must give an error
        // instead of being created.
        const QString path = dir.file(std::string(c.name) == "parent missing" ? "no/run" : "run");
        c.make(path, dir.path());
        SetRuntimeFolderOverride(path);
        try {
            RuntimeFolder();
            ADD_FAILURE() << "accepted";
        } catch (const RuntimeFolderError& e) {
            EXPECT_EQ(e.path(), path);
            EXPECT_TRUE(e.reason().contains(c.reason)) << e.what();
        }
        SetRuntimeFolderOverride(QString());
    }
}

}  // namespace
