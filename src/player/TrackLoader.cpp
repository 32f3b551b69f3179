/*
 * Puts a library record on the current deck and starts it, and keeps the player's titles, cover
 * and track bar in step. LoadPlayer picks the file or its cached copy, opens it, fills the marks
 * in PlayerState and passes on to PlayLoadedTrack, which hands the marks to the source and calls
 * StartAudioPlayer. From there the track goes either to the sound output through TryStart or to a
 * wave file. LoadedTrackKey ties these steps together: while it is empty, starting does nothing.
 * The marks in PlayerState are the ones TrackEndsEditor changes, and the track bar is drawn from
 * them.
 */
#include "player/TrackLoader.h"

#include "library/Dereference.h"
#include "library/EventLog.h"
#include "library/LibraryDatabase.h"
#include "library/RecordFields.h"
#include "library/RecordText.h"
#include "library/TrackAvailability.h"
#include "library/audioinfo/ReadFileInfo.h"
#include "platform/FileAvailable.h"
#include "platform/FileError.h"
#include "platform/TextFile.h"
#include "platform/audio/AudioError.h"
#include "player/DeckOutput.h"
#include "player/Decks.h"
#include "player/MainSettings.h"
#include "player/PlayHistory.h"
#include "player/PlayerState.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace {

// A field read as a number; text that is none reads as 0.
qint64 IntField(const QString& line, int n) { return ParseIntField(FieldView(line, n)).value_or(0); }

qint32 Clamp32(qint64 v) { return qint32(std::clamp<qint64>(v, 0, 0x7fffffff)); }

constexpr int kStartWaitSteps = 50;
constexpr int kWavWaitSteps = 50;

} // namespace

// The history is cleared before the file is read, so an unreadable file leaves it cleared. Lines
// beyond PlayHistorySize are ignored, and a short file fills only the first slots.
void LoadPlayHistory(const QString& path, PlayHistory& history) {
    history.ClearPlayHistory();
    QStringList lines;
    try {
        lines = ReadTextLines(path);
    } catch (const FileError&) {
        return;
    }
    for (int i = 0; i < PlayHistorySize && i < lines.size(); ++i)
        history.Slots[size_t(i)] = lines[i].trimmed();
}

void SavePlayHistory(const QString& path, const PlayHistory& history) {
    QStringList lines;
    for (const QString& key : history.Slots)
        lines << key;
    WriteTextLines(path, lines);
}

int RoundBarWidth(double x) {
    if (x > 0 && x < 1)
        return 1;
    return int(std::nearbyint(x)); // the default rounding mode sends halves to even
}

TrackLoader::TrackLoader(LibraryDatabase& db, const MainSettings& settings, PlayerState& state, PlayHistory& history,
                         Decks& decks, DeckOutput& output, PlayerDisplay& display, TrackCacheHooks& cache)
    : db_(db), settings_(settings), state_(state), history_(history), decks_(decks), output_(output),
      display_(display), cache_(cache) {}

int TrackLoader::LoadedTrackRecord() const {
    return LoadedTrackKey.isEmpty() ? -1 : db_.FindRecordByKey(LoadedTrackKey);
}

