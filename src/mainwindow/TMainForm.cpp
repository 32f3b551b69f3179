/*
 * Builds the main window around the skinned frame and ties the library's data objects to their
 * widgets. The frame comes first, because the panels that BuildLibraryPane fills are taken from
 * it. Clicks and hooks change a mode in pane_, db_ or view_bar_; LoadView then carries the change
 * to the screen by opening the database, loading the pane and refreshing the tree, the track list,
 * the header and the statistics. The callbacks other parts may set are tested before they are
 * called, so the window also works without a player or a play list.
 */
#include "mainwindow/TMainForm.h"

#include "library/BusySlot.h"
#include "library/CategoryList.h"
#include "library/EventLog.h"
#include "library/LibraryViews.h"
#include "library/TempMessages.h"
#include "library/ui/AATreeView.h"
#include "library/ui/HeldButton.h"
#include "library/ui/ListIcons.h"
#include "library/ui/TModalTextEdit.h"
#include "library/ui/TempMessagePanel.h"
#include "library/ui/TrackList.h"
#include "library/ui/ViewBarWidget.h"
#include "library/ui/WidgetHelpers.h"
#include "mainwindow/MaintenancePanel.h"
#include "mainwindow/skin/Hints.h"
#include "mainwindow/skin/ListSizes.h"
#include "mainwindow/skin/SkinColors.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

namespace {


// The ignored width policy and the minimum of 1 keep a long text from widening the pane; the
// writers of these labels fit the text to the width they find.
QLabel* HeaderLabel(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    font.setBold(true);
    label->setFont(font);
    label->setMinimumWidth(1);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return label;
}

}  // namespace

// An empty user_folder selects the folder below the program: "D:/Player" gives "D:/Player/User
// Files". Members are initialised in the order the class declares them, so db_ and dialog_ exist
// before view_bar_ and pane_ take references to them.
TMainForm::TMainForm(const QString& program_folder, QWidget* parent, const QString& user_folder,
                     DatabaseFileHooks hooks)
    : QMainWindow(parent),
      program_folder_(program_folder),
      user_folder_(user_folder.isEmpty() ? program_folder + QStringLiteral("/User Files") : user_folder),
      db_(*this),
      dialog_(dialog_users_, this),
      view_bar_(db_),
      pane_(db_, dialog_) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Velorand"));
    QDir().mkpath(user_folder_);

    db_file_ = std::make_unique<DatabaseFile>(db_, user_folder_, dialog_, std::move(hooks));

    frame_ = std::make_unique<SkinnedFrame>(*this);
    resize(800, 600);

    // The temporary message covers the player display.
    player_pnl_ = frame_->PlayerPnl();
    QWidget* display = frame_->PlayerDisplayPnl();
    temp_msg_pnl_ = new TempMessagePanel(display);
    temp_msg_pnl_->setGeometry(display->rect());
    // The message view is shared by the whole program and outlives this window, so the destructor
    // has to take the panel out again.
    TheTempMessages().SetView(temp_msg_pnl_);
    // The maintenance panel lies under the first visual slot, which covers it until opened.
    SkinPanelFill* cover = frame_->VisualPanel(0);
    maint_btns_pnl_ = new MaintenancePanel(player_pnl_);
    maint_btns_pnl_->setGeometry(cover->geometry());
    // stackUnder works only between siblings, which is why the panel needs the cover's parent and
    // its geometry in the same coordinates.
    maint_btns_pnl_->stackUnder(cover);
    maint_btns_pnl_->SetCover(cover);
    connect(frame_->Button(QStringLiteral("OpenMaintPanelBtn")), &QAbstractButton::clicked, this,
            [this] { maint_btns_pnl_->OpenMaintPanelBtnClick(); });
    connect(maint_btns_pnl_->Button("WidthBtn"), &QPushButton::clicked, this, [this] {
        maint_btns_pnl_->KeepOpen();
        frame_->WidthBtnClick();
        RedrawAATreeView();
        RedrawTrackList();
    });

    // This must come before the next lines: the icons need both lists, and the status colour needs
    // the LED that is made in there.
    BuildLibraryPane(frame_->LibraryBody());
    LoadListIcons(1);
    SetLibraryStatusLED(library_led_);
    // The argument is not used, because ShowListColours asks the frame itself whether it is
    // dimmed.
    frame_->AddColourUser([this](bool) { ShowListColours(); });
    frame_->SetWidth(width());
}

