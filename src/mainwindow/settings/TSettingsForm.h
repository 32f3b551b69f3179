#pragma once
// The settings window: one window of tabbed pages over the settings model. It builds the
// pages and their controls; the run's WindowSettings gives them their actions. Closing
// only hides it. User-interface thread only.
#include <QDialog>
#include <QSpinBox>

#include <functional>
#include <vector>

struct ColourEditorRow;
class PlayerKeys;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSlider;
class QTabWidget;

// A number box whose arrows may step other than by one, and which tells apart a value
// the arrows set from one typed in. A typed number outside the range is brought into
// it when the box is left, and a text that is no number reads as the minimum.
class StepBox : public QSpinBox {
    Q_OBJECT
public:
    using QSpinBox::QSpinBox;
    // The value after one click (steps +1 or -1); null: by one.
    std::function<int(int value, int steps)> Step;
    // The arrows set the value.
    std::function<void(int value)> Stepped;
    void stepBy(int steps) override;

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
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
    // A row of the colour editor or its swatch was clicked.
    std::function<void(int row)> OnSwatchClick;
    // Once, before the window first shows and takes its size from every page: the
    // controls a page makes late are made.
    std::function<void()> OnFirstShow;

    void CloseSettingsBtnClick();
    void setVisible(bool visible) override;

    // The colour editor's rows in MasterColorPnl, made once; the first swatch selected.
    void BuildColourRows(const std::vector<ColourEditorRow>& rows);
    bool ColourRowsBuilt() const { return !colour_rows_.empty(); }
    int ColourRowCount() const { return int(colour_rows_.size()); }
    // The row of the selected swatch in grey, the one before in the button face colour,
    // and the swatch's colour on ColorPick.
    void SelectSwatch(int row);
    // Each swatch in its row's colour; ColorPick in the selected one's.
    void ShowSwatches(const std::vector<ColourEditorRow>& rows);
    QWidget* ColourRow(int row) const;
    QWidget* Swatch(int row) const;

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
    QScrollArea* ColorsSB = nullptr;
    QWidget* MasterColorPnl = nullptr;
    QPushButton* ColorPick = nullptr;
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
    void ShowPickColour();

    PlayerKeys& keys_;
    struct SwatchRow {
        QWidget* row;
        QWidget* swatch;
        int colour;
    };
    std::vector<SwatchRow> colour_rows_;
    int selected_swatch_ = -1;
    bool shown_once_ = false;
};
