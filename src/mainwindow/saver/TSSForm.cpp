/*
 * Shows the full-screen saver window and turns mouse and key input into requests to its host. The
 * constructor builds one widget tree that serves every kind; Configure then sizes and shows the
 * part a kind needs, with the geometry taken from the rule functions. Texts and track rows are
 * filled in from outside and can be replaced while the window lives. An event filter on the window
 * and its children sees keys, clicks and wheel turns first, so widgets get only what it lets
 * through. A ten-second timer hides the pointer and drops the list selection again.
 */
#include "mainwindow/saver/TSSForm.h"

#include "library/EventLog.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// The timer repeats, so after a mouse move has brought the pointer back it is hidden again within
// ten seconds without a restart.
constexpr int kSaverTimerMs = 10000;
// 20 steps a second of 3 pixels each move the text 60 pixels a second.
constexpr int kMarqueeStepMs = 50;
constexpr int kMarqueeStepPx = 3;
constexpr QSize kStateImage(30, 22);
const QColor kSilver(192, 192, 192);

// State image 0 (a row not selected) and 1 (the selected row).
QIcon StateImage(int index) {
    // Index 0 stays plain black and so vanishes against the black list, yet it takes the same 30
    // pixels as the arrow; captions therefore do not jump when a row is selected.
    QPixmap pixmap(kStateImage);
    pixmap.fill(Qt::black);
    if (index == 1) {
        QPainter painter(&pixmap);
        painter.setBrush(kSilver);
        painter.setPen(Qt::NoPen);
        const QPoint arrow[3] = {{6, 4}, {24, 11}, {6, 18}};
        painter.drawPolygon(arrow, 3);
    }
    return QIcon(pixmap);
}

// Sets both roles because plain widgets paint their background with Window while item views use
// Base.
void Fill(QWidget* widget, QColor colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Base, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// Qt rejects pixel sizes of zero or less, so a tiny screen's computed size is raised to 1.
QFont PixelFont(const QString& family, int px, bool bold, bool italic) {
    QFont font(family);
    font.setPixelSize(std::max(1, px));
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// Each row carries its record index under this role, so a selected row leads back to its record
// without relying on the row number.
constexpr int kRecordRole = Qt::UserRole;

}  // namespace

// --- SaverLabel ---

SaverLabel::SaverLabel(const QString& name, QWidget* parent) : QWidget(parent) { setObjectName(name); }

// Only repaints. The label keeps its old geometry, so the paired promotion labels need FitPair
// after a new caption.
void SaverLabel::SetCaption(const QString& caption) {
    caption_ = caption;
    update();
}

// Measures with a copy of the font, so FitPair can try sizes without altering the label. The
// mnemonic flag matches paintEvent: "R&&B" is measured as the "R&B" that gets drawn.
int SaverLabel::CaptionWidth(int px) const {
    QFont measured = font();
    measured.setPixelSize(std::max(1, px));
    return QFontMetrics(measured).size(Qt::TextShowMnemonic, caption_).width();
}

void SaverLabel::SetFontPx(int px) {
    QFont changed = font();
    changed.setPixelSize(std::max(1, px));
    setFont(changed);
}

void SaverLabel::SetColour(QColor colour) { colour_ = colour; }

void SaverLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(colour_);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, caption_);
}

// --- SaverMarquee ---

SaverMarquee::SaverMarquee(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SS4Marquee"));
    setFont(PixelFont(QStringLiteral("Times New Roman"), 20, true, true));
    timer_.setInterval(kMarqueeStepMs);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { ScrollTick(); });
}

void SaverMarquee::SetText(const QString& text) {
    // Setting the same text again must not throw the running line back to its start.
    if (text == text_)
        return;
    text_ = text;
    offset_ = 0;
    update();
}

// The text's left edge lies at width() - offset_, so it enters at the right edge and leaves on the
// left. With a 300 pixel text in a 1000 pixel widget the offset climbs to 1299; the next step
// gives 1302, which is over 1300, and it returns to 0.
void SaverMarquee::ScrollTick() {
    const int text_width = QFontMetrics(font()).horizontalAdvance(text_);
    offset_ += kMarqueeStepPx;
    // Round again once the text has left on the left.
    if (offset_ > text_width + width())
        offset_ = 0;
    update();
}

