/*
 * Paints the remote's pictures in memory with QPainter and hands them over as a compressed bitmap
 * list. Small helpers supply the background, the gradient, the button face and the light;
 * MakeRemoteBitmapList gathers the finished pictures in a vector and adds them in one update. A
 * picture's place in that vector becomes its index in the list, so the order of the push_back
 * calls must match the RemoteBitmap values.
 */
#include "remote/RemoteSkin.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

const QColor kPanelTop(96, 100, 108);
const QColor kPanelBottom(52, 54, 60);
const QColor kButtonTop(120, 126, 138);
const QColor kButtonBottom(70, 74, 84);
const QColor kGlyph(232, 236, 244);
const QColor kEdgeDark(18, 19, 22);

// A new QImage holds undefined pixels, so it is filled first. RGB32 has no transparency: what the
// drawing leaves uncovered, such as the corners around a light, shows this grey.
QImage Blank(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(81, 81, 81));
    return image;
}

void Gradient(QPainter& painter, const QRect& rect, const QColor& top, const QColor& bottom) {
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(rect, gradient);
}

// A button face with a glyph drawn by draw in a 29 x 23 box.
template <typename Draw>
QImage Button(Draw draw) {
    QImage image = Blank(29, 23);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    Gradient(painter, image.rect(), kButtonTop, kButtonBottom);
    painter.setPen(kEdgeDark);
    // An outline runs along left and left + width, so it is made one smaller: 28 x 22 puts the
    // last edges in column 28 and row 22, still inside the 29 x 23 picture.
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(kGlyph);
    draw(painter);
    return image;
}

// The tip is at right, halfway down the 23 rows. With right smaller than left it points left, as
// the previous button's 16, 8 does.
void Triangle(QPainter& painter, double left, double right) {
    painter.drawPolygon(QPolygonF({QPointF(left, 6), QPointF(right, 11.5), QPointF(left, 17)}));
}

QImage Light(const QColor& colour) {
    QImage image = Blank(21, 11);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(kEdgeDark);
    painter.setBrush(colour);
    // The half-pixel inset centres the one-pixel pen on whole pixels: 0.5 covers column 0, and 0.5
    // + 20 covers column 20, the last of 21.
    painter.drawRoundedRect(QRectF(0.5, 0.5, 20, 10), 4, 4);
    return image;
}

}  // namespace

std::unique_ptr<TMMBitmapList> MakeRemoteBitmapList() {
    std::vector<QImage> images;
    {
        QImage panel = Blank(97, 115);
        QPainter painter(&panel);
        Gradient(painter, panel.rect(), kPanelTop, kPanelBottom);
        painter.setPen(QColor(30, 32, 36));
        painter.drawLine(6, 50, 90, 50);
        images.push_back(panel);
    }
    images.push_back(Button([](QPainter& p) {  // previous
        Triangle(p, 16, 8);
        Triangle(p, 23, 15);
    }));
    images.push_back(Button([](QPainter& p) { Triangle(p, 10, 20); }));  // play
    images.push_back(Button([](QPainter& p) {                            // next
        Triangle(p, 6, 14);
        Triangle(p, 13, 21);
    }));
    images.push_back(Button([](QPainter& p) { p.drawRect(QRectF(9.5, 6.5, 10, 10)); }));  // stop
    images.push_back(Button([](QPainter& p) {                                            // pause
        p.drawRect(QRectF(9.5, 6.5, 3.5, 10));
        p.drawRect(QRectF(16, 6.5, 3.5, 10));
    }));
    {
        QImage thumb = Blank(9, 21);
        QPainter painter(&thumb);
        Gradient(painter, thumb.rect(), QColor(200, 206, 216), QColor(120, 126, 138));
        painter.setPen(kEdgeDark);
        painter.drawRect(thumb.rect().adjusted(0, 0, -1, -1));
        images.push_back(thumb);
    }
    {
        QImage track = Blank(82, 21);
        QPainter painter(&track);
        Gradient(painter, track.rect(), kPanelTop, kPanelBottom);
        // The groove leaves 4 pixels free at both ends (4 + 74 = 78 of 82) and nine rows above and
        // below.
        painter.fillRect(QRect(4, 9, 74, 3), kEdgeDark);
        images.push_back(track);
    }
    images.push_back(Light(QColor(90, 20, 20)));
    images.push_back(Light(QColor(255, 40, 30)));

    auto list = std::make_unique<TMMBitmapList>();
    list->Compressed = true;
    list->BeginUpdate();
    for (const QImage& image : images)
        list->Add(SkinBitmap(image));
    list->EndUpdate();
    return list;
}