void TMainForm::BuildLibraryPane(QWidget* body) {
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The library header: the pane switch and the current view at its left, the
    // mode buttons' panels and the view bar where the layout puts them.
    view_btn_pnl_ = frame_->ViewBtnPnl();
    auto* bar_row = new QHBoxLayout(view_btn_pnl_);
    bar_row->setContentsMargins(0, 0, 0, 0);
    bar_row->setSpacing(0);
    current_view_btn_ = new QPushButton(frame_->LibraryHdrPnl());
    current_view_btn_->setObjectName(QStringLiteral("CurrentViewBtn"));
    current_view_btn_->setGeometry(36, 2, 72, 22);
    library_status_led_ = new SkinLed(QStringLiteral("LibraryStatusLED"), frame_->LibraryHdrPnl());
    library_status_led_->setGeometry(28, 8, 6, 10);
    // A plain click signal does not carry the Shift state that the view button needs, so the mouse
    // release is watched in eventFilter.
    current_view_btn_->installEventFilter(this);
    view_bar_widget_ = new ViewBarWidget(view_bar_, view_btn_pnl_);
    view_bar_widget_->setObjectName(QStringLiteral("ViewBar"));
    bar_row->addWidget(view_bar_widget_, 1);
    // Gives the panel the layout that mode_button adds to through panel->layout(); a panel must
    // pass through here before it gets a button.
    const auto button_panel = [](QWidget* panel) {
        auto* row = new QHBoxLayout(panel);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(1);
        return panel;
    };
    const auto mode_button = [](const QString& name, const QString& text, QWidget* panel) {
        auto* button = new QPushButton(text, panel);
        button->setObjectName(name);
        button->setFocusPolicy(Qt::NoFocus);
        // A click on a checkable button flips its check by itself. The click handlers therefore
        // end up in ShowLibraryModeButtons, which sets the check from the real mode.
        button->setCheckable(true);
        QFont font = button->font();
        font.setPixelSize(10);
        button->setFont(font);
        button->setMinimumWidth(1);
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        panel->layout()->addWidget(button);
        return button;
    };
    QWidget* sort_panel = button_panel(frame_->SortBtnPnl());
    by_album_artist_btn_ = mode_button(QStringLiteral("ByAlbumArtistBtn"), QStringLiteral("Album"), sort_panel);
    by_track_artist_btn_ = mode_button(QStringLiteral("ByTrackArtistBtn"), QStringLiteral("Track"), sort_panel);
    QWidget* filter_panel = button_panel(frame_->FilterBtnPnl());
    filter_btn_ = mode_button(QStringLiteral("FilterBtn"), QStringLiteral("Filter"), filter_panel);
    // This button opens a window and has no on or off state to show.
    filter_btn_->setCheckable(false);
    filter_btn_->setEnabled(false);  // until the run connects the filter window
    filter_on_off_btn_ = mode_button(QStringLiteral("FilterOnOffBtn"), QStringLiteral("On/Off"), filter_panel);
    QWidget* edit_panel = button_panel(frame_->EditBtnPnl());
    edit_view_btn_ = mode_button(QStringLiteral("EditViewBtn"), QStringLiteral("Edit"), edit_panel);

    library_view_panel_ = new QWidget(body);
    library_view_panel_->setObjectName(QStringLiteral("LibraryViewPanel"));
    auto* view_column = new QVBoxLayout(library_view_panel_);
    view_column->setContentsMargins(0, 0, 0, 0);
    view_column->setSpacing(0);
    auto* splitter = new QSplitter(Qt::Horizontal, library_view_panel_);
    splitter->setObjectName(QStringLiteral("Splitter1"));

    aa_panel_ = new QWidget(splitter);
    aa_panel_->setObjectName(QStringLiteral("AAPanel"));
    auto* aa_column = new QVBoxLayout(aa_panel_);
    aa_column->setContentsMargins(0, 0, 0, 0);
    aa_column->setSpacing(0);
    auto* artist_heading = new QPushButton(QStringLiteral("Artist / Album"), aa_panel_);
    artist_heading->setObjectName(QStringLiteral("ArtistHeading"));
    artist_heading->setFlat(true);
    aa_column->addWidget(artist_heading);
    aa_tree_view_ = new AATreeView(pane_, aa_panel_);
    // Besides wrapping the tree, this call stores its up and down buttons in aa_up_btn_ and
    // aa_dn_btn_, which the loop over the held buttons below relies on.
    aa_column->addWidget(ListWithScrollButtons(aa_tree_view_, ScrolledList::ArtistAlbumTree, aa_panel_), 1);

    track_list_panel_ = new QWidget(splitter);
    track_list_panel_->setObjectName(QStringLiteral("TrackListPanel"));
    auto* tl_column = new QVBoxLayout(track_list_panel_);
    tl_column->setContentsMargins(0, 0, 0, 0);
    tl_column->setSpacing(0);
    auto* header_row = new QHBoxLayout;
    track_list_header_ = HeaderLabel(QStringLiteral("TrackListHeader"), track_list_panel_);
    header_row->addWidget(track_list_header_, 1);
    auto* sort_btn = new QPushButton(QStringLiteral("A-Z"), track_list_panel_);
    sort_btn->setObjectName(QStringLiteral("TrackSortBtn"));
    sort_btn->setFixedWidth(40);
    header_row->addWidget(sort_btn);
    tl_column->addLayout(header_row);
    track_list_ = new TrackList(pane_, track_list_panel_);
    tl_column->addWidget(ListWithScrollButtons(track_list_, ScrolledList::TrackList, track_list_panel_), 1);

    play_list_panel_ = frame_->PlayListPanel();

    splitter->addWidget(aa_panel_);
    splitter->addWidget(track_list_panel_);
    // When the window grows, the tree takes the extra width and the track list keeps its own.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    frame_->TrackListPanelWidthChanged = [splitter](int width) {
        // The tree is given at least 100 pixels. With a splitter of 600 and a track list of 250
        // the sizes are 350 and 250; with a splitter of only 200 the total becomes 350, so 100 and
        // 250 are asked for and the splitter scales them to fit.
        const int total = std::max(splitter->width(), width + 100);
        splitter->setSizes({total - width, width});
    };
    view_column->addWidget(splitter, 1);
    frame_->SetSlidersListView(SliderNo::AASlider, aa_tree_view_);
    frame_->SetSlidersListView(SliderNo::TrackSlider, track_list_);
    library_stats_ = HeaderLabel(QStringLiteral("LibraryStats"), library_view_panel_);
    view_column->addWidget(library_stats_);
    column->addWidget(library_view_panel_, 1);
    // A new layout can change the widths of the view bar and the statistics line, and both fit
    // their contents to the width.
    frame_->LayoutChanged = [this] {
        view_bar_widget_->SetupViewBtnPnl();
        ShowLibraryStats();
    };

    LibraryPane::Hooks pane_hooks;
    pane_hooks.CurrentViewCaption = [this] { return view_bar_.CurrentViewCaption(); };
    pane_hooks.FilterSwitchedOff = [this] { ShowLibraryModeButtons(); };
    pane_hooks.OpenArtistAlbumEditor = [this] { launchers_.ShowAAEditForm(); };
    pane_.SetHooks(std::move(pane_hooks));
    // The pressed callback runs while pane_ still has the old view; only then is the new one
    // copied and loaded.
    view_bar_widget_->SetViewSelected([this] {
        if (view_button_pressed_)
            view_button_pressed_();
        pane_.CurrentView = view_bar_.CurrentView();
        LoadView();
    });
    view_bar_widget_->SetFocusTree([this] { aa_tree_view_->setFocus(); });

    caption_editor_ = new TModalTextEdit(this);
    caption_editor_->setObjectName(QStringLiteral("ModalTextEditForm"));
    // The request goes through the window's own EditCaption, so CaptionEditingLocked is read at
    // each edit and may change at run time.
    view_bar_widget_->SetCaptionEditor(
        [this](int left, int width, int top, const QFont& font, const QString& text) {
            return EditCaption(left, width, top, font, text);
        });
    // The four list buttons are null until both ListWithScrollButtons calls have run, so this loop
    // has to stay below them.
    for (HeldButton* button : {view_bar_widget_->ScrollViewsRightBtn(), view_bar_widget_->ScrollViewsLeftBtn(),
                               aa_up_btn_, aa_dn_btn_, tl_up_btn_, tl_dn_btn_})
        SetupHeldButton(button);
    connect(edit_view_btn_, &QPushButton::clicked, this, [this] { EditViewBtnClick(); });
    connect(filter_on_off_btn_, &QPushButton::clicked, this, [this] { FilterOnOffBtnClick(); });
    connect(by_album_artist_btn_, &QPushButton::clicked, this, [this] { ByAlbumArtistBtnClick(); });
    connect(by_track_artist_btn_, &QPushButton::clicked, this, [this] { ByTrackArtistBtnClick(); });
    ShowLibraryModeButtons();

    // The lists are disabled during a drag, while the view bar lies outside library_view_panel_
    // and stays usable as a target. Both lists share these hooks, and the end hook must run for
    // each start, or the pane stays disabled.
    const auto drag_started = [this] {
        library_view_panel_->setEnabled(false);
        view_bar_widget_->EndScrolling();
    };
    const auto drag_ended = [this] { library_view_panel_->setEnabled(true); };
    aa_tree_view_->SetDragHooks(drag_started, drag_ended);
    track_list_->SetDragHooks(drag_started, drag_ended);

    // The tree's selection decides what the track list shows, so the rows and the header above
    // them are renewed together.
    connect(aa_tree_view_, &AATreeView::TrackListChanged, this, [this] {
        track_list_->Redraw();
        WriteTrackListHeader();
    });
    connect(track_list_, &TrackList::TreeChanged, this, [this] { RedrawAATreeView(); });
    // The click is handled in the pane's data first; the tree then has to be reloaded, and the
    // selection scrolled into view again because its row may have moved.
    connect(artist_heading, &QPushButton::clicked, this, [this] {
        pane_.ArtistHeadingClick();
        aa_tree_view_->Reload();
        aa_tree_view_->MakeSelectionVisible();
    });
    connect(sort_btn, &QPushButton::clicked, this, [this] {
        pane_.TrackListHeaderClick();
        RedrawTrackList();
    });
    connect(splitter, &QSplitter::splitterMoved, this, [this] { ShowLibraryStats(); });
}

