/*
 * Draws the main window's panels, buttons, sliders and lamps, some from pictures in a shared
 * bitmap list and the rest in plain colours. A common base holds the list pointer, a bitmap number
 * and a background colour, and observes the list so that a change to it repaints the widget.
 * Painting looks the picture up afresh, so no widget keeps a copy that could go stale. The list is
 * not owned, so widgets have to be detached before it is destroyed. The slider also turns mouse
 * events into positions and reports them through signals.
 */
#include "mainwindow/skin/SkinControl.h"

#include "library/TextHelpers.h"
#include "mainwindow/bitmaplist/TMMBitmapList.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

const char* SkinClassName(SkinClass skin_class) {
    switch (skin_class) {
    case SkinClass::PanelFill: return "TMMPanelFill";
    case SkinClass::Panel: return "TPanel";
    case SkinClass::MMPanel: return "TMMPanel";
    case SkinClass::BitmapButton: return "TMMBitmapButton";
    case SkinClass::BitmapSlider: return "TMMBitmapSlider";
    case SkinClass::Led: return "TMMLED";
    }
    return "";
}

SkinControl::SkinControl(QWidget& self, SkinClass skin_class) : self_(self), class_(skin_class) {}

// The list would otherwise go on notifying a destroyed control. At this point list_ must still be
// alive or already be null, which DetachSkinControls brings about.
SkinControl::~SkinControl() {
    if (list_)
        list_->RemoveObserver(this);
}

void SkinControl::SetBitmapList(TMMBitmapList* list) {
    if (list == list_)
        return;
    // Moves the registration from the old list to the new one, so that only the list drawn from
    // triggers repaints; null leaves the control registered nowhere.
    if (list_)
        list_->RemoveObserver(this);
    list_ = list;
    if (list_)
        list_->AddObserver(this);
    self_.update();
}

void SkinControl::SetBitmapIndex(int index) {
    if (index == bitmap_index_)
        return;
    bitmap_index_ = index;
    self_.update();
}

// The range is checked here because SetBitmapIndex accepts any number and the list can change
// later. With a Count of 5, indices 0 to 4 give pictures, while -1 and 5 give the null image that
// the paint code tests for.
QImage SkinControl::Picture(int index) const {
    if (!list_ || index < 0 || index >= list_->Count())
        return {};
    return list_->GetBitmap(index).Image();
}

void SkinControl::SetColor(const QColor& colour) {
    if (colour == color_)
        return;
    color_ = colour;
    self_.update();
}

void SkinControl::BitmapListChanged(TMMBitmapList&) { self_.update(); }

// A cast across to the second base class of the same object; it gives null for a plain widget and
// for a null pointer.
SkinControl* AsSkinControl(QWidget* widget) { return dynamic_cast<SkinControl*>(widget); }

void DetachSkinControls(QWidget* root) {
    // findChildren returns descendants only, so root is handled on its own. Setting null also ends
    // each control's registration with the list. Root must not be null.
    if (SkinControl* control = AsSkinControl(root))
        control->SetBitmapList(nullptr);
    for (QWidget* child : root->findChildren<QWidget*>())
        if (SkinControl* control = AsSkinControl(child))
            control->SetBitmapList(nullptr);
}

SkinControl* FindSkinControl(QWidget* root, const QString& name) {
    if (!root)
        return nullptr;
    // Root wins over its descendants. A widget that has the name but is no skinned control is
    // passed over, and the search goes on among others of the same name.
    if (root->objectName() == name)
        if (SkinControl* control = AsSkinControl(root))
            return control;
    for (QWidget* child : root->findChildren<QWidget*>(name))
        if (SkinControl* control = AsSkinControl(child))
            return control;
    return nullptr;
}

void DrawSkinGlyph(QPainter& painter, const QRect& target, const QImage& picture, const QRect& source, bool enabled) {
    if (enabled) {
        painter.drawImage(target, picture, source);
        return;
    }
    // Save and restore confine the opacity to the glyph; SkinBitmapButton draws its caption with
    // the same painter afterwards, and that would fade to 45 percent too.
    painter.save();
    painter.setOpacity(0.45);
    painter.drawImage(target, picture.copy(source).convertToFormat(QImage::Format_Grayscale8));
    painter.restore();
}

void DrawSkinCaption(QPainter& painter, const QRect& rect, const QString& caption) {
    painter.drawText(rect, Qt::AlignCenter, CaptionShownText(caption));
}

// --- SkinPanelFill ---

SkinPanelFill::SkinPanelFill(const QString& name, QWidget* parent)
    : QWidget(parent), SkinControl(*this, SkinClass::PanelFill) {
    setObjectName(name);
}

void SkinPanelFill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QImage picture = Bitmap();
    if (picture.isNull())
        painter.fillRect(rect(), Color());
    else
        painter.drawTiledPixmap(rect(), QPixmap::fromImage(picture));
}

