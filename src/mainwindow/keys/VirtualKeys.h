#pragma once
// The key codes and shift states of the key maps: the virtual-key numbers the maps were
// written in (the remote command file carries them too), and the translation of Qt's key
// events into them. Qt Core only; any thread.
#include <QFlags>
#include <Qt>

class QKeyEvent;

namespace vk {
inline constexpr int Back = 0x08;
inline constexpr int Tab = 0x09;
inline constexpr int Return = 0x0D;
inline constexpr int Shift = 0x10;
inline constexpr int Control = 0x11;
inline constexpr int Menu = 0x12;  // Alt
inline constexpr int Pause = 0x13;
inline constexpr int Escape = 0x1B;
inline constexpr int Space = 0x20;
inline constexpr int Prior = 0x21;  // Page Up
inline constexpr int Next = 0x22;   // Page Down
inline constexpr int End = 0x23;
inline constexpr int Home = 0x24;
inline constexpr int Left = 0x25;
inline constexpr int Up = 0x26;
inline constexpr int Right = 0x27;
inline constexpr int Down = 0x28;
inline constexpr int Insert = 0x2D;
inline constexpr int Delete = 0x2E;
// The digit keys are '0'..'9' and the letter keys 'A'..'Z'.
inline constexpr int Numpad0 = 0x60;
inline constexpr int F1 = 0x70;
constexpr int F(int n) { return F1 + n - 1; }
}  // namespace vk

// A shift state: the keys and mouse buttons held with a key or a wheel turn.
enum class KeyShift : unsigned { Shift = 1, Alt = 2, Ctrl = 4, Left = 8, Right = 16, Middle = 32 };
Q_DECLARE_FLAGS(KeyShifts, KeyShift)
Q_DECLARE_OPERATORS_FOR_FLAGS(KeyShifts)

KeyShifts KeyShiftsOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);

// The virtual key of a Qt key. The digit row counts by its position (the native scan code,
// an XKB key code, when the platform gives one), so Shift or Ctrl+Shift with a digit is that
// digit whatever the layout puts on the key; without a scan code the shifted digits of the
// common layout count as their digits. A letter that the layout does not give as a Latin
// letter counts by its position. 0 for a key the maps do not know.
int VirtualKeyOf(int qt_key, Qt::KeyboardModifiers modifiers, quint32 native_scan_code = 0);
int VirtualKeyOf(const QKeyEvent& event);
