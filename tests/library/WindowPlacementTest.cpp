// Windows the program places open wholly on their screen.
#include "library/ui/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(WindowPlacementTest, APlaceIsMovedInAsLittleAsNeeded) {
    const QRect screen(0, 0, 1280, 1024);
    struct Case {
        const char* what;
        QPoint wanted;
        QSize size;
        QPoint placed;
    };
    const Case cases[] = {
        {"inside stays", {100, 50}, {856, 600}, {100, 50}},
        {"left of the screen", {-28, 100}, {856, 600}, {0, 100}},
        {"beyond the right edge", {600, 100}, {856, 600}, {424, 100}},
        {"below the bottom", {100, 900}, {400, 300}, {100, 724}},
        {"above the top", {100, -40}, {400, 300}, {100, 0}},
        {"larger than the screen keeps its corner on it", {-50, -50}, {1400, 1100}, {0, 0}},
        {"larger and to the right", {300, 10}, {1400, 300}, {0, 10}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeptInside(screen, c.wanted, c.size), c.placed) << c.what;
    // A screen not at the origin.
    EXPECT_EQ(KeptInside(QRect(1280, 0, 800, 600), QPoint(1200, 0), QSize(300, 200)), QPoint(1280, 0));
}

TEST(WindowPlacementTest, AWindowCentredOnANarrowWindowAtTheScreenEdgeOpensOnTheScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.setGeometry(area.left(), area.top(), area.width() / 2, 200);
    // Wider than its owner: centred it would stand partly left of the screen.
    QWidget window;
    window.resize(area.width() / 2 + 56, 150);
    CentreOnWindow(window, owner);
    EXPECT_EQ(window.frameGeometry().left(), area.left());
    EXPECT_LE(window.frameGeometry().right(), area.right());
    // Where it fits, it is centred on its owner.
    owner.setGeometry(area.left() + 100, area.top() + 100, 300, 300);
    window.resize(100, 100);
    CentreOnWindow(window, owner);
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(area.left() + 200, area.top() + 200));
}

}  // namespace
