/*
 * Binds sliders and buttons to one AudioPresets object in both directions. A user's action arrives
 * as a Qt signal, or through eventFilter for the zero buttons, and is passed on as a call on
 * presets_. AudioPresets answers through the PresetView overrides, which read its positions and
 * set the widgets. showing_ keeps the two directions apart: while it is set, the valueChanged
 * handlers return without calling the presets. The widgets must exist before SetView is called,
 * because the overrides use their pointers unchecked.
 */
#include "player/ui/PresetPanel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// Names count from 1 with two digits while bands count from 0: stem PresetEq with band 0 gives
// PresetEq01Sldr, and band 9 gives PresetEq10Sldr.
QString BandName(const char* stem, int band) {
    return QString::fromLatin1(stem) + QStringLiteral("%1Sldr").arg(band + 1, 2, 10, QChar(u'0'));
}

}  // namespace

PresetPanel::PresetPanel(AudioPresets& presets, QWidget* parent) : QWidget(parent), presets_(presets) {
    setObjectName(QStringLiteral("PresetPnl"));
    // Building the sliders sets their ranges, which must not reach the presets.
    showing_ = true;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("ControlMessagePnl"));
    message_->hide();
    column->addWidget(message_);

    cover_ = MakeButton(QStringLiteral("PresetCoverPnl"), QString(), this);
    cover_->setText(QStringLiteral("Presets"));
    column->addWidget(cover_);
    connect(cover_, &QPushButton::clicked, this, [this] { presets_.PresetCoverPnlClick(); });

    controls_ = new QWidget(this);
    controls_->setObjectName(QStringLiteral("PresetControlsPnl"));
    auto* row = new QHBoxLayout(controls_);
    row->setContentsMargins(0, 0, 0, 0);
    auto* eq_panel = new QWidget(controls_);
    eq_panel->setObjectName(QStringLiteral("EqPresetPnl"));
    auto* eq_row = new QHBoxLayout(eq_panel);
    eq_row->setContentsMargins(0, 0, 0, 0);
    for (int band = 0; band < AudioPresets::kBands; ++band) {
        preset_bands_[size_t(band)] = MakeBandSlider(true, band, eq_panel);
        eq_row->addWidget(preset_bands_[size_t(band)]);
    }
    row->addWidget(eq_panel);
    pitch_ = MakeSlider(QStringLiteral("PitchSldr"), -AudioPresets::kPitchRange, AudioPresets::kPitchRange, controls_);
    // valueChanged fires for setValue as well as for the user, so without the showing_ test each
    // refresh of the display would be written back to the presets as a change.
    connect(pitch_, &QSlider::valueChanged, this, [this](int v) {
        if (!showing_)
            presets_.PitchSldrChange(v);
    });
    // sliderMoved comes only while the handle is held down, so it needs no showing_ test. The
    // release ends the tracking through SldrTrackEnd, which the pitch, volume and band sliders
    // share.
    connect(pitch_, &QSlider::sliderMoved, this, [this](int v) { presets_.PitchSldrTrack(v); });
    connect(pitch_, &QSlider::sliderReleased, this, [this] { presets_.SldrTrackEnd(); });
    row->addWidget(pitch_);
    volume_ = MakeSlider(QStringLiteral("PresetVolSldr"), AudioPresets::kMinVolume, AudioPresets::kMaxVolume, controls_);
    connect(volume_, &QSlider::valueChanged, this, [this](int v) {
        if (!showing_)
            presets_.PresetVolSldrChange(v);
    });
    connect(volume_, &QSlider::sliderMoved, this, [this](int v) { presets_.PresetVolSldrTrack(v); });
    connect(volume_, &QSlider::sliderReleased, this, [this] { presets_.SldrTrackEnd(); });
    row->addWidget(volume_);

    auto* buttons = new QVBoxLayout;
    clear_eq_ = MakeButton(QStringLiteral("ClearPresetEqBtn"), QStringLiteral("0 EQ"), controls_);
    zero_pitch_ = MakeButton(QStringLiteral("ZeroPresetPitchBtn"), QStringLiteral("0 Pitch"), controls_);
    zero_volume_ = MakeButton(QStringLiteral("ZeroPresetVolBtn"), QStringLiteral("0 Vol"), controls_);
    save_ = MakeButton(QStringLiteral("SaveTrackAudioSettingsBtn"), QStringLiteral("Save"), controls_);
    set_track_ends_ = MakeButton(QStringLiteral("SetTrackEndsBtn"), QStringLiteral("Ends"), controls_);
    for (QPushButton* b : {clear_eq_, zero_pitch_, zero_volume_, save_, set_track_ends_})
        buttons->addWidget(b);
    // The save button reports three stages. On an ordinary click Qt emits pressed, released and
    // then clicked, so the mouse-up call reaches the presets before the click call. Dragging off
    // the button before letting go gives a release without a click.
    connect(save_, &QPushButton::pressed, this, [this] { presets_.SaveTrackAudioSettingsBtnMouseDown(); });
    connect(save_, &QPushButton::released, this, [this] { presets_.SaveTrackAudioSettingsBtnMouseUp(); });
    connect(save_, &QPushButton::clicked, this, [this] { presets_.SaveTrackAudioSettingsBtnClick(); });
    row->addLayout(buttons);
    column->addWidget(controls_);
    // The controls start closed; ShowPresetCover opens and closes them.
    controls_->hide();

    // The master equaliser is a visual of its own: the window puts it into a visual slot.
    master_panel_ = new QWidget(this);
    master_panel_->setObjectName(QStringLiteral("MasterEqPnl"));
    auto* master_column = new QVBoxLayout(master_panel_);
    master_column->setContentsMargins(2, 2, 2, 2);
    master_column->setSpacing(2);
    auto* master_row = new QHBoxLayout;
    master_row->setContentsMargins(0, 0, 0, 0);
    master_row->setSpacing(1);
    master_column->addLayout(master_row);
    for (int band = 0; band < AudioPresets::kBands; ++band) {
        master_bands_[size_t(band)] = MakeBandSlider(false, band, master_panel_);
        master_row->addWidget(master_bands_[size_t(band)]);
    }
    reset_master_ = MakeButton(QStringLiteral("ResetMasterEqBtn"), QStringLiteral("0"), master_panel_);
    reset_master_->setFixedWidth(14);
    connect(reset_master_, &QPushButton::clicked, this, [this] { presets_.ResetMasterEqBtnClick(); });
    master_row->addWidget(reset_master_);
    master_panel_->hide();

    // These three buttons have no clicked handler. QPushButton emits clicked for the left mouse
    // button only, and they also answer the right one, so eventFilter watches their releases
    // instead.
    for (QPushButton* b : {clear_eq_, zero_pitch_, zero_volume_})
        b->installEventFilter(this);
    showing_ = false;
    // From here on the presets can call back into this panel. showing_ is cleared first because
    // the two position methods below set and clear it themselves.
    presets_.SetView(this);
    ShowPresetPositions();
    ShowMasterPositions();
    SetSaveButtonColour(PresetsSavedColour);
}

