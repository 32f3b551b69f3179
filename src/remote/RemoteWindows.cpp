/*
 * Turns clicks, keys, wheel turns and window messages into calls on one shared RemoteControl, and
 * shows the result on a small panel with a pop-up. TForm1 owns the bitmap list, the timer and
 * TForm2, which goes back to the panel for keys, the wheel and ending the program. After
 * construction FormCreate has to run: it places and shapes the panel, starts the timer and
 * registers in message mode. Volume set by mouse, wheel or report passes through the slider's
 * SetPosition, whose Changed signal leads to control_.VolumeChanged. Closing saves the position
 * and emits Ended.
 */
#include "remote/RemoteWindows.h"

#include "common/RemoteProtocol.h"
#include "remote/RemoteSkin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {

// The panel bitmap is drawn unscaled at 0, 0, so this size and the 97 x 115 of PanelBitmap have to
// change together.
constexpr int kWidth = 97;
constexpr int kHeight = 115;
// A diameter: DrawRndRectRegion halves it to a corner radius of 36.
constexpr int kCornerEllipse = 72;
const QColor kFormColour(81, 81, 81);

void Paint(QWidget& widget) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, kFormColour);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

// The caption also becomes the object name, by which TForm2::Button finds the button. Without
// focus on the buttons, keys keep going to the window's own keyPressEvent. A caption 30 pixels
// wide makes a 25 pixel button 40 wide.
QPushButton* AddButton(QLayout* row, QWidget* parent, const QString& caption, int width) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(caption);
    // Wider than designed where this system's font needs it for the caption.
    button->setFixedSize(std::max(width, button->fontMetrics().horizontalAdvance(caption) + 10), 18);
    button->setFocusPolicy(Qt::NoFocus);
    row->addWidget(button);
    return button;
}

QLabel* AddLabel(QLayout* layout, QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
    label->setPalette(palette);
    layout->addWidget(label);
    return label;
}

}  // namespace

// --- RemoteBitmapButton ---

RemoteBitmapButton::RemoteBitmapButton(const QString& name, TMMBitmapList& bitmaps, int bitmap, QWidget* parent)
    : QAbstractButton(parent), bitmaps_(bitmaps), bitmap_(bitmap) {
    setObjectName(name);
    // A click must not take the keyboard focus, or keys would go to the button before the panel.
    setFocusPolicy(Qt::NoFocus);
}

void RemoteBitmapButton::SetBitmap(int bitmap) {
    if (bitmap == bitmap_)
        return;
    bitmap_ = bitmap;
    update();
}

void RemoteBitmapButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // While pressed, the picture's last column and row fall outside the widget, which is exactly
    // as large as the bitmap.
    const QPoint shift = isDown() ? QPoint(1, 1) : QPoint();
    painter.drawImage(shift, bitmaps_.GetBitmap(bitmap_).Image());
}

// --- RemoteBitmapSlider ---

RemoteBitmapSlider::RemoteBitmapSlider(TMMBitmapList& bitmaps, QWidget* parent) : QWidget(parent), bitmaps_(bitmaps) {
    setObjectName(QStringLiteral("VolControl"));
}

void RemoteBitmapSlider::SetPosition(int position) {
    // Clamped before the comparison, so a step past an end that is already reached emits nothing:
    // 100 + 7 becomes 100 again. From 98 the same step still moves to 100 and emits once.
    position = std::clamp(position, 0, 100);
    if (position == position_)
        return;
    position_ = position;
    update();
    emit Changed(position_);
}

// Maps a pointer column to a position so that the thumb's middle follows the pointer. With the 82
// pixel track and 9 pixel thumb the span is 73: x = 40 gives (40 - 4) * 100 / 73 = 49, x = 0 gives
// a negative value clamped to 0. The minimum span of 1 prevents a division by zero.
int RemoteBitmapSlider::PositionAt(int x) const {
    const int thumb = bitmaps_.GetBitmap(ThumbBitmap).Width();
    const int span = std::max(1, width() - thumb);
    return std::clamp((x - thumb / 2) * 100 / span, 0, 100);
}

void RemoteBitmapSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, bitmaps_.GetBitmap(TrackBitmap).Image());
    const QImage& thumb = bitmaps_.GetBitmap(ThumbBitmap).Image();
    // The reverse of PositionAt: position 49 puts the thumb at 73 * 49 / 100 = 35, and 100 puts it
    // at 73, flush with the track's right end.
    painter.drawImage((width() - thumb.width()) * position_ / 100, 0, thumb);
}

void RemoteBitmapSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        SetPosition(PositionAt(event->position().toPoint().x()));
}

void RemoteBitmapSlider::mouseMoveEvent(QMouseEvent* event) {
    // A move event carries no button of its own, so the held buttons are tested. With mouse
    // tracking on, moves also arrive with none held, and those must not change the volume.
    if (event->buttons() & Qt::LeftButton)
        SetPosition(PositionAt(event->position().toPoint().x()));
}

// --- TForm1 ---

TForm1::TForm1(RemoteControl& control, MessageWindow& own_window)
    : control_(control), bitmaps_(MakeRemoteBitmapList()) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("VelRemote"));
    // Always on top, no border, and no task-bar button.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    Paint(*this);
    // Without tracking, Qt reports moves only while a button is held, and the hover activation in
    // mouseMoveEvent and eventFilter would miss a passing pointer. The children below need it for
    // the same reason.
    setMouseTracking(true);
    setFixedSize(kWidth, kHeight);

    // Positions are panel pixels. The upper row steps by 28 for buttons 29 wide, so neighbours
    // share one column of dark edge. The names are the keys by which the connections below find
    // the buttons.
    struct Place { const char* name; int bitmap, left, top; };
    for (const Place& p : {Place{"PrevBtn", PrevBitmap, 6, 58}, Place{"PlayBtn", PlayBitmap, 34, 58},
                           Place{"NextBtn", NextBitmap, 62, 58}, Place{"StopBtn", StopBitmap, 19, 80},
                           Place{"PauseBtn", PauseBitmap, 48, 80}}) {
        auto* button = new RemoteBitmapButton(QString::fromLatin1(p.name), *bitmaps_, p.bitmap, this);
        button->setGeometry(p.left, p.top, 29, 23);
        button->setMouseTracking(true);
        // A child receives its mouse events before the panel does; the filter lets the panel see
        // moves, releases and wheel turns over it.
        button->installEventFilter(this);
    }
    // Hands control_ both the number and the text of a command. The lambda keeps line as a bare
    // pointer, so callers must pass string literals. The named button must already exist here.
    const auto on = [this](const char* name, quint16 number, const char* line) {
        connect(Button(QString::fromLatin1(name)), &QAbstractButton::clicked, this,
                [this, number, line] { control_.SendCommand(number, QString::fromLatin1(line)); });
    };
    on("PrevBtn", remote::Previous, "F5");
    on("PlayBtn", remote::Play, "F8");
    on("NextBtn", remote::Next, "F9");
    on("StopBtn", remote::Stop, "F6");
    on("PauseBtn", remote::Pause, "F7");

    vol_control_ = new RemoteBitmapSlider(*bitmaps_, this);
    vol_control_->setGeometry(7, 35, 82, 21);
    vol_control_->setMouseTracking(true);
    vol_control_->installEventFilter(this);
    connect(vol_control_, &RemoteBitmapSlider::Changed, this, [this](int position) { control_.VolumeChanged(position); });

    active_led_ = new QWidget(this);
    active_led_->setObjectName(QStringLiteral("ActiveLED"));
    active_led_->setGeometry(15, 23, 4, 4);
    active_led_->setAutoFillBackground(true);
    active_led_->setEnabled(false);
    // Mouse events pass through to the panel, so the light leaves no dead spot for hovering or
    // dragging.
    active_led_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Follows the activation of the whole application, not of one window: going from the panel to
    // the pop-up keeps the light on and the pop-up open, while switching to another program hides
    // it. The popup_ test is needed because the first call comes before the pop-up is made.
    auto show_led = [this](bool on_now) {
        active_led_->setEnabled(on_now);
        QPalette palette = active_led_->palette();
        palette.setColor(QPalette::Window, on_now ? QColor(40, 230, 60) : QColor(20, 60, 24));
        active_led_->setPalette(palette);
        if (!on_now && popup_)
            popup_->hide();
    };
    show_led(false);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [show_led](Qt::ApplicationState state) { show_led(state == Qt::ApplicationActive); });

    timer_.setInterval(300);
    connect(&timer_, &QTimer::timeout, this, &TForm1::Timer1Timer);
    connect(&own_window, &MessageWindow::MessageReceived, this, &TForm1::MessageReceived);
    // The pop-up has no Qt parent, so popup_ alone owns it. As the last member it is destroyed
    // first, while the panel's other members still exist.
    popup_ = std::make_unique<TForm2>(*this);
}

