// The remote control program's commands, queue, command file and windows, with a window of
// this test standing in for the main program.
#include "common/RemoteProtocol.h"
#include "platform/IniFile.h"
#include "platform/ScopedRuntimeFolder.h"
#include "platform/WindowMessages.h"
#include "remote/RemoteControl.h"
#include "remote/RemoteProgram.h"
#include "remote/RemoteWindows.h"
#include "support/ScratchDir.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// One received message without its window, comparable as a whole so that a test can check a full
// sequence at once.
struct Sent {
    quint32 message, wParam;
    qint32 lParam;
    bool operator==(const Sent&) const = default;
};

void PrintTo(const Sent& s, std::ostream* os) { *os << "{" << s.message << ", " << s.wParam << ", " << s.lParam << "}"; }

class RemoteControlTest : public ::testing::Test {
protected:
    RemoteControlTest() {
        // Registered before each test body runs, so that FindWindow can find it there. A control
        // given this window's handle works in message mode, one given an empty handle in file
        // mode.
        main_.Register(remote::kMainClass, remote::kMainTitle);
        QObject::connect(&main_, &MessageWindow::MessageReceived, &main_, [this](const WindowMessage& m) {
            received_.push_back({m.message, m.wParam, m.lParam});
        });
    }
    // Waits (bounded) until the main program's window holds count messages.
    std::vector<Sent> Received(size_t count) {
        // Each wait runs the event loop for up to 5 seconds and the loop ends at the first one
        // that times out. All messages so far are returned, not just count, so an extra one makes
        // a comparison fail. A count of 0 does not wait.
        QSignalSpy spy(&main_, &MessageWindow::MessageReceived);
        while (received_.size() < count && spy.wait(5000)) {
        }
        return received_;
    }
    QByteArray CommandFile() const { return scratch_.read("CmdList"); }

    ScopedRuntimeFolder runtime_;
    ScratchDir scratch_;
    MessageWindow main_;
    std::vector<Sent> received_;
};

TEST_F(RemoteControlTest, InMessageModeTheDigitsAndEnterArePostedAndTheQueueIsDropped) {
    RemoteControl control(FindWindow(remote::kMainClass, remote::kMainTitle), scratch_.path());
    ASSERT_TRUE(control.MessageMode());
    control.DigitClick(0);
    control.DigitClick(5);
    control.EnterClick();
    // The digits 0 and 5 are joined and read as a number, hence "LOADPL 5". Each digit is also
    // posted at once as 41100 plus its value.
    EXPECT_EQ(control.CommandQueue, QStringList{"LOADPL 5"});
    EXPECT_EQ(Received(3), (std::vector<Sent>{{WM_COMMAND, 41100, 0}, {WM_COMMAND, 41105, 0}, {WM_COMMAND, 41040, 0}}));
    EXPECT_TRUE(control.TimerTick()) << "the light shows the send";
    // The messages have already done the work, so the tick drops the queue instead of writing it;
    // doing both would run each command twice.
    EXPECT_TRUE(control.CommandQueue.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(control.CmdListPath())) << "no command file in message mode";
    EXPECT_FALSE(control.TimerTick());

    for (int d : {1, 2, 3})
        control.DigitClick(d);
    EXPECT_EQ(control.TypedDigits, "23") << "the last two digits stay";
}

TEST_F(RemoteControlTest, InFileModeTheQueueIsAppendedToACommandFileStillUnread) {
    RemoteControl control(WindowHandle(), scratch_.path());
    ASSERT_FALSE(control.MessageMode());
    control.VolumeChanged(60);
    // A command carries both forms: the number for message mode and the line for the file. Here
    // only the line is used.
    control.SendCommand(remote::Play, "F8");
    EXPECT_TRUE(control.TimerTick());
    EXPECT_EQ(CommandFile(), "VOL 60\r\nF8\r\n");
    control.KeyDown(0x41, 'a', true, true, true);
    // A command without a line adds nothing to the file, as the next comparison shows.
    control.SendCommand(remote::ShowHide, QString());
    EXPECT_TRUE(control.TimerTick());
    EXPECT_EQ(CommandFile(), "VOL 60\r\nF8\r\n^@#A\r\n") << "appended: the reader has not taken the file yet";
    EXPECT_FALSE(control.TimerTick());
    EXPECT_TRUE(Received(0).empty());

    // Renaming the file plays the reader's part. The control starts afresh when the file is gone,
    // so commands already taken are not written again.
    ASSERT_TRUE(QFile::rename(control.CmdListPath(), control.CmdListPath() + ".taken"));
    control.SendCommand(remote::Next, "F9");
    control.TimerTick();
    EXPECT_EQ(CommandFile(), "F9\r\n") << "a new file once the reader took the old one";
}

