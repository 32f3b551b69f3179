/*
 * Two panels: one shows the progress of a normalisation scan and hands clicks back to it, the
 * other edits the audio settings. In the second, a change by the user is written to the settings
 * at once and then passed to the matching action, if one is set. ShowSettings goes the opposite
 * way, from settings to controls, and showing_ keeps that from being taken for a change by the
 * user.
 */
#include "player/ui/NormInfoPanel.h"

#include "player/MainSettings.h"
#include "player/NormaliseScan.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>

NormInfoPanel::NormInfoPanel(NormaliseScan& scan, QWidget* parent) : QWidget(parent), scan_(scan) {
    setObjectName(QStringLiteral("NormInfoPnl"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Scanning :"), this), 0, 0);
    track_ = new QLabel(this);
    track_->setObjectName(QStringLiteral("NormInfoTrack"));
    // The track text has a row of its own and spans five columns, below the file count and the
    // time.
    grid->addWidget(track_, 1, 0, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("Files = "), this), 0, 1);
    files_ = new QLabel(this);
    files_->setObjectName(QStringLiteral("NormInfoFiles"));
    grid->addWidget(files_, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Time = "), this), 0, 3);
    time_ = new QLabel(this);
    time_->setObjectName(QStringLiteral("NormInfoTime"));
    grid->addWidget(time_, 0, 4);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("NormInfoCancelTBtn"));
    // A click on Cancel must not take the keyboard focus from the widget that has it.
    cancel_->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(cancel_, 0, 5);
    connect(cancel_, &QPushButton::clicked, this, [this] { scan_.NormInfoCancelTBtnClick(); });
    hide();
}

void NormInfoPanel::ShowInfo(const QString& track, int files, const QString& time) {
    // The track text's lines are separated by carriage returns.
    track_->setText(QString(track).replace(u'\r', u'\n'));
    files_->setText(QString::number(files));
    time_->setText(time);
    // HideInfo puts the panel behind its siblings, so it has to be raised again each time.
    raise();
    show();
}

void NormInfoPanel::HideInfo() {
    hide();
    lower();
}

// Releases on the text labels climb to the panel and count as clicks on it; the Cancel button
// keeps its own.
void NormInfoPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        scan_.NormInfoPnlClick();
    QWidget::mouseReleaseEvent(event);
}

ChainSettingsPanel::ChainSettingsPanel(MainSettings& settings, ChainSettingsActions actions, QWidget* parent)
    : QWidget(parent), settings_(settings), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("ChainSettingsPnl"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    pre_amp_ = new QSlider(Qt::Horizontal, this);
    pre_amp_->setObjectName(QStringLiteral("PreAmpVol"));
    pre_amp_->setRange(0, 32767);
    bypass_ = new QCheckBox(
        QStringLiteral("Bypass Equalizer and Pitch functions to reduce sound break-up on slower systems."), this);
    bypass_->setObjectName(QStringLiteral("BypassEqCB"));
    auto_norm_ = new QCheckBox(QStringLiteral("Enable normalization. Tracks will be normalized when played."), this);
    auto_norm_->setObjectName(QStringLiteral("EnAutoNorm"));
    interval_ = new QSlider(Qt::Horizontal, this);
    interval_->setObjectName(QStringLiteral("ScanIntervalSldr"));
    interval_->setRange(0, 100);
    scan_files_ = new QPushButton(QStringLiteral("Scan Files"), this);
    scan_files_->setObjectName(QStringLiteral("ScanFilesBtn"));
    for (QWidget* w : std::initializer_list<QWidget*>{pre_amp_, bypass_, auto_norm_, interval_, scan_files_})
        row->addWidget(w);
    // Comes after the ranges, because a slider limits its value to the range it has at that
    // moment.
    ShowSettings();
    connect(pre_amp_, &QSlider::valueChanged, this, [this](int v) {
        if (showing_)
            return;
        // Stored before the action runs: SetupNormVolume gets no argument, so the new value is
        // available to it only through the settings.
        settings_.Volume.PreAmpVolume = v;
        if (actions_.SetupNormVolume)
            actions_.SetupNormVolume();
    });
    // toggled also fires when the program sets the box, which is why the handler has to look at
    // showing_.
    connect(bypass_, &QCheckBox::toggled, this, [this](bool on) {
        if (showing_)
            return;
        settings_.Performance.BypassEq = on;
        if (actions_.SetBypass)
            actions_.SetBypass(on);
    });
    connect(auto_norm_, &QCheckBox::toggled, this, [this](bool on) {
        if (!showing_)
            settings_.Normalize.AutoNormalize = on;
    });
    connect(interval_, &QSlider::valueChanged, this, [this](int v) {
        if (!showing_)
            settings_.Normalize.ScanIntervalPos = v;
    });
    connect(scan_files_, &QPushButton::clicked, this, [this] {
        if (actions_.ScanFiles)
            actions_.ScanFiles();
    });
}

// The change signals are emitted inside setValue and setChecked, so the flag covers all of them.
// It also protects the settings from the sliders' limits: a PreAmpVolume of 40000 shows as 32767,
// but the stored 40000 stays as it is.
void ChainSettingsPanel::ShowSettings() {
    showing_ = true;
    pre_amp_->setValue(settings_.Volume.PreAmpVolume);
    bypass_->setChecked(settings_.Performance.BypassEq);
    auto_norm_->setChecked(settings_.Normalize.AutoNormalize);
    interval_->setValue(settings_.Normalize.ScanIntervalPos);
    showing_ = false;
}
