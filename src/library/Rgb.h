#pragma once
// A colour as 0xAARRGGBB, the layout of Qt's QRgb, so a window hands it to QColor as it
// stands while the models keep to Qt Core.
#include <QtGlobal>

using Rgb = quint32;

constexpr Rgb MakeRgb(int red, int green, int blue) noexcept {
    return 0xFF000000u | (static_cast<quint32>(red & 0xFF) << 16) | (static_cast<quint32>(green & 0xFF) << 8) |
           static_cast<quint32>(blue & 0xFF);
}
