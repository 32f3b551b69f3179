/*
 * Builds the player panel's display and transport controls and links them to the player session.
 * Commands go from the widgets through the handlers to the session, and the session answers
 * through the display methods that set texts, digits, lamps, the slider and the cover. The
 * constructor builds and colours the widgets without using the session; Connect wires the buttons
 * and the slider to it later. One event filter handles resizes, clicks on the plain parts and
 * drops, while two timers drive the level meters and the marquees.
 */
#include "mainwindow/display/WindowPlayerDisplay.h"

#include "library/EventLog.h"
#include "library/RecordFields.h"
#include "library/ViewBar.h"
#include "library/ui/AATreeView.h"
#include "library/ui/TempMessagePanel.h"
#include "library/ui/TrackList.h"
#include "library/ui/ViewBarWidget.h"
#include "library/ui/WidgetHelpers.h"
#include "mainwindow/MaintenancePanel.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/WindowPlayer.h"
#include "mainwindow/display/CoverCard.h"
#include "mainwindow/display/SkinLedDigit.h"
#include "mainwindow/display/SkinLevelGauge.h"
#include "mainwindow/display/SkinMarquee.h"
#include "mainwindow/skin/DefaultSkin.h"
#include "mainwindow/skin/ListSizes.h"
#include "player/MainSettings.h"
#include "player/ui/PlayListView.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// Places on the player panel (its design pixels).
constexpr QRect kPlayingTimePnl{452, 12, 96, 25};
constexpr QRect kSmallDisplayPnl{446, 42, 108, 31};
constexpr QRect kGuagePnl{446, 78, 108, 22};
constexpr QRect kTrackPosSldr{64, 88, 300, 12};
// Same left edge and width as the slider, one pixel below its end at 88 + 12 = 100.
constexpr QRect kTrackBar{64, 101, 300, 4};
constexpr int kTransportTop = 110;
constexpr int kLedTop = 142;

// Indexed by Marquee: handlers cast between the enum and the array index, so the order here must
// follow the enum.
constexpr std::array<const char*, 3> kMarqueeNames{"ArtistMarquee", "AlbumMarquee", "TrackMarquee"};
// In the order of TimeDigit, because BuildPlayingTime chooses each digit's kind by comparing the
// index with ColonLED and MinusLED.
constexpr std::array<const char*, TimeDigitCount> kDigitNames{"ColonLED", "MinusLED", "mmhLED",
                                                              "mmlLED",   "sshLED",   "sslLED"};
// Object name and first text of each message, indexed by ShortMsg. The playlist's text is only a
// start value, which BringShortMsgToFront replaces.
constexpr std::array<std::pair<const char*, const char*>, 7> kShortMsgs{{{"ShortMsg_Ready", "Ready"},
                                                                         {"ShortMsgCacheBusy", "Caching Busy"},
                                                                         {"ShortMsgFOPnl", "Fade Out"},
                                                                         {"ShortMsgPLPnl", "Playlist  00:00:00"},
                                                                         {"ShortMsgPTPnl", "Previous Track"},
                                                                         {"ShortMsgTestPlay", "Test Play"},
                                                                         {"ShortMsgTracklist", "Tracklist Direct"}}};
// Indexed by DisplayLed, like leds_ and led_colours_.
constexpr std::array<const char*, 10> kLedNames{"PowerLED",          "PrevLED",   "StopLED",    "PauseLED", "PlayLED",
                                                "NextLED", "TimeSwitchModeLED", "RepeatLED", "ShuffleLED", "XFadeLED"};

// Skin bitmaps of the display's own controls.
namespace Bitmap {
constexpr int TrackPosSldr = 70;
constexpr int TrackPosThumb = 71;
constexpr int RepeatBtn = 72;
constexpr int ShuffleBtn = 73;
constexpr int XFadeBtn = 74;
constexpr int CurrentTrackInfoBtn = 75;
}  // namespace Bitmap

// The track bar: segments 1, 2, 4 and 5 drawn over the panel's background.
class TrackBarPanel : public QWidget {
public:
    explicit TrackBarPanel(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("TrackBarPnl")); }
    std::array<BarSegment, 4> segments{};
    QColor background{16, 22, 20};

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), background);
        // Outer parts in grey, the fade-in in green and the fade-out in orange, in the order in
        // which SetTrackBar stores the segments.
        const std::array<QColor, 4> colours{QColor(90, 90, 90), QColor(40, 160, 60), QColor(200, 120, 30),
                                            QColor(90, 90, 90)};
        for (size_t i = 0; i < segments.size(); ++i)
            painter.fillRect(segments[i].left, 0, segments[i].width, height(), colours[i]);
    }
};

// Translates by name, so the two enums may list their lamps in different orders. A value that
// matches no case gives index 0.
size_t LedIndex(PlayerLed led) {
    switch (led) {
    case PlayerLed::Play: return size_t(DisplayLed::Play);
    case PlayerLed::Pause: return size_t(DisplayLed::Pause);
    case PlayerLed::Stop: return size_t(DisplayLed::Stop);
    case PlayerLed::Next: return size_t(DisplayLed::Next);
    case PlayerLed::Previous: return size_t(DisplayLed::Prev);
    case PlayerLed::Repeat: return size_t(DisplayLed::Repeat);
    case PlayerLed::Shuffle: return size_t(DisplayLed::Shuffle);
    case PlayerLed::XFade: return size_t(DisplayLed::XFade);
    }
    return 0;
}

// Puts red in the lowest byte and blue in the third, and drops the alpha: the red lamp's (240, 50,
// 40) becomes 0x2832F0.
QRgb WindowsColour(QRgb rgb) { return qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16); }

}  // namespace

