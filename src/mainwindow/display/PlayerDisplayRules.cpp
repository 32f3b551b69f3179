/*
 * Holds the display's arithmetic apart from its widgets: plain numbers and strings go in, and
 * positions, sizes, colours or wrapped lines come out. Most functions keep no state; the marquee
 * offset, the meter's falling value and the overload marks live in small classes that their owner
 * advances tick by tick. Text measuring comes in as callbacks, so the font-fitting functions work
 * with whatever font the caller measures.
 */
#include "mainwindow/display/PlayerDisplayRules.h"

#include "library/RecordFields.h"

#include <algorithm>
#include <cmath>

namespace {

// The card colours, indexed by the artist's and album's character sum.
constexpr std::array<QRgb, 16> kCardColours{
    qRgb(0, 0, 0),      qRgb(128, 0, 0),   qRgb(0, 0, 128),    qRgb(111, 55, 55),
    qRgb(64, 128, 128), qRgb(0, 32, 112),  qRgb(128, 0, 128),  qRgb(128, 128, 0),
    qRgb(0, 128, 128),  qRgb(128, 128, 128), qRgb(48, 48, 130), qRgb(86, 52, 18),
    qRgb(33, 67, 101),  qRgb(55, 38, 20),  qRgb(85, 68, 51),   qRgb(99, 82, 65)};

}  // namespace

TimeDigitsLayout LayOutTimeDigits(int panel_width, int panel_height) {
    TimeDigitsLayout layout;
    layout.left = {64, 0, 24, 48, 80, 104};
    const int last = int(LedDigitSizes.size()) - 1;
    // Height picks the size first: a panel 25 high skips the 30 pixel digits and takes the 24
    // pixel ones. The smallest size is kept even when it is too high.
    while (panel_height < LedDigitSizes[size_t(layout.size)].height && layout.size < last)
        ++layout.size;
    int w = LedDigitSizes[size_t(layout.size)].width;
    // The fixed edges serve while the last digit still ends inside the panel; with 16 pixel digits
    // that needs 104 + 16 = 120 pixels.
    if (layout.left[sslLED] + w <= panel_width)
        return layout;
    // Otherwise the size shrinks until five digit widths, a colon space of 0.238 and five gaps of
    // a fifth of a digit fit. A 96 pixel panel needs 99.8 at width 16, so it drops to width 13,
    // which needs 81.1.
    while (panel_width < 5.238 * w + 0.2 * 5 * w && layout.size < last)
        w = LedDigitSizes[size_t(++layout.size)].width;
    // For 96 pixels and width 13 this is int(27.9) / 5 = 5, which puts the digits at 18, 36, 62
    // and 80, the last ending at 93.
    const int gap = int(panel_width - 5.238 * w) / 5;
    auto& left = layout.left;
    left[mmhLED] = w + gap;
    left[mmlLED] = 2 * (w + gap);
    left[sshLED] = (w + gap) + left[mmlLED] + int(0.238 * w) + gap;
    left[sslLED] = (w + gap) + left[sshLED];
    // The colon is centred between the left edge of the minute units and the right edge of the
    // second tens: (62 + 13 + 36) / 2 - 6 = 49.
    left[ColonLED] = (left[sshLED] + w + left[mmlLED]) / 2 - w / 2;
    left[MinusLED] = 0;
    return layout;
}

qint64 SliderPlayTime(qint64 position, qint64 min, qint64 max, bool count_up) {
    return count_up ? position - min : max - position;
}

SmallDisplayLayout LayOutSmallDisplay(int width, int height, int khz_width, int kbps_width) {
    SmallDisplayLayout layout;
    layout.short_msg_height = height / 2;
    layout.mode_top = layout.short_msg_height;
    layout.mode_height = height - layout.short_msg_height;
    layout.text_size = width <= 120 ? 7 : width < 130 ? 8 : 9;
    // Halves go to the even neighbour.
    layout.khz_left = int(std::nearbyint(0.4416 * width));
    layout.sample_rate_right = layout.khz_left - 2;
    layout.kbps_left = width - kbps_width;
    layout.bit_rate_right = layout.kbps_left - 2;
    Q_UNUSED(khz_width);
    return layout;
}

TitlePanelLayout LayOutTitlePanel(int height) {
    TitlePanelLayout layout;
    const int h = height / 3;
    layout.height = h;
    // Rows side by side: an overlap would paint over the descenders of the row above.
    layout.top = {0, h, 2 * h};
    layout.control_message_top = layout.top[2];
    return layout;
}

void MarqueeScroll::SetText(int text_width) {
    text_width_ = std::max(0, text_width);
    offset_ = 0;
    running_ = false;
}