QSlider* PresetPanel::MakeSlider(const QString& name, int min, int max, QWidget* parent) {
    auto* slider = new QSlider(Qt::Vertical, parent);
    slider->setObjectName(name);
    slider->setRange(min, max);
    return slider;
}

// Makes one band slider and wires it by value: preset and band are copied into the handlers, so
// one function serves both curves. The range is symmetric, which puts the flat position 0 in the
// middle.
QSlider* PresetPanel::MakeBandSlider(bool preset, int band, QWidget* parent) {
    QSlider* slider = MakeSlider(BandName(preset ? "PresetEq" : "MasterEq", band), -AudioPresets::kBandRange,
                                 AudioPresets::kBandRange, parent);
    // The tag holds the band index from 0, one less than the number in the object name.
    slider->setProperty("Tag", band);
    connect(slider, &QSlider::valueChanged, this, [this, preset, band](int v) {
        if (showing_)
            return;
        if (preset)
            presets_.PresetEqSldrChange(band, v);
        else
            presets_.MasterEqSldrChange(band, v);
    });
    connect(slider, &QSlider::sliderMoved, this, [this, preset, band](int v) { presets_.BandSldrTrack(preset, band, v); });
    connect(slider, &QSlider::sliderReleased, this, [this] { presets_.SldrTrackEnd(); });
    return slider;
}

QPushButton* PresetPanel::MakeButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // A click on a button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Handles mouse releases on the zero buttons and hands every event on to the base class, so the
// button still sees its release and can spring back. A right release, or any release with Shift
// held, counts as alternate: left alone passes false, Shift with left passes true.
bool PresetPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const bool alternate = mouse->button() == Qt::RightButton || mouse->modifiers().testFlag(Qt::ShiftModifier);
    if (watched == clear_eq_)
        presets_.ClearPresetEqBtnMouseUp(alternate);
    else if (watched == zero_pitch_)
        presets_.ZeroPresetPitchBtnMouseUp(alternate);
    else if (watched == zero_volume_)
        presets_.ZeroPresetVolBtnMouseUp(alternate);
    return QWidget::eventFilter(watched, event);
}

// Copies the track's band, pitch and volume positions from the presets to the sliders. The master
// curve has its own method, so a change to one set leaves the other set's sliders alone.
void PresetPanel::ShowPresetPositions() {
    showing_ = true;
    for (int band = 0; band < AudioPresets::kBands; ++band)
        preset_bands_[size_t(band)]->setValue(presets_.PresetBand(band));
    pitch_->setValue(presets_.PitchPosition());
    volume_->setValue(presets_.VolumePosition());
    showing_ = false;
}

void PresetPanel::ShowMasterPositions() {
    showing_ = true;
    for (int band = 0; band < AudioPresets::kBands; ++band)
        master_bands_[size_t(band)]->setValue(presets_.MasterBand(band));
    showing_ = false;
}

void PresetPanel::ShowControlMessage(const QString& text) {
    message_->setText(text);
    message_->show();
    // Raised above its sibling widgets when shown, and lowered again in HideControlMessage.
    message_->raise();
}

void PresetPanel::HideControlMessage() {
    message_->hide();
    message_->lower();
}

void PresetPanel::SetSaveButtonColour(QRgb colour) {
    // Starts from the button's present palette so that only the text colour changes.
    QPalette palette = save_->palette();
    palette.setColor(QPalette::ButtonText, QColor::fromRgb(colour));
    save_->setPalette(palette);
}

// The cover button stays visible in both states, since it is also the way to close the controls.
// The master panel is not a child of controls_ and is not affected.
void PresetPanel::ShowPresetCover(bool open) {
    cover_->setText(open ? QStringLiteral(" >") : QStringLiteral("Presets"));
    controls_->setVisible(open);
}
