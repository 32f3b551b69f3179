/*
 * Builds and runs the skinned window: a player panel on top and, in the same area below it, a
 * library pane and a play list pane of which one shows at a time. The constructor loads the
 * pictures, creates the controls and then watches the whole application's events; eventFilter
 * turns resizes into FormResize and slider updates, and mouse events into skin dragging, edge
 * resizing or window moving, tried in that order. SetWidth picks a layout into layout_, which
 * FormResize and the header code read to place the controls. Skinned sliders stand in for the
 * lists' own scroll bars, which stay hidden but still hold the range and the top row.
 */
#include "mainwindow/skin/SkinnedFrame.h"

#include "library/ui/WidgetHelpers.h"
#include "mainwindow/bitmaplist/TMMBitmapList.h"
#include "mainwindow/skin/DefaultSkin.h"
#include "mainwindow/skin/SkinColors.h"
#include "mainwindow/skin/SkinHeldButton.h"
#include "mainwindow/skin/UpdatesLock.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Both pane headers have this height, and the bodies below them start at it.
constexpr int kHeaderHeight = 26;
constexpr int kSliderWidth = 16;
// This width takes in the separator, the saved list and its slider: 4 + 280 + 16 = 300.
constexpr int kSavedListPanelWidth = 300;
constexpr int kSeparatorWidth = 4;
constexpr int kHeaderButtonWidth = 26;
constexpr int kVisualSlotTop = 11;

ScreenGeometry PrimaryScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen, a 1024 by 768 one is assumed, so the geometry code has sizes to work with.
    if (!screen)
        return {QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768)};
    return {screen->geometry(), screen->availableGeometry()};
}

// Win32 scroll information of a list whose scroll bar counts rows.
ListScrollInfo ScrollInfoOf(QAbstractScrollArea& list) {
    const QScrollBar* bar = list.verticalScrollBar();
    const int page = bar->pageStep();
    // A Qt scroll bar's maximum is the last top row, while the Win32 one is the last row of the
    // list. With 100 rows and a page of 20, Qt holds 80 and this gives 80 + 20 - 1 = 99.
    return {bar->maximum() + page - 1, page, bar->value()};
}

}  // namespace

SkinnedFrame::SkinnedFrame(QMainWindow& window) : QObject(&window), window_(window), skins_(std::make_unique<TMMBitmapList>()) {
    skins_->Compressed = true;
    // The pictures must be loaded before the panels are built, since the build methods take
    // heights and widths from them.
    LoadDefaultSkin(*skins_);
    window_.setWindowFlag(Qt::FramelessWindowHint, true);
    client_ = new QWidget(&window_);
    client_->setObjectName(QStringLiteral("ClientArea"));
    window_.setCentralWidget(client_);
    BuildPlayerPanel();
    BuildLibraryMaster();
    BuildPlaylistMaster();
    // FormResize reads layout_, so it is set before the event filter can call that method. The
    // result is dereferenced without a test: LayoutForWidth has to know the player panel's own
    // width.
    layout_ = *LayoutForWidth(kPlayerPanelWidth, kPlayerPanelWidth + 1);
    // The colours come from the loaded pictures and go to panels and sliders of both panes, so
    // both panes must exist by now.
    SetupVelorandColors();
    // Edges and moving: the mouse events of every control of the window pass here,
    // as do the resizes of the client area and the slider panels.
    qApp->installEventFilter(this);
    // Without tracking, Qt sends moves only while a button is down, and EdgeMouse could not arm an
    // edge under a hovering pointer.
    for (QWidget* tracked : {client_, static_cast<QWidget*>(player_pnl_), static_cast<QWidget*>(library_master_panel_),
                             static_cast<QWidget*>(playlist_master_panel_), static_cast<QWidget*>(library_hdr_pnl_),
                             static_cast<QWidget*>(playlist_hdr_pnl_), library_body_})
        tracked->setMouseTracking(true);
    ShowLibrary();
}

SkinnedFrame::~SkinnedFrame() {
    qApp->removeEventFilter(this);
    // The controls belong to the window and hold a raw pointer to the bitmap list, which is
    // destroyed with this frame. They have to let go of it first.
    DetachSkinControls(&window_);
}

// A screens_ function, when set, replaces the real screen for the whole geometry code.
ScreenGeometry SkinnedFrame::Screens() const { return screens_ ? screens_() : PrimaryScreen(); }

SkinBitmapButton* SkinnedFrame::AddButton(const QString& name, int bitmap, QWidget* parent, int left, int top) {
    auto* button = new SkinBitmapButton(name, parent);
    button->SetBitmapList(skins_.get());
    button->SetBitmapIndex(bitmap);
    button->AutoSize();
    button->move(left, top);
    // The Qt parent owns the button; buttons_ just lets Button() find it by name later.
    buttons_.push_back(button);
    return button;
}

void SkinnedFrame::BuildPlayerPanel() {
    player_pnl_ = new SkinPanelFill(QStringLiteral("PlayerPnl"), client_);
    player_pnl_->SetBitmapList(skins_.get());
    player_pnl_->SetBitmapIndex(SkinBitmapNo::PlayerPnl);
    const QImage picture = player_pnl_->Bitmap();
    // This height matters beyond the panel: it is where the panes begin and the least height
    // SetHeight grants the window. Without a picture it is 150.
    player_pnl_->setGeometry(0, 0, kPlayerPanelWidth, picture.isNull() ? 150 : picture.height());
    player_pnl_->Tag = 1;

    const auto end_piece = [this](const QString& name, int bitmap) {
        auto* piece = new SkinPanelFill(name, player_pnl_);
        piece->SetBitmapList(skins_.get());
        piece->SetBitmapIndex(bitmap);
        const QImage image = piece->Bitmap();
        // The end pieces copy the panel's height, so the panel has to have its geometry before
        // they are made.
        piece->resize(image.isNull() ? 6 : image.width(), player_pnl_->height());
        return piece;
    };
    player_left_pnl_ = end_piece(QStringLiteral("PlayerLeftPnl"), SkinBitmapNo::PlayerLeftPnl);
    player_right_pnl_ = end_piece(QStringLiteral("PlayerRightPnl"), SkinBitmapNo::PlayerRightNarrow);

    // The hidden box is a parking place: SetWidth moves the visuals of a slot here when the layout
    // has no room for that slot.
    toy_box_ = new QWidget(player_pnl_);
    toy_box_->setObjectName(QStringLiteral("ToyBox"));
    toy_box_->hide();
    for (size_t i = 0; i < visual_panels_.size(); ++i) {
        // Object names count from 1 and the array from 0: visual_panels_[0] is "VisualPanel1".
        auto* slot = new SkinPanelFill(QStringLiteral("VisualPanel%1").arg(i + 1), player_pnl_);
        slot->SetBitmapList(skins_.get());
        slot->SetBitmapIndex(SkinBitmapNo::VisualPanel);
        slot->setGeometry(kVisualSlotLeft[i], kVisualSlotTop, kVisualSlotSize, kVisualSlotSize);
        visual_panels_[i] = slot;
    }

    player_display_pnl_ = new SkinPanelFill(QStringLiteral("PlayerDisplayPnl"), player_pnl_);
    player_display_pnl_->SetBitmapList(skins_.get());
    player_display_pnl_->SetBitmapIndex(SkinBitmapNo::PlayerDisplayPnl);
    player_display_pnl_->setGeometry(64, 10, 300, 72);

    minimise_btn_ = AddButton(QStringLiteral("MinimiseBtn"), SkinBitmapNo::MinimiseBtn, player_pnl_, 372, 10);
    toggle_size_btn_ = AddButton(QStringLiteral("ToggleSizeBtn"), SkinBitmapNo::ToggleSizeBtn, player_pnl_, 372, 34);
    AddButton(QStringLiteral("OpenMaintPanelBtn"), SkinBitmapNo::OpenMaintPanelBtn, player_pnl_, 372, 58);
    // The glyph is worked out from full_screen_ when asked for, so SetFullScreen and
    // SetNormalScreen call update() on the button after changing the flag.
    toggle_size_btn_->OnGetGlyphIndex = [this](const SkinBitmapButton&) { return full_screen_ ? 1 : 0; };
    connect(minimise_btn_, &QAbstractButton::clicked, this, [this] { MinimiseBtnClick(); });
    connect(toggle_size_btn_, &QAbstractButton::clicked, this, [this] { ToggleSizeBtnClick(); });
}

