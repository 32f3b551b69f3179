/*
 * Carries key presses and wheel turns to the main window's controls and the player. An event
 * filter on the application sends a key press through FormKeyDown to the key map, which calls back
 * into Act, SelectView and the two queries here. A wheel turn goes to FormMouseWheel, which picks
 * its target from what lies under the pointer and falls back on the volume. The play-to-WAV form
 * and the caption editor come in through PlayerKeyDown and MouseWheel instead. Targets are looked
 * up through ProgramRun when the event arrives, and the window and player must exist before this
 * object is built.
 */
#include "mainwindow/keys/MainWindowKeys.h"


#include "library/ui/AATreeView.h"
#include "library/ui/TModalTextEdit.h"
#include "library/ui/TSearchPathsForm.h"
#include "library/ui/TrackList.h"
#include "library/ui/ViewBarWidget.h"
#include "mainwindow/ProgramRun.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/TrackSettingsRun.h"
#include "mainwindow/WindowSettings.h"
#include "mainwindow/WindowAccessories.h"
#include "mainwindow/display/WindowPlayerDisplay.h"
#include "mainwindow/visuals/MasterPitchPanel.h"
#include "mainwindow/saver/ScreenSaver.h"
#include "mainwindow/WindowPlayer.h"
#include "mainwindow/WindowSkins.h"
#include "mainwindow/WindowTrackEditor.h"
#include "player/ui/PlayListView.h"
#include "player/ui/PresetPanel.h"
#include "player/ui/SavedListPanel.h"
#include "player/ui/TMp3ToWavForm.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QSlider>
#include <QTreeView>
#include <QWheelEvent>

#include <cstdio>

namespace {

// The wheel's margins: around the view bar, and the equaliser panel's top band.
constexpr int kViewBarMargin = 8;
constexpr int kEqualizerTopBand = 80;
// One wheel turn on the preset volume slider; PresetWheel also rounds the slider's value down to a
// multiple of it.
constexpr int kPresetVolumeStep = 4096;
// What ToggleHeight asks of the frame when its normal height equals the player panel's.
constexpr int kFullHeight = 9999;
constexpr int kMuteGap = 4;
constexpr int kMuteWidth = 40;
constexpr int kMuteHeight = 20;

// False when either widget is null, so callers can pass a missing panel or an empty spot under the
// pointer untested. The equality is needed because isAncestorOf does not count a widget as its own
// ancestor.
bool Inside(const QWidget* widget, const QWidget* area) {
    return widget && area && (widget == area || area->isAncestorOf(widget));
}

// The widget's top-left corner in area's coordinates.
QPoint CornerIn(const QWidget* widget, const QWidget* area) { return widget->mapTo(area, QPoint(0, 0)); }

}  // namespace

// The key locks of the lock-down strings; nothing is locked before the skins exist.
static KeyLocks LockDownKeyLocks(const WindowSkins* skins) {
    if (!skins)
        return {};
    return {.function_keys = skins->Locks().FunctionKeysLocked, .other_keys = skins->Locks().OtherKeysLocked};
}

