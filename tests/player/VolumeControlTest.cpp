/*
 * Checks how VolumeControl picks a mixer line, sets and steps its level, fades for mute and stop,
 * and keeps slider, mixer and remote in agreement. Each test builds a Rig, which joins a fake
 * mixer, a fake window and the control, and collects the percentages reported to the remote.
 * Changes run both ways: a slider move calls the control, which sets the mixer, while the mixer's
 * own notices are posted and reach the control only when Deliver runs. A line must be selected
 * before levels can be read or set.
 */
#include "support/FakeSoundMixer.h"
#include "player/VolumeControl.h"

#include <QCoreApplication>

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using Mixer = FakeSoundMixer::FakeMixer;
using Dest = FakeSoundMixer::FakeDestination;

// The main window's slider: a change of position calls the change handler, as the
// slider's change signal does.
class FakeWindow : public VolumeWindow {
public:
    // Must be set before the slider first moves, since SetSliderPosition calls through it without
    // a check; Rig does this in its constructor.
    VolumeControl* control = nullptr;
    int position = 100;
    bool paused = false;
    int pause_keys = 0;
    // Requested waits are only recorded, so fades run at once and the tests can check their number
    // and length.
    std::vector<int> sleeps;
    int SliderPosition() const override { return position; }
    int SliderMaximum() const override { return 65535; }
    void SetSliderPosition(int p) override {
        // An unchanged position calls no handler. This ends the circle of slider, mixer and notice
        // once the values agree.
        if (p == position)
            return;
        // Stored before the handler runs, because the handler reads the position back through
        // SliderPosition.
        position = p;
        control->MasterVolumeSldrChange();
    }
    bool OutputPaused() const override { return paused; }
    // Only ever resumes; a test that needs a paused player sets the flag itself.
    void PauseKey() override {
        ++pause_keys;
        paused = false;
    }
    void Sleep(int ms) override { sleeps.push_back(ms); }
    int OutputLatencyMs() const override { return 0; }
};

// One card: a recording destination, then the speakers with a CD line and the wave-out line.
Mixer OneCard(LineLevel wave, LineLevel master = {50000, 50000}) {
    return {"Card",
            {Dest{{"Recording", 7}, {0, 0}, {}},
             Dest{{"Speakers", SoundMixer::kSpeakers},
                  master,
                  {{{"CD", SoundMixer::kSourceCompactDisc}, {1000, 1000}},
                   {{"Wave", SoundMixer::kSourceWaveOut}, wave}}}}};
}

struct Rig {
    // The control keeps using the mixer and window, so they are declared before it: they are built
    // earlier and destroyed later. With with_mixer false the control gets a null mixer.
    explicit Rig(std::vector<Mixer> mixers, bool with_mixer = true)
        : mixer(std::move(mixers)),
          control(window, with_mixer ? &mixer : nullptr, [this](const WindowHandle&, quint32 w, qint32 l) {
              EXPECT_EQ(l, VolumeControl::kRemoteVolumeCode);
              reports.push_back(int(w));
          }) {
        window.control = &control;
    }
    // Drives the wave-out line and sets the slider as the start does.
    void StartOnWave(int level) {
        control.SelectVolumeControl("wo");
        // Written directly, not through SetSliderPosition, so the change handler does not run
        // during the set-up.
        window.position = level;
        control.MySetVolume(level);
        // Notices from the set-up are delivered here, so they cannot move the slider in the middle
        // of a test. The recorded calls are then cleared, and the remote window is set last, so
        // that reports start empty.
        Deliver();
        mixer.ClearSetCalls();
        control.RemoteWindow = WindowHandle("remote");
    }
    void Deliver() { QCoreApplication::sendPostedEvents(); }
    LineLevel Wave() const { return *mixer.Level(1, 1); }
    std::vector<int> SetLefts() const {
        std::vector<int> lefts;
        for (const auto& call : mixer.SetCalls())
            lefts.push_back(call.level.left);
        return lefts;
    }

    FakeSoundMixer mixer;
    FakeWindow window;
    VolumeControl control;
    std::vector<int> reports;
};

