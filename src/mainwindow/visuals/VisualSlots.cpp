/*
 * Keeps the widgets in step with the widget-free rules: a change reads the widget tree into a
 * VisualHolding of object names, lets a rule edit that value, then reparents the widgets to match.
 * The tree itself is the record of what is where; only the chosen names live outside it, in the
 * caller's array. Right clicks take the same path as SelectNextVisual, through an event filter on
 * the slot panels.
 */
#include "mainwindow/visuals/VisualSlots.h"

#include "mainwindow/skin/SkinControl.h"
#include "mainwindow/visuals/MeterPanel.h"
#include "mainwindow/skin/SkinnedFrame.h"

#include <QMouseEvent>

namespace {

// Direct children only, since widgets inside a visual are not visuals themselves. The child order
// returned is the order the rules work on.
QList<QWidget*> Held(QWidget* panel) { return panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly); }

QStringList Names(const QList<QWidget*>& widgets) {
    QStringList names;
    for (QWidget* widget : widgets)
        names.append(widget->objectName());
    return names;
}

}  // namespace

VisualSlots::VisualSlots(SkinnedFrame& frame, std::array<QString, 3>& chosen, QWidget* equaliser, QWidget* clock,
                         QWidget* pitch)
    : frame_(frame), chosen_(chosen), vis_pnl_(new SkinPanel(QStringLiteral("VISPnl"), frame.ToyBox())),
      meter_pnl_(new MeterPanel(frame.ToyBox())) {
    const QSize size = frame.VisualPanel(0)->size();
    // Watched before the visuals move, so the filter covers the panels and whatever they hold at
    // this moment.
    for (int slot = 0; slot < 3; ++slot)
        Watch(frame_.VisualPanel(slot));
    VisualHolding holding;
    holding.panels[0] = QStringList{QStringLiteral("MasterEqPnl")};
    holding.toy_box = {QStringLiteral("VISPnl"), QStringLiteral("ClockPnl"), QStringLiteral("MeterPanel"),
                       QStringLiteral("MasterPitchPnl"), QStringLiteral("CDCoverPnl")};
    for (QWidget* visual : {equaliser, static_cast<QWidget*>(vis_pnl_.data()), clock,
                            static_cast<QWidget*>(meter_pnl_), pitch}) {
        // A visual that was not passed in is left out here, and Apply later skips its name.
        if (!visual)
            continue;
        visual->setParent(frame.ToyBox());
        visual->resize(size);
    }
    for (QWidget* visual : Held(frame_.VisualPanel(0)))
        visual->setParent(frame.ToyBox());
    // Apply writes holding.chosen back to chosen_; without this copy it would blank the three
    // names.
    holding.chosen = chosen_;
    Apply(holding);
}

// Inner widgets are watched too, because a release that a child accepts does not travel up to its
// parent.
void VisualSlots::Watch(QWidget* widget) {
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->installEventFilter(this);
}

QWidget* VisualSlots::Visual(const QString& name) const {
    for (QWidget* holder : {frame_.ToyBox(), static_cast<QWidget*>(frame_.VisualPanel(0)),
                            static_cast<QWidget*>(frame_.VisualPanel(1)), static_cast<QWidget*>(frame_.VisualPanel(2))})
        if (QWidget* visual = holder->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly))
            return visual;
    return nullptr;
}

VisualHolding VisualSlots::Read() const {
    VisualHolding holding;
    for (int slot = 0; slot < 3; ++slot)
        holding.panels[size_t(slot)] = Names(Held(frame_.VisualPanel(slot)));
    holding.toy_box = Names(Held(frame_.ToyBox()));
    holding.chosen = chosen_;
    return holding;
}

void VisualSlots::Apply(const VisualHolding& holding) {
    // Reparenting appends; raise() keeps each holder's children in the rules' order.
    const auto place = [this](const QStringList& names, QWidget* holder, bool shown) {
        // raise() makes a widget the last child, so raising in list order leaves that order:
        // children A, B, C with names B, C, A end as B, C, A.
        for (const QString& name : names) {
            QWidget* visual = Visual(name);
            if (!visual)
                continue;
            if (visual->parentWidget() != holder) {
                visual->setParent(holder);
                visual->move(0, 0);
            }
            visual->raise();
            // setParent() hides a widget, so a moved visual has to be made visible again.
            visual->setVisible(shown);
        }
    };
    place(holding.toy_box, frame_.ToyBox(), true);
    for (int slot = 0; slot < 3; ++slot)
        place(holding.panels[size_t(slot)], frame_.VisualPanel(slot), true);
    chosen_ = holding.chosen;
}

void VisualSlots::SelectNextVisual(int slot) {
    VisualHolding holding = Read();
    ::SelectNextVisual(holding, slot);
    Apply(holding);
}

void VisualSlots::LayoutChanged() {
    VisualHolding holding = Read();
    for (int slot = 0; slot < 3; ++slot) {
        // isHidden() tests the panel's own flag, so it also works before the window is shown. All
        // slots share one holding, so a visual freed by slot 0 can fill slot 1 in the same pass.
        if (frame_.VisualPanel(slot)->isHidden())
            EmptyHiddenSlot(holding, slot);
        else
            FillShownSlot(holding, slot);
    }
    Apply(holding);
}

void VisualSlots::RestoreChosen() {
    VisualHolding holding = Read();
    ResetVisualSlots(holding);
    for (int slot = 0; slot < 3; ++slot)
        RestoreChosenVisual(holding, slot);
    Apply(holding);
}

int VisualSlots::SlotOf(const QWidget* visual) const {
    for (int slot = 0; slot < 3; ++slot)
        if (visual && visual->parentWidget() == frame_.VisualPanel(slot))
            return slot;
    return -1;
}

QWidget* VisualSlots::Shown(int slot) const {
    const QList<QWidget*> held = Held(frame_.VisualPanel(slot));
    return held.isEmpty() ? nullptr : held.first();
}

bool VisualSlots::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::RightButton || (mouse->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
        return false;
    // Climbs from the clicked widget to its slot: a button inside a visual in slot 1 leads to that
    // visual, whose parent is panel 1. A click on the bare panel matches the panel itself.
    for (auto* widget = qobject_cast<QWidget*>(watched); widget; widget = widget->parentWidget()) {
        const int slot = SlotOf(widget);
        if (slot >= 0 || widget == frame_.VisualPanel(0) || widget == frame_.VisualPanel(1) ||
            widget == frame_.VisualPanel(2)) {
            SelectNextVisual(slot >= 0 ? slot
                             : widget == frame_.VisualPanel(0) ? 0
                             : widget == frame_.VisualPanel(1) ? 1
                                                               : 2);
            return true;
        }
    }
    return false;
}
