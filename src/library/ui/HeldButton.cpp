/*
 * Turns a mouse press or a hovering drag into either a repeat run by the installed hooks or one
 * pending click. A press asks the start hook first and falls back to pending_click_ when the hook
 * is empty or declines, so the release finds one of the two to finish. Disabling or hiding the
 * button drops both.
 */
#include "library/ui/HeldButton.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

HeldButton::HeldButton(int code, const QString& name, const QString& text, QWidget* parent)
    : QPushButton(text, parent), code_(code) {
    setObjectName(name);
    setFocusPolicy(Qt::NoFocus);
}

void HeldButton::SetRepeatHooks(RepeatStart start, RepeatStop stop) {
    // The running repeat is ended while the old stop hook is still in place, since the old start
    // hook began it.
    StopRepeat();
    repeat_start_ = std::move(start);
    repeat_stop_ = std::move(stop);
}

void HeldButton::SetDragRepeat(const QString& mime_type, int delay, int interval) {
    drag_mime_ = mime_type;
    drag_delay_ = delay;
    drag_interval_ = interval;
    setAcceptDrops(!mime_type.isEmpty());
}

void HeldButton::StartRepeat(int delay, bool page, int interval) {
    StopRepeat();
    repeating_ = repeat_start_ && repeat_start_(code_, delay, page, interval);
}

void HeldButton::StopRepeat() {
    if (!repeating_)
        return;
    // Cleared before the hook runs, so a hook that calls StopRepeat again returns at once.
    repeating_ = false;
    if (repeat_stop_)
        repeat_stop_();
}

bool HeldButton::Answers(Qt::MouseButton button) const {
    return button == Qt::LeftButton || (paging_ && button == Qt::RightButton);
}

void HeldButton::mousePressEvent(QMouseEvent* event) {
    const Qt::MouseButton button = event->button();
    if (!Answers(button) || !isEnabled()) {
        event->ignore();
        return;
    }
    event->accept();
    // The base class handler is not called, so the pressed look is set here and cleared in the
    // release.
    setDown(true);
    const bool page = paging_ && (button == Qt::RightButton || (event->modifiers() & Qt::ShiftModifier));
    StartRepeat(HeldDelayTicks, page, 0);
    // With paging on and no repeat taken, a right press stores 2 and its release calls
    // step_(true); a plain left press stores 1.
    pending_click_ = repeating_ ? 0 : page ? 2 : 1;
}

void HeldButton::mouseReleaseEvent(QMouseEvent* event) {
    if (!Answers(event->button())) {
        event->ignore();
        return;
    }
    event->accept();
    setDown(false);
    if (repeating_) {
        StopRepeat();
        return;
    }
    const int click = pending_click_;
    pending_click_ = 0;
    // A release outside the button cancels the click.
    if (click != 0 && rect().contains(event->position().toPoint()) && step_)
        step_(click == 2);
}

void HeldButton::dragEnterEvent(QDragEnterEvent* event) {
    if (drag_mime_.isEmpty() || !event->mimeData() || !event->mimeData()->hasFormat(drag_mime_)) {
        event->ignore();
        return;
    }
    // Accepted so that the leave arrives; the drop itself is refused.
    event->acceptProposedAction();
    // A repeat already running goes on with its own delay and interval.
    if (!repeating_)
        StartRepeat(drag_delay_, false, drag_interval_);
}

void HeldButton::dragMoveEvent(QDragMoveEvent* event) {
    if (drag_mime_.isEmpty() || !event->mimeData() || !event->mimeData()->hasFormat(drag_mime_)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void HeldButton::dragLeaveEvent(QDragLeaveEvent* event) {
    StopRepeat();
    event->accept();
}

void HeldButton::dropEvent(QDropEvent* event) {
    StopRepeat();
    event->ignore();
}

void HeldButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        pending_click_ = 0;
        StopRepeat();
    }
    QPushButton::changeEvent(event);
}

void HeldButton::hideEvent(QHideEvent* event) {
    pending_click_ = 0;
    StopRepeat();
    QPushButton::hideEvent(event);
}
