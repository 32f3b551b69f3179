// The player display while a file dialog of the program is open, and while a running
// visualisation ends before it opens: the play list plays on behind them, and the display
// keeps showing the playing track and its time.
#include "mainwindow/PlayingRunFixture.h"
#include "mainwindow/PlayerSession.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/WindowAccessories.h"
#include "mainwindow/WindowPlayer.h"
#include "library/ui/WidgetHelpers.h"
#include "mainwindow/display/SkinMarquee.h"
#include "player/DeckRig.h"

#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <utility>

namespace {

class ModalDialogDisplayRunTest : public PlayingRunFixture {};

// The click on the plug-in button does not return while the dialog is open, so the checks are
// queued beforehand and run from the dialog's event loop.
TEST_F(ModalDialogDisplayRunTest, TheDisplayShowsTheNextTrackAndItsTimeWhileAFileDialogIsOpen) {
    // The first tone is short enough to end behind the dialog; the second is long enough to be
    // still playing when its display is read.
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

    // Shows that the queued checks ran at all; without it, a click that opened no event loop would
    // pass unnoticed.
    bool ran = false;
    // Runs inside the dialog's own event loop: the player's ticks go on there.
    QTimer::singleShot(0, run->Window(), [&] {
        ran = true;
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        EXPECT_NE(dialog, nullptr) << "no file dialog is open";
        // Drives the player timer by hand. Waiting for a position of 1000 ms as well as for the
        // new key lets the digits leave 00:00 before they are checked.
        const auto tick = [&] {
            run->Player()->Session().Timers.HiTimerTimer();
            QApplication::processEvents();
            return run->Player()->LoadedTrackKey() == "k1" && display.Position() >= 1000;
        };
        EXPECT_TRUE(WaitFor(tick)) << "the next track did not play";
        EXPECT_EQ(display.MarqueeText(Marquee::Track), "01 Rain");
        EXPECT_EQ(display.MarqueeText(Marquee::Artist), "Ana");
        EXPECT_NE(Digits(display), "00:00") << "the time stands still";
        // Position is in milliseconds and the digits show whole seconds: 1040 gives 00:01. The
        // pattern has room for one digit, enough for so short a track.
        EXPECT_EQ(Digits(display), QString("00:0%1").arg(display.Position() / 1000));
        auto* marquee = run->Window()->findChild<SkinMarquee*>("TrackMarquee");
        ASSERT_NE(marquee, nullptr);
        EXPECT_NE(marquee->FontColor(), marquee->Color()) << "the title cannot be read";
        // Closing the dialog ends its loop and lets the click below return.
        if (dialog)
            dialog->reject();
    });
    run->Accessories()->LoadVISPluginBtn()->click();
    EXPECT_TRUE(ran);
    PowerDown(*run);
}

// Here the track changes during the pause in which the visualisation ends, before the file dialog
// is asked for. The wait hook stands inside that pause, and the click runs through both in one
// call.
TEST_F(ModalDialogDisplayRunTest, ThePlayListPlaysOnWhileARunningVisualisationEnds) {
    WriteLibrary({Track("Dew", "k0", WriteTone(scratch_.file("dew.wav"), 440, 1.5)),
                  Track("Rain", "k1", WriteTone(scratch_.file("rain.wav"), 660, 4))});
    auto run = StartPlayingRun();
    WindowAccessories& accessories = *run->Accessories();
    run->Settings().Plugin.FloatVIS = true;
    ASSERT_TRUE(LoadCountingVis(accessories));
    WindowPlayerDisplay& display = run->Player()->DisplayPanel();
    run->Window()->Pane().AddAAItemToPlaylist(0, false);
    Ticks(*run, 3);
    ASSERT_EQ(run->Player()->LoadedTrackKey(), "k0");

    // The ending's pause: the player's ticks are driven in it until the next track plays.
    struct HookReset {
        // Clears the hook however the test is left, a failed ASSERT included. It is declared after
        // run, so it is destroyed first and the hook cannot outlive the run it refers to.
        ~HookReset() { SetWaitStepHook({}); }
    } reset;
    bool waited = false, button_disabled = true;
    QString marquee, digits;
    SetWaitStepHook([&](int) {
        // One step with the button enabled makes this false for good.
        button_disabled = button_disabled && !accessories.LoadVISPluginBtn()->isEnabled();
        // Only the first step drives the player. The flag is set before the ticks start, so a step
        // reached from within them returns here too.
        if (std::exchange(waited, true))
            return;
        WaitFor([&] {
            Ticks(*run, 1);
            return run->Player()->LoadedTrackKey() == "k1" && display.Position() >= 1000;
        });
        // Read inside the pause, since the display may have moved on by the time the click
        // returns.
        marquee = display.MarqueeText(Marquee::Track);
        digits = Digits(display);
    });
    QString at_dialog;
    // Takes the place of the file dialog and notes which track is loaded at the moment a file is
    // asked for.
    accessories.ChooseFile = [&](const QString&, const QString&, const QString&) {
        at_dialog = run->Player()->LoadedTrackKey();
        return QString();
    };
    accessories.LoadVISPluginBtn()->click();
    EXPECT_FALSE(accessories.VISPlugin().Running());
    // If the hook was never called, at_dialog, marquee and digits show it, as button_disabled
    // starts out true.
    EXPECT_EQ(at_dialog, "k1") << "the player stood still while the visualisation ended";
    EXPECT_EQ(marquee, "01 Rain");
    EXPECT_NE(digits, "00:00") << "the time stands still";
    EXPECT_TRUE(button_disabled) << "the button is pressed again while the visualisation ends";
    PowerDown(*run);
}

}  // namespace