SkinnedFrame::ListSlider& SkinnedFrame::MakeSlider(SliderNo no, const QString& prefix, const QString& piece_prefix,
                                                   QWidget* parent) {
    // Takes the first slot that has no outer panel yet. There must be one free, as the index is
    // not checked; and since other methods walk the whole array without a null test, the
    // constructor has to fill every slot before they run.
    ListSlider& s = sliders_[size_t(std::find_if(sliders_.begin(), sliders_.end(),
                                                 [](const ListSlider& each) { return each.outer == nullptr; }) -
                                    sliders_.begin())];
    s.no = no;
    s.outer = new SkinPanel(prefix + QStringLiteral("SliderMPnl"), parent);
    s.outer->setFixedWidth(kSliderWidth);
    s.outer->Tag = 1;
    auto* column = new QVBoxLayout(s.outer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The scroll buttons' codes: 11/12 tree, 13/14 track list, 15/16 play list, 17/18 saved lists.
    const int up_code = no == SliderNo::AASlider ? 11 : 2 * int(no) + 7;
    const QString button_prefix = no == SliderNo::AASlider      ? QStringLiteral("AA")
                                  : no == SliderNo::TrackSlider ? QStringLiteral("TL")
                                  : no == SliderNo::PlayListSlider ? QStringLiteral("PL")
                                                                   : QStringLiteral("SL");
    const auto held = [&](int code, const QString& name, int bitmap) {
        auto* button = new SkinHeldButton(code, name, s.outer);
        button->SetBitmapList(skins_.get());
        button->SetBitmapIndex(bitmap);
        button->setFixedSize(kSliderWidth, kSliderWidth);
        button->Tag2 = code;
        return button;
    };
    const auto piece = [&](const QString& name, int bitmap) {
        auto* p = new SkinPanelFill(name, s.outer);
        p->SetBitmapList(skins_.get());
        p->SetBitmapIndex(bitmap);
        p->setFixedHeight(4);
        return p;
    };
    s.up = held(up_code, button_prefix + QStringLiteral("UpBtn"), SkinBitmapNo::ScrollUp);
    s.top_piece = piece(piece_prefix + QStringLiteral("FT"), SkinBitmapNo::SliderEndTop);
    // The slider is in no layout. eventFilter gives it the panel's full rectangle whenever this
    // panel is resized.
    s.slider_panel = new SkinPanel(prefix + QStringLiteral("SliderPnl"), s.outer);
    s.slider_panel->Tag = 1;
    s.slider = new SkinBitmapSlider(prefix + QStringLiteral("Slider"), s.slider_panel);
    s.slider->SetBitmapList(skins_.get());
    s.slider->SetBitmapIndex(SkinBitmapNo::ListSliderTrack);
    s.slider->SetBitmapThumbIndex(SkinBitmapNo::ListSliderThumb);
    s.slider->Tag2 = int(no);
    s.bottom_piece = piece(piece_prefix + QStringLiteral("FB"), SkinBitmapNo::SliderEndBottom);
    s.down = held(up_code + 1, button_prefix + QStringLiteral("DnBtn"), SkinBitmapNo::ScrollDown);
    // The order of these calls is the order on screen from top to bottom.
    column->addWidget(s.up);
    column->addWidget(s.top_piece);
    // The buttons keep to the ends while the slider hides: the spacer takes the room only then.
    column->addWidget(s.slider_panel, 1000);
    column->addStretch(1);
    column->addWidget(s.bottom_piece);
    column->addWidget(s.down);

    // The handlers keep the slider's number and look the slot up again when they run.
    const SliderNo key = no;
    connect(s.slider, &SkinBitmapSlider::Change, this, [this, key] { VSliderChange(*FindSlider(key)); });
    // While held is set, SyncVSlider leaves the thumb alone, so the list's own scrolling cannot
    // pull it from under the pointer. VSliderMouseUp clears the flag.
    connect(s.slider, &SkinBitmapSlider::MouseDown, this, [this, key](Qt::MouseButton button, Qt::KeyboardModifiers) {
        if (button == Qt::LeftButton || button == Qt::RightButton)
            FindSlider(key)->held = true;
    });
    connect(s.slider, &SkinBitmapSlider::MouseUp, this,
            [this, key](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at, bool thumb_moved) {
                VSliderMouseUp(*FindSlider(key), button, modifiers, at, thumb_moved);
            });
    return s;
}

void SkinnedFrame::BuildLibraryMaster() {
    library_master_panel_ = new SkinPanel(QStringLiteral("LibraryMasterPanel"), client_);
    library_master_panel_->Tag = 1;
    library_hdr_pnl_ = new SkinPanelFill(QStringLiteral("LibraryHdrPnl"), library_master_panel_);
    library_hdr_pnl_->SetBitmapList(skins_.get());
    library_hdr_pnl_->SetBitmapIndex(SkinBitmapNo::LibraryHdrPnl);
    lib_hdr_rt_edge_pnl_ = new SkinPanelFill(QStringLiteral("LibHdrRtEdgePnl"), library_hdr_pnl_);
    lib_hdr_rt_edge_pnl_->SetBitmapList(skins_.get());
    lib_hdr_rt_edge_pnl_->SetBitmapIndex(SkinBitmapNo::LibHdrRtEdgePnl);
    lib_hdr_rt_edge_pnl_->resize(6, kHeaderHeight);
    library_btn_ = AddButton(QStringLiteral("LibraryBtn"), SkinBitmapNo::LibraryBtn, library_hdr_pnl_, 2, 2);
    // The button sits in the library's header, so a click leaves the library. PlaylistBtn in the
    // other header leads back.
    connect(library_btn_, &QAbstractButton::clicked, this, [this] { ShowPlayList(); });
    // These holders get no picture. SetWidth places the sort, filter and edit ones; the view one
    // gets its width there and its position in FormResize.
    const auto plain = [this](const QString& name) {
        auto* panel = new QWidget(library_hdr_pnl_);
        panel->setObjectName(name);
        return panel;
    };
    view_btn_pnl_ = plain(QStringLiteral("ViewBtnPnl"));
    sort_btn_pnl_ = plain(QStringLiteral("SortBtnPnl"));
    filter_btn_pnl_ = plain(QStringLiteral("FilterBtnPnl"));
    edit_btn_pnl_ = plain(QStringLiteral("EditBtnPnl"));
    library_body_ = new QWidget(library_master_panel_);
    library_body_->setObjectName(QStringLiteral("LibraryBody"));
    // Apart from the fixed width, the two library sliders get no geometry from this class;
    // FormResize places just the play list and saved list sliders.
    MakeSlider(SliderNo::AASlider, QStringLiteral("AA"), QStringLiteral("AA"), library_body_);
    MakeSlider(SliderNo::TrackSlider, QStringLiteral("Track"), QStringLiteral("TP"), library_body_);
}

void SkinnedFrame::BuildPlaylistMaster() {
    playlist_master_panel_ = new SkinPanel(QStringLiteral("PlaylistMasterPanel"), client_);
    playlist_master_panel_->Tag = 1;
    playlist_hdr_pnl_ = new SkinPanelFill(QStringLiteral("PlayListHdrPnl"), playlist_master_panel_);
    playlist_hdr_pnl_->SetBitmapList(skins_.get());
    playlist_hdr_pnl_->SetBitmapIndex(SkinBitmapNo::PlayListHdrPnl);
    playlist_btn_ = AddButton(QStringLiteral("PlaylistBtn"), SkinBitmapNo::PlaylistBtn, playlist_hdr_pnl_, 2, 2);
    connect(playlist_btn_, &QAbstractButton::clicked, this, [this] { ShowLibrary(); });

    pl_status_led_ = new SkinLed(QStringLiteral("PLStatusLED"), playlist_hdr_pnl_);
    pl_status_led_->setGeometry(28, 8, 6, 10);
    playlist_btn_group_pnl_ = new QWidget(playlist_hdr_pnl_);
    playlist_btn_group_pnl_->setObjectName(QStringLiteral("PlayListBtnGroupPnl"));
    // Runs along the row: the six buttons start at 0, 26, 52, 78, 104 and 130, and the final 156
    // becomes the width of the group.
    int left = 0;
    for (const auto& [name, bitmap] :
         {std::pair{"PlaySelectedBtn", SkinBitmapNo::PlaySelectedBtn}, std::pair{"PromoteBtn", SkinBitmapNo::PromoteBtn},
          std::pair{"DemoteBtn", SkinBitmapNo::DemoteBtn}, std::pair{"DeleteTrackBtn", SkinBitmapNo::DeleteTrackBtn},
          std::pair{"ClearPlayListBtn", SkinBitmapNo::ClearPlayListBtn}, std::pair{"NoDupsBtn", SkinBitmapNo::NoDupsBtn}}) {
        AddButton(QString::fromLatin1(name), bitmap, playlist_btn_group_pnl_, left, 0);
        left += kHeaderButtonWidth;
    }
    // Button() returns null for an unknown name, so this line has to follow the loop that adds the
    // button.
    Button(QStringLiteral("NoDupsBtn"))->setCheckable(true);
    playlist_btn_group_pnl_->resize(left, 22);

    const auto total = [this](const QString& name, int width) {
        auto* panel = new SkinPanel(name, playlist_hdr_pnl_);
        panel->resize(width, 20);
        panel->Tag = 1;
        QFont font(QStringLiteral("Arial"));
        // A pixel size keeps the text fitted to these 20 pixel high panels whatever the screen's
        // resolution per inch.
        font.setPixelSize(11);
        font.setBold(true);
        panel->setFont(font);
        return panel;
    };
    pl_total_tracks_pnl_ = total(QStringLiteral("PLTotalTracksPnl"), 52);
    pl_total_time_pnl_ = total(QStringLiteral("PLTotalTimePnl"), 70);

    playlist_sep_pnl_ = new SkinPanel(QStringLiteral("PlaylistSepPnl"), playlist_master_panel_);
    AsSkinControl(playlist_sep_pnl_)->Tag = 1;
    save_btn_pnl_ = new QWidget(playlist_hdr_pnl_);
    save_btn_pnl_->setObjectName(QStringLiteral("SaveBtnPnl"));
    AddButton(QStringLiteral("SaveBtn"), SkinBitmapNo::SaveBtn, save_btn_pnl_, 0, 0);
    save_btn_pnl_->resize(kHeaderButtonWidth, 22);
    save_name_pnl_ = total(QStringLiteral("SaveNamePnl"), 125);
    sl_buttons_pnl_ = new QWidget(playlist_hdr_pnl_);
    sl_buttons_pnl_->setObjectName(QStringLiteral("SLButtonsPnl"));
    // Starts again for the second group: buttons at 0, 26 and 52, group width 78.
    left = 0;
    for (const auto& [name, bitmap] : {std::pair{"LoadBtn", SkinBitmapNo::LoadBtn},
                                       std::pair{"AddToBtn", SkinBitmapNo::AddToBtn},
                                       std::pair{"DeleteBtn", SkinBitmapNo::DeleteBtn}}) {
        AddButton(QString::fromLatin1(name), bitmap, sl_buttons_pnl_, left, 0);
        left += kHeaderButtonWidth;
    }
    sl_buttons_pnl_->resize(left, 22);

    play_list_panel_ = new QWidget(playlist_master_panel_);
    play_list_panel_->setObjectName(QStringLiteral("PlayListPanel"));
    // The two columns stay empty here. A list added to one fills its panel to the edges, because
    // the margins are zero; SetSlidersListView then ties the list to its slider.
    auto* column = new QVBoxLayout(play_list_panel_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    saved_list_pnl_ = new QWidget(playlist_master_panel_);
    saved_list_pnl_->setObjectName(QStringLiteral("SavedListPnl"));
    auto* saved_column = new QVBoxLayout(saved_list_pnl_);
    saved_column->setContentsMargins(0, 0, 0, 0);
    MakeSlider(SliderNo::PlayListSlider, QStringLiteral("PlayList"), QStringLiteral("PL"), playlist_master_panel_);
    MakeSlider(SliderNo::SavedListSlider, QStringLiteral("SavedList"), QStringLiteral("SL"), playlist_master_panel_);
}

// Searches in the order of creation and returns the first match, or null when no button has the
// name.
SkinBitmapButton* SkinnedFrame::Button(const QString& name) const {
    for (SkinBitmapButton* button : buttons_)
        if (button->objectName() == name)
            return button;
    return nullptr;
}

HeldButton* SkinnedFrame::ScrollButton(SliderNo slider, bool up) const {
    const ListSlider* s = FindSlider(slider);
    return s ? (up ? s->up : s->down) : nullptr;
}

SkinnedFrame::ListSlider* SkinnedFrame::FindSlider(SliderNo no) {
    // A slot that MakeSlider has not filled still carries some number, so the outer panel is
    // tested before the number is trusted.
    for (ListSlider& s : sliders_)
        if (s.outer && s.no == no)
            return &s;
    return nullptr;
}

const SkinnedFrame::ListSlider* SkinnedFrame::FindSlider(SliderNo no) const {
    // The cast lets both overloads share one search; the search itself changes nothing.
    return const_cast<SkinnedFrame*>(this)->FindSlider(no);
}

// --- Geometry ---

void SkinnedFrame::FormResize() {
    // Places the controls for the window's present size and for layout_, without changing the
    // window itself. It runs from eventFilter when the client area is resized and directly from
    // the methods that change the size.
    const int width = window_.width();
    const int height = window_.height();
    const int player_height = player_pnl_->height();
    player_pnl_->move(layout_.player_left, 0);
    // The end pieces are children of the panel, so its offset is taken out again to pin them to
    // the window's edges. With player_left -50, a window 700 wide and a right piece 20 wide, they
    // go to 50 and 730 in the panel, which is 0 and 680 in the window.
    player_left_pnl_->move(-layout_.player_left, 0);
    player_right_pnl_->move(width - layout_.player_left - player_right_pnl_->width(), 0);
    // The height stops at 0 when the window is lower than the player panel.
    const QRect below(0, player_height, width, std::max(0, height - player_height));
    for (SkinPanel* master : {library_master_panel_, playlist_master_panel_})
        master->setGeometry(below);

    // The library: header over the lists.
    library_hdr_pnl_->setGeometry(0, 0, width, kHeaderHeight);
    lib_hdr_rt_edge_pnl_->move(width - lib_hdr_rt_edge_pnl_->width(), 0);
    // Ends one pixel before the right edge piece. SetWidth computes the same left edge to find
    // where the edit panel must stop, so the two formulas have to agree.
    view_btn_pnl_->setGeometry(width - view_btn_pnl_->width() - lib_hdr_rt_edge_pnl_->width() - 1, 1,
                               view_btn_pnl_->width(), kHeaderHeight - 2);
    library_body_->setGeometry(0, kHeaderHeight, width, std::max(0, below.height() - kHeaderHeight));

    // The play list, the separator and the saved lists, each with its slider at its right.
    const int body_height = std::max(0, below.height() - kHeaderHeight);
    // For a window 1000 wide the separator is at 700: the play list takes 0 to 684, its slider 684
    // to 700, the separator 700 to 704, the saved list 704 to 984 and its slider 984 to 1000.
    // Below 300 the separator stays at 0 and the play list has no width left.
    const int separator = std::max(0, width - kSavedListPanelWidth);
    playlist_hdr_pnl_->setGeometry(0, 0, width, kHeaderHeight);
    play_list_panel_->setGeometry(0, kHeaderHeight, std::max(0, separator - kSliderWidth), body_height);
    FindSlider(SliderNo::PlayListSlider)->outer->setGeometry(separator - kSliderWidth, kHeaderHeight, kSliderWidth,
                                                             body_height);
    playlist_sep_pnl_->setGeometry(separator, kHeaderHeight, kSeparatorWidth, body_height);
    const int saved_left = separator + kSeparatorWidth;
    saved_list_pnl_->setGeometry(saved_left, kHeaderHeight, std::max(0, width - saved_left - kSliderWidth),
                                 body_height);
    FindSlider(SliderNo::SavedListSlider)->outer->setGeometry(width - kSliderWidth, kHeaderHeight, kSliderWidth,
                                                              body_height);
    // The save controls hang on the separator by fixed offsets, so they travel with the saved
    // lists when the width changes.
    save_btn_pnl_->move(separator + kSaveControlsOffset[0], 2);
    save_name_pnl_->move(separator + kSaveControlsOffset[1], 3);
    sl_buttons_pnl_->move(separator + kSaveControlsOffset[2], 2);
    AdjustPlayListHeader();
}

void SkinnedFrame::SetWidth(int width) {
    // With a fixed width nothing happens here, not even the callbacks; a caller that also needs
    // another height must call SetHeight itself.
    if (!AllowWidthChange)
        return;
    UpdatesLock lock(window_);
    const ScreenGeometry geometry = Screens();
    // A width other than the screen's ends full screen. The screen's own width does not start it;
    // that is up to SetFullScreen.
    if (width != geometry.screen.width())
        full_screen_ = false;
    // When no layout fits, the old one stays and the window keeps its width, but the placing and
    // the callback below still run.
    if (const std::optional<WidthLayout> layout = LayoutForWidth(width, geometry.screen.width())) {
        // Set before the window is resized, because that resize can come back through eventFilter
        // to FormResize, which must find the new layout.
        layout_ = *layout;
        player_right_pnl_->SetBitmapIndex(layout_.right_bitmap);
        // The right end has a different picture in different layouts. Its width has to be updated
        // before FormResize, which places it by its width.
        const QImage right = player_right_pnl_->Bitmap();
        if (!right.isNull())
            player_right_pnl_->resize(right.width(), player_pnl_->height());
        // In full screen NormalWidth keeps the earlier width, the one SetNormalScreen goes back
        // to.
        if (!full_screen_)
            NormalWidth = layout_.normal_width;
        // The window takes the layout's own width, which need not be the width that was asked for.
        window_.resize(layout_.normal_width, window_.height());
        for (int slot = 0; slot < int(visual_panels_.size()); ++slot) {
            SkinPanelFill* panel = visual_panels_[size_t(slot)];
            const bool shown = slot < layout_.visual_slots;
            if (!shown) {
                // The visuals of a hidden slot wait in the toy box.
                for (QWidget* child : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                    // The loop walks a list of its own, so changing parents does not disturb it.
                    // Qt hides a widget when its parent changes, and nothing here brings the
                    // visuals back when the slot returns.
                    child->setParent(toy_box_);
                }
            }
            panel->setVisible(shown);
        }
        view_btn_pnl_->resize(layout_.view_btn_width, view_btn_pnl_->height());
        const std::array<QWidget*, 3> panels{sort_btn_pnl_, filter_btn_pnl_, edit_btn_pnl_};
        const int view_left = layout_.normal_width - layout_.view_btn_width - lib_hdr_rt_edge_pnl_->width() - 1;
        for (size_t i = 0; i < panels.size(); ++i) {
            // A button panel reaches to 2 pixels before its right neighbour, and the last one to 2
            // pixels before the view buttons. Left edges of 100 and 200 give the first a width of
            // 98.
            const int next = i + 1 < panels.size() ? layout_.button_panel_left[i + 1] : view_left;
            panels[i]->setGeometry(layout_.button_panel_left[i], 2, std::max(0, next - layout_.button_panel_left[i] - 2),
                                   kHeaderHeight - 4);
        }
        // Setting the same width again applies the new layout's limit and tells the owner. A width
        // that was cut stays cut when a wider layout follows, because the cut value is what was
        // stored.
        SetTrackListPanelWidth(TrackListPanelWidth());
    }
    FormResize();
    if (LayoutChanged)
        LayoutChanged();
    // This comes last, as the final width decides how far left the window has to stand.
    const int left = KeepOnScreenLeft(window_.x(), window_.width(), geometry.screen);
    if (left != window_.x())
        window_.move(left, window_.y());
}

void SkinnedFrame::SetHeight(int height) {
    const ScreenGeometry geometry = Screens();
    // As with the width, a height other than the screen's ends full screen.
    if (height != geometry.screen.height())
        full_screen_ = false;
    const QRect& work = geometry.work_area;
    // A window above the screen's top is brought down first, because the room left below is
    // counted from its top. With a work area ending at 1040 and the top at 200, a wish for 900
    // becomes 840. Where even the player panel does not fit, the panel's height wins.
    const int top = std::max(0, window_.y());
    if (top != window_.y())
        window_.move(window_.x(), top);
    // Never below the player, as when the edge is dragged: a stored height of a pixel or
    // two would leave nothing to use.
    height = std::max(player_pnl_->height(), std::min(height, work.y() + work.height() - top));
    // Stores the limited height, not the one asked for.
    NormalHeight = height;
    window_.resize(window_.width(), height);
    // Called directly because Qt holds back the resize events of a hidden window until it is
    // shown.
    FormResize();
    // A new height changes how many rows the lists show, so the sliders of both panes are set up
    // again, the hidden pane's too.
    SetupLibrarySliders();
    SetupPlayListSliders();
}

void SkinnedFrame::WidthBtnClick() {
    // Full screen is left first, so the step starts from the normal width and the restored height
    // and position.
    if (full_screen_)
        SetNormalScreen();
    const WidthStep step = NextWidthStep(NormalWidth, Screens().screen.width());
    SetWidth(step.width);
    // TLPanelWidth keeps the width as wished, while SetTrackListPanelWidth may cut it. It runs
    // after SetWidth so that the new layout's limit applies.
    TLPanelWidth = step.track_list_panel;
    SetTrackListPanelWidth(step.track_list_panel);
}

void SkinnedFrame::ToggleSizeBtnClick() {
    // In a skin of fixed width that names a follower, the button changes the skin instead of the
    // size.
    if (!NextSkinFileName.isEmpty() && !AllowWidthChange) {
        GetNextSkin();
        return;
    }
    if (full_screen_) {
        SetNormalScreen();
    } else {
        // The bounds are saved here, before SetFullScreen overwrites them. A caller that goes to
        // full screen directly has to fill these fields itself.
        NormalLeft = window_.x();
        NormalTop = window_.y();
        NormalWidth = window_.width();
        NormalHeight = window_.height();
        SetFullScreen();
    }
    SetupLibrarySliders();
    SetupPlayListSliders();
    toggle_size_btn_->update();
}

void SkinnedFrame::SetFullScreen() {
    const ScreenGeometry geometry = Screens();
    // A window of fixed width that is narrower than the screen cannot fill it, so it stays as it
    // is.
    if (!AllowWidthChange && window_.width() < geometry.screen.width())
        return;
    UpdatesLock lock(window_);
    // Set before SetWidth, so that NormalWidth is not overwritten by the screen's width. It is set
    // again after the call, which can clear the flag and also runs the LayoutChanged callback.
    full_screen_ = true;
    SetWidth(geometry.screen.width());
    full_screen_ = true;
    // The bounds use the width the window really got, as the chosen layout may differ from the
    // screen's width.
    window_.setGeometry(FullScreenBounds(geometry, window_.width()));
    FormResize();
    // Full screen has its own width for the track list panel; TLPanelWidth waits for the return.
    SetTrackListPanelWidth(FSTLPanelWidth);
    toggle_size_btn_->update();
}

void SkinnedFrame::SetNormalScreen() {
    UpdatesLock lock(window_);
    // Cleared first, because SetWidth and AdjustPlayListHeader read the flag to choose between the
    // normal and the screen width.
    full_screen_ = false;
    // One pixel short on purpose of the final height: for 600 the window goes to 599 here, so the
    // resize to 600 in SetHeight is a real change. The width stays for now, and SetWidth restores
    // it if the skin allows that.
    window_.setGeometry(NormalLeft, NormalTop, window_.width(), std::max(1, NormalHeight - 1));
    // The height is copied before SetWidth, whose callback could reach NormalHeight.
    const int height = NormalHeight;
    SetWidth(NormalWidth);
    SetHeight(height);
    SetTrackListPanelWidth(TLPanelWidth);
    toggle_size_btn_->update();
}

void SkinnedFrame::SetCenter() {
    // Centres on the whole screen, not the work area, and stores the result as the normal
    // position.
    const QPoint centre = CentreOf(Screens().screen, window_.width(), window_.height());
    window_.move(centre);
    NormalLeft = centre.x();
    NormalTop = centre.y();
}

void SkinnedFrame::SetMainFormBounds(int left, int top, int width, int height) {
    // Sets the bounds as given: no layout is picked, no limit applies and the Normal values stay
    // as they were.
    window_.setGeometry(left, top, width, height);
}

void SkinnedFrame::MinimiseBtnClick() { window_.showMinimized(); }

void SkinnedFrame::AdjustPlayListHeader() {
    if (!AllowWidthChange)
        return;
    // In full screen NormalWidth still holds the earlier width, so the screen's width is used
    // instead.
    const int width = full_screen_ ? Screens().screen.width() : NormalWidth;
    const PlayListHeaderLayout header = PlayListHeaderFor(width);
    playlist_btn_group_pnl_->move(header.group_left, 2);
    pl_total_tracks_pnl_->move(header.tracks_left, 3);
    pl_total_time_pnl_->move(header.time_left, 3);
    pl_total_tracks_pnl_->setVisible(header.totals_shown);
    pl_total_time_pnl_->setVisible(header.totals_shown);
}

void SkinnedFrame::GetNextSkin() {
    if (LoadNextSkin)
        LoadNextSkin(NextSkinFileName);
}

// Cuts the wish to the layout's largest width and keeps the result: with a limit of 300, asking
// for 400 stores 300 and reports 300 to the owner. There is no lower limit.
void SkinnedFrame::SetTrackListPanelWidth(int width) {
    // The library pane's splitter holds the track list panel; its owner sizes it.
    track_list_panel_width_ = std::min(width, layout_.track_list_max);
    if (TrackListPanelWidthChanged)
        TrackListPanelWidthChanged(track_list_panel_width_);
}

int SkinnedFrame::TrackListPanelWidth() const { return track_list_panel_width_; }

// --- Panes ---

void SkinnedFrame::ShowPlayList() {
    // A window that is not yet visible is not activated, so the panes can be prepared before the
    // first show.
    if (!window_.isActiveWindow() && window_.isVisible())
        window_.activateWindow();
    play_list_in_front_ = true;
    playlist_master_panel_->show();
    playlist_master_panel_->raise();
    library_master_panel_->hide();
    // The focus moves to the play list unless that list or the saved lists already have it.
    if (QAbstractScrollArea* list = GetSlidersListView(SliderNo::PlayListSlider)) {
        QAbstractScrollArea* saved = GetSlidersListView(SliderNo::SavedListSlider);
        if (!list->hasFocus() && !(saved && saved->hasFocus()))
            list->setFocus();
        // The first row becomes current only when there are rows and nothing is selected, so an
        // existing selection survives the change of pane.
        if (auto* view = qobject_cast<QAbstractItemView*>(list); view && view->model() &&
                                                                  view->model()->rowCount() > 0 &&
                                                                  !view->selectionModel()->hasSelection())
            view->setCurrentIndex(view->model()->index(0, 0));
    }
    SetupPlayListSliders();
}

void SkinnedFrame::ShowLibrary() {
    if (!window_.isActiveWindow() && window_.isVisible())
        window_.activateWindow();
    // Qt calls the panel visible only once its window is shown, so the call in the constructor
    // counts as a real change. A repeated call with the library in front returns below and leaves
    // focus and sliders alone.
    const bool was_in_front = !play_list_in_front_ && library_master_panel_->isVisible();
    play_list_in_front_ = false;
    library_master_panel_->show();
    library_master_panel_->raise();
    playlist_master_panel_->hide();
    if (was_in_front)
        return;
    QAbstractScrollArea* tree = GetSlidersListView(SliderNo::AASlider);
    QAbstractScrollArea* tracks = GetSlidersListView(SliderNo::TrackSlider);
    // Focus in the track list is respected as well; otherwise the tree gets it.
    if (tree && !tree->hasFocus() && !(tracks && tracks->hasFocus()))
        tree->setFocus();
    SetupLibrarySliders();
}

// --- Colours ---

void SkinnedFrame::AppActivated() { ChangeColor(false); }

void SkinnedFrame::AppDeActivated() { ChangeColor(true); }

void SkinnedFrame::ChangeColor(bool dim) {
    // The change starts from the present font colour, so a second call with the same value would
    // work on a colour already changed.
    if (dim == dimmed_)
        return;
    dimmed_ = dim;
    for (SkinPanel* total : {pl_total_tracks_pnl_, pl_total_time_pnl_})
        total->SetFontColor(ChangeOneColor(total->FontColor(), dim));
    // Other parts of the window register here and recolour themselves on the same switch.
    for (const auto& user : colour_users_)
        user(dim);
}

// Reads the parent's picture at the control's top left corner, whose position is already in the
// parent's coordinates. The answer is black when the parent is not skinned.
QColor SkinnedFrame::PixelBehindControl(QWidget* control) const {
    QWidget* parent = control ? control->parentWidget() : nullptr;
    SkinControl* skinned = AsSkinControl(parent);
    if (!skinned)
        return QColor(Qt::black);
    return PixelOf(skinned->Bitmap(), control->x(), control->y());
}

void SkinnedFrame::SetupVelorandColors() {
    // The text colour is derived from a pixel of this button's picture. The count is tested
    // because a skin's list may be too short to hold it.
    const QImage previous = skins_->Count() > SkinBitmapNo::PrevBtn ? skins_->GetBitmap(SkinBitmapNo::PrevBtn).Image()
                                                                    : QImage();
    skin_font_colour_ = SkinTextColour(PixelOf(previous, 10, 10));
    const QColor window_colour = PixelOf(player_pnl_->Bitmap(), 8, 8);
    QPalette palette = window_.palette();
    palette.setColor(QPalette::Window, window_colour);
    window_.setPalette(palette);
    // Has to follow the lines above, as it hands out skin_font_colour_.
    ApplyPanelColours();
}

void SkinnedFrame::ApplyPanelColours() {
    // The panel, light and shadow colours come from the library header's picture and serve both
    // panes.
    const HeaderColours header = HeaderColoursOf(library_hdr_pnl_->Bitmap());
    library_master_panel_->SetColor(header.panel);
    playlist_master_panel_->SetColor(header.panel);
    AsSkinControl(playlist_sep_pnl_)->SetColor(header.panel);
    for (ListSlider& s : sliders_) {
        s.outer->SetColor(header.panel);
        s.slider_panel->SetColor(header.panel);
    }
    for (SkinPanel* panel : {pl_total_tracks_pnl_, pl_total_time_pnl_, save_name_pnl_}) {
        panel->SetColor(header.panel);
        panel->SetBevel(SkinPanel::Bevel::Lowered, header.light, header.shadow);
        // A skin applied while the application is inactive gets its text dimmed at once, in step
        // with dimmed_, so that the next activation has something to undo.
        panel->SetFontColor(dimmed_ ? ChangeOneColor(skin_font_colour_, true) : skin_font_colour_);
    }
}

// --- Skinned list scroll bars ---

void SkinnedFrame::SetSlidersListView(SliderNo no, QAbstractScrollArea* list) {
    ListSlider* s = FindSlider(no);
    if (!s)
        return;
    // The old list's scroll bar must stop driving this slider before another list takes its place.
    if (s->list)
        disconnect(s->list->verticalScrollBar(), nullptr, this, nullptr);
    s->list = list;
    // The value -2 marks the range as unknown. It cannot match a real one, since even no list at
    // all gives a maximum of -1, so the next setup runs in full.
    s->kept_max = s->kept_page = -2;
    if (!list) {
        SetupVSlider(no, true);
        return;
    }
    // Hides Qt's own bar, which goes on counting rows and sending the signals connected below.
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Moves over a list arrive at its viewport; with tracking they reach EdgeMouse even when no
    // button is down.
    list->viewport()->setMouseTracking(true);
    // A new value just moves the thumb, while a new range goes through the full setup, which can
    // also show or hide the slider.
    connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, no] { SyncVSlider(no); });
    connect(list->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this, no] { SetupVSlider(no, false); });
    SetupVSlider(no, true);
}

