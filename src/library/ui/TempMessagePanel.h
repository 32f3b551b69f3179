#pragma once
// The temporary message panel of the main window: bold "Arial" text on a panel
// with a 1-pixel border, the label filling it. The owner sizes it with the
// player display; the model (TempMessages) shows and hides it.
#include "library/TempMessages.h"

#include <QFrame>

class QLabel;

class TempMessagePanel : public QFrame, public TempMessageView {
    Q_OBJECT
public:
    explicit TempMessagePanel(QWidget* parent = nullptr);

    // The design size; its height of 56 pixels goes with the base index 8.
    static constexpr int DesignWidth = 300;
    static constexpr int DesignHeight = 56;

    QLabel* Label() const { return label_; }

    // TempMessageView
    // Follows every change of the height, also while the panel is hidden.
    int Tag() const override;
    void SetFontIndex(int index) override;
    int LineHeight() const override;
    int LabelHeight() const override;
    void ShowMessage(const QString& text, QRgb colour, MsgAlign align) override;
    void HideMessage() override;
    void RepaintNow() override;

signals:
    // A click on the message hid the panel; the owner acts as on its Play button.
    void PlayClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* label_;
    // Base size index, set from the height each time the height changes.
    mutable int tag_ = 8;
    mutable int tag_height_ = DesignHeight;
};
