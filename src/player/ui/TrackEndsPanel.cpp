/*
 * Builds the widgets for four time editors and forwards their clicks to a TrackEndsEditor, which
 * holds the values. The constructor makes the editors through MakeEditor, which also fills the
 * digit and button tables, then the button column, and only then colours and fills what it made.
 * Data comes back one way: ShowDigits reads the editor and writes the labels. A click handler here
 * does not redraw, so a changed value appears at the next ShowDigits call.
 */
#include "player/ui/TrackEndsPanel.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One row of kEditors: the parts from which MakeEditor puts together an editor's object names, and
// its visible label. The rows are found by the numeric value of EndsEditor, so the two orders must
// stay the same.
struct EditorNames {
    const char* panel;
    const char* prefix;  // of the digits' names
    int first_number;    // of the first digit's name
    const char* label;
};

// In EndsEditor order. The start editor's digits are TSL1 to TSL8; the others are
// numbered on from their first digit.
constexpr EditorNames kEditors[] = {
    {"TS", "TSL", 1, "Track Start"},
    {"FI", "MMLEDDigit", 9, "Fade-in"},
    {"TE", "MMLEDDigit", 1, "Track End"},
    {"FO", "MMLEDDigit", 17, "Fade-out"},
};

// Opaque colour for the panel's text. It is set on the panel itself, and child widgets inherit it
// unless they get a colour of their own, as Save and Close do.
constexpr QRgb kPanelText = 0xFF00CCCC;

// "Rec" and "Rst": as wide as their captions, so the four editors fit the pane; the
// style's least push-button width is several captions wide.
class CaptionButton : public QPushButton {
public:
    CaptionButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}
    // The width is the caption plus one average character on each side: a 20 pixel caption with 6
    // pixel characters gives 32. The height never falls below the text height plus 4.
    QSize sizeHint() const override {
        const QFontMetrics metrics = fontMetrics();
        return {metrics.horizontalAdvance(text()) + 2 * metrics.averageCharWidth(),
                std::max(QPushButton::sizeHint().height(), metrics.height() + 4)};
    }
    // The same size as the minimum keeps a layout from squeezing the button until its caption is
    // cut.
    QSize minimumSizeHint() const override { return sizeHint(); }
};

// Sets both roles because buttons draw their text with ButtonText and labels with WindowText. The
// rest of the widget's palette is kept.
void SetTextColour(QWidget* widget, QRgb colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::ButtonText, QColor::fromRgb(colour));
    palette.setColor(QPalette::WindowText, QColor::fromRgb(colour));
    widget->setPalette(palette);
}

}  // namespace

LedDigit::LedDigit(const QString& name, int tag, QWidget* parent) : QLabel(parent), tag_(tag) {
    setObjectName(name);
    setProperty("Tag", tag);
    setAlignment(Qt::AlignCenter);
}

// Reports the release, not the press, so holding the mouse button down still gives one report per
// click.
void LedDigit::mouseReleaseEvent(QMouseEvent* event) {
    emit Released(event->button());
    QLabel::mouseReleaseEvent(event);
}

TrackEndsPanel::TrackEndsPanel(TrackEndsEditor& editor, QWidget* parent) : QWidget(parent), editor_(editor) {
    setObjectName(QStringLiteral("SetTrackEndsPnl"));
    SetTextColour(this, kPanelText);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // Start and fade-in on the first sub-panel, end and fade-out on the second below it,
    // both left of the buttons.
    auto* halves = new QVBoxLayout;
    halves->setContentsMargins(0, 0, 0, 0);
    row->addLayout(halves);
    for (int half = 0; half < 2; ++half) {
        auto* sub = new QWidget(this);
        sub->setObjectName(half == 0 ? QStringLiteral("STSPnl") : QStringLiteral("STEPnl"));
        auto* grid = new QGridLayout(sub);
        grid->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < 2; ++i) {
            // The first half yields editors 0 and 1 (track start, fade-in), the second 2 and 3
            // (track end, fade-out).
            const auto which = EndsEditor(half * 2 + i);
            grid->addWidget(new QLabel(QString::fromLatin1(kEditors[int(which)].label), sub), i, 0);
            grid->addWidget(MakeEditor(which, sub), i, 1);
        }
        halves->addWidget(sub);
    }
    auto* button_panel = new QWidget(this);
    button_panel->setObjectName(QStringLiteral("STEBtnPnl"));
    auto* column = new QVBoxLayout(button_panel);
    column->setContentsMargins(0, 0, 0, 0);
    // Names, captions and buttons_ share one index. The fixed indexes used below for Save, Close
    // and the click handlers depend on this order.
    const char* names[] = {"TSClearAll", "TSTest", "TSSave", "TSClose"};
    const char* captions[] = {"Clear All", "Test Play", "Save", "Close"};
    for (size_t i = 0; i < buttons_.size(); ++i) {
        auto* button = new QPushButton(QString::fromLatin1(captions[i]), button_panel);
        button->setObjectName(QString::fromLatin1(names[i]));
        // Without a focus policy a click leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        column->addWidget(button);
        buttons_[i] = button;
    }
    save_ = buttons_[2];
    close_ = buttons_[3];
    connect(buttons_[0], &QPushButton::clicked, this, [this] { editor_.TSClearAllClick(); });
    connect(buttons_[1], &QPushButton::clicked, this, [this] { editor_.TSTestClick(); });
    connect(save_, &QPushButton::clicked, this, [this] { editor_.TSSaveClick(); });
    connect(close_, &QPushButton::clicked, this, [this] { editor_.SetTrackEndsBtnClick(); });
    row->addWidget(button_panel);
    // Both calls use pointers set above: SetButtonColours needs save_ and close_, and ShowDigits
    // needs the digit table, so they come last.
    SetButtonColours(TrackEndsTeal, TrackEndsBright);
    ShowDigits();
}

