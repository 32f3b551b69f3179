// The whole run through its one owner, in this process: a program folder with its "User
// Files", the null sound device with a fake mixer, the real window, player and timers.
#include "library/EventLog.h"
#include "library/LibraryFilter.h"
#include "library/LibraryViews.h"
#include "library/TempMessages.h"
#include "library/ModalAnswer.h"
#include "library/ui/AATreeView.h"
#include "library/ui/TAAEditForm.h"
#include "library/ui/TDBUtilitiesForm.h"
#include "library/ui/TExportDBForm.h"
#include "library/ModalAnswer.h"
#include "library/audioinfo/MpegFixtures.h"
#include "library/MusicScan.h"
#include "library/ui/TFilterForm.h"
#include "library/ui/TSearchPathsForm.h"
#include "library/ui/TempMessagePanel.h"
#include "library/ui/WidgetHelpers.h"
#include "library/ui/ViewBarWidget.h"
#include "mainwindow/MaintenancePanel.h"
#include "mainwindow/AppEvents.h"
#include "mainwindow/ProgramRun.h"
#include "mainwindow/RunFolders.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/skin/SkinnedFrame.h"
#include "support/FakeDriveTable.h"
#include "mainwindow/skin/SkinColors.h"
#include "support/FakeDriveTable.h"
#include "platform/IniFile.h"
#include "platform/TextFile.h"
#include "platform/Launcher.h"
#include "platform/SystemParameters.h"
#include "support/FakeSoundMixer.h"
#include "player/DeckRig.h"
#include "player/MainSettings.h"
#include "player/PlayList.h"
#include "library/RecordFields.h"
#include "mainwindow/RunFixture.h"
#include "mainwindow/WindowFixtures.h"
#include "library/FileAge.h"
#include "platform/Clock.h"
#include "player/CacheFolders.h"
#include "player/TrackCache.h"
#include "support/HeldPacer.h"
#include "library/RecordKey.h"
#include "player/SavedPlayListFile.h"
#include "player/ui/HeaderLabel.h"
#include "player/ui/PlayListHeaderBar.h"
#include "player/ui/PlayListView.h"
#include "player/ui/SavedListPanel.h"
#include "support/RecordLine.h"
#include "support/ScratchDir.h"
#include "support/SmallLibrary.h"

#include <QCoreApplication>
#include <QLabel>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QPushButton>
#include <QTreeView>
#include <QSlider>
#include <QTest>
#include <gmock/gmock.h>

#include <csignal>

