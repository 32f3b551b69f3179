#pragma once
// A held scroll button (AAUpBtn ... SLDnBtn) drawn from the skin: glyph 0 up,
// glyph 1 while pressed. User-interface thread only.
#include "library/ui/HeldButton.h"
#include "mainwindow/skin/SkinControl.h"

class SkinHeldButton : public HeldButton, public SkinControl {
    Q_OBJECT
public:
    SkinHeldButton(int code, const QString& name, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};