void SaverMarquee::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(kSilver);
    painter.setFont(font());
    painter.drawText(QRect(width() - offset_, 0, QFontMetrics(font()).horizontalAdvance(text_) + 1, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text_);
}

// --- TSSForm ---

TSSForm::TSSForm(SaverKind kind, const QRect& screen, const QImage& cover, SaverHost& host, RandomSource& random,
                 QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Window), kind_(kind), screen_(screen), host_(host),
      random_(random), cover_(cover) {
    setObjectName(QStringLiteral("SSForm"));
    setModal(true);
    Fill(this, Qt::black);
    // Must run before the calls below: Configure and SetCoverPicture use the widgets made here,
    // and Watch reaches only children that already exist.
    Build();
    // FormCreate
    Configure(kind_);
    // For the other two kinds the image is kept in cover_ but not handed to the box.
    if (kind_ == SaverKind::Promotion || kind_ == SaverKind::Cover)
        SetCoverPicture(cover_);
    ss_timer_.setInterval(kSaverTimerMs);
    QObject::connect(&ss_timer_, &QTimer::timeout, this, [this] { SSTimerTimer(); });
    Watch(this);
}

TSSForm::~TSSForm() = default;

// Makes the widgets of all kinds at once, with both main parts hidden until Configure shows one.
// Every widget has a parent, which deletes it; the member pointers own nothing.
void TSSForm::Build() {
    promo_ = new QWidget(this);
    promo_->setObjectName(QStringLiteral("PromoSS"));
    promo_->hide();
    // Names and colours follow the numbering of PromoBand, because bands_ is indexed with
    // size_t(PromoBand).
    const char* band_names[3] = {"CDPanel", "AlbumArtistPanel", "TrackArtistPanel"};
    const QColor band_colours[3] = {QColor(64, 0, 64), QColor(0, 0, 70), QColor(0, 43, 43)};
    for (size_t i = 0; i < 3; ++i) {
        auto* band = new QFrame(promo_);
        band->setObjectName(QLatin1String(band_names[i]));
        band->setFrameStyle(QFrame::Panel | QFrame::Raised);
        band->setLineWidth(2);
        Fill(band, band_colours[i]);
        bands_[i] = band;
    }
    now_playing_ = new SaverLabel(QStringLiteral("SSNP"), bands_[0]);
    now_playing_->setFont(PixelFont(QStringLiteral("Arial Narrow"), 80, false, true));
    now_playing_->SetColour(Qt::yellow);
    now_playing_->SetCaption(QStringLiteral("Now Playing"));
    comments_ = new SaverLabel(QStringLiteral("SSComments"), bands_[0]);
    comments_->SetColour(kSilver);
    album_ = new SaverLabel(QStringLiteral("SSAlbum"), bands_[1]);
    artist1_ = new SaverLabel(QStringLiteral("SSArtist1"), bands_[1]);
    track_ = new SaverLabel(QStringLiteral("SSTrack"), bands_[2]);
    artist2_ = new SaverLabel(QStringLiteral("SSArtist2"), bands_[2]);
    for (SaverLabel* label : {album_, artist1_, track_, artist2_})
        label->setFont(PixelFont(QStringLiteral("Arial"), 20, true, true));

    marquee_part_ = new QWidget(this);
    marquee_part_->setObjectName(QStringLiteral("MarqueeSSPnl"));
    Fill(marquee_part_, Qt::black);
    marquee_part_->hide();

    // There is a single cover box for all kinds. Configure moves it into the cover band or into
    // the marquee part, so its position is relative to whichever parent it has then.
    cd_box_ = new QWidget(this);
    cd_box_->setObjectName(QStringLiteral("CDBox"));
    cd_box_->hide();
    box_picture_ = new StretchedPicture(cd_box_, QStringLiteral("CDBoxPicture"));
    box_edge_ = new QWidget(cd_box_);
    box_edge_->setObjectName(QStringLiteral("BoxEdge"));
    Fill(box_edge_, QColor(24, 24, 24));

    list_panel_ = new QWidget(marquee_part_);
    list_panel_->setObjectName(QStringLiteral("SSTrackListPnl"));
    Fill(list_panel_, Qt::black);
    const auto scroll_bar = [this](const char* name, const char* mark) {
        auto* bar = new QLabel(QLatin1String(mark), list_panel_);
        bar->setObjectName(QLatin1String(name));
        bar->setAlignment(Qt::AlignCenter);
        bar->setStyleSheet(QStringLiteral("color: silver; background: black; font: bold 16px"));
        return bar;
    };
    // The names run against the arrows: scroll_dn_ is the top bar, marked "^", for earlier rows,
    // and scroll_up_ is the bottom bar, marked "v", for later ones. ScrollList uses "up" in the
    // same sense.
    scroll_dn_ = scroll_bar("ScrollDnPnl", "^");
    scroll_up_ = scroll_bar("ScrollUpPnl", "v");
    list_ = new QListWidget(list_panel_);
    list_->setObjectName(QStringLiteral("SSTrackList"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Per-item scrolling makes the bar's value count rows. ScrollList's step of 1 is therefore one
    // line, and a value above 0 means that rows are hidden above.
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setIconSize(kStateImage);
    list_->setFocusPolicy(Qt::ClickFocus);
    list_->setMouseTracking(true);
    Fill(list_, Qt::black);
    Fill(list_->viewport(), Qt::black);
    QObject::connect(list_, &QListWidget::itemSelectionChanged, this, [this] { SSTrackListSelectItem(); });
    // The signal comes from the scroll bar object, so the blocker on list_ in SetTrackList does
    // not silence it.
    QObject::connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { UpdateScrollMarks(); });

    marquee_panel_ = new QWidget(marquee_part_);
    marquee_panel_->setObjectName(QStringLiteral("SS4MarqueePnl"));
    Fill(marquee_panel_, Qt::black);
    marquee_ = new SaverMarquee(marquee_panel_);
}

// Routes the events of a widget and all its descendants through eventFilter. findChildren already
// returns deeper descendants, so some are visited more than once; Qt keeps a filter installed only
// once per object, so each event is still seen once. Mouse tracking delivers moves without a held
// button, which the pointer's return depends on.
void TSSForm::Watch(QWidget* widget) {
    widget->installEventFilter(this);
    widget->setMouseTracking(true);
    for (QWidget* child : widget->findChildren<QWidget*>())
        Watch(child);
}

// Searches by object name and gives null when no label has that name.
SaverLabel* TSSForm::Label(const char* name) const { return findChild<SaverLabel*>(QLatin1String(name)); }

// Hides both parts first, so the blank kind, which matches neither branch, leaves just the black
// window.
void TSSForm::Configure(SaverKind kind) {
    const QSize screen = screen_.size();
    const int w = screen.width();
    const int h = screen.height();
    promo_->hide();
    marquee_part_->hide();
    if (kind == SaverKind::Promotion) {
        const PromoLayout layout = PromoGeometry(screen);
        promo_->setGeometry(0, 0, w, h);
        // Only the heights and widths are settled here; the bands keep their old tops until
        // SetSSPos, which needs these heights, stacks them.
        for (size_t i = 0; i < 3; ++i)
            bands_[i]->setGeometry(0, bands_[i]->y(), w, layout.band_heights[i]);
        cd_box_->setParent(bands_[size_t(PromoBand::Cover)]);
        cd_box_->setGeometry(layout.box);
        box_edge_->setGeometry(0, 0, std::max(0, layout.spine_width), layout.box.height());
        // A label is as high as its font's lines, so no letter loses its tail.
        now_playing_->SetFontPx(layout.now_playing_font_px);
        QRect now_playing = layout.now_playing;
        now_playing.setHeight(std::max(now_playing.height(), QFontMetrics(now_playing_->font()).height()));
        now_playing_->setGeometry(now_playing);
        comments_->SetFontPx(layout.comments_font_px);
        QRect comments = layout.comments;
        // Passes on the growth of the line above: if the layout gave it 80 pixels and its font
        // needs 92, the comment moves down by 12 and the two do not overlap.
        comments.moveTop(comments.top() + now_playing.height() - layout.now_playing.height());
        comments.setHeight(std::max(comments.height(), QFontMetrics(comments_->font()).height()));
        comments_->setGeometry(comments);
        now_playing_->show();
        comments_->show();
        promo_->show();
        SetSSPos(1);
    } else if (kind == SaverKind::Cover || kind == SaverKind::Visual) {
        const CoverLayout layout = CoverGeometry(screen);
        marquee_part_->setGeometry(0, 0, w, h);
        cd_box_->setParent(marquee_part_);
        cd_box_->setGeometry(layout.box);
        box_edge_->setGeometry(0, 0, std::max(0, layout.spine_width), layout.box.height());
        list_panel_->setGeometry(layout.track_list_panel);
        const int bar = layout.scroll_bar_height;
        const int panel_width = layout.track_list_panel.width();
        scroll_dn_->setGeometry(0, 0, panel_width, bar);
        scroll_up_->setGeometry(0, layout.box.height() - bar, panel_width, bar);
        // The list fills the space between the bars: with a box 400 high and bars of 20 it starts
        // at 20 and is 360 high, and the lower bar starts at 380.
        list_->setGeometry(0, bar, panel_width, std::max(0, layout.box.height() - 2 * bar));
        QFont list_font(QStringLiteral("Arial"));
        list_font.setPointSize(std::max(1, layout.list_font_points));
        list_font.setBold(true);
        list_font.setItalic(true);
        list_->setFont(list_font);
        marquee_panel_->setGeometry(0, h - layout.marquee_panel_height, w, layout.marquee_panel_height);
        QFont marquee_font = marquee_->font();
        marquee_font.setPixelSize(std::max(1, layout.marquee_font_px));
        marquee_->setFont(marquee_font);
        // Reads the marquee's font and the panel's size, so both must be set before this call.
        SS4MarqueePnlResize();
        marquee_part_->show();
        marquee_->Start();
    }
    // The picture lies beside the spine, so none of it (a drawn card's text) is hidden.
    box_picture_->setGeometry(cd_box_->rect().adjusted(box_edge_->width(), 0, 0, 0));
    box_edge_->raise();
    // The unshifted position, from which ShiftCDBox works out each new place.
    box_origin_ = cd_box_->pos();
    // Needed even if the box was visible before, because setParent hides a widget.
    cd_box_->setVisible(kind != SaverKind::Blank);
}

// Centres the line vertically: a text 40 high in a panel of 100 gets top 30. A text taller than
// the panel starts at 0 and is cut off at the bottom only.
void TSSForm::SS4MarqueePnlResize() {
    const int text_height = QFontMetrics(marquee_->font()).height();
    marquee_->setGeometry(0, std::max(0, (marquee_panel_->height() - text_height) / 2), marquee_panel_->width(),
                          text_height);
}

// Remembers the order for CDPromoChangePos and restacks the bands from their current heights. For
// other kinds neither the order nor the bands change.
void TSSForm::SetSSPos(int order) {
    if (kind_ != SaverKind::Promotion)
        return;
    promo_order_ = order;
    std::array<int, 3> heights{};
    for (size_t i = 0; i < 3; ++i)
        heights[i] = bands_[i]->height();
    const std::array<int, 3> tops = PromoBandTops(order, heights, screen_.height());
    for (size_t i = 0; i < 3; ++i)
        bands_[i]->move(0, tops[i]);
}

void TSSForm::CDPromoChangePos() { SetSSPos(NextPromoOrder(promo_order_)); }

// Shifts from the stored origin and not from the current place, so repeated calls never add up to
// a drift. On a screen 1920 wide each direction gets 0 to 19 pixels. The track list follows the
// vertical shift only, staying level with the box; the two share a parent in that layout, so their
// y values compare directly.
void TSSForm::ShiftCDBox() {
    cd_box_->move(ShiftedBoxOrigin(box_origin_, screen_.width(), random_));
    if (kind_ != SaverKind::Promotion)
        list_panel_->move(list_panel_->x(), cd_box_->y());
}

void TSSForm::SetCoverPicture(const QImage& picture) {
    cover_ = picture;
    box_picture_->SetPicture(picture);
    // Without a cover (the player stopped) the box shows nothing, not a lone spine.
    box_edge_->setVisible(!picture.isNull());
}

// Puts the first label in the band's upper half and the second in the lower, each as large as
// fits. In a band 200 high on a screen 1920 wide, a label starts at 94 pixels and shrinks until it
// is at most 1900 wide. The band must already have its size from Configure.
void TSSForm::FitPair(SaverLabel* first, SaverLabel* second, QWidget* band) {
    const int half = band->height() / 2;
    const int max_width = screen_.width() - 20;
    std::array<QSize, 2> sizes;
    SaverLabel* labels[2] = {first, second};
    for (size_t i = 0; i < 2; ++i) {
        SaverLabel* label = labels[i];
        const int px = FitLabelFontPx(half - 6, max_width, [label](int size) { return label->CaptionWidth(size); });
        label->SetFontPx(px);
        sizes[i] = QSize(label->CaptionWidth(px), QFontMetrics(label->font()).height() + 6);
    }
    const auto [first_left, second_left] = PlaceLabelPair(sizes[0].width(), sizes[1].width(), band->width());
    // A label higher than its half starts at the top of that half, not above it.
    first->setGeometry(first_left, std::max(0, (half - sizes[0].height()) / 2), sizes[0].width(), sizes[0].height());
    second->setGeometry(second_left, half + std::max(0, (half - sizes[1].height()) / 2), sizes[1].width(),
                        sizes[1].height());
}

void TSSForm::SetTexts(const SaverTexts& texts) {
    album_->SetCaption(texts.album_label);
    artist1_->SetCaption(texts.album_artist_label);
    track_->SetCaption(texts.title_label);
    artist2_->SetCaption(texts.track_artist_label);
    comments_->SetCaption(texts.comment);
    marquee_->SetText(texts.marquee);
    // Fitting measures the captions, so it has to follow the SetCaption calls.
    if (kind_ == SaverKind::Promotion) {
        FitPair(album_, artist1_, bands_[size_t(PromoBand::Album)]);
        FitPair(track_, artist2_, bands_[size_t(PromoBand::Track)]);
    }
}

void TSSForm::SetTrackList(const QList<QPair<QString, int>>& rows, int loaded) {
    // Clearing a list with a selected row would otherwise run SSTrackListSelectItem in the middle
    // of the refill and restart the ten-second timer.
    const QSignalBlocker blocker(list_);
    list_->clear();
    loaded_row_ = -1;
    for (const auto& [caption, record] : rows) {
        // Giving list_ as the parent appends the row and hands over its ownership, so the new
        // row's index is count() - 1 below.
        auto* item = new QListWidgetItem(StateImage(0), caption, list_);
        item->setData(kRecordRole, record);
        // The loaded track's row is drawn in silver.
        item->setForeground(record == loaded ? kSilver : QColor(Qt::white));
        // If the loaded record occurs in several rows, all are silver and the last one becomes
        // loaded_row_.
        if (record == loaded)
            loaded_row_ = list_->count() - 1;
    }
    if (loaded_row_ >= 0)
        list_->scrollToItem(list_->item(loaded_row_));
    // Called directly because the scroll bar reports nothing when its value stays the same while
    // the rows change.
    UpdateScrollMarks();
}

void TSSForm::UpdateScrollMarks() {
    const int count = list_->count();
    const bool scrolled = list_->verticalScrollBar()->value() > 0;
    bool more_below = false;
    // The lower mark stays until at least 10 pixels of the last row are visible: in a viewport 360
    // high a top of 351 still counts as below, 350 does not.
    if (count > 0)
        more_below = list_->visualItemRect(list_->item(count - 1)).top() >= list_->viewport()->height() - 9;
    scroll_dn_->setVisible(scrolled);
    scroll_up_->setVisible(more_below);
}

void TSSForm::ScrollList(bool up) {
    QScrollBar* bar = list_->verticalScrollBar();
    // setValue keeps to the bar's range, so a step past either end does nothing.
    bar->setValue(bar->value() + (up ? 1 : -1));
    UpdateScrollMarks();
}

void TSSForm::SSTrackListSelectItem() {
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        item->setIcon(StateImage(item->isSelected() ? 1 : 0));
    }
    // Each change of selection gives the user a fresh ten seconds before SSTimerTimer drops it.
    ss_timer_.start();
}

