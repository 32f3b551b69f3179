/*
 * Computes dimmed, text and header colours with plain integer arithmetic on red, green and blue,
 * reading skin pixels through one bounds-checked helper.
 */
#include "mainwindow/skin/SkinColors.h"

#include <algorithm>

QColor ChangeOneColor(const QColor& colour, bool halve) {
    const auto change = [halve](int component) { return halve ? component / 2 : std::min(255, component * 2); };
    return QColor(change(colour.red()), change(colour.green()), change(colour.blue()));
}

QColor SkinTextColour(const QColor& pixel) {
    // All three must be dark: (40, 0, 63) becomes (73, 63, 78), while (40, 0, 64) keeps its
    // values.
    if (pixel.red() < 64 && pixel.green() < 64 && pixel.blue() < 64)
        return QColor(pixel.red() / 4 + 63, pixel.green() / 4 + 63, pixel.blue() / 4 + 63);
    return QColor(pixel.red(), pixel.green(), pixel.blue());
}

QColor PixelOf(const QImage& picture, int x, int y) {
    if (picture.isNull() || !picture.valid(x, y))
        return QColor(Qt::black);
    return QColor(picture.pixel(x, y));
}

HeaderColours HeaderColoursOf(const QImage& header) {
    return {PixelOf(header, 8, 8), PixelOf(header, 1, 1), PixelOf(header, 2, header.height() - 1)};
}
