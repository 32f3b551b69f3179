/*
 * Maps keys and wheel moves to calls on the player, its session or its volume control, so that the
 * windows passing them on share one mapping.
 */
#include "mainwindow/PlayerHotKeys.h"

#include "mainwindow/WindowPlayer.h"

bool PlayerHotKeyDown(WindowPlayer& player, int key, Qt::KeyboardModifiers modifiers) {
    PlayerSession& session = player.Session();
    // Only F10 and F11 use this; the other keys act the same with or without Ctrl.
    const bool fine = modifiers & Qt::ControlModifier;
    switch (key) {
    case Qt::Key_F5: session.Player.PrevBtnClick(); return true;
    case Qt::Key_F6: player.StopBtnClick(); return true;
    case Qt::Key_F7:
    case Qt::Key_Pause: session.Player.PauseBtnClick(); return true;
    case Qt::Key_F8: session.Player.PlayBtnClick(); return true;
    case Qt::Key_F9: session.Player.NextBtnClick(); return true;
    case Qt::Key_F10: player.Volume().AdjustVolume(-1, fine); return true;
    case Qt::Key_F11: player.Volume().AdjustVolume(1, fine); return true;
    case Qt::Key_F12: player.Volume().MuteBtnClick(); return true;
    default: return false;
    }
}

void PlayerMouseWheel(WindowPlayer& player, int wheel_delta) {
    // Only the sign counts, not the size: -120 and -30 are both one step down, and anything not
    // negative is one step up.
    player.Volume().AdjustVolume(wheel_delta < 0 ? -1 : 1, false);
}
