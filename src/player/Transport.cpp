/*
 * Carries out the main window's transport commands by setting flags in the player state and the
 * next-track choice, then ending the current track by a cross-fade or a stop. Next, Previous and a
 * track-list click start nothing themselves: they leave their wish in the history position or
 * DirectRecord and call EndCurrentTrack. Play and the position slider go straight to the loader.
 * StoppedByUser links the commands: Play, Next and Previous clear it, and a Stop that finds it
 * already set empties the play list.
 */
#include "player/Transport.h"

#include "library/EventLog.h"
#include "library/LibraryDatabase.h"
#include "library/RecordFields.h"
#include "library/TempMessages.h"
#include "platform/FileError.h"
#include "player/CrossFade.h"
#include "player/DeckOutput.h"
#include "player/Decks.h"
#include "player/MainSettings.h"
#include "player/NextTrack.h"
#include "player/PlayList.h"
#include "player/PlayerDisplay.h"
#include "player/PlayerState.h"
#include "player/TrackLoader.h"

namespace {

constexpr int kPresetCoverSeconds = 30;
constexpr int kSwitchMessageSeconds = 3;

// A preset of 0 is written as empty text, any other as its decimal digits: 0 gives "", -3 gives
// "-3".
QString PresetText(int value) { return value == 0 ? QString() : QString::number(value); }

} // namespace

Transport::Transport(PlayerState& state, MainSettings& settings, LibraryDatabase& db, PlayList& play_list,
                     NextTrackChoice& choice, Decks& decks, CrossFade& xfade, TrackLoader& loader, DeckOutput& output,
                     DeckVolume& volume, PlayerDisplay& display)
    : state_(state), settings_(settings), db_(db), play_list_(play_list), choice_(choice), decks_(decks),
      xfade_(xfade), loader_(loader), output_(output), volume_(volume), display_(display) {}

void Transport::PlayBtnClick() {
    if (choice_.WaitingForVolume)
        return;
    state_.StoppedByUser = false;
    state_.TimeSwitchAllows = true;
    if (play_list_.EndOfPlayList) {
        play_list_.ResetPlayList();
        play_list_.EndOfPlayList = false;
    }
    // The pause is tested first because a paused track has a key too: with the key tested first,
    // Play would start it again from its beginning instead of resuming it.
    if (output_.IsInWaveDev(DeckOutput::Paused))
        PauseBtnClick();
    else if (!loader_.LoadedTrackKey.isEmpty())
        loader_.PlayLoadedTrack();
    else if (play_list_.Count() == 0 && play_list_.RestoreAllowed)
        play_list_.ResumePlaying();
    // Cleared whichever branch ran, so the list can be restored this way only once until
    // StopBtnClick allows it again.
    play_list_.RestoreAllowed = false;
}

void Transport::PauseBtnClick() {
    ClearTempMessage();
    if (!output_.IsInWaveDev(DeckOutput::Started))
        return;
    // Reached only when the output counts as started, so a paused output must still report Started
    // or it could never be resumed here.
    if (output_.IsInWaveDev(DeckOutput::Paused)) {
        display_.SetLed(PlayerLed::Play, true);
        display_.SetLed(PlayerLed::Pause, false);
        output_.WaveDevDo(DeckOutput::Resume);
        volume_.FadeIn(1, true);
    } else {
        // The fade comes before the pause, while there is still sound to lower; the resume above
        // runs in the opposite order, output first and then the rise.
        volume_.FadeOut(30, true);
        display_.SetLed(PlayerLed::Play, false);
        display_.SetLed(PlayerLed::Pause, true);
        output_.WaveDevDo(DeckOutput::Pause);
    }
}

// The first press stops the track, saves the play list and lets Play restore it; a second press,
// with no Play, Next or Previous between, also clears the list. That works because StoppedByUser
// is read before it is set at the end.
void Transport::StopBtnClick() {
    if (choice_.WaitingForVolume)
        choice_.SkipTrack = true;
    display_.SetLed(PlayerLed::Stop, true);
    choice_.History.Position = HistoryNotGoingBack;
    StopPlayingCurrentTrack();
    try {
        play_list_.SaveCurrentPlayList();
    } catch (const FileError& e) {
        // A failed save is only logged, so the rest of the stop still takes place.
        WriteEventLog(QString::fromStdString(e.what()));
    }
    play_list_.RestoreAllowed = true;
    if (state_.StoppedByUser)
        play_list_.ClearPlayListBtnClick();
    state_.StoppedByUser = true;
}

void Transport::NextBtnClick() {
    // Cleared before ChangeTrack, since a cross-fade does nothing while the player counts as
    // stopped by the user.
    state_.StoppedByUser = false;
    state_.UserTrackChange = true;
    ChangeTrack(true);
}

// Steps the history position down and lets the normal end of track bring up the record found
// there. From position 5 with slots 4 and 3 filled, an active track leads to slot 3, an inactive
// one to slot 4; with slot 3 empty it is slot 4 in both cases.
void Transport::PrevBtnClick() {
    PlayHistory& history = choice_.History;
    // The range is checked before the slot is read, so positions outside the history count as
    // empty.
    const auto holds_key = [&](int slot) { return slot >= 0 && slot < PlayHistorySize && !history.Slots[size_t(slot)].isEmpty(); };
    if (!holds_key(history.Position - 1))
        return; // no earlier track
    state_.StoppedByUser = false;
    state_.UserTrackChange = true;
    --history.Position;
    // The newest slot is the track now playing: go past it.
    if (state_.TrackActive && holds_key(history.Position - 1))
        --history.Position;
    ChangeTrack(false);
}

