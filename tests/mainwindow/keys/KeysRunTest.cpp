// The keyboard and wheel maps in the running program, through the run's one owner: keys and
// turns delivered to the main window's controls and to the secondary windows.
#include "library/ModalAnswer.h"
#include "library/ui/AATreeView.h"
#include "library/ui/TModalTextEdit.h"
#include "library/ui/TrackList.h"
#include "library/ui/ViewBarWidget.h"
#include "mainwindow/ProgramRun.h"
#include "mainwindow/RunFixture.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/TrackSettingsRun.h"
#include "mainwindow/WindowFixtures.h"
#include "mainwindow/WindowTrackEditor.h"
#include "mainwindow/keys/MainWindowKeys.h"
#include "mainwindow/skin/SkinControl.h"
#include "player/DeckRig.h"
#include "player/ui/PlayListView.h"
#include "player/ui/PresetPanel.h"
#include "player/ui/SavedListPanel.h"
#include "player/ui/TMp3ToWavForm.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTreeView>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

class KeysRunTest : public RunFixture {
protected:
    void SetUp() override {
        const QStringList lines = {
            "DBV021\ta\tView Names\t" + LibraryDatabase::DefaultViewNames().join('\t') + "\tEnd\t",
            TrackLine("Dew", "k0", WriteTone(scratch_.file("dew.wav"), 440, 2, 0.3f), QString(32, '1'), "disk"),
            TrackLine("Sun", "k1", WriteTone(scratch_.file("sun.wav"), 660, 2, 0.3f), QString(32, '1'), "disk"),
        };
        WriteUserFile("Velorand.db", (lines.join("\r\n") + "\r\n").toUtf8());
        run_ = MakeRun([](const SoundCard&) -> std::unique_ptr<SoundMixer> { return nullptr; });
        ASSERT_FALSE(run_->Start().has_value());
        window_ = run_->Window();
    }
    // A key as the desktop delivers it: to the control with the focus, else to the window.
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = window_->focusWidget();
        QTest::keyClick(focus ? focus : window_, Qt::Key(key), modifiers);
    }
    // A turn over the middle of area, delivered as the desktop does: to the deepest control there.
    bool Turn(QWidget* area, int delta) {
        const QPoint global = area->mapToGlobal(QPoint(area->width() / 2, area->height() / 2));
        QWidget* under = window_->childAt(window_->mapFromGlobal(global));
        EXPECT_NE(under, nullptr);
        if (!under)
            return false;
        const QPointF at = under->mapFromGlobal(QPointF(global));
        QWheelEvent wheel(at, QPointF(global), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(under, &wheel);
        return wheel.isAccepted();
    }
    int Volume() const { return run_->Player()->MasterVolumeSldr()->value(); }

    std::unique_ptr<ProgramRun> run_;
    TMainForm* window_ = nullptr;
};

