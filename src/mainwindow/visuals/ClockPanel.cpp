/*
 * Shows the time on four LED digits and a colon, and turns clicks into calls on the ClockSwitch in
 * clock_. Click handlers test clock_ first, so before SetClock a click sends nothing to a model.
 * The ClockView overrides work the other way: they change widgets and call nothing on the model.
 * Right clicks end in PanelMouseUp, which may ask for the slot's next visual, unless the model
 * takes a digit's click. LayOutDigits, ShowTimeSettings and SetClockColor use child pointers
 * unchecked, so the constructor builds those children before calling them.
 */
#include "mainwindow/visuals/ClockPanel.h"

#include "mainwindow/display/PlayerDisplayRules.h"
#include "mainwindow/visuals/VisualSlotRules.h"

#include <QColor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int kPanelSize = 128;
constexpr int kButtonsTop = 74;
constexpr int kButtonsHeight = 52;

QString ColourSheet(Rgb colour) {
    return QStringLiteral("color: %1").arg(QColor::fromRgb(colour).name());
}

// The digits' panel lays them out whenever its size changes.
class DigitsPanel : public QWidget {
public:
    DigitsPanel(QWidget* parent, std::function<void()> resized) : QWidget(parent), resized_(std::move(resized)) {}

protected:
    // The base class goes first, then the callback places the digits for the size the panel now
    // has.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        resized_();
    }

private:
    std::function<void()> resized_;
};

}  // namespace

ClockDigitLed::ClockDigitLed(const QString& name, QWidget* parent) : SkinLedDigit(name, Kind::Digit, parent) {}

// Accepting the event keeps the release from travelling up to the display, whose event filter
// would pass the same click to PanelMouseUp a second time.
void ClockDigitLed::mouseReleaseEvent(QMouseEvent* event) {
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
    // The caption and the digits' panel leave mouse releases unhandled, so those arrive here too
    // and the filter sees them.
    display->installEventFilter(this);
    caption_ = new QLabel(display);
    caption_->setObjectName(QStringLiteral("ClockCaption"));
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setGeometry(0, 0, kPanelSize, 16);
    // The panel's children in this order: the colon, then the digits.
    auto* digits = new DigitsPanel(display, [this] { LayOutDigits(); });
    digits->setObjectName(QStringLiteral("ClockDigitsPnl"));
    digits_pnl_ = digits;
    colon_ = new SkinLedDigit(QStringLiteral("ClockColon"), SkinLedDigit::Kind::Colon, digits);
    const char* names[] = {"ClockHoursTens", "ClockHoursUnits", "ClockMInsTens", "ClockMinsUnits"};
    for (int i = 0; i < 4; ++i) {
        auto* digit = new ClockDigitLed(QString::fromLatin1(names[i]), digits);
        // The index i doubles as the ClockDigit value, so the order of names must stay hours tens,
        // hours units, minutes tens, minutes units. A click the model does not take counts as one
        // on the panel; Released carries no modifiers, so they are asked from the application.
        digit->Released = [this, i](Qt::MouseButton button) {
            if (clock_ && clock_->DigitMouseUp(ClockDigit(i), button == Qt::LeftButton))
                return;
            PanelMouseUp(button, QGuiApplication::keyboardModifiers());
        };
        digits_[size_t(i)] = digit;
    }
    digits->setGeometry(2, 18, kPanelSize - 4, 50);
    // Qt holds back resize events while a widget is hidden, so the digits are placed once by hand
    // here.
    LayOutDigits();
    buttons_ = new QWidget(this);
    buttons_->setObjectName(QStringLiteral("ClockBtnsPnl"));
    buttons_->setGeometry(0, kButtonsTop, kPanelSize, kButtonsHeight);
    // Each button is 62 by 24 pixels. With lefts of 1 and 65 and tops of 1 and 27 the four form a
    // two by two grid inside the 128 by 52 panel.
    const auto button = [this](const char* name, const char* text, int left, int top) {
        auto* b = new QPushButton(QString::fromLatin1(text), buttons_);
        b->setObjectName(QString::fromLatin1(name));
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
    cover_->setAutoFillBackground(true);
    cover_->installEventFilter(this);
    ShowTimeSettings(false);
    SetClockColor(DefaultClockColour);
}

// Either pointer may be null. Both are kept as QPointer, so they turn null if their widgets are
// destroyed before this panel.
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

QString ClockPanel::ShownTime() const {
    const auto shown = [this](int i) { return QString::number(digits_[size_t(i)]->Value()); };
    return shown(0) + shown(1) + QLatin1Char(':') + shown(2) + shown(3);
}

// The order of leds must match layout.left: the colon first, then the digits from left to right.
// The row is centred vertically, and a digit taller than the panel starts at 0 instead of above
// it.
void ClockPanel::LayOutDigits() {
    const ClockDigitsLayout layout = LayOutClockDigits(digits_pnl_->width(), digits_pnl_->height());
    const int top = std::max(0, (digits_pnl_->height() - LedDigitSizes[size_t(layout.size)].height) / 2);
    const std::array<SkinLedDigit*, 5> leds{colon_, digits_[0], digits_[1], digits_[2], digits_[3]};
    for (size_t i = 0; i < leds.size(); ++i) {
        leds[i]->SetDigitSize(layout.size);
        leds[i]->move(layout.left[i], top);
    }
}

void ClockPanel::ShowDigits(const ClockDigits& digits) {
    for (size_t i = 0; i < digits_.size(); ++i)
        digits_[i]->SetValue(digits.value[i]);
}

void ClockPanel::SetClockColor(Rgb colour) {
    colon_->SetDigitColor(QColor::fromRgb(colour));
    for (ClockDigitLed* digit : digits_)
        digit->SetDigitColor(QColor::fromRgb(colour));
    caption_->setStyleSheet(ColourSheet(colour));
}

void ClockPanel::SetCaption(const QString& caption) { caption_->setText(caption); }

// Opening slides the cover down rather than hiding it, so a strip stays clickable for closing.
// With the buttons at 74 and 52 high it moves to 125, just under the lower buttons, which end at
// 124, and 3 rows of the 128 pixel panel still show it.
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
    for (ClockDigitLed* digit : digits_)
        digit->setCursor(shape);
}

// May be called from the model at any time: setChecked does not emit clicked, so
// TimeSwitchBtnClick is not triggered again.
void ClockPanel::ShowTimeSwitch(bool on, TimeSwitchLed led) {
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

// Shift or Ctrl blocks the step to the next visual, Alt does not. Without a model the clock counts
// as not being edited.
void ClockPanel::PanelMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    const bool plain = !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier));
    if (button == Qt::RightButton && plain && !(clock_ && clock_->Editing()) && NextVisual)
        NextVisual();
}

// Right clicks on the settings buttons arrive here as well, because QPushButton ignores releases
// of other buttons than the left.
void ClockPanel::mouseReleaseEvent(QMouseEvent* event) {
    PanelMouseUp(event->button(), event->modifiers());
    event->accept();
}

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
        // The release is used up here; passed on, it would reach mouseReleaseEvent and could step
        // the visual twice.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
