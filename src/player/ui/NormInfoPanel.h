#pragma once
// The normalisation scan's panels as plain widgets: the information panel "NormInfoPnl"
// of the player display ("Scanning :", the track text "NormInfoTrack", "Files = "
// "NormInfoFiles", "Time = " "NormInfoTime" and "NormInfoCancelTBtn"), and the audio
// controls of the settings window that the chain reads: "PreAmpVol", "BypassEqCB",
// "EnAutoNorm", "ScanIntervalSldr" and "Scan Files". User-interface thread only.
#include <QWidget>

#include <functional>

class MainSettings;
class NormaliseScan;
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;

class NormInfoPanel : public QWidget {
    Q_OBJECT
public:
    // scan must outlive the panel. Made hidden.
    explicit NormInfoPanel(NormaliseScan& scan, QWidget* parent = nullptr);

    // Shows the texts, in front.
    void ShowInfo(const QString& track, int files, const QString& time);
    void HideInfo();

    QLabel* NormInfoTrack() const { return track_; }
    QLabel* NormInfoFiles() const { return files_; }
    QLabel* NormInfoTime() const { return time_; }
    QPushButton* NormInfoCancelTBtn() const { return cancel_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    NormaliseScan& scan_;
    QLabel* track_ = nullptr;
    QLabel* files_ = nullptr;
    QLabel* time_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// What the audio controls change beyond the settings.
struct ChainSettingsActions {
    std::function<void()> ScanFiles;         // "Scan Files"
    std::function<void()> SetupNormVolume;   // the pre-amplification moved
    std::function<void(bool)> SetBypass;     // the bypass box changed
};

class ChainSettingsPanel : public QWidget {
    Q_OBJECT
public:
    // settings must outlive the panel.
    ChainSettingsPanel(MainSettings& settings, ChainSettingsActions actions, QWidget* parent = nullptr);
    // The controls show the settings (after the settings were read).
    void ShowSettings();

    QSlider* PreAmpVol() const { return pre_amp_; }
    QCheckBox* BypassEqCB() const { return bypass_; }
    QCheckBox* EnAutoNorm() const { return auto_norm_; }
    QSlider* ScanIntervalSldr() const { return interval_; }
    QPushButton* ScanFilesBtn() const { return scan_files_; }

private:
    MainSettings& settings_;
    ChainSettingsActions actions_;
    QSlider* pre_amp_ = nullptr;
    QCheckBox* bypass_ = nullptr;
    QCheckBox* auto_norm_ = nullptr;
    QSlider* interval_ = nullptr;
    QPushButton* scan_files_ = nullptr;
    bool showing_ = false;
};