// Null when the slider is not built or has no list at present.
QAbstractScrollArea* SkinnedFrame::GetSlidersListView(SliderNo no) const {
    const ListSlider* s = FindSlider(no);
    return s ? s->list.data() : nullptr;
}

SkinBitmapSlider* SkinnedFrame::Slider(SliderNo no) const {
    const ListSlider* s = FindSlider(no);
    return s ? s->slider : nullptr;
}

QWidget* SkinnedFrame::SliderMPnl(SliderNo no) const {
    const ListSlider* s = FindSlider(no);
    return s ? s->outer : nullptr;
}

void SkinnedFrame::SetupVSlider(SliderNo no, bool forget) {
    ListSlider* s = FindSlider(no);
    if (!s)
        return;
    if (forget)
        s->kept_max = s->kept_page = -2;
    // No list counts as an empty one: maximum -1, page 1, position 0.
    const ListScrollInfo info = s->list ? ScrollInfoOf(*s->list) : ListScrollInfo{-1, 1, 0};
    // An unchanged range ends the work here; a changed top row alone is the business of
    // SyncVSlider. The page is kept as at least 1, so a page of 0 does not match and is set up
    // anew.
    if (info.maximum == s->kept_max && info.page == s->kept_page)
        return;
    s->kept_max = info.maximum;
    s->kept_page = std::max(1, info.page);
    const SliderSetup setup = SetupSlider(info, RowHeight);
    // Hides the track with its two end pieces when there is nothing to scroll. The up and down
    // buttons stay visible.
    for (QWidget* part : {static_cast<QWidget*>(s->slider_panel), static_cast<QWidget*>(s->top_piece),
                          static_cast<QWidget*>(s->bottom_piece)})
        part->setVisible(setup.shown);
    if (!setup.shown)
        return;
    s->outer->update();
    // Setting the maximum or position can raise Change. With moving set, VSliderChange ignores it
    // and does not scroll the list in return.
    s->moving = true;
    s->slider->SetMax(setup.max);
    s->slider->SetPosition(setup.position);
    s->moving = false;
    // Tag holds the list's top row as the slider last knew it. VSliderChange and SyncVSlider
    // compare rows with it.
    s->slider->Tag = setup.tag;
    SyncVSlider(no);
}