// Does nothing without a selection. A record that is not online is not played and its row stays
// selected; after a play the selection is cleared, so the next key in the list starts from the
// loaded row again.
void TSSForm::PlaySSTrackListTrack() {
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty())
        return;
    // The record number is copied out first, so nothing after the host's call depends on an item
    // that a refill could have deleted.
    const int record = selected.first()->data(kRecordRole).toInt();
    if (!host_.RecordOnline(record))
        return;
    host_.PlayRecord(record);
    list_->clearSelection();
}

// Takes positions relative to the list's viewport, as itemAt and visualItemRect do. For a row
// starting at x 0, presses at 0 to 29 hit the state icon. The flag set here makes eventFilter
// withhold the press from the list and makes the following release play nothing.
void TSSForm::SSTrackListMouseDown(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    QListWidgetItem* item = list_->itemAt(at);
    state_icon_press_ = false;
    if (item && at.x() < list_->visualItemRect(item).left() + kStateImage.width()) {
        // The state icon selects its row without playing.
        state_icon_press_ = true;
        list_->setCurrentItem(item);
        item->setSelected(true);
    }
}

void TSSForm::SSTrackListMouseUp(QMouseEvent* event) {
    // Reads and clears the flag in one step, so it affects a single release.
    if (std::exchange(state_icon_press_, false))
        return;
    // Looked up before playing, so where the release fell is settled before the host can change
    // the list. A release where no row lies still plays a selected row, if there is one, and then
    // ends the saver.
    QListWidgetItem* item = list_->itemAt(event->position().toPoint());
    PlaySSTrackListTrack();
    if (!item)
        host_.EndScreenSaver();
}