// --- SkinPanel ---

SkinPanel::SkinPanel(const QString& name, QWidget* parent, SkinClass skin_class)
    : QWidget(parent), SkinControl(*this, skin_class) {
    setObjectName(name);
}

void SkinPanel::SetBevel(Bevel bevel, const QColor& light, const QColor& shadow) {
    bevel_ = bevel;
    light_ = light;
    shadow_ = shadow;
    update();
}

void SkinPanel::SetText(const QString& text) {
    if (text == text_)
        return;
    text_ = text;
    update();
}

void SkinPanel::SetFontColor(const QColor& colour) {
    font_colour_ = colour;
    update();
}

void SkinPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Color());
    // Below two pixels either way, the opposite edges would cover each other. The bottom and right
    // lines are painted last, so they own the top-right and bottom-left corners.
    if (bevel_ != Bevel::None && width() > 1 && height() > 1) {
        const QColor top_left = bevel_ == Bevel::Raised ? light_ : shadow_;
        const QColor bottom_right = bevel_ == Bevel::Raised ? shadow_ : light_;
        painter.fillRect(0, 0, width(), 1, top_left);
        painter.fillRect(0, 0, 1, height(), top_left);
        painter.fillRect(0, height() - 1, width(), 1, bottom_right);
        painter.fillRect(width() - 1, 0, 1, height(), bottom_right);
    }
    if (!text_.isEmpty()) {
        painter.setPen(font_colour_);
        painter.setFont(font());
        DrawSkinCaption(painter, rect(), text_);
    }
}

// --- SkinBitmapButton ---

SkinBitmapButton::SkinBitmapButton(const QString& name, QWidget* parent, int num_glyphs)
    : QAbstractButton(parent), SkinControl(*this, SkinClass::BitmapButton), num_glyphs_(std::max(1, num_glyphs)) {
    setObjectName(name);
    // Clicking a button leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

int SkinBitmapButton::GlyphIndex() const {
    // The hook's answer is returned unchecked, even for a disabled button; paintEvent clamps it to
    // the glyphs that exist.
    if (OnGetGlyphIndex)
        return OnGetGlyphIndex(*this);
    if (!isEnabled())
        return 0;
    return (isDown() || isChecked()) && num_glyphs_ > 1 ? 1 : 0;
}

// A picture of 64 by 20 with two glyphs gives a button of 32 by 20. Setting another list or bitmap
// number only repaints, so the size stays until this is called again.
void SkinBitmapButton::AutoSize() {
    const QImage picture = Bitmap();
    if (!picture.isNull())
        resize(picture.width() / num_glyphs_, picture.height());
}

QSize SkinBitmapButton::sizeHint() const {
    const QImage picture = Bitmap();
    return picture.isNull() ? QSize(16, 16) : QSize(picture.width() / num_glyphs_, picture.height());
}

void SkinBitmapButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QImage picture = Bitmap();
    if (picture.isNull()) {
        painter.fillRect(rect(), Color());
        painter.setPen(palette().buttonText().color());
        DrawSkinCaption(painter, rect(), text());
        return;
    }
    // The division drops a remainder: 65 pixels over two glyphs gives 32 each, and the last column
    // is not drawn.
    const int glyph_width = picture.width() / num_glyphs_;
    const int glyph = std::clamp(GlyphIndex(), 0, num_glyphs_ - 1);
    DrawSkinGlyph(painter, rect(), picture, QRect(glyph * glyph_width, 0, glyph_width, picture.height()), isEnabled());
    if (!text().isEmpty()) {
        painter.setPen(palette().buttonText().color());
        DrawSkinCaption(painter, rect(), text());
    }
}

// --- SkinBitmapSlider ---

SkinBitmapSlider::SkinBitmapSlider(const QString& name, QWidget* parent, Qt::Orientation orientation)
    : QWidget(parent), SkinControl(*this, SkinClass::BitmapSlider), orientation_(orientation) {
    setObjectName(name);
}

void SkinBitmapSlider::SetBitmapThumbIndex(int index) {
    thumb_index_ = index;
    update();
}

void SkinBitmapSlider::SetMax(int max) {
    // A max below min_ is raised to it, because std::clamp in SetPosition needs an ordered range.
    // The position then follows: at 80, SetMax(50) moves it to 50.
    max_ = std::max(min_, max);
    SetPosition(position_);
    update();
}

void SkinBitmapSlider::SetPosition(int position) {
    const int clamped = std::clamp(position, min_, max_);
    if (clamped == position_)
        return;
    position_ = clamped;
    update();
}

// Across the track the thumb fills the control. Along it the thumb takes its picture's length, or
// 24 pixels without a picture, but no more than the control has.
QSize SkinBitmapSlider::ThumbSize() const {
    const QImage thumb = Picture(thumb_index_);
    if (orientation_ == Qt::Vertical)
        return {width(), thumb.isNull() ? std::min(24, height()) : std::min(thumb.height(), height())};
    return {thumb.isNull() ? std::min(24, width()) : std::min(thumb.width(), width()), height()};
}