// Makes one editor's row of digits, Rec and Rst, and records them in the tables under the editor's
// index. The returned panel belongs to parent.
QWidget* TrackEndsPanel::MakeEditor(EndsEditor which, QWidget* parent) {
    const EditorNames& names = kEditors[int(which)];
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(names.panel) + QStringLiteral("Pnl"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    // A fade editor has no digits for tags 0 to 2. Those places in digits_ stay null, so
    // ShowDigits skips them and Digit returns null for them.
    const int first_tag = TrackEndsEditor::IsFadeEditor(which) ? 3 : 0;
    for (int tag = first_tag; tag < TrackEndsEditor::kDigitTags; ++tag) {
        // Numbers run on from the first digit made: fade-in starts at tag 3, so that digit is 9 +
        // 3 - 3, "MMLEDDigit9", and tag 4 is "MMLEDDigit10".
        const QString name = QString::fromLatin1(names.prefix) + QString::number(names.first_number + tag - first_tag);
        auto* digit = new LedDigit(name, tag, panel);
        row->addWidget(digit);
        digits_[size_t(which)][size_t(tag)] = digit;
        // Other mouse buttons are ignored. The last argument is true for left and false for right,
        // which gives the direction of the roll.
        connect(digit, &LedDigit::Released, this, [this, which, tag](Qt::MouseButton button) {
            if (button == Qt::LeftButton || button == Qt::RightButton)
                editor_.TSL8MouseUp(which, tag, button == Qt::LeftButton);
        });
    }
    auto* rec = new CaptionButton(QStringLiteral("Rec"), panel);
    rec->setObjectName(QString::fromLatin1(names.panel) + QStringLiteral("Rec"));
    rec->setProperty("Tag", 8);
    auto* rst = new CaptionButton(QStringLiteral("Rst"), panel);
    rst->setObjectName(QString::fromLatin1(names.panel) + QStringLiteral("Rst"));
    rst->setProperty("Tag", 9);
    for (QPushButton* b : {rec, rst}) {
        b->setFocusPolicy(Qt::NoFocus);
        row->addWidget(b);
    }
    // Rec passes on both ends of the hold, since the editor has a separate call for each; Rst
    // needs just the finished click.
    connect(rec, &QPushButton::pressed, this, [this, which] { editor_.TSRecMouseDown(which); });
    connect(rec, &QPushButton::released, this, [this, which] { editor_.TSRecMouseUp(which); });
    connect(rst, &QPushButton::clicked, this, [this, which] { editor_.TSRstClick(which); });
    rec_[size_t(which)] = rec;
    rst_[size_t(which)] = rst;
    return panel;
}

// The colon and point places hold fixed characters, so the editor is asked for a value only at the
// other tags.
void TrackEndsPanel::ShowDigits() {
    for (int e = 0; e < 4; ++e) {
        for (int tag = 0; tag < TrackEndsEditor::kDigitTags; ++tag) {
            LedDigit* digit = digits_[size_t(e)][size_t(tag)];
            if (!digit)
                continue;
            if (tag == TrackEndsEditor::kColonTag)
                digit->setText(QStringLiteral(":"));
            else if (tag == TrackEndsEditor::kPointTag)
                digit->setText(QStringLiteral("."));
            else
                digit->setText(QString::number(editor_.Digit(EndsEditor(e), tag)));
        }
    }
}

void TrackEndsPanel::SetButtonColours(QRgb save, QRgb close) {
    SetTextColour(save_, save);
    SetTextColour(close_, close);
}

// Searches just the four buttons of the column by exact caption; Rec and Rst are reached through
// their own getters. An unknown caption gives null.
QPushButton* TrackEndsPanel::Button(const QString& caption) const {
    for (QPushButton* b : buttons_)
        if (b->text() == caption)
            return b;
    return nullptr;
}
