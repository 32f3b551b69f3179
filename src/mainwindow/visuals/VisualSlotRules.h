#pragma once
// Which visual panel each of the player's three slots shows and which wait in the hidden
// holder, by component name. Widget-free; VisualSlots applies the result to the panels.
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>

struct VisualHolding {
    std::array<QStringList, 3> panels;  // each slot's visuals, in child order
    QStringList toy_box;               // the holder's visuals, in child order
    std::array<QString, 3> chosen;     // the visual last put into each slot ([Accessories])
};

// Every visual of the slot goes back into the holder (last); the holder's first comes in
// and becomes the slot's chosen visual.
void SelectNextVisual(VisualHolding& holding, int slot);
// A slot a layout shows: when empty it gets its chosen visual if that waits in the holder,
// else the holder's first.
void FillShownSlot(VisualHolding& holding, int slot);
// A slot a layout hides: its visuals go back into the holder.
void EmptyHiddenSlot(VisualHolding& holding, int slot);
// The chosen visuals read at start: a shown slot whose chosen visual waits in the holder
// gives back what it shows and takes it.
void RestoreChosenVisual(VisualHolding& holding, int slot);

// The two meters of the meter panel, one above the other with a 2-pixel gap.
struct MeterPlaces {
    QRect meter1;
    QRect meter2;
};
MeterPlaces MeterPanelLayout(int width, int height);

// A right click on the spectrum switches between its kinds 1 and 3.
inline int NextSpectrumKind(int kind) { return kind == 1 ? 3 : 1; }
