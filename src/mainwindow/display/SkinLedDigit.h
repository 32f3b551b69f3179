#pragma once
// A seven-segment digit of the display (the play time; the clock uses it too): it shows a
// digit 0 to 9, a colon or a minus sign, lit segments in its digit colour, unlit ones
// faint, on its background colour. Its size is one of LedDigitSizes. A disabled minus
// digit shows nothing. User-interface thread only.
#include "mainwindow/skin/SkinControl.h"

#include <QColor>
#include <QWidget>

class SkinLedDigit : public QWidget, public SkinControl {
    Q_OBJECT
public:
    enum class Kind { Digit, Colon, Minus };
    SkinLedDigit(const QString& name, Kind kind, QWidget* parent);

    Kind DigitKind() const { return kind_; }
    // 0 to 9; other values show as 0 (modulo 10).
    int Value() const { return value_; }
    void SetValue(int value);
    // Index into LedDigitSizes; the control takes that size.
    int DigitSize() const { return size_; }
    void SetDigitSize(int size);
    QColor DigitColor() const { return digit_colour_; }
    void SetDigitColor(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Kind kind_;
    int value_ = 0;
    int size_ = 0;
    QColor digit_colour_{255, 180, 40};
};