// Puts a list and the frame's slider panel side by side in a new holder widget and returns the
// holder for the caller's layout. Both are moved from their former parents into the holder, so
// they are hidden, shown and deleted with it.
QWidget* TMainForm::ListWithScrollButtons(QWidget* list, ScrolledList scrolled, QWidget* parent) {
    const bool tree = scrolled == ScrolledList::ArtistAlbumTree;
    const SliderNo slider = tree ? SliderNo::AASlider : SliderNo::TrackSlider;
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    list->setParent(holder);
    row->addWidget(list, 1);
    QWidget* column = frame_->SliderMPnl(slider);
    column->setParent(holder);
    row->addWidget(column);
    HeldButton* up = frame_->ScrollButton(slider, true);
    HeldButton* down = frame_->ScrollButton(slider, false);
    // The step receives only "page"; which list and which direction are fixed here, so a button
    // held down and a single click use the same ScrollListStep.
    up->SetStep([this, scrolled](bool page) { ScrollListStep(scrolled, true, page); });
    down->SetStep([this, scrolled](bool page) { ScrollListStep(scrolled, false, page); });
    (tree ? aa_up_btn_ : tl_up_btn_) = up;
    (tree ? aa_dn_btn_ : tl_dn_btn_) = down;
    return holder;
}

