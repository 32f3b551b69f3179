/*
 * Checks the busy slots, a text with '1' for each slot in use and '0' for each one ended. The
 * hour-glass stays while a '1' is left, and the hook hears only of its showing and hiding.
 */
#include "library/BusyCursor.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

class BusyCursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        BusySlots.clear();
        SetBusyCursorHook([this](bool busy) { changes.push_back(busy); });
    }
    // The hook captures this fixture, so it must be gone before the fixture is destroyed.
    void TearDown() override {
        SetBusyCursorHook({});
        BusySlots.clear();
    }
    std::vector<bool> changes;
};

TEST_F(BusyCursorTest, NestedSlotsKeepTheHourGlassUntilTheLastEnds) {
    EXPECT_EQ(BeginBusy(), 1);
    EXPECT_EQ(BeginBusy(), 2);
    EXPECT_EQ(BeginBusy(), 3);
    EXPECT_EQ(BusySlots, "111");
    EndBusy(2);
    EXPECT_TRUE(BusyCursorShown());
    EXPECT_EQ(BusySlots, "101");
    EndBusy(1);
    EXPECT_TRUE(BusyCursorShown());
    EndBusy(3);
    EXPECT_FALSE(BusyCursorShown());
    EXPECT_EQ(changes, std::vector<bool>({true, false}));
    EXPECT_EQ(BeginBusy(), 1);
    // Ended slots stay in the text as '0', so slot 1 is taken again in a text still three long.
    EXPECT_EQ(BusySlots, "100");
}

TEST_F(BusyCursorTest, FreedSlotIsReusedBeforeTheTextGrows) {
    BeginBusy();
    BeginBusy();
    EndBusy(1);
    EXPECT_EQ(BeginBusy(), 1);
    EXPECT_EQ(BeginBusy(), 3);
    EXPECT_EQ(BusySlots, "111");
}

TEST_F(BusyCursorTest, SlotNumbersNeverReturnedAreIgnored) {
    const int slot = BeginBusy();
    for (int bad : {0, -1, 2, 1000}) {
        SCOPED_TRACE(bad);
        EndBusy(bad);
        EXPECT_EQ(BusySlots, "1");
        EXPECT_TRUE(BusyCursorShown());
    }
    EndBusy(slot);
    EXPECT_FALSE(BusyCursorShown());
}

}  // namespace
