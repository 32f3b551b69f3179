// The screen saver's widget-free rules: the start decision, each kind's geometry over
// several screens, the promotion band order, the cover shift and the texts of a record.
#include "mainwindow/saver/ScreenSaverRules.h"
#include "player/RandomSource.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Gives one fixed answer and records what it was asked.
class FixedRandom : public RandomSource {
public:
    explicit FixedRandom(bool most) : most_(most) {}
    int Below(int n) override {
        asked.push_back(n);
        return most_ ? n - 1 : 0;
    }
    std::vector<int> asked;

private:
    bool most_;
};

TEST(ScreenSaverRulesTest, AStartIsRefusedShownOrLeftToTheVisualisationAsTheRunStands) {
    using A = SaverStartAction;
    struct Case {
        const char* what;
        SaverKind asked;
        SaverStartState state;
        A action;
        SaverKind shown;
    };
    const SaverStartState playing{.track_playing = true};
    const std::vector<Case> cases = {
        {"cover while playing", SaverKind::Cover, playing, A::ShowWindow, SaverKind::Cover},
        {"blank while playing", SaverKind::Blank, playing, A::ShowWindow, SaverKind::Blank},
        {"track-ends editor open", SaverKind::Cover, {.track_ends_editing = true}, A::Refused, SaverKind::Cover},
        {"already showing", SaverKind::Promotion, {.saver_showing = true}, A::Refused, SaverKind::Promotion},
        {"paused", SaverKind::Cover, {.paused = true}, A::Refused, SaverKind::Cover},
        {"before the first track", SaverKind::Blank, {.before_first_track = true}, A::Refused, SaverKind::Blank},
        {"remote program running", SaverKind::Cover, {.remote_window = true}, A::Refused, SaverKind::Cover},
        {"visual without a plug-in is the cover", SaverKind::Visual, playing, A::ShowWindow, SaverKind::Cover},
        {"visual without a plug-in, remote running", SaverKind::Visual, {.remote_window = true}, A::Refused,
         SaverKind::Cover},
        {"visual while playing waits for the next track", SaverKind::Visual,
         {.vis_running = true, .track_playing = true}, A::MarkVisPending, SaverKind::Visual},
        {"visual while stopped shows at once", SaverKind::Visual, {.vis_running = true}, A::ActivateVis,
         SaverKind::Visual},
        {"visual ignores the remote and the pause", SaverKind::Visual,
         {.paused = true, .remote_window = true, .vis_running = true}, A::ActivateVis, SaverKind::Visual},
        {"visual already covering the screen", SaverKind::Visual, {.vis_running = true, .vis_covers_screen = true},
         A::Refused, SaverKind::Visual},
        {"visual, track-ends editor open", SaverKind::Visual, {.track_ends_editing = true, .vis_running = true},
         A::Refused, SaverKind::Cover},
    };
    for (const Case& c : cases) {
        const SaverStartDecision decision = DecideSaverStart(c.asked, c.state);
        EXPECT_EQ(decision.action, c.action) << c.what;
        if (c.action != A::Refused) {
            EXPECT_EQ(decision.kind, c.shown) << c.what;
        }
    }
    EXPECT_EQ(SaverKindOf(2), SaverKind::Promotion);
    EXPECT_EQ(SaverKindOf(0), SaverKind::Cover);
    EXPECT_EQ(SaverKindOf(9), SaverKind::Cover);
}

