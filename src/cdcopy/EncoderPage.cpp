/*
 * Couples the encoder controls to an EncoderPageModel that holds the choices and to the window's
 * DAESettings. A user's change goes from the widget's signal to a setter of the model and then to
 * ShowModel, which writes the model back into the encoder controls, rebuilds the parameter string
 * and stores the settings. While that write-back runs, showing_ is true and the signals it raises
 * are ignored, as they are no user changes. The settings are held by reference and must outlive
 * the page. The hide box goes past the model and writes its setting directly.
 */
#include "cdcopy/EncoderPage.h"

#include "cdcopy/DAESettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

namespace {

// Hands the same pointer back, so that a widget can be made, named and assigned in one expression.
// The name is what findChild and style sheets look widgets up by.
template <typename T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// No layout manages these labels, so adjustSize gives them the size of their text. The parent owns
// the label.
QLabel* Label(QWidget* parent, const QString& text, QPoint at) {
    auto* label = new QLabel(text, parent);
    label->move(at);
    label->adjustSize();
    return label;
}

}  // namespace

// Being a child of page, this object is deleted with it, and the pointers to the controls are
// never deleted here.
EncoderPage::EncoderPage(QWidget* page, QWidget* copy_page, DAESettings& settings, const QString& encoder_ini)
    : QObject(page), settings_(settings), model_(EncoderIni::Read(encoder_ini)) {
    cbEnableEncoder_ = Named(new QCheckBox(QStringLiteral("Encode to MP3"), page), "cbEnableEncoder");
    cbEnableEncoder_->setGeometry(10, 10, 200, 20);
    // toggled also fires when ShowModel calls setChecked, hence the test of showing_ here and in
    // the handlers below.
    connect(cbEnableEncoder_, &QCheckBox::toggled, this, [this](bool on) {
        if (!showing_) {
            model_.SetEncoding(on);
            cbEnableEncoderClick();
        }
    });

    Label(page, QStringLiteral("Mode"), QPoint(10, 44));
    comboMode_ = Named(new QComboBox(page), "comboMode");
    comboMode_->setGeometry(110, 40, 150, 22);
    // The entries go in before the connect. Filling an empty box selects its first entry, and that
    // signal would otherwise set the model's mode to 0.
    comboMode_->addItems(ModeNames());
    connect(comboMode_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!showing_ && index >= 0) {
            // SetModeIndex is the one setter called here that takes the user's mode as it is. A
            // later change of type, rate or quality chooses the mode again, and ShowModel then
            // moves this box.
            model_.SetModeIndex(index);
            ShowModel();
        }
    });
    Label(page, QStringLiteral("Bitrate Type"), QPoint(10, 74));
    comboCAVbr_ = Named(new QComboBox(page), "comboCAVbr");
    comboCAVbr_->setGeometry(110, 70, 150, 22);
    comboCAVbr_->addItems(BitRateTypeNames());
    connect(comboCAVbr_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!showing_ && index >= 0) {
            // A new type also replaces the quality list, so the slider gets a new range and
            // position in the ShowModel that follows.
            model_.SetBitRateType(index);
            comboCAVbrChange();
        }
    });
    Label(page, QStringLiteral("MP3 Bitrate"), QPoint(10, 104));
    BitRate_ = Named(new QComboBox(page), "BitRate");
    BitRate_->setGeometry(110, 100, 150, 22);
    BitRate_->addItems(BitRateEntries());
    connect(BitRate_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!showing_ && index >= 0) {
            model_.SetBitRate(index);
            ShowModel();
        }
    });
    Label(page, QStringLiteral("MP3 Quality"), QPoint(10, 140));
    sldrMP3Quality_ = Named(new QSlider(Qt::Horizontal, page), "sldrMP3Quality");
    sldrMP3Quality_->setGeometry(110, 134, 200, 30);
    // Without focus the slider is left out of the tab order and takes no arrow keys; it is moved
    // with the mouse.
    sldrMP3Quality_->setFocusPolicy(Qt::NoFocus);
    sldrMP3Quality_->setTickPosition(QSlider::TicksBelow);
    sldrMP3Quality_->setTickInterval(1);
    connect(sldrMP3Quality_, &QSlider::valueChanged, this, [this](int position) {
        if (!showing_) {
            model_.SetQuality(position);
            ShowModel();
        }
    });
    quality_labels_[0] = Label(page, QStringLiteral("Min"), QPoint(110, 166));
    quality_labels_[1] = Label(page, QStringLiteral("Max"), QPoint(290, 166));

    UsePresetCB_ = Named(new QCheckBox(QStringLiteral("Use Presets"), page), "UsePresetCB");
    UsePresetCB_->setGeometry(340, 40, 200, 20);
    connect(UsePresetCB_, &QCheckBox::toggled, this, [this](bool on) {
        if (!showing_) {
            model_.SetUsePreset(on);
            UsePresetCBClick();
        }
    });
    Label(page, QStringLiteral("Presets"), QPoint(340, 74));
    PresetList_ = Named(new QComboBox(page), "PresetList");
    PresetList_->setGeometry(340, 90, 250, 22);
    PresetList_->addItems(model_.Ini().presets);
    connect(PresetList_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!showing_ && index >= 0) {
            model_.SetPreset(index);
            ShowModel();
        }
    });

    Label(page, QStringLiteral("LAME Parameter String"), QPoint(10, 200));
    LAMEQualParm_ = Named(new QLabel(page), "LAMEQualParm");
    LAMEQualParm_->setGeometry(10, 218, 580, 22);
    LAMEQualParm_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Button3_ = Named(new QPushButton(QStringLiteral("Set Defaults"), page), "Button3");
    Button3_->setGeometry(10, 260, 120, 24);
    connect(Button3_, &QPushButton::clicked, this, &EncoderPage::Button3Click);

    cbHideLame_ = Named(new QCheckBox(QStringLiteral("Hide LAME encoder while encoding"), copy_page), "cbHideLame");
    cbHideLame_->setGeometry(270, 394, 330, 20);
    // Set before the connect, so showing the stored value does not write it again.
    cbHideLame_->setChecked(settings_.HideLAME);
    connect(cbHideLame_, &QCheckBox::toggled, this, [this](bool on) { settings_.HideLAME = on; });

    // Apply must come before ShowModel. ShowModel ends by storing the model, so in the other order
    // the model's built-in defaults would overwrite the settings before they were read.
    model_.Apply(settings_);
    ShowModel();
}

