#pragma once
// The player's three visual slots in the running window: the visuals move between the
// slots and the hidden holder as VisualSlotRules say; a plain right click on a slot or
// Ctrl+I, J, K turns it. The chosen visuals are the settings' [Accessories] names.
// User-interface thread only.
#include "mainwindow/visuals/VisualSlotRules.h"

#include <QObject>
#include <QPointer>

#include <array>

class MeterPanel;
class SkinnedFrame;
class QWidget;

class VisualSlots : public QObject {
public:
    // Makes the plug-in's panel "VISPnl" and the meter panel, and puts the visuals where a
    // new window has them: the equaliser in slot 1, the holder with the plug-in's panel,
    // the clock, the meters, the pitch panel and the cover (which the frame's slot 1 held)
    // in this order. frame and chosen outlive this.
    VisualSlots(SkinnedFrame& frame, std::array<QString, 3>& chosen, QWidget* equaliser, QWidget* clock,
                QWidget* pitch);

    void SelectNextVisual(int slot);
    // After a layout change: hidden slots empty, empty shown slots filled.
    void LayoutChanged();
    // At start, once the settings are read and before the window takes its size (whose
    // layout then empties the hidden slots): the slots reset, then the chosen visuals.
    void RestoreChosen();
    // The slot showing the visual, or -1 while it waits in the holder.
    int SlotOf(const QWidget* visual) const;
    QWidget* VISPnl() const { return vis_pnl_.data(); }
    MeterPanel* Meters() const { return meter_pnl_; }
    // The visual the slot shows, or null.
    QWidget* Shown(int slot) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    VisualHolding Read() const;
    void Apply(const VisualHolding& holding);
    QWidget* Visual(const QString& name) const;
    void Watch(QWidget* widget);

    SkinnedFrame& frame_;
    std::array<QString, 3>& chosen_;
    QPointer<QWidget> vis_pnl_;
    MeterPanel* meter_pnl_;
};