// HeldButtonDown and HeldButtonUp are looked up at the press and the release, not now, so they may
// be set after the window is built. A false result tells the button that nobody took over the
// repeat.
void TMainForm::SetupHeldButton(HeldButton* button) {
    button->SetRepeatHooks(
        [this](int code, int delay, bool page, int interval) {
            if (!HeldButtonDown)
                return false;
            HeldButtonDown(code, delay, page, interval);
            return true;
        },
        [this] {
            if (HeldButtonUp)
                HeldButtonUp();
        });
}

// Another panel may have become the message view in the meantime; it is cleared only while it is
// still this window's own.
TMainForm::~TMainForm() {
    if (TheTempMessages().View() == temp_msg_pnl_) TheTempMessages().SetView(nullptr);
}

void TMainForm::SetListColours(const LibraryListColours& colours) {
    list_colours_ = colours;
    ShowListColours();
}

// Dims a copy and leaves list_colours_ at full brightness. Repeated calls while dimmed therefore
// do not darken the lists further, and undimming needs no reverse calculation.
void TMainForm::ShowListColours() {
    LibraryListColours shown = list_colours_;
    if (frame_->Dimmed()) {
        for (QColor* colour : {&shown.artist, &shown.album, &shown.track})
            *colour = ChangeOneColor(*colour, true);
    }
    aa_tree_view_->SetColours(shown);
    track_list_->SetColours(shown);
}