namespace {

using Mixer = FakeSoundMixer::FakeMixer;

// TrackLine fixes the volume label to "disk" and the 32-character field to ones. ReplaceField
// takes the line, the new value and then the field, so the artist goes in as a second step over
// whatever TrackLine wrote there.
QString Line(const QString& artist, const QString& title, const QString& key, const QString& path) {
    return ReplaceField(TrackLine(title, key, path, QString(32, '1'), "disk"), artist, Field::AlbumArtist);
}

// PowerDown turns each value into the event a user or the system would cause. The first test
// prints the value as a number in its trace, so a failure under trace 2 belongs to StopMarker.
enum class PowerDownWay { CloseWindow, PowerButton, StopMarker, TerminationSignal };

// The tests build a run with MakeRun, start it, move it on with Ticks or by calling timer handlers
// directly, and end it through a power-down followed by more ticks. The scratch folder, the drive
// table and the user-file helpers are inherited. Files in the user folder outlive a run, which is
// how a second run in the same test can pick up what the first one stored.
class RunOwnerTest : public RunFixture {
protected:
    // Two albums of one track each, on the fixed drive "disk".
    void WriteLibrary() {
        // The first line is the database header with its version mark and the view names; the
        // track records follow it. Both tones are really written to disk, so the player has
        // something to open, and WriteTone's returned path goes straight into the record.
        const QStringList lines = {
            "DBV021\ta\tView Names\t" + LibraryDatabase::DefaultViewNames().join('\t') + "\tEnd\t",
            Line("Ana", "Dew", "k0", WriteTone(scratch_.file("dew.wav"), 440, 3, 0.3f)),
            Line("Bo", "Sun", "k1", WriteTone(scratch_.file("sun.wav"), 660, 3, 0.3f)),
        };
        WriteUserFile("Velorand.db", (lines.join("\r\n") + "\r\n").toUtf8());
    }
    // The run owns the mixer; made receives a plain pointer that is good for as long as the run
    // keeps it. The pointer is filled in when the factory is called and not by MakeRun itself, so
    // a test checks it after Start. The variable behind made must still exist at that time.
    std::unique_ptr<ProgramRun> MakeRun(FakeSoundMixer** made = nullptr, const QStringList& arguments = {}) {
        return RunFixture::MakeRun(
            [this, made](const SoundCard&) -> std::unique_ptr<SoundMixer> {
                // master_ is read when the mixer is built, so a test that wants another master
                // level sets it before making the run. The pair 20000 and 10000 is the wave line's
                // level as found at start, which the mixer test expects back after power-down.
                auto mixer = std::make_unique<FakeSoundMixer>(std::vector<Mixer>{Card(master_, {20000, 10000})});
                if (made)
                    *made = mixer.get();
                return mixer;
            },
            arguments);
    }
    // The switch only asks for the power-down; the ticks at the end let the run reach its last
    // stage. An ASSERT that fails in here leaves this function alone and not the test, so callers
    // check the stage themselves.
    static void PowerDown(ProgramRun& run, PowerDownWay way) {
        switch (way) {
        case PowerDownWay::CloseWindow: run.Window()->close(); break;
        case PowerDownWay::PowerButton: run.Player()->Button("Power")->click(); break;
        // An empty file is enough, as its presence is the message. The one-second handler is
        // called directly, so the marker is noticed without waiting for real time to pass.
        case PowerDownWay::StopMarker: {
            QFile stop(UserFolder + "/Stop");
            ASSERT_TRUE(stop.open(QIODevice::WriteOnly));
            stop.close();
            run.Player()->Session().Timers.OneSecondTimerTimer();
            break;
        }
        // SIGTERM would by default kill the test process, so this way relies on the started run
        // handling the signal. The request shows up through the event loop, hence the polling.
        // After ten seconds the loop gives up quietly, and the caller's check of the stage reports
        // the failure.
        case PowerDownWay::TerminationSignal: {
            ::raise(SIGTERM);
            const QDeadlineTimer deadline(10000);
            while (!run.PowerDownRequested() && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            break;
        }
        }
        // The player timer ends the run at its next tick.
        Ticks(run, 5);
    }

    // The master line's level, left and right, that the next mixer is built with.
    LineLevel master_{50000, 50000};
};

TEST_F(RunOwnerTest, APlayedRunKeepsItsListHistoryViewAndAnswersWhicheverWayItEnds) {
    // All four ways share one body and must leave the same files behind, so a way that skips part
    // of the saving fails under its own trace.
    for (PowerDownWay way : {PowerDownWay::CloseWindow, PowerDownWay::PowerButton, PowerDownWay::StopMarker,
                             PowerDownWay::TerminationSignal}) {
        SCOPED_TRACE(int(way));
        // The rounds share one user folder. Without this clearing, a list, a setting or a marker
        // left by the round before could satisfy or upset the checks of this one. The database
        // needs no removal, because WriteLibrary writes it anew.
        for (const char* name : {"Restart Playlist.vrl", "PlayHistory.vlh", "Velorand.ini", "Stopped", "Started"})
            QFile::remove(UserFile(name));
        WriteLibrary();
        // Ten blank lines put "k1" on the eleventh, index 10, which is the last history slot. When
        // k0 is then played, the slots move up by one: k0 lands at index 10 and k1 at index 9, as
        // checked after the run.
        WriteUserFile("PlayHistory.vlh", QByteArray("\r\n").repeated(10) + "k1\r\n");
        // Each value given here is checked right after the start, and the checks after power-down
        // show which of them the user changed. The second digit of DialogUsers is already 0, so a
        // later change to its neighbour can be told from it.
        WriteUserFile("Velorand.ini", "[Buttons]\r\nCurrentView=5\r\nViewButtonPos=3\r\n"
                                      "[Display]\r\nAAExpanded=1\r\n[MainForm]\r\nDialogUsers=1011111111\r\n");
        {
            // The inner scope destroys the run before its files are read and before the next run
            // is made on the same folder.
            auto run = MakeRun();
            // An empty result means that the start succeeded and the run goes on; a value means
            // that the program is to end at once. The window and the player are used only after
            // this check.
            ASSERT_FALSE(run->Start().has_value()) << "the run goes on to the message loop";
            TMainForm& window = *run->Window();
            EXPECT_EQ(window.Views().CurrentView(), 5);
            EXPECT_EQ(window.Views().FirstView(), 3);
            EXPECT_TRUE(window.Pane().AAExpanded);
            EXPECT_EQ(window.Users().Text(), "1011111111");
            EXPECT_EQ(run->Player()->Session().Choice.History.Slots.back(), "k1") << "the history was read";
            EXPECT_TRUE(window.PlayerPnl()->isEnabled() && window.LibraryViewPanel()->isEnabled());

            // Item 0 stands for more than one album here: both tracks go to the play list, as the
            // count of 2 on the next line requires.
            window.Pane().AddAAItemToPlaylist(0, false);
            ASSERT_EQ(run->Player()->Session().List.Count(), 2);
            Ticks(*run, 3);
            ASSERT_EQ(run->Player()->LoadedTrackKey(), "k0");

            // The user's changes of the run, kept at power-down.
            window.Users().SwitchOff(3);
            // The click folds the tree, so AAExpanded, read as 1 at the start, has to be stored as
            // 0. The SwitchOff(3) before it counts from one: "1011111111" becomes "1001111111".
            window.Pane().ArtistHeadingClick();

            PowerDown(*run, way);
            EXPECT_EQ(run->Life().Stage(), RunStage::Ended);
            EXPECT_FALSE(window.PlayerPnl()->isEnabled()) << "no input after the power-down began";
            // The window reference stays usable here because the run object still exists; reaching
            // the last stage does not destroy it.
            EXPECT_EQ(run->Player()->Session().List.Count(), 0) << "the lists are emptied";
        }
        EXPECT_TRUE(ReadUserFile("Restart Playlist.vrl").contains("k0"));
        EXPECT_TRUE(ReadUserFile("Restart Playlist.vrl").contains("k1"));
        const QList<QByteArray> history = ReadUserFile("PlayHistory.vlh").split('\n');
        // This guards the two index accesses below. Ten blank lines, one key and the piece after
        // the last line break would give twelve parts, so a shorter result means that slots were
        // lost.
        ASSERT_GE(history.size(), 11);
        EXPECT_EQ(history[10].trimmed(), "k0");
        EXPECT_EQ(history[9].trimmed(), "k1");
        const IniFile ini(UserFile("Velorand.ini"));
        // These values are read back as text from the file itself, so they show what was stored
        // and not what a live object still remembers.
        EXPECT_EQ(ini.ReadString("Program", "ShutDownOk", {}), "1");
        EXPECT_EQ(ini.ReadString("Buttons", "CurrentView", {}), "5");
        EXPECT_EQ(ini.ReadString("Buttons", "ViewButtonPos", {}), "3");
        EXPECT_EQ(ini.ReadString("Display", "AAExpanded", {}), "0");
        EXPECT_EQ(ini.ReadString("MainForm", "DialogUsers", {}), "1001111111");

        // The next start takes it all up again.
        auto next = MakeRun();
        // The second run starts from nothing but the files the first one wrote, which proves that
        // the stored forms can be read again and not merely that they exist.
        ASSERT_FALSE(next->Start().has_value());
        EXPECT_FALSE(next->Window()->Pane().AAExpanded);
        EXPECT_EQ(next->Window()->Users().Text(), "1001111111");
        EXPECT_EQ(next->Player()->Session().Choice.History.Slots.back(), "k0");
        // The new run has played nothing yet, so the two entries can come only from the restart
        // list on disk.
        next->Player()->Button("Play")->click();
        EXPECT_EQ(next->Player()->Session().List.Count(), 2) << "Play restores the restart list";
        next->PowerBtnClick();
        Ticks(*next, 5);
        // The run must have ended before the loop goes round, as the next round deletes and
        // rewrites the files in the same folder.
        ASSERT_EQ(next->Life().Stage(), RunStage::Ended);
    }
}

// Two volumes stored under the same "0000-0000" cannot be told apart by that name. The test first
// checks that each gets a name of its own, then takes one away and checks that the other's track
// stays online and playable.
TEST_F(RunOwnerTest, AVolumeWithoutLabelOrSerialGoesOfflineWithoutTakingAnotherWithIt) {
    // The root and a RAM disk, neither with a label or serial; an earlier run stored
    // "0000-0000" for both.
    drives_.Add(DriveInfo{"/", DriveType::Fixed, "overlay", "overlay", "", 0, true, qint64(1) << 40});
    // This folder lies below "/" as well, so k1's path fits both drives added here. The name
    // expected for it further down shows that the RAM disk has to win over the root.
    const QString ram = scratch_.file("ram");
    QDir().mkpath(ram);
    drives_.Add(DriveInfo{ram, DriveType::RamDisk, "tmpfs", "tmpfs", "", 0, true, qint64(1) << 30});
    // Both records start with the same label, so the state before the start is ambiguous on
    // purpose. k1's file is written inside the RAM disk's folder and k0's outside it.
    const QStringList lines = {
        "DBV021\ta\tView Names\t" + LibraryDatabase::DefaultViewNames().join('\t') + "\tEnd\t",
        ReplaceField(Line("Ana", "Dew", "k0", WriteTone(scratch_.file("dew.wav"), 440, 3, 0.3f)), "0000-0000",
                     Field::VolLabel),
        ReplaceField(ReplaceField(Line("Bo", "Sun", "k1", WriteTone(ram + "/sun.wav", 660, 3, 0.3f)), "0000-0000",
                                  Field::VolLabel),
                     "6", Field::DrvType),
    };
    WriteUserFile("Velorand.db", (lines.join("\r\n") + "\r\n").toUtf8());
    auto run = MakeRun();
    ASSERT_FALSE(run->Start().has_value());
    LibraryDatabase& db = run->Window()->Database();
    // The row is looked up anew on every call, so the lambda shows the current value even after
    // records have changed. The key must be in the library, as there is no check for a missing
    // row.
    const auto field = [&db](const char* key, int n) { return GetField(db.Records().At(db.FindRecordByKey(key)), n); };
    // The name is built from the drive's own name and its path, "overlay" and "/" giving
    // "overlay:/". The path part keeps two drives apart when neither has a label.
    EXPECT_EQ(field("k0", Field::VolLabel), "overlay:/");
    EXPECT_EQ(field("k1", Field::VolLabel), "tmpfs:" + ram);

    ASSERT_TRUE(drives_.TakeOffline(ram));
    // The housekeeping timer looks at the volumes every seventh second.
    for (int second = 0; second < 7; ++second)
        run->Player()->Session().Timers.OneSecondTimerTimer();
    // An offline track has an empty Online field here, while an online one holds "1".
    EXPECT_EQ(field("k1", Field::Online), "");
    EXPECT_EQ(field("k0", Field::Online), "1") << "the root stays online";

    // The next play list plays the root's track.
    run->Window()->Pane().AddAAItemToPlaylist(0, false);
    // The ticks stand in for the player timer: the track is chosen and loaded there and not by
    // adding to the play list.
    Ticks(*run, 3);
    EXPECT_EQ(run->Player()->LoadedTrackKey(), "k0");
    PowerDown(*run, PowerDownWay::PowerButton);
    ASSERT_EQ(run->Life().Stage(), RunStage::Ended);
    // The tabs on both sides make the match a whole field, so a path that happens to contain the
    // same text does not count.
    EXPECT_TRUE(ReadUserFile("Velorand.db").contains("\toverlay:/\t")) << "the new names are kept";
}

// Runs whose tracks lie on a CD ("CD1"), cached on a local drive of their own.
class CacheRunTest : public RunOwnerTest {
protected:
    // The CD and the cache disk are folders below the scratch folder that the drive table presents
    // as drives. cache_folder_ is joined to bare keys such as "k0" throughout the tests, so it has
    // to end with a separator.
    CacheRunTest() {
        drives_.Add(scratch_.file("cd"), DriveType::CdRom, "CD1");
        drives_.Add(scratch_.file("cachedisk"), DriveType::Fixed, "cache");
        QDir().mkpath(scratch_.file("cachedisk"));
        cache_folder_ = CacheFolderOnDrive(scratch_.file("cachedisk"));
    }
    // A test that stops early may leave the pacer holding a copy, and the wait hook still refers
    // to this object. Both are undone here, while the members they use are still alive.
    ~CacheRunTest() override {
        pacer_.Release();
        SetWaitStepHook({});
    }
    // Tracks k0 and k1 on the CD, and the [Cache] keys given; k1 may have a copy of 1000 bytes.
    void WriteCdLibrary(const QString& cache_keys, bool k1_cached = false) {
        // The CD folder is made here and not in the constructor. cache_keys is pasted in behind
        // the fixed [Cache] lines, so every key in it needs its own line end; an empty string adds
        // nothing.
        QDir().mkpath(scratch_.file("cd"));
        QStringList lines = {"DBV021\ta\tView Names\t" + LibraryDatabase::DefaultViewNames().join('\t') + "\tEnd\t"};
        for (const char* key : {"k0", "k1"}) {
            const QString path = WriteTone(scratch_.file(QString("cd/%1.wav").arg(key)), 440, 3, 0.3f);
            // The key doubles as the title, and the label "CD1" is the one the drive table gives
            // to the CD drive, which is how the records are tied to it.
            lines << ReplaceField(TrackLine(key, key, path, QString(32, '1'), "CD1"), "5", Field::DrvType);
            // Only the record claims the copy: a date and a size of 1000 are entered, and no file
            // is made in the cache folder. That is enough for tests that look at how recorded
            // copies are counted or skipped.
            if (k1_cached && QString(key) == "k1")
                lines.last() =
                    ReplaceField(ReplaceField(lines.last(), "1234567890", Field::CacheDt), "1000", Field::CacheFs);
        }
        WriteUserFile("Velorand.db", (lines.join("\r\n") + "\r\n").toUtf8());
        WriteUserFile("Velorand.ini", ("[Cache]\r\nCacheRemovable=1\r\nCacheDrive=" + scratch_.file("cachedisk") +
                                       "\r\n" + cache_keys)
                                          .toUtf8());
    }
    // A started run whose timers the test drives itself: waits for the copy thread
    // process events, and a timer firing there would do the test's next step.
    std::unique_ptr<ProgramRun> StartDriven() {
        // A null result means that the start ended the program. Callers assert on the pointer
        // before they use it.
        auto run = MakeRun();
        if (run->Start().has_value())
            return nullptr;
        // Both timers are stopped after the start, since Start needs them in their usual state.
        // From here on time passes for the run only when a test calls Ticks or a handler, so each
        // step can be checked before the next one begins.
        run->Player()->Session().Timers.HiTimer().stop();
        run->Player()->Session().Timers.OneSecondTimer().stop();
        // Only an online track is pre-cached: the start must have found the CD by its label.
        for (const char* key : {"k0", "k1"})
            EXPECT_EQ(RecordField(*run, key, Field::Online).toStdString(), "1") << key << " is online after the start";
        return run;
    }
    static TrackCache& Cache(ProgramRun& run) { return run.Player()->Cache().Cache(); }
    // A missing key gives "(none)", so a comparison fails with a readable value where a negative
    // row would otherwise be used as an index.
    static QString RecordField(ProgramRun& run, const QString& key, int n) {
        LibraryDatabase& db = run.Window()->Database();
        const int row = db.FindRecordByKey(key);
        return row < 0 ? QString("(none)") : GetField(db.Records().At(row), n);
    }
    // The waits of the run's user-interface thread end as soon as the copy has.
    void WaitStepsEndWithTheCopy(ProgramRun& run) {
        // The hook takes the place of the real pause: it notes the length asked for, then
        // processes events until the copy is no longer running. Once the copy has ended, further
        // steps return at once. It holds a reference to the run, so it must be replaced or cleared
        // before another run takes over.
        SetWaitStepHook([&run, this](int ms) {
            wait_steps_ << ms;
            // The 30 seconds are a bound for a copy that hangs; a normal copy ends the wait as
            // soon as its state changes.
            EXPECT_TRUE(QTest::qWaitFor([&run] { return Cache(run).CopyState() != CopyRunning; }, 30000));
        });
    }