// Ends the saver for Escape and for clicks outside the list, bars and cover box. The marquee is
// still used after EndScreenSaver returns, so the host must not delete this window within that
// call.
void TSSForm::FormClick() {
    host_.RepaintMainWindow();
    host_.EndScreenSaver();
    marquee_->Stop();
}

// Clearing the selection also runs SSTrackListSelectItem, which takes the arrow off the row.
void TSSForm::SSTimerTimer() {
    setCursor(Qt::BlankCursor);
    list_->clearSelection();
}

// Serves both the hiding of the window and a click on the cover box, which counts as activity but
// leaves the saver open.
void TSSForm::FormHide() {
    host_.ResetIdleCount();
    unsetCursor();
}

void TSSForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    setGeometry(screen_);
    Fill(marquee_panel_, marquee_part_->palette().color(QPalette::Window));
    // FormClick and done stop the marquee, so a later show has to start it again. The test is
    // false for kinds whose layout leaves this part hidden.
    if (marquee_part_->isVisible())
        marquee_->Start();
    // With no child focused, keys go to the window itself until the list is clicked.
    if (QWidget* focus = focusWidget())
        focus->clearFocus();
    host_.FillCaptions();
    ss_timer_.start();
}

void TSSForm::hideEvent(QHideEvent* event) {
    FormHide();
    QDialog::hideEvent(event);
}

