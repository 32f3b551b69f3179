/*
 * Runs the screen saver between the main window, the player and the saver window. A start request
 * collects the player's state, lets DecideSaverStart choose, and then shows the saver window, lets
 * the plug-in's window cover the screen, or leaves that pending until the next sound starts. The
 * constructor hooks into the launcher, the track loader, the cover display and the main window's
 * events, and the destructor undoes each hook. While the saver window exists, titles and cover
 * pictures are pushed to it, and its own keys, wheel turns and clicks come back through the
 * SaverHost overrides.
 */
#include "mainwindow/saver/ScreenSaver.h"

#include "library/LibraryDatabase.h"
#include "library/RecordFields.h"
#include "library/RecordText.h"
#include "library/TrackAvailability.h"
#include "mainwindow/RemoteInput.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/WindowPlayer.h"
#include "mainwindow/display/WindowPlayerDisplay.h"
#include "mainwindow/keys/MainWindowKeys.h"
#include "platform/SystemParameters.h"
#include "player/MainSettings.h"
#include "player/PluginHosts.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

#include <limits>

namespace {

// A held scroll button waits this many player ticks before it repeats.
constexpr int kHeldStartDelay = 4;

// Reads a record field as an int. A field that holds no number, a negative one or one too large
// for int gives the fallback, so callers can use the result without a sign check.
int IntOf(const QString& line, int field, int fallback) {
    const std::optional<qint64> value = ParseIntField(GetField(line, field));
    return value && *value >= 0 && *value <= std::numeric_limits<int>::max() ? int(*value) : fallback;
}

}  // namespace

ScreenSaver::ScreenSaver(TMainForm& window, WindowPlayer& player, MainWindowKeys& keys, VisPluginHost& vis,
                         const MainSettings& settings, SystemParameters& system)
    : window_(window), player_(player), keys_(keys), vis_(vis), settings_(settings), system_(system) {
    // The launcher calls this maker when the window is needed, not now. It reads kind_ and random_
    // at that moment, so both have to be set before the launch.
    window_.Launchers().SetMaker(ModalWindow::SS, [this]() -> QDialog* {
        auto* form = new TSSForm(kind_, system_.ScreenArea(), player_.DisplayPanel().CDCover(), *this, *random_,
                                 &window_);
        form_ = form;
        // A new window starts with no caption history, so its first titles are not taken for a
        // change of track.
        last_record_ = -2;
        last_album_first_ = -1;
        return form;
    });
    TrackLoader& loader = player_.Session().Loader;
    loader.OnTitlesLoaded = [this](int r) { LoadScreenSaverCaptions(r); };
    // A start asked for while a track plays waits in vis_pending_ and is carried out here, just
    // before the next sound.
    loader.BeforeSoundStarts = [this] {
        if (vis_pending_)
            ActivateVISScreenSaver();
    };
    WindowPlayerDisplay& display = player_.DisplayPanel();
    display.CoverClicked = [this] { CoverClicked(); };
    display.CoverShown = [this](const QImage& picture) {
        if (form_)
            form_->SetCoverPicture(picture);
    };
    window_.installEventFilter(this);
}

// The callbacks and the maker capture this object, so they are emptied before it goes; a later
// title or cover would otherwise call into a destroyed saver.
ScreenSaver::~ScreenSaver() {
    window_.removeEventFilter(this);
    window_.Launchers().SetMaker(ModalWindow::SS, {});
    TrackLoader& loader = player_.Session().Loader;
    loader.OnTitlesLoaded = {};
    loader.BeforeSoundStarts = {};
    player_.DisplayPanel().CoverClicked = {};
    player_.DisplayPanel().CoverShown = {};
    PlayerTimers& timers = player_.Session().Timers;
    TimerParts parts = timers.Parts();
    // The timers are left alone if another saver has been set there in the meantime.
    if (parts.screen_saver == this) {
        parts.screen_saver = nullptr;
        timers.SetParts(parts);
    }
}