    // pacer_ is declared before scoped_pacer_, which refers to it. Members are destroyed in
    // reverse order, so the pacer is taken out of use before it goes away.
    HeldPacer pacer_;
    ScopedBlockPacer scoped_pacer_{pacer_};
    QString cache_folder_;
    // The lengths in milliseconds of the pauses asked for, in order. Tests read from it whether
    // the user-interface thread waited, and for how long.
    QList<int> wait_steps_;
};

TEST_F(CacheRunTest, ACdTrackIsCopiedBeforeItPlaysAndThenPlaysWithoutTheCd) {
    WriteCdLibrary("CacheSync=1\r\n");
    // A copy of k1 from an earlier run: the start's synchronisation records it.
    QDir().mkpath(cache_folder_);
    // k1's copy exists as a file while its record knows nothing of it, which is the difference the
    // synchronisation at the start has to settle. k0 has neither, so its copy must come from
    // playing it.
    QFile::copy(scratch_.file("cd/k1.wav"), cache_folder_ + "k1");
    auto run = StartDriven();
    ASSERT_TRUE(run);
    WaitStepsEndWithTheCopy(*run);
    // The recorded size is compared with the file itself, so the expectation holds whatever length
    // WriteTone gives the tone.
    EXPECT_EQ(RecordField(*run, "k1", Field::CacheFs), QString::number(QFileInfo(cache_folder_ + "k1").size()));
    EXPECT_TRUE(RecordField(*run, "k0", Field::CacheDt).isEmpty());

    run->Window()->Pane().AddAAItemToPlaylist(0, false);
    Ticks(*run, 3);
    TrackLoader& loader = run->Player()->Session().Loader;
    ASSERT_EQ(loader.LoadedTrackKey, "k0");
    EXPECT_EQ(loader.CachedPlayPath, cache_folder_ + "k0") << "it plays from the copy";
    // The whole contents are compared, because a copy cut short or started twice could still exist
    // under the right name.
    QFile source(scratch_.file("cd/k0.wav")), copy(cache_folder_ + "k0");
    ASSERT_TRUE(source.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), source.readAll());
    EXPECT_EQ(RecordField(*run, "k0", Field::CacheFs), QString::number(source.size()));
    EXPECT_FALSE(RecordField(*run, "k0", Field::CacheDt).isEmpty());
    // The copy was made inside the ticks above, with the user-interface thread pausing through the
    // hook. An empty list here would mean that the player went on without waiting.
    ASSERT_GE(wait_steps_.size(), 6) << "the player waited for the copy";
    EXPECT_TRUE(run->Player()->Output().IsInWaveDev(DeckOutput::Started));

    // Stopped, the copy counts as just played.
    const QDateTime long_ago(QDate(2020, 1, 1), QTime(0, 0));
    // The copy is closed before its file time is changed, so the handle opened for the comparison
    // cannot get in the way.
    copy.close();
    ASSERT_EQ(SetFileAge(cache_folder_ + "k0", PackFileDateTime(long_ago)), 0);
    // The file's age and the recorded date are both set back to 2020, so the stop has two old
    // values to renew. Left as they were, both could already be from today and a missing update
    // would not show.
    run->Window()->Database().SetRecordField(run->Window()->Database().FindRecordByKey("k0"),
                                             QString::number(PackFileDateTime(long_ago)), Field::CacheDt);
    run->Player()->Button("Stop")->click();
    Ticks(*run, 2);
    // A margin of one day keeps rounding in the stored file time from deciding the result.
    EXPECT_GT(QFileInfo(cache_folder_ + "k0").lastModified(), long_ago.addDays(1));
    EXPECT_NE(RecordField(*run, "k0", Field::CacheDt), QString::number(PackFileDateTime(long_ago)));

