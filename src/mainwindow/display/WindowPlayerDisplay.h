#pragma once
// The player display of the main window, drawn from the skin: the three marquees over the
// display panel, the play-time digits, the small display with its short messages and the
// format, the level meters with their overload marks, the LEDs and transport buttons, the
// position slider with the track bar, and the cover in the first visual slot. The player
// writes into it through PlayerDisplay; the timers reach it through TimerDisplay; its own
// clicks and drops act on the window's player. User-interface thread only.
#include "mainwindow/PlayerTimers.h"
#include "mainwindow/display/PlayerDisplayRules.h"
#include "mainwindow/display/StretchedPicture.h"
#include "mainwindow/skin/SkinControl.h"
#include "platform/audio/LevelMeter.h"
#include "player/NextTrack.h"
#include "player/PlayerDisplay.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <array>
#include <functional>
#include <map>

class MainSettings;
class SkinLedDigit;
class SkinLevelGauge;
class SkinMarquee;
class TMainForm;
class WindowPlayer;
class QWidget;

// The short messages of the small display, each a panel the player brings to the front.
enum class ShortMsg { Ready, CacheBusy, FadeOut, Playlist, PreviousTrack, TestPlay, Tracklist };

// The LEDs beside the transport buttons and switches.
enum class DisplayLed { Power, Prev, Stop, Pause, Play, Next, TimeSwitchMode, Repeat, Shuffle, XFade };

class WindowPlayerDisplay : public QObject, public PlayerDisplay, public TimerDisplay {
    Q_OBJECT
public:
    // Builds the controls on the window's player panel; window, settings and player must
    // outlive it. The player's session is reached only once it exists (at clicks and calls).
    WindowPlayerDisplay(TMainForm& window, MainSettings& settings, WindowPlayer& player);
    ~WindowPlayerDisplay() override;

    // The level meters' tap, for the decks' chain.
    LevelMeter& Meter() { return meter_; }
    // Connects the buttons, slider and clicks to the session (once it exists).
    void Connect();

    // --- Controls ---
    SkinMarquee* MarqueeControl(Marquee m) const { return marquees_[size_t(m)]; }
    SkinLedDigit* TimeDigitControl(TimeDigit d) const { return digits_[size_t(d)]; }
    QWidget* PlayingTimePnl() const { return playing_time_pnl_; }
    QWidget* SmallDisplayPnl() const { return small_display_pnl_; }
    QWidget* TitlePnl() const { return title_pnl_; }
    QWidget* GuagePnl() const { return guage_pnl_; }
    SkinLevelGauge* Gauge(int channel) const { return gauges_[size_t(channel & 1)]; }
    SkinPanel* OverloadMark(int channel) const { return marks_[size_t(channel & 1)]; }
    SkinLed* Led(DisplayLed led) const { return leds_[size_t(led)]; }
    SkinBitmapSlider* TrackPosSldr() const { return track_pos_sldr_; }
    SkinBitmapButton* Button(const QString& object_name) const;
    // The cover shown (CDCover's picture); null when none.
    QImage CDCover() const { return cover_picture_; }
    QWidget* CDCoverPnl() const { return cover_pnl_; }
    // The panel of a short message, and the one in front.
    SkinPanel* ShortMsgPanel(ShortMsg which) const { return short_msgs_[size_t(which)]; }
    ShortMsg FrontShortMsg() const;
    void BringShortMsgToFront(ShortMsg which);
    // The mode, sample rate and bit rate shown.
    QString ModeText() const;
    QString SampleRateText() const;
    QString BitRateText() const;
    // The track bar's segments 1, 2, 4 and 5.
    std::array<BarSegment, 4> TrackBar() const;

    // --- Handlers ---
    void LEDOn(DisplayLed led);
    void LEDOff(DisplayLed led);
    // The position slider moved: the time shows.
    void TrackPosSldrChange();
    // A wheel turn over the position slider: 10 seconds on (direction 1) or back (-1), sought
    // as at the end of a drag. False, and nothing moves, for a track of 100 ms or less.
    bool WheelSeek(int direction);
    void PlayingTimePnlResize();
    void SmallDisplayPnlResize();
    void TitlePnlResize();
    void Panel5Resize();
    void AudioLevelGuagePcmOverflow(int channel);
    // A marquee click: capitals on or off, the title read again from the loaded record.
    void MarqueeClick(Marquee m);
    void GuagePnlClick();
    void PlayingTimePnlClick();
    // ShowCDCover (record index; -1 nothing).
    void ShowCDCover(int record);
    // An album clicked in the tree: its cover, until the cover countdown brings back the
    // loaded track's.
    void ShowAlbumCover(int record);
    // A left click on the cover (not the end of a drag); a new cover picture shown.
    std::function<void()> CoverClicked;
    std::function<void(const QImage& picture)> CoverShown;
    // The marquee text size, the count mode and the gauges as the settings hold them.
    void ApplySettings();
    // The marquee text size of a PlayerTextSize.
    void SetupPlayerTextSize(int player_text_size);
    // Colours from the skin (and halved while another program is active).
    void ApplyColours();

