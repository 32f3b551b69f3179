// A play list played through the two decks on the null device, with the transport
// pressed on the way; each tick does what the player timer does with a track.
#include "PlayerParts.h"
#include "library/EventLog.h"
#include "library/LibraryDatabase.h"
#include "library/LibraryStatusView.h"
#include "library/LibraryVolumes.h"
#include "library/QtPrinters.h"
#include "library/RecordFields.h"
#include "library/TempMessages.h"
#include "player/CrossFade.h"
#include "player/MainSettings.h"
#include "player/NextTrack.h"
#include "player/PlayList.h"
#include "player/PlayerState.h"
#include "player/RandomSource.h"
#include "player/TrackLoader.h"
#include "player/Transport.h"
#include "support/ScratchDir.h"

#include <QFile>
#include <QFileInfo>

#include <gmock/gmock.h>

namespace {

// Whole cycles in the 50 ms windows measured, so one tone does not leak into another's.
constexpr double kTones[] = {440, 560, 680};

// The temporary message panel: what it showed, and whether it shows now.
class RecordingTempMessageView : public TempMessageView {
public:
    // Hiding the panel does not empty this list, so a test can still check the order of messages
    // after they have gone.
    QStringList shown;
    bool visible = false;
    int Tag() const override { return 8; }
    void SetFontIndex(int) override {}
    int LineHeight() const override { return 10; }
    int LabelHeight() const override { return 50; }
    void ShowMessage(const QString& text, Rgb, MsgAlign) override {
        shown << text;
        visible = true;
    }
    void HideMessage() override { visible = false; }
    void RepaintNow() override {}
};

// The transport as the play list sees it.
class ListPlayer : public PlayListPlayer {
public:
    // These stay null until the fixture's constructor fills them in, because PlayerParts builds
    // the player before the loader and the transport. Nothing may call the methods below before
    // then.
    MainSettings* settings = nullptr;
    Transport* transport = nullptr;
    TrackLoader* loader = nullptr;
    bool RepeatOn() const override { return settings->Buttons.RepeatOn; }
    bool ShuffleOn() const override { return settings->Buttons.ShuffleOn; }
    void RepeatBtnClick() override { transport->RepeatBtnClick(); }
    void ShuffleBtnClick() override { transport->ShuffleBtnClick(); }
    void StopPlayingCurrentTrack() override { transport->StopPlayingCurrentTrack(); }
    bool CrossFadeOn() const override { return settings->Buttons.CrossFade; }
    void StartXFade() override { transport->StartXFade(); }
    QString LoadedTrackKey() const override { return loader->LoadedTrackKey; }
    void LoadPlayerTitles(int record) override { loader->LoadPlayerTitles(record); }
};

// The parts are a base class, so they all exist before the constructor body joins them and are
// still alive while the destructor body runs.
class PlayerRunTest : public ::testing::Test, protected PlayerParts<ListPlayer> {
protected:
    PlayerRunTest() {
        player.settings = &settings;
        player.transport = &transport;
        player.loader = &loader;
        TheTempMessages().SetView(&panel);
        loader.OnClearPLPlayingIcon = [this] { choice.ClearPLPlayingIcon(); };
        // With 6000 ms tracks the next one starts near 4000 ms. The old track is silent 1500 ms
        // later, before its own end, and the new one is at full level after 1000 ms.
        settings.CrossFade.BeforeEnd = 2000;
        settings.CrossFade.FadeOut = 1500;
        settings.CrossFade.FadeIn = 1000;
        for (int i = 0; i < 3; ++i) {
            const QString key = QString("k%1").arg(i);
            // Record i has the key "k" plus i and a tone of its own, so a test can tell the track
            // from the loaded key or from the recorded sound. PlayTime matches the six seconds of
            // tone written to the file.
            db.Records().Append(RecordLine({{Field::AlbumArtist, "Artist"},
                                            {Field::Album, "Album"},
                                            {Field::Track, key},
                                            {Field::DbKey, key},
                                            {Field::ViewMark, "1"},
                                            {Field::FileName, WriteTone(dir.file(key + ".wav"), kTones[i], 6)},
                                            {Field::PlayTime, "6000"},
                                            {Field::DrvType, "3"}}));
        }
        // The records were appended directly, so the key index is rebuilt before the play list is
        // filled from them.
        db.RebuildKeyIndex();
        list.AddItemsToPlayList("", 0, 2, 0);
        list.ResetPlayList();
    }