    // Without the CD it still plays, from the copy.
    ASSERT_TRUE(drives_.TakeOffline(scratch_.file("cd")));
    run->Player()->PlayTrackNow(run->Window()->Database().FindRecordByKey("k0"));
    // TakeOffline changes the drive table while the file in the cd folder stays on disk. The path
    // the loader reports therefore matters as much as the fact that sound is coming out.
    Ticks(*run, 3);
    EXPECT_EQ(loader.LoadedTrackKey, "k0");
    EXPECT_EQ(loader.CachedPlayPath, cache_folder_ + "k0");
    EXPECT_TRUE(run->Player()->Output().IsInWaveDev(DeckOutput::Started));
    run->PowerBtnClick();
    Ticks(*run, 5);
    EXPECT_EQ(run->Life().Stage(), RunStage::Ended);
}

// Answers every modal window of the run with its first button, keeping the texts it showed.
class ModalTexts {
public:
    // One entry for each window shown, holding its non-empty label texts joined with '|'. It is
    // declared before answer_, whose handler writes to it.
    QStringList texts;

private:
    // The handler keeps a pointer to this object, so a ModalTexts has to stay where it was made
    // and outlive the windows it answers.
    EveryModalAnswer answer_{[this](QWidget* modal) {
        QStringList shown;
        for (const QLabel* label : modal->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                shown << label->text();
        texts << shown.join('|');
        for (QPushButton* button : modal->findChildren<QPushButton*>())
            if (button->isVisible()) {
                // It returns straight after the click, which may close the window and with it the
                // remaining buttons of the list.
                button->click();
                return;
            }
        // A window without a visible button is closed, as its modal loop would otherwise keep the
        // test waiting.
        modal->close();
    }};
};

TEST_F(CacheRunTest, ACacheFolderThatCannotBeMadeIsNamedOnceAndTheTracksPlayFromTheCd) {
    WriteCdLibrary("");
    // No one, root included, can make a folder below a regular file.
    const QString blocked = scratch_.file("blocked");
    {
        // The scope closes the file, so the byte is on disk before the run tries to make a folder
        // beneath it.
        QFile file(blocked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    drives_.Add(blocked, DriveType::Fixed, "blocked");
    // This overrides the cache drive that WriteCdLibrary has just stored, so it has to come after
    // that call and before the run reads its settings.
    IniFile(UserFile("Velorand.ini")).WriteString("Cache", "CacheDrive", blocked);
    // The answerer is in place before the run starts, because a modal window shown without one
    // would block the test inside its own event loop.
    ModalTexts modal;
    auto run = StartDriven();
    ASSERT_TRUE(run);
    run->Window()->Pane().AddAAItemToPlaylist(0, false);
    Ticks(*run, 3);
    TrackLoader& loader = run->Player()->Session().Loader;
    ASSERT_EQ(loader.LoadedTrackKey, "k0");
    EXPECT_TRUE(loader.CachedPlayPath.isEmpty()) << "it plays from the CD";
    EXPECT_TRUE(run->Player()->Output().IsInWaveDev(DeckOutput::Started));
    // The second track meets the same failure. Its purpose is the count below: one window text and
    // one log line after two failed attempts.
    run->Player()->PlayTrackNow(run->Window()->Database().FindRecordByKey("k1"));
    Ticks(*run, 3);
    EXPECT_EQ(loader.LoadedTrackKey, "k1");
    EXPECT_TRUE(RecordField(*run, "k1", Field::CacheDt).isEmpty());
    // "Not a directory" is the system's text for making a folder under a regular file. The
    // expected message is put together by the same function the program uses, so rewording it does
    // not break the test.
    const QString text = CacheFolderFailureText(CacheFolderOnDrive(blocked), "Not a directory");
    EXPECT_EQ(modal.texts, QStringList{text}) << "named once, however many tracks are not cached";
    EXPECT_EQ(ReadTextLines(EventLogPath).filter(text).size(), 1);
    run->PowerBtnClick();
    Ticks(*run, 5);
    EXPECT_EQ(run->Life().Stage(), RunStage::Ended);
}

TEST_F(CacheRunTest, TheHousekeepingTimerPreCachesAPlayListTrackAndRecordsTheFinishedCopy) {
    WriteCdLibrary("PreCache=1\r\n");
    auto run = StartDriven();
    ASSERT_TRUE(run);
    run->Window()->Pane().AddAAItemToPlaylist(0, false);
    PlayerTimers& timers = run->Player()->Session().Timers;
    // The hold comes before the tick, so the copy thread stops at its first pause and the test can
    // look at a copy that is surely unfinished.
    pacer_.Hold();
    // A single housekeeping tick has to start the copy. Ticks is not used here, as it would also
    // let the player load the track.
    timers.OneSecondTimerTimer();
    ASSERT_TRUE(pacer_.WaitUntilHeld()) << "the background copy started; copy state " << Cache(*run).CopyState()
                                        << ", pre-cache asked " << Cache(*run).PreCacheRequested() << ", countdown "
                                        << run->Player()->Session().State.CacheIdleCountdown << ", online "
                                        << RecordField(*run, "k0", Field::Online).toStdString() << ", pauses "
                                        << pacer_.Pauses().size();
    EXPECT_TRUE(run->Player()->LoadedTrackKey().isEmpty()) << "nothing plays";
    pacer_.Release();
    // The copy works in another thread, so the test waits for its state and not for a fixed time.
    ASSERT_TRUE(QTest::qWaitFor([&run] { return Cache(*run).CopyState() != CopyRunning; }, 30000));
    EXPECT_EQ(Cache(*run).CopyState(), CopyIdle);
    EXPECT_TRUE(RecordField(*run, "k0", Field::CacheDt).isEmpty()) << "recorded only by the housekeeping timer";
    EXPECT_TRUE(QFileInfo::exists(cache_folder_ + "k0"));

    // The pacer holds again before the next tick, because that one tick does two things: it
    // records k0's finished copy and starts the copy of k1. Without the hold, k1 could be finished
    // before the checks are made.
    pacer_.Hold();
    timers.OneSecondTimerTimer();
    EXPECT_FALSE(RecordField(*run, "k0", Field::CacheDt).isEmpty());
    EXPECT_EQ(RecordField(*run, "k0", Field::CacheFs), QString::number(QFileInfo(scratch_.file("cd/k0.wav")).size()));
    const PlayList& list = run->Player()->Session().List;
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Entries()[0].image, OnlineCachedIcon) << "the play list shows the copy";
    EXPECT_TRUE(pacer_.WaitUntilHeld()) << "that tick went on to copy the next line";
    pacer_.Release();
    // The second copy is let through to its end, so the power-down that follows has no running
    // copy to wait for.
    ASSERT_TRUE(QTest::qWaitFor([&run] { return Cache(*run).CopyState() != CopyRunning; }, 30000));
    run->PowerBtnClick();
    Ticks(*run, 5);
}

TEST_F(CacheRunTest, PowerDownWaitsForARunningCopyWithinItsBound) {
    // The first round has a copy that notices its cancel, the second one that does not. Power-down
    // has to come to an end in both, with the partial file gone.
    for (bool stuck : {false, true}) {
        SCOPED_TRACE(stuck ? "a copy stuck on its medium" : "the copy sees its cancel");
        QDir(cache_folder_).removeRecursively();
        wait_steps_.clear();
        // k1 is recorded as cached already, which leaves k0 as the one track to copy. The copy
        // held below is therefore known.
        WriteCdLibrary("PreCache=1\r\n", true);
        auto run = StartDriven();
        ASSERT_TRUE(run);
        // The sum is k1's recorded 1000 bytes plus the overhead added for one copy. It comes from
        // the records, since no file for k1 exists.
        EXPECT_EQ(Cache(*run).CacheUsed, 1000 + CacheCopyOverhead) << "the library's copies count from the start";
        pacer_.Hold();
        // With true, the pacer keeps holding the copy even after it has been told to stop, like a
        // read that does not return.
        pacer_.IgnoreStop(stuck);
        run->Window()->Pane().AddAAItemToPlaylist(0, false);
        run->Player()->Session().Timers.OneSecondTimerTimer();
        ASSERT_TRUE(pacer_.WaitUntilHeld());
        // In the stuck round the hook just notes each step and returns, so the whole bound is used
        // up without any real waiting. In the other round the first step lets the copy finish.
        if (stuck)
            SetWaitStepHook([this](int ms) { wait_steps_ << ms; });
        else
            WaitStepsEndWithTheCopy(*run);

        // The wait for the copy happens inside this call, so the steps it took can be read as soon
        // as it returns.
        run->PowerBtnClick();
        if (stuck) {
            // The steps are added up, so the check depends on the total bound and not on how it is
            // divided.
            int waited = 0;
            for (int ms : wait_steps_)
                waited += ms;
            EXPECT_EQ(waited, PowerDownCopyWaitLimitMs) << "the power-down went on after its bound";
            EXPECT_EQ(Cache(*run).CopyState(), CopyRunning);
            // The copy is still held at this point although the power-down has moved on. Once
            // released it sees its cancel, and the checks shared by both rounds apply.
            pacer_.Release();
            ASSERT_TRUE(QTest::qWaitFor([&run] { return Cache(*run).CopyState() != CopyRunning; }, 30000));
        } else {
            // Two steps of 500 ms are far below the bound used up in the stuck round, which shows
            // that the wait stops with the copy and does not run its full length.
            EXPECT_THAT(wait_steps_, testing::ElementsAre(500, 500)) << "one wait: the copy ended at its cancel";
        }
        EXPECT_EQ(Cache(*run).CopyState(), CopyCancelled);
        EXPECT_TRUE(QDir(cache_folder_).isEmpty()) << "the partial copy is deleted";
        Ticks(*run, 5);
        EXPECT_EQ(run->Life().Stage(), RunStage::Ended);
        pacer_.Release();
        pacer_.IgnoreStop(false);
        // The hook may hold a reference to this round's run, which is destroyed at the closing
        // brace, so it is cleared first. The pacer is put back as well, for the next round's copy.
        SetWaitStepHook({});
    }
}

TEST_F(RunOwnerTest, OpeningTheDatabaseBringsTheOnlineStateUpToDate) {
    WriteLibrary();
    // Recorded offline; its drive is mounted now.
    QByteArray db = ReadUserFile("Velorand.db");
    // The pattern covers the neighbouring fields, so that just the online flag changes from 1 to
    // 0. It has to match the fields as WriteLibrary writes them, because a replace that finds
    // nothing would leave the tracks online from the beginning.
    WriteUserFile("Velorand.db", db.replace("\t1\t3000\t1\t", "\t1\t3000\t0\t"));
    auto run = MakeRun();
    ASSERT_FALSE(run->Start().has_value());
    const LibraryRecords& records = run->Window()->Database().Records();
    ASSERT_EQ(records.Count(), 2);
    // Both rows are checked, as the update has to reach every record and not just the first one on
    // the drive.
    for (int row = 0; row < records.Count(); ++row)
        EXPECT_EQ(records.GetField(row, Field::Online), "1") << "row " << row;
    EXPECT_FALSE(run->Player()->Volumes().VolumeList.isEmpty());
    EXPECT_TRUE(run->Player()->Volumes().PolledDrives.contains("/"));
    run->PowerBtnClick();
    Ticks(*run, 5);
    // The list of polled drives is written at power-down, so it is read from the file after the
    // run has ended.
    EXPECT_TRUE(IniFile(UserFile("Velorand.ini")).ReadString("OfflineTracks", "DriveList", {}).contains("/"));
}

TEST_F(RunOwnerTest, MixerLevelsAreSetAtStartAndPutBackAtPowerDown) {
    // The stored master setting is 9000 in all three cases. In the first, 8000 is raised to 16384
    // and stays there. In the second, the setting is raised to the same floor and 50000 returns at
    // the end. In the third, the box keeps the master out of it altogether.
    const struct {
        const char* name;
        int master_at_start;
        bool disable_master_setup;
        int master_after_start;
        int master_after_power_down;
    } cases[] = {
        {"master below 16384 is always raised", 8000, true, 16384, 16384},
        {"master set from the setting and put back", 50000, false, 16384, 50000},
        {"master left alone when the box is ticked", 50000, true, 50000, 50000},
    };
    WriteLibrary();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(UserFile("Velorand.ini"));
        WriteUserFile("Velorand.ini", QStringLiteral("[Volume]\r\nWinMasterVol=9000\r\nWinWavVol=45000\r\n"
                                                     "DisableMVSetup=%1\r\n")
                                          .arg(c.disable_master_setup ? 1 : 0)
                                          .toUtf8());
        // This has to be set before the run is made, as the factory passes it to the fake mixer.
        master_ = {c.master_at_start, c.master_at_start};
        FakeSoundMixer* mixer = nullptr;
        auto run = MakeRun(&mixer);
        ASSERT_FALSE(run->Start().has_value());
        ASSERT_NE(mixer, nullptr);
        // The mixer's report reaches the player as a posted event. It is delivered here, before
        // the slider is looked at.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(mixer->Level(kSpeakers, SoundMixer::kDestinationControl)->left, c.master_after_start);
        // The setting gives the left side, 45000. The right side keeps the balance found at start,
        // 20000 to 10000, which is two to one and makes 22500.
        EXPECT_EQ(*mixer->Level(kSpeakers, kWaveLine), (LineLevel{45000, 22500}));
        EXPECT_EQ(run->Player()->MasterVolumeSldr()->value(), 45000) << "the mixer's report moved the slider";

        // The user's level is stored; the levels found at start are put back.
        run->Player()->MasterVolumeSldr()->setValue(30000);
        // Moving the slider sets the level; letting go of the mouse is a step of its own, which
        // setValue does not bring about.
        run->Player()->Volume().MasterVolumeSldrMouseUp();
        run->PowerBtnClick();
        Ticks(*run, 5);
        ASSERT_EQ(run->Life().Stage(), RunStage::Ended);
        // The mixer can still be asked after the last stage, because the run that owns it is alive
        // until the end of the round.
        EXPECT_EQ(mixer->Level(kSpeakers, SoundMixer::kDestinationControl)->left, c.master_after_power_down);
        EXPECT_EQ(*mixer->Level(kSpeakers, kWaveLine), (LineLevel{20000, 10000}));
        const IniFile ini(UserFile("Velorand.ini"));
        // The slider's 30000 is stored as the wave volume and not as the master. The stored master
        // is 16384 in all three cases, so the 9000 read at the start has been replaced even where
        // the mixer was left alone.
        EXPECT_EQ(ini.ReadString("Volume", "WinWavVol", {}), "30000");
        EXPECT_EQ(ini.ReadString("Volume", "WinMasterVol", {}), "16384");
    }
}

TEST_F(RunOwnerTest, PowerDownDuringPlayStopsTheOutputAndDropsUnsavedEdits) {
    WriteLibrary();
    auto run = MakeRun();
    ASSERT_FALSE(run->Start().has_value());
    run->Window()->Pane().AddAAItemToPlaylist(0, false);
    Ticks(*run, 3);
    PlayerSession& session = run->Player()->Session();
    ASSERT_TRUE(run->Player()->Output().IsInWaveDev(DeckOutput::Started));
    // The flags are set by hand to stand for edits begun and not saved. Either could keep the
    // track's end from being handled, so power-down has to drop them.
    session.State.TrackEndsEditing = true;
    session.State.PresetsUnsaved = true;

    run->PowerBtnClick();
    // The sound stops within the click itself, before any further tick; the end of the run comes
    // later, from the timer.
    EXPECT_FALSE(run->Player()->Output().IsInWaveDev(DeckOutput::Started));
    EXPECT_TRUE(run->PowerDownRequested()) << "the player timer ends the run";
    Ticks(*run, 2);
    EXPECT_EQ(run->Life().Stage(), RunStage::Ended)
        << "an unsaved edit would hold the player timer at the end of the track for ever";
}

TEST_F(RunOwnerTest, TheWindowsControlsReachTheRun) {
    WriteLibrary();
    auto run = MakeRun();
    ASSERT_FALSE(run->Start().has_value());
    TMainForm& window = *run->Window();
    WindowPlayer& player = *run->Player();
    PlayerTimers& timers = player.Session().Timers;

    // A held view-bar scroll button steps once, then repeats with the player timer.
    window.resize(300, window.height());
    // The bar is laid out again for the narrow window, so that not all view buttons fit and there
    // is something to scroll to.
    window.ViewBarControl()->SetupViewBtnPnl();
    const int first = window.Views().FirstView();
    QTest::mousePress(window.ViewBarControl()->ScrollViewsLeftBtn(), Qt::LeftButton);
    // The press makes one step. The eight ticks have to add at least one more, hence the
    // comparison with first + 1. The button named "Left" raises the number of the first view
    // shown.
    for (int i = 0; i < 8; ++i)
        timers.HiTimerTimer();
    QTest::mouseRelease(window.ViewBarControl()->ScrollViewsLeftBtn(), Qt::LeftButton);
    EXPECT_GT(window.Views().FirstView(), first + 1) << "the held button repeated";

    // The cross-fade switch and the temporary message's click, which acts as Play.
    const bool cross_fade = run->Settings().Buttons.CrossFade;
    player.Button("XFade")->click();
    // The test compares with the value before the click and not with a fixed one, so it holds for
    // either default of the switch.
    EXPECT_NE(run->Settings().Buttons.CrossFade, cross_fade);
    EXPECT_EQ(player.Button("XFade")->isChecked(), run->Settings().Buttons.CrossFade);
    window.Pane().AddAAItemToPlaylist(0, false);
    player.Button("Stop")->click();
    timers.HiTimerTimer();
    // The player has a list but no loaded track, so a track found loaded after the click on the
    // message can only have come from that click.
    ASSERT_TRUE(player.LoadedTrackKey().isEmpty());
    ShowTempMessage("Hello", 5, 0, MsgAlign::Centre, InfoMsg);
    QTest::mouseClick(window.TempMsgPnl(), Qt::LeftButton);
    timers.HiTimerTimer();
    EXPECT_FALSE(player.LoadedTrackKey().isEmpty()) << "the click played";

    // A maintenance button whose window is not built is disabled, not inert.
    EXPECT_FALSE(window.MaintBtnsPnl()->Button("LaunchRipperBtn")->isEnabled());
    EXPECT_TRUE(window.MaintBtnsPnl()->Button("Mp3ToWavBtn")->isEnabled());

    // A view button brings the online state up to date: the drive went away.
    player.Button("Stop")->click();
    // The tracks' files remain on disk; just the drive table says that "/" is not ready. The view
    // button has to ask the drives again for this to show.
    drives_.SetReady("/", false);
    QTest::mouseClick(window.ViewBarControl()->ViewButton(0), Qt::LeftButton);
    ASSERT_EQ(window.Database().Records().Count(), 2);
    EXPECT_NE(window.Database().Records().GetField(0, Field::Online), "1") << "offline";
}

// Clicks the button of that caption on a message dialog.
void Answer(QWidget* modal, const QString& caption) {
    // The caption must match exactly, with its '&' for the shortcut key, as in "&Yes". If no
    // visible button fits, the test fails and the window is closed, so that the call which opened
    // it can return.
    for (QPushButton* button : modal->findChildren<QPushButton*>())
        if (button->text() == caption && button->isVisible()) {
            button->click();
            return;
        }
    ADD_FAILURE() << "no button " << caption.toStdString();
    modal->close();
}

TEST_F(RunOwnerTest, TheDatabaseUtilitiesReachTheLiveLibraryItsBackupsAndTheExport) {
    WriteUserFile("Velorand.db", SmallLibraryFile());
    // The export's file dialog is expected to open in this folder, so it exists before the run
    // starts.
    QDir().mkpath(scratch_.file("Desktop"));
    auto run = MakeRun();
    ASSERT_FALSE(run->Start().has_value());
    TMainForm& window = *run->Window();
    LibraryDatabase& db = window.Database();
    QPushButton* button = window.MaintBtnsPnl()->Button("DBUtilityBtn");
    ASSERT_TRUE(button->isEnabled());

    bool shown = false;
    // The answer is set up before the button is clicked, because the click does not return until
    // the window closes; all the steps in this handler run inside it. An ASSERT that fails here
    // leaves just the handler, which is why shown is checked afterwards.
    ModalAnswer utilities([&](QWidget* modal) {
        auto* form = dynamic_cast<TDBUtilitiesForm*>(modal);
        ASSERT_NE(form, nullptr);
        shown = true;
        QAbstractItemModel& sheet = *form->DBView()->model();
        ASSERT_EQ(sheet.rowCount(), 5);
        EXPECT_EQ(form->VolumeListView()->topLevelItemCount(), 2);
        // The sheet has to be opened for editing before setData is accepted, and an edit reaches
        // the library through Update.
        form->Button("Allow Edit")->click();
        EXPECT_TRUE(sheet.setData(sheet.index(1, 7), "Dew Drop"));
        form->Button("Update")->click();
        EXPECT_EQ(db.Records().GetField(db.FindRecordByKey("k1"), Field::Track), "Dew Drop");

        form->Button("Backup")->click();
        ASSERT_EQ(form->BackupListView()->count(), 1);
        // This second edit comes after the backup was made, so restoring has a difference to undo:
        // "Gone" has to turn back into "Dew Drop".
        EXPECT_TRUE(sheet.setData(sheet.index(1, 7), "Gone"));
        form->Button("Update")->click();
        EXPECT_EQ(db.Records().GetField(db.FindRecordByKey("k1"), Field::Track), "Gone");
        form->BackupListView()->setCurrentRow(0);
        {
            // The answer to the question lives in its own block, so it is finished before the one
            // for the export window is set up.
            ModalAnswer yes([](QWidget* question) { Answer(question, "&Yes"); });
            form->Button("Restore")->click();
            EXPECT_TRUE(yes.Seen());
        }
        EXPECT_EQ(db.Records().GetField(db.FindRecordByKey("k1"), Field::Track), "Dew Drop");
        // The open sheet is checked besides the library, since the restore replaces the records
        // underneath it.
        EXPECT_EQ(sheet.data(sheet.index(1, 7), Qt::DisplayRole).toString(), "Dew Drop");

        ModalAnswer export_window([&](QWidget* export_modal) {
            auto* exporter = dynamic_cast<TExportDBForm*>(export_modal);
            ASSERT_NE(exporter, nullptr);
            // Row 5 of the available fields is the track title, as the exported heading "Track"
            // confirms.
            exporter->AvailableFields()->setCurrentRow(5);
            exporter->Button("Add >>")->click();
            ModalAnswer save_as([&](QWidget* dialog) {
                auto* chooser = qobject_cast<QFileDialog*>(dialog);
                ASSERT_NE(chooser, nullptr);
                EXPECT_EQ(chooser->directory().absolutePath(), QDir(scratch_.file("Desktop")).absolutePath());
                // QFileDialog declares accept as protected, while it is public in QDialog. The
                // call through the base class still reaches the dialog's own version, as the
                // function is virtual.
                static_cast<QDialog*>(chooser)->accept();
            });
            exporter->Button("Export")->click();
            EXPECT_TRUE(save_as.Seen());
            exporter->Button("Close")->click();
        });
        form->Button("Export DB")->click();
        EXPECT_TRUE(export_window.Seen());
        form->Button("Close")->click();
    });
    button->click();
    EXPECT_TRUE(shown);
    QFile exported(scratch_.file("Desktop/Velorand DB.txt"));
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    // Each line ends its one field with a tab. The restored "Dew Drop" is among the five titles,
    // so the export reads the library as it stands after the restore.
    EXPECT_EQ(exported.readAll(), "Track\t\r\nDawn\t\r\nDew Drop\t\r\nMoon\t\r\nNoon\t\r\nRise\t\r\n");
    EXPECT_EQ(ReadUserFile("ExportList.vle"), "Track\t4\t\r\n");

    // The saved database holds the restored edit.
    run->PowerBtnClick();
    Ticks(*run, 5);
    ASSERT_EQ(run->Life().Stage(), RunStage::Ended);
    EXPECT_TRUE(ReadUserFile("Velorand.db").contains("\tDew Drop\t"));
    EXPECT_FALSE(ReadUserFile("Velorand.db").contains("\tGone\t"));
}

TEST_F(RunOwnerTest, ARightClickOnAnAlbumOpensTheEditorWhoseChangesAreSaved) {
    WriteUserFile("Velorand.db", SmallLibraryFile());
    WriteUserFile("Velorand.ini", "[MainForm]\r\nDialogUsers=1111111111\r\n");
    auto run = MakeRun();
    ASSERT_FALSE(run->Start().has_value());
    TMainForm& window = *run->Window();
    LibraryDatabase& db = window.Database();
    // A negative result means that no such node exists. The window title checked below confirms
    // that this one is the album "Morning".
    const int node = window.Pane().Tree().Find(1, 0);
    ASSERT_GE(node, 0);
    bool shown = false;
    ModalAnswer editor([&](QWidget* modal) {
        auto* form = dynamic_cast<TAAEditForm*>(modal);
        ASSERT_NE(form, nullptr);
        shown = true;
        EXPECT_EQ(form->windowTitle(), "DB Info for Album : Morning");
        form->AAlbEdit()->setText("Daybreak");
        form->YearEdit()->setText("2000");
        // Apply asks a question before it changes anything, so the answer to it has to be waiting
        // before the click.
        ModalAnswer yes([](QWidget* question) { Answer(question, "&Yes"); });
        form->Button("Apply")->click();
        EXPECT_TRUE(yes.Seen());
        form->Button("Quit / Close")->click();
    });
    window.Pane().TreeRightClick(node, false);
    EXPECT_TRUE(shown);
    QFile log(EventLogPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Creating AAEditForm"));
    // Album and year are looked up on two different tracks, k0 and k1, which shows that the edit
    // went to the whole album.
    EXPECT_EQ(db.Records().GetField(db.FindRecordByKey("k0"), Field::Album), "Daybreak");
    EXPECT_EQ(db.Records().GetField(db.FindRecordByKey("k1"), Field::Year), "2000");
    run->PowerBtnClick();
    Ticks(*run, 5);
    ASSERT_EQ(run->Life().Stage(), RunStage::Ended);
    EXPECT_TRUE(ReadUserFile("Velorand.db").contains("\tDaybreak\t"));
}

TEST_F(RunOwnerTest, TheMusicSearchButtonAddsMusicToTheRunningLibraryAndTheTreeShowsIt) {
    // A new user: no library yet, two albums in a music folder.
    const QString music = scratch_.file("Music");
    // The two folders have an artist and an album level each, and the files are of different
    // kinds, so one search has to handle both WAV and MP3.
    scratch_.write("Music/Ana/Morning/01 Dew.wav", fixtures::SilentWav());
    scratch_.write("Music/Bo/Noon/01 Sun.mp3", fixtures::Mp3Frames());
    auto run = MakeRun();
    ASSERT_FALSE(run->Start().has_value());
    TMainForm& window = *run->Window();
    QPushButton* search = window.MaintBtnsPnl()->Button("MP3SearchBtn");
    ASSERT_TRUE(search->isEnabled());

    // The flag can be seen just while the window is open, so it is noted inside the handler and
    // judged after the window has closed.
    bool scan_marked = false;
    ModalAnswer answer([&](QWidget* modal) {
        auto* form = dynamic_cast<TSearchPathsForm*>(modal);
        ASSERT_NE(form, nullptr);
        scan_marked = ScanRunning;
        // The order matters: the folder is selected, then added to the list, then the list is
        // searched. Closing the window lets the click that opened it return.
        ASSERT_TRUE(form->SelectFolder(music));
        form->AddBtn->click();
        form->SearchBtn->click();
        form->CloseBtn->click();
    });
    search->click();
    ASSERT_TRUE(answer.Seen());
    EXPECT_TRUE(scan_marked) << "the timers skip their work while the window shows";
    EXPECT_FALSE(ScanRunning);
    EXPECT_EQ(window.Database().Records().Count(), 2);
    QStringList artists;
    // Level 0 nodes are the artists in this view; the nodes below them are passed over.
    for (int i = 0; i < window.Pane().Tree().Count(); ++i)
        if (window.Pane().GetNodeData(i).level == 0)
            artists << window.Pane().GetNodeData(i).caption;
    EXPECT_EQ(artists, QStringList({"Ana", "Bo"}));
    // The chosen folder is kept in a file of its own, as one line with a leading 1 and a closing
    // tab, so that it can be offered again.
    EXPECT_EQ(ReadUserFile("SearchPaths.txt"), ("1\t" + music + "\t\r\n").toUtf8());
    EXPECT_TRUE(QString::fromUtf8(ReadUserFile("EventLog.txt")).contains("Creating SearchPathsForm"));
}

TEST_F(RunOwnerTest, TheFilterWindowsBoxesChangeTheRunningView) {
    WriteLibrary();
    auto run = MakeRun();
    ASSERT_FALSE(run->Start().has_value());
    TMainForm& window = *run->Window();
    ASSERT_TRUE(window.FilterBtn()->isEnabled());
    // Both tracks are counted before the filter is set, so the 1 further down is the filter's
    // doing.
    ASSERT_EQ(window.Pane().Stats().tracks, 2);

    ModalAnswer answer([&](QWidget* modal) {
        auto* form = dynamic_cast<TFilterForm*>(modal);
        ASSERT_NE(form, nullptr);
        // The player's hot keys reach the player from the window.
        QTest::keyClick(form->Words, Qt::Key_F12);
        // "sun" in small letters has to find the title "Sun", which leaves one of the two tracks
        // in the view.
        form->Words->setText("sun");
        form->FilterViewBtn->click();
    });
    window.FilterBtn()->click();
    ASSERT_TRUE(answer.Seen());
    // F12 was typed into the window's edit box and not into the main window, yet the player is
    // muted.
    EXPECT_TRUE(run->Player()->Volume().Muted);
    EXPECT_TRUE(LibraryFilter.FilterOn);
    EXPECT_TRUE(window.FilterOnOffBtn()->isChecked());
    EXPECT_EQ(window.Pane().Stats().tracks, 1);
    // The filter is global and would outlive this run, so it is put back to its defaults for the
    // tests that follow in this process.
    LibraryFilter = LibraryFilterSettings();
}

TEST_F(RunOwnerTest, TheWindowTakesItsLayoutGoesFullScreenAndBackAndDimsWhileInactive) {
    WriteLibrary();
    WriteUserFile("Velorand.ini", "[MainForm]\r\nNormalLeft=30\r\nNormalTop=20\r\nNormalWidth=800\r\n"
                                  "NormalHeight=600\r\n");
    // The first rectangle is the whole screen and the second the part free for windows, 34 pixels
    // lower at most than the screen. The full-screen size below is taken from the second.
    system_.SetScreen(QRect(0, 0, 1280, 1024), QRect(0, 0, 1280, 990));
    auto run = MakeRun();
    ASSERT_FALSE(run->Start().has_value());
    TMainForm& window = *run->Window();
    SkinnedFrame& frame = window.Frame();
    EXPECT_EQ(window.geometry(), QRect(30, 20, 800, 600));
    EXPECT_EQ(frame.PlayerPnl()->x(), -43) << "the 800 layout";
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));

