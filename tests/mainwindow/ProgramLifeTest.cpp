/*
 * Takes ProgramLife through whole runs and judges them by the ordered calls on the window, the
 * settings file, the event log, the marker files and the registry. A run goes through
 * PrepareFolders, FormCreate and ProgramInit, and ends through a power-down. While the player
 * timer is on, the power-down stops halfway in PoweringDown, and the tests call CloseProgram in
 * place of that timer's tick; with the timer off it reaches Ended at once. Files lie in a scratch
 * folder, and the fixture resets the program's globals after each test.
 */
#include "library/CategoryList.h"
#include "library/EventLog.h"
#include "support/ScriptedMessageDialog.h"
#include "library/TempMessages.h"
#include "mainwindow/AppEvents.h"
#include "mainwindow/MarkerFiles.h"
#include "mainwindow/ProgramLife.h"
#include "mainwindow/RunFolders.h"
#include "support/FakeDriveTable.h"
#include "platform/IniFile.h"
#include "platform/Launcher.h"
#include "platform/RegistryValues.h"
#include "platform/SystemParameters.h"
#include "player/SoundCardChoice.h"
#include "library/ui/WidgetHelpers.h"
#include "support/ScratchDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <optional>

namespace {

// Records the steps the run asks of the window, in order.
class RecordingHost : public ProgramHost {
public:
    // Compared as a whole list in the main test, so a new step in the start or power-down must be
    // added there at its place.
    QStringList calls;
    bool player_timer = false;
    bool housekeeping_timer = false;
    bool sound_card = true;
    bool offline_record = false;
    bool cd_copy_open = false;
    // Lets a test act in the middle of ProgramInit, at the moment the view loads.
    std::function<void()> on_load_view;
    std::function<void(MainSettings&)> on_collect;