int SkinBitmapSlider::TrackLength() const {
    const QSize thumb = ThumbSize();
    return std::max(0, orientation_ == Qt::Vertical ? height() - thumb.height() : width() - thumb.width());
}

// Scales the position to a pixel offset: with a range of 0 to 100 and a track of 200 pixels,
// position 25 puts the thumb at 50. An empty range puts it at the start instead of dividing by
// zero, and 64-bit arithmetic keeps the product from overflowing.
QRect SkinBitmapSlider::ThumbRect() const {
    const QSize thumb = ThumbSize();
    const qint64 span = qint64(max_) - min_;
    const int offset = span <= 0 ? 0 : int(qint64(TrackLength()) * (position_ - min_) / span);
    return orientation_ == Qt::Vertical ? QRect(QPoint(0, offset), thumb) : QRect(QPoint(offset, 0), thumb);
}

// The reverse of ThumbRect, rounding down. In a control of 124 pixels with a thumb of 24 and a
// range of 0 to 100, the track is 100 long, so pixel 62 less half the thumb gives offset 50 and
// position 50. Pixels beyond the ends give min_ or max_.
int SkinBitmapSlider::PositionAt(int pixel) const {
    const int length = TrackLength();
    if (length <= 0)
        return min_;
    const QSize thumb = ThumbSize();
    const int half = (orientation_ == Qt::Vertical ? thumb.height() : thumb.width()) / 2;
    const int offset = std::clamp(pixel - half, 0, length);
    return min_ + int((qint64(max_) - min_) * offset / length);
}

void SkinBitmapSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QImage track = Bitmap();
    if (track.isNull())
        painter.fillRect(rect(), Color());
    else
        painter.drawImage(rect(), track);
    const QImage thumb = Picture(thumb_index_);
    if (thumb.isNull())
        painter.fillRect(ThumbRect(), palette().button().color());
    else
        DrawSkinGlyph(painter, ThumbRect(), thumb, thumb.rect(), isEnabled());
}

void SkinBitmapSlider::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const QRect thumb = ThumbRect();
    // Only a left press on the thumb starts a drag. A press elsewhere on the track moves nothing
    // here, but MouseDown still reports it.
    dragging_ = event->button() == Qt::LeftButton && thumb.contains(at);
    thumb_moved_ = false;
    // Distance from the thumb's centre to the pointer; mouseMoveEvent takes it off again so that
    // the thumb does not centre itself on the pointer.
    grab_offset_ = orientation_ == Qt::Vertical ? at.y() - thumb.center().y() : at.x() - thumb.center().x();
    emit MouseDown(event->button(), event->modifiers());
}

void SkinBitmapSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_)
        return;
    const QPoint at = event->position().toPoint();
    const int pixel = (orientation_ == Qt::Vertical ? at.y() : at.x()) - grab_offset_;
    const int position = PositionAt(pixel);
    if (position == position_)
        return;
    // SetPosition is silent, so a drag stores the position itself and then emits Change, whose
    // handlers can already read the new value.
    position_ = position;
    thumb_moved_ = true;
    update();
    emit Change();
}

void SkinBitmapSlider::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    // The flag is passed on before it is cleared, while dragging_ is cleared first, so a directly
    // connected handler sees Dragging() as false.
    emit MouseUp(event->button(), event->modifiers(), event->position().toPoint(), thumb_moved_);
    thumb_moved_ = false;
}

// --- SkinLed ---

SkinLed::SkinLed(const QString& name, QWidget* parent) : QWidget(parent), SkinControl(*this, SkinClass::Led) {
    setObjectName(name);
    // Until Light sets a colour, paintEvent draws a lit LED in its background colour too.
    Tag = -1;
}

void SkinLed::SetValue(bool lit) {
    if (lit == lit_)
        return;
    lit_ = lit;
    update();
}

void SkinLed::Light(QRgb colour) {
    // Red goes into the lowest byte and alpha is dropped, so the result is never negative:
    // 0xFF102030 becomes 0x302010.
    Tag = qRed(colour) | (qGreen(colour) << 8) | (qBlue(colour) << 16);
    lit_ = true;
    update();
}

void SkinLed::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect area = rect();
    // Any value other than 0 gives the same frame, one pixel wide.
    if (BorderSpace != 0) {
        painter.fillRect(area, BorderSpaceColor);
        area.adjust(1, 1, -1, -1);
    }
    // Tag holds 0x00BBGGRR.
    const QColor on = Tag < 0 ? Color() : QColor(Tag & 0xFF, (Tag >> 8) & 0xFF, (Tag >> 16) & 0xFF);
    painter.fillRect(area, lit_ ? on : Color());
}
