#pragma once
// The geometry rules of the skinned main window as plain functions: the three
// layout widths, the play-list header by width, snapping after a drag, centring,
// full-screen bounds and the width button's steps. No widgets; any thread.
#include <QPoint>
#include <QRect>
#include <array>
#include <optional>

// The screen the window lives on: the whole screen and its work area (without
// panels and docks).
struct ScreenGeometry {
    QRect screen;
    QRect work_area;
};

// Lefts of the three visual slots in the player panel, and their size.
inline constexpr std::array<int, 3> kVisualSlotLeft{560, 698, 836};
inline constexpr int kVisualSlotSize = 128;
// The player panel's design width; the narrower layouts shift it left.
inline constexpr int kPlayerPanelWidth = 1024;
// Bitmaps of the player panel's right end piece.
inline constexpr int kRightPieceNarrow = 2;
inline constexpr int kRightPiece800 = 84;

struct WidthLayout {
    int normal_width = 0;       // 640, 800 or 1024
    int player_left = 0;        // the player panel's left (its shift): -54, -43, 0
    int right_bitmap = 0;       // bitmap of PlayerRightPnl
    int track_list_max = 0;     // widest track list panel
    int visual_slots = 0;       // slots shown, from the first
    int view_btn_width = 0;     // width of ViewBtnPnl
    std::array<int, 3> button_panel_left{};  // SortBtnPnl, FilterBtnPnl, EditBtnPnl
};

// The layout chosen for a width: below 800 the 640 layout, 800 to 1023 the 800
// layout, 1024 to 9999 the 1024 layout when the screen is wider than 800 pixels.
// Nothing for a wider width, or 1024 and up on a screen of 800 pixels or less.
std::optional<WidthLayout> LayoutForWidth(int width, int screen_width);

struct PlayListHeaderLayout {
    int group_left = 0;   // PlayListBtnGroupPnl
    bool totals_shown = false;
    int tracks_left = 0;  // PLTotalTracksPnl
    int time_left = 0;    // PLTotalTimePnl
};
// The play-list header for a width (the screen width in full screen, else NormalWidth).
PlayListHeaderLayout PlayListHeaderFor(int width);
// The save button panel, save name panel and saved-list buttons stand this far
// right of PlaylistSepPnl.
inline constexpr std::array<int, 3> kSaveControlsOffset{10, 58, 185};

// The layout width a right-edge drag ends in, for a dragged width and the
// player panel's left: 640 below the second slot's left + shift + 64, 800 below
// the third's, else 1024.
int SnapDraggedWidth(int width, int player_left);
// A left or top edge of 15 pixels or less goes to 0 after a move.
int SnapEdge(int coordinate);

// Where Ctrl+E puts a window of this size: centred, 27 pixels of the height
// kept for the task bar; divisions drop the remainder.
QPoint CentreOf(const QRect& screen, int width, int height);

// The window's bounds in full screen once it has a layout width: as wide as
// the screen from its corner, else centred at the top down to the work area's bottom.
QRect FullScreenBounds(const ScreenGeometry& geometry, int window_width);

// The width button's step from NormalWidth: the new width and track list
// panel width. Below 800 to 800 (328), 800 to 1023 to 1024 (420), else 600
// (275); a width wider than the screen becomes 600.
struct WidthStep {
    int width = 0;
    int track_list_panel = 0;
};
WidthStep NextWidthStep(int normal_width, int screen_width);

// The horizontal left that keeps a window inside the screen: unchanged when it
// fits, else centred.
int KeepOnScreenLeft(int left, int width, const QRect& screen);

// Edge resizing: the edge within 6 pixels of the pointer (window coordinates).
enum class ArmedEdge { None, Bottom, Right };
ArmedEdge EdgeAt(QPoint pointer, QSize window, bool allow_width, bool allow_height);
// The dragged sizes, bounded: a height at least the player panel's and ending
// at the work area's bottom; a width of at least 600 ending at its right.
int DraggedHeight(int pointer_y, int window_top, int player_height, const QRect& work_area);
int DraggedWidth(int pointer_x, int window_left, const QRect& work_area);
// The window lets the mouse go once the pointer is more than 6 pixels inside both edges.
bool InsideEdges(QPoint pointer, QSize window);