TForm1::~TForm1() {
    timer_.stop();
    // A panel destroyed without having been closed still saves its position; after closeEvent this
    // would be a second save. control_ is used here, so it has to be alive still.
    if (!saved_)
        control_.SaveSettings(pos());
}

// Looks among direct children only; null when no button has that name.
RemoteBitmapButton* TForm1::Button(const QString& name) const {
    return findChild<RemoteBitmapButton*>(name, Qt::FindDirectChildrenOnly);
}

// Works out a default place and lets LoadPosition replace it. On a 1920 x 1080 screen the default
// is 1920 - 97 - 4 = 1819 across and 1080 - 115 - 26 = 939 down; without a screen it is 0, 0.
void TForm1::FormCreate() {
    QPoint position(0, 0);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        position = QPoint(area.width() - width() - 4, area.height() - height() - 26);
    }
    move(control_.LoadPosition(position));
    DrawRndRectRegion();
    timer_.start();
    if (control_.MessageMode())
        control_.SendCommand(remote::Register, QString());
}

// Cuts the window to a rounded shape. With radius 36, straight edges of 25 pixels remain at top
// and bottom and 43 at the sides. The mask also limits mouse input to the visible part, and it is
// computed once from the fixed size.
void TForm1::DrawRndRectRegion() {
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, width(), height()), kCornerEllipse / 2.0, kCornerEllipse / 2.0);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void TForm1::Timer1Timer() {
    sending_ = control_.TimerTick();
    // The rectangle is that of the send light, so the rest of the panel is not redrawn. It has to
    // match the place used in paintEvent.
    update(QRect(37, 0, 21, 11));
    // update only schedules a paint; repaint shows the lit state now, even if the event loop is
    // held up afterwards.
    if (sending_)
        repaint(QRect(37, 0, 21, 11));
    // The move handlers notice the pointer arriving but not leaving, so the timer compares the
    // cursor with the window at each tick.
    if (control_.GrabbedActivation && !frameGeometry().contains(QCursor::pos()))
        control_.PointerOutside();
}

void TForm1::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, bitmaps_->GetBitmap(PanelBitmap).Image());
    painter.drawImage(37, 0, bitmaps_->GetBitmap(sending_ ? LightSendingBitmap : LightIdleBitmap).Image());
}

void TForm1::MessageReceived(const WindowMessage& message) {
    // Takes the closeEvent path directly, without the queue clearing and the Unregister command of
    // EndRemote.
    if (message.message == WM_CLOSE) {
        close();
        return;
    }
    if (message.message == WM_KEYDOWN) {
        const int key = int(message.wParam);
        // Key codes of digits and capital letters equal their characters, 0x41 being 'A', so these
        // can be passed on as text. Other keys get a null character, and no modifier is reported
        // for them.
        const bool printable = (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z');
        control_.KeyDown(key, printable ? QChar(key) : QChar(), false, false, false);
        return;
    }
    std::optional<int> volume;
    if (control_.ApplicationEvents1Message(message, &volume) && volume) {
        // Changed runs control_.VolumeChanged before SetPosition returns, so the flag is set for
        // exactly that call and marks the value as reported rather than set by the user. A queued
        // connection would run too late to see it.
        control_.VolumeFromReport = true;
        vol_control_->SetPosition(*volume);
        control_.VolumeFromReport = false;
    }
}

// Translates Qt's key numbers into Windows virtual-key codes. F5 gives kVirtualKeyF1 + 4; both
// Enter keys give 0x0D; a key not handled here gives 0.
int TForm1::VirtualKey(const QKeyEvent& event) {
    const int key = event.key();
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return remote::kVirtualKeyF1 + (key - Qt::Key_F1);
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key;  // the same codes
    switch (key) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab: return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_Pause: return 0x13;
    default: return 0;
    }
}

QChar TForm1::KeyCharacter(const QKeyEvent& event) {
    // The character of the key itself, whatever modifiers are held.
    const int key = event.key();
    // Qt numbers printable ASCII keys by their character, letters as capitals, so the A key gives
    // 'A' with or without Shift. Special keys have far higher numbers and yield a null character.
    if (key >= 0x20 && key < 0x7F)
        return QChar(key);
    return {};
}

void TForm1::KeyDown(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    control_.KeyDown(VirtualKey(*event), KeyCharacter(*event), modifiers.testFlag(Qt::ControlModifier),
                     modifiers.testFlag(Qt::AltModifier), modifiers.testFlag(Qt::ShiftModifier));
    unsetCursor();
}

void TForm1::keyPressEvent(QKeyEvent* event) { KeyDown(event); }

