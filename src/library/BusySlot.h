#pragma once
// Holds one busy-cursor slot (BeginBusy) for a scope and gives it back on
// every path out of it.
#include "library/BusyCursor.h"

class BusySlot {
public:
    BusySlot() : slot_(BeginBusy()) {}
    ~BusySlot() { EndBusy(slot_); }
    BusySlot(const BusySlot&) = delete;
    BusySlot& operator=(const BusySlot&) = delete;

private:
    int slot_;
};
