#pragma once
// Colour rules of the skinned window: halving and restoring a colour while
// another program is active, and the colours taken from skin pixels. Plain
// functions; any thread.
#include <QColor>
#include <QImage>

// Halve: each of red, green and blue divided by 2, the remainder dropped.
// Restore: each doubled, at most 255, so a restored colour may differ from the
// one before in its lowest bit.
QColor ChangeOneColor(const QColor& colour, bool halve);

// The text colour of a skin from the Previous button's pixel (10, 10): a pixel
// whose red, green and blue are all below 64 is lifted to component / 4 + 63.
QColor SkinTextColour(const QColor& pixel);

// A pixel of a picture; black outside it or for a null picture.
QColor PixelOf(const QImage& picture, int x, int y);

// The three colours of the library header's picture: pixel (8, 8) for the
// master panels, (1, 1) the outer light and (2, bottom row) the outer shadow.
struct HeaderColours {
    QColor panel;
    QColor light;
    QColor shadow;
};
HeaderColours HeaderColoursOf(const QImage& header);
