/*
 * Checks the text setting that records which numbered dialogs still show, one character per slot
 * counted from 1. SwitchOff changes the text, and Shows reads it back.
 */
#include "QtPrinters.h"
#include "library/DialogUsers.h"
#include "library/MessageDialog.h"

#include <gtest/gtest.h>

namespace {

TEST(DialogUsers, SlotsShowUntilSwitchedOff) {
    DialogUsers users;
    EXPECT_EQ(users.Text(), "1111111111");
    users.SwitchOff(2);
    EXPECT_EQ(users.Text(), "1011111111");
    const std::pair<int, bool> shows[] = {{NoDialogSlot, true}, {1, true}, {2, false}, {10, true},
                                          {0, false},           {11, false}};
    for (const auto& [slot, shown] : shows) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(users.Shows(slot), shown);
    }
    // Neither call names a slot that can be switched off, so the text must stay unchanged.
    users.SwitchOff(NoDialogSlot);
    users.SwitchOff(11);
    EXPECT_EQ(users.Text(), "1011111111");
}

TEST(DialogUsers, ShortSettingCountsMissingSlotsAsShown) {
    DialogUsers users("10");
    EXPECT_FALSE(users.Shows(2));
    EXPECT_TRUE(users.Shows(5));
    // Slot 3 is filled in as "1" to reach slot 4, giving "1010"; the text grows no further than
    // the slot switched off.
    users.SwitchOff(4);
    EXPECT_EQ(users.Text(), "1010");
}

} // namespace
