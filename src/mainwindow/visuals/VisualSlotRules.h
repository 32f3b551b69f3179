#pragma once
// Which visual panel each of the player's three slots shows and which wait in the hidden
// holder, by component name. Widget-free; VisualSlots applies the result to the panels.
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <span>
#include <vector>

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
// The slots as a start sets them before the chosen visuals: every visual back in the
// holder, then the equaliser in slot 1, the cover in slot 2 and the clock in slot 3.
void ResetVisualSlots(VisualHolding& holding);
// The chosen visual read at start: the slot gives back what it shows and takes it, from
// the holder or from another slot.
void RestoreChosenVisual(VisualHolding& holding, int slot);

// The two meters of the meter panel, one above the other with a 2-pixel gap.
struct MeterPlaces {
    QRect meter1;
    QRect meter2;
};
MeterPlaces MeterPanelLayout(int width, int height);

// A right click on the spectrum switches between its kinds 1 and 3.
inline int NextSpectrumKind(int kind) { return kind == 1 ? 3 : 1; }

// The clock's five digits in the panel's child order: colon, hours, minutes.
enum ClockLed { ClockColonLed, ClockHoursTensLed, ClockHoursUnitsLed, ClockMinsTensLed, ClockMinsUnitsLed };
struct ClockDigitsLayout {
    int size = 0;  // index into the display's digit sizes, for all five
    std::array<int, 5> left{};
};
// The clock's digits in a panel of that size, as the play time's digits are laid out.
ClockDigitsLayout LayOutClockDigits(int panel_width, int panel_height);

// The pitch visual: the slider as wide as its skin picture (its own width without one),
// it and the reset button centred across the panel.
struct PitchPanelPlaces {
    int slider_left = 0;
    int slider_width = 0;
    int button_left = 0;
};
PitchPanelPlaces MasterPitchPnlLayout(int panel_width, int slider_picture_width, int slider_width,
                                      int button_width);
// The master pitch slider counts from the top: its top is the fastest pitch.
inline constexpr int MasterPitchRange = 5;
inline int PitchOfSliderPosition(int position) { return MasterPitchRange - position; }
inline int SliderPositionOfPitch(int pitch) { return MasterPitchRange - pitch; }

// The spectrum's bars: amplitudes per FFT bin (bin i at i x bin_hz) gathered into bars on
// a logarithmic frequency scale from 40 Hz to 16 kHz, each the loudest bin in it on a
// 60 dB scale, 0 (quiet) to 1 (full scale).
std::vector<float> SpectrumBars(std::span<const float> amplitudes, double bin_hz, int bars);