// Accepting, rejecting and closing a QDialog all end here, so the timers are stopped on each of
// these ways. closed_ keeps the log to one entry even if it is called again.
void TSSForm::done(int result) {
    marquee_->Stop();
    ss_timer_.stop();
    if (!std::exchange(closed_, true))
        WriteEventLog(QStringLiteral("Screen Saver closed"));
    QDialog::done(result);
}

// Does not pass keys on to QDialog, whose own handling would let Escape reject the dialog without
// going through FormClick.
void TSSForm::keyPressEvent(QKeyEvent* event) {
    if (!KeyDown(this, event))
        event->ignore();
}

// Returns true when the key is used up. False comes only for the list, whose own handling, such as
// the arrow keys, then runs.
bool TSSForm::KeyDown(QObject* watched, QKeyEvent* event) {
    const int key = VirtualKeyOf(*event);
    if (key == vk::Escape) {
        FormClick();
        return true;
    }
    if (key >= vk::F(5) && key <= vk::F(12)) {
        host_.MainWindowKey(key, KeyShiftsOf(event->modifiers()));
        return true;
    }
    if (watched == list_) {
        // SSTrackListKeyDown: a key first selects the loaded track's row; Enter plays.
        if (list_->selectedItems().isEmpty() && loaded_row_ >= 0) {
            list_->setCurrentRow(loaded_row_);
            list_->item(loaded_row_)->setSelected(true);
            return true;
        }
        if (key == vk::Return) {
            PlaySSTrackListTrack();
            return true;
        }
        return false;
    }
    // Every other key does nothing.
    return true;
}

