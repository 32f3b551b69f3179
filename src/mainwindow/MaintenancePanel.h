#pragma once
// The maintenance panel: ten buttons in two columns under the first visual slot, which
// covers the panel until it is opened. Opened, it closes itself 15 seconds after the last
// use (the countdown holds while a secondary window shows). User-interface thread only.
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <array>

class QPushButton;

inline constexpr int MaintButtonCount = 10;
// Seconds the opened panel stays open.
inline constexpr int MaintCoverSeconds = 15;

// Places of the ten buttons in a panel of width x height pixels, and the panel's text size
// index: rows of r = (height - 2) div 5; index 6 for r of 2 to 25, 7 for 26 to 30, 8 for 31
// or 32, else current_index; buttons ((width - 2) div 2) - 2 wide and r - 2 high, even ones
// at left 2, odd ones at ((width - 2) div 2) + 2, buttons 2k and 2k+1 at top 2 + k * r.
struct MaintPanelLayout {
    std::array<QRect, MaintButtonCount> buttons;
    int font_index = 0;
};
MaintPanelLayout LayOutMaintButtons(int width, int height, int current_index);

// The panel `MaintBtnsPnl` with its buttons in the order SettingsBtn, NextSkinBtn,
// AudioCapBtn, WidthBtn, MP3SearchBtn, LoadDSPPluginBtn, DBUtilityBtn, Mp3ToWavBtn,
// EventLogBtn, LaunchRipperBtn (each named so). The features' handlers connect to the
// buttons' clicked signals.
class MaintenancePanel : public QWidget {
public:
    explicit MaintenancePanel(QWidget* parent = nullptr);

    QPushButton* Button(int index) const { return buttons_[index]; }
    QPushButton* Button(const char* name) const;
    // The captions set at start; the ripper button stays disabled (no outside ripping
    // program is looked for on this system).
    void SetCaptions();
    int FontIndex() const { return font_index_; }
    // Each button's hint is its caption on one line, shown while hints are on.
    void ShowHints(bool shown);

    // The slot covering the panel (VisualPanel1); may be null.
    void SetCover(QWidget* cover) { cover_ = cover; }
    // OpenMaintPanelBtnClick: opens the panel when the cover shows, else closes it.
    void OpenMaintPanelBtnClick();
    void OpenMaintCover();
    void CloseMaintCover();
    // A button's use: the panel stays open another MaintCoverSeconds.
    void KeepOpen() { countdown_ = MaintCoverSeconds; }
    // One second: held at MaintCoverSeconds while a secondary window shows, else counted
    // down, closing the panel on the tick that reaches 0.
    void Tick(bool secondary_window_showing);
    bool IsOpen() const { return open_; }
    int Countdown() const { return countdown_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::array<QPushButton*, MaintButtonCount> buttons_{};
    QPointer<QWidget> cover_;
    int font_index_ = 6;
    int countdown_ = 0;
    bool open_ = false;
    bool hints_shown_ = true;
};