    // --- Ticks (timers in the run; tests call them) ---
    void MeterTick();
    // Told the levels MeterTick shows (the meter panel in the visual slots shows them too).
    std::function<void(int left, int right)> LevelsShown;
    void MarqueeScrollTick();

    // PlayerDisplay overrides
    int TextWidth(Marquee m, const QString& text) const override;
    int MarqueeWidth(Marquee m) const override;
    QString MarqueeText(Marquee m) const override;
    void SetMarquee(Marquee m, const QString& text) override;
    void SetMarqueeScrollDelay(Marquee m, int ticks) override;
    void ShowFileFormat(const QString& bit_rate, const QString& mode, const QString& sample_rate) override;
    void SetPositionRange(qint64 min, qint64 max) override;
    void SetPosition(qint64 ms) override;
    qint64 Position() const override;
    void SetLed(PlayerLed led, bool on) override;
    void RepaintPlayingMarks() override;
    int TrackBarWidth() const override;
    void SetTrackBar(BarSegment before, BarSegment fade_in, BarSegment fade_out, BarSegment after) override;
    void ShowPlayTimeDigits(bool minus, int min_tens, int min_units, int sec_tens, int sec_units) override;
    bool LoadCover(const QString& path) override;
    void ClearCover() override;
    void ShowCoverCard(int record) override;
    void ClearOverloadIndicators() override { ClearODIs(); }
    void HandleException(const std::exception& error) override;

    // TimerDisplay overrides
    void BringPanelToFront(TimerPanel panel) override;
    void SendFadeOutPanelBack() override;
    void StartMarqueeScrolling(int marquee) override;
    void ClearODIs() override;
    void ShowCDCover() override;
    bool AnyMaintPanelsOpen() const override;
    void CloseMaintCover() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildTitlePanel();
    void BuildPlayingTime();
    void BuildSmallDisplay();
    void BuildGauges();
    void BuildTransport();
    void BuildCover();
    void ShowCoverPicture(const QImage& picture);
    void SetCoverShown();
    // A part that moves the window and whose click acts.
    void AddPlainPart(QWidget* part);
    void PlainPartClicked(QWidget* part);
    // Drops of list items on the player panel.
    bool DragOver(QWidget* target, QEvent* event);

    TMainForm& window_;
    MainSettings& settings_;
    WindowPlayer& player_;
    LevelMeter meter_;
    std::array<MeterDecay, 2> decay_{};
    OverloadMarks overload_;
    QTimer meter_timer_;
    QTimer scroll_timer_;
    qint64 position_min_ = 0;
    QImage cover_picture_;

    SkinPanel* title_pnl_ = nullptr;
    std::array<SkinMarquee*, 3> marquees_{};
    SkinPanel* control_message_pnl_ = nullptr;
    SkinPanel* playing_time_pnl_ = nullptr;
    std::array<SkinLedDigit*, TimeDigitCount> digits_{};
    SkinPanel* small_display_pnl_ = nullptr;
    SkinPanel* short_msg_pnl_ = nullptr;
    std::array<SkinPanel*, 7> short_msgs_{};
    SkinPanel* mode_pnl_ = nullptr;
    SkinPanel* mode_display_ = nullptr;
    SkinPanel* sample_rate_ = nullptr;
    SkinPanel* khz_ = nullptr;
    SkinPanel* bit_rate_display_ = nullptr;
    SkinPanel* kbps_ = nullptr;
    SkinPanel* guage_pnl_ = nullptr;
    std::array<SkinLevelGauge*, 2> gauges_{};
    std::array<SkinPanel*, 2> marks_{};
    std::array<SkinPanel*, 2> letters_{};  // Panel5 "L", Panel9 "R"
    std::array<SkinLed*, 10> leds_{};
    std::array<QRgb, 10> led_colours_{};
    std::vector<SkinBitmapButton*> buttons_;
    SkinBitmapSlider* track_pos_sldr_ = nullptr;
    QWidget* track_bar_ = nullptr;
    SkinPanel* cover_pnl_ = nullptr;
    StretchedPicture* cover_ = nullptr;
    std::vector<QPointer<QWidget>> plain_parts_;
    QPointer<QWidget> pressed_part_;
    QPoint press_at_;
};
