#pragma once
// Small services every window uses: the font table by size index, the wait
// that keeps the windows alive, focus tests, and the bindings of the model's
// busy cursor and event-log focus part to the application. User-interface
// thread only.
#include <QString>
#include <functional>

class QAbstractScrollArea;
class QKeyEvent;
class QLineEdit;
class QSize;
class QWidget;

// Font of a size index: pixel height of the characters and the family.
struct TextSizeFont {
    int pixel_height;
    const char* family;
};
// 0-5: 7 Verdana, 6: 8, 7: 9 Verdana; 8: 11, 9: 12, 10: 13, 11: 15, 12: 16,
// 13: 17, 14: 19, 15: 20, 16 and above: 21 Arial. A negative index counts as 0.
TextSizeFont TextSizeFor(int index);

// Sets the control's font family and character height by the table; its
// style (bold, italic) and colour stay.
void SetTextSize(QWidget* control, int index);

// One step of a list's vertical scroll bar: a line or a page, up or down.
void StepScrollBar(QAbstractScrollArea& area, bool up, bool page);

// Waits milliseconds while the windows go on: in steps of at most 500 ms, each
// processing the pending events first; 0 or less returns at once. Timers and
// input are handled during the wait, so callers must tolerate re-entry.
void WaitWithMessages(int milliseconds);

// The pause of one step of WaitWithMessages; tests install one that records
// the steps instead of sleeping. An empty function restores the real sleep.
void SetWaitStepHook(std::function<void(int milliseconds)> hook);

// Gives the control the focus when it and every parent are visible and
// enabled; returns whether it could. A null control gives false.
bool FocusIfPossible(QWidget* control);

// Closes what holds the user-interface thread in a loop of its own: open popups and every
// visible modal dialog (rejected, message boxes included). Their callers go on once their
// loops return. True when there was any.
bool CloseModalWindows();

// The form exists and is showing.
bool IsFormShowing(const QWidget* form);

// The focus part of an event-log header line for the application's active
// window and its focused control, by their object names; empty without an
// active window. Installed by InstallEventLogFocusProvider.
QString ActiveWindowFocusPart();
void InstallEventLogFocusProvider();

// Makes the model's busy slots (BeginBusy, EndBusy) set and restore the
// application's override cursor.
void BindBusyCursorToApplication();

// Overtype in a full box (a four-digit year): a printable character (with_backspace: or a
// Backspace) typed into a box at its maximum length with nothing selected first deletes
// the character after the caret. Call before the box handles the key press.
void OvertypeFullBox(QLineEdit& box, const QKeyEvent& key, bool with_backspace);

// Opens a window with a layout at its designed size, or larger where its layout needs
// more (the fonts here are wider than those the sizes were made for); from then on the
// window never shrinks below what its layout needs. Call once its controls are made.
void FitWindow(QWidget& window, const QSize& designed);

// For a panel whose controls sit at fixed places (no layout): each control smaller than its
// minimum size hint (the font is taller or wider than the one its size was made for) grows
// to it, keeping its top-left, and a plain inner panel (QWidget, QFrame, QGroupBox) grows
// with it where its grown controls would leave it. A control never sized is left to take
// its size hint when it shows. Never shrinks a control; controls that hold their own parts
// (edits, combo and spin boxes, lists) grow as a whole.
void GrowControlsToFit(QWidget& panel);
