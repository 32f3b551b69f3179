#pragma once
// The skinned frame of the main window: the borderless window's client area
// with the player panel (1024 pixels wide, shifted left in the narrower
// layouts), its end pieces and visual slots, and the two master panels under
// it, each with its skinned header and the skinned scroll bars of its lists.
// It owns the skin bitmap list the controls draw from and the window's
// geometry: the three layout widths, full screen and normal size, centring,
// moving by the player panel and resizing at the right and bottom edges; and
// the dimming of colours while another program is active.
// User-interface thread only.
#include "mainwindow/skin/ListSliderRules.h"
#include "mainwindow/skin/SkinControl.h"
#include "mainwindow/skin/WindowLayout.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class HeldButton;
class QAbstractScrollArea;
class QMainWindow;
class TMMBitmapList;

class SkinnedFrame : public QObject {
    Q_OBJECT
public:
    // Builds the client area of window, drawn from the built-in skin.
    explicit SkinnedFrame(QMainWindow& window);
    ~SkinnedFrame() override;
    SkinnedFrame(const SkinnedFrame&) = delete;
    SkinnedFrame& operator=(const SkinnedFrame&) = delete;

    TMMBitmapList& Skins() { return *skins_; }
    // The screen the window lays itself out on; the primary screen unless set.
    void SetScreenSource(std::function<ScreenGeometry()> source) { screens_ = std::move(source); }
    ScreenGeometry Screens() const;

    // --- Skin switches and the window's settings (live values) ---
    bool AllowWidthChange = true;
    bool AllowHeightChange = true;
    QString NextSkinFileName = QStringLiteral("V4 Gold~1024.skn");
    int NormalLeft = 0;
    int NormalTop = 0;
    int NormalWidth = 1024;
    int NormalHeight = 741;
    int TLPanelWidth = 420;
    int FSTLPanelWidth = 420;
    bool FullScreen() const { return full_screen_; }
    // Set when the start ends: the edges are live from then on.
    bool StartUpOver = false;

    // --- Geometry ---
    void SetWidth(int width);
    void SetHeight(int height);
    void WidthBtnClick();
    void ToggleSizeBtnClick();
    void SetFullScreen();
    void SetNormalScreen();
    void SetCenter();
    void SetMainFormBounds(int left, int top, int width, int height);
    void MinimiseBtnClick();
    void AdjustPlayListHeader();
    // NextSkinBtn and ToggleSizeBtn under a fixed-width skin: the next skin, through
    // LoadNextSkin (the skin files' loader; null until it exists: nothing loads).
    void GetNextSkin();
    std::function<void(const QString& file_name)> LoadNextSkin;
    // Places both master panels under the player panel over the rest of the client area.
    void FormResize();
    // The layout now applied: its player panel shift and number of visual slots.
    const WidthLayout& Layout() const { return layout_; }
    // The track list panel's width, at most the layout's maximum.
    void SetTrackListPanelWidth(int width);
    int TrackListPanelWidth() const;
    // The library pane sizes its track list panel when this changes.
    std::function<void(int width)> TrackListPanelWidthChanged;
    // Called after a layout change (the library pane lays out its header and statistics).
    std::function<void()> LayoutChanged;

    // --- Panes ---
    // Bring the play-list pane or the library pane to the front, focusing its first list.
    void ShowPlayList();
    void ShowLibrary();
    bool PlayListInFront() const { return play_list_in_front_; }

    // --- Colours ---
    void AppActivated();
    void AppDeActivated();
    // Halves (dim) or restores every registered colour; only when dim differs from the state.
    void ChangeColor(bool dim);
    bool Dimmed() const { return dimmed_; }
    // A control's colours that dim: called with halve true to dim, false to restore.
    void AddColourUser(std::function<void(bool halve)> user) { colour_users_.push_back(std::move(user)); }
    // Colours of the skin's pixels, after a skin is applied.
    void SetupVelorandColors();
    QColor PixelBehindControl(QWidget* control) const;
    // The font colour the skin gives the display texts (from the Previous button's picture).
    QColor SkinFontColour() const { return skin_font_colour_; }