// Ignoring the event keeps the window open; without a CloseRequested callback the close is
// accepted.
void TMainForm::closeEvent(QCloseEvent* event) {
    if (CloseRequested && !CloseRequested())
        event->ignore();
    else
        QMainWindow::closeEvent(event);
}

bool TMainForm::OpenDatabase() { return db_file_->OpenDatabase(); }

// Loads nothing itself. It must run before the first LoadView, since first_view_button_ is read
// only while the button bar has not been loaded. The current view is read back from the bar so
// that bar and pane hold the same value.
void TMainForm::ApplyLibrarySettings(int current_view, int view_button_pos, bool aa_expanded) {
    view_bar_.SetCurrentView(current_view);
    pane_.CurrentView = view_bar_.CurrentView();
    first_view_button_ = view_button_pos;
    pane_.AAExpanded = aa_expanded;
}

bool TMainForm::LoadView() {
    // Between here and the end of the load the lists' widgets and the pane's data may disagree, so
    // neither list draws until both have been refreshed.
    aa_tree_view_->SetDrawingEnabled(false);
    track_list_->SetDrawingEnabled(false);
    // The result is not needed: it is also false for an open but empty table, and pane_.LoadView()
    // supplies the value returned.
    OpenDatabase();
    // A first view below 0 means the bar has not been filled yet, so this runs at the first load
    // and later loads keep the bar's scroll position.
    if (view_bar_.FirstView() < 0) {
        view_bar_widget_->SetupViewBtnPnl();
        view_bar_.LoadViewButtonBar(first_view_button_);
        view_bar_widget_->Recaption();
    }
    pane_.CurrentView = view_bar_.CurrentView();
    ShowCurrentViewCaption();
    const bool loaded = pane_.LoadView();
    aa_tree_view_->Reload();
    aa_tree_view_->MakeSelectionVisible();
    track_list_->Redraw();
    track_list_->MakeSelectionVisible();
    // Drawing comes back only with an open database; if opening failed, the lists stay switched
    // off.
    aa_tree_view_->SetDrawingEnabled(db_.State().DatabaseOpen);
    track_list_->SetDrawingEnabled(db_.State().DatabaseOpen);
    WriteTrackListHeader();
    ShowLibraryStats();
    return loaded;
}

