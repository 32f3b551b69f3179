#pragma once
// The skinned controls of the main window: our own widgets that draw from the
// window's skin bitmap list. Each carries the control name skins, lock-down and
// colour schemes look it up by (its object name), the class a skin's component
// text lists it under, a bitmap number and the two integer tags the window's
// handlers keep in them. A control with no bitmap (number -1, or past the end
// of the list) draws its colour. User-interface thread only.
#include "mainwindow/bitmaplist/TMMBitmapListObserver.h"

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QWidget>
#include <functional>

class QPainter;
class TMMBitmapList;

// The classes of a skin's component text.
enum class SkinClass { PanelFill, Panel, MMPanel, BitmapButton, BitmapSlider, Led };

// The class name a component section lists: "TMMPanelFill", "TPanel", "TMMPanel",
// "TMMBitmapButton", "TMMBitmapSlider", "TMMLED".
const char* SkinClassName(SkinClass skin_class);

// What every skinned control holds; the widget classes below add their drawing.
class SkinControl : public TMMBitmapListObserver {
public:
    SkinControl(QWidget& self, SkinClass skin_class);
    ~SkinControl() override;
    SkinControl(const SkinControl&) = delete;
    SkinControl& operator=(const SkinControl&) = delete;

    SkinClass Class() const { return class_; }
    QWidget& Widget() const { return self_; }

    // The list drawn from (not owned; it must outlive the control or be replaced by null).
    void SetBitmapList(TMMBitmapList* list);
    TMMBitmapList* BitmapList() const { return list_; }
    int BitmapIndex() const { return bitmap_index_; }
    void SetBitmapIndex(int index);
    // The picture of BitmapIndex; a null image when there is none.
    QImage Bitmap() const { return Picture(bitmap_index_); }
    QImage Picture(int index) const;

    // The background colour (panels, an LED's off colour).
    QColor Color() const { return color_; }
    void SetColor(const QColor& colour);

    int Tag = 0;
    int Tag2 = 0;

    // TMMBitmapListObserver
    void BitmapListChanged(TMMBitmapList& list) override;

private:
    QWidget& self_;
    SkinClass class_;
    TMMBitmapList* list_ = nullptr;
    int bitmap_index_ = -1;
    QColor color_{Qt::black};
};

// The skinned control of a widget, or null when it is none.
SkinControl* AsSkinControl(QWidget* widget);
// Every skinned control below root (root included) stops drawing from its list,
// before the list goes.
void DetachSkinControls(QWidget* root);
// The skinned control named name below root (root itself included); null when none.
SkinControl* FindSkinControl(QWidget* root, const QString& name);

// Draws source of picture into target: as it is while enabled, greyed and faded
// while disabled, so a disabled skinned control never looks usable.
void DrawSkinGlyph(QPainter& painter, const QRect& target, const QImage& picture, const QRect& source, bool enabled);
// Draws a control's caption centred in rect by the caption rules of CaptionShownText.
void DrawSkinCaption(QPainter& painter, const QRect& rect, const QString& caption);

// A panel filled with its bitmap, tiled from the top-left corner (`TMMPanelFill`).
class SkinPanelFill : public QWidget, public SkinControl {
    Q_OBJECT
public:
    SkinPanelFill(const QString& name, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A plain coloured panel (`TPanel` or `TMMPanel`) with an optional raised or
// sunk one-pixel edge in its two bevel colours.
class SkinPanel : public QWidget, public SkinControl {
    Q_OBJECT
public:
    SkinPanel(const QString& name, QWidget* parent, SkinClass skin_class = SkinClass::Panel);
    enum class Bevel { None, Raised, Lowered };
    void SetBevel(Bevel bevel, const QColor& light, const QColor& shadow);
    QColor Light() const { return light_; }
    QColor Shadow() const { return shadow_; }
    // The text, drawn centred in the font colour.
    void SetText(const QString& text);
    QString Text() const { return text_; }
    void SetFontColor(const QColor& colour);
    QColor FontColor() const { return font_colour_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Bevel bevel_ = Bevel::None;
    QColor light_{Qt::white};
    QColor shadow_{Qt::black};
    QColor font_colour_{Qt::white};
    QString text_;
};

// A button drawn from a bitmap of NumGlyphs glyphs side by side: glyph 0 up,
// glyph 1 down (pressed or checked). A disabled button shows glyph 0, greyed. Its size
// is the size of one glyph.
class SkinBitmapButton : public QAbstractButton, public SkinControl {
    Q_OBJECT
public:
    SkinBitmapButton(const QString& name, QWidget* parent, int num_glyphs = 2);
    int NumGlyphs() const { return num_glyphs_; }
    // The glyph to draw; a set hook decides instead of the rule above.
    int GlyphIndex() const;
    std::function<int(const SkinBitmapButton&)> OnGetGlyphIndex;
    // Takes the size of one glyph of its bitmap (nothing without a bitmap).
    void AutoSize();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int num_glyphs_;
};

// A slider drawn as a track bitmap stretched over the control and a thumb
// bitmap (`BitmapThumbIndex`) at the position. Vertical sliders count from the
// top. Min, Max and Position are integers; a change by the user emits Change.
class SkinBitmapSlider : public QWidget, public SkinControl {
    Q_OBJECT
public:
    SkinBitmapSlider(const QString& name, QWidget* parent, Qt::Orientation orientation = Qt::Vertical);
    int BitmapThumbIndex() const { return thumb_index_; }
    void SetBitmapThumbIndex(int index);
    Qt::Orientation Orientation() const { return orientation_; }

    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    // Both keep Position within Min..Max; neither emits Change.
    void SetMax(int max);
    void SetPosition(int position);
    // The thumb's rectangle and centre, in the control's pixels.
    QRect ThumbRect() const;
    // The position whose thumb centre lies at a pixel offset along the track.
    int PositionAt(int pixel) const;
    bool Dragging() const { return dragging_; }

signals:
    // The user moved the thumb.
    void Change();
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    // thumb_moved: the thumb was dragged between the press and the release.
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at, bool thumb_moved);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QSize ThumbSize() const;
    int TrackLength() const;

    Qt::Orientation orientation_;
    int thumb_index_ = -1;
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    bool dragging_ = false;
    bool thumb_moved_ = false;
    int grab_offset_ = 0;
};

// A lamp: lit it shows its on colour (Tag, -1 until first set), off its
// background colour, so an off LED blends into its panel (`TMMLED`).
class SkinLed : public QWidget, public SkinControl {
    Q_OBJECT
public:
    SkinLed(const QString& name, QWidget* parent);
    bool Value() const { return lit_; }
    void SetValue(bool lit);
    // Lights the LED in a colour, which becomes its on colour.
    void Light(QRgb colour);
    // The gap colour of the bevel; BorderSpace 0 draws none.
    int BorderSpace = 0;
    QColor BorderSpaceColor{Qt::black};

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool lit_ = false;
};