void MarqueeScroll::Stop() {
    running_ = false;
    offset_ = 0;
}

// The modulo cannot divide by zero, because Start sets running_ just for a positive width and
// SetText clears it whenever the width changes.
void MarqueeScroll::Step() {
    if (!running_)
        return;
    offset_ = (offset_ + 1) % text_width_;
}

int MeterValueOf(float peak) {
    // The negated test also sends a NaN peak to 0, which a plain comparison with <= would let
    // through to the logarithm.
    if (!(peak > 0))
        return 0;
    const double db = 20.0 * std::log10(double(peak));
    // Maps -50 dB to 0 and 0 dB to 1. A peak of 0.5 is about -6 dB, so its share is 0.88 and the
    // meter value 87; louder than full scale is clamped to 100.
    const double share = (db - MeterFloorDb) / -MeterFloorDb;
    return std::clamp(int(share * MeterScale), 0, MeterScale);
}

int MeterDecay::Tick(float peak) {
    // A louder peak shows at once, while a drop is limited to 5 a tick: after 87, silence gives
    // 82, then 77, down to 0.
    value_ = std::max(MeterValueOf(peak), value_ - MeterFallPerTick);
    value_ = std::max(0, value_);
    return value_;
}

void OverloadMarks::Overflow(int channel) { marked_[size_t(channel & 1)] = true; }

QString CoverCardArtist(const QString& line, bool track_artist_mode) {
    QString name = GetField(line, Field::AlbumArtist);
    if (track_artist_mode) {
        const QString track_artist = GetField(line, Field::TrackArtist);
        if (!track_artist.isEmpty())
            name = track_artist;
    }
    const qsizetype comma = name.indexOf(u',');
    // The name splits at its first comma: "Beatles, The" becomes "The Beatles". Without a comma it
    // stays as it is.
    if (FieldView(line, Field::SwapNames) == QLatin1String("1") && comma >= 0)
        name = name.mid(comma + 1).trimmed() + u' ' + name.left(comma);
    return name;
}

QRgb CoverCardColour(const QString& artist, const QString& album) {
    unsigned sum = 0;
    for (const QString* text : {&artist, &album})
        for (QChar c : *text)
            sum += c.unicode();
    // The low four bits of the sum choose the colour: "A" and "B" give 65 + 66 = 131, so entry 3.
    // Swapping the two texts gives the same colour.
    return kCardColours[(sum & 0xFF) & 15];
}

int FitCardArtistSize(const std::function<int(int points)>& width_at) {
    for (int points = 48; points >= 8; --points)
        if (width_at(points) <= CardTextWidth)
            return points;
    return 8;
}

CardAlbumFit FitCardAlbum(const std::function<QStringList(int points, int width)>& lines_at) {
    CardAlbumFit fit;
    for (fit.points = 24; fit.points >= 12; --fit.points) {
        fit.lines = lines_at(fit.points, fit.width);
        if (fit.lines.size() <= 2)
            break;
    }
    // When no size fits, the loop leaves points at 11 while lines still holds the wrap made at 12,
    // so the size is put back to match.
    fit.points = std::max(fit.points, 12);
    if (fit.lines.size() < 2)
        return fit;
    // A very short second line is filled by narrowing the width a pixel at a time, which pushes a
    // word down from the first line. Widths 407 to 351 are tried before the full width is restored
    // and wrapped again.
    while (fit.lines.size() >= 2 && fit.lines[1].size() <= 4) {
        if (--fit.width <= CardAlbumNarrowest) {
            fit.width = CardTextWidth;
            fit.lines = lines_at(fit.points, fit.width);
            break;
        }
        fit.lines = lines_at(fit.points, fit.width);
    }
    return fit;
}

QStringList WrapWords(const QString& text, int width, const std::function<int(QStringView)>& width_of) {
    QStringList lines;
    QString line;
    const auto put_word = [&](const QString& word) {
        const QString joined = line.isEmpty() ? word : line + u' ' + word;
        if (width_of(joined) <= width) {
            line = joined;
            return;
        }
        if (!line.isEmpty())
            lines << line;
        // The broken word's last piece stays in line, so the next word can still join it. A first
        // character is taken even when it is wider than the width, which avoids empty lines.
        line.clear();
        // A word wider than the line alone is broken by characters.
        for (QChar c : word) {
            if (!line.isEmpty() && width_of(QString(line + c)) > width) {
                lines << line;
                line.clear();
            }
            line += c;
        }
    };
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts))
        put_word(word);
    // Empty or blank text still yields one empty line, so the result has at least one entry.
    if (!line.isEmpty() || lines.isEmpty())
        lines << line;
    return lines;
}
