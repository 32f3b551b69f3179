#pragma once
// Nested hour-glass cursor: every piece of long work takes a slot and gives it
// back, and the hour-glass shows while any slot is in use. User-interface
// thread only.
#include <QString>
#include <functional>

// One character per slot, "1" in use, "0" free; empty at start and only grows.
extern QString BusySlots;

// Takes the first free slot (adding one when all are taken), shows the
// hour-glass and returns the slot's number, counted from 1.
int BeginBusy();

// Frees a slot that BeginBusy returned; any other number changes nothing.
// When no slot is left in use, the default cursor comes back.
void EndBusy(int slot);

// Whether the hour-glass is meant to show now.
bool BusyCursorShown();

// Called only when the state changes: true when the hour-glass is to show,
// false when it is to go. The window layer sets the real cursor here.
void SetBusyCursorHook(std::function<void(bool busy)> hook);