void SkinnedFrame::SyncVSlider(SliderNo no) {
    ListSlider* s = FindSlider(no);
    // While the user holds the slider it leads and the list follows, so nothing is copied back
    // until the release.
    if (!s || !s->list || s->held)
        return;
    const int row = s->list->verticalScrollBar()->value();
    const int position = SliderPosition(row, RowHeight);
    // Position and row are compared separately, because the slider counts in its own units and Tag
    // must hold the exact row even when the thumb need not move.
    if (position != s->slider->Position() || row != s->slider->Tag) {
        s->moving = true;
        s->slider->SetPosition(position);
        s->moving = false;
        s->slider->Tag = row;
    }
}

void SkinnedFrame::VSliderChange(ListSlider& s) {
    // Changes made by SetupVSlider and SyncVSlider themselves stop here.
    if (s.moving || !s.list)
        return;
    const int row = SliderRow(s.slider->Position(), RowHeight);
    // The list is scrolled only when the thumb has reached another row, not for steps within the
    // same one.
    if (row != s.slider->Tag)
        s.list->verticalScrollBar()->setValue(row);
    s.slider->Tag = row;
}

void SkinnedFrame::ScrollList(ListSlider& s, bool up, bool page) {
    if (s.list)
        StepScrollBar(*s.list, up, page);
}

