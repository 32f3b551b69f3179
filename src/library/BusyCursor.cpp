/*
 * Turns overlapping begin and end calls into single on and off calls of a hook, by comparing the
 * slot string with the remembered cursor state.
 */
#include "library/BusyCursor.h"

QString BusySlots;

namespace {
bool cursor_shown = false;
std::function<void(bool)> cursor_hook;

void SetCursorShown(bool busy) {
    cursor_shown = busy;
    if (cursor_hook)
        cursor_hook(busy);
}
}  // namespace

int BeginBusy() {
    if (!BusySlots.contains(QLatin1Char('0')))
        BusySlots.append(QLatin1Char('0'));
    // The append above ensures a free slot exists. With "101" the caller gets slot 2 and the
    // string becomes "111".
    const qsizetype index = BusySlots.indexOf(QLatin1Char('0'));
    BusySlots[index] = QLatin1Char('1');
    if (!cursor_shown)
        SetCursorShown(true);
    return int(index) + 1;
}

void EndBusy(int slot) {
    if (slot >= 1 && slot <= BusySlots.size())
        BusySlots[slot - 1] = QLatin1Char('0');
    if (!BusySlots.contains(QLatin1Char('1')) && cursor_shown)
        SetCursorShown(false);
}

bool BusyCursorShown() { return cursor_shown; }

void SetBusyCursorHook(std::function<void(bool busy)> hook) { cursor_hook = std::move(hook); }