// Opens the record's file on the current deck and starts it. An index outside the library does
// nothing. If the file is not available, the track loaded before keeps its key and marks, though
// the cover is still looked up for r.
void TrackLoader::LoadPlayer(int r) {
    if (r < 0 || r >= db_.Records().Count())
        return;
    // A copy of the text: storing the play time below changes the record while the marks are still
    // read from here.
    const QString line = db_.Records().At(r);
    const QString key = GetField(line, Field::DbKey);
    QString path = GetField(line, Field::FileName);

    if (settings_.Cache.CachingOn()) {
        const QString copy = settings_.Cache.CacheFolder() + key;
        CachedPlayPath.clear();
        // The copy is named by the record's key and is played only if the cache accepts the record
        // and the file is there; otherwise the original path stands and CachedPlayPath stays
        // empty.
        if (cache_.OkToCache(r) && FileAvailable(copy)) {
            CachedPlayPath = copy;
            path = copy;
        }
    } else {
        CachedPlayPath.clear();
    }

    if (!FileAvailable(path)) {
        SetMarqueeText(Marquee::Artist, QStringLiteral("Music file not found"));
        SetMarqueeText(Marquee::Album, QStringLiteral("  see Event Log"));
        ClearMarquee(Marquee::Track);
        WriteEventLog("Can't open music file: " + path);
    } else {
        LoadedTrackKey = key;
        history_.AddLoadedKey(key);
        WriteEventLog("Loading \"" + path + "\" on player");
        try {
            Deck& deck = decks_.CurrentDeck;
            deck.Source->Close();
            const QString resolved = Dereference(path);
            deck.Source->Open(resolved);
            if (IntField(line, Field::DrvType) != 3 && !IsCached(db_.Records(), r))
                cache_.PreRead(resolved);
            if (output_.WavMode()) {
                output_.SetWaveFileName(r);
                wav_file_named_ = true;
            }
            LoadTrackAudioSettings(r);

            state_.LoadedLength = Clamp32(deck.Source->LengthMs());
            // The length of the opened file replaces a differing play time. An empty field reads
            // as 0 and would match a length of 0, so it is tested apart.
            if (IntField(line, Field::PlayTime) != state_.LoadedLength || GetField(line, Field::PlayTime).isEmpty())
                db_.SetRecordField(r, QString::number(state_.LoadedLength), Field::PlayTime);

            state_.TrackStart = Clamp32(IntField(line, Field::StartTime));
            state_.FadeInLength = Clamp32(IntField(line, Field::FadeInDur));
            state_.FadeOutLength = Clamp32(IntField(line, Field::FadeOutDur));
            // An end mark that is empty, 0 or negative means the end of the file.
            const qint64 end = IntField(line, Field::EndTime);
            state_.TrackEnd = end <= 0 ? state_.LoadedLength : Clamp32(end);
            // No audio is left after an end mark at or past the end of the file, so the fade-out
            // goes. In a file of 180000, end 170000 with a fade of 5000 stops at 175000; end
            // 190000 becomes 180000 with no fade.
            if (state_.TrackEnd >= state_.LoadedLength) {
                state_.TrackEnd = state_.LoadedLength;
                state_.FadeOutLength = 0;
            }
            state_.StopPosition = state_.TrackEnd + state_.FadeOutLength;

            if (state_.TrackEndsEditing)
                display_.SetPositionRange(0, state_.LoadedLength);
            else
                display_.SetPositionRange(state_.TrackStart, state_.StopPosition);
            display_.SetPosition(0);

            TMyMpegInfo info;
            if (ReadFileInfo(path, info)) {
                display_.ShowFileFormat(info.BitRate, info.ChannelMode, info.SampleRate.left(2));
            } else {
                // The track still plays: the deck opened it.
                WriteEventLog(QStringLiteral("Unable to determine MPEG file info when loading player"));
                WriteEventLog("    Filename = " + path, false);
                display_.ShowFileFormat(QStringLiteral("Unknown"), QStringLiteral("Unknown"), QStringLiteral("00"));
            }

            PlayLoadedTrack();
        } catch (const std::exception& e) {
            display_.HandleException(e);
            WriteEventLog("Unable to load file \"" + path + "\" - possible unsupported format or sample rate");
        }
    }
    ShowCDCover(r);
}