// The build steps come before ApplyColours and ApplySettings, since both reach through the widget
// pointers that those steps fill. BuildTitlePanel has to come first among the users of the title
// panel, and the player is only stored here.
WindowPlayerDisplay::WindowPlayerDisplay(TMainForm& window, MainSettings& settings, WindowPlayer& player)
    : window_(window), settings_(settings), player_(player) {
    BuildTitlePanel();
    BuildPlayingTime();
    BuildSmallDisplay();
    BuildGauges();
    BuildTransport();
    BuildCover();
    ApplyColours();
    window_.Frame().AddColourUser([this](bool) { ApplyColours(); });
    // At start the power and stop lamps are lit.
    LEDOn(DisplayLed::Power);
    LEDOn(DisplayLed::Stop);
    ApplySettings();

    // With this object as the context, an overflow signalled from another thread is queued and
    // handled in the display's own thread, where widgets may be touched.
    connect(&meter_, &LevelMeter::Overflow, this, [this](int channel) { AudioLevelGuagePcmOverflow(channel); });
    meter_timer_.setInterval(MeterTickMs);
    connect(&meter_timer_, &QTimer::timeout, this, [this] { MeterTick(); });
    meter_timer_.start();
    // The scroll timer is prepared but not started; StartMarqueeScrolling starts it when a marquee
    // really has something to scroll.
    scroll_timer_.setInterval(MarqueeStepMs);
    connect(&scroll_timer_, &QTimer::timeout, this, [this] { MarqueeScrollTick(); });

    QWidget* player_pnl = window_.PlayerPnl();
    player_pnl->setAcceptDrops(true);
    // The panel's own filter is what brings the drag and drop events to this object.
    player_pnl->installEventFilter(this);
}

WindowPlayerDisplay::~WindowPlayerDisplay() {
    meter_timer_.stop();
    scroll_timer_.stop();
    if (QWidget* player_pnl = window_.PlayerPnl())
        player_pnl->removeEventFilter(this);
    // The parts belong to their parent widgets and may be gone already; a QPointer is then null
    // and is passed over.
    for (const QPointer<QWidget>& part : plain_parts_)
        if (part)
            part->removeEventFilter(this);
}

// --- Building ---

void WindowPlayerDisplay::AddPlainPart(QWidget* part) {
    // Being in this list makes a widget clickable: eventFilter remembers a left press only for the
    // parts listed here.
    plain_parts_.emplace_back(part);
    part->installEventFilter(this);
}

void WindowPlayerDisplay::BuildTitlePanel() {
    QWidget* display = window_.Frame().PlayerDisplayPnl();
    title_pnl_ = new SkinPanel(QStringLiteral("TitlePnl"), display);
    title_pnl_->setGeometry(display->rect());
    // The temporary message and the panels over the display come in front of the titles.
    title_pnl_->lower();
    for (size_t i = 0; i < marquees_.size(); ++i) {
        marquees_[i] = new SkinMarquee(QString::fromLatin1(kMarqueeNames[i]), title_pnl_);
        AddPlainPart(marquees_[i]);
    }
    control_message_pnl_ = new SkinPanel(QStringLiteral("ControlMessagePnl"), title_pnl_);
    control_message_pnl_->hide();
    // The title panel is filtered for its resizes alone. It is not a plain part, so a click
    // between the marquees does nothing.
    title_pnl_->installEventFilter(this);
    // Places the rows at once instead of waiting for the first resize event.
    TitlePnlResize();
}

