/*
 * Tests and clears one-character flags by slot number, growing a short text only when a flag is
 * cleared.
 */
#include "library/DialogUsers.h"

#include "library/MessageDialog.h"

bool DialogUsers::Shows(int slot) const {
    if (slot == NoDialogSlot)
        return true;
    if (slot < 1 || slot > DialogUserSlotCount)
        return false;
    return slot > text_.size() || text_[slot - 1] == '1';
}

void DialogUsers::SwitchOff(int slot) {
    if (slot < 1 || slot > DialogUserSlotCount)
        return;
    // For example, "11" with slot 4 grows to "1111", then becomes "1110".
    while (text_.size() < slot)
        text_ += '1';
    text_[slot - 1] = '0';
}