void SkinnedFrame::VSliderMouseUp(ListSlider& s, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at,
                                  bool thumb_moved) {
    // Cleared first, since SyncVSlider does nothing while it is set.
    s.held = false;
    // After a drag the list has already followed, and other buttons do not scroll; the thumb is
    // just brought in line with the list's row.
    if ((button != Qt::LeftButton && button != Qt::RightButton) || thumb_moved) {
        SyncVSlider(s.no);
        return;
    }
    // A click above the thumb's centre scrolls up, otherwise down; the right button or Shift makes
    // it a page instead of a line.
    const bool up = at.y() < s.slider->ThumbRect().center().y();
    const bool page = button == Qt::RightButton || modifiers.testFlag(Qt::ShiftModifier);
    ScrollList(s, up, page);
    // The thumb has to reach its new place before its rectangle is read. The pointer then goes 12
    // pixels past the centre on the side of travel, so the next click scrolls the same way.
    SyncVSlider(s.no);
    // SetVSliderPos: the pointer follows the thumb, so repeated clicks keep paging.
    const QPoint centre = s.slider->ThumbRect().center() + QPoint(0, up ? -12 : 12);
    if (s.slider->isVisible())
        QCursor::setPos(s.slider->mapToGlobal(centre));
}

void SkinnedFrame::SetupLibrarySliders() {
    SetupVSlider(SliderNo::AASlider, false);
    SetupVSlider(SliderNo::TrackSlider, false);
}

