/*
 * Turns numbered window messages and lines of a command file into actions on the player, the
 * volume, the play lists and the main window. Messages arrive through two message windows, pass
 * ApplicationEventsMessage and go on to Command or to the key map. File lines come from the inbox
 * through ExecuteCmd to ExecuteLine. Both paths meet in the same private helpers, so a volume,
 * repeat or shuffle request acts alike whichever way it came. The typed digits are state kept
 * between messages: AddDigit collects them and LoadNumbered uses them up.
 */
#include "mainwindow/RemoteInput.h"

#include "common/RemoteDigits.h"
#include "common/RemoteProtocol.h"
#include "library/EventLog.h"
#include "library/ui/AATreeView.h"
#include "library/ui/TrackList.h"
#include "mainwindow/LibraryWindows.h"
#include "mainwindow/keys/MainWindowKeys.h"
#include "mainwindow/saver/ScreenSaver.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/WindowAccessories.h"
#include "mainwindow/WindowPlayer.h"
#include "player/SavedPlayLists.h"
#include "player/ui/PlayListView.h"
#include "player/ui/SavedListPanel.h"
#include "platform/Launcher.h"
#include "platform/TextFile.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QSlider>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace {

// F-key codes are consecutive: with F1 at 0x70, F5 is 0x74 and F12 is 0x7B.
constexpr int kVirtualKeyF5 = remote::kVirtualKeyF1 + 4;
constexpr int kVirtualKeyF12 = remote::kVirtualKeyF1 + 11;
// Seconds the typed digits wait for their "Enter".
constexpr int kDigitSeconds = 5;
// What a skipped line shows of itself in the log.
constexpr int kLoggedLineChars = 40;

// Gives the keyboard a row to start from. A view that already has a selection keeps it, and a
// null, model-less or empty view is left alone, so callers need no checks of their own.
void SelectFirstWhenNone(QAbstractItemView* view) {
    if (!view || !view->model() || view->model()->rowCount() == 0)
        return;
    if (!view->selectionModel() || !view->selectionModel()->hasSelection())
        view->setCurrentIndex(view->model()->index(0, 0));
}

// The focus often sits on an inner widget, so descendants count too. The equality test is needed
// because isAncestorOf is false for the widget itself.
bool HoldsFocus(const QWidget* widget, const QWidget* focus) {
    return widget && focus && (widget == focus || widget->isAncestorOf(focus));
}

}  // namespace

void RemoteKeysToKeyMap::FormKeyDown(int virtual_key, bool ctrl, bool alt, bool shift) {
    KeyShifts shifts;
    shifts.setFlag(KeyShift::Ctrl, ctrl);
    shifts.setFlag(KeyShift::Alt, alt);
    shifts.setFlag(KeyShift::Shift, shift);
    keys_.FormKeyDown(virtual_key, shifts);
}

// The folder is stored with a trailing "/" so that RemoteBtnClick can append a file name directly.
// inbox_ is built from program_folder_, so that member has to stay declared before inbox_ in the
// class.
RemoteInput::RemoteInput(TMainForm& window, WindowPlayer& player, PlayerRun& run, RemoteKeyTarget& keys,
                         WindowAccessories& accessories, Launcher& launcher, const QString& program_folder)
    : window_(window), player_(player), run_(run), keys_(keys), accessories_(accessories), launcher_(launcher),
      program_folder_(program_folder.endsWith('/') ? program_folder : program_folder + '/'), inbox_(program_folder_) {
    if (QAbstractButton* button = window_.Frame().Button(QStringLiteral("RemoteBtn")))
        connect(button, &QAbstractButton::clicked, this, &RemoteInput::RemoteBtnClick);
    // Both windows feed one handler, so it makes no difference which of them a sender finds. The
    // handler's result is not used here.
    for (MessageWindow* w : {&application_window_, &main_form_window_})
        connect(w, &MessageWindow::MessageReceived, this,
                [this](const WindowMessage& message) { ApplicationEventsMessage(message); });
}

RemoteInput::~RemoteInput() = default;

bool RemoteInput::OpenWindows() {
    bool all = true;
    // A failed registration does not end the loop: the other window is still tried, and may be
    // reachable even when the result is false. The two share a title and differ in class.
    for (const auto& [w, window_class] : {std::pair{&application_window_, remote::kMainClass},
                                          std::pair{&main_form_window_, remote::kMainFormClass}}) {
        if (!w->Register(QString::fromLatin1(window_class), QString::fromLatin1(remote::kMainTitle))) {
            qWarning("velorand: the remote cannot reach this run: %s", qUtf8Printable(w->ErrorString()));
            all = false;
        }
    }
    return all;
}

