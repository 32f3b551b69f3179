/*
 * Shows one line of text that can run round endlessly. The scroll position is kept by a
 * MarqueeScroll, which must know the text's width in the current font, so both a new text and a
 * new font measure again.
 */
#include "mainwindow/display/SkinMarquee.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

SkinMarquee::SkinMarquee(const QString& name, QWidget* parent) : QWidget(parent), SkinControl(*this, SkinClass::Panel) {
    setObjectName(name);
    QFont bold(QStringLiteral("Arial"));
    bold.setBold(true);
    setFont(bold);
}

void SkinMarquee::SetText(const QString& text) {
    text_ = text;
    scroll_.SetText(TextWidth(text));
    update();
}

int SkinMarquee::TextWidth(const QString& text) const { return QFontMetrics(font()).horizontalAdvance(text); }

void SkinMarquee::ScrollStep() {
    if (!scroll_.Running())
        return;
    scroll_.Step();
    update();
}

void SkinMarquee::SetFontColor(const QColor& colour) {
    font_colour_ = colour;
    update();
}

void SkinMarquee::changeEvent(QEvent* event) {
    // A new font size changes the text's width, so the scroll comes round at the new width.
    if (event->type() == QEvent::FontChange) {
        // SetText stops the scroll and returns it to the start, so a marquee that was moving has
        // to be started again at the new width.
        const bool running = scroll_.Running();
        scroll_.SetText(TextWidth(text_));
        if (running)
            scroll_.Start();
    }
    QWidget::changeEvent(event);
}

void SkinMarquee::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Color());
    painter.setPen(font_colour_);
    const int x = 2 - scroll_.Offset();
    const QRect line(x, 0, TextWidth(text_) + 4, height());
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, text_);
    // The second copy follows one text width behind. When the offset wraps to 0, the first copy
    // lands where the second was, so no jump shows.
    if (scroll_.Running())
        painter.drawText(line.translated(TextWidth(text_), 0), Qt::AlignLeft | Qt::AlignVCenter, text_);
}

void SkinMarquee::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is released outside the widget is not reported as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Clicked();
    QWidget::mouseReleaseEvent(event);
}