QString TMainForm::MissingIconFile(int icon_size_setting) const {
    for (const QString& name : {ListIconFileName(icon_size_setting), StateIconFileName(icon_size_setting)}) {
        const QString path = program_folder_ + QLatin1Char('/') + name;
        if (!QFileInfo::exists(path))
            return path;
    }
    return {};
}

// The order matters: fonts, then icons, then the row height measured from both, then the sliders
// that use that height, and the reload last. A missing icon file does not stop the other sizes
// from being applied, and list_icon_size_ holds the requested setting even then.
bool TMainForm::SetupListTextSize(int text_size, int icon_size) {
    list_text_size_ = text_size;
    list_icon_size_ = icon_size;
    const ListTextSizes sizes = ListTextSizesFor(text_size);
    for (QWidget* list : {static_cast<QWidget*>(aa_tree_view_), static_cast<QWidget*>(track_list_),
                          static_cast<QWidget*>(play_list_view_)})
        SetTextSize(list, sizes.list);
    SetTextSize(track_list_header_, sizes.header);
    SetTextSize(findChild<QWidget*>(QStringLiteral("ArtistHeading")), sizes.header);
    SetTextSize(current_view_btn_, sizes.CurrentViewButton());
    SetTextSize(library_stats_, sizes.LibraryStats());
    // Both icon files are checked before anything is loaded, so a set with one file absent leaves
    // the present icons untouched.
    const QString missing = MissingIconFile(icon_size);
    if (missing.isEmpty()) {
        LoadListIcons(icon_size);
    } else {
        // The lists keep the icons they have.
        WriteEventLog(QStringLiteral("Unable to load icons from file ") + missing);
        dialog_.ShowMessageDialog(QStringLiteral("Unable to load icons from file :\r") + missing, MsgAlign::Left,
                                  DialogError, ButtonOk, NoDialogSlot, false);
    }
    frame_->RowHeight = MeasureRowHeight();
    frame_->SetupLibrarySliders();
    frame_->SetupPlayListSliders();
    aa_tree_view_->SetTimeBaseWidth(sizes.time_column);
    track_list_->SetTimeBaseWidth(sizes.time_column);
    if (db_.State().DatabaseOpen)
        LoadView();
    return missing.isEmpty();
}

// With a player panel 150 pixels high, a window of 250 keeps the old row height and one of 251 is
// measured. A track list that reports 0 falls back to the old height as well, though
// RowHeightMeasured is set by then.
int TMainForm::MeasureRowHeight() {
    if (height() <= frame_->PlayerPnl()->height() + 100)
        return RowHeightOrDefault(frame_->RowHeight);
    frame_->RowHeightMeasured = true;
    const int measured = track_list_->RowHeight();
    return measured > 0 ? measured : RowHeightOrDefault(frame_->RowHeight);
}

// Controls are found by object name, so renaming one silently drops it from this list. Disabling a
// panel also disables the controls inside it.
void TMainForm::EnDisKeyBtns(bool enable) {
    for (const char* name : {"PowerBtn", "RemoteBtn", "RepeatBtn", "ShuffleBtn", "XFadeBtn", "PrevBtn", "NextBtn",
                             "PlayBtn", "TrackPosSldr", "PresetControlsPnl", "MinimiseBtn", "ToggleSizeBtn",
                             "TimeSwitchBtn", "CurrentTrackInfoBtn", "OpenMaintPanelBtn", "PlayListBtnGroupPnl",
                             "SLButtonsPnl"})
        for (QWidget* control : findChildren<QWidget*>(QString::fromLatin1(name)))
            control->setEnabled(enable);
}