// Puts the fades and the end mark on the source before the start, because TryStart reads the
// source's fade-in when two tracks overlap and may lengthen it.
void TrackLoader::PlayLoadedTrack() {
    if (LoadedTrackKey.isEmpty())
        return;
    state_.TrackActive = true;
    display_.RepaintPlayingMarks();
    AudioFileSource& source = *decks_.CurrentDeck.Source;
    source.SetFadeIn(state_.FadeInLength);
    source.SetEndMark(state_.TrackEnd);
    source.SetFadeOut(state_.FadeOutLength);
    StartAudioPlayer(state_.TrackStart);
    if (OnTrackEndsShown)
        OnTrackEndsShown();
    DrawTrackBar();
    display_.SetLed(PlayerLed::Play, true);
    for (PlayerLed led : {PlayerLed::Pause, PlayerLed::Stop, PlayerLed::Next, PlayerLed::Previous})
        display_.SetLed(led, false);
}

// Makes one attempt to start the current deck at p and reports through crossing whether the other
// deck's port is still active. It returns false when positioning fails, and then leaves the port
// held so that the caller can try again.
bool TrackLoader::TryStart(qint64 p, bool& crossing) {
    const bool paused = output_.IsInWaveDev(DeckOutput::Paused);
    const bool started = output_.IsInWaveDev(DeckOutput::Started);
    crossing = decks_.PortActive(decks_.OtherDeck);
    if (!crossing && Decks::HasFile(decks_.OtherDeck))
        Decks::ClearDeck(decks_.OtherDeck);
    Deck& deck = decks_.CurrentDeck;
    decks_.WavMixer.HoldPort(deck.Port);
    const bool dsp = dsp_ && dsp_->DspLoaded();
    // The DSP is switched off around the close and then gets its earlier setting back. While the
    // other deck is active this is skipped, because both decks share the output and the close
    // would cut that track off.
    if (dsp && !crossing) {
        const bool enabled = dsp_->DspEnabled();
        dsp_->SetDspEnabled(false);
        dsp_->SleepMs(300);
        output_.WaveDevDo(DeckOutput::Close);
        dsp_->SetDspEnabled(enabled);
    }
    try {
        decks_.PositionDeck(deck, p);
    } catch (const AudioError&) {
        return false;
    }
    if (!dsp && crossing) {
        // The longer fade wins: a track's own fade-in of 2000 and a cross-fade of 5000 give 5000.
        deck.Source->SetFadeIn(std::max(deck.Source->FadeIn(), settings_.CrossFade.FadeIn));
    } else if (!dsp) {
        output_.WaveDevDo(DeckOutput::Flush);
        if (started && !deck.Source->AtEnd())
            output_.WaveDevDo(DeckOutput::Resume);
    }
    if (!output_.IsInWaveDev(DeckOutput::Started))
        output_.WaveDevDo(DeckOutput::Start);
    decks_.WavMixer.ReleasePort(deck.Port);
    // Added to the output's position, this gives the place in the file. With the source at 30400,
    // the output at 12000 and p at 30000, the offset is 18400 and the latency, when measured, 400;
    // TrackEndsEditor::PlayPosition then gives 12000 + 18400 - 400 = 30000.
    state_.SeekOffset = qint32(deck.Source->PositionMs() - output_.PositionMs());
    // The latency is what the chain has read ahead since the deck was positioned. The
    // output's own count is no measure of it: a flush keeps it running on from earlier
    // tracks, and a first start at a start mark would count the mark as latency.
    if (state_.OutputLatency == -1 || (!crossing && p == 0))
        state_.OutputLatency = qint32(std::max<qint64>(0, deck.Source->PositionMs() - p));
    if (!crossing && paused)
        output_.WaveDevDo(DeckOutput::Pause);
    return true;
}

