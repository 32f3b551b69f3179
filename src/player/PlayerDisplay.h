#pragma once
// What the player shows: the main window implements this over its display controls (the
// three marquees, the small format display, the position slider, the LEDs, the play-time
// digits, the track bar, the cover, the caption), and tests record the calls.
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
    virtual int TextWidth(Marquee, const QString& text) const { return int(text.size()); }
    virtual int MarqueeWidth(Marquee) const { return 1 << 30; }
    virtual QString MarqueeText(Marquee) const = 0;
    // Stops the marquee, sets its text and repaints it.
    virtual void SetMarquee(Marquee, const QString& text) = 0;
    // Ticks before the marquee starts scrolling (0: it does not scroll).
    virtual void SetMarqueeScrollDelay(Marquee, int) {}

    // The small display: bit rate, channel mode, sample rate.
    virtual void ShowFileFormat(const QString& /*bit_rate*/, const QString& /*mode*/, const QString& /*sample_rate*/) {}
    // The position slider.
    virtual void SetPositionRange(qint64 /*min*/, qint64 /*max*/) {}
    virtual void SetPosition(qint64) {}
    virtual qint64 Position() const { return 0; }
    virtual void SetLed(PlayerLed, bool /*on*/) {}
    // The tree's and the track list's playing marks.
    virtual void RepaintPlayingMarks() {}
    // The track-ends editor's four values.
    virtual void ShowTrackEnds(qint64 /*start*/, qint64 /*fade_in*/, qint64 /*end*/, qint64 /*fade_out*/) {}
    // Track bar: segments 1, 2, 4 and 5 (3 is the background between).
    virtual int TrackBarWidth() const { return 0; }
    virtual void SetTrackBar(BarSegment, BarSegment, BarSegment, BarSegment) {}
    // Play-time digits: the minus sign and minutes tens, minutes units, seconds tens, units.
    virtual void ShowPlayTimeDigits(bool /*minus*/, int, int, int, int) {}
    // Loads a picture file as the cover; false when it cannot be read as a picture.
    virtual bool LoadCover(const QString& /*path*/) { return true; }
    virtual void ClearCover() {}
    // Draws the card of a record without a picture.
    virtual void ShowCoverCard(int /*record*/) {}
    // The main window's caption (three lines while a track plays).
    virtual void SetCaption(const QString&) {}
    // The preset sliders of the loaded track (volume, pitch, bands 1-10).
    virtual void ShowPresets(int /*volume*/, int /*pitch*/, const int* /*bands*/) {}
    virtual void ClearOverloadIndicators() {}
    // An error of a load, passed to the application's exception handler.
    virtual void HandleException(const std::exception&) {}
};