    ~PlayerRunTest() override {
        // The empty message goes out while the panel is still attached. The view is then detached,
        // because the panel dies with this fixture and the message object would keep a pointer to
        // it.
        TheTempMessages().Show(QString(), 0, 0, MsgAlign::Centre, InfoMsg);
        TheTempMessages().SetView(nullptr);
    }

    // One player-timer tick: the cross-fade trigger, the end of a track, the next choice.
    void Tick() {
        // A tick either watches the active track or chooses the next one, not both. The tick that
        // finds a track over only clears TrackActive, and the next track is loaded by the tick
        // after it.
        if (state.TrackActive) {
            const qint64 p = rig.decks.CurrentDeck.Source->PositionMs();
            // With a stop position of 6000 and a lead of 2000 this fires once the position is past
            // 4000. The check on the other deck's port keeps later ticks from starting a second
            // cross-fade while that deck is still sounding.
            if (settings.Buttons.CrossFade && p > state.StopPosition - settings.CrossFade.BeforeEnd &&
                !rig.decks.PortActive(rig.decks.OtherDeck))
                transport.StartXFade();
            // All three must hold for the track to go on; reaching the stop position, an idle port
            // or a stopped output each ends it.
            if (p < state.StopPosition && rig.decks.PortActive(rig.decks.CurrentDeck) &&
                rig.output.IsInWaveDev(DeckOutput::Started))
                return;
            state.TrackActive = false;
            return;
        }
        // After a stop by the user the choice is not asked at all. The -1 then takes the same path
        // as an exhausted list: titles for no record, and the player unloaded.
        const int r = state.StoppedByUser ? -1 : choice.GetNextTrackToPlay();
        loader.LoadPlayerTitles(r);
        if (r >= 0)
            loader.LoadPlayer(r);
        else
            loader.UnloadPlayer();
    }
    void Play(int ms) {
        // Tick runs only inside this call. A button pressed between two runs therefore has its
        // follow-up, such as loading or unloading a track, only in the next run.
        rig.Play(ms, 100, [this] { Tick(); });
    }
    // Output time in ms where tone hz first sounds (amplitude above threshold), -1 when never.
    qint64 Onset(double hz, double threshold = 0.01) const {
        // The last window still has to lie inside the recording. A window that already holds the
        // first part of a tone can pass the threshold, so the result may be a little earlier than
        // the true start. In 50 ms the three tones make 22, 28 and 34 whole cycles.
        for (qint64 t = 0; t + 50 < rig.recorder.FramesMs(); t += 10)
            if (rig.recorder.Amplitude(hz, t) > threshold)
                return t;
        return -1;
    }
    QList<int> States() const {
        QList<int> out;
        for (const PlayListEntry& e : list.Entries())
            out << e.state;
        return out;
    }

    QStringList LogLines() const {
        QFile file(EventLogPath);
        if (!file.open(QIODevice::ReadOnly)) return {};
        // Lines end in CR LF, and skipping empty parts drops the piece after the final one, so the
        // last entry is the last line logged.
        return QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
    }

