/*
 * Joins a slider and a reset button to the Pitch stage it was given. A drag, StepSlider and the
 * reset button all end in MasterPitchSldrChange, which reads the pitch back from the slider, so
 * the stage gets what the slider really holds. Sideways places come from MasterPitchPnlLayout on
 * each resize.
 */
#include "mainwindow/visuals/MasterPitchPanel.h"

#include "mainwindow/visuals/VisualSlotRules.h"
#include "platform/audio/Pitch.h"

#include <QPushButton>

namespace {

constexpr int kPanelSize = 128;
constexpr int kSliderWidth = 24;
constexpr int kButtonWidth = 40;
constexpr int kButtonHeight = 18;

}  // namespace

MasterPitchPanel::MasterPitchPanel(Pitch& pitch, QWidget* parent)
    : SkinPanel(QStringLiteral("MasterPitchPnl"), parent), pitch_(pitch),
      slider_(new SkinBitmapSlider(QStringLiteral("MasterPitchSldr"), this)),
      reset_(new QPushButton(QStringLiteral("0"), this)) {
    reset_->setObjectName(QStringLiteral("RPCBtn"));
    // A click on the button leaves the keyboard focus where it was.
    reset_->setFocusPolicy(Qt::NoFocus);
    slider_->SetMax(2 * MasterPitchRange);
    slider_->SetPosition(SliderPositionOfPitch(0));
    slider_->setGeometry(0, 4, kSliderWidth, kPanelSize - kButtonHeight - 12);
    reset_->setGeometry(0, kPanelSize - kButtonHeight - 4, kButtonWidth, kButtonHeight);
    // Connected after the start position is set, so building the panel does not touch the pitch
    // stage.
    connect(slider_, &SkinBitmapSlider::Change, this, [this] { MasterPitchSldrChange(); });
    connect(slider_, &SkinBitmapSlider::MouseUp, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint, bool) {
                if (button == Qt::RightButton && !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier)) &&
                    NextVisual)
                    NextVisual();
            });
    connect(reset_, &QPushButton::clicked, this, [this] { RPCBtnClick(); });
    resize(kPanelSize, kPanelSize);
}

int MasterPitchPanel::SliderPitch() const { return PitchOfSliderPosition(slider_->Position()); }

// Smaller positions mean faster, hence the minus: 2 steps up from position p go to p - 2.
void MasterPitchPanel::StepSlider(int steps) {
    slider_->SetPosition(slider_->Position() - steps);
    MasterPitchSldrChange();
}

void MasterPitchPanel::MasterPitchSldrChange() { pitch_.SetPitch(SliderPitch()); }

void MasterPitchPanel::RPCBtnClick() {
    slider_->SetPosition(SliderPositionOfPitch(0));
    MasterPitchSldrChange();
}

void MasterPitchPanel::resizeEvent(QResizeEvent* event) {
    SkinPanel::resizeEvent(event);
    // Without a bitmap a picture width of 0 is passed, and the slider keeps its present width.
    // Tops and heights stay as the constructor set them.
    const PitchPanelPlaces places =
        MasterPitchPnlLayout(width(), slider_->Bitmap().isNull() ? 0 : slider_->Bitmap().width(), slider_->width(),
                             reset_->width());
    slider_->setGeometry(places.slider_left, slider_->y(), places.slider_width, slider_->height());
    reset_->move(places.button_left, reset_->y());
}