// One usual wheel notch of 120 moves the volume by 120 / 16 = 7, since the division truncates. A
// delta below 16 either way changes nothing, and SetPosition stops at 0 and 100.
void TForm1::MouseWheel(int delta) { vol_control_->SetPosition(vol_control_->Position() + delta / 16); }

void TForm1::wheelEvent(QWheelEvent* event) { MouseWheel(event->angleDelta().y()); }

// With the pop-up open, a release of whichever button hides it, even one that ends a drag;
// otherwise the right button opens it. The final unsetCursor takes back the move cursor set in
// mousePressEvent.
void TForm1::MouseRelease(Qt::MouseButton button) {
    if (popup_->isVisible()) {
        popup_->hide();
    } else if (button == Qt::RightButton) {
        popup_->show();
        raise();
    }
    unsetCursor();
}

void TForm1::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        // Keeps the pointer's distance from the panel's corner. Pressed at 130 with the panel at
        // 100 it is 30, so a pointer at 150 later moves the panel to 120.
        drag_from_ = event->globalPosition().toPoint() - pos();
        setCursor(Qt::SizeAllCursor);
    }
}

void TForm1::mouseMoveEvent(QMouseEvent* event) {
    // A drag returns early, so hover activation is not tried while the panel is being moved.
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - drag_from_);
        return;
    }
    if (control_.MouseMoved(QGuiApplication::applicationState() == Qt::ApplicationActive)) {
        raise();
        activateWindow();
    }
}

void TForm1::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    MouseRelease(event->button());
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        if (control_.MouseMoved(QGuiApplication::applicationState() == Qt::ApplicationActive)) {
            raise();
            // The move is not consumed, so the slider still receives it for dragging its thumb.
            activateWindow();
        }
    } else if (event->type() == QEvent::MouseButtonRelease && watched != vol_control_) {
        // The buttons' own click still runs; the release logic follows it.
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        // The slider is left out above because it has no release handler: its event goes on to the
        // panel's mouseReleaseEvent and would be handled twice. The button is copied first, as the
        // event no longer exists when the timer fires.
        QTimer::singleShot(0, this, [this, button] { MouseRelease(button); });
    } else if (event->type() == QEvent::Wheel) {
        MouseWheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
        // Consumed here; passed on, the event could reach the panel's wheelEvent and step the
        // volume a second time.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Reached from WM_CLOSE and EndRemote as well, since both call close. saved_ keeps the destructor
// from saving again, and the pop-up, a window of its own, has to be hidden separately.
void TForm1::closeEvent(QCloseEvent* event) {
    timer_.stop();
    control_.SaveSettings(pos());
    saved_ = true;
    popup_->hide();
    event->accept();
    emit Ended();
}

void TForm1::EndRemote() {
    timer_.stop();
    // Cleared before Unregister is sent, so that the clearing cannot drop that command. The timer
    // is already stopped, so no tick works on the queue in between.
    control_.CommandQueue.clear();
    if (control_.MessageMode())
        control_.SendCommand(remote::Unregister, QString());
    close();
}

// --- TForm2 ---

TForm2::TForm2(TForm1& panel) : QWidget(nullptr), panel_(panel) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("VelRemote"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    Paint(*this);
    // Names the RemoteControl itself, not a copy, so the lambdas below may refer to it after this
    // constructor has ended.
    RemoteControl& control = panel_.Control();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(2);
    // Ties the window to its layout's size, so it grows when AddButton has to widen a button.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    const auto row = [&] {
        auto* r = new QHBoxLayout;
        r->setSpacing(1);
        layout->addLayout(r);
        return r;
    };
    const auto send = [&control](QPushButton* button, quint16 number, const char* line) {
        QObject::connect(button, &QPushButton::clicked, button,
                         [&control, number, line] { control.SendCommand(number, QString::fromLatin1(line)); });
    };
    // The rows are designed for a common width of 129: five buttons of 25 with four gaps of 1, one
    // of 129, or two of 64 with one gap.
    QHBoxLayout* transport = row();
    send(AddButton(transport, this, "<<", 25), remote::Previous, "F5");
    send(AddButton(transport, this, "IIII", 25), remote::Stop, "F6");
    send(AddButton(transport, this, "II", 25), remote::Pause, "F7");
    send(AddButton(transport, this, ">", 25), remote::Play, "F8");
    send(AddButton(transport, this, ">>", 25), remote::Next, "F9");

    auto* switches = new QGridLayout;
    switches->setSpacing(1);
    layout->addLayout(switches);
    // Each title spans two grid columns: switch 0 takes columns 0 and 1, switch 1 takes 2 and 3.
    // Both pairs read Off and On, so they get object names that tell them apart.
    const auto switch_column = [&](int column, const QString& title, quint16 off, const char* off_line, quint16 on,
                                   const char* on_line, const char* off_name, const char* on_name) {
        auto* label = new QLabel(title, this);
        label->setAlignment(Qt::AlignCenter);
        switches->addWidget(label, 0, column * 2, 1, 2);
        auto* off_button = new QPushButton(QStringLiteral("Off"), this);
        auto* on_button = new QPushButton(QStringLiteral("On"), this);
        off_button->setObjectName(QString::fromLatin1(off_name));
        on_button->setObjectName(QString::fromLatin1(on_name));
        for (QPushButton* b : {off_button, on_button}) {
            b->setFixedSize(31, 18);
            b->setFocusPolicy(Qt::NoFocus);
        }
        switches->addWidget(off_button, 1, column * 2);
        switches->addWidget(on_button, 1, column * 2 + 1);
        send(off_button, off, off_line);
        send(on_button, on, on_line);
    };
    switch_column(0, QStringLiteral("-- Repeat --"), remote::RepeatOff, "RF", remote::RepeatOn, "RN", "RepeatOffBtn",
                  "RepeatOnBtn");
    switch_column(1, QStringLiteral("-- Shuffle --"), remote::ShuffleOff, "SF", remote::ShuffleOn, "SN",
                  "ShuffleOffBtn", "ShuffleOnBtn");

    AddLabel(layout, this, QStringLiteral("------ Load Playlists ------"));
    for (int first : {0, 5}) {
        QHBoxLayout* digits = row();
        for (int d = first; d < first + 5; ++d) {
            QPushButton* button = AddButton(digits, this, QString::number(d), 25);
            // d is captured by value, so each button keeps its own digit after the loop has moved
            // on.
            connect(button, &QPushButton::clicked, this, [&control, d] { control.DigitClick(d); });
        }
    }
    QPushButton* enter = AddButton(row(), this, QStringLiteral("Enter"), 129);
    connect(enter, &QPushButton::clicked, this, [&control] { control.EnterClick(); });
    QHBoxLayout* closing = row();
    send(AddButton(closing, this, QStringLiteral("Close VL"), 64), remote::Power, "^P");
    connect(AddButton(closing, this, QStringLiteral("Close Rem"), 64), &QPushButton::clicked, this,
            [this] { panel_.EndRemote(); });
    QHBoxLayout* last = row();
    send(AddButton(last, this, QStringLiteral("Show VL"), 64), remote::ShowHide, "");
    connect(AddButton(last, this, QStringLiteral("Return"), 64), &QPushButton::clicked, this, &QWidget::hide);
}

