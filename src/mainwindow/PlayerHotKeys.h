#pragma once
// The player's hot keys F5..F12 as the secondary windows pass them on: previous, stop,
// pause (F7 or Pause), play, next, volume down, volume up (a fine step with Ctrl), mute.
// User-interface thread only.
#include <Qt>

class WindowPlayer;

// True when the key was one of them (it then acted on the player).
bool PlayerHotKeyDown(WindowPlayer& player, int key, Qt::KeyboardModifiers modifiers);

// The mouse wheel passed on by a secondary window (the main window's wheel away from its
// lists and sliders): one volume step in its direction.
void PlayerMouseWheel(WindowPlayer& player, int wheel_delta);