    void LoadPlayHistory() override { calls << "LoadPlayHistory"; }
    void ApplyDisableHide(const MainSettings&) override { calls << "ApplyDisableHide"; }
    void ApplyPhase1Settings(const MainSettings&) override { calls << "ApplyPhase1Settings"; }
    void SetHousekeepingTimer(bool on) override {
        // Logs changes only: switching off a timer that is already off leaves no entry, so the
        // expected lists hold real transitions.
        if (on != housekeeping_timer)
            calls << (on ? "HousekeepingTimerOn" : "HousekeepingTimerOff");
        housekeeping_timer = on;
    }
    void SetPlayerTimer(bool on) override {
        if (on != player_timer)
            calls << (on ? "PlayerTimerOn" : "PlayerTimerOff");
        player_timer = on;
    }
    bool PlayerTimerOn() const override { return player_timer; }
    void ClearMarquees() override { calls << "ClearMarquees"; }
    void ApplyPhase2Settings(const MainSettings&) override { calls << "ApplyPhase2Settings"; }
    void LoadView() override {
        calls << "LoadView";
        if (on_load_view)
            on_load_view();
    }
    bool AnyRecordOffline() const override { return offline_record; }
    void SwitchFilterOn() override { calls << "SwitchFilterOn"; }
    void SyncCacheWithdb() override { calls << "SyncCacheWithdb"; }
    void LoadPluginsAtStart() override { calls << "LoadPluginsAtStart"; }
    bool SelectSoundCard() override {
        calls << "SelectSoundCard";
        return sound_card;
    }
    void SetMixerLevelsAtStart(const MainSettings&) override { calls << "SetMixerLevelsAtStart"; }
    void SetPanelsEnabled(bool on) override { calls << (on ? "PanelsOn" : "PanelsOff"); }
    void PlaySavedPlayList(const QString& name) override { calls << "PlaySavedPlayList " + name; }
    void GetSavedPlayLists() override { calls << "GetSavedPlayLists"; }
    bool CDCopyWindowOpen() const override { return cd_copy_open; }
    void CloseCDCopyWindow() override { calls << "CloseCDCopyWindow"; }
    void EndCDCopyWindow() override { calls << "EndCDCopyWindow"; }
    void StopPlayer() override { calls << "StopPlayer"; }
    void SaveCurrentPlayList() override { calls << "SaveCurrentPlayList"; }
    void ClearLists() override { calls << "ClearLists"; }
    void EndBackgroundWork() override { calls << "EndBackgroundWork"; }
    // Each close answers the next of these; true when none is left.
    QList<bool> close_results;
    bool CloseDatabase() override {
        calls << "CloseDatabase";
        // An empty list means the save works. With {false, false} the first two closes fail and
        // the third succeeds.
        return close_results.isEmpty() || close_results.takeFirst();
    }
    void CollectSettings(MainSettings& settings) override {
        calls << "CollectSettings";
        if (on_collect)
            on_collect(settings);
    }
    void SaveColors() override { calls << "SaveColors"; }
    void SavePlayHistory() override { calls << "SavePlayHistory"; }
    void RestoreMixerLevels(const MainSettings&) override { calls << "RestoreMixerLevels"; }
    void CloseOutput() override { calls << "CloseOutput"; }
    void CloseRemoteControl() override { calls << "CloseRemoteControl"; }
    void Quit() override { calls << "Quit"; }
};

// The run empties the default value of this key while it lasts and sets it to "play" at its end.
const QString kMachineKey = "SOFTWARE\\Classes\\AudioCD\\Shell";

// A program folder on a fixed drive, a registry with the Audio CD key, and the run.
class ProgramLifeTest : public ::testing::Test {
protected:
    ProgramLifeTest() : registry_(scratch_.file("registry.json")) {
        // The root counts as a fixed drive, so the program folder below it does too, until a test
        // adds a network drive at the scratch path.
        drives_.Add("/", DriveType::Fixed);
        program_folder_ = scratch_.file("Velorand");
        QDir().mkpath(program_folder_);
        // "studio" is the computer name that a start from a network drive puts into the folder
        // name.
        environment_ = {program_folder_, "studio", scratch_.file("Desktop"), {}, {}};
        registry_.CreateKey(RegistryRoot::LocalMachine, kMachineKey);
        VersionText = "1.0 1";
    }
    ~ProgramLifeTest() override {
        // The log path, version text, error count and shown message are globals, so values from
        // one run would otherwise reach the next test.
        EventLogPath.clear();
        VersionText.clear();
        ErrorCount = 0;
        TheTempMessages().Show(QString(), 0, 0, MsgAlign::Centre, InfoMsg);
    }

