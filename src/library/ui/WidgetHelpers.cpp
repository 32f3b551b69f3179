/*
 * Small helpers shared by the windows: text sizes, scrolling, waiting, focus, closing of modal
 * windows and fitting of sizes. Most work directly on the widget passed in and keep nothing. The
 * exception is wait_step_hook, which SetWaitStepHook sets and WaitWithMessages consults at each
 * step. Two functions connect the event log and the busy cursor to the running application through
 * hooks of their modules.
 */
#include "library/ui/WidgetHelpers.h"

#include "library/BusyCursor.h"
#include "library/EventLog.h"

#include <QApplication>
#include <QAbstractScrollArea>
#include <QCursor>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QScrollBar>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <iterator>

namespace {
std::function<void(int)> wait_step_hook;
}

// An index outside the table is held at its ends: -3 gives 7-pixel Verdana and 40 gives the last
// entry, 21-pixel Arial.
TextSizeFont TextSizeFor(int index) {
    static const TextSizeFont table[] = {
        {7, "Verdana"}, {7, "Verdana"}, {7, "Verdana"}, {7, "Verdana"}, {7, "Verdana"}, {7, "Verdana"},
        {8, "Verdana"}, {9, "Verdana"}, {11, "Arial"},  {12, "Arial"},  {13, "Arial"},  {15, "Arial"},
        {16, "Arial"},  {17, "Arial"},  {19, "Arial"},  {20, "Arial"},  {21, "Arial"},
    };
    const int last = int(std::size(table)) - 1;
    return table[index < 0 ? 0 : index > last ? last : index];
}

void SetTextSize(QWidget* control, int index) {
    if (!control)
        return;
    const TextSizeFont entry = TextSizeFor(index);
    // Changing a copy of the control's own font keeps its weight and other attributes.
    QFont font = control->font();
    font.setFamily(QString::fromLatin1(entry.family));
    font.setPixelSize(entry.pixel_height);
    control->setFont(font);
}

void StepScrollBar(QAbstractScrollArea& area, bool up, bool page) {
    using Action = QAbstractSlider::SliderAction;
    area.verticalScrollBar()->triggerAction(page ? (up ? Action::SliderPageStepSub : Action::SliderPageStepAdd)
                                                 : (up ? Action::SliderSingleStepSub : Action::SliderSingleStepAdd));
}

// Waits in steps of at most 500 milliseconds with the pending events handled before each: 1200
// becomes 500, 500 and 200. Event handlers run inside this call, so a caller must expect its state
// to have changed on return. Zero or less returns at once, without handling events.
void WaitWithMessages(int milliseconds) {
    while (milliseconds > 0) {
        QCoreApplication::processEvents();
        const int step = std::min(milliseconds, 500);
        if (wait_step_hook)
            wait_step_hook(step);
        else
            QThread::msleep(ulong(step));
        milliseconds -= step;
    }
}

// An empty hook brings back the real sleep.
void SetWaitStepHook(std::function<void(int milliseconds)> hook) { wait_step_hook = std::move(hook); }

bool FocusIfPossible(QWidget* control) {
    // isVisible is also false while a parent is hidden.
    if (!control || !control->isVisible() || !control->isEnabled())
        return false;
    control->setFocus(Qt::OtherFocusReason);
    return true;
}

bool CloseModalWindows() {
    bool any = false;
    // A popup closed can open its parent menu's popup; a few rounds suffice.
    for (int round = 0; round < 8; ++round) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            break;
        popup->close();
        any = true;
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog && dialog->isVisible() && dialog->isModal()) {
            // reject ends a dialog's exec with the Rejected result, so its opener sees a cancel.
            dialog->reject();
            any = true;
        }
    }
    return any;
}

bool IsFormShowing(const QWidget* form) { return form && form->isVisible(); }

QString ActiveWindowFocusPart() {
    const QWidget* window = QApplication::activeWindow();
    if (!window)
        return {};
    const QWidget* focused = window->focusWidget();
    // A window without a focused control passes nullopt, which stays distinct from a control whose
    // object name is empty.
    return MakeFocusPart(window->objectName(),
                         focused ? std::optional<QString>(focused->objectName()) : std::nullopt);
}

void InstallEventLogFocusProvider() { SetEventLogFocusProvider(ActiveWindowFocusPart); }

void BindBusyCursorToApplication() {
    SetBusyCursorHook([](bool busy) {
        // Qt keeps override cursors on a stack, so each busy call needs exactly one matching call
        // with false.
        if (busy)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QGuiApplication::restoreOverrideCursor();
    });
}

// To be called before the box handles the key: it deletes the character after the cursor to make
// room. With a limit of 4, "1234" and the cursor after the 1, typing 9 leaves "134" here and
// "1934" once the box inserts it. Selected text needs no room made, as typing replaces it.
void OvertypeFullBox(QLineEdit& box, const QKeyEvent& key, bool with_backspace) {
    const QString text = key.text();
    const bool printable = text.size() == 1 && text[0].unicode() >= 32 && text[0].unicode() <= 126;
    const bool typed = printable || (with_backspace && key.key() == Qt::Key_Backspace);
    if (typed && box.text().size() >= box.maxLength() && !box.hasSelectedText())
        box.del();
}

void FitWindow(QWidget& window, const QSize& designed) {
    if (QLayout* layout = window.layout()) {
        layout->setSizeConstraint(QLayout::SetMinimumSize);
        layout->activate();
    }
    // Each dimension takes the largest value: a design of 300 x 200 with hints of 340 x 180 gives
    // 340 x 200.
    window.resize(designed.expandedTo(window.sizeHint()).expandedTo(window.minimumSizeHint()));
}

namespace {
// The type must match exactly: a QLabel derives from QFrame but does not count.
bool PlacesControlsByHand(const QWidget& w) {
    const QMetaObject* type = w.metaObject();
    return !w.layout() && !w.isWindow() &&
           (type == &QWidget::staticMetaObject || type == &QFrame::staticMetaObject ||
            type == &QGroupBox::staticMetaObject);
}
}  // namespace

void GrowControlsToFit(QWidget& panel) {
    for (QWidget* control : panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->isWindow())
            continue;
        // A control without a minimum hint reports -1 x -1, raised here to 0 x 0.
        QSize needed = control->minimumSizeHint().expandedTo(QSize(0, 0));
        if (PlacesControlsByHand(*control)) {
            const QRect inside = control->rect();
            // Measured before the children grow: a panel that already cut off its children is not
            // widened to show them.
            const bool held = inside.contains(control->childrenRect());
            // Inner controls grow first, so that the panel is measured against their final sizes.
            GrowControlsToFit(*control);
            const QRect used = control->childrenRect();
            if (held && !used.isEmpty())
                needed = needed.expandedTo(QSize(used.right() + 1, used.bottom() + 1));
        }
        // A control never sized takes its size hint when it first shows.
        if (control->testAttribute(Qt::WA_Resized) &&
            (control->width() < needed.width() || control->height() < needed.height()))
            control->resize(control->size().expandedTo(needed));
    }
}
