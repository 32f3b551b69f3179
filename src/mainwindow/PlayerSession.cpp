/*
 * Ties the play list, the next-track choice, the crossfade, the loader, the player's buttons and
 * the timers into one session over the decks and the output. The session passes itself to several
 * of them as their host, so their questions come back here and are answered from the settings, the
 * current deck and the output. Links that the constructors do not make are set in the
 * constructor's body. The play history is kept in a file in the user folder.
 */
#include "mainwindow/PlayerSession.h"

#include "player/DeckOutput.h"
#include "library/EventLog.h"
#include "platform/FileError.h"
#include "player/MainSettings.h"

#include <QDir>
#include <QThread>

// Members are built in the order the class declares them, not in the order written here. A part
// must be declared after those whose values its constructor reads.
PlayerSession::PlayerSession(LibraryDatabase& db, LibraryVolumes& volumes, MainSettings& settings,
                             PlayListTracks& tracks, NextTrackHost& choice_host, RandomSource& random, Decks& decks,
                             DeckOutput& output, DeckVolume& volume, PlayerDisplay& display, TrackCacheHooks& cache,
                             const QString& user_folder, TimerRun& run)
    : settings_(settings), decks_(decks), output_(output), display_(display), output_view_(*this),
      user_folder_(user_folder),
      List(db, tracks, *this, user_folder), Choice(db, volumes, List, *this, State, settings, choice_host, random),
      XFade(decks, output, volume, settings), Loader(db, settings, State, Choice.History, decks, output, display, cache),
      Player(State, settings, db, List, Choice, decks, XFade, Loader, output, volume, display),
      Timers(State, db, volumes, List, *this, Choice, settings, *this, output_view_, *this, run) {
    // These callbacks hold this session's address, so it must stay where it was built.
    Loader.OnTrackStarted = [this] { Timers.TrackStarted(); };
    // The player gets the address of the timers' own counter, so both work on one value.
    Player.PresetCoverCountdown = &Timers.PresetCoverCountdown;
    Loader.OnClearPLPlayingIcon = [this] { Choice.ClearPLPlayingIcon(); };
}

// Read from the settings at each call, so a change there counts at once.
bool PlayerSession::RepeatOn() const { return settings_.Buttons.RepeatOn; }
bool PlayerSession::ShuffleOn() const { return settings_.Buttons.ShuffleOn; }
bool PlayerSession::CrossFadeOn() const { return settings_.Buttons.CrossFade; }

qint64 PlayerSession::Position() const { return decks_.CurrentDeck.Source->PositionMs(); }
qint64 PlayerSession::FileLength() const { return decks_.CurrentDeck.Source->LengthMs(); }

qint64 PlayerSession::FadeOutStart() const {
    const qint64 mark = decks_.CurrentDeck.Source->EndMark();
    // A negative mark means that none is set, and the fade-out point is then the end of the file.
    // With a length of 200000, a mark of -1 gives 200000 and a mark of 185000 gives 185000.
    return mark < 0 ? FileLength() : mark;
}

bool PlayerSession::PortActive() const { return decks_.PortActive(decks_.CurrentDeck); }
bool PlayerSession::OtherPortActive() const { return decks_.PortActive(decks_.OtherDeck); }
void PlayerSession::ClearFileName() { Decks::ClearDeck(decks_.CurrentDeck); }

bool PlayerSession::OutputView::Started() const { return s_.output_.IsInWaveDev(DeckOutput::Started); }
bool PlayerSession::OutputView::Paused() const { return s_.output_.IsInWaveDev(DeckOutput::Paused); }
// The session's own Position() is that of the current deck, this one that of the output; the
// separate view object keeps the two apart.
qint64 PlayerSession::OutputView::Position() const { return s_.output_.PositionMs(); }

// The slider shows the time as it moves.
void PlayerSession::ShowTrackPosition(qint64 ms) { display_.SetPosition(ms); }

void PlayerSession::ShowTrackEnded() {
    display_.SetPosition(0);
    display_.SetPositionRange(0, 0);
    display_.ShowFileFormat(QStringLiteral("0"), QStringLiteral("Mode"), QStringLiteral("0"));
    Loader.ShowPlayTime(0, settings_.Display.TimeCountUp);
    for (Marquee m : {Marquee::Artist, Marquee::Album, Marquee::Track})
        Loader.ClearMarquee(m);
    Loader.ClearTrackBar();
}

void PlayerSession::ClearPositionSliderMax() { display_.SetPositionRange(0, 0); }

// This blocks the calling thread, and no events are handled on it until the time is over.
void PlayerSession::SleepMs(int ms) { QThread::msleep(ulong(ms)); }

QString PlayerSession::PlayHistoryPath() const {
    return QDir(user_folder_).filePath(QLatin1String(PlayHistoryFileName));
}

// The leading :: picks the free function; the plain name would find this member first.
void PlayerSession::LoadPlayHistory() { ::LoadPlayHistory(PlayHistoryPath(), Choice.History); }

void PlayerSession::SavePlayHistory() const {
    try {
        ::SavePlayHistory(PlayHistoryPath(), Choice.History);
    } catch (const FileError& error) {
        // A failed write is logged and goes no further, so the caller carries on without the saved
        // history. Exceptions of other types still pass through.
        WriteEventLog(QString::fromLocal8Bit(error.what()));
    }
}