void SkinnedFrame::SetupPlayListSliders() {
    SetupVSlider(SliderNo::PlayListSlider, false);
    SetupVSlider(SliderNo::SavedListSlider, false);
}

void SkinnedFrame::RefreshSliders() {
    for (ListSlider& s : sliders_)
        s.slider->update();
}

// --- Mouse: moving by the player panel, resizing at the edges ---

bool SkinnedFrame::eventFilter(QObject* watched, QEvent* event) {
    // The filter sits on the application, so events of foreign objects pass here too; resizes are
    // sorted out by comparing pointers. They are not swallowed, as the controls need them as well.
    if (event->type() == QEvent::Resize) {
        for (ListSlider& s : sliders_) {
            if (watched == s.slider_panel) {
                // The slider is fitted to its panel first, then its position is checked against
                // the list's row.
                s.slider->setGeometry(s.slider_panel->rect());
                SyncVSlider(s.no);
            } else if (watched == s.outer) {
                SetupVSlider(s.no, false);
            }
        }
        if (watched == client_)
            FormResize();
        if (watched == player_display_pnl_)
            PlayerDisplayPnlResize();
        return false;
    }
    const bool mouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
                       event->type() == QEvent::MouseButtonRelease;
    if (!mouse)
        return false;
    // Mouse events also come for objects that are not widgets and for other windows such as
    // dialogs; those pass untouched.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != &window_)
        return false;
    // The order is a priority: dragging a skin control, then the window's edges, then moving the
    // window. At the border of the player panel a press on an armed edge therefore resizes.
    if (SkinObjectMouseMove(widget, event))
        return true;
    if (EdgeMouse(event))
        return true;
    if (watched == player_pnl_ || watched == player_display_pnl_ || watched == player_left_pnl_ ||
        watched == player_right_pnl_)
        return PlayerPanelMouse(event);
    return false;
}