// The player and window are dereferenced at once, so both must already exist. The maker and the
// wheel handler set here capture this, and the destructor has to empty them again.
MainWindowKeys::MainWindowKeys(ProgramRun& run) : run_(run) {
    QCoreApplication::instance()->installEventFilter(this);
    WindowPlayer& player = *run_.Player();
    TMainForm& window = *run_.Window();
    // The play-to-WAV option window hands its keys on like every secondary window.
    window.Launchers().SetMaker(ModalWindow::Mp3ToWav, [this, &window, &player]() -> QDialog* {
        // The form gets a function rather than a number, so the play list is counted when the form
        // asks and not when it is made.
        auto* form = new TMp3ToWavForm(run_.Settings().MP3ToWave, [&player] { return player.Session().List.Count(); },
                                       &window);
        form->SetHotKeyHandler([this](QKeyEvent* event) { return PlayerKeyDown(event->key(), event->modifiers()); });
        return form;
    });
    // The mute button beside the master volume slider: what F12 does.
    if (QSlider* slider = player.MasterVolumeSldr()) {
        auto* mute = new QPushButton(QStringLiteral("Mute"), slider->parentWidget());
        mute->setObjectName(QStringLiteral("MuteBtn"));
        // A click on the button must not take the focus from a list, since the key filter follows
        // the window's focus widget.
        mute->setFocusPolicy(Qt::NoFocus);
        // QRect's right() and bottom() name the last pixel inside. A slider at (10, 5) sized 100
        // by 30 has right 109 and bottom 34, which puts the button at x 113 and y 14.
        mute->setGeometry(slider->geometry().right() + kMuteGap, slider->geometry().bottom() - kMuteHeight,
                          kMuteWidth, kMuteHeight);
        mute->show();
        mute_btn_ = mute;
        QObject::connect(mute, &QPushButton::clicked, this, [&player] { player.Volume().MuteBtnClick(); });
    }
    if (TModalTextEdit* editor = window.CaptionEditor())
        editor->SetWheelHandler([this](QWidget*, Qt::KeyboardModifiers modifiers, int wheel_delta, QPoint position) {
            MouseWheel(WheelSender::CaptionEditor, modifiers, wheel_delta, position);
        });
}

// Undoes what the constructor left in other objects, so that neither the launchers nor the editor
// can call into a destroyed object. The window and editor are asked for again and tested, as
// either may be gone by now. The button is a child of the slider's parent, not of this object, and
// so is deleted by hand.
MainWindowKeys::~MainWindowKeys() {
    delete mute_btn_.data();
    if (TMainForm* window = run_.Window())
        window->Launchers().SetMaker(ModalWindow::Mp3ToWav, {});
    if (TModalTextEdit* editor = run_.CaptionEditor())
        editor->SetWheelHandler({});
}

// The key is a copy, so the 0 the map writes into it stays here and callers see only the result.
// The locks are read at each press, so a change of skin applies from the next key.
bool MainWindowKeys::FormKeyDown(int virtual_key, KeyShifts shifts) {
    return map_.FormKeyDown(virtual_key, shifts, LockDownKeyLocks(run_.Skins()));
}

// Tries the hot keys alone; the single keys and the Ctrl tables belong to FormKeyDown.
bool MainWindowKeys::PlayerKeyDown(int qt_key, Qt::KeyboardModifiers modifiers) {
    int key = VirtualKeyOf(qt_key, modifiers);
    // The search paths window's F5 is its own: it clears the folder tree's selection.
    if (key == vk::F(5) && SearchPathsShowing()) {
        // TestPlayerKeyDown does not ask about the search paths window and would take F5 for
        // PreviousTrack, so the case is settled before the call.
        Act(KeyAction::ClearSearchPathsSelection);
        return true;
    }
    return map_.TestPlayerKeyDown(key, KeyShiftsOf(modifiers));
}

bool MainWindowKeys::MouseWheel(WheelSender sender, Qt::KeyboardModifiers modifiers, int wheel_delta,
                                QPoint screen_position) {
    return FormMouseWheel(sender, KeyShiftsOf(modifiers), wheel_delta, screen_position);
}

bool MainWindowKeys::MainWindowKey(QObject* watched) const {
    // The first delivery only, to the control with the focus (or the window without one):
    // a key the control leaves goes on to its parents, which must not map it again.
    TMainForm* window = run_.Window();
    // This is the focus widget the main window remembers for itself, not the application's current
    // one. Keys typed in another window go to that window's widgets, match nothing here and pass
    // through the filter.
    QWidget* focus = window->focusWidget();
    return watched == (focus ? focus : window);
}

