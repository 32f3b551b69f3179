// The player put together and driven by its own player timer on the null device.
#include "mainwindow/SessionParts.h"

#include <gmock/gmock.h>

namespace {

// Whole cycles in a 50 ms window.
constexpr double kTones[] = {440, 560, 680};

// Plays a list of three 5 s tones through the player session and finds each track in the recorded
// output by its frequency. The next track starts 2000 ms before the end of the one playing, which
// leaves room for the whole 1500 ms fade-out.
class PlayerSessionTest : public ::testing::Test, protected SessionParts<FakeDeckVolume> {
protected:
    PlayerSessionTest() {
        settings.Buttons.CrossFade = true;
        settings.CrossFade.BeforeEnd = 2000;
        settings.CrossFade.FadeOut = 1500;
        settings.CrossFade.FadeIn = 1000;
        ListTones({kTones[0], kTones[1], kTones[2]}, 5);
    }
    qint64 Onset(double hz) const {
        // Moves a 50 ms window in steps of 10 ms, kept inside the recording, and gives the first
        // time the tone is heard, or -1 if it never is.
        for (qint64 t = 0; t + 50 < rig.recorder.FramesMs(); t += 10)
            if (rig.recorder.Amplitude(hz, t) > 0.01)
                return t;
        return -1;
    }
};

TEST_F(PlayerSessionTest, PlayerTimerPlaysTheListThroughWithCrossFades) {
    Play(14000);
    const qint64 starts[] = {Onset(kTones[0]), Onset(kTones[1]), Onset(kTones[2])};
    ASSERT_GE(starts[0], 0);
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Starts lie 5000 - 2000 = 3000 ms apart. At 500 ms both fades are under way; at 1500 ms
        // the outgoing one is over.
        EXPECT_NEAR(double(starts[i] - starts[i - 1]), 5000 - settings.CrossFade.BeforeEnd, 400);
        EXPECT_GT(rig.recorder.Amplitude(kTones[i - 1], starts[i] + 500), 0.1) << "the decks overlap";
        EXPECT_GT(rig.recorder.Amplitude(kTones[i], starts[i] + 500), 0.1);
        EXPECT_LT(rig.recorder.Amplitude(kTones[i - 1], starts[i] + settings.CrossFade.FadeOut), 0.01);
    }
    for (const PlayListEntry& e : session.List.Entries())
        EXPECT_EQ(e.state, PlayedState);
    EXPECT_TRUE(session.Loader.LoadedTrackKey.isEmpty());
    EXPECT_EQ(display.marquees[0], "  End of Playlist");
}

TEST_F(PlayerSessionTest, TheLastTrackOfTheListPlaysToItsEndWithoutACrossFade) {
    Play(14000);
    const qint64 last = Onset(kTones[2]);
    ASSERT_GE(last, 0);
    // A cross-fade would have begun at about 3000 ms and silenced the tone by 4500, so sound at
    // 4900 shows there was none.
    EXPECT_GT(rig.recorder.Amplitude(kTones[2], last + 4900), 0.3) << "no track follows to fade into";
    EXPECT_LT(rig.recorder.Amplitude(kTones[2], last + 5100), 0.01) << "then the track has ended";
    EXPECT_EQ(display.marquees[0], "  End of Playlist");
}

TEST_F(PlayerSessionTest, WithRepeatOnTheLastTrackCrossFadesIntoTheFirst) {
    settings.Buttons.RepeatOn = true;
    Play(10000);
    const qint64 last = Onset(kTones[2]);
    ASSERT_GE(last, 0);
    // Onset would return the first track's opening play, so the search for its return begins at
    // the last track's start.
    qint64 again = -1;
    for (qint64 t = last; again < 0 && t + 50 < rig.recorder.FramesMs(); t += 10)
        if (rig.recorder.Amplitude(kTones[0], t) > 0.01) again = t;
    EXPECT_NEAR(double(again - last), 5000 - settings.CrossFade.BeforeEnd, 400);
    EXPECT_LT(rig.recorder.Amplitude(kTones[2], again + settings.CrossFade.FadeOut), 0.01);
}

TEST_F(PlayerSessionTest, StopHoldsThePlayerUntilPlay) {
    Play(1000);
    session.Player.StopBtnClick();
    // Time goes on after the stop, which gives the player the chance to load the next track; it
    // must not take it.
    Play(1000);
    EXPECT_TRUE(session.Loader.LoadedTrackKey.isEmpty());
    EXPECT_EQ(display.marquees[0], "  Player Stopped");
    session.Player.PlayBtnClick();
    Play(300);
    EXPECT_EQ(session.Loader.LoadedTrackKey, "k1") << "the list goes on after the stopped track";
}

} // namespace