void SkinnedFrame::PlayerDisplayPnlResize() {
    // These panels share the display's full area. A name without a direct child in the display is
    // skipped.
    for (const char* name : {"TitlePnl", "TempMsgPnl", "NormInfoPnl", "SetTrackEndsPnl"})
        if (auto* panel = player_display_pnl_->findChild<QWidget*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly))
            panel->setGeometry(player_display_pnl_->rect());
}

QWidget* SkinnedFrame::SkinDragTarget(QWidget* widget) const {
    // Parts of a display move their whole display.
    static const std::pair<const char*, const char*> moves_container[] = {
        {"ArtistMarquee", "PlayerDisplayPnl"}, {"AlbumMarquee", "PlayerDisplayPnl"},
        {"TrackMarquee", "PlayerDisplayPnl"},  {"ModeDisplay", "SmallDisplayPnl"},
        {"LAudioLevelGuage", "GuagePnl"},      {"RAudioLevelGuage", "GuagePnl"},
        {"sslLED", "PlayingTimePnl"},          {"sshLED", "PlayingTimePnl"},
        {"mmlLED", "PlayingTimePnl"},          {"mmhLED", "PlayingTimePnl"},
        {"MinusLED", "PlayingTimePnl"},        {"ColonLED", "PlayingTimePnl"},
        {"ShortMsg_Ready", "ShortMsgPnl"},     {"ShortMsgCacheBusy", "ShortMsgPnl"},
        {"ShortMsgFOPnl", "ShortMsgPnl"},      {"ShortMsgPLPnl", "ShortMsgPnl"},
        {"ShortMsgPTPnl", "ShortMsgPnl"},      {"ShortMsgTestPlay", "ShortMsgPnl"},
        {"ShortMsgTracklist", "ShortMsgPnl"},
    };
    // The spectrum moves the panel it sits in.
    const QString name = widget->objectName();
    if (name == QLatin1String("Spectrum"))
        return widget->parentWidget();
    // A listed part looks up its parents for its container. When none has that name, it falls
    // through to the general rule below.
    for (const auto& [part, container] : moves_container) {
        if (name == QLatin1String(part)) {
            for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
                if (up->objectName() == QLatin1String(container))
                    return up;
        }
    }
    // Any other skinned control moves itself; the window's panes and the player panel stay.
    if (!AsSkinControl(widget) || widget->parentWidget() == client_ || widget == client_)
        return nullptr;
    return widget;
}

