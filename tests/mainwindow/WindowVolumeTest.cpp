// The master volume slider of the main window over a sound-card mixer, and the levels the
// run sets at start and puts back at power-down.
#include "library/EventLog.h"
#include "library/ScriptedMessageDialog.h"
#include "mainwindow/MainFormHost.h"
#include "mainwindow/ProgramLife.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/WindowPlayer.h"
#include "platform/Launcher.h"
#include "platform/RegistryValues.h"
#include "platform/SystemParameters.h"
#include "platform/audio/FakeSoundMixer.h"
#include "player/MainSettings.h"
#include "support/ScratchDir.h"

#include <QCoreApplication>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

using Mixer = FakeSoundMixer::FakeMixer;
using Dest = FakeSoundMixer::FakeDestination;

// A recording destination first, then the speakers with a CD line and the wave-out line.
Mixer Card(LineLevel master, LineLevel wave) {
    return {"Card",
            {Dest{{"Recording", 7}, {0, 0}, {}},
             Dest{{"Speakers", SoundMixer::kSpeakers},
                  master,
                  {{{"CD", SoundMixer::kSourceCompactDisc}, {1000, 1000}},
                   {{"Wave", SoundMixer::kSourceWaveOut}, wave}}}}};
}

constexpr int kSpeakers = 1;
constexpr int kWaveLine = 1;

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
    WindowPlayer player(form, settings, {});
    FakeSoundMixer mixer({Card({50000, 50000}, {20000, 10000})});
    player.SetMixer(&mixer);
    std::vector<int> pauses;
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
    ASSERT_EQ(mixer.SetCalls().size(), 1u);
    EXPECT_EQ(mixer.SetCalls()[0].destination, kSpeakers);
    EXPECT_EQ(mixer.SetCalls()[0].line, kWaveLine);
    EXPECT_EQ(mixer.SetCalls()[0].level, (LineLevel{40000, 20000})) << "the balance kept";
    mixer.ClearSetCalls();
    DeliverNotices();  // the notice of the program's own change
    EXPECT_EQ(slider->value(), 40000);
    EXPECT_TRUE(mixer.SetCalls().empty());

    mixer.ChangeOutside(kSpeakers, kWaveLine, {30000, 15000});
    DeliverNotices();
    EXPECT_EQ(slider->value(), 30000);
    EXPECT_TRUE(mixer.SetCalls().empty()) << "a change made outside is not written back";

    // A click on the groove moves the slider; its release remembers the level.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, 2));
    EXPECT_GT(slider->value(), 30000);
    EXPECT_EQ(mixer.Level(kSpeakers, kWaveLine)->left, slider->value());
    EXPECT_EQ(volume.WaveVolumeLevel, slider->value());

    // Mute fades the line and the slider to the floor in ten paused steps; unmute returns.
    const int level = slider->value();
    volume.MuteBtnClick();
    EXPECT_EQ(pauses, std::vector<int>(10, 5));
    EXPECT_EQ(slider->value(), VolumeControl::kFloor);
    EXPECT_EQ(mixer.Level(kSpeakers, kWaveLine)->left, VolumeControl::kFloor);
    volume.MuteBtnClick();
    DeliverNotices();
    EXPECT_EQ(slider->value(), level);
    EXPECT_EQ(mixer.Level(kSpeakers, kWaveLine)->left, level);
}

// The run's host on the real window: the sound card chosen on the null device, with a fake
// mixer in place of the card's.
class MainFormHostTest : public WindowVolumeTest {
protected:
    void SetUp() override {
        WindowVolumeTest::SetUp();
        audio_before_ = qgetenv("VELORAND_AUDIO");
        qputenv("VELORAND_AUDIO", "null");
    }
    void TearDown() override {
        if (audio_before_.isNull())
            qunsetenv("VELORAND_AUDIO");
        else
            qputenv("VELORAND_AUDIO", audio_before_);
        WindowVolumeTest::TearDown();
    }