bool MainWindowKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && MainWindowKey(watched)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The map hands Act an action without the event, so the repeat flag travels in this
        // member. It is cleared after the call, so an action that comes in another way does not
        // see a stale repeat.
        auto_repeat_ = key->isAutoRepeat();
        const bool consumed = FormKeyDown(VirtualKeyOf(*key), KeyShiftsOf(key->modifiers(), QApplication::mouseButtons()));
        auto_repeat_ = false;
        return consumed;
    }
    if (event->type() == QEvent::Wheel) {
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* wheel = static_cast<QWheelEvent*>(event);
        // The widget under the pointer gets the turn first; its parents only when it leaves it.
        if (!widget || widget->window() != run_.Window() || widget->childAt(wheel->position().toPoint()))
            return false;
        // This runs before the widget's own wheel handling. True keeps the turn from the widget;
        // false, as for a list that already has the focus, lets it scroll itself.
        return FormMouseWheel(WheelSender::MainWindow, KeyShiftsOf(wheel->modifiers(), wheel->buttons()),
                              wheel->angleDelta().y(), wheel->globalPosition().toPoint());
    }
    return false;
}

// The wheel map

bool MainWindowKeys::FormMouseWheel(WheelSender sender, KeyShifts, int wheel_delta, QPoint screen_position) {
    TMainForm& window = *run_.Window();
    // While the player panel is disabled, turns are swallowed over the whole window, lists
    // included.
    if (!window.PlayerPnl()->isEnabled())
        return true;
    // Only the sign counts: a delta of 240 moves one step, just like 120, and -120 gives -1.
    const int direction = wheel_delta < 0 ? -1 : 1;
    // For these senders the turn means volume wherever the pointer is, so the position is not
    // looked at. The caption editor is not among them and goes on to the tests by position.
    if (sender == WheelSender::ScreenSaver || sender == WheelSender::FilterWindow ||
        sender == WheelSender::TrackEditor) {
        WheelVolume(direction);
        return true;
    }
    const QPoint local = window.mapFromGlobal(screen_position);
    // Null when the pointer is outside the window. The Inside tests below then fail, which leaves
    // the position slider's margin and the volume.
    QWidget* under = window.rect().contains(local) ? window.childAt(local) : nullptr;
    // First: until a skin hosts them, the preset controls sit in the play-list pane.
    if (const std::optional<bool> handled = PresetWheel(under, screen_position, direction))
        return *handled;
    SkinnedFrame& frame = window.Frame();
    if (Inside(under, frame.LibraryMasterPanel()))
        return LibraryWheel(screen_position, direction);
    if (Inside(under, frame.PlaylistMasterPanel()))
        return PlayListWheel(under, screen_position, direction);
    // Within 8 pixels around the position slider the turn seeks.
    WindowPlayerDisplay& display = run_.Player()->DisplayPanel();
    // The test uses screen coordinates, so the margin also covers neighbouring widgets: a slider
    // 200 by 12 at (300, 400) takes turns from x 292 to 507 and y 392 to 419. WheelSeek comes last
    // in the condition because it acts. When it refuses a very short track, the turn goes on to
    // the tests below and may end as volume.
    const QWidget* position = display.TrackPosSldr();
    if (position && position->isVisible() &&
        QRect(position->mapToGlobal(QPoint(0, 0)), position->size()).adjusted(-8, -8, 8, 8).contains(screen_position) &&
        display.WheelSeek(direction))
        return true;
    if (WindowAccessories* accessories = run_.Accessories();
        accessories && Inside(under, accessories->MasterPitchPnl())) {
        accessories->MasterPitchPnl()->StepSlider(direction);
        return true;
    }
    WheelVolume(direction);
    return true;
}

// Uses the fine step, the same call as Ctrl with F10 or F11.
void MainWindowKeys::WheelVolume(int direction) { run_.Player()->Volume().AdjustVolume(direction, true); }