// Matches object name or caption and returns the first hit, or null. Off and On each occur twice,
// so a certain one needs its object name, such as ShuffleOffBtn.
QAbstractButton* TForm2::Button(const QString& caption) const {
    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        if (button->objectName() == caption || button->text() == caption)
            return button;
    return nullptr;
}

// Aligns the bottom edges and leaves 4 pixels between the windows. QRect's bottom and right are
// the last pixels inside, hence the + 1. For a panel at 1819 and a pop-up 139 wide, left is 1819 -
// 139 - 4 = 1676; with the panel at 50 that would be negative, so it goes to the right at 151.
// adjustSize comes first because the sums need the final size.
void TForm2::PlaceBesidePanel() {
    adjustSize();
    const QRect panel = panel_.frameGeometry();
    const int top = std::max(0, panel.bottom() + 1 - height());
    int left = panel.left() - width() - 4;
    if (left < 0)
        left = panel.right() + 1 + 4;
    move(left, top);
}

void TForm2::showEvent(QShowEvent* event) {
    // Done at each showing, because the panel may have been dragged since the last one.
    PlaceBesidePanel();
    QWidget::showEvent(event);
}

void TForm2::keyPressEvent(QKeyEvent* event) {
    // Escape stays here and only hides the pop-up; other keys act as if typed on the panel.
    if (event->key() == Qt::Key_Escape)
        hide();
    else
        panel_.KeyDown(event);
}

void TForm2::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        drag_from_ = event->globalPosition().toPoint() - pos();
}

void TForm2::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - drag_from_);
}

void TForm2::mouseReleaseEvent(QMouseEvent*) { unsetCursor(); }

void TForm2::wheelEvent(QWheelEvent* event) { panel_.MouseWheel(event->angleDelta().y()); }
