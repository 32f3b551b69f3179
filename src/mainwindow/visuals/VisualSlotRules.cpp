/*
 * Decides which visual stands in which of three slots and computes the visuals' layouts and bar
 * levels. Names move between the holder toy_box and the slot lists and are never copied between
 * them, so a visual in one slot must go back to the holder before another can take it. chosen
 * remembers a slot's last pick even while the slot is empty. The layout and spectrum functions
 * work on their arguments alone.
 */
#include "mainwindow/visuals/VisualSlotRules.h"

#include "mainwindow/display/PlayerDisplayRules.h"

#include <algorithm>
#include <cmath>

namespace {

bool ValidSlot(int slot) { return slot >= 0 && slot < 3; }

// The index must be valid in the holder. This is where chosen is updated.
void TakeFromHolder(VisualHolding& holding, int slot, qsizetype index) {
    const QString name = holding.toy_box.takeAt(index);
    holding.panels[size_t(slot)].append(name);
    holding.chosen[size_t(slot)] = name;
}

}  // namespace

// The names go to the holder's end and chosen stays, so FillShownSlot can bring the same visual
// back.
void EmptyHiddenSlot(VisualHolding& holding, int slot) {
    if (!ValidSlot(slot))
        return;
    holding.toy_box.append(holding.panels[size_t(slot)]);
    holding.panels[size_t(slot)].clear();
}

// Works as a rotation: with A in the slot and B, C in the holder, B is shown and C, A remain. With
// an empty holder A simply returns.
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

void ResetVisualSlots(VisualHolding& holding) {
    // All slots are emptied before any is filled, since a wanted visual may stand in another slot.
    // A name the holder lacks leaves its slot empty.
    for (int slot = 0; slot < 3; ++slot)
        EmptyHiddenSlot(holding, slot);
    const char* first[] = {"MasterEqPnl", "CDCoverPnl", "ClockPnl"};
    for (int slot = 0; slot < 3; ++slot) {
        const qsizetype index = holding.toy_box.indexOf(QLatin1String(first[slot]));
        if (index >= 0)
            holding.panels[size_t(slot)].append(holding.toy_box.takeAt(index));
    }
}

void RestoreChosenVisual(VisualHolding& holding, int slot) {
    if (!ValidSlot(slot))
        return;
    const QString chosen = holding.chosen[size_t(slot)];
    if (chosen.isEmpty())
        return;
    if (!holding.toy_box.contains(chosen)) {
        // From another slot, which is left empty.
        auto other = std::find_if(holding.panels.begin(), holding.panels.end(),
                                  [&](const QStringList& panel) { return panel.contains(chosen); });
        // Nothing changes if the visual is nowhere or already in this slot.
        if (other == holding.panels.end() || other == holding.panels.begin() + slot)
            return;
        EmptyHiddenSlot(holding, int(other - holding.panels.begin()));
    }
    // FillShownSlot skips a slot that holds something, so it has to be emptied first.
    EmptyHiddenSlot(holding, slot);
    FillShownSlot(holding, slot);
}

// For 128 by 128 the edge is 6, each meter 116 by 57 and the second top 65, which leaves 6 pixels
// below.
MeterPlaces MeterPanelLayout(int width, int height) {
    const int edge = int(std::lround(0.0432 * width));
    const int meter_width = width - 2 * edge;
    const int meter_height = (height - 2 * edge - 2) / 2;
    const QRect first(edge, edge, meter_width, meter_height);
    return {first, QRect(edge, edge + meter_height + 2, meter_width, meter_height)};
}

ClockDigitsLayout LayOutClockDigits(int panel_width, int panel_height) {
    ClockDigitsLayout layout;
    layout.left = {46, 0, 27, 65, 92};
    const int last = int(LedDigitSizes.size()) - 1;
    // Both loops expect sizes to shrink as the index grows, and stop at the last entry to stay
    // inside the table.
    while (panel_height < LedDigitSizes[size_t(layout.size)].height && layout.size < last)
        ++layout.size;
    int w = LedDigitSizes[size_t(layout.size)].width;
    // The fixed places are kept if the last digit fits: its left of 92 plus a width of 32 just
    // fills 124 pixels.
    if (layout.left[ClockMinsUnitsLed] + w <= panel_width)
        return layout;
    // Needs room for four digits, a colon of 0.238 digit widths and four gaps of at least 0.2. For
    // a panel of 100 and digits 16 wide, the gap is 8, the digits stand at 0, 24, 59 and 83 and
    // the colon at 41.
    while (panel_width < 4.238 * w + 0.2 * 4 * w && layout.size < last)
        w = LedDigitSizes[size_t(++layout.size)].width;
    const int gap = int(panel_width - 4.238 * w) / 4;
    auto& left = layout.left;
    left[ClockHoursTensLed] = 0;
    left[ClockHoursUnitsLed] = w + gap;
    left[ClockMinsTensLed] = w + left[ClockHoursUnitsLed] + int(0.238 * w) + 2 * gap;
    left[ClockMinsUnitsLed] = w + gap + left[ClockMinsTensLed];
    left[ClockColonLed] = (left[ClockHoursUnitsLed] + w + left[ClockMinsTensLed]) / 2 - w / 2;
    return layout;
}

PitchPanelPlaces MasterPitchPnlLayout(int panel_width, int slider_picture_width, int slider_width,
                                      int button_width) {
    PitchPanelPlaces places;
    places.slider_width = slider_picture_width > 0 ? slider_picture_width : slider_width;
    places.slider_left = (panel_width - places.slider_width) / 2;
    places.button_left = (panel_width - button_width) / 2;
    return places;
}

std::vector<float> SpectrumBars(std::span<const float> amplitudes, double bin_hz, int bars) {
    constexpr double kLowHz = 40, kHighHz = 16000, kRangeDb = 60;
    std::vector<float> levels(size_t(std::max(bars, 0)), 0.0f);
    if (bars <= 0 || bin_hz <= 0 || amplitudes.empty())
        return levels;
    // Each bar spans the same frequency ratio; 24 bars from 40 to 16000 Hz give about 1.28, so the
    // first ends near 51 Hz.
    const double ratio = std::pow(kHighHz / kLowHz, 1.0 / bars);
    for (int bar = 0; bar < bars; ++bar) {
        const double from_hz = kLowHz * std::pow(ratio, bar);
        const double to_hz = from_hz * ratio;
        // Every bar holds at least the bin nearest its lower edge.
        size_t first = size_t(std::lround(from_hz / bin_hz));
        size_t end = std::max(first + 1, size_t(std::lround(to_hz / bin_hz)));
        // Bars wholly above the last bin get an empty range and stay at 0.
        end = std::min(end, amplitudes.size());
        float loudest = 0;
        for (size_t bin = first; bin < end; ++bin)
            loudest = std::max(loudest, amplitudes[bin]);
        // Silence has no logarithm and keeps level 0. Otherwise -60 dB maps to 0 and 0 dB to 1: an
        // amplitude of 0.1 is -20 dB, about 0.67.
        if (loudest > 0) {
            const double db = 20 * std::log10(double(loudest));
            levels[size_t(bar)] = float(std::clamp((db + kRangeDb) / kRangeDb, 0.0, 1.0));
        }
    }
    return levels;
}
