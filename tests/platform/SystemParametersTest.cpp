/*
 * Drives SystemParameters through its public calls: switches are set, read back and restored, the
 * work area is compared with what Qt reports, and a clock change must be turned down with a
 * readable reason. The last test swaps the process-wide instance, which is reached through a
 * pointer the caller still owns.
 */
#include "platform/SystemParameters.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

constexpr SystemSwitch kAll[] = {SystemSwitch::ScreenSaverActive, SystemSwitch::LowPowerActive,
                                 SystemSwitch::PowerOffActive, SystemSwitch::FontSmoothing, SystemSwitch::Beep};

TEST(SystemParametersTest, ASetIsReadBackAndRestoreBringsBackWhatWasFound) {
    SystemParameters system{{SystemSwitch::FontSmoothing, false}, {SystemSwitch::LowPowerActive, false}};
    // In the order of kAll: the two switches given to the constructor, at positions 1 and 3, start
    // false, and the three left out read true.
    const bool found[] = {true, false, true, false, true};
    for (std::size_t i = 0; i < std::size(kAll); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(system.Get(kAll[i]), found[i]);
        system.Set(kAll[i], !found[i]);
        EXPECT_EQ(system.Get(kAll[i]), !found[i]);
        system.Set(kAll[i], !found[i]);  // a second set changes nothing that Restore brings back
    }
    system.Restore();
    for (std::size_t i = 0; i < std::size(kAll); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(system.Get(kAll[i]), found[i]);
    }
}

TEST(SystemParametersTest, TheWorkAreaIsThePrimaryScreensFreeArea) {
    const QRect area = SystemParameters().WorkArea();
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    EXPECT_EQ(area, QGuiApplication::primaryScreen()->availableGeometry());
    EXPECT_FALSE(area.isEmpty());
}

TEST(SystemParametersTest, SettingTheClockIsRefusedWithAReason) {
    SystemParameters system;
    const QDateTime asked(QDate(2026, 12, 16), QTime(22, 5, 31));
    QString reason;
    EXPECT_FALSE(system.SetLocalTime(asked, &reason));
    EXPECT_TRUE(reason.contains("2026-12-16 22:05:31")) << reason.toStdString();
    EXPECT_TRUE(reason.contains("refused")) << reason.toStdString();
    EXPECT_EQ(system.LastLocalTimeRequest(), asked);
}

TEST(SystemParametersTest, TheProcessWideParametersCanBeReplaced) {
    SystemParameters own{{SystemSwitch::Beep, false}};
    SetCurrentSystemParameters(&own);
    CurrentSystemParameters().Set(SystemSwitch::ScreenSaverActive, false);
    // The replacement must end before own leaves scope, or later users of the process-wide
    // parameters would reach a destroyed object.
    SetCurrentSystemParameters(nullptr);
    EXPECT_FALSE(own.Get(SystemSwitch::ScreenSaverActive));
    EXPECT_NE(&CurrentSystemParameters(), &own);
}

}  // namespace