    // --- Skinned list scroll bars ---
    // The list a slider follows (null: none yet).
    void SetSlidersListView(SliderNo slider, QAbstractScrollArea* list);
    QAbstractScrollArea* GetSlidersListView(SliderNo slider) const;
    SkinBitmapSlider* Slider(SliderNo slider) const;
    // The panel holding the slider, its end pieces and its two buttons.
    QWidget* SliderMPnl(SliderNo slider) const;
    void SetupVSlider(SliderNo slider, bool forget);
    void SyncVSlider(SliderNo slider);
    void SetupLibrarySliders();
    void SetupPlayListSliders();
    void RefreshSliders();
    // The row height of the lists in pixels (VScrollIncrement; 0 counts as 17).
    int RowHeight = 17;
    bool RowHeightMeasured = false;

    // --- The window's parts ---
    QWidget* ClientArea() const { return client_; }
    SkinPanelFill* PlayerPnl() const { return player_pnl_; }
    SkinPanelFill* PlayerLeftPnl() const { return player_left_pnl_; }
    SkinPanelFill* PlayerRightPnl() const { return player_right_pnl_; }
    SkinPanelFill* VisualPanel(int slot) const { return visual_panels_[size_t(slot)]; }
    QWidget* ToyBox() const { return toy_box_; }
    SkinPanelFill* PlayerDisplayPnl() const { return player_display_pnl_; }
    SkinBitmapButton* MinimiseBtn() const { return minimise_btn_; }
    SkinBitmapButton* ToggleSizeBtn() const { return toggle_size_btn_; }
    SkinPanel* LibraryMasterPanel() const { return library_master_panel_; }
    SkinPanelFill* LibraryHdrPnl() const { return library_hdr_pnl_; }
    SkinPanelFill* LibHdrRtEdgePnl() const { return lib_hdr_rt_edge_pnl_; }
    // The view bar's place in the library header, and the three mode button panels.
    QWidget* ViewBtnPnl() const { return view_btn_pnl_; }
    QWidget* SortBtnPnl() const { return sort_btn_pnl_; }
    QWidget* FilterBtnPnl() const { return filter_btn_pnl_; }
    QWidget* EditBtnPnl() const { return edit_btn_pnl_; }
    SkinBitmapButton* LibraryBtn() const { return library_btn_; }
    // Below the header: the library's lists.
    QWidget* LibraryBody() const { return library_body_; }
    SkinPanel* PlaylistMasterPanel() const { return playlist_master_panel_; }
    SkinPanelFill* PlayListHdrPnl() const { return playlist_hdr_pnl_; }
    SkinBitmapButton* PlaylistBtn() const { return playlist_btn_; }
    QWidget* PlayListBtnGroupPnl() const { return playlist_btn_group_pnl_; }
    // PlaySelectedBtn, PromoteBtn, DemoteBtn, DeleteTrackBtn, ClearPlayListBtn, NoDupsBtn,
    // SaveBtn, LoadBtn, AddToBtn, DeleteBtn.
    SkinBitmapButton* Button(const QString& name) const;
    SkinLed* PLStatusLED() const { return pl_status_led_; }
    SkinPanel* PLTotalTracksPnl() const { return pl_total_tracks_pnl_; }
    SkinPanel* PLTotalTimePnl() const { return pl_total_time_pnl_; }
    QWidget* PlaylistSepPnl() const { return playlist_sep_pnl_; }
    QWidget* SaveBtnPnl() const { return save_btn_pnl_; }
    SkinPanel* SaveNamePnl() const { return save_name_pnl_; }
    QWidget* SLButtonsPnl() const { return sl_buttons_pnl_; }
    // The play list's panel (a vertical layout the player fills) and the saved lists' panel.
    QWidget* PlayListPanel() const { return play_list_panel_; }
    QWidget* SavedListPnl() const { return saved_list_pnl_; }
    // The held scroll buttons of a slider: AAUpBtn/AADnBtn ... SLUpBtn/SLDnBtn.
    HeldButton* ScrollButton(SliderNo slider, bool up) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ListSlider {
        SliderNo no{};
        QPointer<QAbstractScrollArea> list;
        SkinPanel* outer = nullptr;       // ..SliderMPnl
        SkinPanel* slider_panel = nullptr;  // ..SliderPnl
        SkinPanelFill* top_piece = nullptr;
        SkinPanelFill* bottom_piece = nullptr;
        SkinBitmapSlider* slider = nullptr;
        HeldButton* up = nullptr;
        HeldButton* down = nullptr;
        int kept_max = -2;
        int kept_page = -2;
        bool moving = false;  // the program itself moves the slider
        bool held = false;    // a mouse button is down on it
    };

