/*
 * Builds a 128 by 128 clock face, four digits and a colon above four buttons, and turns mouse
 * releases and button clicks into calls on clock_. The Show and Set methods work the other way:
 * they only change what the widgets display and never call the clock. clock_ may be null, so each
 * handler checks it first. Releases that nothing more specific takes end in PanelMouseUp, which
 * can switch to the next visual.
 */
#include "player/ui/ClockPanel.h"

#include <QColor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPushButton>

namespace {

constexpr int kPanelSize = 128;
constexpr int kButtonsTop = 74;
constexpr int kButtonsHeight = 52;

QString ColourSheet(Rgb colour) {
    return QStringLiteral("color: %1").arg(QColor::fromRgb(colour).name());
}

}  // namespace

ClockDigitLabel::ClockDigitLabel(const QString& name, QWidget* parent) : QLabel(parent) {
    setObjectName(name);
    setAlignment(Qt::AlignCenter);
}

// The release is accepted here and not given to QLabel, which would ignore it. It would then climb
// to the display panel, whose event filter would handle it a second time.
void ClockDigitLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (Released)
        Released(event->button());
    event->accept();
}

ClockPanel::ClockPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ClockPnl"));
    resize(kPanelSize, kPanelSize);
    auto* display = new QWidget(this);
    display->setObjectName(QStringLiteral("ClockDisplayPnl"));
    display->setGeometry(0, 0, kPanelSize, kButtonsTop - 2);
    // The caption and the digits panel ignore mouse releases, so those on them climb to this
    // widget and reach PanelMouseUp through eventFilter.
    display->installEventFilter(this);
    caption_ = new QLabel(display);
    caption_->setObjectName(QStringLiteral("ClockCaption"));
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setGeometry(0, 0, kPanelSize, 16);
    auto* digits = new QWidget(display);
    digits->setObjectName(QStringLiteral("ClockDigitsPnl"));
    digits->setGeometry(2, 18, kPanelSize - 4, 50);
    // The panel's children in this order: the colon, then the digits.
    colon_ = new QLabel(QStringLiteral(":"), digits);
    colon_->setObjectName(QStringLiteral("ClockColon"));
    colon_->setAlignment(Qt::AlignCenter);
    colon_->setGeometry(58, 0, 8, 50);
    const char* names[] = {"ClockHoursTens", "ClockHoursUnits", "ClockMInsTens", "ClockMinsUnits"};
    // Each digit is 28 wide, so the second ends at 57, the colon fills 58 to 66 and the third
    // starts at 66.
    const int lefts[] = {0, 29, 66, 95};
    QFont font = this->font();
    font.setPixelSize(36);
    font.setBold(true);
    colon_->setFont(font);
    for (int i = 0; i < 4; ++i) {
        auto* digit = new ClockDigitLabel(QString::fromLatin1(names[i]), digits);
        digit->setGeometry(lefts[i], 0, 28, 50);
        digit->setFont(font);
        digit->setText(QStringLiteral("0"));
        digit->Released = [this, i](Qt::MouseButton button) {
            // The clock has the first say on a digit. When it does not use the release, or there
            // is no clock, the release counts as one on the panel. The modifiers are asked of the
            // application because Released hands over the button alone.
            if (clock_ && clock_->DigitMouseUp(ClockDigit(i), button == Qt::LeftButton))
                return;
            PanelMouseUp(button, QGuiApplication::keyboardModifiers());
        };
        digits_[size_t(i)] = digit;
    }
    buttons_ = new QWidget(this);
    buttons_->setObjectName(QStringLiteral("ClockBtnsPnl"));
    buttons_->setGeometry(0, kButtonsTop, kPanelSize, kButtonsHeight);
    const auto button = [this](const char* name, const char* text, int left, int top) {
        auto* b = new QPushButton(QString::fromLatin1(text), buttons_);
        b->setObjectName(QString::fromLatin1(name));
        // Each button is 62 by 24, so with left edges at 1 and 65 and top edges at 1 and 27 the
        // four form a two by two grid.
        b->setGeometry(left, top, kPanelSize / 2 - 2, kButtonsHeight / 2 - 2);
        return b;
    };
    start_btn_ = button("DisplayStartTimeBtn", "Start", 1, 1);
    stop_btn_ = button("DisplayStopTimeBtn", "Stop", kPanelSize / 2 + 1, 1);
    real_btn_ = button("DisplayRealTimeBtn", "Time", 1, kButtonsHeight / 2 + 1);
    set_btn_ = button("SetSysTimeBtn", "Set PC", kPanelSize / 2 + 1, kButtonsHeight / 2 + 1);
    connect(start_btn_, &QPushButton::clicked, this, [this] { if (clock_) clock_->DisplayStartTimeBtnClick(); });
    connect(stop_btn_, &QPushButton::clicked, this, [this] { if (clock_) clock_->DisplayStopTimeBtnClick(); });
    connect(real_btn_, &QPushButton::clicked, this, [this] { if (clock_) clock_->DisplayRealTimeBtnClick(); });
    connect(set_btn_, &QPushButton::clicked, this, [this] { if (clock_) clock_->SetSysTimeBtnClick(); });
    cover_ = new QWidget(this);
    cover_->setObjectName(QStringLiteral("TimeSettingsCoverPnl"));
    // A plain child widget paints no background of its own, so without the fill the buttons would
    // show through the cover.
    cover_->setAutoFillBackground(true);
    cover_->installEventFilter(this);
    // These two calls touch the buttons, the cover, the colon, the digits and the caption, so they
    // must come after all of those are made.
    ShowTimeSettings(false);
    SetClockColor(DefaultClockColour);
}

