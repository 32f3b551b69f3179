// The player put together and driven by its own player timer on the null device.
#include "library/LibraryDatabase.h"
#include "library/LibraryStatusView.h"
#include "library/LibraryVolumes.h"
#include "library/RecordFields.h"
#include "mainwindow/PlayerSession.h"
#include "player/DeckRig.h"
#include "player/MainSettings.h"
#include "player/PlayListFakes.h"
#include "player/PlayerFakes.h"
#include "player/RandomSource.h"
#include "support/QuietRun.h"
#include "support/ScratchDir.h"

#include <gmock/gmock.h>

namespace {

// Whole cycles in a 50 ms window.
constexpr double kTones[] = {440, 560, 680};

class PlayerSessionTest : public ::testing::Test {
protected:
    PlayerSessionTest()
        : db(status_view), volumes(db), tracks(db), random(5),
          session(db, volumes, settings, tracks, host, random, rig.decks, rig.output, volume, display, cache,
                  dir.path(), run) {
        db.State().DatabaseOpen = true;
        settings.Buttons.CrossFade = true;
        settings.CrossFade.BeforeEnd = 2000;
        settings.CrossFade.FadeOut = 1500;
        settings.CrossFade.FadeIn = 1000;
        for (int i = 0; i < 3; ++i) {
            const QString key = QString("k%1").arg(i);
            db.Records().Append(RecordLine({{Field::AlbumArtist, "Artist"},
                                            {Field::Album, "Album"},
                                            {Field::Track, key},
                                            {Field::DbKey, key},
                                            {Field::ViewMark, "1"},
                                            {Field::FileName, WriteTone(dir.file(key + ".wav"), kTones[i], 5)},
                                            {Field::PlayTime, "5000"},
                                            {Field::DrvType, "3"}}));
        }
        db.RebuildKeyIndex();
        session.List.AddItemsToPlayList("", 0, 2, 0);
        session.List.ResetPlayList();
    }
    void Play(int ms) {
        rig.Play(ms, 100, [this] { session.Timers.HiTimerTimer(); });
    }
    qint64 Onset(double hz) const {
        for (qint64 t = 0; t + 50 < rig.recorder.FramesMs(); t += 10)
            if (rig.recorder.Amplitude(hz, t) > 0.01)
                return t;
        return -1;
    }

    ScratchDir dir;
    TempMessageStatusView status_view;
    LibraryDatabase db;
    LibraryVolumes volumes;
    FakeTracks tracks;
    MainSettings settings;
    NoWaitHost host;
    TwisterRandom random;
    DeckRig rig;
    FakeDeckVolume volume;
    FakePlayerDisplay display;
    NoTrackCache cache;
    QuietRun run;
    PlayerSession session;
};

TEST_F(PlayerSessionTest, PlayerTimerPlaysTheListThroughWithCrossFades) {
    Play(14000);
    const qint64 starts[] = {Onset(kTones[0]), Onset(kTones[1]), Onset(kTones[2])};
    ASSERT_GE(starts[0], 0);
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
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
    EXPECT_GT(rig.recorder.Amplitude(kTones[2], last + 4900), 0.3) << "no track follows to fade into";
    EXPECT_LT(rig.recorder.Amplitude(kTones[2], last + 5100), 0.01) << "then the track has ended";
    EXPECT_EQ(display.marquees[0], "  End of Playlist");
}

TEST_F(PlayerSessionTest, WithRepeatOnTheLastTrackCrossFadesIntoTheFirst) {
    settings.Buttons.RepeatOn = true;
    Play(10000);
    const qint64 last = Onset(kTones[2]);
    ASSERT_GE(last, 0);
    qint64 again = -1;
    for (qint64 t = last; again < 0 && t + 50 < rig.recorder.FramesMs(); t += 10)
        if (rig.recorder.Amplitude(kTones[0], t) > 0.01) again = t;
    EXPECT_NEAR(double(again - last), 5000 - settings.CrossFade.BeforeEnd, 400);
    EXPECT_LT(rig.recorder.Amplitude(kTones[2], again + settings.CrossFade.FadeOut), 0.01);
}

TEST_F(PlayerSessionTest, StopHoldsThePlayerUntilPlay) {
    Play(1000);
    session.Player.StopBtnClick();
    Play(1000);
    EXPECT_TRUE(session.Loader.LoadedTrackKey.isEmpty());
    EXPECT_EQ(display.marquees[0], "  Player Stopped");
    session.Player.PlayBtnClick();
    Play(300);
    EXPECT_EQ(session.Loader.LoadedTrackKey, "k1") << "the list goes on after the stopped track";
}

} // namespace
