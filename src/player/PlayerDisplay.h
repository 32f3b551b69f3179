#pragma once
// What the player shows: the main window implements this over its display controls (the
// three marquees, the small format display, the position slider, the LEDs, the play-time
// digits, the track bar, the cover), and tests record the calls.
// User-interface thread only.
#include <QString>
#include <QtGlobal>

#include <exception>

enum class Marquee { Artist = 0, Album = 1, Track = 2 };
enum class PlayerLed { Play, Pause, Stop, Next, Previous, Repeat, Shuffle, XFade };

// One segment of the track bar, in pixels from the bar's left edge.
struct BarSegment {
    int left = 0;
    int width = 0;
    bool operator==(const BarSegment&) const = default;
};

class PlayerDisplay {
public:
    virtual ~PlayerDisplay() = default;

    // Marquees: the width a text takes in the marquee's font and the marquee's own width.
    virtual int TextWidth(Marquee, const QString& text) const = 0;
    virtual int MarqueeWidth(Marquee) const = 0;
    virtual QString MarqueeText(Marquee) const = 0;
    // Stops the marquee, sets its text and repaints it.
    virtual void SetMarquee(Marquee, const QString& text) = 0;
    // Ticks before the marquee starts scrolling (0: it does not scroll).
    virtual void SetMarqueeScrollDelay(Marquee, int ticks) = 0;

    // The small display: bit rate, channel mode, sample rate.
    virtual void ShowFileFormat(const QString& bit_rate, const QString& mode, const QString& sample_rate) = 0;
    // The position slider.
    virtual void SetPositionRange(qint64 min, qint64 max) = 0;
    virtual void SetPosition(qint64 ms) = 0;
    virtual qint64 Position() const = 0;
    virtual void SetLed(PlayerLed led, bool on) = 0;
    // The tree's and the track list's playing marks.
    virtual void RepaintPlayingMarks() = 0;
    // Track bar: segments 1, 2, 4 and 5 (3 is the background between).
    virtual int TrackBarWidth() const = 0;
    virtual void SetTrackBar(BarSegment before, BarSegment fade_in, BarSegment fade_out, BarSegment after) = 0;
    // Play-time digits: the minus sign and minutes tens, minutes units, seconds tens, units.
    virtual void ShowPlayTimeDigits(bool minus, int min_tens, int min_units, int sec_tens, int sec_units) = 0;
    // Loads a picture file as the cover; false when it cannot be read as a picture.
    virtual bool LoadCover(const QString& path) = 0;
    virtual void ClearCover() = 0;
    // Draws the card of a record without a picture.
    virtual void ShowCoverCard(int record) = 0;
    virtual void ClearOverloadIndicators() = 0;
    // An error of a load, passed to the application's exception handler.
    virtual void HandleException(const std::exception& error) = 0;
};
