// The visual slots in the running program: a real ProgramRun, the slots turned by a
// right click and by Ctrl+I, J, K, the meter panel's layout, the chosen visuals in [Accessories] at power-down.
#include "mainwindow/RunFixture.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/WindowPlayer.h"
#include "mainwindow/WindowAccessories.h"
#include "mainwindow/display/SkinLevelGauge.h"
#include "mainwindow/skin/SkinnedFrame.h"
#include "mainwindow/visuals/MeterPanel.h"
#include "platform/IniFile.h"
#include "player/ui/ClockPanel.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class VisualSlotsRunTest : public RunFixture {
protected:
    // Both timers are stopped after the start, so time passes in the run through the test's own
    // ticks and nothing changes between two checks.
    std::unique_ptr<ProgramRun> StartRun() {
        auto run = MakeRun({});
        EXPECT_FALSE(run->Start().has_value());
        run->Player()->Session().Timers.HiTimer().stop();
        run->Player()->Session().Timers.OneSecondTimer().stop();
        return run;
    }
    // The shutdown takes several ticks after the click. The stage has to be Ended before the ini
    // file is read for the saved choices.
    static void PowerDown(ProgramRun& run) {
        run.PowerBtnClick();
        Ticks(run, 5);
        ASSERT_EQ(run.Life().Stage(), RunStage::Ended);
    }
    // Slots count from 0 here, while the keys in the ini file count from 1. An empty slot gives an
    // empty name.
    static QString Shown(ProgramRun& run, int slot) {
        QWidget* visual = run.Accessories()->Slots().Shown(slot);
        return visual ? visual->objectName() : QString();
    }
    // Key shortcuts need an active window, so the test waits for that first. The key goes to the
    // widget with the focus, as a user's would, or to the window if there is none.
    static void CtrlKey(ProgramRun& run, Qt::Key key) {
        run.Window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(run.Window()));
        QWidget* focus = run.Window()->focusWidget();
        QTest::keyClick(focus ? focus : run.Window(), key, Qt::ControlModifier);
    }
};

TEST_F(VisualSlotsRunTest, SlotsTurnThroughTheHolderAndTheChoiceIsSavedAndRestored) {
    {
        // This run lives in its own block, so it is gone before the ini file is read and a second
        // run starts.
        auto run = StartRun();
        SkinnedFrame& frame = run->Window()->Frame();
        WindowAccessories& accessories = *run->Accessories();
        // A fixed screen makes the 1024 layout with its three slots available whatever display the
        // test runs on.
        frame.SetScreenSource([] { return ScreenGeometry{QRect(0, 0, 1280, 1024), QRect(0, 0, 1280, 1000)}; });
        frame.SetWidth(1024);
        ASSERT_FALSE(frame.VisualPanel(2)->isHidden());
        EXPECT_EQ(Shown(*run, 0), "CDCoverPnl");
        EXPECT_EQ(Shown(*run, 1), "VISPnl") << "a newly shown slot takes the holder's first";
        EXPECT_EQ(Shown(*run, 2), "ClockPnl");
        EXPECT_TRUE(accessories.ClockPanelVisible());

        // Slot 1 by a right click: what the other slots show is skipped; with Shift nothing turns.
        QTest::mouseClick(frame.VisualPanel(0), Qt::RightButton, Qt::ShiftModifier, QPoint(5, 5));
        EXPECT_EQ(Shown(*run, 0), "CDCoverPnl") << "with Shift nothing turns";
        // Four visuals share three slots, so one waits in the holder. This turn brings in the
        // meters and sends the cover there; Ctrl+J then swaps it for VISPnl, and Ctrl+K swaps that
        // for the clock.
        QTest::mouseClick(frame.VisualPanel(0), Qt::RightButton, {}, QPoint(5, 5));
        EXPECT_EQ(Shown(*run, 0), "MeterPanel");
        MeterPanel& meters = *accessories.Slots().Meters();
        EXPECT_EQ(meters.Meter(0)->geometry(), QRect(6, 6, 116, 57));
        EXPECT_EQ(meters.Meter(1)->geometry(), QRect(6, 65, 116, 57));
        run->Player()->DisplayPanel().LevelsShown(40, 20);
        EXPECT_EQ(meters.Meter(0)->Value(), 40) << "the display's levels reach the panel";
        EXPECT_EQ(meters.Meter(1)->Value(), 20);

        // Each slot skips what the others show.
        CtrlKey(*run, Qt::Key_J);
        EXPECT_EQ(Shown(*run, 1), "CDCoverPnl");
        CtrlKey(*run, Qt::Key_K);
        EXPECT_EQ(Shown(*run, 2), "VISPnl");

        // A narrower layout gives slots 2 and 3 back; slot 1 turns through all four.
        frame.SetWidth(640);
        ASSERT_TRUE(frame.VisualPanel(1)->isHidden());
        // The clock went to the holder with Ctrl+K, and the narrower layout hasn't put it back
        // into a slot.
        EXPECT_FALSE(accessories.ClockPanelVisible());
        CtrlKey(*run, Qt::Key_I);
        EXPECT_EQ(Shown(*run, 0), "ClockPnl");
        // The click lands on the visual itself, not on the slot's panel behind it, and has to turn
        // the slot just the same.
        QTest::mouseClick(accessories.ClockPnl(), Qt::RightButton, {}, QPoint(5, 5));
        EXPECT_EQ(Shown(*run, 0), "CDCoverPnl");
        QTest::mouseClick(frame.VisualPanel(0)->findChild<QWidget*>("CDCoverPnl"), Qt::RightButton, {}, QPoint(5, 5));
        EXPECT_EQ(Shown(*run, 0), "VISPnl");
        CtrlKey(*run, Qt::Key_I);
        EXPECT_EQ(Shown(*run, 0), "MeterPanel");
        CtrlKey(*run, Qt::Key_I);
        EXPECT_EQ(Shown(*run, 0), "ClockPnl");
        PowerDown(*run);
    }
    IniFile ini(UserFile("Velorand.ini"));
    EXPECT_EQ(ini.ReadString("Accessories", "Accessory1", {}), "ClockPnl");
    // Slots 2 and 3 were hidden at power-down, yet the choices made with Ctrl+J and Ctrl+K are
    // kept for the next wide layout.
    EXPECT_EQ(ini.ReadString("Accessories", "Accessory2", {}), "CDCoverPnl");
    EXPECT_EQ(ini.ReadString("Accessories", "Accessory3", {}), "VISPnl");

    // The next run shows the chosen visual in slot 1 again.
    auto run = StartRun();
    EXPECT_EQ(Shown(*run, 0), "ClockPnl");
    EXPECT_TRUE(run->Accessories()->ClockPanelVisible());
    PowerDown(*run);
}

}  // namespace
