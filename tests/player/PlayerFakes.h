/*
 * Test doubles that let the next-track choice, the loader and the transport run without a window
 * or a cache. The host and the cache refuse all caching and return at once when asked to wait or
 * read ahead, so a test is not held up. The display stores what it is given in public fields that
 * tests read directly, and its getters answer from those fields or from widths a test can set.
 * Repaints of the playing marks and clears of the overload indicators are counted, and exceptions
 * are kept as text.
 */
#pragma once
// A display that records what the player showed.
#include "player/NextTrack.h"
#include "player/PlayerDisplay.h"
#include "player/TrackLoader.h"
#include "support/RecordLine.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <array>

// A next-track choice's window that never waits and caches nothing.
class NoWaitHost : public NextTrackHost {
public:
    bool OkToCache(int) const override { return false; }
    void CacheFileWaiting(int) override {}
    void WaitWithMessages(int) override {}
    void ShowShortMessage(ShortMessage) override {}
    bool PlayListEnabled() const override { return true; }
};

// A loader's cache that caches nothing and reads nothing ahead.
class NoTrackCache : public TrackCacheHooks {
public:
    bool OkToCache(int) const override { return false; }
    void PreRead(const QString&) override {}
};

class FakePlayerDisplay : public PlayerDisplay {
public:
    QString MarqueeText(Marquee m) const override { return marquees[int(m)]; }
    void SetMarquee(Marquee m, const QString& text) override { marquees[int(m)] = text; }
    void SetMarqueeScrollDelay(Marquee m, int ticks) override { delays[int(m)] = ticks; }
    // Ten units a character whatever the font, so "Hello" is 50 wide.
    int TextWidth(Marquee, const QString& text) const override { return int(text.size()) * 10; }
    int MarqueeWidth(Marquee) const override { return marquee_width; }
    void ShowFileFormat(const QString& b, const QString& m, const QString& s) override { format = {b, m, s}; }
    void SetPositionRange(qint64 min, qint64 max) override { range = {min, max}; }
    void SetPosition(qint64 ms) override { position = ms; }
    qint64 Position() const override { return position; }
    void SetLed(PlayerLed led, bool on) override { leds[led] = on; }
    void RepaintPlayingMarks() override { ++playing_mark_repaints; }
    int TrackBarWidth() const override { return bar_width; }
    void SetTrackBar(BarSegment a, BarSegment b, BarSegment c, BarSegment d) override { bar = {a, b, c, d}; }
    void ShowPlayTimeDigits(bool minus, int mh, int ml, int sh, int sl) override {
        // The sign is written even when positive: no minus with 0, 3, 4, 5 gives "+03:45".
        digits = QString("%1%2%3:%4%5").arg(minus ? "-" : "+").arg(mh).arg(ml).arg(sh).arg(sl);
    }
    bool LoadCover(const QString& path) override {
        cover = path;
        // A file name ending in broken.jpg plays the picture that fails to load; the path is
        // recorded either way.
        return !path.endsWith("broken.jpg");
    }
    void ClearCover() override { cover.clear(); }
    void ShowCoverCard(int record) override { card = record; }
    void ClearOverloadIndicators() override { ++overload_clears; }
    void HandleException(const std::exception& e) override { errors << QString::fromStdString(e.what()); }

    std::array<QString, 3> marquees;
    std::array<int, 3> delays{};
    // 1048576 units, so at ten a character a marquee text fits up to 104857 characters.
    int marquee_width = 1 << 20;
    QStringList format;
    std::pair<qint64, qint64> range{-1, -1};
    qint64 position = 0;
    int playing_mark_repaints = 0;
    int overload_clears = 0;
    QMap<PlayerLed, bool> leds;
    int bar_width = 0;
    std::array<BarSegment, 4> bar{};
    QString digits;
    QString cover;
    // Starts below -1, so a card shown for record -1 can be told from no card at all.
    int card = -2;
    QStringList errors;
};
