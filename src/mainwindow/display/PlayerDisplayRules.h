#pragma once
// The player display's rules without widgets: where the play-time digits go, how the
// small display and the title panel share their room, what the digits show for a slider
// position, how a marquee scrolls, how a level meter falls back and when its overload
// mark clears, and the drawn cover card's artist, colour and font sizes.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>
#include <QRgb>

#include <array>
#include <functional>

// The seven-segment digit sizes of the display, largest first (pixels).
struct LedDigitSize {
    int width;
    int height;
};
inline constexpr std::array<LedDigitSize, 5> LedDigitSizes{{{20, 30}, {16, 24}, {13, 19}, {11, 16}, {8, 12}}};

// The six digits of the play time, in the panel's child order.
enum TimeDigit { ColonLED, MinusLED, mmhLED, mmlLED, sshLED, sslLED };
inline constexpr int TimeDigitCount = 6;

struct TimeDigitsLayout {
    int size = 0;  // index into LedDigitSizes, for all six
    std::array<int, TimeDigitCount> left{};
};
// PlayingTimePnlResize: the digits' size and left edges in a panel of that size.
TimeDigitsLayout LayOutTimeDigits(int panel_width, int panel_height);

// The time the digits show for a position slider at position within min..max: the time
// played when counting up, else the time left.
qint64 SliderPlayTime(qint64 position, qint64 min, qint64 max, bool count_up);

struct SmallDisplayLayout {
    int short_msg_height = 0;  // ShortMsgPnl from the top
    int mode_top = 0;          // ModePnl the rest
    int mode_height = 0;
    int text_size = 7;  // SetTextSize index of every control in both
    int khz_left = 0;
    int sample_rate_right = 0;  // exclusive right edges
    int kbps_left = 0;
    int bit_rate_right = 0;
};
// SmallDisplayPnlResize for a panel of width x height, with the two unit labels' widths.
SmallDisplayLayout LayOutSmallDisplay(int width, int height, int khz_width, int kbps_width);

struct TitlePanelLayout {
    int height = 0;  // each marquee's and the control message's
    std::array<int, 3> top{};  // artist, album, track (they overlap by 2 pixels)
    int control_message_top = 0;
};
// TitlePnlResize for a panel of that height (the marquees take its width).
TitlePanelLayout LayOutTitlePanel(int height);

// A marquee's scrolling: the text (with its separator) moves left a pixel a step and
// comes round again behind itself.
class MarqueeScroll {
public:
    // A new text of that width: back at the start, not scrolling.
    void SetText(int text_width);
    void Start() { running_ = text_width_ > 0; }
    void Stop();
    bool Running() const { return running_; }
    // One step of the scroll timer.
    void Step();
    // Pixels the text has moved left.
    int Offset() const { return offset_; }

private:
    int text_width_ = 0;
    int offset_ = 0;
    bool running_ = false;
};
// Milliseconds between scroll steps.
inline constexpr int MarqueeStepMs = 30;

// A level meter's shown value, 0 to MeterScale: the peak on a decibel scale, falling back
// by MeterFallPerTick each meter tick when the peaks drop.
inline constexpr int MeterScale = 100;
inline constexpr int MeterFloorDb = -50;
inline constexpr int MeterFallPerTick = 5;
inline constexpr int MeterTickMs = 50;
// The scale value of a peak (1.0 is full scale).
int MeterValueOf(float peak);
class MeterDecay {
public:
    // Takes the peak since the last tick and returns the value to show.
    int Tick(float peak);
    int Value() const { return value_; }
    void Clear() { value_ = 0; }

private:
    int value_ = 0;
};

// The overload marks of both meters and their shared countdown.
inline constexpr int OverloadSeconds = 3;
class OverloadMarks {
public:
    // A sample overflow of a channel (0 left, 1 right): its mark lights; the countdown the
    // housekeeping timer is to start is OverloadSeconds.
    void Overflow(int channel);
    bool Marked(int channel) const { return marked_[size_t(channel & 1)]; }
    // ClearODIs: both marks out.
    void Clear() { marked_ = {}; }

private:
    std::array<bool, 2> marked_{};
};

// The cover card: the artist name on it (track-artist mode: field 16, else field 1 when
// that is empty; otherwise field 1), turned round from "Last, First" when field 15 is "1".
QString CoverCardArtist(const QString& line, bool track_artist_mode);
// The card colour of an artist and album: the same pair always gives the same colour.
QRgb CoverCardColour(const QString& artist, const QString& album);
// Pixel widths of the card's texts.
inline constexpr int CoverCardSize = 450;
inline constexpr int CardTextLeft = 24;
inline constexpr int CardArtistTop = 88;
inline constexpr int CardAlbumTop = 232;
inline constexpr int CardTextWidth = 408;
inline constexpr int CardAlbumNarrowest = 350;
// The artist's font size: from 48 points down to 8, the first at which the name is no wider
// than CardTextWidth (8 when none); width_at gives the name's width at a size.
int FitCardArtistSize(const std::function<int(int points)>& width_at);
struct CardAlbumFit {
    int points = 24;
    int width = CardTextWidth;
    QStringList lines;
};
// The album's font size and memo width: sizes 24 down to 12, the first at which the album
// wraps to at most 2 lines; with 2 lines or more the memo narrows from CardTextWidth while its
// second line holds 4 characters or fewer, and goes back to CardTextWidth when it reaches
// CardAlbumNarrowest. lines_at wraps the album at a size and width.
CardAlbumFit FitCardAlbum(const std::function<QStringList(int points, int width)>& lines_at);
// Word wrap as a memo does it: words fill a line up to width (width_of measures a text); a
// word wider than a line alone is broken by characters.
QStringList WrapWords(const QString& text, int width, const std::function<int(QStringView)>& width_of);
