#pragma once
// The settings window: one window of tabbed pages over the settings model. It builds the
// pages and their controls; the run's WindowSettings gives them their actions. Closing
// only hides it. User-interface thread only.
#include <QDialog>
#include <QSpinBox>

#include <functional>

class PlayerKeys;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;

// A number box whose arrows may step other than by one, and which tells apart a value
// the arrows set from one typed in.
class StepBox : public QSpinBox {
    Q_OBJECT
public:
    using QSpinBox::QSpinBox;
    // The value after one click (steps +1 or -1); null: by one.
    std::function<int(int value, int steps)> Step;
    // The arrows set the value.
    std::function<void(int value)> Stepped;
    void stepBy(int steps) override;
};

class TSettingsForm : public QDialog {
    Q_OBJECT
public:
    // keys gets the keys the window does not use itself; it must outlive the window.
    TSettingsForm(PlayerKeys& keys, QWidget* parent = nullptr);

    // The page of that caption, its index in SettingsTS; -1 when none.
    int PageIndex(const QString& caption) const;
    QWidget* Page(int index) const;
    // The help topic of a page.
    static int HelpTopic(int index);

    // Asked on "Close" before hiding; null: nothing to settle.
    std::function<void()> OnClose;
    // "Set Page Defaults" on the active page.
    std::function<void(int page)> OnPageDefaults;
    // A page became active (and when the window shows).
    std::function<void(int page)> OnPageShown;

    void CloseSettingsBtnClick();

    QTabWidget* SettingsTS = nullptr;
    QPushButton* CloseSettingsBtn = nullptr;
    QPushButton* DefaultBtn = nullptr;
    // Sound Cards
    QComboBox* SoundDevices = nullptr;
    QComboBox* SoundMixers = nullptr;
    // Audio Levels (the pre-amplification slider comes from the chain's panel)
    QPushButton* SetMasterBtn = nullptr;
    QCheckBox* DisableMVSetupCB = nullptr;
    // Crossfader
    QSlider* BeforeEndSldr = nullptr;
    QSlider* XFadeOutSldr = nullptr;
    QSlider* XFadeInSldr = nullptr;
    QCheckBox* DisableFadeOutCB = nullptr;
    // Performance
    QRadioButton* PriorityBtn[3] = {};
    StepBox* WOBufferSize = nullptr;  // shows kilobytes; the arrows step through the sizes
    QPushButton* SetBufferBtn = nullptr;
    // Screen Control
    QRadioButton* SSTypeBtn[4] = {};
    QCheckBox* DisableSSCB = nullptr;
    QCheckBox* DisablePMCB = nullptr;
    QCheckBox* SSEnabled = nullptr;
    QSpinBox* ScreenSaveSeconds = nullptr;
    QCheckBox* BTFCB = nullptr;
    QSpinBox* BTFSeconds = nullptr;
    // Colors && Text Size
    QComboBox* PlayerTextSizeCb = nullptr;
    QComboBox* ListTextSizeCb = nullptr;
    QComboBox* ListIconSizeCB = nullptr;
    QPushButton* ColourSaveBtn = nullptr;
    QPushButton* ColourResetBtn = nullptr;
    QPushButton* ColourOriginalBtn = nullptr;
    // Cache Settings
    QCheckBox* CacheRCb = nullptr;
    QCheckBox* CacheNCb = nullptr;
    QCheckBox* PreCacheCB = nullptr;
    QCheckBox* SyncCacheCb = nullptr;
    QComboBox* CacheDrives = nullptr;
    QSpinBox* CacheSizeEdit = nullptr;
    QPushButton* SetupCacheBtn = nullptr;
    QPushButton* SyncNowBtn = nullptr;
    QLabel* DriveFreePnl = nullptr;
    QLabel* CachePathPnl = nullptr;
    QLabel* CacheUsedPnl = nullptr;
    // Offline Tracks
    QListWidget* DriveListBox = nullptr;
    QCheckBox* PollCDROMsCB = nullptr;
    StepBox* WaitForTrack = nullptr;  // the arrows' position; the label shows the wait
    QLabel* WaitForTrackText = nullptr;
    // Remote Operation
    StepBox* CmdInterval = nullptr;
    QCheckBox* EnableRemoteCmd = nullptr;
    // Tooltips - Hints
    QCheckBox* ShowHintsCB = nullptr;
    QCheckBox* ShowListHintsCB = nullptr;
    QPushButton* ResetDialogsBtn = nullptr;
    // Plugins
    QLabel* VISName = nullptr;
    QLabel* DSPName = nullptr;
    QCheckBox* AlwaysLoadVISCB = nullptr;
    QCheckBox* AlwaysLoadDSPCB = nullptr;
    QSlider* VISGainSldr = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    PlayerKeys& keys_;
};