TEST(ScreenSaverRulesTest, TheCoverKindFitsBoxListScrollBarsAndMarqueeToTheScreen) {
    struct Case {
        QSize screen;
        QRect box;
        int spine;
        QRect list_panel;
        int scroll_bar, column, marquee_px, marquee_panel, list_points;
    };
    const std::vector<Case> cases = {
        {{1024, 768}, {31, 92, 502, 456}, 43, {564, 92, 429, 456}, 32, 397, 55, 154, 12},
        {{1280, 1024}, {38, 123, 580, 563}, 50, {656, 123, 586, 563}, 28, 554, 73, 205, 14},
        {{800, 600}, {24, 72, 363, 330}, 30, {411, 72, 365, 330}, 26, 333, 43, 120, 10},
        // A wide screen widens the box so the picture keeps its 4:3 look.
        {{1920, 1080}, {58, 130, 871, 594}, 76, {987, 130, 875, 594}, 32, 843, 77, 216, 15},
    };
    for (const Case& c : cases) {
        const CoverLayout layout = CoverGeometry(c.screen);
        SCOPED_TRACE(testing::Message() << c.screen.width() << "x" << c.screen.height());
        EXPECT_EQ(layout.box, c.box);
        EXPECT_EQ(layout.spine_width, c.spine);
        EXPECT_EQ(layout.track_list_panel, c.list_panel);
        EXPECT_EQ(layout.scroll_bar_height, c.scroll_bar);
        EXPECT_EQ(layout.list_column_width, c.column);
        EXPECT_EQ(layout.marquee_font_px, c.marquee_px);
        EXPECT_EQ(layout.marquee_panel_height, c.marquee_panel);
        EXPECT_EQ(layout.list_font_points, c.list_points);
    }
    // A panel height an odd remainder away from a multiple of 23 rounds the remainder up.
    EXPECT_EQ(ScrollBarHeight(23 * 10), 22);
    EXPECT_EQ(ScrollBarHeight(23 * 10 + 1), 23);
    EXPECT_EQ(ScrollBarHeight(23 * 10 + 22), 33);
    EXPECT_EQ(CorrectForScreenRatio(400, {1024, 768}), 400);
    EXPECT_EQ(CorrectForScreenRatio(400, {1280, 1024}), 375);
}

