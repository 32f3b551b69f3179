// A power-down asked for from outside the window (the "Stop" file, a termination signal, the
// remote's power command) while a window holds the program in a loop of its own: through the
// run's one owner, on a small library.
#include "common/RemoteProtocol.h"
#include "library/LibraryDatabase.h"
#include "library/ModalAnswer.h"
#include "library/MusicScan.h"
#include "library/RecordFields.h"
#include "library/ui/TSearchPathsForm.h"
#include "library/ui/WidgetHelpers.h"
#include "mainwindow/MaintenancePanel.h"
#include "mainwindow/RunFixture.h"
#include "mainwindow/TMainForm.h"
#include "platform/IniFile.h"
#include "platform/WindowMessages.h"
#include "support/SmallLibrary.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace {

// The way the request comes in, and the window that is open when it does. Each case of the first
// test pairs one of each.
enum class Way { StopMarker, TerminationSignal, RemotePowerCommand };
enum class Holder { SearchWindow, MessageBox };

class OutsidePowerDownTest : public RunFixture {
protected:
    // Processes events until done, for at most ms; false when the time ran out.
    static bool WaitFor(const std::function<bool()>& done, int ms) {
        // The condition is tested before the deadline, so one that already holds succeeds even
        // with no time left. qWait runs the event loop, without which the window could not close.
        const QDeadlineTimer deadline(ms);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(10);
        }
        return true;
    }
    void MakeStopMarker() const {
        QFile stop(UserFile("Stop"));
        ASSERT_TRUE(stop.open(QIODevice::WriteOnly));
    }
    // Only makes the request and does not wait for its effect; callers follow it with WaitFor.
    void Ask(Way way) const {
        switch (way) {
        case Way::StopMarker: MakeStopMarker(); break;
        // Relies on the running program's own handler: by default SIGTERM would end the whole test
        // process.
        case Way::TerminationSignal: ::raise(SIGTERM); break;
        case Way::RemotePowerCommand:
            ASSERT_TRUE(PostMessage(FindWindow(remote::kMainClass, remote::kMainTitle), WM_COMMAND, remote::Power, 0));
            break;
        }
    }
    // Returns once the window has closed, so whatever is to answer the window must be set up
    // before this call.
    static void Hold(ProgramRun& run, Holder holder) {
        if (holder == Holder::SearchWindow)
            run.Window()->MaintBtnsPnl()->Button("MP3SearchBtn")->click();
        else
            run.Window()->Dialog().ShowMessageDialog("Waiting", MsgAlign::Centre, DialogInformation, ButtonOk,
                                                     NoDialogSlot, false);
    }
    QString Log() const { return QString::fromUtf8(ReadUserFile("EventLog.txt")); }
};