TEST(VolumeControlTest, ChoosesMixerDestinationAndLine) {
    const Mixer one_destination{"Single", {Dest{{"Out", 3}, {}, {}}}};
    const Mixer headphones_only{"Phones",
                                {Dest{{"Rec", 7}, {}, {}},
                                 Dest{{"Phones", SoundMixer::kHeadphones}, {}, {{{"Aux", 4105}, {}}}}}};
    const Mixer no_wave{"NoWave", {Dest{{"Line", 3}, {}, {}}, Dest{{"Rec", 7}, {}, {{{"CD", 4101}, {}}}}}};
    const struct {
        const char* name;
        // Two mixers may have the same name. In the first case "Card" is at 0 and 2, and 2 is
        // expected.
        std::vector<Mixer> mixers;
        QString saved;
        // Without a wave-out line the expected line is 0, even where the destination has no lines
        // at all.
        int mixer, destination, line;
    } cases[] = {
        {"saved name, the last equal one", {OneCard({}), one_destination, OneCard({})}, "Card", 2, 1, 1},
        {"no match: first with several destinations", {one_destination, headphones_only}, "None", 1, 1, 0},
        {"no match, none with several: mixer 0", {one_destination}, "Gone", 0, 0, 0},
        {"no speakers or headphones: destination 0", {no_wave}, "NoWave", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.mixers);
        const MixerChoice choice = rig.control.SelectMixer(c.saved);
        EXPECT_EQ(choice.mixer, c.mixer);
        EXPECT_EQ(choice.mixer_names.size(), qsizetype(c.mixers.size()));
        EXPECT_EQ(choice.mixer_name, c.mixers[size_t(c.mixer)].name);
        EXPECT_EQ(rig.mixer.CurrentMixer(), c.mixer);
        rig.control.SelectVolumeControl("mv");
        EXPECT_EQ(rig.control.VolumeDestination, c.destination);
        // "mv" drives the destination's own level, "wo" a source line within the same destination.
        EXPECT_EQ(rig.control.VolumeLine, SoundMixer::kDestinationControl);
        rig.control.SelectVolumeControl("wo");
        EXPECT_EQ(rig.control.VolumeDestination, c.destination);
        EXPECT_EQ(rig.control.VolumeLine, c.line);
    }

    // With no mixer at all, choosing gives -1, sets do nothing and the level stays unknown.
    Rig without({}, false);
    EXPECT_EQ(without.control.SelectMixer("Card").mixer, -1);
    EXPECT_EQ(without.control.MyGetVolume(), VolumeControl::kUnknownLevel);
    without.control.SelectVolumeControl("wo");
    EXPECT_EQ(without.control.VolumeLine, SoundMixer::kDestinationControl);
    without.control.MySetVolume(1000);
    EXPECT_EQ(without.control.MyGetVolume(), VolumeControl::kUnknownLevel);
}