// True means the request was accepted, which includes a plug-in start that is only marked pending;
// false is a refusal or a failed launch.
bool ScreenSaver::StartScreenSaver(SaverKind kind) {
    PlayerSession& session = player_.Session();
    const bool paused = player_.Output().IsInWaveDev(DeckOutput::Paused);
    SaverStartState state;
    state.track_ends_editing = session.State.TrackEndsEditing;
    state.saver_showing = form_ != nullptr;
    state.paused = paused;
    state.before_first_track = session.Loader.ScreenSaverStartBlock;
    state.remote_window = !RemoteInput::GetVelRemoteHandle().IsNull();
    state.vis_running = vis_.Running();
    state.vis_covers_screen = VISScreenSaverActive();
    state.track_playing = session.State.TrackActive && !paused;
    const SaverStartDecision decision = DecideSaverStart(kind, state);
    switch (decision.action) {
    case SaverStartAction::Refused: return false;
    case SaverStartAction::MarkVisPending: vis_pending_ = true; return true;
    case SaverStartAction::ActivateVis: ActivateVISScreenSaver(); return true;
    case SaverStartAction::ShowWindow: break;
    }
    if (QWidget* focus = window_.focusWidget())
        focus->clearFocus();
    // Has to precede the launch, because the maker builds the window from kind_. The decided kind
    // may differ from the one asked for.
    kind_ = decision.kind;
    return window_.Launchers().ShowSSForm() != LaunchFailed;
}

