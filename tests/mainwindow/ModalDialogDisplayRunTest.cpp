// The player display while a file dialog of the program is open: the play list plays on
// behind it, and the display keeps showing the playing track and its time.
#include "mainwindow/PlayingRunFixture.h"
#include "mainwindow/PlayerSession.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/WindowAccessories.h"
#include "mainwindow/WindowPlayer.h"
#include "mainwindow/display/SkinMarquee.h"
#include "player/DeckRig.h"

#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class ModalDialogDisplayRunTest : public PlayingRunFixture {};

TEST_F(ModalDialogDisplayRunTest, TheDisplayShowsTheNextTrackAndItsTimeWhileAFileDialogIsOpen) {
    WriteLibrary({Track("Dew", "k0", WriteTone(scratch_.file("dew.wav"), 440, 1.5)),
                  Track("Rain", "k1", WriteTone(scratch_.file("rain.wav"), 660, 4))});
    auto run = StartPlayingRun();
    WindowPlayerDisplay& display = run->Player()->DisplayPanel();
    run->Window()->Pane().AddAAItemToPlaylist(0, false);
    Ticks(*run, 3);
    ASSERT_EQ(run->Player()->LoadedTrackKey(), "k0");
    ASSERT_EQ(display.MarqueeText(Marquee::Track), "01 Dew");
    run->Window()->show();
    run->Window()->activateWindow();
    QApplication::processEvents();

    bool ran = false;
    // Runs inside the dialog's own event loop: the player's ticks go on there.
    QTimer::singleShot(0, run->Window(), [&] {
        ran = true;
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        EXPECT_NE(dialog, nullptr) << "no file dialog is open";
        const auto tick = [&] {
            run->Player()->Session().Timers.HiTimerTimer();
            QApplication::processEvents();
            return run->Player()->LoadedTrackKey() == "k1" && display.Position() >= 1000;
        };
        EXPECT_TRUE(WaitFor(tick)) << "the next track did not play";
        EXPECT_EQ(display.MarqueeText(Marquee::Track), "01 Rain");
        EXPECT_EQ(display.MarqueeText(Marquee::Artist), "Ana");
        EXPECT_NE(Digits(display), "00:00") << "the time stands still";
        EXPECT_EQ(Digits(display), QString("00:0%1").arg(display.Position() / 1000));
        auto* marquee = run->Window()->findChild<SkinMarquee*>("TrackMarquee");
        ASSERT_NE(marquee, nullptr);
        EXPECT_NE(marquee->FontColor(), marquee->Color()) << "the title cannot be read";
        if (dialog)
            dialog->reject();
    });
    run->Accessories()->LoadVISPluginBtn()->click();
    EXPECT_TRUE(ran);
    PowerDown(*run);
}

}  // namespace