TEST(VolumeControlTest, SetKeepsBalanceAndNeverGoesBelow200) {
    // The louder channel gets the new level and the other keeps its ratio: 30000/15000 set to
    // 40000 gives 40000 and 15000 * 40000 / 30000 = 20000. Two silent channels have no ratio, so
    // both get the level.
    const struct {
        const char* name;
        LineLevel before;
        int level;
        LineLevel after;
    } cases[] = {
        {"left louder", {30000, 15000}, 40000, {40000, 20000}},
        {"right louder", {10000, 40000}, 20000, {5000, 20000}},
        {"equal", {30000, 30000}, 123, {200, 200}},
        {"both silent: both get the level", {0, 0}, 5000, {5000, 5000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig({OneCard(c.before)});
        EXPECT_EQ(rig.control.MyGetVolume(), VolumeControl::kUnknownLevel);
        rig.control.MySetVolume(c.level);
        EXPECT_TRUE(rig.mixer.SetCalls().empty()) << "nothing before a selection";
        rig.control.SelectVolumeControl("wo");
        // A line's level is that of its louder channel, the same one a set scales by.
        EXPECT_EQ(rig.control.MyGetVolume(), std::max(c.before.left, c.before.right));
        rig.control.MySetVolume(c.level);
        EXPECT_EQ(rig.Wave(), c.after);
        EXPECT_EQ(rig.window.position, 100) << "a set alone does not move the slider";
    }

    Rig failing({OneCard({30000, 15000})});
    failing.control.SelectVolumeControl("wo");
    failing.mixer.SetFailing(true);
    failing.control.MySetVolume(40000);
    EXPECT_TRUE(failing.mixer.SetCalls().empty());
}

TEST(VolumeControlTest, StepsByTheSliderRange) {
    // Below a tenth of the range (6553.5) a step is 1024; above it a coarse step is 4 % of the
    // range, 2621.4. So 5000 goes to 6024 and 7048, then to 9669. A fine step is 15 % of the level
    // but at least 3 % of the range: from 8000, 1200 is too little, so 1966 is taken.
    const struct {
        const char* name;
        int from;
        int steps;
        bool fine;
        std::vector<int> positions;  // after each of three steps
    } cases[] = {
        {"down at 0", 0, -1, false, {0, 0, 0}},
        {"up at the top", 65535, 1, true, {65535, 65535, 65535}},
        {"below a tenth: 1024", 5000, 1, false, {6024, 7048, 9669}},
        {"down to 0 at most", 1500, -1, true, {476, 0, 0}},
        {"coarse: fraction kept while the slider shows its whole part", 7000, 1, false, {9621, 12243, 14864}},
        {"fine: 15 % of the level", 40000, 1, true, {46000, 52900, 60835}},
        {"fine: at least 3 % of the range", 8000, -1, true, {6034, 5010, 3986}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig({OneCard({c.from, c.from})});
        rig.StartOnWave(c.from);
        // From 7000 the exact levels are 9621.4, 12242.8 and 14864.2. Stepping from the shown 9621
        // instead would give 12242, so the expected 12243 proves that the fraction is kept between
        // steps.
        std::vector<int> positions;
        for (int i = 0; i < 3; ++i) {
            rig.control.AdjustVolume(c.steps, c.fine);
            positions.push_back(rig.window.position);
            // The slider may reach 0, but the mixer stops at kLowest, so the two differ at the
            // bottom.
            EXPECT_EQ(rig.Wave().left, std::max(rig.window.position, VolumeControl::kLowest));
        }
        EXPECT_EQ(positions, c.positions);
    }
}

TEST(VolumeControlTest, StepWhilePausedMutesAndResumes) {
    Rig rig({OneCard({40000, 40000})});
    rig.StartOnWave(40000);
    rig.window.paused = true;
    // The step first mutes to 1024, then resumes with one pause key, then adds a low step of 1024.
    // The old level stays in WaveVolumeLevel, so it is not lost to the mute.
    rig.control.AdjustVolume(1, false);
    EXPECT_EQ(rig.window.pause_keys, 1);
    EXPECT_EQ(rig.control.WaveVolumeLevel, 40000);
    EXPECT_EQ(rig.window.position, 2048) << "one low step up from the mute floor";
    EXPECT_EQ(rig.Wave().left, 2048);
}

TEST(VolumeControlTest, MuteFadesToTheFloorAndBack) {
    Rig rig({OneCard({40000, 20000})});
    rig.StartOnWave(40000);
    rig.control.MuteBtnClick();
    // Ten steps of a tenth of the starting level, 4000 each; the last would reach 0 and is held at
    // the floor of 1024. The right channel follows at half, ending at 512.
    EXPECT_EQ(rig.SetLefts(), (std::vector<int>{36000, 32000, 28000, 24000, 20000, 16000, 12000, 8000, 4000, 1024}));
    EXPECT_EQ(rig.Wave(), (LineLevel{1024, 512}));
    EXPECT_EQ(rig.window.sleeps, std::vector<int>(10, 5));
    EXPECT_EQ(rig.window.position, 1024);
    EXPECT_TRUE(rig.control.Muted);
    // One report for the whole fade, not one a step: 1024 * 100 / 65535 is 1 in whole numbers.
    EXPECT_EQ(rig.reports, std::vector<int>{1});

    // The pause and the stop fade again while muted: the user's level survives both.
    rig.control.FadeOut(30, true);
    rig.control.FadeOut(40, false);
    // A fade that starts at the floor must not store 1024 as the level to return to, or unmuting
    // would stay almost silent.
    EXPECT_EQ(rig.control.WaveVolumeLevel, 40000);

    rig.mixer.ClearSetCalls();
    rig.control.MuteBtnClick();
    // The way back adds 4000 a step from 1024; the tenth would be 41024 and is cut to the stored
    // 40000.
    EXPECT_EQ(rig.SetLefts(), (std::vector<int>{5024, 9024, 13024, 17024, 21024, 25024, 29024, 33024, 37024, 40000}));
    EXPECT_EQ(rig.Wave(), (LineLevel{40000, 20000}));
    EXPECT_EQ(rig.window.position, 40000);
    EXPECT_FALSE(rig.control.Muted);
    // Late notices from the fade's steps must not pull the slider back to an earlier level.
    rig.Deliver();
    EXPECT_EQ(rig.window.position, 40000);
}

TEST(VolumeControlTest, FadesAtTheFloorOrWithoutTheSlider) {
    {
        SCOPED_TRACE("mute at the floor");
        Rig rig({OneCard({1000, 1000})});
        rig.StartOnWave(1000);
        // 1000 is already under the fade's floor, so nothing is set. The different stored level
        // shows that it is kept, not replaced by 1000.
        rig.control.WaveVolumeLevel = 30000;
        rig.control.MuteBtnClick();
        EXPECT_TRUE(rig.mixer.SetCalls().empty());
        EXPECT_EQ(rig.reports, std::vector<int>{1});
        EXPECT_EQ(rig.control.WaveVolumeLevel, 30000);
    }
    {
        SCOPED_TRACE("stop fade with the slider not following");
        Rig rig({OneCard({40000, 40000})});
        rig.StartOnWave(40000);
        rig.control.FadeOut(40, false);
        EXPECT_EQ(rig.Wave().left, 1024);
        EXPECT_EQ(rig.window.position, 40000);
        // The report follows the slider, not the faded line: 40000 * 100 / 65535 gives 61, where
        // 1024 would give 1.
        EXPECT_EQ(rig.reports, std::vector<int>{61});
        EXPECT_FALSE(rig.control.Muted);
        rig.control.FadeIn(1, false);
        EXPECT_EQ(rig.Wave().left, 40000);
        // Ten waits for the fade out and ten for the fade in.
        EXPECT_EQ(rig.window.sleeps.size(), 20u);
    }
}

TEST(VolumeControlTest, SliderMixerAndRemoteStayInStep) {
    Rig rig({OneCard({30000, 15000})});
    rig.StartOnWave(30000);
    rig.control.Muted = true;

    // The remote asks for 49 %: the slider moves, the mixer follows, 48 % goes back.
    rig.window.SetSliderPosition(49 * 65535 / 100);
    EXPECT_EQ(rig.Wave(), (LineLevel{32112, 16056}));
    EXPECT_FALSE(rig.control.Muted);
    EXPECT_EQ(rig.reports, std::vector<int>{48});
    rig.Deliver();  // the mixer's own notice only confirms the slider
    EXPECT_EQ(rig.window.position, 32112);
    // Still one call: the notice carries the level the slider already shows, so no second set
    // follows.
    EXPECT_EQ(rig.mixer.SetCalls().size(), 1u);

    // A change outside the program moves the slider and nothing else.
    rig.control.Muted = true;
    rig.mixer.ChangeOutside(1, 1, {10000, 20000});
    rig.Deliver();
    // The louder channel, here the right one, gives the position. The counts below show that the
    // mixer is not set again, which would undo the outside change.
    EXPECT_EQ(rig.window.position, 20000);
    EXPECT_EQ(rig.mixer.SetCalls().size(), 1u);
    EXPECT_TRUE(rig.control.Muted);
    EXPECT_EQ(rig.reports.size(), 1u);
    rig.mixer.ChangeOutside(1, 0, {5000, 5000});  // another line
    rig.Deliver();
    EXPECT_EQ(rig.window.position, 20000);

    // Releasing the mouse takes the slider's position as the user's level.
    rig.control.MasterVolumeSldrMouseUp();
    EXPECT_EQ(rig.control.WaveVolumeLevel, 20000);
    // With a null remote window nothing is reported.
    rig.control.RemoteWindow = WindowHandle();
    rig.control.SyncRemoteVol();
    EXPECT_EQ(rig.reports.size(), 1u);
}

TEST(VolumeControlTest, LevelsAtStartComeBackAtPowerDown) {
    // A master at 10000 is raised even when its set-up is disabled, while one at 30000 is then
    // left alone. A setting under 16384 is raised to that, so 3000 gives 16384.
    const struct {
        const char* name;
        int master_at_start;
        bool disable_master_setup;
        int master_setting;
        int master_after_start;
    } cases[] = {
        {"low master always raised", 10000, true, 20000, 20000},
        {"setting raised to 16384", 10000, false, 3000, 16384},
        {"master left alone when forbidden", 30000, true, 20000, 30000},
        {"master set when allowed", 30000, false, 20000, 20000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig({OneCard({12000, 12000}, {c.master_at_start, c.master_at_start})});
        rig.control.SelectMixer("Card");
        rig.control.SetLevelsAtStart(c.master_setting, 45000, c.disable_master_setup);
        // The old levels are kept before the new ones are set; otherwise the power-down would
        // restore the program's own values.
        EXPECT_EQ(rig.control.MasterLevelAtStart, c.master_at_start);
        EXPECT_EQ(rig.control.WaveLevelAtStart, 12000);
        EXPECT_EQ(rig.mixer.Level(1, -1)->left, c.master_after_start);
        EXPECT_EQ(rig.Wave().left, 45000);
        // The wave line stays selected after the master was set, so the slider drives it from here
        // on.
        EXPECT_EQ(rig.control.VolumeLine, 1);
        EXPECT_EQ(rig.window.position, 45000) << "the slider shows the level set before the mixer's notice";
        rig.Deliver();
        EXPECT_EQ(rig.window.position, 45000);

        rig.control.RestoreLevelsAtPowerDown(c.disable_master_setup);
        // With master set-up disabled the master is not restored, even if the start raised it: it
        // stays at 20000, not 10000. The wave level comes back in both cases.
        EXPECT_EQ(rig.mixer.Level(1, -1)->left, c.disable_master_setup ? c.master_after_start : c.master_at_start);
        EXPECT_EQ(rig.Wave().left, 12000);
    }
}

} // namespace
