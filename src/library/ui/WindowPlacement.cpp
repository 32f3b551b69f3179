/*
 * Works out where a window's frame may sit and moves it there: centring computes a corner and
 * hands it on, and placing picks a screen and clamps the corner to that screen's available area.
 */
#include "library/ui/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

QPoint KeptInside(const QRect& area, QPoint wanted, QSize size) {
    if (!area.isValid())
        return wanted;
    // Right and bottom edges first, so a window larger than the area keeps its corner on it.
    const int left = std::max(area.left(), std::min(wanted.x(), area.left() + area.width() - size.width()));
    // With a top of 0 and a height of 1000, a window 300 high wanted at 900 gets min(900, 700) =
    // 700. One 1200 high gets min(900, -200) = -200, which the outer max lifts to 0.
    const int top = std::max(area.top(), std::min(wanted.y(), area.top() + area.height() - size.height()));
    return {left, top};
}

void PlaceOnScreen(QWidget& window, QPoint top_left, const QWidget* owner) {
    const QSize size = window.frameGeometry().size();
    QScreen* screen = QGuiApplication::screenAt(QRect(top_left, size).center());
    if (!screen && owner)
        screen = owner->screen();
    // Still null when the centre lies on no screen and there is no owner to ask; if this fails
    // too, the corner is used unclamped.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    window.move(screen ? KeptInside(screen->availableGeometry(), top_left, size) : top_left);
}

void CentreOnWindow(QWidget& window, const QWidget& owner) {
    const QSize size = window.frameGeometry().size();
    const QRect frame = owner.frameGeometry();
    PlaceOnScreen(window,
                  frame.topLeft() + QPoint((frame.width() - size.width()) / 2, (frame.height() - size.height()) / 2),
                  &owner);
}
