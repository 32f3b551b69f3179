#pragma once
// The widget-free rules of the program's screen saver: which kind a start shows and
// whether it may start, the geometry of each kind on a screen of a given size, the order
// of the promotion bands, the cover box's small random shift, and the texts it shows for
// a record. The saver window and its owner in the run only apply these.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <functional>

class RandomSource;

enum class SaverKind : int { Blank = 1, Promotion = 2, Cover = 3, Visual = 4 };

// A kind from [Screen] SSType; values outside 1 to 4 count as the cover kind.
SaverKind SaverKindOf(int ss_type);

// What the run is doing when a start is asked for.
struct SaverStartState {
    bool track_ends_editing = false;  // the track-ends editor is open
    bool saver_showing = false;       // the saver window shows
    bool paused = false;
    bool before_first_track = false;  // no track of this run has started yet
    bool remote_window = false;       // the remote-control program's window exists
    bool vis_running = false;         // a visualisation plug-in runs
    bool vis_covers_screen = false;   // its window already covers the screen
    bool track_playing = false;
};

enum class SaverStartAction { Refused, ShowWindow, MarkVisPending, ActivateVis };

struct SaverStartDecision {
    SaverStartAction action = SaverStartAction::Refused;
    SaverKind kind = SaverKind::Cover;  // the kind shown (kind 4 without a plug-in is 3)
};

SaverStartDecision DecideSaverStart(SaverKind asked, const SaverStartState& state);

// Keeps a box 4:3 on screens of other proportions: width x 3/4 x W/H, rounded.
int CorrectForScreenRatio(int width, QSize screen);

// The promotion kind's three bands.
enum class PromoBand { Cover = 0, Album = 1, Track = 2 };

struct PromoLayout {
    std::array<int, 3> band_heights{};  // by PromoBand
    int now_playing_font_px = 0;
    int comments_font_px = 0;
    QRect box;          // in the cover band
    int spine_width = 0;
    QRect now_playing;  // in the cover band; its height is the font's
    QRect comments;
    int artist_top = 0;  // the artist labels' top in their band
};

PromoLayout PromoGeometry(QSize screen);

// Promotion order 1 to 3: the bands from top to bottom.
std::array<PromoBand, 3> PromoBandOrder(int order);
// The next order: 1, 2, 3, then 1 again.
int NextPromoOrder(int order);
// SetSSPos: the tops of the bands (by PromoBand), stacked in the order with the free
// height's half between neighbours.
std::array<int, 3> PromoBandTops(int order, const std::array<int, 3>& band_heights, int screen_height);

struct CoverLayout {
    QRect box;
    int spine_width = 0;
    QRect track_list_panel;
    int scroll_bar_height = 0;
    int list_column_width = 0;
    int marquee_font_px = 0;
    int marquee_panel_height = 0;
    int list_font_points = 0;
};

CoverLayout CoverGeometry(QSize screen);

// ShiftCDBox: the origin moved by 0 to 1 % of the screen width (rounded) to the right
// and, independently, by 0 to that much downwards.
QPoint ShiftedBoxOrigin(QPoint origin, int screen_width, RandomSource& random);

// The height of each scroll bar of the track list for a panel height.
int ScrollBarHeight(int panel_height);

// Fits a label: from start_px the character height shrinks by 1 until width_of(height)
// is at most max_width, but never below SaverMinLabelFontPx.
inline constexpr int SaverMinLabelFontPx = 8;
int FitLabelFontPx(int start_px, int max_width, const std::function<int(int px)>& width_of);

// The left edges of a pair of labels in a band of band_width: each centred, or, when
// the pair fits with the second overlapping the first's end by 100 pixels, the pair
// centred that way.
std::pair<int, int> PlaceLabelPair(int first_width, int second_width, int band_width);

// The texts the saver shows for a record.
struct SaverTexts {
    QString album_artist, track_artist, album, title, comment;
    QString marquee;       // the scrolling title line
    QString main_caption;  // the main window's three-line caption
    // The promotion labels (with "&" doubled, as captions take them).
    QString album_label, album_artist_label, title_label, track_artist_label;
};

// The texts of a record (album artist and track artist as GetArtist gives them); none
// (record false) gives the program's own.
SaverTexts SaverTextsOf(bool record, const QString& album_artist, const QString& track_artist, const QString& album,
                        const QString& title, const QString& comment_field, SaverKind kind);