TEST_F(KeysRunTest, TheWindowsKeysReachThePlayerTheWindowAndThePanes) {
    WindowPlayer& player = *run_->Player();
    PlayerTimers& timers = player.Session().Timers;
    SkinnedFrame& frame = window_->Frame();

    // Any key restarts the idle count.
    timers.BringToFrontIdle = 7;
    Press(Qt::Key_X);
    EXPECT_EQ(timers.BringToFrontIdle, 0);

    // The player's hot keys: mute and back, a coarse and a fine volume step.
    Press(Qt::Key_F12);
    EXPECT_TRUE(player.Volume().Muted);
    Press(Qt::Key_F12);
    EXPECT_FALSE(player.Volume().Muted);
    // At this level a fine step (3 % of the range) is smaller than a coarse one (4 %).
    player.MasterVolumeSldr()->setValue(10000);
    Press(Qt::Key_F11);
    const int coarse = Volume() - 10000;
    EXPECT_GT(coarse, 0);
    Press(Qt::Key_F10, Qt::ControlModifier);
    EXPECT_GT(Volume(), 10000) << "a fine step is smaller";
    EXPECT_LT(Volume(), 10000 + coarse);

    // Ctrl+T switches the play time between counting up and counting down.
    const bool count_up = run_->Settings().Display.TimeCountUp;
    Press(Qt::Key_T, Qt::ControlModifier);
    EXPECT_NE(run_->Settings().Display.TimeCountUp, count_up);

    // Ctrl+W steps the width; Ctrl+S asks for the next skin.
    const int width = frame.NormalWidth;
    Press(Qt::Key_W, Qt::ControlModifier);
    EXPECT_NE(frame.NormalWidth, width);
    QString skin_asked;
    frame.LoadNextSkin = [&skin_asked](const QString& name) { skin_asked = name; };
    Press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(skin_asked, frame.NextSkinFileName);

    // Panes and views: Ctrl+Shift+E shows the play list, Ctrl+L the library, Ctrl+2 view 2.
    Press(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(frame.PlayListInFront());
    Press(Qt::Key_L, Qt::ControlModifier);
    EXPECT_FALSE(frame.PlayListInFront());
    Press(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(window_->Views().CurrentView(), 1);
    EXPECT_EQ(window_->Views().FirstView(), 1);

    // Page Down then Enter in a list drops the focus and opens nothing.
    window_->Tracks()->setFocus();
    ASSERT_EQ(window_->focusWidget(), window_->Tracks());
    Press(Qt::Key_PageDown);
    Press(Qt::Key_Return);
    EXPECT_NE(window_->focusWidget(), window_->Tracks());
    EXPECT_FALSE(run_->EditorShowing());

    // Escape skips the track the player waits for.
    player.Session().Choice.WaitingForVolume = true;
    Press(Qt::Key_Escape);
    EXPECT_TRUE(player.Session().Choice.SkipTrack);
    player.Session().Choice.WaitingForVolume = false;

    // The play-list keys: shuffle on and off, the list cleared.
    const bool shuffle = player.Session().ShuffleOn();
    Press(Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_NE(player.Session().ShuffleOn(), shuffle);
    Press(Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier);
    window_->Pane().AddAAItemToPlaylist(0, false);
    ASSERT_GT(player.Session().List.Count(), 0);
    Press(Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(player.Session().List.Count(), 0);

    // Ctrl+H: the player panel alone, then the full height again.
    const int player_height = frame.PlayerPnl()->height();
    Press(Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(window_->height(), player_height);
    Press(Qt::Key_H, Qt::ControlModifier);
    EXPECT_GT(window_->height(), player_height);
    EXPECT_EQ(frame.NormalHeight, window_->height());

    // Ctrl+P powers down.
    Press(Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(run_->PowerDownRequested());
    Ticks(*run_, 5);
    EXPECT_EQ(run_->Life().Stage(), RunStage::Ended);
}

TEST_F(KeysRunTest, AltF4PowersDown) {
    Press(Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(run_->PowerDownRequested());
    Ticks(*run_, 5);
}

TEST_F(KeysRunTest, TheSecondaryWindowsHandOnTheHotKeysAndTheWheel) {
    WindowPlayer& player = *run_->Player();
    // The play-to-WAV option window.
    ModalAnswer answer([](QWidget* modal) {
        ASSERT_NE(dynamic_cast<TMp3ToWavForm*>(modal), nullptr);
        QTest::keyClick(modal, Qt::Key_F12);
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    window_->Launchers().ShowMp3ToWavForm();
    ASSERT_TRUE(answer.Seen());
    EXPECT_TRUE(player.Volume().Muted);
    // Through the one map: Enter right after Page Down is swallowed from any window too.
    EXPECT_TRUE(run_->Keys()->PlayerKeyDown(Qt::Key_F12, Qt::NoModifier));
    EXPECT_FALSE(player.Volume().Muted);
    EXPECT_FALSE(run_->Keys()->PlayerKeyDown(Qt::Key_PageDown, Qt::NoModifier));
    EXPECT_TRUE(run_->Keys()->PlayerKeyDown(Qt::Key_Enter, Qt::KeypadModifier));

    // The mute button.
    QTest::mouseClick(run_->Keys()->MuteBtn(), Qt::LeftButton);
    EXPECT_TRUE(player.Volume().Muted);
    run_->Keys()->MuteBtn()->click();
    EXPECT_FALSE(player.Volume().Muted);

    // F3 opens the track editor on the loaded track; its wheel moves the volume one fine step.
    window_->Pane().AddAAItemToPlaylist(0, false);
    Ticks(*run_, 2);
    ASSERT_FALSE(player.LoadedTrackKey().isEmpty());
    Press(Qt::Key_F3);
    ASSERT_TRUE(run_->EditorShowing());
    QWidget* editor = run_->TrackEditor()->Form();
    player.MasterVolumeSldr()->setValue(10000);
    QWheelEvent wheel(QPointF(1, 1), editor->mapToGlobal(QPointF(1, 1)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(editor, &wheel);
    EXPECT_GT(Volume(), 10000);
    EXPECT_LT(Volume(), 10000 + 2621) << "a fine step";
    editor->close();

    // The caption editor's wheel moves the volume one fine step.
    player.MasterVolumeSldr()->setValue(10000);
    run_->CaptionEditor()->FormMouseWheel(-120);
    EXPECT_LT(Volume(), 10000);
    EXPECT_GT(Volume(), 10000 - 2621) << "a fine step";
}

TEST_F(KeysRunTest, TheWheelFocusesTheListUnderThePointerBeforeItScrollsAndElsewhereMovesTheVolume) {
    WindowPlayer& player = *run_->Player();
    window_->resize(1024, 741);
    QApplication::processEvents();
    window_->AATree()->setFocus();
    QWidget* tracks = window_->Tracks()->viewport();
    ASSERT_TRUE(tracks->isVisible());

    // Over the view bar the views scroll.
    const int first_view = window_->Views().FirstView();
    EXPECT_TRUE(Turn(window_->ViewBarControl()->ViewButton(0), -120));
    EXPECT_GT(window_->Views().FirstView(), first_view);
    EXPECT_EQ(window_->focusWidget(), window_->AATree());

    EXPECT_TRUE(Turn(tracks, -120));
    EXPECT_EQ(window_->focusWidget(), window_->Tracks()) << "the first turn only focuses the list";
    // Once focused the turn is the list's own.
    const int volume = Volume();
    Turn(tracks, -120);
    EXPECT_EQ(Volume(), volume);

    // In the play-list pane: the saved lists, and the play list.
    window_->Frame().ShowPlayList();
    QApplication::processEvents();
    ASSERT_NE(player.SavedPane(), nullptr);
    EXPECT_TRUE(Turn(player.SavedPane()->SavedList()->viewport(), 120));
    EXPECT_EQ(window_->focusWidget(), player.SavedPane()->SavedList());
    EXPECT_TRUE(Turn(player.View()->viewport(), 120));
    EXPECT_EQ(window_->focusWidget(), player.View());
    window_->Frame().ShowLibrary();

    // Over the player panel the volume changes by a fine step.
    player.MasterVolumeSldr()->setValue(30000);
    Turn(window_->Frame().PlayerDisplayPnl(), 120);
    EXPECT_GT(Volume(), 30000);
    // Nothing while the player panel is disabled.
    run_->SetPanelsEnabled(false);
    const int before = Volume();
    Turn(window_->Frame().PlayerDisplayPnl(), 120);
    EXPECT_EQ(Volume(), before);
    run_->SetPanelsEnabled(true);
}

// Over the opened preset controls a notch moves the slider under the pointer by its own
// step, and "Save" shows the edit at once, as after a drag.
TEST_F(KeysRunTest, TheWheelStepsThePresetSlidersAndLightsSave) {
    WindowPlayer& player = *run_->Player();
    window_->resize(1024, 741);
    window_->Frame().ShowPlayList();
    window_->Pane().AddAAItemToPlaylist(0, false);
    player.Button("Play")->click();
    for (int i = 0; i < 5 && player.LoadedTrackKey().isEmpty(); ++i) {
        player.Session().Timers.HiTimerTimer();
        QApplication::processEvents();
    }
    ASSERT_EQ(player.LoadedTrackKey(), "k0");
    PresetPanel& presets = *run_->TrackSettings()->PresetControls();
    presets.PresetCoverPnl()->click();
    QApplication::processEvents();
    ASSERT_TRUE(presets.PitchSldr()->isVisible());
    const PlayerState& state = player.Session().State;
    const auto save_lit = [&] {
        return presets.SaveTrackAudioSettingsBtn()->palette().color(QPalette::ButtonText) ==
               QColor::fromRgb(PresetsUnsavedColour);
    };

    const struct {
        const char* name;
        QSlider* slider;
        int step;
    } cases[] = {
        {"first band", presets.PresetEqSldr(0), 1},
        {"last band", presets.PresetEqSldr(9), 1},
        {"pitch", presets.PitchSldr(), 1},
        {"volume", presets.PresetVolSldr(), 4096},
    };
    const int volume = Volume();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = c.slider->value();
        EXPECT_TRUE(Turn(c.slider, 120));
        EXPECT_EQ(c.slider->value(), before + c.step);
        EXPECT_TRUE(state.PresetsUnsaved);
        EXPECT_TRUE(save_lit());
        EXPECT_TRUE(Turn(c.slider, -120));
        EXPECT_EQ(c.slider->value(), before);
        EXPECT_FALSE(state.PresetsUnsaved) << "back at the stored value";
        EXPECT_FALSE(save_lit());
    }
    EXPECT_EQ(Volume(), volume) << "the turns over the sliders leave the volume alone";
}

}  // namespace