// Also runs its second half when no saver shows: the main window takes the focus, the idle count
// restarts and a pending plug-in start is dropped. The result says only whether something was
// showing.
bool ScreenSaver::EndScreenSaver() {
    bool ended = false;
    if (form_ && form_->isVisible()) {
        form_->move(form_->x(), form_->y() + 50);
        form_->close();
        ended = true;
    }
    if (VISScreenSaverActive()) {
        // The plug-in's window is sent an Escape key press rather than closed from here. The event
        // queue takes ownership of the posted event, and VisWindow() is not null because
        // VISScreenSaverActive() has just checked it.
        QCoreApplication::postEvent(VisWindow(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        ended = true;
    }
    window_.activateWindow();
    window_.setFocus();
    player_.Session().Timers.ResetIdleSeconds();
    vis_pending_ = false;
    return ended;
}

// The check keeps an ordinary activation of the window from restarting the idle count or
// cancelling a pending start, which EndScreenSaver() does unconditionally.
bool ScreenSaver::EndShowingScreenSaver() {
    if (!(form_ && form_->isVisible()) && !VISScreenSaverActive())
        return false;
    return EndScreenSaver();
}

void ScreenSaver::FormActivate() { EndShowingScreenSaver(); }

// There is no flag for this state: the plug-in's window counts as a saver exactly when its
// geometry starts at 0,0 and has the screen's size. VisWindow may be unset, and calling an empty
// std::function throws, hence the test first.
bool ScreenSaver::VISScreenSaverActive() const {
    QWindow* vis_window = VisWindow ? VisWindow() : nullptr;
    if (!vis_window)
        return false;
    const QRect screen = system_.ScreenArea();
    return vis_window->geometry() == QRect(0, 0, screen.width(), screen.height());
}

void ScreenSaver::ActivateVISScreenSaver() {
    // Cleared before the early returns, so a start that meets a hidden or minimised main window is
    // dropped, not retried at the next track.
    vis_pending_ = false;
    if (!window_.isVisible() || window_.isMinimized())
        return;
    QWindow* vis_window = VisWindow ? VisWindow() : nullptr;
    if (!vis_window)
        return;
    const QRect screen = system_.ScreenArea();
    // A top-level window without a frame, so that the window itself covers the screen.
    vis_window->setParent(nullptr);
    vis_window->setFlags(Qt::Window | Qt::FramelessWindowHint);
    vis_window->showMaximized();
    // Maximised to the whole screen, not to its work area.
    vis_window->setGeometry(0, 0, screen.width(), screen.height());
}

void ScreenSaver::CoverClicked() {
    const SaverKind kind = SaverKindOf(settings_.Screen.SSType);
    StartScreenSaver(kind == SaverKind::Visual ? SaverKind::Cover : kind);
}

void ScreenSaver::LoadScreenSaverCaptions(int r) {
    if (!form_ || !form_->isVisible())
        return;
    const LibraryDatabase& db = window_.Database();
    const LibraryRecords& records = db.Records();
    const bool record = r >= 0 && r < records.Count();
    const SaverKind kind = form_->Kind();
    SaverTexts texts;
    QList<QPair<QString, int>> rows;
    int album_first = -1;
    if (record) {
        const QString& line = records.At(r);
        const bool mode = db.State().TrackArtistMode;
        texts = SaverTextsOf(true, GetArtist(line, AlbumArtist, mode), GetArtist(line, TrackArtist, mode),
                             GetField(line, Field::Album), GetField(line, Field::Track), GetField(line, Field::Comment),
                             kind);
        // The album's group range; a range that does not hold the record is the record alone.
        album_first = IntOf(line, Field::AlbFi, r);
        int album_last = IntOf(line, Field::AlbLi, r);
        // With r = 7, a range of 5 to 9 lists five rows, while 5 to 6 does not reach r and leaves
        // row 7 alone. The test against Count() keeps the loop below inside the records.
        if (album_first > r || album_last < r || album_last >= records.Count()) {
            album_first = r;
            album_last = r;
        }
        for (int row = album_first; row <= album_last; ++row)
            rows.append({GetField(records.At(row), Field::Track), row});
    } else {
        texts = SaverTextsOf(false, {}, {}, {}, {}, {}, kind);
        form_->SetCoverPicture({});
    }
    form_->SetTexts(texts);
    form_->SetTrackList(rows, record ? r : -1);
    window_.setWindowTitle(texts.main_caption);
    // Each new track steps the promotion bands; each new album shifts the cover a little.
    // The titles are read again between tracks and for the same track: only another
    // record counts.
    const bool first = last_record_ == -2;
    // The first titles in a new window do not step the bands. In the other kinds they do shift the
    // box, since last_album_first_ is still -1 and no record index equals it.
    if (kind == SaverKind::Promotion && record && !first && r != last_record_)
        form_->CDPromoChangePos();
    else if (record && kind != SaverKind::Promotion && album_first != last_album_first_)
        form_->ShiftCDBox();
    // A stop in between (r = -1) keeps the last record, so playing the same one again is no
    // change. If the window opened with nothing loaded, -1 is stored, and the first record then
    // counts as new.
    if (record || first)
        last_record_ = r;
    if (record)
        last_album_first_ = album_first;
}

void ScreenSaver::ScreenSaverListScroll(bool up) {
    if (form_)
        form_->ScrollList(up);
}

bool ScreenSaver::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::WindowActivate)
        FormActivate();
    // The event is only observed; returning true would keep the activation from the window itself.
    return false;
}

// SaverHost

void ScreenSaver::RepaintMainWindow() { window_.repaint(); }

void ScreenSaver::MainWindowKey(int virtual_key, KeyShifts shifts) { keys_.FormKeyDown(virtual_key, shifts); }

void ScreenSaver::MainWindowWheel(Qt::KeyboardModifiers modifiers, int wheel_delta, QPoint screen_position) {
    keys_.MouseWheel(WheelSender::ScreenSaver, modifiers, wheel_delta, screen_position);
}

void ScreenSaver::ResetIdleCount() { player_.Session().Timers.ResetIdleSeconds(); }

void ScreenSaver::HeldButtonDown(int code) { player_.Session().Timers.HeldButtonDown(code, kHeldStartDelay, false); }

void ScreenSaver::HeldButtonUp() { player_.Session().Timers.HeldButtonUp(); }

bool ScreenSaver::RecordOnline(int record) const { return IsOnline(window_.Database().Records(), record); }

void ScreenSaver::PlayRecord(int record) { player_.Session().Player.TrackListDblClick(record); }

// Has an effect only once the saver window is visible, since LoadScreenSaverCaptions() returns
// early before that.
void ScreenSaver::FillCaptions() { LoadScreenSaverCaptions(player_.Session().Loader.LoadedTrackRecord()); }
