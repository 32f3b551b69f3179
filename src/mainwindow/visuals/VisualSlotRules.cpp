#include "mainwindow/visuals/VisualSlotRules.h"

#include <cmath>

namespace {

bool ValidSlot(int slot) { return slot >= 0 && slot < 3; }

void TakeFromHolder(VisualHolding& holding, int slot, qsizetype index) {
    const QString name = holding.toy_box.takeAt(index);
    holding.panels[size_t(slot)].append(name);
    holding.chosen[size_t(slot)] = name;
}

}  // namespace

void EmptyHiddenSlot(VisualHolding& holding, int slot) {
    if (!ValidSlot(slot))
        return;
    holding.toy_box.append(holding.panels[size_t(slot)]);
    holding.panels[size_t(slot)].clear();
}

void SelectNextVisual(VisualHolding& holding, int slot) {
    if (!ValidSlot(slot))
        return;
    EmptyHiddenSlot(holding, slot);
    if (!holding.toy_box.isEmpty())
        TakeFromHolder(holding, slot, 0);
}

void FillShownSlot(VisualHolding& holding, int slot) {
    if (!ValidSlot(slot) || !holding.panels[size_t(slot)].isEmpty() || holding.toy_box.isEmpty())
        return;
    const qsizetype chosen = holding.toy_box.indexOf(holding.chosen[size_t(slot)]);
    TakeFromHolder(holding, slot, chosen >= 0 ? chosen : 0);
}

void RestoreChosenVisual(VisualHolding& holding, int slot) {
    if (!ValidSlot(slot) || holding.chosen[size_t(slot)].isEmpty() ||
        !holding.toy_box.contains(holding.chosen[size_t(slot)]))
        return;
    EmptyHiddenSlot(holding, slot);
    FillShownSlot(holding, slot);
}

MeterPlaces MeterPanelLayout(int width, int height) {
    const int edge = int(std::lround(0.0432 * width));
    const int meter_width = width - 2 * edge;
    const int meter_height = (height - 2 * edge - 2) / 2;
    const QRect first(edge, edge, meter_width, meter_height);
    return {first, QRect(edge, edge + meter_height + 2, meter_width, meter_height)};
}