bool EncoderPage::Encoding() const { return model_.Encoding(); }

bool EncoderPage::HideLame() const { return cbHideLame_->isChecked(); }

QString EncoderPage::LAMEQualParm() const { return LAMEQualParm_->text(); }

void EncoderPage::comboCAVbrChange() { ShowModel(); }

void EncoderPage::UsePresetCBClick() { ShowModel(); }

void EncoderPage::cbEnableEncoderClick() { ShowModel(); }

void EncoderPage::Button3Click() {
    model_.SetDefaults();
    ShowModel();
}

// The single way from model to controls, run after each change because one choice can move others:
// a bit rate picks the mode, a type resets the quality.
void EncoderPage::ShowModel() {
    showing_ = true;
    cbEnableEncoder_->setChecked(model_.Encoding());
    comboMode_->setCurrentIndex(model_.ModeIndex());
    comboCAVbr_->setCurrentIndex(model_.BitRateTypeIndex());
    BitRate_->setCurrentIndex(model_.BitRateIndex());
    const int positions = static_cast<int>(model_.Qualities().size());
    // The range is set before the value, since a slider cuts a value to its present range. With
    // the ten built-in VBR entries the range becomes 0 to 9 and position 5 is kept; under the 0 to
    // 1 of a two-entry list it would be cut to 1.
    sldrMP3Quality_->setRange(0, std::max(positions - 1, 0));
    sldrMP3Quality_->setValue(model_.QualityPosition());
    UsePresetCB_->setChecked(model_.UsePreset());
    // Index -1, the model's sign for an empty preset list, leaves the box without a selection.
    PresetList_->setCurrentIndex(model_.PresetIndex());
    const EncoderPageModel::Enabling enabled = model_.Enabled();
    UsePresetCB_->setEnabled(enabled.use_presets_box);
    for (QWidget* choice : {static_cast<QWidget*>(comboMode_), static_cast<QWidget*>(comboCAVbr_),
                            static_cast<QWidget*>(BitRate_), static_cast<QWidget*>(sldrMP3Quality_)})
        choice->setEnabled(enabled.choices);
    for (QLabel* label : quality_labels_)
        label->setEnabled(enabled.choices);
    PresetList_->setEnabled(enabled.preset_list);
    LAMEQualParm_->setText(model_.MakeLAMEParms());
    // Stored last and with showing_ still true, so the settings match what the controls and the
    // parameter string now show.
    model_.Store(settings_);
    showing_ = false;
}
