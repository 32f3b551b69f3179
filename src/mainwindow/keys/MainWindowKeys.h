#pragma once
// The keyboard and wheel maps of the running program: sees every key and wheel turn of the
// main window before its controls, answers the keys the secondary windows hand on, and
// acts on the run's window, player, library and editors; with the mute button, F12's
// control. Owned by the run, made after the
// window and the player and gone before them. User-interface thread only.
#include "mainwindow/keys/KeyMap.h"
#include "mainwindow/keys/PlayerKeys.h"

#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QString>

#include <optional>

class ProgramRun;
class QAbstractItemView;
class QAbstractScrollArea;
class QWidget;

class MainWindowKeys : public QObject, public PlayerKeys, private KeyActions {
public:
    // run must outlive this object and hold its window and player already.
    explicit MainWindowKeys(ProgramRun& run);
    ~MainWindowKeys() override;

    // The main window's key handler for a virtual key (VirtualKeys.h), as the remote input
    // and the screen saver feed it; the lock-down's locks apply. True when it was consumed.
    bool FormKeyDown(int virtual_key, KeyShifts shifts);
    // The main window's wheel handler: true when the turn was handled (false: the list
    // under the pointer has the focus and scrolls itself).
    bool FormMouseWheel(WheelSender sender, KeyShifts shifts, int wheel_delta, QPoint screen_position);

    KeyMap& Map() { return map_; }
    // MuteBtn, on the player panel.
    QPushButton* MuteBtn() const { return mute_btn_.data(); }

    // PlayerKeys overrides
    bool PlayerKeyDown(int qt_key, Qt::KeyboardModifiers modifiers) override;
    bool MouseWheel(WheelSender sender, Qt::KeyboardModifiers modifiers, int wheel_delta,
                    QPoint screen_position) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // KeyActions overrides
    void Act(KeyAction action) override;
    void SelectView(int view) override;
    bool SearchPathsShowing() const override;
    bool ControlFocused() const override;

    void NotBuilt(const char* what);
    void WheelVolume(int direction);
    bool LibraryWheel(QPoint screen_position, int direction);
    bool PlayListWheel(QWidget* under, QPoint screen_position, int direction);
    // Over the preset panel: its sliders move; nullopt when the pointer is elsewhere.
    std::optional<bool> PresetWheel(QWidget* under, QPoint screen_position, int direction);
    // The first turn focuses the list; once it has the focus the list scrolls itself.
    static bool FocusList(QAbstractScrollArea* list);
    void FocusFirst(QAbstractItemView* list);
    bool MainWindowKey(QObject* watched) const;

    ProgramRun& run_;
    KeyMap map_{*this};
    // The key being handled is a held key's repeat.
    bool auto_repeat_ = false;
    QSet<QString> said_;
    QPointer<QPushButton> mute_btn_;
};