TEST(RemoteKeyLine, FunctionKeysCharactersAndModifiersInTheirOrder) {
    // Keys 0x70 to 0x7B give F1 to F12 by their distance from 0x70; 0x7C is past the end and gives
    // nothing. Other keys need a character, so Shift alone gives an empty line, not a lone "#".
    // The prefixes come in the order ^, @, #.
    const struct {
        int key;
        char character;
        bool ctrl, alt, shift;
        const char* line;
    } cases[] = {
        {0x70, 0, false, false, false, "F1"},       {0x7B, 0, true, false, false, "^F12"},
        {'P', 'p', true, false, false, "^P"},       {'Q', 'q', true, true, true, "^@#Q"},
        {0xBD, '-', false, false, true, "#-"},      {0x10, 0, false, false, true, ""},
        {0x7C, 0, false, false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(RemoteControl::KeyLine(c.key, QChar(c.character), c.ctrl, c.alt, c.shift), c.line);
    }
}

TEST(RemoteCommandArgument, OnlyAWholeCommandNumberIsSent) {
    // Blanks around the number are allowed, but nothing else. 65536 and -41008 must be refused,
    // not wrapped into 16 bits, where they would turn into another number.
    const struct {
        const char* argument;
        std::optional<quint16> command;
    } cases[] = {{"41008", 41008}, {" 41249 ", 41249}, {"0", std::nullopt}, {"65536", std::nullopt},
                 {"-41008", std::nullopt}, {"41008x", std::nullopt}, {"", std::nullopt}, {"4.1", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(CommandArgument(c.argument), c.command);
    }
}

TEST_F(RemoteControlTest, ThePositionFileKeepsTheDefaultForMissingOrMinusOneValues) {
    RemoteControl control(WindowHandle(), scratch_.path());
    const QPoint fallback(700, 500);
    EXPECT_EQ(control.LoadPosition(fallback), fallback) << "no file";
    scratch_.write("VelRemote.ini", "[VLPos]\r\nTop=-1\r\nLeft=12\r\n");
    // Each coordinate falls back by itself: Left is taken as 12, while Top at -1 keeps the default
    // 500.
    EXPECT_EQ(control.LoadPosition(fallback), QPoint(12, 500));
    scratch_.write("VelRemote.ini", "[VLPos]\r\nTop=x\r\n");
    // Text that is not a number counts as missing.
    EXPECT_EQ(control.LoadPosition(fallback), fallback);
    ASSERT_TRUE(control.SaveSettings(QPoint(33, 44)));
    EXPECT_EQ(control.LoadPosition(fallback), QPoint(33, 44));
    EXPECT_EQ(IniFile(control.IniPath()).ReadString("VLPos", "Top", ""), "44");
}

TEST_F(RemoteControlTest, ThePanelSendsReportsRelaysAndClosesOnTheMainProgramsWord) {
    MessageWindow own;
    // Registered before the panel exists, because the panel receives its reports, relayed commands
    // and close through this window.
    ASSERT_TRUE(own.Register(remote::kRemoteClass, remote::kRemoteTitle));
    RemoteControl control(FindWindow(remote::kMainClass, remote::kMainTitle), scratch_.path(), &own);
    {
        // The inner block destroys the panel before the control and window it refers to.
        TForm1 panel(control, own);
        panel.FormCreate();
        panel.show();
        ASSERT_EQ(Received(1), (std::vector<Sent>{{WM_COMMAND, remote::Register, 0}})) << "registered at the start";

        // The main program's report moves the slider without a command back.
        ASSERT_TRUE(PostMessage(FindWindow(remote::kRemoteClass, remote::kRemoteTitle), WM_COMMAND, 49,
                                remote::kVolumeReportCode));
        // Made after the post, so this relies on the message being handled inside wait; a change
        // made earlier would be missed.
        QSignalSpy moved(panel.VolControl(), &RemoteBitmapSlider::Changed);
        ASSERT_TRUE(moved.wait(5000));
        EXPECT_EQ(panel.VolControl()->Position(), 49);
        // Moved by hand, or by the wheel, it sends.
        panel.VolControl()->SetPosition(60);
        // The wheel takes 10 off, from 60 to 50, and each position is sent as 41200 plus its
        // value.
        panel.MouseWheel(-160);
        // A command handed to the remote goes on unchanged.
        ASSERT_TRUE(PostMessage(own.Handle(), WM_COMMAND, 41008, remote::kRelayCode));
        // The whole list is compared, so a 41249 in it would show that the report of 49 was
        // wrongly sent back.
        EXPECT_EQ(Received(4), (std::vector<Sent>{{WM_COMMAND, remote::Register, 0},
                                                  {WM_COMMAND, 41260, 0},
                                                  {WM_COMMAND, 41250, 0},
                                                  {WM_COMMAND, 41008, remote::kRelayCode}}));
        panel.Button("PlayBtn")->click();
        EXPECT_EQ(Received(5).back(), (Sent{WM_COMMAND, remote::Play, 0}));
        // The tick is called by hand, so the test does not depend on the timer's interval.
        panel.Timer1Timer();
        EXPECT_TRUE(panel.Sending());
        EXPECT_TRUE(control.CommandQueue.isEmpty());

        // A right-click opens the pop-up beside the panel; on the left edge, to its right.
        panel.move(0, 300);
        panel.MouseRelease(Qt::RightButton);
        ASSERT_TRUE(panel.Popup()->isVisible());
        // QRect's right() is the last column inside the frame, so the 1 steps out of it and 4 is
        // the gap.
        EXPECT_EQ(panel.Popup()->x(), panel.frameGeometry().right() + 1 + 4);
        panel.MouseRelease(Qt::LeftButton);
        EXPECT_FALSE(panel.Popup()->isVisible());

        // The power-down's close: handled before the sender goes on, the position saved.
        panel.move(21, 300);
        // Returns only when the close was handled or 5000 ms have passed, so the panel can be
        // checked without running the event loop.
        ASSERT_TRUE(SendMessage(own.Handle(), WM_CLOSE, 0, 0, 5000));
        EXPECT_FALSE(panel.isVisible());
    }
    EXPECT_EQ(IniFile(control.IniPath()).ReadString("VLPos", "Left", ""), "21");
}

}  // namespace
