/*
 * Turns widths, screen rectangles and pointer positions into layouts, window bounds and resize
 * decisions. The functions keep no state and touch no widget, so the caller applies each result.
 * In an edge drag, EdgeAt picks the edge, DraggedWidth or DraggedHeight limits the size, and
 * SnapDraggedWidth reduces a width to 640, 800 or 1024.
 */
#include "mainwindow/skin/WindowLayout.h"

#include <algorithm>

namespace {

constexpr int kEdgeGrip = 6;
constexpr int kSnapDistance = 15;
constexpr int kMinDraggedWidth = 600;

}  // namespace

std::optional<WidthLayout> LayoutForWidth(int width, int screen_width) {
    if (width < 800)
        return WidthLayout{640, -54, kRightPieceNarrow, 320, 1, 267, {117, 209, 302}};
    if (width < 1024)
        return WidthLayout{800, -43, kRightPiece800, 500, 2, 459, {110, 195, 280}};
    // On a screen 800 pixels wide or less, a width of 1024 gets no layout, so callers must handle
    // the empty result.
    if (width <= 9999 && screen_width > 800)
        return WidthLayout{1024, 0, kRightPieceNarrow, 700, 3, 651, {119, 210, 301}};
    return std::nullopt;
}

PlayListHeaderLayout PlayListHeaderFor(int width) {
    if (width < 800)
        return {119, false, 0, 0};
    if (width < 1024)
        return {130, true, 344, 398};
    if (width <= 9999)
        return {238, true, 568, 622};
    return {0, false, 0, 0};
}

int SnapDraggedWidth(int width, int player_left) {
    if (width < kVisualSlotLeft[1] + player_left + 64)
        return 640;
    if (width < kVisualSlotLeft[2] + player_left + 64)
        return 800;
    return 1024;
}

int SnapEdge(int coordinate) { return coordinate <= kSnapDistance ? 0 : coordinate; }

QPoint CentreOf(const QRect& screen, int width, int height) {
    return {(screen.width() - width) / 2, (screen.height() - height - 27) / 2};
}

QRect FullScreenBounds(const ScreenGeometry& geometry, int window_width) {
    const QRect& screen = geometry.screen;
    // A narrower window is centred and stops at the work area's bottom; one that fills the width
    // covers the whole screen.
    if (window_width >= screen.width())
        return screen;
    const int left = screen.x() + (screen.width() - window_width) / 2;
    const int bottom = geometry.work_area.y() + geometry.work_area.height();
    return {left, screen.y(), window_width, std::max(1, bottom - screen.y())};
}

WidthStep NextWidthStep(int normal_width, int screen_width) {
    WidthStep step{600, 275};
    if (normal_width < 800)
        step = {800, 328};
    else if (normal_width < 1024)
        step = {1024, 420};
    // A step too wide for the screen wraps to the narrowest: from 800 on an 800 pixel screen, 1024
    // becomes 600.
    if (step.width > screen_width)
        step = {600, 275};
    return step;
}

int KeepOnScreenLeft(int left, int width, const QRect& screen) {
    if (left >= screen.x() && left + width <= screen.x() + screen.width())
        return left;
    return screen.x() + (screen.width() - width) / 2;
}

ArmedEdge EdgeAt(QPoint pointer, QSize window, bool allow_width, bool allow_height) {
    // The bottom edge is tested first, so it wins in the corner where both edges are in reach.
    if (allow_height && std::abs(pointer.y() - window.height()) <= kEdgeGrip)
        return ArmedEdge::Bottom;
    if (allow_width && std::abs(pointer.x() - window.width()) <= kEdgeGrip)
        return ArmedEdge::Right;
    return ArmedEdge::None;
}

int DraggedHeight(int pointer_y, int window_top, int player_height, const QRect& work_area) {
    const int most = work_area.y() + work_area.height() - window_top;
    // The outer max lets the player panel's height win even when the work area has less room.
    return std::max(player_height, std::min(pointer_y, most));
}

int DraggedWidth(int pointer_x, int window_left, const QRect& work_area) {
    const int most = work_area.x() + work_area.width() - window_left;
    return std::max(kMinDraggedWidth, std::min(pointer_x, most));
}

bool InsideEdges(QPoint pointer, QSize window) {
    // Strict comparisons complement EdgeAt's inclusive grip: at width 1024, x 1017 is inside and
    // 1018 is on the edge.
    return pointer.x() < window.width() - kEdgeGrip && pointer.y() < window.height() - kEdgeGrip;
}