    QByteArray audio_before_;
    ScriptedMessageDialog dialog;
    RegistryValues registry{scratch.file("registry.json")};
    SystemParameters system;
    FakeLauncher launcher;
};

TEST_F(MainFormHostTest, LevelsAreSetAtStartAndPutBackAtPowerDown) {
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMainForm form(scratch.path());
        MainFormHost host;
        FakeSoundMixer* mixer = nullptr;
        host.SetMixerMaker([&](const SoundCard&) {
            auto made = std::make_unique<FakeSoundMixer>(
                std::vector<Mixer>{Card({c.master_at_start, c.master_at_start}, {20000, 10000})});
            mixer = made.get();
            return made;
        });
        ProgramLife life(host, dialog, registry, system, launcher);
        host.Attach(form, life);
        MainSettings& saved = life.Settings();
        saved.Volume.WinMasterVol = 9000;  // raised to 16384
        saved.Volume.WinWavVol = 45000;
        saved.Volume.DisableMVSetup = c.disable_master_setup;

        ASSERT_TRUE(host.SelectSoundCard());
        ASSERT_EQ(host.Mixer(), mixer);
        host.SetMixerLevelsAtStart(saved);
        DeliverNotices();
        EXPECT_EQ(saved.SoundCards.MixerName, "Card");
        EXPECT_EQ(mixer->Level(kSpeakers, SoundMixer::kDestinationControl)->left, c.master_after_start);
        EXPECT_EQ(*mixer->Level(kSpeakers, kWaveLine), (LineLevel{45000, 22500}));
        EXPECT_EQ(host.Player()->MasterVolumeSldr()->value(), 45000) << "the mixer's report moved the slider";

        // The user's level is stored; the levels found at start are put back.
        host.Player()->MasterVolumeSldr()->setValue(30000);
        host.Player()->Volume().MasterVolumeSldrMouseUp();
        host.CollectSettings(saved);
        EXPECT_EQ(saved.Volume.WinWavVol, 30000);
        EXPECT_EQ(saved.Volume.WinMasterVol, 16384);
        host.RestoreMixerLevels(saved);
        EXPECT_EQ(mixer->Level(kSpeakers, SoundMixer::kDestinationControl)->left, c.master_after_power_down);
        EXPECT_EQ(*mixer->Level(kSpeakers, kWaveLine), (LineLevel{20000, 10000}));
    }
}

TEST_F(MainFormHostTest, OnTheNullDeviceThereIsNoMixerAndTheStoredLevelsStay) {
    TMainForm form(scratch.path());
    MainFormHost host;
    ProgramLife life(host, dialog, registry, system, launcher);
    host.Attach(form, life);
    MainSettings& saved = life.Settings();
    saved.Volume.WinMasterVol = 9000;
    saved.Volume.WinWavVol = 45000;

    ASSERT_TRUE(host.SelectSoundCard());
    EXPECT_EQ(host.Mixer(), nullptr);
    host.SetMixerLevelsAtStart(saved);
    EXPECT_TRUE(scratch.read("EventLog.txt").contains("No mixers found"));
    host.CollectSettings(saved);
    EXPECT_EQ(saved.Volume.WinWavVol, 45000);
    EXPECT_EQ(saved.Volume.WinMasterVol, 9000);
}

TEST_F(MainFormHostTest, PowerDownStopsTheOutputAndDropsUnsavedEdits) {
    TMainForm form(scratch.path());
    MainFormHost host;
    ProgramLife life(host, dialog, registry, system, launcher);
    host.Attach(form, life);
    ASSERT_TRUE(host.SelectSoundCard());
    WindowPlayer& player = *host.Player();
    ASSERT_TRUE(player.Output().WaveDevDo(DeckOutput::Start));
    player.State.TrackEndsEditing = true;
    player.State.PresetsUnsaved = true;

    host.StopPlayer();
    EXPECT_FALSE(player.Output().IsInWaveDev(DeckOutput::Started));
    EXPECT_FALSE(player.State.TrackEndsEditing || player.State.PresetsUnsaved)
        << "the player timer would hold at the end of the track and never end the run";
}

}  // namespace