// Returning true keeps an event from its widget and from the parents behind it, so one click is
// handled once.
bool TSSForm::eventFilter(QObject* watched, QEvent* event) {
    // Events can reach the list widget or its viewport; key handling treats both as the list.
    const bool in_list = watched == list_ || watched == list_->viewport();
    switch (event->type()) {
    case QEvent::KeyPress:
        // The window's own keys go on to keyPressEvent; handling them here too would act on each
        // key twice.
        if (watched == this)
            return false;  // keyPressEvent
        return KeyDown(in_list ? static_cast<QObject*>(list_) : watched, static_cast<QKeyEvent*>(event));
    case QEvent::ShortcutOverride:
        // Escape and Enter are the saver's own, never the dialog's.
        event->accept();
        return false;
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // The wheel always goes to the host, so it never scrolls the track list.
        host_.MainWindowWheel(wheel->modifiers(), wheel->angleDelta().y(), wheel->globalPosition().toPoint());
        return true;
    }
    case QEvent::MouseMove:
        if (watched == list_->viewport()) {
            const bool over = list_->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint()) != nullptr;
            list_->viewport()->setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
        }
        unsetCursor();
        return false;
    case QEvent::WindowDeactivate:
        if (watched == this)
            unsetCursor();
        return false;
    case QEvent::MouseButtonPress:
    // A double click arrives in place of the second press, so it is treated as one and rapid
    // clicks are not lost.
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The press only reports a held button. Qt sends the release to the widget that took the
        // press, so HeldButtonUp follows even if the pointer has left the bar.
        if (watched == scroll_dn_ || watched == scroll_up_) {
            host_.HeldButtonDown(watched == scroll_dn_ ? 21 : 22);
            return true;
        }
        if (watched == list_->viewport()) {
            SSTrackListMouseDown(mouse);
            // Only a press on the state icon is withheld; any other goes on to the list, which
            // selects the row that the release then plays.
            return state_icon_press_;
        }
        return watched != list_;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == scroll_dn_ || watched == scroll_up_) {
            host_.HeldButtonUp();
            return true;
        }
        // The list selects on the press; its release is the saver's alone, so it never
        // reaches the panels behind as a click.
        if (watched == list_->viewport()) {
            SSTrackListMouseUp(mouse);
            return true;
        }
        if (watched == list_)
            return true;
        if (watched == cd_box_ || watched == box_picture_ || watched == box_edge_) {
            // The box's inner panel only wakes the idle counter and the cursor.
            FormHide();
            return true;
        }
        // What remains is the window's background, the bands and their labels: a click there
        // closes the saver.
        FormClick();
        return true;
    }
    default: return false;
    }
}
