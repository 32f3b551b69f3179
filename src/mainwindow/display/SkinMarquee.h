#pragma once
// A marquee of the title panel: one line of bold text in its font colour on its background
// colour; once started it scrolls left a pixel a step and comes round behind itself.
// User-interface thread only.
#include "mainwindow/display/PlayerDisplayRules.h"
#include "mainwindow/skin/SkinControl.h"

#include <QColor>
#include <QWidget>

class SkinMarquee : public QWidget, public SkinControl {
    Q_OBJECT
public:
    SkinMarquee(const QString& name, QWidget* parent);

    QString Text() const { return text_; }
    // Stops the scrolling and shows the text from its start.
    void SetText(const QString& text);
    // The text's width in the marquee's font.
    int TextWidth(const QString& text) const;
    void StartScrolling() { scroll_.Start(); }
    bool Scrolling() const { return scroll_.Running(); }
    int ScrollOffset() const { return scroll_.Offset(); }
    // One step of the scroll timer.
    void ScrollStep();
    QColor FontColor() const { return font_colour_; }
    void SetFontColor(const QColor& colour);

signals:
    void Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString text_;
    MarqueeScroll scroll_;
    QColor font_colour_{255, 180, 40};
};
