/*
 * Holds the saver's decisions, geometry and texts as functions of their arguments, with no window
 * touched and no state kept. DecideSaverStart settles whether and how a saver starts;
 * PromoGeometry and CoverGeometry size the two layouts from the screen, both passing the cover box
 * through CorrectForScreenRatio. The band functions turn an order number into positions, using the
 * heights PromoGeometry gives. SaverTextsOf builds the marquee, window caption and labels from one
 * set of cleaned fields.
 */
#include "mainwindow/saver/ScreenSaverRules.h"

#include "player/RandomSource.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Halves go to the even neighbour.
int Round(double x) { return int(std::nearbyint(x)); }

constexpr int kReferenceHeight = 768;
constexpr int kPromoCoverBandAt768 = 470;
constexpr int kCoverBoxAt768 = 456;
constexpr int kLabelOverlap = 100;

// Where a label reads "&" as a mnemonic mark, "&&" shows as a single one: "R&B" becomes "R&&B".
// The marquee and the window caption use the plain text.
QString Doubled(QString text) { return text.replace(u'&', QStringLiteral("&&")); }

}  // namespace

SaverKind SaverKindOf(int ss_type) {
    // The range test comes before the cast, so a setting such as 0 or 7 becomes the cover kind
    // instead of an invalid enum value.
    return ss_type >= 1 && ss_type <= 4 ? SaverKind(ss_type) : SaverKind::Cover;
}

// Each refusal returns with the action still at its default, so a new condition must return before
// an action is set.
SaverStartDecision DecideSaverStart(SaverKind asked, const SaverStartState& state) {
    SaverStartDecision decision;
    if (state.track_ends_editing)
        return decision;
    // Without a running plug-in the visual kind becomes the cover kind here, before the branch, so
    // it then has to meet the saver window's conditions.
    decision.kind = asked == SaverKind::Visual && !state.vis_running ? SaverKind::Cover : asked;
    if (decision.kind != SaverKind::Visual) {
        if (!state.saver_showing && !state.paused && !state.before_first_track && !state.remote_window)
            decision.action = SaverStartAction::ShowWindow;
        return decision;
    }
    if (state.vis_covers_screen)
        return decision;
    decision.action = state.track_playing ? SaverStartAction::MarkVisPending : SaverStartAction::ActivateVis;
    return decision;
}

// Scales a width meant for a 4:3 screen by the real ratio: 456 stays 456 at 1024x768 and becomes
// 608 at 1920x1080. A screen without height returns the width unchanged, which avoids dividing by
// zero.
int CorrectForScreenRatio(int width, QSize screen) {
    if (screen.height() <= 0)
        return width;
    return Round(double(width) * 3.0 / 4.0 * double(screen.width()) / double(screen.height()));
}

PromoLayout PromoGeometry(QSize screen) {
    const int w = screen.width();
    const int h = screen.height();
    PromoLayout layout;
    const int cover = h == kReferenceHeight ? kPromoCoverBandAt768 : 3 * h / 5;
    // The 6 leaves two gaps of 3 between the three bands: at height 768 the cover band takes 470
    // and the others (768 - 470 - 6) / 2 = 146 each.
    const int other = (h - cover - 6) / 2;
    layout.band_heights = {cover, other, other};
    layout.artist_top = other / 2;
    layout.now_playing_font_px = h * 80 / kReferenceHeight;
    layout.comments_font_px = h * 56 / kReferenceHeight;
    const int box_height = cover - 14;
    const int box_width = CorrectForScreenRatio(box_height * 11 / 10, screen);
    layout.box = QRect(10, 10, box_width, box_height);
    layout.spine_width = box_width / 11 - 3;
    const int text_left = layout.box.x() + box_width + 20;
    const int text_width = w - text_left - 20;
    layout.now_playing = QRect(text_left, layout.box.y(), text_width, layout.now_playing_font_px);
    layout.comments = QRect(text_left, layout.now_playing.y() + layout.now_playing.height() + 35, text_width,
                            layout.comments_font_px);
    return layout;
}

std::array<PromoBand, 3> PromoBandOrder(int order) {
    switch (order) {
    case 2: return {PromoBand::Album, PromoBand::Cover, PromoBand::Track};
    case 3: return {PromoBand::Album, PromoBand::Track, PromoBand::Cover};
    default: return {PromoBand::Cover, PromoBand::Album, PromoBand::Track};
    }
}

// Cycles 1, 2, 3 and back to 1; a number outside that range also restarts at 1.
int NextPromoOrder(int order) { return order >= 1 && order < 3 ? order + 1 : 1; }

// The result is indexed by band, not by place on the screen. Heights 470, 146 and 146 on 768 leave
// a gap of 3, so order 2 puts the album at 0, the cover at 149 and the track at 622.
std::array<int, 3> PromoBandTops(int order, const std::array<int, 3>& band_heights, int screen_height) {
    const int gap = (screen_height - band_heights[0] - band_heights[1] - band_heights[2]) / 2;
    std::array<int, 3> tops{};
    int top = 0;
    for (PromoBand band : PromoBandOrder(order)) {
        tops[size_t(band)] = top;
        top += band_heights[size_t(band)] + gap;
    }
    return tops;
}

// The remainder is made even before halving: 456 % 23 = 19 becomes 20, giving 10 + 22 = 32. The
// result stays between 22 and 33 for any panel height from 0 up.
int ScrollBarHeight(int panel_height) {
    int r = panel_height % 23;
    if (r % 2 != 0)
        ++r;
    return r / 2 + 22;
}