// Each case starts a run, changes a record, opens a window and asks for the power-down from inside
// that window's loop. It then checks the files the run leaves behind.
TEST_F(OutsidePowerDownTest, AnOpenWindowIsClosedAndTheRunSavesAndEnds) {
    const struct {
        const char* name;
        Way way;
        Holder holder;
        bool library_saves;
    } cases[] = {
        {"the Stop file over the music search", Way::StopMarker, Holder::SearchWindow, true},
        {"a termination signal over a message", Way::TerminationSignal, Holder::MessageBox, true},
        {"the remote's power command over the music search", Way::RemotePowerCommand, Holder::SearchWindow, true},
        // A save that fails is named, not waited out.
        {"the Stop file while the library cannot be saved", Way::StopMarker, Holder::MessageBox, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder. A Stopped file left by the first would fail the signal case,
        // which expects none.
        for (const char* name : {"Velorand.db", "Velorand.ini", "EventLog.txt", "Stopped", "Started"})
            QFile::remove(UserFile(name));
        // The failing save turns this path into a folder, which QFile::remove does not delete.
        QDir(UserFile("Velorand.db")).removeRecursively();
        WriteUserFile("Velorand.db", SmallLibraryFile());
        auto run = StartedRun();
        ASSERT_EQ(run->Life().Stage(), RunStage::Running);
        LibraryDatabase& db = run->Window()->Database();
        // Changes the library after it was loaded, so finding Daybreak in the file later proves
        // that the power-down saved it.
        ASSERT_TRUE(db.SetRecordField(db.FindRecordByKey("k0"), "Daybreak", Field::Album));
        if (!c.library_saves) {
            QFile::remove(UserFile("Velorand.db"));
            QDir().mkdir(UserFile("Velorand.db"));  // nothing can replace a folder
        }
        int waited_ms = 0;
        // Adds up the pauses the program asks for until Hold returns. The test's own WaitFor uses
        // qWait and is not counted.
        SetWaitStepHook([&waited_ms](int ms) { waited_ms += ms; });

        bool closed = false;
        // Must exist before Hold, which blocks: the request and the wait for the window both
        // happen in this callback.
        ModalAnswer answer([&](QWidget* modal) {
            Ask(c.way);
            // The window may be hidden or deleted by the power-down. QPointer turns null on
            // deletion, so the condition covers both without touching a dead widget.
            const QPointer<QWidget> window(modal);
            closed = WaitFor([&window] { return !window || !window->isVisible(); }, 10000);
        });
        Hold(*run, c.holder);
        SetWaitStepHook({});
        ASSERT_TRUE(answer.Seen());
        EXPECT_TRUE(closed) << "the window was closed for the power-down";
        EXPECT_FALSE(ScanRunning);
        // The window closes before the run has necessarily ended, so events are processed until
        // the last stage is reached.
        ASSERT_TRUE(WaitFor([&run] { return run->Life().Stage() == RunStage::Ended; }, 10000)) << "the run ended";
        EXPECT_EQ(waited_ms, 0) << "nothing was waited for";
        // Expected in the case without a saved library too: a failed save still counts as an
        // orderly end, with exit code 0.
        EXPECT_EQ(IniFile(UserFile("Velorand.ini")).ReadString("Program", "ShutDownOk", ""), "1");
        EXPECT_EQ(run->Life().ExitCode(), 0);
        if (c.library_saves) {
            // The tabs on both sides make this match a whole field.
            EXPECT_TRUE(ReadUserFile("Velorand.db").contains("\tDaybreak\t"));
        } else {
            EXPECT_TRUE(Log().contains("Power-down without saving the music library " + UserFile("Velorand.db")))
                << Log().toStdString();
        }
        // Compares both ways: Stopped must be there after a Stop file and must be absent after a
        // signal or a remote command.
        EXPECT_EQ(QFile::exists(UserFile("Stopped")), c.way == Way::StopMarker);
    }
}

// The request arrives while Start is still waiting at its message, so the run must end without
// ever having been handed over as running.
TEST_F(OutsidePowerDownTest, TheStopFileEndsAStartThatWaitsAtItsMessage) {
    // Settings that cannot be written stop the start at a message.
    QDir().mkdir(UserFile("Velorand.ini"));
    // Built but not started, because Start blocks at the message and the answer has to be in place
    // first.
    auto run = MakeRun([](const SoundCard&) -> std::unique_ptr<SoundMixer> { return nullptr; });
    bool closed = false;
    ModalAnswer answer([&](QWidget* modal) {
        MakeStopMarker();
        const QPointer<QWidget> window(modal);
        closed = WaitFor([&window] { return !window || !window->isVisible(); }, 10000);
    });
    // A start that succeeds returns no value; here it gives the exit code of a fatal stop,
    // although the Stop file closed the message.
    EXPECT_EQ(run->Start(), std::optional<int>(FatalStopExitCode));
    ASSERT_TRUE(answer.Seen());
    EXPECT_TRUE(closed);
    EXPECT_EQ(run->Life().Stage(), RunStage::Ended);
    EXPECT_TRUE(QFile::exists(UserFile("Stopped")));
}

}  // namespace