    void BuildPlayerPanel();
    void BuildLibraryMaster();
    void BuildPlaylistMaster();
    SkinBitmapButton* AddButton(const QString& name, int bitmap, QWidget* parent, int left, int top);
    ListSlider& MakeSlider(SliderNo no, const QString& prefix, const QString& piece_prefix, QWidget* parent);
    ListSlider* FindSlider(SliderNo no);
    const ListSlider* FindSlider(SliderNo no) const;
    void LayOutSliderColumn(ListSlider& slider);
    void VSliderChange(ListSlider& slider);
    void VSliderMouseUp(ListSlider& slider, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at,
                        bool thumb_moved);
    void ScrollList(ListSlider& slider, bool up, bool page);
    void ApplyPanelColours();
    // PlayerDisplayPnlResize: the panels over the display take its size.
    void PlayerDisplayPnlResize();
    // Skin objects follow the pointer while Ctrl, Shift and the right button are held:
    // SkinObjectMouseMove, and the control a drag over widget moves (MoveSkinComponent).
    bool SkinObjectMouseMove(QWidget* widget, QEvent* event);
    QWidget* SkinDragTarget(QWidget* widget) const;
    // Moving by the player panel and the edges.
    bool PlayerPanelMouse(QEvent* event);
    bool EdgeMouse(QEvent* event);

    QMainWindow& window_;
    std::unique_ptr<TMMBitmapList> skins_;
    std::function<ScreenGeometry()> screens_;
    WidthLayout layout_;
    bool full_screen_ = false;
    int track_list_panel_width_ = 420;
    bool dimmed_ = false;
    bool play_list_in_front_ = false;
    QColor skin_font_colour_{255, 180, 40};
    std::vector<std::function<void(bool)>> colour_users_;

    // Moving and edge resizing.
    bool moving_ = false;
    bool moved_ = false;
    QPoint press_point_;
    ArmedEdge armed_ = ArmedEdge::None;
    bool edge_dragging_ = false;
    QPointer<QWidget> skin_drag_target_;
    QPoint drag_point_;

    QWidget* client_ = nullptr;
    SkinPanelFill* player_pnl_ = nullptr;
    SkinPanelFill* player_left_pnl_ = nullptr;
    SkinPanelFill* player_right_pnl_ = nullptr;
    std::array<SkinPanelFill*, 3> visual_panels_{};
    QWidget* toy_box_ = nullptr;
    SkinPanelFill* player_display_pnl_ = nullptr;
    SkinBitmapButton* minimise_btn_ = nullptr;
    SkinBitmapButton* toggle_size_btn_ = nullptr;
    SkinPanel* library_master_panel_ = nullptr;
    SkinPanelFill* library_hdr_pnl_ = nullptr;
    SkinPanelFill* lib_hdr_rt_edge_pnl_ = nullptr;
    QWidget* view_btn_pnl_ = nullptr;
    QWidget* sort_btn_pnl_ = nullptr;
    QWidget* filter_btn_pnl_ = nullptr;
    QWidget* edit_btn_pnl_ = nullptr;
    SkinBitmapButton* library_btn_ = nullptr;
    QWidget* library_body_ = nullptr;
    SkinPanel* playlist_master_panel_ = nullptr;
    SkinPanelFill* playlist_hdr_pnl_ = nullptr;
    SkinBitmapButton* playlist_btn_ = nullptr;
    QWidget* playlist_btn_group_pnl_ = nullptr;
    SkinLed* pl_status_led_ = nullptr;
    SkinPanel* pl_total_tracks_pnl_ = nullptr;
    SkinPanel* pl_total_time_pnl_ = nullptr;
    QWidget* playlist_sep_pnl_ = nullptr;
    QWidget* save_btn_pnl_ = nullptr;
    SkinPanel* save_name_pnl_ = nullptr;
    QWidget* sl_buttons_pnl_ = nullptr;
    QWidget* play_list_panel_ = nullptr;
    QWidget* saved_list_pnl_ = nullptr;
    std::vector<SkinBitmapButton*> buttons_;
    std::array<ListSlider, 4> sliders_{};
};