// Divides the library pane by position, in the master panel's coordinates: the strip above the
// view panel, the tree column left of the track list, and the track list from its top edge down. A
// turn elsewhere in the pane is consumed without effect.
bool MainWindowKeys::LibraryWheel(QPoint screen_position, int direction) {
    TMainForm& window = *run_.Window();
    QWidget* master = window.Frame().LibraryMasterPanel();
    const QPoint at = master->mapFromGlobal(screen_position);
    const QPoint view_panel = CornerIn(window.LibraryViewPanel(), master);
    if (at.y() < view_panel.y()) {
        ViewBarWidget* bar = window.ViewBarControl();
        const QRect bar_rect(CornerIn(bar, master), bar->size());
        if (bar_rect.contains(at)) {
            // With more than two view buttons one turn scrolls two views, otherwise one: five
            // buttons give two scroll calls, two buttons give one.
            const int steps = window.Views().ButtonCount() > 2 ? 2 : 1;
            for (int i = 0; i < steps; ++i)
                direction < 0 ? window.ScrollViewsLeft() : window.ScrollViewsRight();
        } else if (at.x() < bar_rect.left() - kViewBarMargin) {
            // Left of the bar the volume changes, except for a margin where a near miss does
            // nothing. With the bar starting at x 100, x 91 changes the volume and x 92 to 99 does
            // not.
            WheelVolume(direction);
        }
        return true;
    }
    // The column is tested before the height, so the tree takes turns over its whole column, even
    // above the track list's top edge.
    if (at.x() < CornerIn(window.TrackListPanel(), master).x())
        return FocusList(window.AATree());
    if (at.y() >= CornerIn(window.TrackListPanel(), master).y())
        return FocusList(window.Tracks());
    return true;
}

bool MainWindowKeys::PlayListWheel(QWidget* under, QPoint screen_position, int direction) {
    WindowPlayer& player = *run_.Player();
    SkinnedFrame& frame = run_.Window()->Frame();
    QWidget* master = frame.PlaylistMasterPanel();
    const QPoint at = master->mapFromGlobal(screen_position);
    if (at.y() < CornerIn(frame.PlayListPanel(), master).y()) {
        WheelVolume(direction);
        return true;
    }
    // The saved lists' panel, wherever the pane lays it out.
    SavedListPanel* saved = player.SavedPane();
    // Without a saved-list panel Inside is false and the play list is taken; FocusList accepts a
    // null view.
    return FocusList(Inside(under, saved) ? saved->SavedList() : player.View());
}

// An empty result means the pointer is not over the preset controls or the master equaliser, and
// the caller tries its other areas. A value ends the search, and PresetWheel gives only true.
std::optional<bool> MainWindowKeys::PresetWheel(QWidget* under, QPoint screen_position, int direction) {
    TrackSettingsRun* settings = run_.TrackSettings();
    PresetPanel* presets = settings ? settings->PresetControls() : nullptr;
    // The master equaliser is a visual in a slot, apart from the preset controls.
    if (!presets || !(Inside(under, presets) || Inside(under, presets->MasterEqPnl())))
        return std::nullopt;
    auto* slider = qobject_cast<QSlider*>(under);
    if (slider) {
        // The integer division drops the remainder before the step is added: from 10000 a turn up
        // gives 2 * 4096 + 4096 = 12288, and a turn down gives 4096. QSlider keeps the result
        // within its range.
        if (slider == presets->PresetVolSldr())
            slider->setValue(slider->value() / kPresetVolumeStep * kPresetVolumeStep + direction * kPresetVolumeStep);
        else
            slider->setValue(slider->value() + direction);
        // A turn ends its edit at once, as the end of a drag does: "Save" shows it.
        settings->Presets().CheckAudioPresets();
        return true;
    }
    // Beside the sliders the volume changes, but for the master equaliser below its top band.
    QWidget* equalizer = presets->MasterEqPnl();
    if (!Inside(under, equalizer) || equalizer->mapFromGlobal(screen_position).y() < kEqualizerTopBand)
        WheelVolume(direction);
    // Consumed even when nothing changed, so a turn on the lower equaliser does not go on to the
    // pane behind it.
    return true;
}