WindowHandle RemoteInput::GetVelRemoteHandle() {
    return FindWindow(QString::fromLatin1(remote::kRemoteClass), QString::fromLatin1(remote::kRemoteTitle));
}

WindowHandle RemoteInput::GetVelorandHandle() {
    return FindWindow(QString::fromLatin1(remote::kMainFormClass), QString::fromLatin1(remote::kMainTitle));
}

// Filters by number before anything acts. The key range is passed on without Ctrl, Alt or Shift,
// since the message path carries none; command file lines can carry them.
bool RemoteInput::ApplicationEventsMessage(const WindowMessage& message) {
    if (message.message == WM_COMMAND && message.wParam >= remote::kFirstTaken &&
        message.wParam <= remote::kLastTaken) {
        // Until the start is over the controls are not ready: the command is taken, unused.
        if (window_.Frame().StartUpOver)
            Command(message.wParam);
        return true;
    }
    if (message.message == WM_KEYDOWN && int(message.wParam) >= kVirtualKeyF5 &&
        int(message.wParam) <= kVirtualKeyF12) {
        // As with commands, a key that comes during the start is reported as handled but has no
        // effect.
        if (window_.Frame().StartUpOver)
            keys_.FormKeyDown(int(message.wParam), false, false, false);
        return true;
    }
    return false;
}

// The two number ranges are dealt with before the switch, because their offset from the first
// number is the value itself: Volume0 + 35 sets 35 percent. Most transport cases first put the
// pointer on the matching button, then make the same call whether or not the pointer could be
// moved.
void RemoteInput::Command(quint32 number) {
    Transport& transport = player_.Session().Player;
    if (number >= remote::Digit0 && number <= remote::Digit9) {
        AddDigit(int(number - remote::Digit0));
        return;
    }
    if (number >= remote::Volume0 && number <= remote::Volume100) {
        SetVolumePercent(int(number - remote::Volume0));
        return;
    }
    switch (number) {
    case remote::Power:
        MoveMouseToButton("PowerBtn");
        run_.RemotePowerBtnClick();
        break;
    case remote::Previous:
        MoveMouseToButton("PrevBtn");
        transport.PrevBtnClick();
        break;
    case remote::Stop:
        MoveMouseToButton("StopBtn");
        player_.StopBtnClick();
        break;
    case remote::Pause:
        MoveMouseToButton("PauseBtn");
        transport.PauseBtnClick();
        break;
    case remote::Play:
        MoveMouseToButton("PlayBtn");
        transport.PlayBtnClick();
        break;
    case remote::Next:
        MoveMouseToButton("NextBtn");
        transport.NextBtnClick();
        break;
    case remote::VolumeDown:
        // The pointer goes 10 pixels in from the left end at mid-height; VolumeUp uses 10 pixels
        // from the right end. That case checks the slider itself because it needs its width, while
        // here MoveMouseTo takes care of null.
        MoveMouseTo(player_.MasterVolumeSldr(), 10, -1);
        player_.Volume().AdjustVolume(-1, true);
        break;
    case remote::VolumeUp:
        if (QSlider* slider = player_.MasterVolumeSldr())
            MoveMouseTo(slider, slider->width() - 10, -1);
        player_.Volume().AdjustVolume(1, true);
        break;
    case remote::Mute:
        MoveMouseToButton("MuteBtn");
        player_.Volume().MuteBtnClick();
        break;
    case remote::SeekBack:
    case remote::SeekOn:
        // The step is 15 seconds, in milliseconds.
        SeekBy(number == remote::SeekBack ? -15000 : 15000);
        break;
    case remote::FocusNext:
        FocusNext();
        break;
    case remote::ShowHide:
        ShowHide();
        break;
    case remote::EffectPlugin:
        accessories_.Plugins().EnDisDSP();
        break;
    case remote::LoadNumbered:
        LoadNumbered();
        break;
    case remote::Register:
        this->Register();
        break;
    case remote::Unregister:
        // Puts a default handle in place of the one Register stored.
        player_.Volume().RemoteWindow = WindowHandle();
        break;
    case remote::RepeatOff:
    case remote::RepeatOn:
        SetRepeat(number == remote::RepeatOn);
        break;
    case remote::ShuffleOff:
    case remote::ShuffleOn:
        SetShuffle(number == remote::ShuffleOn);
        break;
    case remote::MusicSearch:
        // The search window is modal: it runs after this message is done with.
        QTimer::singleShot(0, this, [this] { this->MusicSearch(); });
        break;
    default:
        break;
    }
}

