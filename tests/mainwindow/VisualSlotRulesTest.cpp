#include "mainwindow/visuals/VisualSlotRules.h"

#include <gtest/gtest.h>

namespace {

QString Show(const VisualHolding& h) {
    QStringList parts;
    for (const QStringList& slot : h.panels)
        parts.append(slot.join(','));
    parts.append(h.toy_box.join(','));
    parts.append(QStringList(h.chosen.begin(), h.chosen.end()).join(','));
    return parts.join('|');
}

}  // namespace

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
    enum class Op { Next, Fill, Hide, Restore };
    struct Case {
        const char* name;
        std::array<QStringList, 3> panels;
        QStringList toy_box;
        std::array<QString, 3> chosen;
        Op op;
        int slot;
        const char* after;  // slots | holder | chosen
    };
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
        {"restore leaves a slot whose chosen is elsewhere", {{{"A"}, {"C"}, {}}}, {"B"}, {"C", "", ""}, Op::Restore,
         0, "A|C||B|C,,"},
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
        }
        EXPECT_EQ(Show(h), QString::fromLatin1(c.after));
    }
}

TEST(VisualSlotRules, MeterPanelLayout) {
    struct Case {
        int width, height;
        QRect meter1, meter2;
    };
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