    // Destroyed before the parts in the base class, which is why the destructor above detaches it
    // first.
    RecordingTempMessageView panel;
};

TEST_F(PlayerRunTest, ThreeTracksPlayThroughWithCrossFades) {
    transport.XFadeBtnClick();
    // Starts near 0, 4000 and 8000 put the end of the last track near 14000, which leaves time for
    // the ticks that mark it over and unload the player.
    Play(16000);
    const qint64 starts[] = {Onset(kTones[0]), Onset(kTones[1]), Onset(kTones[2])};
    ASSERT_GE(starts[0], 0);
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The next track starts the lead time before the stop position, give or take a tick or two.
        EXPECT_NEAR(double(starts[i] - starts[i - 1]), 6000 - settings.CrossFade.BeforeEnd, 300);
        const Recorder& r = rig.recorder;
        EXPECT_GT(r.Amplitude(kTones[i - 1], starts[i] + 500), 0.1) << "the old track still sounds";
        EXPECT_GT(r.Amplitude(kTones[i], starts[i] + 500), 0.1) << "while the new one fades in";
        EXPECT_LT(r.Amplitude(kTones[i - 1], starts[i] + settings.CrossFade.FadeOut), 0.01) << "then it is gone";
        // Measured 100 ms after the fade-in is over, so the window holds the new tone at its
        // steady level of 0.4.
        EXPECT_NEAR(r.Amplitude(kTones[i], starts[i] + settings.CrossFade.FadeIn + 100), 0.4, 0.02);
    }
    // The last track has no successor, so the choice returns a negative record, and the tick that
    // receives it empties the loaded key.
    EXPECT_EQ(States(), (QList<int>{PlayedState, PlayedState, PlayedState}));
    EXPECT_TRUE(list.EndOfPlayList);
    EXPECT_TRUE(loader.LoadedTrackKey.isEmpty());
    // The newest track is in slot 10 and the one before it in slot 9.
    EXPECT_EQ(choice.History.Slots[10], "k2");
    EXPECT_EQ(choice.History.Slots[9], "k1");
    EXPECT_TRUE(volume.calls.isEmpty()) << "cross-fades leave the sound-card level alone";
}

TEST_F(PlayerRunTest, WithoutCrossFadeTracksFollowOnOneDeck) {
    // Two whole tracks of 6000 ms and the start of the third, so the deck is checked after two
    // changes.
    Play(13000);
    // Both tones start at full level, so a high threshold finds them within a window.
    EXPECT_NEAR(double(Onset(kTones[1], 0.2) - Onset(kTones[0], 0.2)), 6000, 300);
    // The change is expected near 6000 ms, so the windows around it are searched for a moment when
    // both tones are heard.
    for (qint64 t = 5000; t < 7500; t += 10)
        ASSERT_FALSE(rig.recorder.Amplitude(kTones[0], t) > 0.05 && rig.recorder.Amplitude(kTones[1], t) > 0.05)
            << "overlap at " << t;
    // Only a cross-fade moves to the other deck, so the third track is still on port 0.
    EXPECT_EQ(rig.decks.CurrentDeck.Port, 0);
}

TEST_F(PlayerRunTest, PauseHoldsTheTrackAndPlayResumesIt) {
    Play(1000);
    transport.PauseBtnClick();
    EXPECT_TRUE(rig.output.IsInWaveDev(DeckOutput::Paused));
    EXPECT_EQ(volume.calls, QStringList{"out 30 1"});
    EXPECT_TRUE(display.leds[PlayerLed::Pause]);
    // Taken after the pause, so an unchanged count after three more seconds shows that nothing was
    // rendered, although the ticks went on.
    const size_t rendered = rig.recorder.samples.size();
    Play(3000);
    EXPECT_EQ(rig.recorder.samples.size(), rendered) << "nothing plays while paused";
    EXPECT_TRUE(state.TrackActive) << "a paused track is not over";

    // Play on a paused output goes on from where it stopped, and the new volume call joins the
    // earlier one in the list.
    transport.PlayBtnClick();
    EXPECT_FALSE(rig.output.IsInWaveDev(DeckOutput::Paused));
    EXPECT_EQ(volume.calls, (QStringList{"out 30 1", "in 1 1"}));
    Play(500);
    EXPECT_EQ(loader.LoadedTrackKey, "k0") << "the same track goes on";
    EXPECT_GT(rig.recorder.samples.size(), rendered);
}