    frame.ToggleSizeBtn()->click();
    EXPECT_TRUE(frame.FullScreen());
    // The frame is 1024 wide and centred on the 1280 of the screen: (1280 - 1024) / 2 = 128. Its
    // height is the free 990 and not the full 1024.
    EXPECT_EQ(window.geometry(), QRect(128, 0, 1024, 990));
    frame.ToggleSizeBtn()->click();
    EXPECT_FALSE(frame.FullScreen());
    EXPECT_EQ(window.geometry(), QRect(30, 20, 800, 600));

    // The play-list pane: its buttons reach the play list, its totals follow it.
    frame.LibraryBtn()->click();
    // LibraryBtn brings the play list to the front and PlaylistBtn takes it away again, the
    // reverse of what their names suggest.
    EXPECT_TRUE(frame.PlayListInFront());
    PlayList& list = run->Player()->Session().List;
    window.Pane().AddAAItemToPlaylist(0, false);
    const int added = list.Count();
    ASSERT_GT(added, 1);
    EXPECT_EQ(frame.PLTotalTracksPnl()->Text(), list.TrackCountText());
    EXPECT_FALSE(frame.PLTotalTimePnl()->Text().isEmpty());
    run->Player()->View()->SelectLine(1);
    frame.Button("DeleteTrackBtn")->click();
    EXPECT_EQ(list.Count(), added - 1);
    EXPECT_EQ(frame.PLTotalTracksPnl()->Text(), list.TrackCountText());
    frame.Button("ClearPlayListBtn")->click();
    EXPECT_EQ(list.Count(), 0);
    frame.PlaylistBtn()->click();
    EXPECT_FALSE(frame.PlayListInFront());

