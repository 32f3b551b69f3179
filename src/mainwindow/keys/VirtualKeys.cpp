/*
 * Turns Qt key events, modifiers and mouse buttons into virtual-key numbers and shift flags. The
 * event overload unpacks its event for the three-argument one, which runs a fixed sequence of
 * tests and returns at the first match, so their order decides between a key's position and its
 * meaning. The lookup helpers answer 0 for no match, and that 0 becomes the result when the last
 * of them fails too. Nothing is kept between calls.
 */
#include "mainwindow/keys/VirtualKeys.h"

#include <QKeyEvent>

#include <array>
#include <string_view>
#include <utility>

namespace {

// XKB key codes of the digit row ("1" to "9", then "0") and of the three letter rows.
constexpr quint32 kDigitRowFirst = 10;
constexpr quint32 kDigitRowLast = 19;
constexpr std::array<std::pair<quint32, const char*>, 3> kLetterRows{{{24, "QWERTYUIOP"}, {38, "ASDFGHJKL"}, {52, "ZXCVBNM"}}};

// What Shift makes of "1" to "9" and "0" on the common layout.
constexpr std::array<int, 10> kShiftedDigits{Qt::Key_Exclam,     Qt::Key_At,        Qt::Key_NumberSign, Qt::Key_Dollar,
                                             Qt::Key_Percent,    Qt::Key_AsciiCircum, Qt::Key_Ampersand, Qt::Key_Asterisk,
                                             Qt::Key_ParenLeft, Qt::Key_ParenRight};

// Expects a position from 10 to 19: 12 gives '1' + 2 = '3', while 19 is the "0" key, which stands
// after "9" and so needs its own case.
int DigitOfRowPosition(quint32 position) { return position == kDigitRowLast ? '0' : int('1' + position - kDigitRowFirst); }

// Takes the offset from the start of the row that holds the code: 40 lies in the row from 38,
// offset 2, which is 'D'. A scan code of 0 falls in no row.
int LetterAtPosition(quint32 scan_code) {
    for (const auto& [first, letters] : kLetterRows) {
        const std::string_view row(letters);
        if (scan_code >= first && scan_code < first + row.size())
            return row[scan_code - first];
    }
    return 0;
}

// Qt reports Shift+Tab as Key_Backtab and the keypad's Enter as Key_Enter, so each shares a case
// with its plain twin.
int NamedKey(int qt_key) {
    switch (qt_key) {
    case Qt::Key_Backspace: return vk::Back;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vk::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::Return;
    case Qt::Key_Shift: return vk::Shift;
    case Qt::Key_Control: return vk::Control;
    case Qt::Key_Alt: return vk::Menu;
    case Qt::Key_Pause: return vk::Pause;
    case Qt::Key_Escape: return vk::Escape;
    case Qt::Key_Space: return vk::Space;
    case Qt::Key_PageUp: return vk::Prior;
    case Qt::Key_PageDown: return vk::Next;
    case Qt::Key_End: return vk::End;
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Insert: return vk::Insert;
    case Qt::Key_Delete: return vk::Delete;
    default: return 0;
    }
}

}  // namespace

KeyShifts KeyShiftsOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    KeyShifts shifts;
    shifts.setFlag(KeyShift::Shift, modifiers.testFlag(Qt::ShiftModifier));
    shifts.setFlag(KeyShift::Alt, modifiers.testFlag(Qt::AltModifier));
    shifts.setFlag(KeyShift::Ctrl, modifiers.testFlag(Qt::ControlModifier));
    shifts.setFlag(KeyShift::Left, buttons.testFlag(Qt::LeftButton));
    shifts.setFlag(KeyShift::Right, buttons.testFlag(Qt::RightButton));
    shifts.setFlag(KeyShift::Middle, buttons.testFlag(Qt::MiddleButton));
    return shifts;
}

int VirtualKeyOf(int qt_key, Qt::KeyboardModifiers modifiers, quint32 native_scan_code) {
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    // Qt gives keypad and row digits the same key codes; only the modifier tells them apart, so
    // the keypad has to be tested first.
    if (keypad && qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9)
        return vk::Numpad0 + (qt_key - Qt::Key_0);
    // Must come before the tests on qt_key, which would otherwise see the character that Shift or
    // the layout puts on the key.
    if (!keypad && native_scan_code >= kDigitRowFirst && native_scan_code <= kDigitRowLast)
        return DigitOfRowPosition(native_scan_code);
    if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F24)
        return vk::F1 + (qt_key - Qt::Key_F1);
    // Qt's codes for A to Z and 0 to 9 equal the virtual keys, so they pass unchanged.
    if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z)
        return qt_key;
    if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9)
        return qt_key;
    if (const int named = NamedKey(qt_key))
        return named;
    // Reached by a row key only when no digit-row scan code came with it: Key_NumberSign at index
    // 2 gives '3', and index 9 is '0'.
    if (!keypad && modifiers.testFlag(Qt::ShiftModifier)) {
        for (size_t i = 0; i < kShiftedDigits.size(); ++i)
            if (kShiftedDigits[i] == qt_key)
                return i == 9 ? '0' : int('1' + i);
    }
    return LetterAtPosition(native_scan_code);
}

int VirtualKeyOf(const QKeyEvent& event) {
    return VirtualKeyOf(event.key(), event.modifiers(), event.nativeScanCode());
}