TEST_F(PlayerRunTest, PauseClearsTheTemporaryMessageAndAClickOnItActsAsPlay) {
    Play(1000);
    // The countdown starts at 5 and three ticks bring it to 2, so the message would still be up if
    // the pause did not remove it.
    ShowTempMessage("Hello", 5, 0, MsgAlign::Centre, InfoMsg);
    for (int i = 0; i < 3; ++i)
        TheTempMessages().Tick();
    transport.PauseBtnClick();
    ASSERT_TRUE(rig.output.IsInWaveDev(DeckOutput::Paused));
    EXPECT_FALSE(panel.visible) << "shown for 3 seconds, the message goes at once";
    EXPECT_TRUE(TheTempMessages().Text().isEmpty());

    // Play while paused resumes.
    ShowTempMessage("Repeat On", 3, 0, MsgAlign::Centre, InfoMsg);
    transport.TempMsgDisplayClick();
    EXPECT_FALSE(panel.visible);
    EXPECT_FALSE(rig.output.IsInWaveDev(DeckOutput::Paused));
    // Together with the first second this brings the track to about 2000 ms, so a position below
    // 500 after the click can only come from a restart.
    Play(1000);

    // Play while playing starts the loaded track again; the message's countdown goes on.
    ASSERT_GT(rig.decks.CurrentDeck.Source->PositionMs(), 1500);
    ShowTempMessage("Shuffle On", 3, 0, MsgAlign::Centre, InfoMsg);
    // One tick takes the countdown from 3 to 2. The click hides the panel but leaves that count
    // and the text as they are, unlike the pause above, which emptied the text.
    TheTempMessages().Tick();
    transport.TempMsgDisplayClick();
    EXPECT_FALSE(panel.visible);
    EXPECT_EQ(TheTempMessages().TempMsgCountdown, 2);
    EXPECT_EQ(TheTempMessages().Text(), "Shuffle On");
    EXPECT_LT(rig.decks.CurrentDeck.Source->PositionMs(), 500);
    EXPECT_EQ(loader.LoadedTrackKey, "k0");
}

TEST_F(PlayerRunTest, StopTwiceClearsTheListAndPlayRestoresIt) {
    Play(1000);
    // The first stop ends the sound and writes the restart list, while the three entries stay in
    // the play list.
    transport.StopBtnClick();
    EXPECT_TRUE(state.StoppedByUser);
    EXPECT_FALSE(rig.output.IsInWaveDev(DeckOutput::Started));
    EXPECT_EQ(volume.calls, (QStringList{"out 40 0", "in 1 0"}));
    EXPECT_TRUE(QFileInfo::exists(list.RestartPlayListPath()));
    EXPECT_TRUE(list.RestoreAllowed);
    // The stop alone does not unload the track. A tick has to notice that the output has stopped,
    // and a later one unloads the player because StoppedByUser is set.
    Play(1000);
    EXPECT_TRUE(loader.LoadedTrackKey.isEmpty()) << "the stopped player unloads";
    EXPECT_EQ(list.Count(), 3);

    transport.StopBtnClick();
    EXPECT_EQ(list.Count(), 0) << "Stop while stopped clears the play list";
    // With the list empty, Play reads the restart list back and uses up the permission to restore.
    // It also clears StoppedByUser, without which the ticks would choose nothing.
    transport.PlayBtnClick();
    EXPECT_EQ(list.Count(), 3) << "Play restores the restart list";
    EXPECT_FALSE(list.RestoreAllowed);
    EXPECT_FALSE(state.StoppedByUser);
    Play(500);
    EXPECT_FALSE(loader.LoadedTrackKey.isEmpty());
    EXPECT_TRUE(rig.output.IsInWaveDev(DeckOutput::Started));
}

