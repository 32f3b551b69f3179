/*
 * Paints a held scroll button from its skin picture, or as a plain fill when it has none.
 */
#include "mainwindow/skin/SkinHeldButton.h"

#include <QPainter>

SkinHeldButton::SkinHeldButton(int code, const QString& name, QWidget* parent)
    : HeldButton(code, name, QString(), parent), SkinControl(*this, SkinClass::BitmapButton) {}

void SkinHeldButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QImage picture = Bitmap();
    if (picture.isNull()) {
        painter.fillRect(rect(), Color());
        return;
    }
    // Two glyphs lie side by side: in a picture 32 wide, the pressed one starts at x 16.
    const int glyph_width = picture.width() / 2;
    const int glyph = isDown() && isEnabled() ? 1 : 0;
    DrawSkinGlyph(painter, rect(), picture, QRect(glyph * glyph_width, 0, glyph_width, picture.height()), isEnabled());
}