    // Another program active: the colours halve once and the screen-saver count stops.
    PlayerTimers& timers = run->Player()->Session().Timers;
    const QColor bright = frame.PLTotalTimePnl()->FontColor();
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    // The signal is sent twice without an active state in between. A second halving would make the
    // colour darker than the single change expected below.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_TRUE(frame.Dimmed());
    EXPECT_EQ(frame.PLTotalTimePnl()->FontColor(), ChangeOneColor(bright, true));
    EXPECT_EQ(timers.ScreenSaverIdle(), -1);
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_FALSE(frame.Dimmed());
    // The expected colour is the dimmed one turned back, and not bright itself, since halving can
    // lose the lowest bit of an odd value.
    EXPECT_EQ(frame.PLTotalTimePnl()->FontColor(), ChangeOneColor(ChangeOneColor(bright, true), false));
    // The count goes from -1, stopped, to 0, so the idle time starts afresh once the program is
    // active again.
    EXPECT_EQ(timers.ScreenSaverIdle(), 0);

    // The width button steps to the 1024 layout, which power-down stores.
    window.MaintBtnsPnl()->Button("WidthBtn")->click();
    EXPECT_EQ(window.width(), 1024);
    PowerDown(*run, PowerDownWay::CloseWindow);
    const IniFile ini(UserFile("Velorand.ini"));
    EXPECT_EQ(ini.ReadString("MainForm", "NormalWidth", {}), "1024");
    // The frame went to full screen and back earlier in the test; what is stored is the state at
    // the end.
    EXPECT_EQ(ini.ReadString("MainForm", "FullScreen", {}), "0");
}

// Two tracks keyed as the library keys their files, so a dropped ".m3u" finds them.
class SavedListsRunTest : public RunOwnerTest {
protected:
    // The keys are worked out from the files, so they are known only after the tones have been
    // written. The lists grow with every call, so a test calls this once; index 0 is then "dew"
    // and index 1 "sun".
    void WriteKeyedLibrary() {
        for (const char* name : {"dew", "sun"}) {
            const QString path = WriteTone(scratch_.file(QString(name) + ".wav"), 440, 3, 0.3f);
            paths_.append(path);
            keys_.append(MakeRecordKey(path, path));
        }
        const QStringList lines = {
            "DBV021\ta\tView Names\t" + LibraryDatabase::DefaultViewNames().join('\t') + "\tEnd\t",
            Line("Ana", "Dew", keys_[0], paths_[0]),
            Line("Bo", "Sun", keys_[1], paths_[1]),
        };
        WriteUserFile("Velorand.db", (lines.join("\r\n") + "\r\n").toUtf8());
    }
    // The captions are read in the pane's own order, so comparing them checks the sorting as well
    // as the names.
    static QStringList Captions(ProgramRun& run) {
        QStringList captions;
        for (const SavedListLine& line : run.Player()->SavedLists().Lines())
            captions.append(line.caption);
        return captions;
    }
    static QStringList PlayListKeys(ProgramRun& run) {
        QStringList keys;
        for (const PlayListEntry& entry : run.Player()->Session().List.Entries())
            keys.append(entry.key);
        return keys;
    }
    // A left click on a saved list's name, right of its icon.
    static void ClickSavedList(SavedListPanel& pane, int row, Qt::MouseButton button = Qt::LeftButton) {
        // The point lies 40 pixels in from the row's left edge, at half its height. The row has to
        // exist and be in sight, as the click is aimed at the visible part of the list.
        QTreeView& list = *pane.SavedList();
        const QRect rect = list.visualRect(list.model()->index(row, 0));
        QTest::mouseClick(list.viewport(), button, {}, QPoint(rect.left() + 40, rect.center().y()));
    }

