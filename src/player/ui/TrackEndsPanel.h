#pragma once
// The track-ends editor "SetTrackEndsPnl" as plain widgets over TrackEndsEditor: the four
// editors of LED digits ("TSPnl", "FIPnl", "TEPnl", "FOPnl", each with its "Rec" and
// "Rst"), in the sub-panels "STSPnl" and "STEPnl", and the buttons "Clear All", "Test
// Play", "Save" and "Close" on "STEBtnPnl". A left click rolls a digit up, a right click
// down. User-interface thread only.
#include "player/TrackEndsEditor.h"

#include <QLabel>
#include <QWidget>

#include <array>

class QPushButton;

// One LED digit: shows a digit (or the colon or point) and reports its mouse-up.
class LedDigit : public QLabel {
    Q_OBJECT
public:
    LedDigit(const QString& name, int tag, QWidget* parent);
    int Tag() const { return tag_; }

signals:
    void Released(Qt::MouseButton button);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int tag_;
};

class TrackEndsPanel : public QWidget {
    Q_OBJECT
public:
    // editor must outlive the panel; "Close" is the editor's open and close.
    explicit TrackEndsPanel(TrackEndsEditor& editor, QWidget* parent = nullptr);

    // The digits show the editor's values.
    void ShowDigits();
    void SetButtonColours(QRgb save, QRgb close);

    LedDigit* Digit(EndsEditor editor, int tag) const { return digits_[size_t(editor)][size_t(tag)]; }
    QPushButton* RecButton(EndsEditor editor) const { return rec_[size_t(editor)]; }
    QPushButton* RstButton(EndsEditor editor) const { return rst_[size_t(editor)]; }
    QPushButton* Button(const QString& caption) const;

private:
    QWidget* MakeEditor(EndsEditor editor, QWidget* parent);

    TrackEndsEditor& editor_;
    std::array<std::array<LedDigit*, TrackEndsEditor::kDigitTags>, 4> digits_{};
    std::array<QPushButton*, 4> rec_{};
    std::array<QPushButton*, 4> rst_{};
    QPushButton* save_ = nullptr;
    QPushButton* close_ = nullptr;
    std::array<QPushButton*, 4> buttons_{};
};
