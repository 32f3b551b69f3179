/*
 * Checks the rules that move visuals between three slots and a holder, and the arithmetic that
 * places meters, clock digits, pitch controls and spectrum bars. The slot rules work on plain
 * names in a VisualHolding, which each call changes in place, so no window is needed. A name
 * leaves one place when it enters another, and what a slot gives up goes to the back of the
 * holder. The layout functions take sizes and return positions, which the tests compare with
 * figures worked out by hand.
 */
#include "mainwindow/visuals/VisualSlotRules.h"

#include <gtest/gtest.h>

namespace {

// Flattens a holding into five parts split by "|": three slots, the holder and the choices.
// "A|C||B|,C," means A in slot 0, C in slot 1, slot 2 empty, B in the holder and a choice for slot
// 1 alone.
QString Show(const VisualHolding& h) {
    QStringList parts;
    for (const QStringList& slot : h.panels)
        parts.append(slot.join(','));
    parts.append(h.toy_box.join(','));
    parts.append(QStringList(h.chosen.begin(), h.chosen.end()).join(','));
    return parts.join('|');
}

}  // namespace

// Each turn takes the holder's first visual and puts the old one at its back, so the holder stays
// at five. Six visuals need six turns, and the one shown at the start comes last.
TEST(VisualSlotRules, TurningOneSlotShowsEveryWaitingVisualOnceAndComesBack) {
    VisualHolding h;
    h.panels[0] = {"MasterEqPnl"};
    h.toy_box = {"VISPnl", "ClockPnl", "MeterPanel", "MasterPitchPnl", "CDCoverPnl"};
    const QStringList expected{"VISPnl", "ClockPnl", "MeterPanel", "MasterPitchPnl", "CDCoverPnl", "MasterEqPnl"};
    for (const QString& name : expected) {
        SelectNextVisual(h, 0);
        EXPECT_EQ(h.panels[0], QStringList{name});
        EXPECT_EQ(h.chosen[0], name);
        EXPECT_EQ(h.toy_box.size(), 5);
    }
}