// Starts the loaded track at p, or hands over to PlayToWaveFile in wave mode. A position that
// fails is retried 100 ms earlier each time, down to 0: from 250 it tries 150, 50 and 0. A failure
// at that last 0 ends the attempts and leaves the port held.
void TrackLoader::StartAudioPlayer(qint64 p) {
    ScreenSaverStartBlock = false;
    display_.ClearOverloadIndicators();
    if (LoadedTrackKey.isEmpty())
        return;
    if (output_.WavMode()) {
        PlayToWaveFile(p);
        return;
    }
    Deck& deck = decks_.CurrentDeck;
    if (state_.TestPlay) {
        state_.TestPlay = false;
        p = 20000;
        if (deck.Source->LengthMs() > 30000)
            deck.Source->SetFadeIn(1000);
    }
    if (BeforeSoundStarts)
        BeforeSoundStarts();
    bool failed = false;
    bool last_resort = false;
    bool crossing = false;
    bool started = false;
    while (true) {
        if (TryStart(p, crossing)) {
            started = true;
            break;
        }
        failed = true;
        if (last_resort)
            break; // the start at 0 failed as well: the track is not started
        p -= 100;
        if (p < 0) {
            p = 0;
            last_resort = true;
        }
    }
    const QString file = deck.Source->FileName();
    if (failed)
        WriteEventLog(QString(last_resort ? "P" : "Temporary p") + "ositioning error occured at " + QString::number(p) +
                      " msec on track " + file);
    if (!started) {
        WriteEventLog("Unable to start " + file + " at any position");
        decks_.WavMixer.HoldPort(deck.Port);
        return;
    }
    for (int i = 0; i < kStartWaitSteps && !decks_.PortActive(deck); ++i)
        output_.WaitWithMessages(10);
    if (decks_.PortActive(deck)) {
        if (OnTrackStarted)
            OnTrackStarted();
    } else {
        WriteEventLog("Timeout occured while starting " + file);
        decks_.WavMixer.HoldPort(deck.Port);
    }
}

// Renders the track to a wave file. The output is closed and given time to leave its started state
// before the next file begins; kWavWaitSteps bounds that wait so it cannot go on for ever. A
// positioning error is logged and the render goes on.
void TrackLoader::PlayToWaveFile(qint64 p) {
    Deck& deck = decks_.CurrentDeck;
    decks_.WavMixer.HoldPort(deck.Port);
    try {
        decks_.PositionDeck(deck, p);
    } catch (const AudioError&) {
        WriteEventLog(QString("Positioning error occured at %1 msec on track ").arg(p) + deck.Source->FileName());
    }
    output_.WaveDevDo(DeckOutput::Close);
    // A start without a load of its own (play pressed again) gets a new file: the writer's
    // name is the file just written.
    if (!wav_file_named_)
        output_.SetWaveFileName(LoadedTrackRecord());
    wav_file_named_ = false;
    if (BeforeSoundStarts)
        BeforeSoundStarts();
    for (int i = 0; i < kWavWaitSteps && output_.IsInWaveDev(DeckOutput::Started); ++i)
        output_.WaitWithMessages(100);
    // Each file is a render of its own track: nothing of the one before may ramp or ring into it.
    if (!output_.IsInWaveDev(DeckOutput::Started))
        decks_.ResetChain();
    output_.WaveDevDo(DeckOutput::Start);
    decks_.WavMixer.ReleasePort(deck.Port);
    if (OnTrackStarted)
        OnTrackStarted();
}

void TrackLoader::UnloadPlayer() {
    if (LoadedTrackKey.isEmpty())
        return;
    state_.TrackActive = false;
    ClearMarquee(Marquee::Album);
    ClearMarquee(Marquee::Track);
    display_.SetPosition(0);
    LoadedTrackKey.clear();
    for (PlayerLed led : {PlayerLed::Previous, PlayerLed::Play, PlayerLed::Pause, PlayerLed::Next})
        display_.SetLed(led, false);
    display_.RepaintPlayingMarks();
    if (OnClearPLPlayingIcon)
        OnClearPLPlayingIcon();
}