void TMainForm::LoadHints(bool show_hints, bool show_list_hints) {
    ::LoadHints(*this, program_folder_, show_hints, show_list_hints);
    maint_btns_pnl_->ShowHints(show_hints);
}

// The strip is read completely before either list is touched, so the tree and the track list
// change icons together or not at all.
bool TMainForm::LoadListIcons(int icon_size_setting) {
    const int size = ListIconPixels(icon_size_setting);
    const QString path = program_folder_ + QLatin1Char('/') + ListIconFileName(icon_size_setting);
    const QList<QPixmap> icons = LoadIconStrip(path, size);
    if (icons.isEmpty()) {
        WriteEventLog(QStringLiteral("Unable to load icons from file ") + path);
        return false;
    }
    aa_tree_view_->SetIcons(icons);
    track_list_->SetIcons(icons);
    return true;
}

// A scroll area paints on its viewport, so that is the widget to update. The repaint is queued,
// and several calls in a row cost one paint.
void TMainForm::RedrawAATreeView() { aa_tree_view_->viewport()->update(); }

void TMainForm::RedrawTrackList() { track_list_->Redraw(); }

// The clipped text depends on the label's font and width at this moment, so it has to be written
// again after either changes.
void TMainForm::WriteTrackListHeader() {
    const QFontMetrics metrics(track_list_header_->font());
    const int width = track_list_header_->width();
    track_list_header_->setText(ClipWithDots(pane_.Tracks().Header(), width, width - 10,
                                             [&metrics](const QString& s) { return metrics.horizontalAdvance(s); }));
}

// Ten pixels are kept free: in a label 300 wide a text of 290 is shown and one of 291 is left out.
void TMainForm::ShowLibraryStats() {
    const QString text = pane_.ShowLibraryStats();
    const QFontMetrics metrics(library_stats_->font());
    // Hidden rather than cut when it does not fit.
    library_stats_->setText(metrics.horizontalAdvance(text) > library_stats_->width() - 10 ? QString()
                                                                                          : text);
}

// Most of the work is skipped when the pane reports no change, so the tree is not rebuilt ten
// times a second.
void TMainForm::HighlightTick() {
    if (!pane_.HighlightTick())
        return;
    aa_tree_view_->Reload();
    aa_tree_view_->MakeSelectionVisible();
}

void TMainForm::ShowCurrentViewCaption() { current_view_btn_->setText(view_bar_.CurrentViewCaption()); }

// The release is passed on after the pane has seen it, so the button still pops up normally.
bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == current_view_btn_ && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            pane_.CurrentViewBtnMouseUp(mouse->modifiers() & Qt::ShiftModifier);
    }
    return QMainWindow::eventFilter(watched, event);
}

// The colour is kept as well as shown, so LibraryStatusLED() can report it without asking the
// control. The LED must already have been made.
void TMainForm::SetLibraryStatusLED(QRgb colour) {
    library_led_ = colour;
    library_status_led_->Light(colour);
}

// The leading :: is essential: without it the name would find this method again and recurse
// without end. ClearTempMessage has the same need.
void TMainForm::ShowTempMessage(const QString& text, int seconds, int step, MsgAlign align,
                                QRgb colour) {
    ::ShowTempMessage(text, seconds, step, align, colour);
}

void TMainForm::ClearTempMessage() { ::ClearTempMessage(); }

QString TMainForm::EditCaption(int left, int width, int top, const QFont& font, const QString& text) {
    return ::EditCaption(*caption_editor_, left, width, top, font, text, CaptionEditingLocked);
}

// Stores the names and marks them as changed; the view buttons and the current-view caption follow
// at once, without a reload of the lists.
void TMainForm::RenameViews(const QStringList& names) {
    Database().ViewNames() = names;
    Database().State().ViewNamesChanged = true;
    ShowViewNames();
}