bool SkinnedFrame::SkinObjectMouseMove(QWidget* widget, QEvent* event) {
    if (event->type() != QEvent::MouseMove)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint global = mouse->globalPosition().toPoint();
    const Qt::KeyboardModifiers keys = mouse->modifiers();
    // Ctrl, Shift and the right button together drag a control of the skin about.
    if ((mouse->buttons() & Qt::RightButton) && keys.testFlag(Qt::ControlModifier) && keys.testFlag(Qt::ShiftModifier)) {
        // The first move picks the target and later ones keep it, so a fast pointer that leaves
        // the control does not switch to another.
        QWidget* target = skin_drag_target_ ? skin_drag_target_.data() : SkinDragTarget(widget);
        if (target) {
            if (!skin_drag_target_) {
                skin_drag_target_ = target;
                drag_point_ = global;
            }
            // Works with screen coordinates, because the control's own shift as it moves. On the
            // first move drag_point_ equals the pointer, so the step is 0.
            target->move(target->pos() + (global - drag_point_));
            drag_point_ = global;
            return true;
        }
    }
    // There is no handling of the release: the first move without the full combination ends the
    // drag.
    skin_drag_target_ = nullptr;
    drag_point_ = global;
    return false;
}

bool SkinnedFrame::PlayerPanelMouse(QEvent* event) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (QWidget* focus = QApplication::focusWidget())
            focus->clearFocus();
        moving_ = true;
        moved_ = false;
        // Remembers where in the window the pointer took hold. Pressed at x 500 with the window at
        // 400, it keeps 100; a pointer at 510 then gives 510 - 400 - 100 = 10, and the window
        // moves to 410.
        press_point_ = mouse->globalPosition().toPoint() - window_.pos();
        window_.setCursor(Qt::SizeAllCursor);
        return true;
    case QEvent::MouseMove: {
        if (!moving_ || !(mouse->buttons() & Qt::LeftButton))
            return false;
        const QPoint offset = mouse->globalPosition().toPoint() - window_.pos() - press_point_;
        if (!offset.isNull()) {
            window_.move(window_.pos() + offset);
            moved_ = true;
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!moving_)
            return false;
        moving_ = false;
        // A plain click leaves moved_ false and so neither snaps the window nor changes the stored
        // position.
        if (moved_) {
            // Snapping waits for the release, so the window follows the pointer freely during the
            // drag.
            window_.move(SnapEdge(window_.x()), SnapEdge(window_.y()));
            NormalLeft = window_.x();
            NormalTop = window_.y();
            RefreshSliders();
        }
        window_.unsetCursor();
        return true;
    default: return false;
    }
}

bool SkinnedFrame::EdgeMouse(QEvent* event) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    // The events come from any control of the window, so the pointer is first converted to the
    // window's coordinates.
    const QPoint pointer = window_.mapFromGlobal(mouse->globalPosition().toPoint());
    switch (event->type()) {
    case QEvent::MouseMove:
        if (edge_dragging_) {
            if (!(mouse->buttons() & Qt::LeftButton))
                return false;
            const QRect work = Screens().work_area;
            if (armed_ == ArmedEdge::Bottom) {
                const int height = DraggedHeight(pointer.y(), window_.y(), player_pnl_->height(), work);
                // The stored size follows the drag at once, so the release has nothing more to do
                // for a height.
                NormalHeight = height;
                window_.resize(window_.width(), height);
            } else if (armed_ == ArmedEdge::Right) {
                const int width = DraggedWidth(pointer.x(), window_.x(), work);
                NormalWidth = width;
                window_.resize(width, window_.height());
            }
            return true;
        }
        // An edge is armed only by a bare hover: no button, no Shift, start-up finished and the
        // window active.
        if (mouse->buttons() != Qt::NoButton || mouse->modifiers().testFlag(Qt::ShiftModifier) || !StartUpOver ||
            !window_.isActiveWindow())
            return false;
        {
            // The cursor shows the armed edge. Between the edge and the inner area an edge already
            // armed stays so, which keeps the cursor from flickering at the boundary.
            const ArmedEdge edge = EdgeAt(pointer, window_.size(), AllowWidthChange, AllowHeightChange);
            if (edge != ArmedEdge::None) {
                armed_ = edge;
                window_.setCursor(edge == ArmedEdge::Bottom ? Qt::SizeVerCursor : Qt::SizeHorCursor);
            } else if (armed_ != ArmedEdge::None && InsideEdges(pointer, window_.size())) {
                armed_ = ArmedEdge::None;
                window_.unsetCursor();
            }
        }
        // Hovering does not use up the move, so the control under the pointer still gets it.
        return false;
    case QEvent::MouseButtonPress:
        // The press relies on the edge armed by the moves before it. Once taken, it does not reach
        // the control underneath.
        if (armed_ == ArmedEdge::None || mouse->button() != Qt::LeftButton)
            return false;
        edge_dragging_ = true;
        return true;
    case QEvent::MouseButtonRelease:
        if (!edge_dragging_)
            return false;
        edge_dragging_ = false;
        // During the drag the width changes freely; here it snaps to a width for which SetWidth
        // can pick a layout and rearrange the controls.
        if (armed_ == ArmedEdge::Right)
            SetWidth(SnapDraggedWidth(window_.width(), layout_.player_left));
        armed_ = ArmedEdge::None;
        window_.unsetCursor();
        return true;
    default: return false;
    }
}