// The first turn over a list only gives it the focus and is consumed. From the next one the result
// is false, and the event filter lets the list scroll itself. A missing list consumes the turn.
bool MainWindowKeys::FocusList(QAbstractScrollArea* list) {
    if (!list)
        return true;
    if (list->hasFocus())
        return false;
    list->setFocus(Qt::MouseFocusReason);
    return true;
}

// Unlike a wheel turn, a key also needs a starting row, so the first row is selected when nothing
// is. An existing selection stays as it is, and an empty list or one without a model just gets the
// focus.
void MainWindowKeys::FocusFirst(QAbstractItemView* list) {
    if (!list)
        return;
    list->setFocus(Qt::ShortcutFocusReason);
    const QModelIndex first = list->model() ? list->model()->index(0, 0) : QModelIndex();
    if (first.isValid() && !list->selectionModel()->hasSelection()) {
        list->setCurrentIndex(first);
        list->selectionModel()->select(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

// The key actions

void MainWindowKeys::NotBuilt(const char* what) {
    // Each text is printed once in this object's life, so a held key does not fill the error
    // output.
    if (!said_.contains(QLatin1String(what))) {
        said_.insert(QLatin1String(what));
        std::fprintf(stderr, "velorand: %s: not built yet\n", what);
    }
}

bool MainWindowKeys::SearchPathsShowing() const {
    // With no modal window open the cast receives null and yields null, so the answer is false.
    return dynamic_cast<TSearchPathsForm*>(QApplication::activeModalWidget()) != nullptr;
}

bool MainWindowKeys::ControlFocused() const {
    QWidget* focus = run_.Window()->focusWidget();
    // The window holding the focus itself counts as no control, so F1 then means Help.
    return focus && focus != run_.Window();
}

void MainWindowKeys::SelectView(int view) {
    TMainForm& window = *run_.Window();
    // The view comes first on the bar, and its first button is pressed.
    window.Views().LoadViewButtonBar(view - 1);
    // Recaption comes after the load and before the button is fetched, so the press lands on a bar
    // that already shows the new view.
    ViewBarWidget* bar = window.ViewBarControl();
    bar->Recaption();
    QPushButton* first = bar->ViewButton(0);
    if (!first)
        return;
    // The click is played as a real press and release, so the button's mouse handlers run as they
    // would for the user. sendEvent delivers at once and does not take ownership, which lets both
    // events live on the stack. The release carries NoButton as its held buttons because the left
    // one is already up.
    const QPointF inside(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, inside, first->mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(first, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, first->mapToGlobal(inside), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(first, &release);
}

// Carries out each action the map or PlayerKeyDown names. The window and player are required for
// every action; the view, saved lists, accessories, saver and track editor may be missing, and
// their actions then do nothing.
void MainWindowKeys::Act(KeyAction action) {
    TMainForm& window = *run_.Window();
    SkinnedFrame& frame = window.Frame();
    WindowPlayer& player = *run_.Player();
    PlayerSession& session = player.Session();
    PlayListView* view = player.View();
    SavedListPanel* saved = player.SavedPane();
    // Going through the button keeps its own state in force: QAbstractButton::click does nothing
    // on a disabled button. A null button is ignored.
    const auto click = [](QAbstractButton* button) {
        if (button)
            button->click();
    };
    const auto on_view = [view](void (PlayListView::*method)()) {
        if (view)
            (view->*method)();
    };
    // The library pane in front, the list focused, and its first item selected when none is.
    const auto focus_library_list = [&frame](QWidget* list, auto& model, auto redraw) {
        frame.ShowLibrary();
        list->setFocus(Qt::ShortcutFocusReason);
        // The selection is made in the pane's model, not in the widget, so the list has to be
        // redrawn afterwards. An empty model is left without a selection.
        if (model.Selected() < 0 && model.Count() > 0) {
            model.Select(0);
            redraw();
        }
    };
    switch (action) {
    case KeyAction::PreviousTrack: session.Player.PrevBtnClick(); break;
    case KeyAction::StopPlay: player.StopBtnClick(); break;
    case KeyAction::Pause: session.Player.PauseBtnClick(); break;
    case KeyAction::Play: session.Player.PlayBtnClick(); break;
    case KeyAction::NextTrack: session.Player.NextBtnClick(); break;
    case KeyAction::VolumeDown: player.Volume().AdjustVolume(-1, false); break;
    case KeyAction::VolumeUp: player.Volume().AdjustVolume(1, false); break;
    case KeyAction::FineVolumeDown: player.Volume().AdjustVolume(-1, true); break;
    case KeyAction::FineVolumeUp: player.Volume().AdjustVolume(1, true); break;
    case KeyAction::Mute: player.Volume().MuteBtnClick(); break;
    // Two focus widgets are cleared because the key may come from a secondary window: the
    // application's current one, and the one the main window remembers and would return to.
    case KeyAction::DropFocus:
        if (QWidget* focus = QApplication::focusWidget())
            focus->clearFocus();
        if (QWidget* focus = window.focusWidget())
            focus->clearFocus();
        break;
    case KeyAction::ResetIdleCount: session.Timers.ResetIdleSeconds(); break;
    case KeyAction::ClearSearchPathsSelection:
        if (auto* form = dynamic_cast<TSearchPathsForm*>(QApplication::activeModalWidget()))
            for (QTreeView* tree : form->findChildren<QTreeView*>()) {
                tree->clearSelection();
                tree->viewport()->update();
            }
        break;
    case KeyAction::PowerDown: run_.PowerBtnClick(); break;
    case KeyAction::OpenSettings: run_.SettingsWindow()->SettingsBtnClick(); break;
    // Both steps can apply to one press. SkipTrack is set only during a wait, since otherwise an
    // Escape pressed earlier would leave the flag standing.
    case KeyAction::Escape:
        if (ScreenSaver* saver = run_.Saver())
            saver->EndShowingScreenSaver();
        // Ends a wait for a missing volume.
        if (session.Choice.WaitingForVolume)
            session.Choice.SkipTrack = true;
        break;
    case KeyAction::Help: NotBuilt("help file"); break;
    case KeyAction::OpenFilter:
        if (!window.ViewEditMode())
            window.Launchers().ShowFilterForm();
        break;
    // An editor that is already showing is left as it is, so a second press does not load it
    // again.
    case KeyAction::OpenTrackEditor:
        if (WindowTrackEditor* editor = run_.TrackEditor(); editor && !editor->Showing())
            editor->DisplayTrackInfo(WindowTrackEditor::Caller::Player, -1);
        break;
    case KeyAction::ToggleSize: frame.ToggleSizeBtnClick(); break;
    case KeyAction::AddViewToPlayList: window.Pane().CurrentViewBtnMouseUp(false); break;
    case KeyAction::SwitchPane: frame.PlayListInFront() ? frame.ShowLibrary() : frame.ShowPlayList(); break;
    case KeyAction::EffectOnOff:
        if (WindowAccessories* accessories = run_.Accessories())
            accessories->Plugins().EnDisDSP();
        break;
    case KeyAction::Centre: frame.SetCenter(); break;
    case KeyAction::FilterOnOff: window.FilterOnOffBtnClick(); break;
    // With a player panel 200 high, a normal height of 200 grows to kFullHeight, and any other
    // normal height, such as 700, shrinks to 200.
    case KeyAction::ToggleHeight: {
        const int player_height = frame.PlayerPnl()->height();
        frame.SetHeight(frame.NormalHeight == player_height ? kFullHeight : player_height);
        break;
    }
    // The slot index comes from the enumerators' distance, 0 to 2, so the three NextVisual values
    // must stay next to each other and in this order in KeyAction.
    case KeyAction::NextVisual1:
    case KeyAction::NextVisual2:
    case KeyAction::NextVisual3:
        if (WindowAccessories* accessories = run_.Accessories())
            accessories->Slots().SelectNextVisual(int(action) - int(KeyAction::NextVisual1));
        break;
    case KeyAction::ShowLibrary: frame.ShowLibrary(); break;
    case KeyAction::Minimise: frame.MinimiseBtnClick(); break;
    case KeyAction::SwitchArtistMode:
        if (window.Database().State().TrackArtistMode)
            window.ByAlbumArtistBtnClick();
        else
            window.ByTrackArtistBtnClick();
        break;
    case KeyAction::StartScreenSaver:
        if (ScreenSaver* saver = run_.Saver())
            saver->StartScreenSaver(SaverKindOf(run_.Settings().Screen.SSType));
        break;
    // A minimised window is only restored; the visual is ended by a press while the window is not
    // minimised.
    case KeyAction::RestoreOrEndVisual:
        if (window.isMinimized())
            window.showNormal();
        else if (WindowAccessories* accessories = run_.Accessories())
            accessories->EndVIS();
        break;
    case KeyAction::NextSkin:
        // One skin a press: a held key's repeats would load skin after skin.
        if (!auto_repeat_)
            frame.GetNextSkin();
        break;
    case KeyAction::SwitchTimeDisplay: run_.Player()->DisplayPanel().PlayingTimePnlClick(); break;
    case KeyAction::TimeSwitchOnOff:
        if (WindowAccessories* accessories = run_.Accessories())
            accessories->Clock().TimeSwitchBtnClick();
        break;
    // The width changes first, so the tree and the track list are redrawn at their new size.
    case KeyAction::NextWidth:
        frame.WidthBtnClick();
        window.RedrawAATreeView();
        window.RedrawTrackList();
        break;
    case KeyAction::FocusTree:
        focus_library_list(window.AATree(), window.Pane().Tree(), [&window] { window.RedrawAATreeView(); });
        break;
    case KeyAction::FocusTrackList:
        focus_library_list(window.Tracks(), window.Pane().Tracks(), [&window] { window.RedrawTrackList(); });
        break;
    case KeyAction::ShowPlayList: frame.ShowPlayList(); break;
    case KeyAction::PlaySelected: on_view(&PlayListView::PlaySelectedBtnClick); break;
    case KeyAction::Promote: on_view(&PlayListView::PromoteBtnClick); break;
    case KeyAction::Demote: on_view(&PlayListView::DemoteBtnClick); break;
    case KeyAction::DeleteEntries: on_view(&PlayListView::DeleteTrackBtnClick); break;
    case KeyAction::ClearPlayList: on_view(&PlayListView::ClearPlayListBtnClick); break;
    case KeyAction::RemoveRepeats: session.List.NoDupsButtonClick(); break;
    // With several lines selected, just the first one in the returned list is switched.
    case KeyAction::SwitchPlayed:
        if (view && !view->SelectedLines().isEmpty())
            session.List.TogglePlayedStatus(view->SelectedLines().first());
        break;
    case KeyAction::SavePlayList: click(saved ? saved->SaveBtn() : nullptr); break;
    case KeyAction::LoadSaved: click(saved ? saved->LoadBtn() : nullptr); break;
    case KeyAction::AddSaved: click(saved ? saved->AddToBtn() : nullptr); break;
    case KeyAction::DeleteSaved: click(saved ? saved->DeleteBtn() : nullptr); break;
    case KeyAction::RepeatOnOff: click(player.Button(QStringLiteral("Repeat"))); break;
    case KeyAction::ShuffleOnOff: click(player.Button(QStringLiteral("Shuffle"))); break;
    // The pane is brought to the front before the focus is set, so the focus goes to a list on
    // show.
    case KeyAction::FocusPlayList:
        frame.ShowPlayList();
        FocusFirst(view);
        break;
    case KeyAction::FocusSavedLists:
        frame.ShowPlayList();
        FocusFirst(saved ? saved->SavedList() : nullptr);
        break;
    }
}