// CategoryNames is replaced before the sort, so after a failure it no longer holds the old lines.
// An empty result then tells the caller that there are no places to map.
QList<int> TMainForm::RenameCategories(const QStringList& lines) {
    CategoryNames = lines;
    try {
        return SortCategories(CategoryNames, Database(), UserFolder());
    } catch (const std::exception& error) {
        WriteEventLog(QString::fromLocal8Bit(error.what()));
        return {};
    }
}

void TMainForm::ShowViewNames() {
    view_bar_widget_->Recaption();
    ShowCurrentViewCaption();
}

void TMainForm::ShowArtistMode() { ShowLibraryModeButtons(); }

// --- Library pane controls ---

void TMainForm::ScrollViewsRight() { view_bar_widget_->ScrollViewsRight(); }

void TMainForm::ScrollViewsLeft() { view_bar_widget_->ScrollViewsLeft(); }

// Lists other than the tree and the track list yield a null view and a false result, which leaves
// the caller to scroll them.
bool TMainForm::ScrollListStep(ScrolledList list, bool up, bool page) {
    LibraryListView* view = list == ScrolledList::ArtistAlbumTree ? static_cast<LibraryListView*>(aa_tree_view_)
                            : list == ScrolledList::TrackList     ? static_cast<LibraryListView*>(track_list_)
                                                                  : nullptr;
    if (!view)
        return false;
    StepScrollBar(*view, up, page);
    return true;
}

HeldButton* TMainForm::ListScrollButton(ScrolledList list, bool up) const {
    switch (list) {
    case ScrolledList::ArtistAlbumTree: return up ? aa_up_btn_ : aa_dn_btn_;
    case ScrolledList::TrackList: return up ? tl_up_btn_ : tl_dn_btn_;
    default: return nullptr;
    }
}

void TMainForm::EditViewBtnClick() {
    // Lives until the method returns, so it also spans the reload.
    BusySlot busy;
    pane_.ViewEditMode = !pane_.ViewEditMode;
    ShowLibraryModeButtons();
    LoadView();
}

// The buttons are set before the reload, so they already show the new filter state while the view
// loads.
void TMainForm::FilterOnOffBtnClick() {
    pane_.Filter().FilterOn = !pane_.Filter().FilterOn;
    ShowLibraryModeButtons();
    LoadView();
}

void TMainForm::ByAlbumArtistBtnClick() { SwitchArtistMode(false); }

void TMainForm::ByTrackArtistBtnClick() { SwitchArtistMode(true); }

// Serves both artist buttons; false selects album artists, true track artists.
void TMainForm::SwitchArtistMode(bool track_artist_mode) {
    // The mode is the database's: it is read with the table.
    if (!db_.State().DatabaseOpen)
        OpenDatabase();
    // The tests run from left to right. The unsaved-edits question is asked only for a real
    // change, and SetTrackArtistMode, which alters the records, comes last. The view reloads only
    // if that succeeds.
    if (db_.State().TrackArtistMode != track_artist_mode && !(TrackSettingsUnsaved && TrackSettingsUnsaved()) &&
        SetTrackArtistMode(db_, track_artist_mode))
        LoadView();
    // Needed even when nothing switched: clicking "Track" in track mode has just unchecked the
    // button, and this checks it again.
    ShowLibraryModeButtons();
}

void TMainForm::ShowLibraryModeButtons() {
    // May be called before the pane is built. edit_view_btn_ is the last of the mode buttons to be
    // made, so once it is set the others exist too.
    if (!edit_view_btn_)
        return;
    edit_view_btn_->setChecked(pane_.ViewEditMode);
    filter_on_off_btn_->setChecked(pane_.Filter().FilterOn);
    by_album_artist_btn_->setChecked(!db_.State().TrackArtistMode);
    by_track_artist_btn_->setChecked(db_.State().TrackArtistMode);
}

// Only repaints; the lists' contents, selection and scroll positions stay as they are.
void TMainForm::RefreshAvailabilityIcons() {
    RedrawAATreeView();
    RedrawTrackList();
    if (RefreshPlayListIcons)
        RefreshPlayListIcons();
}
