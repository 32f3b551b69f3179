/*
 * Checks the pieces that run around a program's start and end, each by itself and without a
 * window. The claim of a single instance comes first, held by named mutexes and by a lock file in
 * the user folder for as long as the returned object lives. Then come the choice of the user
 * folder, the marker files that stop a run from outside, the startup batch, the audio CD verb in
 * the registry and the system switches. Scratch folders and fakes take the place of the real
 * machine, and many tests run a table of inputs with their expected results.
 */
#include "library/EventLog.h"
#include "mainwindow/AudioCDAutoRun.h"
#include "mainwindow/MarkerFiles.h"
#include "mainwindow/RunFolders.h"
#include "mainwindow/RunSystemParameters.h"
#include "mainwindow/SingleInstance.h"
#include "support/FakeDriveTable.h"
#include "platform/Launcher.h"
#include "platform/RegistryValues.h"
#include "platform/SystemParameters.h"
#include "platform/ScopedRuntimeFolder.h"
#include "support/ScratchDir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

TEST(SingleInstanceTest, ScreenSaverSwitchesAreReadFromTheArguments) {
    struct Case {
        QStringList arguments;
        ScreenSaverSwitch which;
        bool ends;
    };
    // Only the first argument names the switch: a slash and one letter in either case. P lets the
    // program go on only with a number after it: "/p 1234" runs, while "/P" and "/P window" end
    // the program.
    const Case cases[] = {
        {{}, ScreenSaverSwitch::None, false},
        {{"/s"}, ScreenSaverSwitch::S, false},
        {{"/C"}, ScreenSaverSwitch::C, false},
        {{"/w", "x"}, ScreenSaverSwitch::W, false},
        {{"/p", "1234"}, ScreenSaverSwitch::P, false},
        {{"/P"}, ScreenSaverSwitch::P, true},
        {{"/P", "window"}, ScreenSaverSwitch::P, true},
        {{"/a", "1234"}, ScreenSaverSwitch::A, true},
        {{"/X"}, ScreenSaverSwitch::None, false},
        {{"-S"}, ScreenSaverSwitch::None, false},
        {{"/SS"}, ScreenSaverSwitch::None, false},
        {{"Party Mix"}, ScreenSaverSwitch::None, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // value(0) gives an empty string for an empty list, where indexing would be out of range.
        EXPECT_EQ(ParseScreenSaverSwitch(c.arguments.value(0)), c.which);
        EXPECT_EQ(ScreenSaverSwitchEndsProgram(c.arguments), c.ends);
    }
    // The name is built from the program's file name without its folder and ".exe", with capitals
    // kept, so "velorand" and "Velorand.exe" give two different mutexes.
    EXPECT_EQ(ScreenSaverMutexName("/opt/velorand/velorand"), "MMToolsScreenSavervelorand");
    EXPECT_EQ(ScreenSaverMutexName("/opt/velorand/Velorand.exe"), "MMToolsScreenSaverVelorand");
}

TEST(SingleInstanceTest, OnlyOneRunHoldsTheInstanceWhateverItsProgramFile) {
    ScopedRuntimeFolder runtime;
    // The locks are held as long as this object lives, so it must stay in scope while the other
    // starts are tried.
    std::optional<InstanceLocks> first = ClaimSingleInstance("/opt/a/velorand", {}, QString(), 0);
    ASSERT_TRUE(first.has_value());

    // A running instance ends a second start before any screen-saver wait, whatever its file.
    for (const char* file : {"/opt/b/copy of velorand", "/opt/a/velorand"}) {
        SCOPED_TRACE(file);
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(ClaimSingleInstance(file, {}, QString(), ScreenSaverMutexWaitMs).has_value());
        EXPECT_LT(clock.elapsed(), 2000);
    }
    EXPECT_TRUE(NamedMutex::Exists(ScreenSaverMutexName("/opt/a/velorand")));
    EXPECT_FALSE(NamedMutex::Exists(ScreenSaverMutexName("/opt/b/copy of velorand")))
        << "a refused start takes no mutex";

    first.reset();
    // The claim is a temporary and is released at the end of the statement. The refusal on the
    // next line therefore comes from the "/a" switch and not from a lock still held.
    EXPECT_TRUE(ClaimSingleInstance("/opt/b/copy of velorand", {}, QString(), 0).has_value());
    EXPECT_FALSE(ClaimSingleInstance("/opt/c/velorand", {"/a"}, QString(), 0).has_value());
}

TEST(SingleInstanceTest, OneUserFolderHasOneRunWhateverTheRuntimeFolder) {
    ScratchDir data;
    const QString user_folder = data.file("Velorand/User Files");
    std::optional<InstanceLocks> first;
    {
        // The runtime folder ends with this block while the locks in "first" live on. In the next
        // session only the lock file in the user folder can still refuse a start.
        ScopedRuntimeFolder desktop_session;
        first = ClaimSingleInstance("/opt/a/velorand", {}, user_folder, 0);
        ASSERT_TRUE(first.has_value());
        ASSERT_TRUE(first->user_files.has_value()) << first->unlocked_reason.toStdString();
        EXPECT_TRUE(QFileInfo::exists(user_folder + "/Velorand.lock")) << "the folder is made for its lock";
    }
    ScopedRuntimeFolder other_session;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(ClaimSingleInstance("/opt/a/velorand", {}, user_folder, ScreenSaverMutexWaitMs).has_value());
    EXPECT_LT(clock.elapsed(), 2000);
    // In the new runtime folder the second run finds the mutex free and takes it before it meets
    // the lock file. It must give it back, or a later start in this session would be refused for
    // no reason.
    EXPECT_FALSE(NamedMutex::Exists("Velorand")) << "the refused run let its own mutex go";
    EXPECT_TRUE(ClaimSingleInstance("/opt/a/velorand", {}, data.file("Other/User Files"), 0).has_value())
        << "another program folder's data is another run's";
    first.reset();
    EXPECT_TRUE(ClaimSingleInstance("/opt/a/velorand", {}, user_folder, 0).has_value());
}

TEST(RunFoldersTest, ANetworkStartKeepsItsUserFilesPerComputer) {
    FakeDriveTable drives;
    drives.Add("/", DriveType::Fixed);
    drives.Add("/mnt/share", DriveType::Network);
    struct Case {
        const char* program_folder;
        const char* host;
        const char* user_folder;
    };
    // A folder belongs to a mount only by whole path parts, so "/mnt/sharex" is not on
    // "/mnt/share". A path that begins with "//" counts as network without an entry in the table.
    // The computer name is cut to 31 characters and then loses blanks at its end: "name with blank
    // at 31st place  x" is cut after two blanks and keeps 29.
    const Case cases[] = {
        {"/opt/velorand", "studio", "/opt/velorand/User Files"},
        {"/mnt/share/velorand", "studio", "/mnt/share/velorand/User Files - studio"},
        {"/mnt/sharex/velorand", "studio", "/mnt/sharex/velorand/User Files"},
        {"//server/music/velorand", "pc1", "//server/music/velorand/User Files - pc1"},
        {"/mnt/share", "a-very-long-computer-name-of-more-than-31-characters",
         "/mnt/share/User Files - a-very-long-computer-name-of-mo"},
        {"/mnt/share", "name with blank at 31st place  x", "/mnt/share/User Files - name with blank at 31st place"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program_folder);
        EXPECT_EQ(ChooseUserFolder(c.program_folder, c.host, drives), QString(c.user_folder));
    }
}

// The names come back sorted, so the expected lists must be in alphabetical order too.
QStringList MarkersIn(const ScratchDir& dir) {
    return QDir(dir.path()).entryList(QDir::Files, QDir::Name);
}

TEST(MarkerFilesTest, LeftoverMarkersBecomeStartedAndNeverPowerDownTheNewRun) {
    struct Case {
        QStringList before;
        QStringList after;
    };
    // With "Stop" and "Stopped" both present, one "Started" is left. "Stopped" has to be renamed
    // first: if "Stop" took the name before it, "Stopped" would be blocked and stay.
    const Case cases[] = {
        {{}, {}},
        {{"Stop"}, {"Started"}},
        {{"Stopped"}, {"Started"}},
        {{"Stop", "Stopped"}, {"Started"}},
        {{"Started"}, {"Started"}},
        // "Started" blocks both renames: the "Stop" goes, the "Stopped" stays.
        {{"Started", "Stop"}, {"Started"}},
        {{"Started", "Stopped"}, {"Started", "Stopped"}},
        {{"Started", "Stop", "Stopped"}, {"Started", "Stopped"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.join(',').toStdString());
        ScratchDir dir;
        for (const QString& name : c.before)
            dir.write(name, name.toUtf8());
        HandleMarkerFilesAtStart(dir.path());
        EXPECT_EQ(MarkersIn(dir), c.after);
        EXPECT_FALSE(CheckMarkerFiles(dir.path())) << "nothing left to stop the run";
    }
}

TEST(MarkerFilesTest, AStopWhileRunningBecomesStoppedOnceAndStartedGoes) {
    struct Case {
        QStringList before;
        bool power_down;
        QStringList after;
    };
    // Only "Stop" powers the run down; "Started" alone is left as it is. A "Stopped" from before
    // does not block the change, so one file remains.
    const Case cases[] = {
        {{}, false, {}},
        {{"Started"}, false, {}},
        {{"Stop"}, true, {"Stopped"}},
        {{"Stop", "Started"}, true, {"Stopped"}},
        {{"Stop", "Stopped"}, true, {"Stopped"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.join(',').toStdString());
        ScratchDir dir;
        for (const QString& name : c.before)
            dir.write(name, {});
        EXPECT_EQ(CheckMarkerFiles(dir.path()), c.power_down);
        EXPECT_EQ(MarkersIn(dir), c.after);
        EXPECT_FALSE(CheckMarkerFiles(dir.path())) << "a Stop acts once";
    }
}

TEST(MarkerFilesTest, StartupBatchRunsHiddenInTheUserFolder) {
    ScratchDir dir;
    FakeLauncher launcher;
    // Without a batch file nothing is launched and the result is false. A failed launch, tried at
    // the end, gives false too, so a caller cannot tell the two apart.
    EXPECT_FALSE(RunStartupBatch(dir.path(), launcher));
    EXPECT_TRUE(launcher.starts.isEmpty());

    const QString batch = dir.write("Startup.bat", "true\n");
    EXPECT_TRUE(RunStartupBatch(dir.path(), launcher));
    ASSERT_EQ(launcher.starts.size(), 1);
    // The batch is passed to the shell as its argument, with the user folder as working folder.
    EXPECT_EQ(launcher.starts[0], (FakeLauncher::StartCall{"/bin/sh", {batch}, dir.path(), true}));

    launcher.start_result = false;
    EXPECT_FALSE(RunStartupBatch(dir.path(), launcher));
}

const QString kMachineKey = "SOFTWARE\\Classes\\AudioCD\\Shell";
const QString kClassesKey = "AudioCD\\Shell";

TEST(AudioCDAutoRunTest, TheVerbIsWrittenOnlyToKeysThatExist) {
    ScratchDir dir;
    // The log path is a global, so it is pointed into the scratch folder here and cleared at the
    // end. Otherwise later tests would log into a folder that is gone.
    EventLogPath = dir.file("EventLog.txt");
    RegistryValues registry(dir.file("registry.json"));

    SetAudioCDAutoRun(registry, false);
    EXPECT_FALSE(QFile::exists(registry.path())) << "no key is created";

    ASSERT_EQ(registry.CreateKey(RegistryRoot::ClassesRoot, kClassesKey), RegistryError::None);
    SetAudioCDAutoRun(registry, true);
    EXPECT_EQ(registry.ReadDefault(RegistryRoot::ClassesRoot, kClassesKey), QString("play"));
    EXPECT_FALSE(registry.KeyExists(RegistryRoot::LocalMachine, kMachineKey));

    ASSERT_EQ(registry.CreateKey(RegistryRoot::LocalMachine, kMachineKey), RegistryError::None);
    SetAudioCDAutoRun(registry, false);
    // Switching off writes an empty verb and leaves the key in place. Both roots are written now
    // that both keys exist.
    EXPECT_EQ(registry.ReadDefault(RegistryRoot::LocalMachine, kMachineKey), QString(""));
    EXPECT_EQ(registry.ReadDefault(RegistryRoot::ClassesRoot, kClassesKey), QString(""));
    EXPECT_FALSE(QFile::exists(EventLogPath)) << "nothing failed, nothing logged";

    LogRegistryError("2");
    EXPECT_TRUE(dir.read("EventLog.txt").endsWith("Error 2 writing to Registry\r\n"));
    EventLogPath.clear();
}

TEST(RunSystemParametersTest, PowerDownRestoresWhatTheStartFound) {
    // Font smoothing and power-off start switched off, so a restore that simply switched
    // everything on would fail.
    SystemParameters system({{SystemSwitch::FontSmoothing, false}, {SystemSwitch::PowerOffActive, false}});
    RunSystemParameters run;
    // This call has to come first: it notes the values found, which the restore needs, before it
    // changes the first switch.
    run.GetSystemParameters(system);
    EXPECT_TRUE(system.Get(SystemSwitch::FontSmoothing)) << "switched on at once";

    MainSettings::ScreenKeys screen;
    screen.DisableWinScreenSaver = true;
    run.SetSystemParameters(system, screen);
    EXPECT_FALSE(system.Get(SystemSwitch::ScreenSaverActive));
    EXPECT_TRUE(system.Get(SystemSwitch::LowPowerActive));
    // Power-off was found off and is on now, because the settings do not disable power management.
    // Each call sets the switches from the settings and not from what the start found.
    EXPECT_TRUE(system.Get(SystemSwitch::PowerOffActive));
    EXPECT_FALSE(system.Get(SystemSwitch::Beep));

    // Resetting the settings drops the screen-saver wish, so the second call must switch the
    // screen saver back on while it turns both power switches off.
    screen = {};
    screen.DisablePowerMan = true;
    run.SetSystemParameters(system, screen);
    EXPECT_TRUE(system.Get(SystemSwitch::ScreenSaverActive));
    EXPECT_FALSE(system.Get(SystemSwitch::LowPowerActive));
    EXPECT_FALSE(system.Get(SystemSwitch::PowerOffActive));

    // Two calls have changed the switches since the start, and the restore still gives back the
    // values from before the first. The noted values must not be overwritten in between.
    run.RestoreSystemParameters(system);
    EXPECT_TRUE(system.Get(SystemSwitch::ScreenSaverActive));
    EXPECT_TRUE(system.Get(SystemSwitch::LowPowerActive));
    EXPECT_FALSE(system.Get(SystemSwitch::PowerOffActive));
    EXPECT_FALSE(system.Get(SystemSwitch::FontSmoothing));
    EXPECT_TRUE(system.Get(SystemSwitch::Beep));
}

}  // namespace
