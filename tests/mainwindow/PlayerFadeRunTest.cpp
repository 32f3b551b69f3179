// Pause, resume and stop on a run without a sound-card mixer: the player's own fades on the
// real decks and null device, whose written samples show that no sound starts or stops in
// one step.
#include "mainwindow/SessionParts.h"
#include "mainwindow/VolumeDeckVolume.h"

#include <gmock/gmock.h>

#include <cmath>

namespace {

constexpr double kTone = 440;
// The largest step between neighbouring samples of the tone at its full level (0.4) is
// 0.4 * 2 pi * 440 / 44100, about 0.025; a sound cut or started in one sample jumps further.
constexpr double kMostStep = 0.04;

class PlayerFadeRunTest : public ::testing::Test, protected SessionParts<VolumeDeckVolume> {
protected:
    PlayerFadeRunTest()
        : SessionParts([this] { return rig.output.IsInWaveDev(DeckOutput::Paused); },
                       [this] { session.Player.PauseBtnClick(); }) {
        // No mixer: the fades act on the chain's own gain, as the running program wires it.
        volume.Control().SetOutputGain(&rig.decks.OutputGain);
        // Each pause between fade steps is output time on the null device.
        volume.SetFadeSleep([this](int ms) { rig.Play(ms, ms, [] {}); });
        ListTones({kTone}, 8);
    }
    // The largest step between neighbouring left samples from frame first on.
    double LargestStep(size_t first = 0) const {
        const std::vector<float>& s = rig.recorder.samples;
        double most = 0;
        for (size_t i = 2 * (first + 1); i < s.size(); i += 2)
            most = std::max(most, double(std::abs(s[i] - s[i - 2])));
        return most;
    }
    // The largest sample of 2 ms of output from frame first on (by default the last 2 ms):
    // the level the sound started or ended at.
    double Level(size_t first) const {
        const std::vector<float>& s = rig.recorder.samples;
        double most = 0;
        for (size_t i = 2 * first; i < std::min(s.size(), 2 * (first + size_t(MsToFrames(2)))); ++i)
            most = std::max(most, double(std::abs(s[i])));
        return most;
    }
    double EndLevel() const { return Level(Frames() - std::min(Frames(), size_t(MsToFrames(2)))); }
    size_t Frames() const { return rig.recorder.samples.size() / 2; }
    qint64 Ms() const { return rig.recorder.FramesMs(); }
};

TEST_F(PlayerFadeRunTest, PauseResumeAndStopFadeTheSoundWithoutAMixer) {
    Play(1000);
    ASSERT_NEAR(rig.recorder.Amplitude(kTone, Ms() - 60), 0.4, 0.02) << "the track plays at its level";
    const size_t before_pause = Frames();

    session.Player.PauseBtnClick();
    ASSERT_TRUE(rig.output.IsInWaveDev(DeckOutput::Paused));
    EXPECT_LT(EndLevel(), 0.01) << "faded out before the pause";
    EXPECT_GT(Ms() - FramesToMs(qint64(before_pause)), 250) << "over the fade's steps";
    const size_t paused_at = Frames();
    Play(500);
    EXPECT_EQ(Frames(), paused_at);

    session.Player.PlayBtnClick();
    ASSERT_FALSE(rig.output.IsInWaveDev(DeckOutput::Paused));
    Play(500);
    // Within its first 2 ms the resumed tone is still far below its level of 0.4.
    EXPECT_LT(Level(paused_at), 0.05) << "the resumed sound rises from silence";
    EXPECT_NEAR(rig.recorder.Amplitude(kTone, Ms() - 60), 0.4, 0.02) << "back at its level";

    session.Player.StopBtnClick();
    EXPECT_FALSE(rig.output.IsInWaveDev(DeckOutput::Started));
    EXPECT_LT(EndLevel(), 0.01) << "faded out before the stop";
    EXPECT_EQ(rig.decks.OutputGain.GetGain(), Gain::kUnity) << "the level back for the next track";

    // The tone starts at phase 0 and fades in and out: no step anywhere, not at the pause,
    // the resume or the stop.
    EXPECT_LT(LargestStep(), kMostStep);
}

} // namespace