    // Names the folder of a start from a fixed drive. After a network start the settings lie
    // elsewhere, and this path then serves to show that they are not here.
    QString UserFile(const QString& name) const { return program_folder_ + "/User Files/" + name; }
    void WriteUserFile(const QString& name, const QByteArray& bytes) const {
        // Tests write files before the run has made its folders, so the folder is created here
        // first.
        QDir().mkpath(program_folder_ + "/User Files");
        QFile file(UserFile(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // What the housekeeping timer does with the marker files each second.
    void HousekeepingTick() {
        if (CheckMarkerFiles(UserFolder))
            life_.PowerBtnClick();
    }
    QStringList LogLines() const {
        QFile file(UserFile("EventLog.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // A log that ends with a line break gives one empty last element, which the checks of the
        // final lines have to count.
        return QString::fromUtf8(file.readAll()).split("\r\n");
    }
    QString Ini(const QString& section, const QString& key) const {
        // Opens the file afresh, so the answer is what was saved and not what the run holds in
        // memory. "<missing>" tells an absent key from an empty one.
        return IniFile(UserFile("Velorand.ini")).ReadString(section, key, "<missing>");
    }
    // Starts a run through both phases.
    void Start() {
        // The order is fixed: the folders must be known before the first phase, and ProgramInit
        // continues from what FormCreate set up.
        ASSERT_TRUE(life_.PrepareFolders(environment_));
        life_.FormCreate();
        life_.ProgramInit();
    }

    ScratchDir scratch_;
    FakeDriveTable drives_;
    ScopedDriveTable scoped_drives_{drives_};
    QString program_folder_;
    ProgramEnvironment environment_;
    RegistryValues registry_;
    SystemParameters system_;
    FakeLauncher launcher_;
    ScriptedMessageDialog dialog_;
    RecordingHost host_;
    // Declared last because it keeps references to the host, dialog, registry and the others
    // above; it is therefore destroyed first.
    ProgramLife life_{host_, dialog_, registry_, system_, launcher_};
};

TEST_F(ProgramLifeTest, TheStartRemovesWhatAnInterruptedSaveLeftBehind) {
    WriteUserFile(".Velorand.db.tmp-a1B2c3", "half a library");
    WriteUserFile(".Velorand.ini.tmp-Zz9Yy8", "[Prog");
    // Close to the pattern but without the ".tmp-" part, so it must be left alone.
    WriteUserFile(".Velorand.db.bak", "not ours");
    Start();
    EXPECT_FALSE(QFileInfo::exists(UserFile(".Velorand.db.tmp-a1B2c3")));
    EXPECT_FALSE(QFileInfo::exists(UserFile(".Velorand.ini.tmp-Zz9Yy8")));
    EXPECT_TRUE(QFileInfo::exists(UserFile(".Velorand.db.bak")));
    // One log line for each of the two files removed.
    EXPECT_EQ(LogLines().filter("Removed the unfinished save ").size(), 2);
}

TEST_F(ProgramLifeTest, ALibraryThatCannotBeSavedIsNeverDroppedSilently) {
    // The hook is global and is taken out again after the last case.
    SetWaitStepHook([](int) {});
    const struct {
        const char* name;
        PowerDownCause cause;
        QList<bool> close_results;
        std::initializer_list<int> answers;
        int closes;
        int questions;
        bool loss_logged;
    } cases[] = {
        {"the user retries and the save succeeds", PowerDownCause::User, {false, false}, {DialogRetry, DialogRetry}, 3, 2,
         false},
        {"the user quits without saving", PowerDownCause::User, {false, false}, {DialogRetry, DialogAbort}, 2, 2, true},
        // No one waits a minute for a save that may never work: the loss is named at once.
        {"unattended", PowerDownCause::Unattended, {false, false, false, false}, {}, 1, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one program folder, so without this the loss line of one case would be
        // counted in the next.
        QFile::remove(UserFile("EventLog.txt"));
        RecordingHost host;
        ScriptedMessageDialog dialog;
        ProgramLife life(host, dialog, registry_, system_, launcher_);
        ASSERT_TRUE(life.PrepareFolders(environment_));
        life.FormCreate();
        life.ProgramInit();
        host.close_results = c.close_results;
        dialog.Script(c.answers);
        // ProgramInit switched the timer on. Off again, it lets PowerBtnClick go through to Ended
        // without a CloseProgram call.
        host.SetPlayerTimer(false);
        life.PowerBtnClick(c.cause);
        EXPECT_EQ(life.Stage(), RunStage::Ended) << "the run ends either way";
        EXPECT_EQ(host.calls.count("CloseDatabase"), c.closes);
        EXPECT_EQ(dialog.Calls().size(), c.questions);
        const QStringList loss = LogLines().filter("changes since the last save are lost");
        ASSERT_EQ(loss.size(), c.loss_logged ? 1 : 0);
        if (c.loss_logged) {
            EXPECT_TRUE(loss[0].contains(UserFile("Velorand.db"))) << loss[0].toStdString();
        }
    }
    SetWaitStepHook({});
}

TEST_F(ProgramLifeTest, ARunStartsAndPowersDownInItsOrder) {
    Start();
    EXPECT_EQ(life_.Stage(), RunStage::Running);
    EXPECT_EQ(host_.calls, (QStringList{"LoadPlayHistory", "ApplyDisableHide", "ApplyDisableHide",
                                        "ApplyPhase1Settings", "HousekeepingTimerOn", "ClearMarquees",
                                        "PlayerTimerOn", "ApplyPhase2Settings", "LoadView", "GetSavedPlayLists",
                                        "LoadPluginsAtStart", "SelectSoundCard",
                                        "SetMixerLevelsAtStart", "PanelsOn"}));
    // The value stays 0 until the very end of the run, so a run that breaks off leaves 0 behind
    // and the next start can tell.
    EXPECT_EQ(Ini("Program", "ShutDownOk"), "0") << "written false at once";
    EXPECT_EQ(Ini("Program", "Version"), "1.0 1");
    EXPECT_EQ(registry_.ReadDefault(RegistryRoot::LocalMachine, kMachineKey), QString(""));
    EXPECT_TRUE(QFileInfo::exists(UserFile("CategoryList.txt")));

    host_.calls.clear();
    bool player_state_flag = false;  // the player timer's copy
    // Links a flag owned by someone else to the run's own, so that it turns true together with the
    // request.
    life_.SharePowerDownRequested(player_state_flag);
    life_.PowerBtnClick();
    // The player timer runs, so it finishes the power-down at its next tick.
    EXPECT_TRUE(life_.PowerDownRequested());
    EXPECT_TRUE(player_state_flag);
    EXPECT_EQ(life_.Stage(), RunStage::PoweringDown);
    EXPECT_EQ(host_.calls, (QStringList{"StopPlayer", "PanelsOff", "SaveCurrentPlayList", "ClearLists",
                                        "EndBackgroundWork", "CloseDatabase", "SaveColors", "CollectSettings",
                                        "SavePlayHistory"}));
    EXPECT_EQ(Ini("MainForm", "PlayerTextSize"), "3") << "settings saved";
    EXPECT_EQ(Ini("Program", "ShutDownOk"), "0");
    life_.PowerBtnClick();
    // Refused as long as the stage is not Ended; the same call at the end of this test is
    // accepted.
    EXPECT_FALSE(life_.FormClose()) << "the window never closes by itself";

    host_.calls.clear();
    life_.CloseProgram();  // the player timer finishes the power-down
    EXPECT_EQ(life_.Stage(), RunStage::Ended);
    EXPECT_EQ(host_.calls, (QStringList{"PlayerTimerOff", "HousekeepingTimerOff", "RestoreMixerLevels",
                                        "CloseOutput", "CloseRemoteControl", "Quit"}));
    EXPECT_EQ(Ini("Program", "ShutDownOk"), "1");
    EXPECT_EQ(Ini("DAE_CDReader", "IgnoreSpeed"), "1");
    EXPECT_EQ(registry_.ReadDefault(RegistryRoot::LocalMachine, kMachineKey), QString("play"));
    // The settings file is released at the end, so the Ini checks above read what is on the disk.
    EXPECT_EQ(life_.MainIni(), nullptr);

    const QStringList log = LogLines();
    ASSERT_GE(log.size(), 8);
    EXPECT_EQ(log[0], QString(150, '-'));
    // Returns the first line with this ending, or -1. Lines are matched by their end because they
    // begin with a time and the version. Both return values must be qsizetype for the lambda to
    // have one return type.
    const auto line_of = [&log](const QString& end) {
        for (qsizetype i = 0; i < log.size(); ++i) {
            if (log[i].endsWith(end))
                return i;
        }
        return qsizetype(-1);
    };
    const qsizetype started = line_of("Velorand started");
    ASSERT_GT(started, 0);
    // Takes the text after the version, which leaves out the time at the front of the line.
    EXPECT_EQ(log[started + 1].section("1.0 1 ", 1), "Program Path = " + QDir::cleanPath(program_folder_));
    EXPECT_TRUE(log[started + 2].endsWith("Drive /: free space = 1073741824")) << log[started + 2].toStdString();
    EXPECT_EQ(log[started + 3], "");
    // For N elements "Velorand ended" is at N - 3, the empty line at N - 2, and the empty rest
    // after the last line break at N - 1. "Freeing resources" is just before, at N - 4.
    EXPECT_EQ(log.size() - 1, line_of("Velorand ended") + 2) << "ended, an empty line, and the last line end";
    EXPECT_TRUE(log[log.size() - 4].endsWith("Freeing resources"));
    EXPECT_EQ(log[log.size() - 2], "");
    EXPECT_EQ(log[log.size() - 1], "");
    EXPECT_TRUE(life_.FormClose()) << "after the end the window may go";
}

TEST_F(ProgramLifeTest, TheSettingsFileIsLoggedAtStartAndAnUncleanRunKeepsPluginsOff) {
    // ShutDownOk=0 is what a broken-off run leaves. Both plug-in settings are on in the file, so
    // the run itself must be what turns them off.
    WriteUserFile("Velorand.ini",
                  "[Program]\r\nShutDownOk=0\r\nVersion=1.0 1\r\n\r\n[Plugin]\r\nLoadVIS=1\r\nLoadDSP=1\r\n");
    WriteUserFile("Velorand.set", "old");
    Start();
    EXPECT_FALSE(life_.PreviousRunEndedCleanly());
    EXPECT_FALSE(life_.Settings().Plugin.LoadVIS);
    EXPECT_FALSE(life_.Settings().Plugin.LoadDSP);
    EXPECT_FALSE(QFileInfo::exists(UserFile("Velorand.set")));

    const QStringList log = LogLines();
    const qsizetype heading = log.indexOf("Velorand.ini :");
    ASSERT_GT(heading, 1);
    EXPECT_TRUE(log[heading - 1].endsWith("1.0 1 ")) << "a header line without text: " << log[heading - 1].toStdString();
    // Shows the file as it was before the run changed it, so LoadVIS is still 1 here. The empty
    // line between the sections is not logged, and keys are indented by a tab.
    EXPECT_EQ(log.mid(heading + 1, 6), (QStringList{"         [Program]", "\tShutDownOk=0", "\tVersion=1.0 1",
                                                    "         [Plugin]", "\tLoadVIS=1", "\tLoadDSP=1"}));

    life_.PowerDown();
    life_.CloseProgram();  // the player timer finishes the power-down
    EXPECT_EQ(Ini("Plugin", "LoadVIS"), "0") << "the next save stores false";
}

TEST_F(ProgramLifeTest, AFirstRunCreatesAnEmptySettingsFileAndLogsNoLines) {
    Start();
    // No settings file means no sign of a broken run, so a first start counts as clean.
    EXPECT_TRUE(life_.PreviousRunEndedCleanly());
    EXPECT_EQ(LogLines().indexOf("Velorand.ini :"), -1);
    EXPECT_EQ(life_.Settings().MainForm.NormalWidth, life_.WorkArea().width());
}

TEST_F(ProgramLifeTest, WithoutASoundCardTheRunEndsAfterTheMessage) {
    host_.sound_card = false;
    // A playlist is named on the command line to show that it is not started when the run ends
    // early.
    environment_.arguments = {"Party"};
    Start();
    EXPECT_EQ(life_.Stage(), RunStage::Ended);
    ASSERT_EQ(dialog_.Calls().size(), 1);
    // The dialog receives its line breaks as carriage returns, so the expected text is converted
    // in the same way.
    EXPECT_EQ(dialog_.Calls()[0].text, NoSoundCardMessage().replace('\n', '\r'));
    EXPECT_EQ(dialog_.Calls()[0].type, DialogWarning);
    EXPECT_EQ(dialog_.Calls()[0].buttons, DialogButtons(ButtonOk));
    EXPECT_FALSE(host_.calls.contains("SetMixerLevelsAtStart"));
    EXPECT_FALSE(host_.calls.contains("PanelsOn"));
    EXPECT_FALSE(host_.calls.contains("PlaySavedPlayList Party"));
    EXPECT_FALSE(host_.player_timer || host_.housekeeping_timer);
    EXPECT_EQ(host_.calls.last(), "Quit");
    // Ending for want of a sound card is still an orderly end, so the next start keeps its
    // plug-ins.
    EXPECT_EQ(Ini("Program", "ShutDownOk"), "1");
    // After a saved run this key reads 3; its absence shows that the settings were not written.
    EXPECT_EQ(Ini("MainForm", "PlayerTextSize"), "<missing>") << "settings are not saved";
}

TEST_F(ProgramLifeTest, AFatalStopWhileTheViewLoadsEndsWithoutSaving) {
    // The stop comes from inside ProgramInit, which must notice it on return from LoadView and not
    // go on to the sound card.
    host_.on_load_view = [this] { life_.FatalStop(); };
    Start();
    EXPECT_EQ(life_.Stage(), RunStage::Ended);
    EXPECT_FALSE(host_.calls.contains("SelectSoundCard"));
    EXPECT_FALSE(host_.calls.contains("CollectSettings"));
    EXPECT_FALSE(host_.calls.contains("SaveCurrentPlayList"));
    EXPECT_EQ(Ini("Program", "ShutDownOk"), "1");
    EXPECT_EQ(registry_.ReadDefault(RegistryRoot::LocalMachine, kMachineKey), QString("play"));
    EXPECT_TRUE(LogLines().filter("Velorand ended").size() == 1);
    life_.PowerBtnClick();
    EXPECT_EQ(host_.calls.filter("Quit").size(), 1) << "nothing runs after the end";
}

TEST_F(ProgramLifeTest, TheEndWritesTheKeptLinesOfAStepItCutShort) {
    std::optional<EventLogBatch> step;
    host_.on_load_view = [&] {
        // Opens a batch that keeps log lines back, and leaves it open when the run is stopped.
        step.emplace();
        WriteEventLog("in the step");
        life_.FatalStop();
    };
    Start();
    ASSERT_EQ(life_.Stage(), RunStage::Ended);
    const QStringList log = LogLines();
    // The batch is still open at this point, so the line can only have been written by the end of
    // the run and not by the batch closing.
    EXPECT_EQ(log.filter("in the step").size(), 1);
    // The list search matches a pattern against a whole line, hence the ".*" for the time and
    // version. The kept lines must come before the closing line.
    EXPECT_EQ(log.size() - 1, log.indexOf(QRegularExpression(".* Velorand ended")) + 2);
    step.reset();
}

TEST_F(ProgramLifeTest, AStopMarkerPowersDownAndALeftoverOneDoesNot) {
    // Left from an earlier time: the start must clear it away, or the first housekeeping tick
    // would end the new run.
    WriteUserFile("Stop", {});
    Start();
    EXPECT_TRUE(QFileInfo::exists(UserFile("Started")));
    HousekeepingTick();
    EXPECT_EQ(life_.Stage(), RunStage::Running);
    EXPECT_FALSE(QFileInfo::exists(UserFile("Started"))) << "deleted within a second";

    WriteUserFile("Stop", {});
    // Set directly and not through SetPlayerTimer, so it leaves no entry in the calls.
    host_.player_timer = false;  // no player timer: the power-down ends at once
    HousekeepingTick();
    EXPECT_TRUE(QFileInfo::exists(UserFile("Stopped")));
    EXPECT_FALSE(QFileInfo::exists(UserFile("Stop")));
    EXPECT_EQ(life_.Stage(), RunStage::Ended);
    // The request is withdrawn once the run has ended, unlike in PoweringDown, where it stays
    // true.
    EXPECT_FALSE(life_.PowerDownRequested());
    EXPECT_EQ(Ini("Program", "ShutDownOk"), "1");
}

TEST_F(ProgramLifeTest, PowerWhileTheCDCopyWindowIsOpenOnlyClosesThatWindow) {
    Start();
    host_.cd_copy_open = true;
    for (PowerDownCause cause : {PowerDownCause::User, PowerDownCause::Unattended}) {
        host_.calls.clear();
        life_.PowerBtnClick(cause);
        EXPECT_EQ(host_.calls, QStringList{"CloseCDCopyWindow"});
        EXPECT_EQ(life_.Stage(), RunStage::Running);
    }
    // Closing the main window powers down even then.
    EXPECT_FALSE(life_.FormClose());
    EXPECT_EQ(life_.Stage(), RunStage::PoweringDown);
}

TEST_F(ProgramLifeTest, TheEndOfTheRunEndsTheCDCopyWindowAndPowersDown) {
    Start();
    host_.cd_copy_open = true;
    host_.calls.clear();
    life_.PowerBtnClick(PowerDownCause::EndOfRun);
    ASSERT_FALSE(host_.calls.isEmpty());
    // The copy window is ended before the rest of the power-down and not merely asked to close, so
    // the run does not wait for another click.
    EXPECT_EQ(host_.calls.front(), "EndCDCopyWindow");
    EXPECT_FALSE(host_.calls.contains("CloseCDCopyWindow"));
    EXPECT_TRUE(host_.calls.contains("CloseDatabase"));
    EXPECT_NE(life_.Stage(), RunStage::Running);
}

// A program folder whose "User Files" holds a "Velorand.ini" of these bytes.
QString FolderWithIni(const ScratchDir& scratch, const QByteArray& ini) {
    const QString folder = scratch.file("Velorand");
    scratch.write("Velorand/User Files/Velorand.ini", ini);
    return folder;
}

TEST_F(ProgramLifeTest, TheFilterComesOnAtStartOnlyWithSomethingOffline) {
    struct Case {
        const char* stored;
        bool offline;
        bool switched_on;
    };
    // The stored wish alone is not enough. With "1" and nothing offline the filter stays off, and
    // the setting itself also becomes false.
    const Case cases[] = {{"1", true, true}, {"1", false, false}, {"0", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + (c.offline ? " offline" : " online"));
        // Each case has its own folder, so that a settings file saved by one case is not read by
        // the next.
        ScratchDir scratch;
        const QString folder = FolderWithIni(scratch, QByteArray("[Buttons]\r\nTurnFilterOn=") + c.stored + "\r\n");
        RecordingHost host;
        host.offline_record = c.offline;
        ProgramLife life(host, dialog_, registry_, system_, launcher_);
        ASSERT_TRUE(life.PrepareFolders({folder, "pc", {}, {}, {}}));
        life.FormCreate();
        life.ProgramInit();
        EXPECT_EQ(host.calls.contains("SwitchFilterOn"), c.switched_on);
        EXPECT_EQ(life.Settings().Buttons.TurnFilterOn, c.switched_on);
        // Ends the run while the host and the folder of this case still exist.
        life.ProgramTerminate();
    }
}

TEST_F(ProgramLifeTest, TheCacheIsSynchronisedAtStartOnlyWhenCachingAndAskedFor) {
    struct Case {
        const char* cache_section;
        bool synchronised;
    };
    // Needs CacheSync together with at least one kind of caching, removable or network. The last
    // case asks for it but caches nothing, so nothing is synchronised.
    const Case cases[] = {
        {"CacheRemovable=1\r\nCacheSync=1", true},
        {"CacheNetwork=1\r\nCacheSync=1", true},
        {"CacheRemovable=1\r\nCacheSync=0", false},
        {"CacheSync=1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cache_section);
        ScratchDir scratch;
        const QString folder = FolderWithIni(scratch, QByteArray("[Cache]\r\n") + c.cache_section + "\r\n");
        RecordingHost host;
        ProgramLife life(host, dialog_, registry_, system_, launcher_);
        ASSERT_TRUE(life.PrepareFolders({folder, "pc", {}, {}, {}}));
        life.FormCreate();
        life.ProgramInit();
        EXPECT_EQ(host.calls.contains("SyncCacheWithdb"), c.synchronised);
        if (c.synchronised) {
            // Cached copies have to be in order before an output is chosen and anything can play.
            EXPECT_LT(host.calls.indexOf("SyncCacheWithdb"), host.calls.indexOf("SelectSoundCard"));
        }
        life.ProgramTerminate();
    }
}

TEST_F(ProgramLifeTest, StartupBatchAndTheCommandLinePlayListRunInTheSecondPhase) {
    WriteUserFile("Startup.bat", "true\n");
    environment_.arguments = {"Party Mix"};
    Start();
    ASSERT_EQ(launcher_.starts.size(), 1);
    EXPECT_EQ(launcher_.starts[0].working_folder, UserFolder);
    EXPECT_TRUE(launcher_.starts[0].hidden);
    // The playlist comes after all other steps of the start, when the panels are enabled.
    EXPECT_EQ(host_.calls.last(), "PlaySavedPlayList Party Mix");
}

TEST_F(ProgramLifeTest, ANetworkStartKeepsTheSettingsPerComputerAndTheLogInUserFiles) {
    // More specific than the "/" drive of the fixture, so the program folder now counts as lying
    // on the network.
    drives_.Add(scratch_.path(), DriveType::Network);
    Start();
    EXPECT_EQ(UserFolder, program_folder_ + "/User Files - studio");
    EXPECT_TRUE(QFileInfo::exists(UserFolder + "/Velorand.ini"));
    EXPECT_FALSE(QFileInfo::exists(UserFile("Velorand.ini")));
    // The settings go to the folder of the one computer, but the log stays in the folder without a
    // computer name.
    EXPECT_EQ(EventLogPath, UserFile("EventLog.txt"));
}

TEST_F(ProgramLifeTest, SystemParametersAreChangedForTheRunAndRestored) {
    WriteUserFile("Velorand.ini", "[Screen]\r\nDisableWinScreenSaver=1\r\n");
    Start();
    EXPECT_FALSE(system_.Get(SystemSwitch::ScreenSaverActive));
    // The beep goes off although the file asks only for the screen saver.
    EXPECT_FALSE(system_.Get(SystemSwitch::Beep));
    life_.PowerDown();
    // Both are back after PowerDown alone, without waiting for CloseProgram.
    EXPECT_TRUE(system_.Get(SystemSwitch::ScreenSaverActive));
    EXPECT_TRUE(system_.Get(SystemSwitch::Beep));
}

TEST_F(ProgramLifeTest, AFolderThatCannotBeMadeGivesAClearMessage) {
    // A plain file takes the place of the program folder, so no "User Files" folder can be made
    // below it.
    const QString file = scratch_.write("NotAFolder", "x");
    EXPECT_FALSE(life_.PrepareFolders({file, "pc", {}, {}, {}}));
    ASSERT_EQ(dialog_.Calls().size(), 1);
    EXPECT_TRUE(dialog_.Calls()[0].text.contains(file + "/User Files")) << dialog_.Calls()[0].text.toStdString();
    // Ended without FormCreate or ProgramInit: the failure is final for this run.
    EXPECT_EQ(life_.Stage(), RunStage::Ended);
}

TEST_F(ProgramLifeTest, ABadSettingsFileReadsAsDefaultsAndIsWrittenWholeAtPowerDown) {
    WriteUserFile("Velorand.ini",
                  "garbage line\r\n[MainForm\r\nPlayerTextSize=huge\r\nListTextSize=99999999999999\r\n"
                  "[DsblHide]\r\nDisabled=0101\r\n[Equalizer]\r\nSlider01=-400\r\n");
    Start();
    EXPECT_EQ(life_.Settings().MainForm.PlayerTextSize, 3);
    // The stored "0101" is far shorter than needed and is brought to the full length, so code that
    // indexes it finds a character at each place.
    EXPECT_EQ(life_.Settings().DsblHide.Disabled.size(), LockDownLength);
    life_.PowerDown();
    life_.CloseProgram();  // the player timer finishes the power-down
    // -400 is outside the range and is stored as -8. Keys that the bad file did not have are
    // written as well, so the next start reads a whole file.
    EXPECT_EQ(Ini("Equalizer", "Slider01"), "-8");
    EXPECT_EQ(Ini("DsblHide", "Disabled").size(), LockDownLength);
    EXPECT_EQ(Ini("Accessories", "Accessory1"), "<missing>");
    EXPECT_EQ(Ini("SearchPanel", "Delimiter2"), "d@b");
}

}  // namespace
