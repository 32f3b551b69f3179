#pragma once
// The play-to-WAV option window: the destination folder (a folder tree of the file
// system), its free space and the play-list prefix box. Made on demand and freed when it
// closes; its result is Accepted ("Make WAV Files" with a non-empty play list) or
// Rejected ("Close", Esc). User-interface thread only.
#include "player/MainSettings.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QFileSystemModel;
class QKeyEvent;
class QLabel;
class QPushButton;
class QTreeView;

class TMp3ToWavForm : public QDialog {
    Q_OBJECT
public:
    // settings is the live [MP3ToWave] state the window changes; play_list_lines tells how
    // many lines the play list holds when "Make WAV Files" is pressed. Centred on
    // main_window when given.
    TMp3ToWavForm(MainSettings::MP3ToWaveKeys& settings, std::function<int()> play_list_lines,
                  QWidget* main_window = nullptr);

    // Keys other than Esc go to the player's hot keys through this; true: it took the key.
    void SetHotKeyHandler(std::function<bool(QKeyEvent*)> handler) { hot_keys_ = std::move(handler); }

    QTreeView* WaveDirectory;
    QLabel* WavDest;
    QLabel* FreeSpaceLbl;
    QCheckBox* PrefixWavCB;
    QPushButton* MakeWavBtn;
    QPushButton* ConverterCloseBtn;

    // Free space in units of 1,000,000 bytes with thousands separators, then " MBytes".
    static QString FreeSpaceText(qint64 bytes);

    void FormShow();
    void WaveDirectoryChange();
    void PrefixWavCBClick();
    void MakeWavBtnClick();
    void ConverterCloseBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    MainSettings::MP3ToWaveKeys& settings_;
    std::function<int()> play_list_lines_;
    std::function<bool(QKeyEvent*)> hot_keys_;
    QFileSystemModel* folders_;
    QWidget* main_window_;
    bool tree_event_ = false;
};
