#pragma once
// The "MP3 Encoder" page of the CD copy window and the "Hide LAME encoder while encoding"
// box of its "Copy && Encode" page: thin controls over EncoderPageModel. Every change is
// kept in the window's settings at once, which the window writes when it hides.
#include "cdcopy/EncoderSettings.h"

#include <QObject>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QWidget;

class EncoderPage : public QObject {
public:
    // The page's controls go on page, the hide box on copy_page; settings are applied
    // and later kept up to date. encoder_ini: the path of "Encoder.ini".
    EncoderPage(QWidget* page, QWidget* copy_page, DAESettings& settings, const QString& encoder_ini);

    const EncoderPageModel& Model() const { return model_; }
    // "Encode to MP3" and "Hide LAME encoder while encoding".
    bool Encoding() const;
    bool HideLame() const;
    // The text of "LAME Parameter String", which the copy run passes on.
    QString LAMEQualParm() const;

    // The page's handlers.
    void comboCAVbrChange();
    void UsePresetCBClick();
    void cbEnableEncoderClick();
    void Button3Click();

private:
    // The controls show the model; the parameter string is rebuilt and the settings kept.
    void ShowModel();

    DAESettings& settings_;
    EncoderPageModel model_;
    bool showing_ = false;
    QCheckBox* cbEnableEncoder_ = nullptr;
    QComboBox* comboMode_ = nullptr;
    QComboBox* comboCAVbr_ = nullptr;
    QComboBox* BitRate_ = nullptr;
    QSlider* sldrMP3Quality_ = nullptr;
    QLabel* quality_labels_[2] = {};  // "Min", "Max"
    QCheckBox* UsePresetCB_ = nullptr;
    QComboBox* PresetList_ = nullptr;
    QLabel* LAMEQualParm_ = nullptr;
    QPushButton* Button3_ = nullptr;
    QCheckBox* cbHideLame_ = nullptr;
};