void RemoteInput::ExecuteLine(const QByteArray& line) {
    const RemoteCommand command = ParseCommandLine(DecodeTextLine(line));
    using Kind = RemoteCommand::Kind;
    switch (command.kind) {
    case Kind::Nothing:
        // Blank lines pass without a log entry; other lines that parse to nothing leave a
        // shortened, escaped trace.
        if (!line.trimmed().isEmpty())
            WriteEventLog("Remote command line ignored: " + EscapedLogText(line, kLoggedLineChars));
        break;
    case Kind::Volume:
        SetVolumePercent(command.percent);
        break;
    case Kind::Position:
        SeekPercent(command.percent);
        break;
    case Kind::LoadLists:
        LoadLists(command.prefix);
        break;
    case Kind::Repeat:
        SetRepeat(command.on);
        break;
    case Kind::Shuffle:
        SetShuffle(command.on);
        break;
    case Kind::Key:
        keys_.FormKeyDown(command.virtual_key, command.ctrl, command.alt, command.shift);
        break;
    }
}

bool RemoteInput::CheckCmdIn() { return inbox_.HasNew(); }

void RemoteInput::ExecuteCmd() {
    QString error;
    const std::optional<CommandLines> lines = inbox_.Take(&error);
    // Polling would meet the same fault again and again, so a message is logged only when it
    // differs from the last one. A poll without error empties last_inbox_message_, so the same
    // fault is logged anew if it returns later.
    if (!error.isEmpty() && error != last_inbox_message_)
        WriteEventLog("Remote command file: " + error);
    last_inbox_message_ = error;
    if (!lines)
        return;
    for (const QByteArray& line : *lines)
        ExecuteLine(line);
}

void RemoteInput::RemoteBtnClick() {
    const QString program = program_folder_ + QLatin1String(remote::kRemoteTitle);
    const QFileInfo file(program);
    if (!file.isFile() || !file.isExecutable())
        return;
    // The main window is minimised only after a successful start, so a failed one leaves it in
    // view.
    if (launcher_.Start(program, {}, program_folder_, false))
        window_.showMinimized();
}

// Looks the window up afresh instead of using the registered handle, so a remote that never
// registered is closed as well. The wait is bounded so that a remote that hangs cannot hold up the
// caller for good.
void RemoteInput::CloseRemoteControl() {
    const WindowHandle remote_window = GetVelRemoteHandle();
    if (!remote_window.IsNull())
        SendMessage(remote_window, WM_CLOSE, 0, 0, kCloseWaitMs);
}

void RemoteInput::MoveMouseTo(QWidget* control, int x, int y) {
    if (!control || !window_.isActiveWindow())
        return;
    // A negative offset means the middle: in a control 200 wide, x = -1 gives 100. mapToGlobal is
    // needed because QCursor takes screen coordinates.
    const QPoint offset(x < 0 ? control->width() / 2 : x, y < 0 ? control->height() / 2 : y);
    QCursor::setPos(control->mapToGlobal(offset));
}

void RemoteInput::MoveMouseToButton(const char* name, int x, int y) {
    MoveMouseTo(window_.Frame().Button(QString::fromLatin1(name)), x, y);
}

void RemoteInput::SetVolumePercent(int percent) {
    // With a slider maximum of 255, 50 percent gives 50 * 255 / 100 = 127, rounded down. The
    // product is 64-bit so that a large maximum cannot overflow it.
    if (QSlider* slider = player_.MasterVolumeSldr())
        slider->setValue(int(qint64(std::clamp(percent, 0, 100)) * slider->maximum() / 100));
}

// Takes the share of StopPosition: 25 percent of 240000 is 60000. Without an active track or a
// positive length there is nothing to take a share of, and the call does nothing.
void RemoteInput::SeekPercent(int percent) {
    PlayerSession& session = player_.Session();
    const qint64 maximum = session.State.StopPosition;
    if (!session.State.TrackActive || maximum <= 0)
        return;
    // The seek is made as a slider drag: TrackPosSldrTrack begins it and TrackPosSldrTrackEnd
    // gives the target, in that order.
    session.Player.TrackPosSldrTrack();
    session.Player.TrackPosSldrTrackEnd(std::clamp(percent, 0, 100) * maximum / 100);
}

void RemoteInput::SeekBy(qint64 ms) {
    PlayerSession& session = player_.Session();
    const qint64 maximum = session.State.StopPosition;
    if (!session.State.TrackActive || maximum <= 100)
        return;
    // The target is held inside the track: from 10000 a step of -15000 would give -5000 and is
    // raised to TrackStart. std::clamp requires that TrackStart is not above StopPosition.
    const qint64 target = std::clamp(session.Position() + ms, qint64(session.State.TrackStart), maximum);
    session.Player.TrackPosSldrTrack();
    session.Player.TrackPosSldrTrackEnd(target);
}