void TrackLoader::LoadTrackAudioSettings(int r) {
    const QString& line = db_.Records().At(r);
    const qint64 volume = IntField(line, Field::Volume);
    // 16384 is unity here, as SetupNormVolume divides by it. The record's volume counts only with
    // normalizing on and a value above 0, and is capped at four times unity.
    Presets.Volume = settings_.Normalize.AutoNormalize && volume > 0 ? int(std::min<qint64>(volume, 65536)) : 16384;
    Presets.Pitch = int(std::clamp<qint64>(IntField(line, Field::Pitch), -5, 5));
    for (int i = 0; i < 10; ++i)
        Presets.Bands[size_t(i)] = int(std::clamp<qint64>(IntField(line, Field::Eq1 + i), -8, 8));
    decks_.PitchControl.SetPitch(Presets.Pitch);
    for (int i = 0; i < 10; ++i)
        decks_.EqualizerStage.SetBandGain(i, settings_.Equalizer.Slider[size_t(i)] + Presets.Bands[size_t(i)]);
    SetupNormVolume();
    if (OnAudioSettingsLoaded)
        OnAudioSettingsLoaded();
}

void TrackLoader::SetupNormVolume() {
    // The gain grows with the square root of the volume: 4096 is a quarter of unity and gives
    // 8192, half of it. The pre-amplifier then scales that, and 16384 leaves it unchanged.
    const qint64 g = qint64(std::sqrt(double(Presets.Volume) / 16384.0) * 16384.0);
    decks_.CurrentDeck.Volume->SetGain(int(g * settings_.Volume.PreAmpVolume / 16384));
}

QString TrackLoader::ArtistTitle(int r) const {
    if (r < 0 || r >= db_.Records().Count())
        return {};
    const QString& line = db_.Records().At(r);
    const bool mode = db_.State().TrackArtistMode;
    const QString album_artist = GetArtist(line, AlbumArtist, mode);
    const QString track_artist = GetArtist(line, TrackArtist, mode);
    QString artist = album_artist;
    if (album_artist != track_artist)
        artist += (album_artist.isEmpty() || track_artist.isEmpty() ? QString() : QStringLiteral(" - ")) + track_artist;
    return artist;
}

void TrackLoader::LoadPlayerTitles(int r) {
    // Repeated calls for no track are skipped. A real record is worked through again even if it is
    // the same one, so edited text shows.
    if (r == -1 && last_titles_ == -1)
        return;
    last_titles_ = r;
    if (r < 0 || r >= db_.Records().Count()) {
        ClearMarquee(Marquee::Album);
        ClearMarquee(Marquee::Track);
        if (OnTitlesLoaded)
            OnTitlesLoaded(-1);
        return;
    }
    const QString& line = db_.Records().At(r);
    const QString artist = ArtistTitle(r);
    const QString no = GetField(line, Field::TrackNo);
    const QString track = no + (no.isEmpty() ? QString() : QStringLiteral(" ")) + GetField(line, Field::Track);
    const auto cased = [](const QString& text, int tag) { return tag == 1 ? text.toUpper() : text; };
    SetMarqueeText(Marquee::Artist, cased(artist, settings_.Display.ArtistCase));
    SetMarqueeText(Marquee::Album, cased(GetField(line, Field::Album), settings_.Display.AlbumCase));
    SetMarqueeText(Marquee::Track, cased(track, settings_.Display.TrackCase));
    if (OnTitlesLoaded)
        OnTitlesLoaded(r);
}

void TrackLoader::SetMarqueeText(Marquee marquee, const QString& text) {
    QString shown = text;
    int delay = 0;
    // Text too wide for its field gets a separator and a scroll delay; text that fits gets a delay
    // of 0. The comparison below uses the lengthened text, so an unchanged title is not set again.
    if (display_.TextWidth(marquee, text) > display_.MarqueeWidth(marquee)) {
        shown += QStringLiteral("   ====   ");
        delay = 20;
    }
    if (shown == display_.MarqueeText(marquee))
        return;
    display_.SetMarquee(marquee, shown);
    display_.SetMarqueeScrollDelay(marquee, delay);
}

