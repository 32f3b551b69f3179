// The remote's commands and command file in the running program, through the run's owner:
// a window of this test stands in for the remote program.
#include "common/RemoteProtocol.h"
#include "library/LibraryDatabase.h"
#include "library/RecordKey.h"
#include "mainwindow/RemoteInput.h"
#include "mainwindow/RunFixture.h"
#include "mainwindow/TMainForm.h"
#include "platform/ScopedRuntimeFolder.h"
#include "platform/WindowMessages.h"
#include "player/DeckRig.h"
#include "player/PlayList.h"
#include "player/RemoteCommands.h"
#include "player/SavedPlayListFile.h"
#include "library/RecordFields.h"
#include "mainwindow/WindowFixtures.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QSlider>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Drives a started run with remote commands by three routes: messages posted to its main window,
// messages handed straight to the hook of its RemoteInput, and lines in the CmdList file of the
// program folder. A window owned by the fixture collects what the program sends back in received_,
// which keeps growing through a test. StartRun comes first, because it writes the library and
// saved lists that the commands act on and starts the run whose window Post looks up. File
// commands and the power-down are carried by ticks the tests give by hand.
class RemoteRunTest : public RunFixture {
protected:
    RemoteRunTest() {
        QObject::connect(&remote_, &MessageWindow::MessageReceived, &remote_,
                         [this](const WindowMessage& m) { received_.append(m); });
    }
    // Two tracks, and the saved lists "05 Morning" (the first) and "12 Party" (both).
    void WriteLibrary() {
        // The order fixes the indexes the tests use: keys_[0] is "dew" and keys_[1] is "sun".
        for (const char* name : {"dew", "sun"}) {
            const QString path = WriteTone(scratch_.file(QString(name) + ".wav"), 440, 1, 0.3f);
            keys_.append(MakeRecordKey(path, path));
            lines_.append(
                ReplaceField(TrackLine(name, keys_.last(), path, QString(32, '1'), "disk"), "Ana", Field::AlbumArtist));
        }
        const QString header = "DBV021\ta\tView Names\t" + LibraryDatabase::DefaultViewNames().join('\t') + "\tEnd\t";
        WriteUserFile("Velorand.db", ((QStringList{header} + lines_).join("\r\n") + "\r\n").toUtf8());
        WriteSavedPlayList(UserFile("05 Morning.vll"), {"0:01", "1", false, false}, {keys_[0]});
        // Holds the tracks in the reverse of library order, so a check of the loaded keys also
        // proves that the list's own order is kept.
        WriteSavedPlayList(UserFile("12 Party.vll"), {"0:02", "2", false, false}, {keys_[1], keys_[0]});
    }
    // The files are written before the run is made, so they are on disk when Start reads them. An
    // empty result from Start means success; a failure is recorded, but the run is still returned.
    std::unique_ptr<ProgramRun> StartRun() {
        WriteLibrary();
        auto run = MakeRun([](const SoundCard&) -> std::unique_ptr<SoundMixer> { return nullptr; });
        EXPECT_FALSE(run->Start().has_value());
        return run;
    }
    // Gives the keys in play order with duplicates kept, so a track loaded from two lists shows up
    // twice.
    static QStringList PlayListKeys(ProgramRun& run) {
        QStringList keys;
        for (const PlayListEntry& entry : run.Player()->Session().List.Entries())
            keys.append(entry.key);
        return keys;
    }
    // Posts a command to the program's window, as the remote does, and waits (bounded) until
    // the remote window has count messages.
    void Post(quint32 number, qsizetype count) {
        // A failed assertion here leaves only this helper and the test goes on, so callers check
        // the size of received_ before they index it.
        ASSERT_TRUE(PostMessage(FindWindow(remote::kMainClass, remote::kMainTitle), WM_COMMAND, number, 0));
        QSignalSpy spy(&remote_, &MessageWindow::MessageReceived);
        // The count is the total since the test began, not the number of new messages. Each
        // message that arrives starts a fresh wait of up to 5 seconds; the loop ends when the
        // total is reached or a wait runs out.
        while (received_.size() < count && spy.wait(5000)) {
        }
    }
    // A command as the program's message hook takes it.
    static void Command(ProgramRun& run, quint32 number) {
        // Calls the hook directly, so the effect is there on return with no event loop between.
        // Numbers that the hook should refuse need a direct call instead, as this expects true.
        EXPECT_TRUE(run.Remote()->ApplicationEventsMessage(Message(WM_COMMAND, number)));
    }
    static WindowMessage Message(quint32 message, quint32 number) { return {message, number, 0, {}}; }
    void WriteCommandFile(const QByteArray& bytes) const {
        QFile file(program_ + "/CmdList");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    ScopedRuntimeFolder runtime_;
    MessageWindow remote_;
    // Never emptied during a test; the counts given to Post build on that.
    QList<WindowMessage> received_;
    QStringList keys_, lines_;
};

TEST_F(RemoteRunTest, PostedCommandsReachTheVolumeTheDigitsAndTheSavedLists) {
    auto run = StartRun();
    ASSERT_TRUE(remote_.Register(remote::kRemoteClass, remote::kRemoteTitle));
    QSlider& slider = *run->Player()->MasterVolumeSldr();
    // 65535 / 4 is 16383 in whole numbers. With a maximum of 65535 that is 24.99 percent, which
    // the report cuts to 24.
    slider.setValue(65535 / 4);

    Post(remote::Register, 1);
    ASSERT_EQ(received_.size(), 1) << "the registration reports the volume at once";
    EXPECT_EQ(received_[0].wParam, 24u);
    EXPECT_EQ(received_[0].lParam, remote::kVolumeReportCode);
    Post(41249, 2);
    EXPECT_EQ(slider.value(), 32112);
    ASSERT_EQ(received_.size(), 2);
    // The percentage is cut, not rounded: with a maximum of 65535, 32112 * 100 / 65535 is 48.99
    // and is reported as 48.
    EXPECT_EQ(received_[1].wParam, quint32(qint64(slider.value()) * 100 / slider.maximum()))
        << "the slider's change reports back; maximum " << slider.maximum();

    RemoteInput& input = *run->Remote();
    // Tries both ends of the accepted range, 41000 and 41400, a number inside it, and the
    // neighbours just outside, 40999 and 41401, which the hook must hand back by returning false.
    for (const auto& [number, taken] : {std::pair{41000u, true}, std::pair{41050u, true}, std::pair{41400u, true},
                                        std::pair{40999u, false}, std::pair{41401u, false}}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(input.ApplicationEventsMessage(Message(WM_COMMAND, number)), taken);
    }
    EXPECT_FALSE(input.ApplicationEventsMessage(Message(WM_KEYDOWN, 'A'))) << "left to normal processing";
    EXPECT_TRUE(input.ApplicationEventsMessage(Message(WM_KEYDOWN, 0x7B)));
    EXPECT_TRUE(run->Player()->Volume().Muted) << "F12 mutes";

    // Leading zeros leave no trace: 0, 0, 7 reads as "7". That 7 is still entered when 1 and 2
    // follow, so "12" shows that the oldest digit drops out.
    for (quint32 digit : {0, 0, 7})
        Command(*run, remote::Digit0 + digit);
    EXPECT_EQ(input.RemoteDigits, "7");
    Command(*run, remote::Digit0 + 1);
    Command(*run, remote::Digit0 + 2);
    EXPECT_EQ(input.RemoteDigits, "12");
    Command(*run, remote::LoadNumbered);
    EXPECT_EQ(PlayListKeys(*run), (QStringList{keys_[1], keys_[0]})) << "\"12 Party\" replaced the play list";
    EXPECT_TRUE(input.RemoteDigits.isEmpty());
    EXPECT_TRUE(run->Window()->Frame().PlayListInFront());

    Command(*run, remote::Digit0 + 5);
    Command(*run, remote::LoadNumbered);
    EXPECT_EQ(PlayListKeys(*run), QStringList{keys_[0]}) << "the single 5 finds \"05 Morning\"";
    Command(*run, remote::Digit0 + 9);
    Command(*run, remote::LoadNumbered);
    EXPECT_EQ(input.RemoteDigits, "9") << "no list 9: the digits stay";
    // Calls the one-second timer's handler five times by hand, so the timeout is tested without
    // waiting.
    for (int second = 0; second < 5; ++second)
        run->Player()->Session().Timers.OneSecondTimerTimer();
    EXPECT_TRUE(input.RemoteDigits.isEmpty()) << "cleared 5 seconds after the last digit";

    Command(*run, remote::RepeatOn);
    EXPECT_TRUE(run->Player()->Session().RepeatOn());
    // Sending the same command twice tells "switch on" from "toggle": a toggle would leave repeat
    // off here.
    Command(*run, remote::RepeatOn);
    EXPECT_TRUE(run->Player()->Session().RepeatOn()) << "only a change acts";
    Command(*run, remote::Unregister);
    EXPECT_TRUE(run->Player()->Volume().RemoteWindow.IsNull()) << "no report after the unregistration";
}

TEST_F(RemoteRunTest, TheCommandFileRunsOnThePlayerTickAndEachLineOnlyOnce) {
    auto run = StartRun();
    Ticks(*run, 3);
    ASSERT_FALSE(QFileInfo::exists(program_ + "/CmdList.taken")) << "off by default";
    // The settings are changed on the running program, so the check must pick them up without a
    // restart.
    run->Settings().Remote.EnableCmdCheck = true;
    run->Settings().Remote.CmdCheckInterval = 1;
    // Starts from an empty play list, so the keys compared below come from the LOADPL line alone.
    run->Player()->Session().List.ClearPlayList();
    QSlider& slider = *run->Player()->MasterVolumeSldr();

    // Mixes good and bad lines to show that a bad one doesn't stop those after it. VOL 150 is held
    // at the slider's maximum, LOADPL with no name loads all the saved lists, and the lower-case
    // "sn" works like upper case.
    WriteCommandFile("VOL 150\r\nVOL x\r\n!?\r\nLOADPL \r\nRN\r\nsn\r\n");
    Ticks(*run, 1);
    EXPECT_EQ(slider.value(), slider.maximum());
    EXPECT_TRUE(run->Player()->Session().RepeatOn());
    EXPECT_TRUE(run->Player()->Session().ShuffleOn());
    // "05 Morning" gives keys_[0], then "12 Party" adds keys_[1] and keys_[0]; the repeated track
    // is kept.
    EXPECT_EQ(PlayListKeys(*run), (QStringList{keys_[0], keys_[1], keys_[0]})) << "every saved list, in order";
    EXPECT_FALSE(QFileInfo::exists(program_ + "/CmdList"));

    slider.setValue(1000);
    WriteCommandFile("rf\r\nF12\r\n");
    Ticks(*run, 2);
    EXPECT_FALSE(run->Player()->Session().RepeatOn());
    EXPECT_TRUE(run->Player()->Volume().Muted);
    // Running the earlier LOADPL line again would have added to these three entries.
    EXPECT_EQ(PlayListKeys(*run).size(), 3) << "no earlier line ran again";
    EXPECT_FALSE(QFileInfo::exists(program_ + "/CmdList.taken"));
    EXPECT_TRUE(ReadUserFile("EventLog.txt").contains("Remote command line ignored: VOL x"));
}

TEST_F(RemoteRunTest, ACommandFileThatIsNoFileIsLeftAloneAndLoggedOnceAndOddBytesAreEscaped) {
    auto run = StartRun();
    run->Settings().Remote.EnableCmdCheck = true;
    run->Settings().Remote.CmdCheckInterval = 1;
    const QString path = program_ + "/CmdList";
    // Opening a FIFO would wait for a writer and hold the window thread.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // Several ticks give the check repeated chances to meet the FIFO, so the count of 1 below
    // proves that the log entry isn't repeated.
    Ticks(*run, 4);
    EXPECT_TRUE(QFileInfo(path).exists());
    const auto count = [this](const char* text) { return ReadUserFile("EventLog.txt").count(text); };
    EXPECT_EQ(count("no regular file and is left alone"), 1);

    ASSERT_TRUE(QFile::remove(path));
    // The explicit length is needed because the text holds a zero byte, where the constructor
    // would otherwise stop. The run of q is one byte more than kMaxCommandLineBytes.
    WriteCommandFile(QByteArray("\x01\xff\xfe\0Z\r\n", 6) + QByteArray(kMaxCommandLineBytes + 1, 'q') + "\r\nRN\r\n");
    Ticks(*run, 2);
    EXPECT_TRUE(run->Player()->Session().RepeatOn()) << "the line after the overlong one ran";
    const QByteArray log = ReadUserFile("EventLog.txt");
    // Looks for the escapes as readable text, a backslash, an x and two hex digits; the checks
    // after it make sure the raw bytes 0x01 and 0 are nowhere in the log.
    EXPECT_TRUE(log.contains("Remote command line ignored: \\x01\\xff\\xfe\\x00Z")) << log.toStdString();
    EXPECT_FALSE(log.contains('\x01'));
    EXPECT_FALSE(log.contains('\0'));
}

TEST_F(RemoteRunTest, TheRemoteButtonStartsTheRemoteAndPowerDownClosesIt) {
    auto run = StartRun();
    run->Remote()->RemoteBtnClick();
    EXPECT_TRUE(launcher_.starts.isEmpty()) << "no remote program in the program folder";
    // An empty file is enough, since the fixture's launcher records the start for the test to
    // inspect.
    QFile program(program_ + "/VelRemote");
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    program.setPermissions(program.permissions() | QFile::ExeOwner);
    run->Remote()->RemoteBtnClick();
    ASSERT_EQ(launcher_.starts.size(), 1);
    EXPECT_EQ(launcher_.starts[0].program, program_ + "/VelRemote");
    EXPECT_TRUE(run->Window()->isMinimized());

    ASSERT_TRUE(remote_.Register(remote::kRemoteClass, remote::kRemoteTitle));
    run->PowerBtnClick();
    // Five is an upper limit: Ticks stops as soon as the run reaches the Ended stage.
    Ticks(*run, 5);
    ASSERT_EQ(run->Life().Stage(), RunStage::Ended);
    // Must hold before back() is called, which is undefined on an empty list. Only the last
    // message is compared, so earlier ones don't matter.
    ASSERT_FALSE(received_.isEmpty());
    EXPECT_EQ(received_.back().message, WM_CLOSE);
}

}  // namespace
