// The two decks and the hand-over between them, checked by the samples the chain rendered.
#include "DeckRig.h"
#include "player/CrossFade.h"
#include "player/MainSettings.h"
#include "support/ScratchDir.h"

#include <gmock/gmock.h>

namespace {

// Whole cycles in a 50 ms window.
constexpr double kA = 440;
// 440 Hz makes 22 cycles in 50 ms and 660 Hz makes 33. With whole cycles of both in the window,
// either tone cancels out in the sum taken for the other, so the two decks can be measured
// separately in one mix.
constexpr double kB = 660;

// Starts a deck as a track start does: positioned, faded in, released.
void StartDeck(Deck& deck, WaveMixer& mixer, const QString& file, int fade_in) {
    deck.Source->Open(file);
    deck.Source->SetFadeIn(fade_in);
    deck.Source->SetPositionMs(0);
    // The port is released last, so the mixer does not pull from a source that is still being
    // opened or moved to its start.
    mixer.ReleasePort(deck.Port);
}

TEST(Decks, SwitchAudioInSwapsSourceGainAndPort) {
    Decks decks;
    EXPECT_EQ(decks.CurrentDeck.Source, &decks.AF0);
    EXPECT_EQ(decks.CurrentDeck.Volume, &decks.AFVol0);
    EXPECT_EQ(decks.CurrentDeck.Port, 0);
    decks.SwitchAudioIn();
    EXPECT_EQ(decks.CurrentDeck.Source, &decks.AF1);
    EXPECT_EQ(decks.CurrentDeck.Volume, &decks.AFVol1);
    EXPECT_EQ(decks.CurrentDeck.Port, 1);
    EXPECT_EQ(decks.OtherDeck.Source, &decks.AF0);
    EXPECT_EQ(decks.OtherDeck.Port, 0);
}

// Both ramps are linear, on tones of amplitude 0.4. At 500 ms the old deck has 1500 of its 2000 ms
// left, 0.4 * 0.75 = 0.3, and the new one is halfway through its 1000 ms, 0.4 * 0.5 = 0.2. The
// files last 8 s, so neither tone ends by itself within the 5 s played.
TEST(CrossFade, OldDeckFadesOutWhileTheNewOneFadesInThenCloses) {
    ScratchDir dir;
    const QString a = WriteTone(dir.file("a.wav"), kA, 8);
    const QString b = WriteTone(dir.file("b.wav"), kB, 8);
    DeckRig rig;
    MainSettings settings;
    settings.CrossFade.FadeOut = 2000;
    settings.CrossFade.FadeIn = 1000;
    FakeDeckVolume volume;
    CrossFade xfade(rig.decks, rig.output, volume, settings);

    StartDeck(rig.decks.CurrentDeck, rig.decks.WavMixer, a, 0);
    rig.output.WaveDevDo(DeckOutput::Start);
    rig.Play(2000);
    // The hand-over time is read from the recorder, because the rows below look up positions in
    // its samples and not on the clock.
    const qint64 fade_at = rig.recorder.FramesMs();

    xfade.StartXFade(false);
    EXPECT_EQ(rig.decks.CurrentDeck.Port, 1);
    EXPECT_TRUE(rig.decks.WavMixer.IsPortHeld(1)) << "the new deck waits for its track";
    StartDeck(rig.decks.CurrentDeck, rig.decks.WavMixer, b, settings.CrossFade.FadeIn);
    rig.Play(3000);

    const Recorder& r = rig.recorder;
    struct Row {
        qint64 at; // ms after the hand-over
        double a, b;
    } rows[] = {
        {-500, 0.4, 0.0}, {500, 0.3, 0.2}, {1000, 0.2, 0.4}, {1500, 0.1, 0.4}, {2500, 0.0, 0.4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.at);
        // Starting 25 ms early centres the 50 ms window on the row's time, where a linear ramp
        // averages to about its middle value.
        EXPECT_NEAR(r.Amplitude(kA, fade_at + row.at - 25), row.a, 0.03);
        EXPECT_NEAR(r.Amplitude(kB, fade_at + row.at - 25), row.b, 0.03);
    }
    EXPECT_FALSE(rig.decks.OtherDeck.Source->IsOpen()) << "the faded deck is closed when its port closes";
    EXPECT_TRUE(rig.decks.CurrentDeck.Source->IsOpen());
    EXPECT_TRUE(volume.calls.isEmpty()) << "a cross-fade leaves the level alone";
}

// The second swap needs deck 0 while it still fades out from the first. Its source is closed and
// its port held for the next track, and deck 1, current until then, becomes the fading one.
TEST(CrossFade, ASecondHandOverCutsOffTheFadeStillRunning) {
    ScratchDir dir;
    const QString a = WriteTone(dir.file("a.wav"), kA, 8);
    const QString b = WriteTone(dir.file("b.wav"), kB, 8);
    DeckRig rig;
    MainSettings settings;
    FakeDeckVolume volume;
    CrossFade xfade(rig.decks, rig.output, volume, settings);
    StartDeck(rig.decks.CurrentDeck, rig.decks.WavMixer, a, 0);
    rig.output.WaveDevDo(DeckOutput::Start);
    rig.Play(500);
    xfade.StartXFade(false);
    StartDeck(rig.decks.CurrentDeck, rig.decks.WavMixer, b, 0);
    rig.Play(500);
    // If the first fade were already over, the checks below would prove nothing, so this one ends
    // the test.
    ASSERT_TRUE(rig.decks.PortActive(rig.decks.OtherDeck));

    xfade.StartXFade(false);
    EXPECT_EQ(rig.decks.CurrentDeck.Source, &rig.decks.AF0);
    EXPECT_FALSE(rig.decks.AF0.IsOpen()) << "the deck still fading was closed";
    EXPECT_TRUE(rig.decks.WavMixer.IsPortHeld(0));
    EXPECT_TRUE(rig.decks.PortActive(rig.decks.OtherDeck)) << "deck 1 fades out now";
}

// In the paused pass StartXFade stops the output, holds port 0 and asks for one FadeIn(0, true).
// In the pass stopped by the user it leaves the output running, the port open and the level alone.
TEST(CrossFade, PausedOrStoppedPlayerDoesNotHandOver) {
    ScratchDir dir;
    const QString a = WriteTone(dir.file("a.wav"), kA, 4);
    for (bool paused : {true, false}) {
        SCOPED_TRACE(paused);
        DeckRig rig;
        MainSettings settings;
        FakeDeckVolume volume;
        CrossFade xfade(rig.decks, rig.output, volume, settings);
        StartDeck(rig.decks.CurrentDeck, rig.decks.WavMixer, a, 0);
        rig.output.WaveDevDo(DeckOutput::Start);
        rig.Play(200);
        if (paused)
            rig.output.WaveDevDo(DeckOutput::Pause);
        xfade.StartXFade(/*stopped_by_user=*/!paused);
        EXPECT_EQ(rig.decks.CurrentDeck.Port, 0) << "no swap";
        EXPECT_EQ(rig.decks.WavMixer.IsPortHeld(0), paused);
        EXPECT_EQ(rig.output.IsInWaveDev(DeckOutput::Started), !paused);
        EXPECT_EQ(volume.calls, paused ? QStringList{"in 0 1"} : QStringList{});
    }
}

// DisableFadeOut matters just for a playing deck, where it drops both the fade out and the fade in
// after it. A paused one gets the same single FadeIn(0, true) either way.
TEST(CrossFade, StopPlayingCurrentTrackFadeVariants) {
    struct Case {
        const char* name;
        bool paused, disable_fade_out;
        QStringList fades;
    } cases[] = {
        {"playing", false, false, {"out 40 0", "in 1 0"}},
        {"fade out disabled", false, true, {}},
        {"paused", true, false, {"in 0 1"}},
        {"paused, fade out disabled", true, true, {"in 0 1"}},
    };
    ScratchDir dir;
    const QString a = WriteTone(dir.file("a.wav"), kA, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeckRig rig;
        MainSettings settings;
        settings.Volume.DisableFadeOut = c.disable_fade_out;
        FakeDeckVolume volume;
        CrossFade xfade(rig.decks, rig.output, volume, settings);
        StartDeck(rig.decks.CurrentDeck, rig.decks.WavMixer, a, 0);
        rig.output.WaveDevDo(DeckOutput::Start);
        rig.Play(200);
        if (c.paused)
            rig.output.WaveDevDo(DeckOutput::Pause);
        xfade.StopPlayingCurrentTrack();
        EXPECT_FALSE(rig.output.IsInWaveDev(DeckOutput::Started));
        EXPECT_EQ(volume.calls, c.fades);
        // The recorder also stores the silence played when the chain gives nothing, so an
        // unchanged size means the output has stopped reading, not that it plays silence.
        const size_t rendered = rig.recorder.samples.size();
        rig.Play(200);
        EXPECT_EQ(rig.recorder.samples.size(), rendered) << "nothing plays after the stop";
    }
}

} // namespace