TEST_F(PlayerRunTest, NextAndPrevious) {
    struct Case {
        const char* name;
        bool cross_fade;
        bool paused;
        int port_after; // the deck the second track plays on
    } cases[] = {
        {"stop and go on", false, false, 0},
        {"cross-fade", true, false, 1},
        {"paused: no cross-fade", true, true, 0},
    };
    // The rows share one fixture, so each must leave the list, the history and the flags as the
    // next one expects them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set directly instead of through the button, which would flip the flag from whatever the
        // row before left.
        settings.Buttons.CrossFade = c.cross_fade;
        Play(1000);
        ASSERT_EQ(loader.LoadedTrackKey, "k0");
        if (c.paused)
            transport.PauseBtnClick();
        transport.NextBtnClick();
        EXPECT_TRUE(state.UserTrackChange);
        EXPECT_TRUE(display.leds[PlayerLed::Next]);
        // The press sets the flag and the light; the ticks in this run complete the change of
        // track where it is not a cross-fade.
        Play(300);
        EXPECT_EQ(loader.LoadedTrackKey, "k1");
        // Only the cross-fade row ends on port 1. From a pause the next track takes the same deck
        // again, even with the cross-fade switched on.
        EXPECT_EQ(rig.decks.CurrentDeck.Port, c.port_after);
        EXPECT_TRUE(rig.decks.PortActive(rig.decks.CurrentDeck));
        EXPECT_FALSE(rig.output.IsInWaveDev(DeckOutput::Paused));

        Play(1000);
        transport.PrevBtnClick();
        // Slot 10 holds k1, which is playing, so going back begins at slot 9, where k0 is.
        EXPECT_EQ(choice.History.Position, 9) << "past the track now playing";
        Play(300);
        EXPECT_EQ(loader.LoadedTrackKey, "k0");
        // A second short run shows that the earlier track stays loaded and the ticks do not move
        // on from it.
        Play(300);
        EXPECT_EQ(loader.LoadedTrackKey, "k0");

        // Reset for the next row: stopped, and a fresh run of the list.
        transport.StopBtnClick();
        // Gives the ticks time to mark the stopped track over and unload it before the list is
        // reset.
        Play(300);
        list.ResetPlayList();
        list.ResetCurrentEntry = true;
        // Left set, this would make Tick pass -1, and the next row would never get a track.
        state.StoppedByUser = false;
        choice.History.ClearPlayHistory();
        volume.calls.clear();
    }
}

TEST_F(PlayerRunTest, PreviousWithoutHistoryDoesNothing) {
    // Nothing has played yet, so there is no earlier slot, and the press must not mark a change of
    // track or touch the volume.
    transport.PrevBtnClick();
    EXPECT_FALSE(state.UserTrackChange);
    EXPECT_TRUE(volume.calls.isEmpty());
    EXPECT_EQ(choice.History.Position, HistoryNotGoingBack);
}

TEST_F(PlayerRunTest, SeekPastTheStopPositionPlaysToTheEndOfTheFile) {
    // Written before the first run, so the values are in the record when the track is loaded. The
    // end time of 3000 and the fade-out of 500 give the stop position of 3500.
    db.SetRecordField(0, "3000", Field::EndTime);
    db.SetRecordField(0, "500", Field::FadeOutDur);
    Play(500);
    ASSERT_EQ(state.StopPosition, 3500);
    transport.TrackPosSldrTrack();
    EXPECT_TRUE(transport.PositionSliderDragged);
    // 4500 lies past the stop position of 3500. The stop therefore moves to the end of the file at
    // 6000, and the track goes on instead of ending at the next tick.
    transport.TrackPosSldrTrackEnd(4500);
    EXPECT_FALSE(transport.PositionSliderDragged);
    EXPECT_EQ(state.StopPosition, 6000);
    EXPECT_EQ(state.TrackEnd, 4500);
    EXPECT_TRUE(rig.decks.PortActive(rig.decks.CurrentDeck));
    // The recorder counts output time since the start of the test, not track position, so the
    // measurement below is taken from here. 800 ms later the track is near 5300, where it must
    // still be at full level.
    const qint64 from = rig.recorder.FramesMs();
    Play(1000);
    EXPECT_NEAR(rig.recorder.Amplitude(kTones[0], from + 800), 0.4, 0.02) << "no fade-out before the file's end";
    EXPECT_EQ(loader.LoadedTrackKey, "k0");
}

