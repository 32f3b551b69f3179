#pragma once
// What the library model shows on the main window: the library status LED,
// the temporary message, the view bar and the artist-mode buttons. The window
// implements it; tests record the calls. User-interface thread only.
#include "library/TempMessages.h"

#include "library/Rgb.h"
#include <QString>

// Colours of the library status LED.
inline constexpr Rgb LibraryLedRed = MakeRgb(255, 0, 0);
inline constexpr Rgb LibraryLedOrange = MakeRgb(255, 128, 0);
inline constexpr Rgb LibraryLedLime = MakeRgb(0, 255, 0);
inline constexpr Rgb LibraryLedYellow = MakeRgb(255, 255, 0);

class LibraryStatusView {
public:
    virtual ~LibraryStatusView() = default;
    virtual void SetLibraryStatusLED(Rgb colour) = 0;
    // As the free ShowTempMessage and ClearTempMessage (library/TempMessages.h).
    virtual void ShowTempMessage(const QString& text, int seconds, int step, MsgAlign align,
                                 Rgb colour) = 0;
    virtual void ClearTempMessage() = 0;
    // ViewNames changed: the view bar is to show them again.
    virtual void ShowViewNames() = 0;
    // TrackArtistMode may have changed: the two mode buttons are to repaint.
    virtual void ShowArtistMode() = 0;
};

// Messages through the program's temporary message; LED, view bar and mode
// buttons nowhere. For use without a main window.
class TempMessageStatusView : public LibraryStatusView {
public:
    void SetLibraryStatusLED(Rgb) override {}
    void ShowTempMessage(const QString& text, int seconds, int step, MsgAlign align,
                         Rgb colour) override {
        ::ShowTempMessage(text, seconds, step, align, colour);
    }
    void ClearTempMessage() override { ::ClearTempMessage(); }
    void ShowViewNames() override {}
    void ShowArtistMode() override {}
};
