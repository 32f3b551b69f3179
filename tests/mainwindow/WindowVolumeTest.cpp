// The master volume slider of the main window over a sound-card mixer.
#include "library/EventLog.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/WindowPlayer.h"
#include "support/FakeSoundMixer.h"
#include "player/MainSettings.h"
#include "mainwindow/WindowFixtures.h"
#include "support/QuietRun.h"
#include "support/ScratchDir.h"

#include <QCoreApplication>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

using Mixer = FakeSoundMixer::FakeMixer;


// Checks the volume slider against a fake mixer in both directions: moving the slider writes the
// line's level, while a notice from the mixer moves the slider and writes nothing back. Notices
// arrive as posted events, so a test must flush them with this helper before it looks at the
// slider. Mute and unmute then take the same line down to the floor and up again.
void DeliverNotices() { QCoreApplication::sendPostedEvents(); }

class WindowVolumeTest : public ::testing::Test {
protected:
    void SetUp() override { EventLogPath = scratch.file("EventLog.txt"); }
    void TearDown() override { EventLogPath.clear(); }

    ScratchDir scratch;
    MainSettings settings;
};

TEST_F(WindowVolumeTest, TheSliderSetsTheWaveLineAndAMixerNoticeOnlyMovesTheSlider) {
    TMainForm form(scratch.path());
    QuietRun run;
    WindowPlayer player(form, settings, run);
    run.Attach(form, player);
    // The wave line starts at 20000 left and 10000 right, so a balance that is kept shows as a
    // right side at half the left.
    FakeSoundMixer mixer({Card({50000, 50000}, {20000, 10000})});
    player.SetMixer(&mixer);
    std::vector<int> pauses;
    // Records each pause of a fade instead of sleeping.
    player.MasterVolume().SetFadeSleep([&pauses](int ms) { pauses.push_back(ms); });
    QSlider* slider = player.MasterVolumeSldr();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->objectName(), "MasterVolumeSldr");
    EXPECT_EQ(slider->parentWidget(), form.PlayerPnl());
    EXPECT_EQ(slider->maximum(), 65535);
    EXPECT_EQ(slider->value(), 100) << "until the mixer first reports";

    VolumeControl& volume = player.Volume();
    volume.SelectMixer("None");
    volume.SelectVolumeControl("wo");
    slider->setValue(40000);
    // Must hold before the call is indexed below.
    ASSERT_EQ(mixer.SetCalls().size(), 1u);
    EXPECT_EQ(mixer.SetCalls()[0].destination, kSpeakers);
    EXPECT_EQ(mixer.SetCalls()[0].line, kWaveLine);
    EXPECT_EQ(mixer.SetCalls()[0].level, (LineLevel{40000, 20000})) << "the balance kept";
    // Emptied so that the check after the notice sees only writes the notice itself caused.
    mixer.ClearSetCalls();
    DeliverNotices();  // the notice of the program's own change
    EXPECT_EQ(slider->value(), 40000);
    EXPECT_TRUE(mixer.SetCalls().empty());

    // The slider follows the left channel: 30000, not 15000.
    mixer.ChangeOutside(kSpeakers, kWaveLine, {30000, 15000});
    DeliverNotices();
    EXPECT_EQ(slider->value(), 30000);
    EXPECT_TRUE(mixer.SetCalls().empty()) << "a change made outside is not written back";

    // A click on the groove moves the slider; its release remembers the level.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, 2));
    // The middle of the groove lies near 32767, half of 65535. Only a rise is asked for, as the
    // exact value depends on the slider's width.
    EXPECT_GT(slider->value(), 30000);
    EXPECT_EQ(mixer.Level(kSpeakers, kWaveLine)->left, slider->value());
    EXPECT_EQ(volume.WaveVolumeLevel, slider->value());

    // Mute fades the line and the slider to the floor in ten paused steps; unmute returns.
    const int level = slider->value();
    volume.MuteBtnClick();
    // Ten pauses of 5 ms each.
    EXPECT_EQ(pauses, std::vector<int>(10, 5));
    EXPECT_EQ(slider->value(), VolumeControl::kFloor);
    EXPECT_EQ(mixer.Level(kSpeakers, kWaveLine)->left, VolumeControl::kFloor);
    volume.MuteBtnClick();
    DeliverNotices();
    EXPECT_EQ(slider->value(), level);
    EXPECT_EQ(mixer.Level(kSpeakers, kWaveLine)->left, level);
}

}  // namespace