// Tries a picture named like the file, then the folder's own, bmp before jpg. Dropping three
// characters turns "Music/Song.mp3" into "Music/Song.", to which the new ending is added. The
// cover is cleared first, so that the one before does not stay when nothing is found.
bool TrackLoader::ReadCoverFile(const QString& path) {
    display_.ClearCover();
    const QString stem = path.chopped(std::min<qsizetype>(3, path.size()));
    const QString folder = path.left(path.lastIndexOf(u'/') + 1);
    for (const QString& candidate : {stem + "bmp", stem + "jpg", folder + "Cover.bmp", folder + "Cover.jpg"}) {
        if (!FileAvailable(candidate))
            continue;
        if (display_.LoadCover(candidate))
            return true;
        // an unreadable picture counts as none
    }
    return false;
}

// Looks beside the file first and then, if the folder above the file's own ends in ".CD", there as
// well. "M/Album.CD/Disc1/01.mp3" leads to "M/Album.bmp", "M/Album.jpg" and the Cover files in
// "M/Album.CD/".
bool TrackLoader::ReadCDCoverFile(const QString& path) {
    if (ReadCoverFile(path))
        return true;
    const int file_slash = int(path.lastIndexOf(u'/'));
    if (file_slash <= 0)
        return false;
    // The folder that holds the file's folder, with its trailing slash: "Album.CD/" gives
    // "Album.bmp" beside it, then "Cover.bmp" inside it.
    const QString folder = path.left(file_slash);
    const int folder_slash = int(folder.lastIndexOf(u'/'));
    if (folder_slash < 0)
        return false;
    const QString parent = folder.left(folder_slash);
    if (!parent.endsWith(QStringLiteral(".CD"), Qt::CaseInsensitive))
        return false;
    return ReadCoverFile(parent + u'/');
}

void TrackLoader::ShowCDCover(int r) {
    if (r < 0 || r >= db_.Records().Count())
        return;
    if (!ReadCDCoverFile(db_.Records().GetField(r, Field::FileName)))
        display_.ShowCoverCard(r);
}

void TrackLoader::ShowPlayTime(qint64 ms, bool count_up) {
    ms = std::max<qint64>(0, ms);
    // Each digit is cut out on its own: 754000 ms gives 1, 2, 3 and 4, for 12:34. Minutes wrap at
    // 100, so 6005000 shows as 00:05.
    display_.ShowPlayTimeDigits(!count_up, int(ms / 600000 % 10), int(ms / 60000 % 10), int(ms / 10000 % 6),
                                int(ms / 1000 % 10));
}

void TrackLoader::ClearTrackBar() { display_.SetTrackBar({}, {}, {}, {}); }

void TrackLoader::DrawTrackBar() {
    const qint64 length = state_.LoadedLength;
    const int width = display_.TrackBarWidth();
    if (length <= 0) {
        ClearTrackBar();
        return;
    }
    const auto part = [&](qint64 value) { return double(width) * double(value) / double(length); };
    BarSegment before{0, RoundBarWidth(part(state_.TrackStart))};
    BarSegment fade_in{before.width, RoundBarWidth(part(state_.FadeInLength))};
    // The fade-out keeps at least one pixel's gap after the fade-in. With a width of 400 and a
    // length of 200000, start 10000, fade-in 5000, end 180000 and fade-out 5000 give segments at
    // 0, 20, 360 and 370, the last one 30 wide.
    BarSegment fade_out{std::max<int>(fade_in.left + fade_in.width + 1, int(qint64(width) * state_.TrackEnd / length)),
                        RoundBarWidth(part(state_.FadeOutLength))};
    BarSegment after{fade_out.left + fade_out.width, 0};
    after.width = std::max(0, width - after.left);
    display_.SetTrackBar(before, fade_in, fade_out, after);
}