void WindowPlayerDisplay::BuildPlayingTime() {
    playing_time_pnl_ = new SkinPanel(QStringLiteral("PlayingTimePnl"), window_.PlayerPnl(), SkinClass::MMPanel);
    playing_time_pnl_->setGeometry(kPlayingTimePnl);
    for (size_t i = 0; i < digits_.size(); ++i) {
        const SkinLedDigit::Kind kind = i == ColonLED   ? SkinLedDigit::Kind::Colon
                                        : i == MinusLED ? SkinLedDigit::Kind::Minus
                                                        : SkinLedDigit::Kind::Digit;
        digits_[i] = new SkinLedDigit(QString::fromLatin1(kDigitNames[i]), kind, playing_time_pnl_);
        // Clicks on the digits are the panel's.
        digits_[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    AddPlainPart(playing_time_pnl_);
    PlayingTimePnlResize();
}

void WindowPlayerDisplay::BuildSmallDisplay() {
    small_display_pnl_ = new SkinPanel(QStringLiteral("SmallDisplayPnl"), window_.PlayerPnl(), SkinClass::MMPanel);
    small_display_pnl_->setGeometry(kSmallDisplayPnl);
    short_msg_pnl_ = new SkinPanel(QStringLiteral("ShortMsgPnl"), small_display_pnl_);
    // The messages lie on top of each other in the same rectangle, so the one raised last is the
    // one seen. Being transparent to the mouse, they leave clicks to the small display.
    for (size_t i = 0; i < short_msgs_.size(); ++i) {
        short_msgs_[i] = new SkinPanel(QString::fromLatin1(kShortMsgs[i].first), short_msg_pnl_);
        short_msgs_[i]->SetText(QString::fromLatin1(kShortMsgs[i].second));
        short_msgs_[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    mode_pnl_ = new SkinPanel(QStringLiteral("ModePnl"), small_display_pnl_);
    const auto label = [this](const char* name, const char* text) {
        auto* panel = new SkinPanel(QString::fromLatin1(name), mode_pnl_);
        panel->SetText(QString::fromLatin1(text));
        panel->setAttribute(Qt::WA_TransparentForMouseEvents);
        return panel;
    };
    mode_display_ = label("ModeDisplay", "Mode");
    sample_rate_ = label("SampleRate", "0");
    khz_ = label("khz", "khz");
    bit_rate_display_ = label("BitRateDisplay", "0");
    kbps_ = label("kbps", "kbps");
    BringShortMsgToFront(ShortMsg::Ready);
    AddPlainPart(small_display_pnl_);
    SmallDisplayPnlResize();
}

void WindowPlayerDisplay::BuildGauges() {
    guage_pnl_ = new SkinPanel(QStringLiteral("GuagePnl"), window_.PlayerPnl(), SkinClass::MMPanel);
    guage_pnl_->setGeometry(kGuagePnl);
    const int half = kGuagePnl.height() / 2;
    // Of the 108 pixels the letter takes 0 to 9, the meter 11 to 102 and the overload mark 104 to
    // 106. Panel5Resize works out the same places again once the letters are measured.
    const int meter_width = kGuagePnl.width() - 16;
    for (int channel = 0; channel < 2; ++channel) {
        const int top = channel * half;
        letters_[size_t(channel)] = new SkinPanel(channel == 0 ? QStringLiteral("Panel5") : QStringLiteral("Panel9"),
                                                  guage_pnl_);
        letters_[size_t(channel)]->SetText(channel == 0 ? QStringLiteral("L") : QStringLiteral("R"));
        letters_[size_t(channel)]->setGeometry(0, top, 10, half);
        gauges_[size_t(channel)] = new SkinLevelGauge(
            channel == 0 ? QStringLiteral("LAudioLevelGuage") : QStringLiteral("RAudioLevelGuage"), guage_pnl_);
        gauges_[size_t(channel)]->setGeometry(11, top + 1, meter_width, half - 2);
        marks_[size_t(channel)] = new SkinPanel(channel == 0 ? QStringLiteral("LOD") : QStringLiteral("ROD"), guage_pnl_);
        marks_[size_t(channel)]->setGeometry(12 + meter_width, top + 1, 3, half - 2);
        for (QWidget* part : {static_cast<QWidget*>(letters_[size_t(channel)]),
                              static_cast<QWidget*>(gauges_[size_t(channel)]),
                              static_cast<QWidget*>(marks_[size_t(channel)])})
            part->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    AddPlainPart(guage_pnl_);
    // Needs the letters, gauges and marks of both channels, so it runs after the loop.
    Panel5Resize();
}

void WindowPlayerDisplay::BuildTransport() {
    QWidget* panel = window_.PlayerPnl();
    TMMBitmapList* skins = &window_.Frame().Skins();
    // Makes a button at the given place and adds it to buttons_, which is where Button looks names
    // up. The bitmap list and index are set before AutoSize, so the bitmap is chosen by the time
    // the size is taken.
    const auto button = [&](const char* name, int bitmap, int left, int top, bool checkable) {
        auto* b = new SkinBitmapButton(QString::fromLatin1(name), panel);
        b->SetBitmapList(skins);
        b->SetBitmapIndex(bitmap);
        b->AutoSize();
        b->move(left, top);
        b->setCheckable(checkable);
        // A click on a transport button leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        buttons_.push_back(b);
        return b;
    };
    // The colour is only noted here; LEDOn or LEDOff puts it into the lamp's Tag at the first
    // switch.
    const auto led = [&](DisplayLed which, QRgb colour, QRect place) {
        auto* l = new SkinLed(QString::fromLatin1(kLedNames[size_t(which)]), panel);
        l->setGeometry(place);
        leds_[size_t(which)] = l;
        led_colours_[size_t(which)] = colour;
    };
    const QRgb green = qRgb(60, 230, 80), amber = qRgb(255, 180, 40), red = qRgb(240, 50, 40);
    const std::array<std::tuple<const char*, int, DisplayLed, QRgb>, 5> transport{{
        {"PrevBtn", SkinBitmapNo::PrevBtn, DisplayLed::Prev, amber},
        {"StopBtn", SkinBitmapNo::StopBtn, DisplayLed::Stop, red},
        {"PauseBtn", SkinBitmapNo::PauseBtn, DisplayLed::Pause, amber},
        {"PlayBtn", SkinBitmapNo::PlayBtn, DisplayLed::Play, green},
        {"NextBtn", SkinBitmapNo::NextBtn, DisplayLed::Next, amber},
    }};
    // The five buttons stand 36 pixels apart, at 64, 100, 136, 172 and 208, and each lamp starts 9
    // pixels in from its button. The order of the array is the order on the panel.
    int left = kTrackPosSldr.left();
    for (const auto& [name, bitmap, which, colour] : transport) {
        button(name, bitmap, left, kTransportTop, false);
        led(which, colour, QRect(left + 9, kLedTop, 16, 4));
        left += 36;
    }
    button("PowerBtn", SkinBitmapNo::PowerBtn, 250, kTransportTop + 2, false);
    led(DisplayLed::Power, red, QRect(256, kLedTop, 14, 4));
    const std::array<std::tuple<const char*, int, DisplayLed>, 3> switches{{
        {"RepeatBtn", Bitmap::RepeatBtn, DisplayLed::Repeat},
        {"ShuffleBtn", Bitmap::ShuffleBtn, DisplayLed::Shuffle},
        {"XFadeBtn", Bitmap::XFadeBtn, DisplayLed::XFade},
    }};
    // The three switches stand at 284, 312 and 340. They are checkable, unlike the transport
    // buttons, because SetLed keeps them down while their mode is on.
    left = 284;
    for (const auto& [name, bitmap, which] : switches) {
        button(name, bitmap, left, kTransportTop, true);
        led(which, green, QRect(left + 6, kTransportTop + 20, 16, 4));
        left += 28;
    }
    button("CurrentTrackInfoBtn", Bitmap::CurrentTrackInfoBtn, 284, kTransportTop + 26, false);
    led(DisplayLed::TimeSwitchMode, amber, QRect(346, kLedTop, 14, 4));

    track_pos_sldr_ = new SkinBitmapSlider(QStringLiteral("TrackPosSldr"), panel, Qt::Horizontal);
    track_pos_sldr_->SetBitmapList(skins);
    track_pos_sldr_->SetBitmapIndex(Bitmap::TrackPosSldr);
    track_pos_sldr_->SetBitmapThumbIndex(Bitmap::TrackPosThumb);
    track_pos_sldr_->setGeometry(kTrackPosSldr);
    // A range of 0 stands for no track: the wheel then does not seek, and a click on the time does
    // not refresh the digits.
    track_pos_sldr_->SetMax(0);
    // track_bar_ is declared by a base type, since this class is known only here; that is why
    // other methods cast it back to TrackBarPanel.
    track_bar_ = new TrackBarPanel(panel);
    track_bar_->setGeometry(kTrackBar);
}

void WindowPlayerDisplay::BuildCover() {
    SkinPanelFill* slot = window_.Frame().VisualPanel(0);
    cover_pnl_ = new SkinPanel(QStringLiteral("CDCoverPnl"), slot);
    cover_pnl_->setGeometry(slot->rect());
    cover_ = new StretchedPicture(cover_pnl_, QStringLiteral("CDCover"));
    // The picture is inset by 2 pixels, so the cover panel's colour shows as a frame round it.
    cover_->setGeometry(cover_pnl_->rect().adjusted(2, 2, -2, -2));
    AddPlainPart(cover_);
}

// To be called once, when the session exists: a second call would run every handler twice per
// click. The handlers keep a reference to the session, so the same object must live as long as the
// connections do.
void WindowPlayerDisplay::Connect() {
    PlayerSession& session = player_.Session();
    const auto on_click = [this](const char* name, auto handler) {
        // The name must be one given in BuildTransport, because Button returns null for others.
        connect(Button(QString::fromLatin1(name)), &QAbstractButton::clicked, this, handler);
    };
    on_click("PlayBtn", [&session] { session.Player.PlayBtnClick(); });
    on_click("PauseBtn", [&session] { session.Player.PauseBtnClick(); });
    on_click("StopBtn", [this] { player_.StopBtnClick(); });
    on_click("NextBtn", [&session] { session.Player.NextBtnClick(); });
    on_click("PrevBtn", [&session] { session.Player.PrevBtnClick(); });
    on_click("RepeatBtn", [&session] { session.Player.RepeatBtnClick(); });
    on_click("ShuffleBtn", [&session] { session.Player.ShuffleBtnClick(); });
    on_click("XFadeBtn", [&session] { session.Player.XFadeBtnClick(); });
    on_click("PowerBtn", [this] { player_.PowerBtnClick(); });

    connect(track_pos_sldr_, &SkinBitmapSlider::MouseDown, this, [this, &session](Qt::MouseButton button, Qt::KeyboardModifiers) {
        if (button != Qt::LeftButton)
            return;
        // Tells the player that the user has taken hold of the slider; the release handler ends
        // this with TrackPosSldrTrackEnd.
        session.Player.TrackPosSldrTrack();
        SendFadeOutPanelBack();
    });
    connect(track_pos_sldr_, &SkinBitmapSlider::Change, this, [this] { TrackPosSldrChange(); });
    connect(track_pos_sldr_, &SkinBitmapSlider::MouseUp, this,
            [this, &session](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint at, bool thumb_moved) {
                if (button != Qt::LeftButton)
                    return;
                // A click on the track seeks to the place clicked.
                if (!thumb_moved) {
                    // The slider has to move before the call to TrackPosSldrTrackEnd, which is
                    // given Position(). After a drag the slider is already in place, so this step
                    // is left out.
                    track_pos_sldr_->SetPosition(track_pos_sldr_->PositionAt(at.x()));
                    TrackPosSldrChange();
                }
                session.Player.TrackPosSldrTrackEnd(Position());
                if (QWidget* focus = window_.focusWidget())
                    focus->clearFocus();
            });
}

// --- Controls ---

SkinBitmapButton* WindowPlayerDisplay::Button(const QString& object_name) const {
    for (SkinBitmapButton* button : buttons_)
        if (button->objectName() == object_name)
            return button;
    return nullptr;
}

ShortMsg WindowPlayerDisplay::FrontShortMsg() const {
    // The last child is drawn in front.
    const QObjectList& children = short_msg_pnl_->children();
    // raise() moves a widget to the end of its parent's child list and lower() to the start, so
    // walking backwards finds the message in front without a separate record of it.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        for (size_t i = 0; i < short_msgs_.size(); ++i)
            if (*it == short_msgs_[i])
                return ShortMsg(i);
    return ShortMsg::Ready;
}

void WindowPlayerDisplay::BringShortMsgToFront(ShortMsg which) {
    SkinPanel* panel = short_msgs_[size_t(which)];
    // The playlist text is fetched when the message comes up, so it shows the list as it is at
    // that moment.
    if (which == ShortMsg::Playlist)
        panel->SetText(player_.Session().List.ShortMessageText());
    panel->raise();
}

QString WindowPlayerDisplay::ModeText() const { return mode_display_->Text(); }
QString WindowPlayerDisplay::SampleRateText() const { return sample_rate_->Text(); }
QString WindowPlayerDisplay::BitRateText() const { return bit_rate_display_->Text(); }

std::array<BarSegment, 4> WindowPlayerDisplay::TrackBar() const {
    return static_cast<TrackBarPanel*>(track_bar_)->segments;
}

// --- Handlers ---

void WindowPlayerDisplay::LEDOn(DisplayLed which) {
    SkinLed* led = leds_[size_t(which)];
    // A Tag of -1 means that no colour has been set yet. The lamp then takes its built-in colour;
    // any other value, such as one set by a colour scheme, is left alone.
    if (led->Tag == -1)
        led->Tag = int(WindowsColour(led_colours_[size_t(which)]));
    led->SetValue(true);
}

void WindowPlayerDisplay::LEDOff(DisplayLed which) {
    SkinLed* led = leds_[size_t(which)];
    // The same check as in LEDOn, so the colour is in place whichever of the two is called first.
    if (led->Tag == -1)
        led->Tag = int(WindowsColour(led_colours_[size_t(which)]));
    led->SetValue(false);
}

void WindowPlayerDisplay::TrackPosSldrChange() {
    // The slider runs from 0, while the track's times may start later. With a start of 30000, a
    // slider maximum of 200000 and the slider at 50000, the absolute position is 80000 and the end
    // 230000: the digits show 50000 counting up or 150000 left.
    const qint64 max = position_min_ + track_pos_sldr_->Max();
    player_.Session().Loader.ShowPlayTime(
        SliderPlayTime(Position(), position_min_, max, settings_.Display.TimeCountUp), settings_.Display.TimeCountUp);
}

bool WindowPlayerDisplay::WheelSeek(int direction) {
    // A range of 100 ms or less counts as nothing to seek in, and false tells the caller that the
    // wheel was not used.
    if (track_pos_sldr_->Max() <= 100)
        return false;
    // One step is 10 seconds, held inside the track: at 5000 ms a step back goes to 0. The digits
    // and the player are then told of the new place, as after a drag.
    track_pos_sldr_->SetPosition(std::clamp(track_pos_sldr_->Position() + 10000 * direction, 0, track_pos_sldr_->Max()));
    TrackPosSldrChange();
    player_.Session().Player.TrackPosSldrTrackEnd(Position());
    return true;
}

void WindowPlayerDisplay::PlayingTimePnlResize() {
    const TimeDigitsLayout layout = LayOutTimeDigits(playing_time_pnl_->width(), playing_time_pnl_->height());
    const int height = LedDigitSizes[size_t(layout.size)].height;
    for (size_t i = 0; i < digits_.size(); ++i) {
        digits_[i]->SetDigitSize(layout.size);
        // Centres the digits vertically: 19 pixel digits in a panel 25 high start at 3. A digit
        // higher than the panel starts at 0 instead of above the edge.
        digits_[i]->move(layout.left[i], std::max(0, (playing_time_pnl_->height() - height) / 2));
    }
}

void WindowPlayerDisplay::SmallDisplayPnlResize() {
    const int width = small_display_pnl_->width();
    // Label widths are not known before the fonts are set, so this first call passes 0 for them
    // and only its text size is used.
    SmallDisplayLayout layout = LayOutSmallDisplay(width, small_display_pnl_->height(), 0, 0);
    for (SkinPanel* panel : {mode_display_, sample_rate_, khz_, bit_rate_display_, kbps_})
        SetTextSize(panel, layout.text_size);
    for (SkinPanel* panel : short_msgs_)
        SetTextSize(panel, layout.text_size);
    int khz_width = 0;
    int kbps_width = 0;
    int number_width = 0;
    // The fonts here can be wider than the skin's: the mode line's font gets smaller until
    // "khz" and the bit rate sit side by side.
    for (;;) {
        const QFontMetrics metrics(khz_->font());
        khz_width = metrics.horizontalAdvance(khz_->Text()) + 2;
        kbps_width = metrics.horizontalAdvance(kbps_->Text()) + 2;
        // Room for a three-figure number, used for both the sample rate and the bit rate, so their
        // places do not shift with the values shown.
        number_width = metrics.horizontalAdvance(QStringLiteral("888")) + 2;
        layout = LayOutSmallDisplay(width, small_display_pnl_->height(), khz_width, kbps_width);
        const int pixels = khz_->font().pixelSize();
        // For a width of 108, khz starts at 48. With label widths of 20 and 24 and a number width
        // of 20 it would end at 68, past the limit of 82 - 20 = 62, so the font shrinks. Each pass
        // takes one pixel off, and the floor of 6 ends the loop even if the texts still do not
        // fit.
        if (layout.khz_left + khz_width <= layout.bit_rate_right - number_width || pixels <= 6)
            break;
        // All five panels of the mode line shrink together, so they keep one common size.
        for (SkinPanel* panel : {mode_display_, sample_rate_, khz_, bit_rate_display_, kbps_}) {
            QFont smaller = panel->font();
            smaller.setPixelSize(pixels - 1);
            panel->setFont(smaller);
        }
    }
    short_msg_pnl_->setGeometry(0, 0, width, layout.short_msg_height);
    for (SkinPanel* panel : short_msgs_)
        panel->setGeometry(short_msg_pnl_->rect());
    mode_pnl_->setGeometry(0, layout.mode_top, width, layout.mode_height);
    const int h = layout.mode_height;
    // The mode gets what is left before the sample rate, and at least one pixel, so a very narrow
    // panel cannot give a negative width.
    mode_display_->setGeometry(1, 0, std::max(1, layout.sample_rate_right - number_width - 2), h);
    // The fonts here can be wider than the skin's: the longest channel mode still shows whole.
    QFont mode_font = mode_display_->font();
    // Measures the widest of the possible texts and not the current one, so a later change of mode
    // through ShowFileFormat needs no new layout. The lambda reads mode_font by reference and sees
    // each smaller size the loop tries.
    const auto widest_mode = [&mode_font] {
        const QFontMetrics mode_metrics(mode_font);
        int widest = 0;
        for (const char* mode : {"Stereo", "J-Ster", "Dual", "Mono", "Mode"})
            widest = std::max(widest, mode_metrics.horizontalAdvance(QLatin1String(mode)));
        return widest;
    };
    while (mode_font.pixelSize() > 6 && widest_mode() > mode_display_->width())
        mode_font.setPixelSize(mode_font.pixelSize() - 1);
    mode_display_->setFont(mode_font);
    khz_->setGeometry(layout.khz_left, 0, khz_width, h);
    // The number's box ends 2 pixels before the khz label, and the bit rate's box likewise before
    // kbps.
    sample_rate_->setGeometry(layout.sample_rate_right - number_width, 0, number_width, h);
    kbps_->setGeometry(layout.kbps_left, 0, kbps_width, h);
    bit_rate_display_->setGeometry(layout.bit_rate_right - number_width, 0, number_width, h);
}

void WindowPlayerDisplay::TitlePnlResize() {
    const TitlePanelLayout layout = LayOutTitlePanel(title_pnl_->height());
    for (size_t i = 0; i < marquees_.size(); ++i)
        marquees_[i]->setGeometry(0, layout.top[i], title_pnl_->width(), layout.height);
    // The control message has the same rectangle as the track marquee, so it covers the third row
    // when it is shown.
    control_message_pnl_->setGeometry(0, layout.control_message_top, title_pnl_->width(), layout.height);
}

void WindowPlayerDisplay::Panel5Resize() {
    // A letter wider than its designed 10 px in this system's font takes the room it needs
    // from the meters beside it.
    int letter_width = 10;
    for (SkinPanel* letter : letters_) {
        SetTextSize(letter, letter->height());
        // Both channels use the wider of the two letters, which keeps the meters equally long and
        // aligned.
        letter_width = std::max(letter_width, letter->fontMetrics().horizontalAdvance(letter->Text()));
    }
    const int meter_left = letter_width + 1;
    // The 5 pixels kept free hold a gap, the 3 pixel mark and the edge. For a letter 14 wide in a
    // panel of 108 the meter starts at 15 and is 88 wide, and the mark stays at 104.
    const int meter_width = guage_pnl_->width() - 5 - meter_left;
    for (size_t channel = 0; channel < letters_.size(); ++channel) {
        letters_[channel]->resize(letter_width, letters_[channel]->height());
        gauges_[channel]->setGeometry(meter_left, gauges_[channel]->y(), meter_width, gauges_[channel]->height());
        marks_[channel]->move(meter_left + meter_width + 1, marks_[channel]->y());
    }
}

void WindowPlayerDisplay::AudioLevelGuagePcmOverflow(int channel) {
    overload_.Overflow(channel);
    marks_[size_t(channel & 1)]->SetColor(gauges_[size_t(channel & 1)]->ActiveColor(2));
    // Each further overflow sets the shared countdown back to its full length, so the marks of
    // both channels go out together, counted from the last overflow.
    player_.Session().Timers.OverloadCountdown = OverloadSeconds;
}

void WindowPlayerDisplay::MarqueeClick(Marquee m) {
    TrackLoader& loader = player_.Session().Loader;
    // Without a loaded track there is no text to switch, and a negative record must not reach At.
    const int record = loader.LoadedTrackRecord();
    if (loader.LoadedTrackKey.isEmpty() || record < 0)
        return;
    const QString& line = window_.Database().Records().At(record);
    // A reference into the settings, so the switch below changes the stored choice for this
    // marquee and not a local copy.
    int& tag = m == Marquee::Artist  ? settings_.Display.ArtistCase
               : m == Marquee::Album ? settings_.Display.AlbumCase
                                     : settings_.Display.TrackCase;
    QString text = m == Marquee::Artist  ? loader.ArtistTitle(record)
                   : m == Marquee::Album ? GetField(line, Field::Album)
                                         : GetField(line, Field::Track);
    // The tag holds what the next click shows: at 0 the text appears in capitals and the tag
    // becomes 1; at 1 it appears as stored and the tag returns to 0. The text is read afresh from
    // the record, so the original letters are not lost.
    if (tag == 0)
        text = text.toUpper();
    tag = tag == 0 ? 1 : 0;
    loader.SetMarqueeText(m, text);
}

void WindowPlayerDisplay::GuagePnlClick() {
    settings_.Display.AudioLevelGuage = !settings_.Display.AudioLevelGuage;
    meter_.SetEnabled(settings_.Display.AudioLevelGuage);
    // MeterTick returns early while the meters are off, so the bars would stay at their last level
    // unless they are emptied here. Clearing the decay also makes them start from 0 when switched
    // on again.
    if (!settings_.Display.AudioLevelGuage)
        for (size_t channel = 0; channel < 2; ++channel) {
            decay_[channel].Clear();
            gauges_[channel]->SetValue(0);
        }
}

void WindowPlayerDisplay::PlayingTimePnlClick() {
    settings_.Display.TimeCountUp = !settings_.Display.TimeCountUp;
    // The minus sign is lit while the digits count down to the end.
    digits_[MinusLED]->setEnabled(!settings_.Display.TimeCountUp);
    // Shows the time in the new direction at once, also while playback is paused; with an empty
    // range there is no time to show.
    if (track_pos_sldr_->Max() > 0)
        TrackPosSldrChange();
}

void WindowPlayerDisplay::ShowCDCover(int record) {
    if (record < 0)
        return;
    player_.Session().Loader.ShowCDCover(record);
}

void WindowPlayerDisplay::ShowAlbumCover(int record) {
    ShowCDCover(record);
    // The countdown is set even when ShowCDCover left the picture alone because of a negative
    // record.
    player_.Session().Timers.CoverCountdown = 4;
}

// Brings the widgets in line with the stored settings and can be called again after they change.
// It reads the settings and does not alter them.
void WindowPlayerDisplay::ApplySettings() {
    SetupPlayerTextSize(settings_.MainForm.PlayerTextSize);
    digits_[MinusLED]->setEnabled(!settings_.Display.TimeCountUp);
    meter_.SetEnabled(settings_.Display.AudioLevelGuage);
}

void WindowPlayerDisplay::SetupPlayerTextSize(int player_text_size) {
    // A changed font reaches each SkinMarquee as a font change event, on which it measures its
    // text again.
    for (SkinMarquee* marquee : marquees_)
        SetTextSize(marquee, MarqueeTextIndex(player_text_size));
}

void WindowPlayerDisplay::ApplyColours() {
    SkinnedFrame& frame = window_.Frame();
    // The texts, digits and meter zones take the colour scheme's colours (the window's
    // skins apply them); only the backgrounds come from the skin here.
    const QColor display_back = frame.PixelBehindControl(frame.PlayerDisplayPnl());
    title_pnl_->SetColor(display_back);
    for (SkinMarquee* marquee : marquees_)
        marquee->SetColor(display_back);
    // The three panels get their colours before the parts lying on them, because the loops that
    // follow copy the panel's Color() instead of looking behind each part.
    for (SkinPanel* part : {playing_time_pnl_, small_display_pnl_, guage_pnl_})
        part->SetColor(frame.PixelBehindControl(part));
    for (SkinLedDigit* digit : digits_)
        digit->SetColor(playing_time_pnl_->Color());
    for (SkinPanel* part : {short_msg_pnl_, mode_pnl_, mode_display_, sample_rate_, khz_, bit_rate_display_, kbps_})
        part->SetColor(small_display_pnl_->Color());
    for (SkinPanel* message : short_msgs_)
        message->SetColor(small_display_pnl_->Color());
    for (int channel = 0; channel < 2; ++channel) {
        SkinLevelGauge* gauge = gauges_[size_t(channel)];
        gauge->SetColor(guage_pnl_->Color());
        letters_[size_t(channel)]->SetColor(guage_pnl_->Color());
        // An overload mark that is lit when the colours change stays lit; the others take the dark
        // colour of the top zone.
        marks_[size_t(channel)]->SetColor(overload_.Marked(channel) ? gauge->ActiveColor(2)
                                                                   : gauges_[0]->InactiveColor(2));
    }
    // The lamps lie straight on the player panel, so each takes the background at its own place.
    for (SkinLed* led : leds_)
        led->SetColor(frame.PixelBehindControl(led));
    cover_pnl_->SetColor(frame.PixelBehindControl(cover_pnl_));
    static_cast<TrackBarPanel*>(track_bar_)->background = frame.PixelBehindControl(track_bar_);
    track_bar_->update();
}

// --- Ticks ---

void WindowPlayerDisplay::MeterTick() {
    if (!settings_.Display.AudioLevelGuage)
        return;
    // The peaks are those gathered since the last tick. Each channel has its own decay, so the
    // left bar can fall while the right one rises.
    const LevelMeter::Peaks peaks = meter_.TakePeaks();
    gauges_[0]->SetValue(decay_[0].Tick(peaks.left));
    gauges_[1]->SetValue(decay_[1].Tick(peaks.right));
    // The optional listener gets the decayed values that are on show, not the raw peaks.
    if (LevelsShown)
        LevelsShown(gauges_[0]->Value(), gauges_[1]->Value());
}

void WindowPlayerDisplay::MarqueeScrollTick() {
    bool any = false;
    for (SkinMarquee* marquee : marquees_) {
        // Marquees that are not running ignore the step, so all three can share one timer.
        marquee->ScrollStep();
        any = any || marquee->Scrolling();
    }
    // The timer ends itself once nothing scrolls, for example after SetMarquee has replaced the
    // last moving text; StartMarqueeScrolling starts it again.
    if (!any)
        scroll_timer_.stop();
}

// --- PlayerDisplay ---

int WindowPlayerDisplay::TextWidth(Marquee m, const QString& text) const {
    return marquees_[size_t(m)]->TextWidth(text);
}

int WindowPlayerDisplay::MarqueeWidth(Marquee m) const { return marquees_[size_t(m)]->width(); }

QString WindowPlayerDisplay::MarqueeText(Marquee m) const { return marquees_[size_t(m)]->Text(); }

void WindowPlayerDisplay::SetMarquee(Marquee m, const QString& text) { marquees_[size_t(m)]->SetText(text); }

void WindowPlayerDisplay::SetMarqueeScrollDelay(Marquee m, int ticks) {
    // The waiting time is kept in the session's timers, one entry per marquee. The scrolling
    // itself begins with StartMarqueeScrolling.
    player_.Session().Timers.MarqueeScrollDelay[size_t(m)] = ticks;
}

void WindowPlayerDisplay::ShowFileFormat(const QString& bit_rate, const QString& mode, const QString& sample_rate) {
    bit_rate_display_->SetText(bit_rate);
    mode_display_->SetText(mode);
    sample_rate_->SetText(sample_rate);
}

void WindowPlayerDisplay::SetPositionRange(qint64 min, qint64 max) {
    // The absolute position is taken before position_min_ changes, since Position() depends on it.
    // At 50000 with a new start of 30000 the slider goes to 20000 and still stands for 50000.
    const qint64 position = Position();
    position_min_ = min;
    // The slider counts in int while times are 64-bit, so the length is limited to INT_MAX, and an
    // end before the start gives an empty range.
    track_pos_sldr_->SetMax(int(std::clamp<qint64>(max - min, 0, INT_MAX)));
    track_pos_sldr_->SetPosition(int(std::clamp<qint64>(position - min, 0, INT_MAX)));
    TrackPosSldrChange();
}

// The digits follow every move of the slider, so they never show another track's time.
void WindowPlayerDisplay::SetPosition(qint64 ms) {
    track_pos_sldr_->SetPosition(int(std::clamp<qint64>(ms - position_min_, 0, INT_MAX)));
    TrackPosSldrChange();
}

qint64 WindowPlayerDisplay::Position() const { return position_min_ + track_pos_sldr_->Position(); }

void WindowPlayerDisplay::SetLed(PlayerLed which, bool on) {
    const DisplayLed led = DisplayLed(LedIndex(which));
    on ? LEDOn(led) : LEDOff(led);
    // The switches' buttons stay down while they are on.
    const char* name = which == PlayerLed::Repeat    ? "RepeatBtn"
                       : which == PlayerLed::Shuffle ? "ShuffleBtn"
                       : which == PlayerLed::XFade   ? "XFadeBtn"
                                                     : nullptr;
    // setChecked does not emit clicked, the signal Connect listens to, so following the player's
    // state here does not call the player again. It also corrects the toggle a checkable button
    // makes by itself when clicked.
    if (name)
        Button(QString::fromLatin1(name))->setChecked(on);
}

void WindowPlayerDisplay::RepaintPlayingMarks() {
    window_.RedrawAATreeView();
    window_.RedrawTrackList();
}

int WindowPlayerDisplay::TrackBarWidth() const { return track_bar_->width(); }

void WindowPlayerDisplay::SetTrackBar(BarSegment before, BarSegment fade_in, BarSegment fade_out, BarSegment after) {
    // Keeps the order before, fade-in, fade-out, after, on which the colours in TrackBarPanel
    // depend.
    static_cast<TrackBarPanel*>(track_bar_)->segments = {before, fade_in, fade_out, after};
    track_bar_->update();
}

void WindowPlayerDisplay::ShowPlayTimeDigits(bool minus, int min_tens, int min_units, int sec_tens, int sec_units) {
    // The caller decides about the sign here. The digits repaint only when their value differs, so
    // a running time mostly redraws the last one.
    digits_[MinusLED]->setEnabled(minus);
    digits_[mmhLED]->SetValue(min_tens);
    digits_[mmlLED]->SetValue(min_units);
    digits_[sshLED]->SetValue(sec_tens);
    digits_[sslLED]->SetValue(sec_units);
}

bool WindowPlayerDisplay::LoadCover(const QString& path) {
    QImage picture;
    // A file that cannot be loaded leaves the picture on show untouched, and false lets the caller
    // choose something else.
    if (!picture.load(path))
        return false;
    ShowCoverPicture(picture);
    return true;
}

// StretchedPicture paints nothing for a null image, so the frame panel behind it is seen.
void WindowPlayerDisplay::ClearCover() { ShowCoverPicture({}); }

void WindowPlayerDisplay::ShowCoverCard(int record) {
    // The upper bound is checked as well, so a record number beyond the end of the database leaves
    // the cover as it is.
    if (record < 0 || record >= window_.Database().Records().Count())
        return;
    const QString& line = window_.Database().Records().At(record);
    const QString artist = CoverCardArtist(line, window_.Database().State().TrackArtistMode);
    ShowCoverPicture(DrawCoverCard(artist, GetField(line, Field::Album)));
}

// The common end of loading, clearing and drawing a cover: it keeps the stored picture, the widget
// and the listener in step. After a clear the listener receives a null image.
void WindowPlayerDisplay::ShowCoverPicture(const QImage& picture) {
    cover_picture_ = picture;
    cover_->SetPicture(picture);
    if (CoverShown)
        CoverShown(picture);
}

void WindowPlayerDisplay::HandleException(const std::exception& error) {
    WriteEventLog(QString::fromLocal8Bit(error.what()));
}

// --- TimerDisplay ---

void WindowPlayerDisplay::BringPanelToFront(TimerPanel panel) {
    // Any panel other than the fade-out one brings up the Ready message.
    BringShortMsgToFront(panel == TimerPanel::FadeOut ? ShortMsg::FadeOut : ShortMsg::Ready);
}

// Lowering puts the fade-out message behind the others, so whichever message was next in front
// shows again.
void WindowPlayerDisplay::SendFadeOutPanelBack() { short_msgs_[size_t(ShortMsg::FadeOut)]->lower(); }

void WindowPlayerDisplay::StartMarqueeScrolling(int marquee) {
    if (marquee < 0 || marquee >= int(marquees_.size()))
        return;
    marquees_[size_t(marquee)]->StartScrolling();
    // An empty text does not start to scroll, so the timer is started only when the marquee is
    // really running. A timer already active is left alone, since starting it again would restart
    // its interval.
    if (marquees_[size_t(marquee)]->Scrolling() && !scroll_timer_.isActive())
        scroll_timer_.start();
}

void WindowPlayerDisplay::ClearODIs() {
    overload_.Clear();
    // The marks return to the dark colour of their own gauge's top zone, and the cleared flags
    // keep ApplyColours from lighting them again.
    for (SkinPanel* mark : marks_)
        mark->SetColor(gauges_[mark == marks_[0] ? 0 : 1]->InactiveColor(2));
}

void WindowPlayerDisplay::ShowCDCover() { ShowCDCover(player_.Session().Loader.LoadedTrackRecord()); }

bool WindowPlayerDisplay::AnyMaintPanelsOpen() const { return window_.Launchers().AnyShowing(); }

void WindowPlayerDisplay::CloseMaintCover() { window_.MaintBtnsPnl()->CloseMaintCover(); }

// --- Mouse and drops ---

bool WindowPlayerDisplay::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Resize:
        // Each panel lays out its own contents after it has changed size. False is returned so the
        // panel still handles the event itself.
        if (watched == title_pnl_)
            TitlePnlResize();
        else if (watched == playing_time_pnl_)
            PlayingTimePnlResize();
        else if (watched == small_display_pnl_)
            SmallDisplayPnlResize();
        else if (watched == guage_pnl_)
            Panel5Resize();
        return false;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The press passes on to the parents too; the part under the pointer keeps it.
        const bool plain = std::find(plain_parts_.begin(), plain_parts_.end(), watched) != plain_parts_.end();
        if (mouse->button() == Qt::LeftButton && plain) {
            pressed_part_ = qobject_cast<QWidget*>(watched);
            // Global coordinates allow the distance to be measured on release: a move of 2 across
            // and 1 down is 3 and still a click, while 2 and 2 make 4 and do not count.
            press_at_ = mouse->globalPosition().toPoint();
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        QWidget* part = qobject_cast<QWidget*>(watched);
        // A release can pass on to the parents, which are filtered too; they are not the pressed
        // part and drop out here.
        if (!part || part != pressed_part_)
            return false;
        // A release after the pointer travelled is the end of a drag, not a click.
        if (mouse->button() == Qt::LeftButton && part && part == pressed_part_ &&
            (mouse->globalPosition().toPoint() - press_at_).manhattanLength() < 4)
            PlainPartClicked(part);
        // Forgotten after any release on the part, so a later release without a new left press
        // cannot count as a click.
        pressed_part_.clear();
        return false;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
        // Both events can be handled as one, because QDragEnterEvent derives from QDragMoveEvent.
        return DragOver(qobject_cast<QWidget*>(watched), event);
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!drop->mimeData())
            return false;
        const QMimeData* mime = drop->mimeData();
        PlayerSession& session = player_.Session();
        // A drop is a new choice by the user, so stepping back through the history ends before
        // anything is played.
        session.Choice.History.Position = HistoryNotGoingBack;
        if (mime->hasFormat(QLatin1String(LibraryItemMimeType))) {
            const std::optional<ViewDropSource> source = DecodeLibraryItem(mime->data(QLatin1String(LibraryItemMimeType)));
            if (source && source->kind == ViewDropSource::Track) {
                // A dropped track is played under the same condition that the track list sets for
                // a double click.
                if (window_.Pane().TrackDoubleClickAllowed)
                    player_.PlayTrackNow(source->row);
            } else if (source) {
                const AATreeModel& tree = window_.Pane().Tree();
                // A node is found by its row together with its level, 0 for an artist and 1 for
                // the rest, as the row alone does not tell the two levels apart. The first match
                // ends the search, so the item is added once.
                const int level = source->kind == ViewDropSource::ArtistNode ? 0 : 1;
                for (int node = 0; node < tree.Count(); ++node)
                    if (tree.Node(node).row == source->row && tree.Node(node).level == level) {
                        window_.Pane().AddAAItemToPlaylist(node, true);
                        break;
                    }
            }
        } else if (mime->hasFormat(QLatin1String(PlayListLinesMime))) {
            // The dragged data is not read for play list lines or saved lists. The drop acts like
            // the matching button instead.
            if (PlayListView* view = player_.View())
                view->PlaySelectedBtnClick();
        } else if (mime->hasFormat(QLatin1String(SavedListMime))) {
            player_.SavedLists().LoadBtnClick();
        }
        // The drop is accepted and consumed even when the item could not be decoded or no node
        // matched.
        drop->acceptProposedAction();
        return true;
    }
    default: return false;
    }
}

bool WindowPlayerDisplay::DragOver(QWidget*, QEvent* event) {
    auto* drag = static_cast<QDragMoveEvent*>(event);
    const QMimeData* mime = drag->mimeData();
    if (!mime)
        return false;
    // These are the three formats the Drop case knows; a new one has to be added in both places.
    // For anything else false leaves the event to the panel.
    const bool list_item = mime->hasFormat(QLatin1String(LibraryItemMimeType)) ||
                           mime->hasFormat(QLatin1String(PlayListLinesMime)) ||
                           mime->hasFormat(QLatin1String(SavedListMime));
    if (!list_item)
        return false;
    drag->acceptProposedAction();
    return true;
}

void WindowPlayerDisplay::PlainPartClicked(QWidget* part) {
    for (size_t i = 0; i < marquees_.size(); ++i)
        if (part == marquees_[i])
            MarqueeClick(Marquee(i));
    // The small display is a plain part too but has no action here, so a click on it has no
    // effect. The cover acts only when a CoverClicked handler is set.
    if (part == guage_pnl_)
        GuagePnlClick();
    else if (part == playing_time_pnl_)
        PlayingTimePnlClick();
    else if (part == cover_ && CoverClicked)
        CoverClicked();
}
