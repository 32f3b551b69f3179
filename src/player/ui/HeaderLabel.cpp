/*
 * A text label that runs its click action when the left button is released inside it.
 */
#include "player/ui/HeaderLabel.h"

#include <QMouseEvent>

HeaderLabel::HeaderLabel(const QString& name, const QString& text, QWidget* parent) : QLabel(text, parent) {
    setObjectName(name);
    setCursor(Qt::PointingHandCursor);
    adjustSize();
}

// Dragging off the label before letting go cancels the click.
void HeaderLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && click_) {
        click_();
        event->accept();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}