TEST_F(PlayerRunTest, SwitchesAndSavedPresets) {
    struct Case {
        // Pointers to members let one loop press the three buttons and check the flag, the light
        // and the messages that belong to each.
        void (Transport::*click)();
        bool MainSettings::ButtonsKeys::*flag;
        PlayerLed led;
        const char* on;
        const char* off;
    } cases[] = {
        {&Transport::RepeatBtnClick, &MainSettings::ButtonsKeys::RepeatOn, PlayerLed::Repeat, "Repeat On", "Repeat Off"},
        {&Transport::ShuffleBtnClick, &MainSettings::ButtonsKeys::ShuffleOn, PlayerLed::Shuffle, "Shuffle On",
         "Shuffle Off"},
        {&Transport::XFadeBtnClick, &MainSettings::ButtonsKeys::CrossFade, PlayerLed::XFade, "Crossfade On",
         "Crossfade Off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.on);
        // Emptied for each row, so the list must hold exactly the "on" and "off" messages of this
        // switch.
        panel.shown.clear();
        (transport.*c.click)();
        EXPECT_TRUE(settings.Buttons.*c.flag);
        EXPECT_TRUE(display.leds[c.led]);
        EXPECT_EQ(TheTempMessages().TempMsgCountdown, 3);
        (transport.*c.click)();
        EXPECT_FALSE(settings.Buttons.*c.flag);
        EXPECT_FALSE(display.leds[c.led]);
        EXPECT_EQ(panel.shown, (QStringList{c.on, c.off}));
        const QStringList log = LogLines();
        // Asserted, not just expected, because the next lines index the second line from the end.
        ASSERT_GE(log.size(), 2);
        EXPECT_TRUE(log[log.size() - 2].endsWith(c.on)) << log[log.size() - 2].toStdString();
        EXPECT_TRUE(log.last().endsWith(c.off)) << log.last().toStdString();
        EXPECT_NE(log.last(), c.off) << "logged as a header line";
    }
    // The loop left repeat off, so this click switches it on, and that must also take back the end
    // of the list.
    list.EndOfPlayList = true;
    transport.RepeatBtnClick();
    EXPECT_FALSE(list.EndOfPlayList) << "repeat undoes the end of the list";

    // A track has to be loaded first, since the presets are saved to the record of the loaded
    // track, here record 0.
    Play(300);
    ASSERT_EQ(loader.LoadedTrackKey, "k0");
    // A volume, a pitch and ten equaliser bands. Zero bands are saved as empty fields, so Eq2
    // reads back as "" while Eq1 and Eq10 keep their numbers.
    loader.Presets = {4096, -2, {1, 0, 0, 0, 0, 0, 0, 0, 0, -8}};
    transport.SaveTrackAudioSettingsBtnClick();
    EXPECT_EQ(db.Records().GetField(0, Field::Volume), "") << "nothing unsaved, nothing written";
    state.PresetsUnsaved = true;
    int cover_countdown = 0;
    transport.PresetCoverCountdown = &cover_countdown;
    transport.SaveTrackAudioSettingsBtnClick();
    EXPECT_FALSE(state.PresetsUnsaved);
    EXPECT_EQ(cover_countdown, 30);
    const QString line = db.Records().At(0);
    EXPECT_EQ(GetField(line, Field::Volume), "4096");
    EXPECT_EQ(GetField(line, Field::Pitch), "-2");
    EXPECT_EQ(GetField(line, Field::Eq1), "1");
    EXPECT_EQ(GetField(line, Field::Eq2), "");
    EXPECT_EQ(GetField(line, Field::Eq10), "-8");

    settings.Volume.PreAmpVolume = 16384;
    // 65536 is four times 16384. The gain follows the square root of that ratio, so it is 16384
    // times 2, or 32768.
    transport.PresetVolSldrChange(65536);
    EXPECT_EQ(rig.decks.CurrentDeck.Volume->GetGain(), 32768) << "four times the power, twice the amplitude";
}

} // namespace