    QStringList paths_, keys_;
};

TEST_F(SavedListsRunTest, TheStartListsTheSavedListsAndPlaysTheOneOnTheCommandLine) {
    WriteKeyedLibrary();
    // The keys are stored in the reverse of library order, so the checks below show that the play
    // list follows the saved file.
    WriteSavedPlayList(UserFile("Party.vll"), {"0:06", "2", false, false}, {keys_[1], keys_[0]});
    WriteUserFile("Dropped.m3u", (paths_[0] + "\r\n").toUtf8());
    // The argument is written in capitals while the file is "Party.vll", so the name has to be
    // found without regard to case.
    auto run = MakeRun(nullptr, {"PARTY"});
    ASSERT_FALSE(run->Start().has_value());
    EXPECT_EQ(Captions(*run), (QStringList{"Dropped", "Party"})) << "the dropped list was imported";
    // The imported list gets a file in the program's own format, beside the ".m3u" it came from.
    EXPECT_TRUE(QFileInfo::exists(UserFile("Dropped.vll")));
    EXPECT_EQ(PlayListKeys(*run), (QStringList{keys_[1], keys_[0]}));
    Ticks(*run, 3);
    EXPECT_EQ(run->Player()->LoadedTrackKey(), keys_[1]) << "the command line's list plays";

    run->PowerBtnClick();
    // This is checked before the ticks, so the pane has to be emptied within the click itself.
    EXPECT_TRUE(run->Player()->SavedLists().Lines().isEmpty()) << "the power-down empties the saved-list pane";
    Ticks(*run, 5);
    ASSERT_EQ(run->Life().Stage(), RunStage::Ended);
}

TEST_F(SavedListsRunTest, ThePanesControlsSaveAddRenameLoadAndDelete) {
    WriteKeyedLibrary();
    auto run = MakeRun();
    ASSERT_FALSE(run->Start().has_value());
    run->Window()->Frame().ShowPlayList();
    SavedListPanel& pane = *run->Player()->SavedPane();
    PlayList& list = run->Player()->Session().List;
    run->Window()->Pane().AddAAItemToPlaylist(0, false);
    ASSERT_EQ(list.Count(), 2);

    pane.SaveBtn()->click();
    ASSERT_TRUE(pane.SaveNamePnl()->isVisible());
    // A slash cannot stand in a file name, so the typed "Best/Of" has to be saved and shown as
    // "Best-Of".
    QTest::keyClicks(pane.SavePLEdit(), "Best/Of");
    QTest::keyClick(pane.SavePLEdit(), Qt::Key_Return);
    EXPECT_FALSE(pane.SaveNamePnl()->isVisible());
    EXPECT_EQ(Captions(*run), QStringList{"Best-Of"});
    EXPECT_TRUE(QFileInfo::exists(UserFile("Best-Of.vll")));
    EXPECT_TRUE(QFileInfo::exists(UserFile("Best-Of.m3u")));

    ClickSavedList(pane, 0);
    pane.AddToBtn()->click();
    // The two entries already there stay and the saved list's two are added behind them, which
    // makes four.
    EXPECT_EQ(list.Count(), 4);

    ClickSavedList(pane, 0, Qt::RightButton);
    ASSERT_TRUE(pane.SaveNamePnl()->isVisible()) << "a right click renames";
    // The box may still hold the old name, so everything in it is selected first and the typing
    // replaces it.
    pane.SavePLEdit()->selectAll();
    QTest::keyClicks(pane.SavePLEdit(), "Evening");
    QTest::keyClick(pane.SavePLEdit(), Qt::Key_Return);
    EXPECT_EQ(Captions(*run), QStringList{"Evening"});
    EXPECT_FALSE(QFileInfo::exists(UserFile("Best-Of.vll")));

    ClickSavedList(pane, 0);
    pane.LoadBtn()->click();
    // The play list had four entries before the click. Getting exactly the two keys back shows
    // that they were replaced and not added to.
    EXPECT_EQ(PlayListKeys(*run), keys_) << "Load replaces the play list";
    Ticks(*run, 3);
    EXPECT_EQ(run->Player()->LoadedTrackKey(), keys_[0]);

    ClickSavedList(pane, 0);
    pane.DeleteBtn()->click();
    EXPECT_TRUE(Captions(*run).isEmpty());
    // Saving made two files for one list, so deleting has to remove both, under the new name.
    EXPECT_FALSE(QFileInfo::exists(UserFile("Evening.vll")));
    EXPECT_FALSE(QFileInfo::exists(UserFile("Evening.m3u")));

    run->PowerBtnClick();
    Ticks(*run, 5);
    ASSERT_EQ(run->Life().Stage(), RunStage::Ended);
}

TEST_F(SavedListsRunTest, DroppedLinesHeaderSortsAndHeldButtonsReachThePane) {
    WriteKeyedLibrary();
    // Forty lists are more than the pane can show at once, which gives its scroll bar a range to
    // move in. The numbers are padded to two digits, so the names sort in number order.
    for (int i = 0; i < 40; ++i)
        WriteSavedPlayList(UserFile(QString("List %1.vll").arg(i, 2, 10, QChar('0'))), {"0:03", "1", false, false},
                           {keys_[1]});
    auto run = MakeRun();
    ASSERT_FALSE(run->Start().has_value());
    run->Window()->Frame().ShowPlayList();
    WindowPlayer& player = *run->Player();
    PlayList& list = player.Session().List;
    PlayListView& view = *player.View();
    run->Window()->Pane().AddAAItemToPlaylist(0, false);
    ASSERT_EQ(PlayListKeys(*run), keys_);

    // Lines dropped below the last line go to the end; a saved list dropped is added.
    const auto drop = [&view](const char* mime_type, QPoint at) {
        QMimeData mime;
        // The data behind the type is empty. The view knows from the type alone what kind of drop
        // it is, and takes the lines or the list from the current selection.
        mime.setData(mime_type, {});
        // The enter event goes first, as in a real drag, so the view can accept the type before
        // the drop arrives.
        QDragEnterEvent enter(at, Qt::MoveAction | Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(view.viewport(), &enter);
        QDropEvent event(at, Qt::MoveAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(view.viewport(), &event);
    };
    view.SelectLine(0);
    drop(PlayListLinesMime, QPoint(40, view.viewport()->height() - 2));
    EXPECT_EQ(PlayListKeys(*run), (QStringList{keys_[1], keys_[0]}));
    // The selection follows the moved line from 0 to 1.
    EXPECT_EQ(view.SelectedLines(), QList<int>{1});
    ClickSavedList(*player.SavedPane(), 0);
    drop(SavedListMime, QPoint(40, 2));
    // The first saved list holds one track, so the count goes from two to three.
    EXPECT_EQ(list.Count(), 3);

    // The status LED's header sorts; clearing tells the header the order is reset.
    QTest::mouseClick(player.PlayListHeader()->Label("PLStatusLED"), Qt::LeftButton);
    EXPECT_FALSE(list.PlayListInSeqOrder);
    view.ClearPlayListBtnClick();
    // Clearing has to undo the sorted state too, or the empty list would still count as sorted by
    // the status column.
    EXPECT_TRUE(list.PlayListInSeqOrder);

    // The saved list's held down button scrolls it from the player timer.
    QScrollBar& bar = *player.SavedPane()->SavedList()->verticalScrollBar();
    // Without a range the bar could not move, and the check on the held button would say nothing.
    ASSERT_GT(bar.maximum(), 0);
    bar.setValue(0);
    QTest::mousePress(player.SavedPane()->DownBtn(), Qt::LeftButton);
    // The press alone can account for one step. A value above 1 after eight ticks shows that the
    // timer went on scrolling.
    for (int i = 0; i < 8; ++i)
        player.Session().Timers.HiTimerTimer();
    QTest::mouseRelease(player.SavedPane()->DownBtn(), Qt::LeftButton);
    EXPECT_GT(bar.value(), 1) << "the held button repeated";

    run->PowerBtnClick();
    Ticks(*run, 5);
    ASSERT_EQ(run->Life().Stage(), RunStage::Ended);
}

}  // namespace