TEST(VisualSlotRules, Cases) {
    enum class Op { Next, Fill, Hide, Restore, Reset };
    struct Case {
        const char* name;
        std::array<QStringList, 3> panels;
        QStringList toy_box;
        std::array<QString, 3> chosen;
        Op op;
        // Counts from 0, so 3 is out of range. Reset works on all slots and doesn't read it.
        int slot;
        const char* after;  // slots | holder | chosen
    };
    // Fill falls back to the holder's first when the chosen Z isn't there, and records A as the
    // new choice. Hide empties the slot but keeps its choice, so Restore can bring it back.
    // Restore may empty another slot: C moves from slot 1 to slot 0 and A goes behind B in the
    // holder. Reset moves X and Y behind Z and leaves the choices alone.
    const Case cases[] = {
        {"next skips what other slots show", {{{"A"}, {"B"}, {}}}, {"C"}, {}, Op::Next, 1, "A|C||B|,C,"},
        {"a lone visual comes back", {{{"A"}, {}, {}}}, {}, {}, Op::Next, 0, "A||||A,,"},
        {"next on a bad slot changes nothing", {{{"A"}, {}, {}}}, {"B"}, {}, Op::Next, 3, "A|||B|,,"},
        {"an empty shown slot takes its chosen visual", {{{}, {}, {}}}, {"A", "B"}, {"", "B", ""}, Op::Fill, 1,
         "|B||A|,B,"},
        {"else the holder's first", {{{}, {}, {}}}, {"A", "B"}, {"", "Z", ""}, Op::Fill, 1, "|A||B|,A,"},
        {"a filled slot stays", {{{"A"}, {}, {}}}, {"B"}, {"B", "", ""}, Op::Fill, 0, "A|||B|B,,"},
        {"a hidden slot gives back", {{{"A"}, {"B"}, {}}}, {"C"}, {"A", "B", ""}, Op::Hide, 1, "A|||C,B|A,B,"},
        {"restore swaps in the chosen visual", {{{"A"}, {}, {}}}, {"B", "C"}, {"C", "", ""}, Op::Restore, 0,
         "C|||B,A|C,,"},
        {"restore takes the chosen from another slot", {{{"A"}, {"C"}, {}}}, {"B"}, {"C", "", ""}, Op::Restore, 0,
         "C|||B,A|C,,"},
        {"restore of a visual the slot shows keeps it", {{{"C"}, {}, {}}}, {"B"}, {"C", "", ""}, Op::Restore, 0,
         "C|||B|C,,"},
        {"reset puts the equaliser, cover and clock first",
         {{{"X"}, {"Y"}, {}}}, {"MasterEqPnl", "CDCoverPnl", "ClockPnl", "Z"}, {"X", "", ""}, Op::Reset, 0,
         "MasterEqPnl|CDCoverPnl|ClockPnl|Z,X,Y|X,,"},
        {"restore without a choice leaves the slot", {{{"A"}, {}, {}}}, {"B"}, {}, Op::Restore, 0, "A|||B|,,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VisualHolding h{c.panels, c.toy_box, c.chosen};
        switch (c.op) {
        case Op::Next: SelectNextVisual(h, c.slot); break;
        case Op::Fill: FillShownSlot(h, c.slot); break;
        case Op::Hide: EmptyHiddenSlot(h, c.slot); break;
        case Op::Restore: RestoreChosenVisual(h, c.slot); break;
        case Op::Reset: ResetVisualSlots(h); break;
        }
        EXPECT_EQ(Show(h), QString::fromLatin1(c.after));
    }
}

TEST(VisualSlotRules, MeterPanelLayout) {
    struct Case {
        int width, height;
        QRect meter1, meter2;
    };
    // The margin goes all round and 2 pixels lie between the meters. For 128 by 128 the width is
    // 128 - 2 * 6 = 116, the height (128 - 12 - 2) / 2 = 57 and the second top 6 + 57 + 2 = 65.
    // For a height of 61 it is (61 - 8 - 2) / 2, cut to 25.
    const Case cases[] = {
        {128, 128, {6, 6, 116, 57}, {6, 65, 116, 57}},  // 5.53 rounds to 6
        {100, 61, {4, 4, 92, 25}, {4, 31, 92, 25}},     // 4.32 rounds to 4; 51/2 drops the half
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const MeterPlaces places = MeterPanelLayout(c.width, c.height);
        EXPECT_EQ(places.meter1, c.meter1);
        EXPECT_EQ(places.meter2, c.meter2);
    }
    EXPECT_EQ(NextSpectrumKind(1), 3);
    EXPECT_EQ(NextSpectrumKind(3), 1);
}

// The clock's digits as the play time's: the largest size at its places while they fit,
// smaller sizes for a low or narrow panel, spread evenly when narrow.
TEST(VisualSlotRules, ClockDigitsLayout) {
    struct Case {
        int width, height;
        int size;
        std::array<int, 5> left;  // colon, hours' tens, units, minutes' tens, units
    };
    // Size 0 is the largest and higher numbers are smaller. A low panel changes the size but keeps
    // the places; a narrow one moves them too. The two digits of a pair stay equally far apart in
    // hours and minutes: 27 at full width, 24 at 100 and 9 at 40.
    const Case cases[] = {
        {124, 50, 0, {46, 0, 27, 65, 92}},
        {124, 20, 2, {46, 0, 27, 65, 92}},   // lower than the two largest digits
        {100, 50, 1, {41, 0, 24, 59, 83}},   // gap (100 - 67) / 4 = 8
        {40, 50, 4, {14, 0, 9, 20, 29}},     // the smallest size, however narrow
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const ClockDigitsLayout layout = LayOutClockDigits(c.width, c.height);
        EXPECT_EQ(layout.size, c.size);
        EXPECT_EQ(layout.left, c.left);
    }
}

TEST(VisualSlotRules, PitchPanelAndSpectrumBars) {
    // The parts are centred and halves are dropped: (128 - 24) / 2 = 52, (128 - 31) / 2 = 48 and
    // (128 - 40) / 2 = 44.
    EXPECT_EQ(MasterPitchPnlLayout(128, 0, 24, 40).slider_left, 52) << "without a picture the slider keeps its width";
    const PitchPanelPlaces skinned = MasterPitchPnlLayout(128, 31, 24, 40);
    EXPECT_EQ(skinned.slider_width, 31);
    EXPECT_EQ(skinned.slider_left, 48);
    EXPECT_EQ(skinned.button_left, 44);
    EXPECT_EQ(PitchOfSliderPosition(0), 5) << "the top is the fastest";
    EXPECT_EQ(PitchOfSliderPosition(SliderPositionOfPitch(-3)), -3);

    // One loud bin near 1 kHz lights its bar alone; quiet bins light nothing.
    const double bin_hz = 44100.0 / 1024;
    std::vector<float> bins(513, 0.0f);
    // Silence has no finite level in dB and must still come out as bars of exactly 0.
    EXPECT_EQ(SpectrumBars(bins, bin_hz, 24), std::vector<float>(24, 0.0f));
    bins[23] = 0.1f;  // 990 Hz at -20 dB
    bins[300] = 0.001f;  // -60 dB: the floor
    std::vector<float> expected(24, 0.0f);
    // A bar's height is its level above the -60 dB floor over the 60 dB range: (60 - 20) / 60 =
    // 2/3. The bin at the floor itself gives 0.
    expected[12] = 2.0f / 3;  // 800 to 1027 Hz
    const std::vector<float> bars = SpectrumBars(bins, bin_hz, 24);
    ASSERT_EQ(bars.size(), 24u);
    for (size_t i = 0; i < bars.size(); ++i)
        EXPECT_NEAR(bars[i], expected[i], 1e-5) << "bar " << i;
    // An amplitude of 2 is about +6 dB, which would be 66 / 60 = 1.1 without the upper limit.
    bins[23] = 2.0f;
    EXPECT_EQ(SpectrumBars(bins, bin_hz, 24)[12], 1.0f) << "above full scale stays at the top";
    EXPECT_TRUE(SpectrumBars(std::vector<float>(4, 1.0f), bin_hz, 24).size() == 24) << "few bins: no reading past them";
    EXPECT_TRUE(SpectrumBars(bins, bin_hz, 0).empty());
}
