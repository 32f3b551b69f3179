#pragma once
// The view bar's model: which view each of its buttons stands for, the
// current view, scrolling, renaming and moving views, and drops of tracks on
// a view. The bar widget shows it and forwards the user's actions here.
// User-interface thread only.
#include "library/LibraryDatabase.h"

#include <QList>
#include <QString>

inline constexpr int MaxViewButtons = 10;

// What one view button shows.
struct ViewButtonFace {
    int view = 0;
    QString caption;
    // Drawn in the active-view colour and marked current.
    bool current = false;
};

// A drag that ends on a view button: a track-list row, or a tree node whose
// group (fields 6-7 for an artist, 8-9 for an album) is dropped.
struct ViewDropSource {
    enum Kind { Track, ArtistNode, AlbumNode };
    Kind kind = Track;
    int row = 0;
};

class ViewBar {
public:
    // db must outlive the bar.
    explicit ViewBar(LibraryDatabase& db) : db_(db) {}

    // The view shown (0..31).
    int CurrentView() const { return current_view_; }
    void SetCurrentView(int view);
    // The view of the first button; -1 until the bar is first filled.
    int FirstView() const { return first_view_; }
    int ButtonCount() const { return button_count_; }

    // Size index of the buttons' font for a button width in pixels.
    static int ButtonFontIndex(int width);
    // Buttons of button_width that fit in space pixels, at most 10, at least 1.
    static int ButtonsThatFit(int space, int button_width);
    // Lays out the bar for space pixels of buttons of button_width; once the
    // bar was filled it is filled again from its first view.
    void SetupViewBtnPnl(int space, int button_width);

    // Captions the buttons from first (below 0 taken as 0, lowered so the
    // last button shows at most view 31).
    void LoadViewButtonBar(int first);
    // The buttons' faces, first button first; empty until the bar is filled.
    QList<ViewButtonFace> Buttons() const;
    // The current view's name, as the current-view button shows it.
    QString CurrentViewCaption() const;
    // Recaptions from the view names and sets ViewNamesChanged.
    void RefreshViewButtons();

    // One view lower (not below view 0), one view higher (while the last
    // button stays at view 31 or below). False when the bar did not move.
    bool ScrollViewsRight();
    bool ScrollViewsLeft();

    // The view a button (0 = first) stands for; -1 for no such button.
    int ButtonView(int button) const;
    // Left click: the button's view becomes current. False for no such button.
    bool SelectButton(int button);
    // A new name in caption form for the button's view; an empty one changes
    // nothing. True when the name was taken (the buttons are recaptioned).
    bool RenameView(int button, const QString& caption);
    // Shift-click: moves the button's view one place lower (step -1) or
    // higher (+1), not beyond 0 or 31: names and the views' characters of
    // field 11 of every record swap places, the current view follows.
    bool MoveView(int button, int step);
    // Puts every in-view row (field 17 "1") of the dropped set into view and
    // shows what was added for 3 seconds. False for a view out of range.
    bool DropOnView(const ViewDropSource& source, int view);

private:
    LibraryDatabase& db_;
    int current_view_ = 0;
    int first_view_ = -1;
    int button_count_ = MaxViewButtons;
};