// The button is clicked only when the state differs, so sending the same command twice does not
// click twice. SetShuffle works the same way.
void RemoteInput::SetRepeat(bool on) {
    if (player_.Session().RepeatOn() != on)
        player_.Session().RepeatBtnClick();
}

void RemoteInput::SetShuffle(bool on) {
    if (player_.Session().ShuffleOn() != on)
        player_.Session().ShuffleBtnClick();
}

void RemoteInput::AddDigit(int digit) {
    RemoteDigits = AddRemoteDigit(RemoteDigits, digit);
    // Each digit sets the countdown anew, so a second digit gets the full time as well.
    player_.Session().Timers.RemoteDigitCountdown = kDigitSeconds;
}

// Loads the first saved list, in list order, whose caption starts with the typed digits: "12"
// takes "12 Jazz". The digits are cleared on a match; without one they stay, and a further digit
// can still be added.
void RemoteInput::LoadNumbered() {
    if (RemoteDigits.isEmpty())
        return;
    SavedPlayLists& saved = player_.SavedLists();
    const QList<SavedListLine>& lines = saved.Lines();
    for (int i = 0; i < lines.size(); ++i) {
        const QString& name = lines[i].caption;
        // A single digit 5 finds "05...": the name's leading "0" is passed over.
        const QString compared = RemoteDigits.size() == 1 && name.startsWith(QLatin1Char('0')) ? name.mid(1) : name;
        if (!compared.startsWith(RemoteDigits))
            continue;
        RemoteDigits.clear();
        if (!window_.Frame().PlayListInFront())
            window_.Frame().ShowPlayList();
        saved.Select(i);
        saved.LoadBtnClick();
        // Leaving at once matters: lines refers to the lists' own data, which is not to be walked
        // further after a load.
        return;
    }
}

// Captions are put in upper case but the prefix is compared as it comes, so it must already be
// upper case. An empty prefix matches all the lists.
void RemoteInput::LoadLists(const QString& prefix) {
    SavedPlayLists& saved = player_.SavedLists();
    QStringList names;
    for (const SavedListLine& line : saved.Lines())
        if (line.caption.toUpper().startsWith(prefix))
            names.append(line.caption);
    // The names are copied out first, so that no load runs while Lines() is being walked.
    for (const QString& name : names)
        saved.LoadUserPlayList(name);
}

// Moves the focus round a ring: tree, tracks, play list, saved lists and back to the tree. When
// none of them holds it, the page in front decides where the ring is entered. Without a
// saved-lists pane the focus stays on the play list, because the helpers ignore null.
void RemoteInput::FocusNext() {
    SkinnedFrame& frame = window_.Frame();
    QWidget* tree = window_.AATree();
    QWidget* tracks = window_.Tracks();
    PlayListView* play_list = player_.View();
    QTreeView* saved = player_.SavedPane() ? player_.SavedPane()->SavedList() : nullptr;
    const QWidget* focus = QApplication::focusWidget();
    const auto give = [](QWidget* widget) {
        if (widget)
            widget->setFocus(Qt::OtherFocusReason);
    };
    if (HoldsFocus(tree, focus)) {
        give(tracks);
        MoveMouseTo(tracks, -1, -1);
    } else if (HoldsFocus(tracks, focus)) {
        // The page is brought to the front before the focus is given, so that the focus lands on a
        // widget the user can see.
        frame.ShowPlayList();
        SelectFirstWhenNone(play_list);
        give(play_list);
        MoveMouseTo(play_list, -1, 8);
    } else if (HoldsFocus(play_list, focus)) {
        SelectFirstWhenNone(saved);
        give(saved);
        MoveMouseTo(saved, 16, 8);
    } else if (HoldsFocus(saved, focus)) {
        frame.ShowLibrary();
        give(tree);
        MoveMouseTo(tree, -1, -1);
    } else if (!frame.PlayListInFront()) {
        give(tree);
    } else {
        SelectFirstWhenNone(play_list);
        give(play_list);
    }
}

void RemoteInput::ShowHide() {
    // Ending a showing screen saver uses up the command; the window then stays as it was and is
    // not minimised by the same press.
    if (screen_saver_ && screen_saver_->EndShowingScreenSaver())
        return;
    if (window_.isMinimized())
        window_.showNormal();
    else
        window_.showMinimized();
}

void RemoteInput::MusicSearch() {
    if (library_windows_)
        library_windows_->MP3SearchBtnClick();
}

void RemoteInput::Register() {
    VolumeControl& volume = player_.Volume();
    // The handle is found by class and title, as the command carries none, and is null when no
    // remote window exists. It is stored before SyncRemoteVol so that the sync already works with
    // the new window.
    volume.RemoteWindow = GetVelRemoteHandle();
    volume.SyncRemoteVol();
}
