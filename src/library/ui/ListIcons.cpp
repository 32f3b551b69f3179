/*
 * Works out the strip file names and icon size from one setting, and cuts a strip into pixmaps.
 * The names and the size pass through the same clamp, so they agree for an odd setting too.
 */
#include "library/ui/ListIcons.h"

#include <QBitmap>
#include <QImage>

namespace {
int Setting(int icon_size_setting) {
    return (icon_size_setting >= 1 && icon_size_setting <= 3) ? icon_size_setting : 1;
}
}  // namespace

QString ListIconFileName(int icon_size_setting) {
    return QStringLiteral("ListIcons%1.bmp").arg(Setting(icon_size_setting));
}

QString StateIconFileName(int icon_size_setting) {
    return QStringLiteral("StateIcons%1.bmp").arg(Setting(icon_size_setting));
}

int ListIconPixels(int icon_size_setting) { return 8 + 8 * Setting(icon_size_setting); }

QList<QPixmap> LoadIconStrip(const QString& path, int size) {
    QList<QPixmap> icons;
    QImage strip(path);
    if (strip.isNull() || size <= 0 || strip.width() < size || strip.height() < size)
        return icons;
    // In this format each pixel is one QRgb with alpha, so a line can be edited in place as an
    // array.
    strip = strip.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < strip.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(strip.scanLine(y));
        for (int x = 0; x < strip.width(); ++x)
            if ((line[x] & 0xFFFFFF) == 0x0000FF)
                line[x] = 0;
    }
    // A remainder narrower than an icon is dropped: 100 pixels at size 16 give 6 icons.
    for (int x = 0; x + size <= strip.width(); x += size)
        icons.append(QPixmap::fromImage(strip.copy(x, 0, size, size)));
    return icons;
}