void Transport::ChangeTrack(bool next) {
    if (choice_.WaitingForVolume)
        choice_.SkipTrack = true;
    display_.SetLed(PlayerLed::Next, next);
    display_.SetLed(PlayerLed::Previous, !next);
    display_.SetLed(PlayerLed::Play, false);
    EndCurrentTrack();
}

void Transport::EndCurrentTrack() {
    if (settings_.Buttons.CrossFade)
        StartXFade();
    else
        StopPlayingCurrentTrack();
}

void Transport::TrackListDblClick(int record) {
    if (record < 0)
        return;
    state_.UserTrackChange = true;
    // The history position and the direct record are both in place before the track ends, so that
    // the choice of the next track can find them.
    choice_.History.Position = HistoryNotGoingBack;
    choice_.DirectRecord = record;
    EndCurrentTrack();
    state_.StoppedByUser = false;
}

// The name comes with the "O" of its ending: "Repeat O" becomes "Repeat On" or "Repeat Off".
void Transport::ShowSwitch(const char* name, bool on) {
    ShowTempMessage(QString::fromLatin1(name) + (on ? "n" : "ff"), kSwitchMessageSeconds, 0, MsgAlign::Centre,
                    InfoMsg);
}

void Transport::RepeatBtnClick() {
    settings_.Buttons.RepeatOn = !settings_.Buttons.RepeatOn;
    display_.SetLed(PlayerLed::Repeat, settings_.Buttons.RepeatOn);
    ShowSwitch("Repeat O", settings_.Buttons.RepeatOn);
    if (play_list_.Count() > 0 && play_list_.EndOfPlayList)
        play_list_.ResetPlayList();
}

void Transport::ShuffleBtnClick() {
    settings_.Buttons.ShuffleOn = !settings_.Buttons.ShuffleOn;
    display_.SetLed(PlayerLed::Shuffle, settings_.Buttons.ShuffleOn);
    ShowSwitch("Shuffle O", settings_.Buttons.ShuffleOn);
}

void Transport::XFadeBtnClick() {
    settings_.Buttons.CrossFade = !settings_.Buttons.CrossFade;
    display_.SetLed(PlayerLed::XFade, settings_.Buttons.CrossFade);
    ShowSwitch("Crossfade O", settings_.Buttons.CrossFade);
}

void Transport::TempMsgDisplayClick() {
    // Without a view there is nothing to hide, but the click still acts as Play.
    if (TempMessageView* view = TheTempMessages().View())
        view->HideMessage();
    PlayBtnClick();
}

void Transport::StartXFade() { xfade_.StartXFade(state_.StoppedByUser); }

void Transport::StopPlayingCurrentTrack() {
    xfade_.StopPlayingCurrentTrack();
    choice_.ClearPLPlayingIcon();
}

void Transport::TrackPosSldrTrack() {
    // A drag by the user overrides a test-play jump that is still waiting.
    state_.TestPlayJumpPending = false;
    PositionSliderDragged = true;
}

void Transport::TrackPosSldrTrackEnd(qint64 ms) {
    if (!loader_.LoadedTrackKey.isEmpty()) {
        AudioFileSource& source = *decks_.CurrentDeck.Source;
        // A seek starts at once at full level, without the fade-in set for the track's beginning.
        source.SetFadeIn(0);
        const bool past_stop = ms > state_.StopPosition;
        // Past the stop position the track plays to the end of its file: the end mark
        // moves there before the start, or the deck would start at its end.
        if (past_stop) {
            // With a stop position of 180000 ms and a file of 200000 ms, a release at 190000 moves
            // the end to 200000; a release at 180000 or before leaves it alone.
            state_.StopPosition = state_.LoadedLength;
            source.SetEndMark(state_.LoadedLength);
        }
        loader_.StartAudioPlayer(ms);
        // Asked of the source after the start rather than taken from ms, because a positioning
        // that fails is retried 100 ms earlier and the deck may stand before the point asked for.
        if (past_stop)
            state_.TrackEnd = qint32(source.PositionMs());
    }
    // Cleared last, and also with no track loaded, so the player timer leaves the slider alone
    // until the seek is done.
    PositionSliderDragged = false;
}

void Transport::PresetVolSldrChange(int volume) {
    // Stored before SetupNormVolume, which works out the deck's gain from this preset.
    loader_.Presets.Volume = volume;
    if (!loader_.LoadedTrackKey.isEmpty())
        loader_.SetupNormVolume();
    if (PresetCoverCountdown)
        *PresetCoverCountdown = kPresetCoverSeconds;
}

void Transport::SaveTrackAudioSettingsBtnClick() {
    // The countdown restarts even when there is nothing to save, since the click shows the cover
    // is in use.
    if (PresetCoverCountdown)
        *PresetCoverCountdown = kPresetCoverSeconds;
    const int r = loader_.LoadedTrackRecord();
    if (r < 0 || !state_.PresetsUnsaved)
        return;
    state_.PresetsUnsaved = false;
    const TrackPresets& p = loader_.Presets;
    db_.SetRecordField(r, PresetText(p.Volume), Field::Volume);
    db_.SetRecordField(r, PresetText(p.Pitch), Field::Pitch);
    // The ten bands lie in consecutive fields, so band 0 goes to Eq1 and band 9 to Eq1 + 9.
    for (int i = 0; i < 10; ++i)
        db_.SetRecordField(r, PresetText(p.Bands[size_t(i)]), Field::Eq1 + i);
}