CoverLayout CoverGeometry(QSize screen) {
    const int w = screen.width();
    const int h = screen.height();
    CoverLayout layout;
    const int box_height = h == kReferenceHeight ? kCoverBoxAt768 : Round(0.55 * h);
    const int box_width = CorrectForScreenRatio(Round(1.1 * box_height), screen);
    layout.box = QRect(Round(0.03 * w), Round(0.12 * h), box_width, box_height);
    layout.spine_width = Round(box_width / 11.0) - 3;
    const int list_left = box_width + 2 * layout.box.x();
    // The box's left margin is used three times: before the box, between box and list, and after
    // the list. At 1024x768 it is 31 and the box 502 wide, so the list starts at 564 and is 429
    // wide.
    layout.track_list_panel = QRect(list_left, layout.box.y(), w - layout.box.x() - list_left, box_height);
    layout.scroll_bar_height = ScrollBarHeight(box_height);
    layout.list_column_width = layout.track_list_panel.width() - 32;
    layout.marquee_font_px = Round(h / 14.0);
    layout.marquee_panel_height = Round(h / 5.0);
    layout.list_font_points = Round(h / 786.0 * 8.0) + 4;
    return layout;
}

QPoint ShiftedBoxOrigin(QPoint origin, int screen_width, RandomSource& random) {
    // One percent of the width, 10 pixels at 1024. At a width of 50 or less this rounds to 0 and
    // the box stays put.
    const int most = Round(screen_width * 0.01);
    if (most <= 0)
        return origin;
    return origin + QPoint(random.Below(most + 1), random.Below(most + 1));
}

// Steps down one pixel at a time and measures each size. At the minimum it stops even if the text
// is still too wide, so the caller can't rely on a fit.
int FitLabelFontPx(int start_px, int max_width, const std::function<int(int px)>& width_of) {
    int px = std::max(start_px, SaverMinLabelFontPx);
    while (px > SaverMinLabelFontPx && width_of(px) > max_width)
        --px;
    return px;
}

// Lets the second label overlap the first by 100 pixels and centres the two as one block: widths
// 300 and 250 in a band of 1000 make 450, placed at 275 and 475. If the block is too wide or the
// first label is narrower than the overlap, each is centred alone, and one wider than the band
// gets a negative left.
std::pair<int, int> PlaceLabelPair(int first_width, int second_width, int band_width) {
    const int pair = first_width + second_width - kLabelOverlap;
    if (first_width >= kLabelOverlap && pair <= band_width) {
        const int left = (band_width - pair) / 2;
        return {left, left + first_width - kLabelOverlap};
    }
    return {(band_width - first_width) / 2, (band_width - second_width) / 2};
}

SaverTexts SaverTextsOf(bool record, const QString& album_artist, const QString& track_artist, const QString& album,
                        const QString& title, const QString& comment_field, SaverKind kind) {
    SaverTexts texts;
    if (!record) {
        texts.album_artist = QStringLiteral("Velorand");
    } else {
        texts.album_artist = album_artist;
        // A track artist equal to the album artist is emptied here, so that the marquee, caption
        // and labels below don't name the same artist twice.
        texts.track_artist = track_artist == album_artist ? QString() : track_artist;
        texts.album = album;
        texts.title = title;
        // Only the part before the first "@" is shown; a comment that starts with one becomes
        // empty.
        const qsizetype at = comment_field.indexOf(u'@');
        texts.comment = at < 0 ? comment_field : comment_field.left(at);
    }
    const bool both = !texts.album_artist.isEmpty() && !texts.track_artist.isEmpty();
    // An empty field leaves out its separator too (the player stopped shows only the name).
    QStringList fields;
    // The two artists count as one field with a wider separator, so a full record reads "A  --  B
    // -- Album -- Title" between the arrows.
    for (const QString& field : {texts.album_artist + (both ? QStringLiteral("  --  ") : QString()) +
                                     texts.track_artist,
                                 texts.album, texts.title})
        if (!field.isEmpty())
            fields.append(field);
    texts.marquee = QStringLiteral("    << ") + fields.join(QStringLiteral(" -- ")) + QStringLiteral("  >> ");

    QString artist_text = texts.album_artist;
    if (!texts.track_artist.isEmpty())
        artist_text += (texts.album_artist.isEmpty() ? QString() : QStringLiteral(" - ")) + texts.track_artist;
    QString caption = artist_text;
    if (!record)
        caption += QStringLiteral("\n   by Quillmark");
    caption += QStringLiteral("\n   ") + texts.album + QStringLiteral("\n      ") +
               (record ? texts.title : QStringLiteral("Press Ctrl-Q to Quit VIS Plugin"));
    // Replaces in the whole caption, so a " - " inside an album or title is widened as well as the
    // one between the artists.
    texts.main_caption = caption.replace(QStringLiteral(" - "), QStringLiteral(" -- "));

    const bool promo = kind == SaverKind::Promotion;
    texts.album_label = record ? (promo ? QStringLiteral(" Album: ") : QString()) + Doubled(texts.album) : QString();
    texts.album_artist_label = QStringLiteral("  - ") + Doubled(texts.album_artist);
    texts.track_artist_label =
        texts.track_artist.isEmpty() ? QString() : QStringLiteral("  - ") + Doubled(texts.track_artist);
    if (record)
        texts.title_label = promo ? QStringLiteral(" \"") + Doubled(texts.title) + QStringLiteral("\" ")
                                  : QStringLiteral("\"") + Doubled(texts.title) + QStringLiteral("\"");
    return texts;
}