// Either control may be null; ShowTimeSwitch then leaves it out.
void ClockPanel::SetSwitchControls(QPushButton* button, QWidget* led) {
    switch_btn_ = button;
    switch_led_ = led;
    if (switch_btn_) {
        switch_btn_->setCheckable(true);
        connect(switch_btn_, &QPushButton::clicked, this, [this] {
            if (clock_)
                clock_->TimeSwitchBtnClick();
        });
    }
    ShowTimeSwitch(false, TimeSwitchLed::Off);
}

// Read back from the labels, not from the clock, so it gives what is on display, such as "12:34".
QString ClockPanel::ShownTime() const {
    return digits_[0]->text() + digits_[1]->text() + colon_->text() + digits_[2]->text() + digits_[3]->text();
}

void ClockPanel::ShowDigits(const ClockDigits& digits) {
    for (size_t i = 0; i < digits_.size(); ++i)
        digits_[i]->setText(QString::number(digits.value[i]));
}

void ClockPanel::SetClockColor(Rgb colour) {
    colon_->setStyleSheet(ColourSheet(colour));
    for (ClockDigitLabel* digit : digits_)
        digit->setStyleSheet(ColourSheet(colour));
    caption_->setStyleSheet(ColourSheet(colour));
}

void ClockPanel::SetCaption(const QString& caption) { caption_->setText(caption); }

// Opening and closing only move the cover. Closed, it lies exactly over the buttons and takes
// their clicks. Open, its top is at 74 + 52 - 1 = 125, so in the 128 high panel a strip of 3
// pixels stays visible, and a left click there closes the settings again.
void ClockPanel::ShowTimeSettings(bool open) {
    const QRect buttons = buttons_->geometry();
    if (open) {
        // Just below the buttons.
        cover_->setGeometry(buttons.left(), buttons.top() + buttons.height() - 1, buttons.width(), buttons.height());
    } else {
        cover_->setGeometry(buttons);
        cover_->raise();
    }
    const Qt::CursorShape shape = open ? Qt::PointingHandCursor : Qt::ArrowCursor;
    for (ClockDigitLabel* digit : digits_)
        digit->setCursor(shape);
}

void ClockPanel::ShowTimeSwitch(bool on, TimeSwitchLed led) {
    // setChecked does not emit clicked, so showing a state cannot run TimeSwitchBtnClick again.
    if (switch_btn_)
        switch_btn_->setChecked(on);
    if (switch_led_) {
        const Rgb colour = led == TimeSwitchLed::Forbids ? TimeSwitchLedOn
                           : led == TimeSwitchLed::Allows ? TimeSwitchLedShadow
                                                          : TimeSwitchLedOff;
        switch_led_->setStyleSheet(QStringLiteral("background: %1").arg(QColor::fromRgb(colour).name()));
        switch_led_->setProperty("led", int(led));
    }
}

// The next visual needs a right button release without Shift or Ctrl, no edit in progress and a
// handler in NextVisual. Without a clock nothing counts as being edited.
void ClockPanel::PanelMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    const bool plain = !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier));
    if (button == Qt::RightButton && plain && !(clock_ && clock_->Editing()) && NextVisual)
        NextVisual();
}

void ClockPanel::mouseReleaseEvent(QMouseEvent* event) {
    PanelMouseUp(event->button(), event->modifiers());
    event->accept();
}

// Watches the display panel and the cover. A left release on the cover goes to the clock; other
// releases on either widget go to PanelMouseUp.
bool ClockPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // TimeSettingsCoverPnlMouseUp: a left click toggles the settings panel.
        if (watched == cover_ && mouse->button() == Qt::LeftButton) {
            if (clock_)
                clock_->OpenCloseTimeSettingsPanel(-1);
        } else {
            PanelMouseUp(mouse->button(), mouse->modifiers());
        }
        // Ends the release here. Passed on, it would be ignored by the widget, climb to this
        // panel's mouseReleaseEvent and run PanelMouseUp twice.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