TEST(ScreenSaverRulesTest, ThePromotionKindSizesItsBandsBoxAndLabelsAndStacksTheBandsInOrder) {
    struct Case {
        QSize screen;
        std::array<int, 3> heights;
        int artist_top, now_playing_px, comments_px;
        QRect box;
        int spine;
        QRect now_playing, comments;
        // Tops (cover, album, track) in orders 1, 2 and 3.
        std::array<std::array<int, 3>, 3> tops;
    };
    const std::vector<Case> cases = {
        {{1024, 768}, {470, 146, 146}, 73, 80, 56, {10, 10, 501, 456}, 42, {531, 10, 473, 80}, {531, 125, 473, 56},
         {{{0, 473, 622}, {149, 0, 622}, {298, 0, 149}}}},
        {{1280, 1024}, {614, 202, 202}, 101, 106, 74, {10, 10, 619, 600}, 53, {649, 10, 611, 106},
         {649, 151, 611, 74}, {{{0, 617, 822}, {205, 0, 822}, {410, 0, 205}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.width() << "x" << c.screen.height());
        const PromoLayout layout = PromoGeometry(c.screen);
        EXPECT_EQ(layout.band_heights, c.heights);
        EXPECT_EQ(layout.artist_top, c.artist_top);
        EXPECT_EQ(layout.now_playing_font_px, c.now_playing_px);
        EXPECT_EQ(layout.comments_font_px, c.comments_px);
        EXPECT_EQ(layout.box, c.box);
        EXPECT_EQ(layout.spine_width, c.spine);
        EXPECT_EQ(layout.now_playing, c.now_playing);
        EXPECT_EQ(layout.comments, c.comments);
        for (int order = 1; order <= 3; ++order)
            EXPECT_EQ(PromoBandTops(order, layout.band_heights, c.screen.height()), c.tops[size_t(order - 1)])
                << "order " << order;
    }
    // Every new track steps the order, the cover band going from the top to the middle,
    // the bottom and back.
    int order = 1;
    std::vector<PromoBand> middles;
    for (int step = 0; step < 4; ++step) {
        middles.push_back(PromoBandOrder(order)[1]);
        order = NextPromoOrder(order);
    }
    EXPECT_EQ(order, 2);
    EXPECT_EQ(middles, (std::vector<PromoBand>{PromoBand::Album, PromoBand::Cover, PromoBand::Track, PromoBand::Album}));
    EXPECT_EQ(PromoBandOrder(3)[2], PromoBand::Cover);
}

TEST(ScreenSaverRulesTest, TheCoverShiftStaysWithinOnePercentOfTheScreenWidth) {
    FixedRandom most(true);
    EXPECT_EQ(ShiftedBoxOrigin({31, 92}, 1024, most), QPoint(41, 102));
    // Right and down are drawn each for itself, from 0 to the rounded 1 %.
    EXPECT_EQ(most.asked, (std::vector<int>{11, 11}));
    FixedRandom least(false);
    EXPECT_EQ(ShiftedBoxOrigin({31, 92}, 1280, least), QPoint(31, 92));
    EXPECT_EQ(least.asked, (std::vector<int>{14, 14}));
    // A screen under 50 pixels has nothing to shift by.
    EXPECT_EQ(ShiftedBoxOrigin({5, 5}, 40, most), QPoint(5, 5));
}

TEST(ScreenSaverRulesTest, LabelsShrinkToTheScreenButNotBelowTheMinimumAndPairUp) {
    // A text 10 pixels wide per pixel of height, on a screen that leaves 300 pixels.
    const auto ten_per_px = [](int px) { return px * 10; };
    EXPECT_EQ(FitLabelFontPx(67, 300, ten_per_px), 30);
    EXPECT_EQ(FitLabelFontPx(20, 300, ten_per_px), 20);
    // A text too wide at any size stops at the minimum, never at 0 or below.
    EXPECT_EQ(FitLabelFontPx(67, 5, ten_per_px), SaverMinLabelFontPx);
    EXPECT_EQ(FitLabelFontPx(-3, 300, ten_per_px), SaverMinLabelFontPx);

    // The second label overlaps the first's end by 100 pixels when the pair fits.
    EXPECT_EQ(PlaceLabelPair(400, 300, 1024), (std::pair<int, int>{212, 512}));
    // Too wide together: each is centred for itself.
    EXPECT_EQ(PlaceLabelPair(800, 600, 1024), (std::pair<int, int>{112, 212}));
}

TEST(ScreenSaverRulesTest, TheTextsOfARecordAndOfNone) {
    const SaverTexts promo =
        SaverTextsOf(true, "Ana & Co", "Ben", "Morning", "Dew", "Sung live@a second part", SaverKind::Promotion);
    EXPECT_EQ(promo.comment, "Sung live");
    EXPECT_EQ(promo.marquee, "    << Ana & Co  --  Ben -- Morning -- Dew  >> ");
    EXPECT_EQ(promo.main_caption, "Ana & Co -- Ben\n   Morning\n      Dew");
    EXPECT_EQ(promo.album_label, " Album: Morning");
    EXPECT_EQ(promo.album_artist_label, "  - Ana && Co");
    EXPECT_EQ(promo.track_artist_label, "  - Ben");
    EXPECT_EQ(promo.title_label, " \"Dew\" ");

    // The same artist twice is one; the cover kind has no album prefix and plain quotes.
    const SaverTexts cover = SaverTextsOf(true, "Ana", "Ana", "A - B", "Dew", "no parts", SaverKind::Cover);
    EXPECT_EQ(cover.track_artist, "");
    EXPECT_EQ(cover.track_artist_label, "");
    EXPECT_EQ(cover.marquee, "    << Ana -- A - B -- Dew  >> ");
    EXPECT_EQ(cover.main_caption, "Ana\n   A -- B\n      Dew");
    EXPECT_EQ(cover.album_label, "A - B");
    EXPECT_EQ(cover.title_label, "\"Dew\"");
    EXPECT_EQ(cover.comment, "no parts");

    const SaverTexts none = SaverTextsOf(false, "x", "y", "z", "w", "v", SaverKind::Promotion);
    EXPECT_EQ(none.album_artist, "Velorand");
    // Empty fields leave out their separators.
    EXPECT_EQ(none.marquee, "    << Velorand  >> ");
    EXPECT_EQ(SaverTextsOf(true, "Ana", "Ana", "", "Dew", "", SaverKind::Cover).marquee, "    << Ana -- Dew  >> ");
    EXPECT_EQ(none.album, "");
    EXPECT_EQ(none.comment, "");
    EXPECT_EQ(none.main_caption, "Velorand\n   by Quillmark\n   \n      Press Ctrl-Q to Quit VIS Plugin");
    EXPECT_EQ(none.title_label, "");
}

}  // namespace
