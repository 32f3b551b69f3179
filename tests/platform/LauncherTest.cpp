/*
 * Checks SystemLauncher by starting real programs, and the switch that puts another launcher in
 * its place. A successful start is proved by a file that the started program makes, a failed one
 * by the false that Start returns. SetCurrentLauncher changes what CurrentLauncher gives to every
 * caller, so a test that sets a fake has to reset it.
 */
#include "platform/Launcher.h"
#include "support/ScratchDir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Waits, at most a few seconds, for a file that a started program makes.
bool WaitForFile(const QString& path) {
    QDeadlineTimer deadline(10000);
    while (!QFileInfo::exists(path)) {
        if (deadline.hasExpired())
            return false;
        // Events are handled during the wait, so work left to the event loop can go on.
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

TEST(LauncherTest, StartsAProgramWithItsArgumentsInItsFolder) {
    ScratchDir dir;
    SystemLauncher launcher;
    // A name with blanks and shell characters reaches the program as one argument.
    const QString name = "made by; touch $(x) & 'y'";
    for (const bool hidden : {true, false}) {
        SCOPED_TRACE(hidden);
        // Each round makes a file of its own, or the second would pass on the file left by the
        // first.
        const QString file = name + (hidden ? " hidden" : " shown");
        // The file name is relative, so it appears in dir only if the program runs in that folder.
        ASSERT_TRUE(launcher.Start("/usr/bin/touch", {file}, dir.path(), hidden));
        EXPECT_TRUE(WaitForFile(dir.file(file)));
    }
}

TEST(LauncherTest, ReportsAProgramThatCannotStart) {
    ScratchDir dir;
    SystemLauncher launcher;
    struct Case {
        const char* name;
        QString program;
        QString folder;
    };
    const Case cases[] = {
        {"missing program", dir.file("no-such-program"), dir.path()},
        {"not executable", dir.write("plain.txt", "text"), dir.path()},
        {"missing working folder", "/usr/bin/touch", dir.file("no/such/folder")},
        {"no program", "", dir.path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(launcher.Start(c.program, {dir.file("never")}, c.folder, true));
    }
    EXPECT_FALSE(QFileInfo::exists(dir.file("never")));
}

TEST(LauncherTest, CurrentLauncherCanBeReplacedByAFake) {
    FakeLauncher fake;
    fake.start_result = false;
    SetCurrentLauncher(&fake);
    EXPECT_FALSE(CurrentLauncher().Start("lame", {"-h", "in.wav", "out.mp3"}, "/tmp", true));
    EXPECT_TRUE(CurrentLauncher().OpenDocument("/home/u/help.html"));
    // A null pointer brings the SystemLauncher back. Without this, later callers would reach the
    // fake after its life ends with this test.
    SetCurrentLauncher(nullptr);
    EXPECT_NE(dynamic_cast<SystemLauncher*>(&CurrentLauncher()), nullptr);

    ASSERT_EQ(fake.starts.size(), 1);
    EXPECT_EQ(fake.starts[0], (FakeLauncher::StartCall{"lame", {"-h", "in.wav", "out.mp3"}, "/tmp", true}));
    EXPECT_EQ(fake.opened_documents, QStringList{"/home/u/help.html"});
}

}  // namespace
