#pragma once
// Where the program's own windows open: at a place asked for (centred on the main window,
// or a stored position), moved as little as needed to lie wholly on the screen the
// place belongs to. User-interface thread only.
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// The top-left corner for a window of size asked for at wanted, inside area: moved in as
// little as needed; a window wider or higher than area keeps its left or top edge on it.
QPoint KeptInside(const QRect& area, QPoint wanted, QSize size);

// Moves the top-level window so that its frame's corner is at top_left, kept on the
// available area of the screen under the centre of that place (else the owner's screen,
// else the primary one).
void PlaceOnScreen(QWidget& window, QPoint top_left, const QWidget* owner = nullptr);

// Centres the top-level window on owner's frame, kept on the screen.
void CentreOnWindow(QWidget& window, const QWidget& owner);
