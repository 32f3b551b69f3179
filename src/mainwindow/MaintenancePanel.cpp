/*
 * Places the panel's buttons in a grid of two columns and five rows, and opens and closes the
 * cover that lies over them. Each resize computes the places anew and touches the text size only
 * when its index changes. Opening hides the cover and starts a countdown; Tick, called once a
 * second, runs it down and closes the panel at 0. The open and close methods set cover, countdown
 * and open flag together, so go through them.
 */
#include "mainwindow/MaintenancePanel.h"

#include "library/ui/WidgetHelpers.h"
#include "mainwindow/AppEvents.h"

#include <QPushButton>
#include <QResizeEvent>

namespace {

// The order is the button index and so the place: index 3, WidthBtn, stands in the second row on
// the right.
const char* const kButtonNames[MaintButtonCount] = {
    "SettingsBtn",      "NextSkinBtn",   "AudioCapBtn",  "WidthBtn",    "MP3SearchBtn",
    "LoadDSPPluginBtn", "DBUtilityBtn", "Mp3ToWavBtn",  "EventLogBtn", "LaunchRipperBtn",
};

}  // namespace

MaintPanelLayout LayOutMaintButtons(int width, int height, int current_index) {
    MaintPanelLayout layout;
    // A panel of 202 x 152 gives rows of 150 / 5 = 30 and so index 7. Half the width is 100, and
    // button 3 gets left 102, top 32 and size 98 x 28. Rows under 2 or over 32 keep the current
    // index.
    const int row = (height - 2) / 5;
    if (row >= 2 && row <= 25)
        layout.font_index = 6;
    else if (row >= 26 && row <= 30)
        layout.font_index = 7;
    else if (row == 31 || row == 32)
        layout.font_index = 8;
    else
        layout.font_index = current_index;
    const int half = (width - 2) / 2;
    for (int i = 0; i < MaintButtonCount; ++i) {
        const int left = i % 2 == 0 ? 2 : half + 2;
        const int top = 2 + (i / 2) * row;
        layout.buttons[i] = QRect(left, top, half - 2, row - 2);
    }
    return layout;
}

MaintenancePanel::MaintenancePanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MaintBtnsPnl"));
    SetHelpContext(this, MaintPanelHelpContext);
    for (int i = 0; i < MaintButtonCount; ++i) {
        buttons_[i] = new QPushButton(this);
        buttons_[i]->setObjectName(QLatin1String(kButtonNames[i]));
        // The layout changes the text size only when it differs from this one.
        SetTextSize(buttons_[i], font_index_);
    }
    Button("LaunchRipperBtn")->setEnabled(false);
    SetCaptions();
}

QPushButton* MaintenancePanel::Button(const char* name) const {
    // A linear search for the exact name. SetCaptions uses the result untested, so each name there
    // must also stand in kButtonNames.
    for (QPushButton* button : buttons_) {
        if (button->objectName() == QLatin1String(name))
            return button;
    }
    return nullptr;
}

void MaintenancePanel::SetCaptions() {
    const auto set = [this](const char* name, const char* caption) {
        Button(name)->setText(QString::fromLatin1(caption));
    };
    set("WidthBtn", "Set Width\n(ctrl-W)");
    set("NextSkinBtn", "Load Next\nSkin (ctrl-S)");
    set("MP3SearchBtn", "Search for\nMusic Files");
    set("LoadDSPPluginBtn", "Load DSP\nPlugin");
    set("DBUtilityBtn", "Database\nUtilities");
    set("AudioCapBtn", "Copy Music\nCD to MP3");
    set("Mp3ToWavBtn", "MP3 to WAV\nConverter");
    set("EventLogBtn", "Event Log");
    set("SettingsBtn", "Settings");
    // The hints are made from the captions, so they are renewed after each change of these.
    ShowHints(hints_shown_);
}

void MaintenancePanel::ShowHints(bool shown) {
    hints_shown_ = shown;
    // text() gives a copy, so the line break is replaced in the hint only and the caption keeps
    // its two lines. An empty hint shows nothing.
    for (QPushButton* button : buttons_)
        button->setToolTip(shown ? button->text().replace(QLatin1Char('\n'), QLatin1Char(' ')) : QString());
}

void MaintenancePanel::OpenMaintPanelBtnClick() {
    // isVisible() is also false when a parent is hidden; that case and a null cover take the
    // closing branch.
    if (cover_ && cover_->isVisible())
        OpenMaintCover();
    else
        CloseMaintCover();
}

void MaintenancePanel::OpenMaintCover() {
    if (cover_)
        cover_->hide();
    countdown_ = MaintCoverSeconds;
    open_ = true;
}

void MaintenancePanel::CloseMaintCover() {
    countdown_ = 0;
    if (cover_) {
        cover_->show();
        // The cover must lie above the buttons, which show() alone does not ensure.
        cover_->raise();
    }
    open_ = false;
}

void MaintenancePanel::Tick(bool secondary_window_showing) {
    if (secondary_window_showing && open_) {
        countdown_ = MaintCoverSeconds;
        return;
    }
    // At 0 the first test fails, so a closed panel is not closed again and the count never goes
    // negative. From 15, the fifteenth tick closes.
    if (countdown_ > 0 && --countdown_ == 0)
        CloseMaintCover();
}

void MaintenancePanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const MaintPanelLayout layout = LayOutMaintButtons(width(), height(), font_index_);
    if (layout.font_index != font_index_) {
        font_index_ = layout.font_index;
        for (QPushButton* button : buttons_)
            SetTextSize(button, font_index_);
    }
    for (int i = 0; i < MaintButtonCount; ++i)
        buttons_[i]->setGeometry(layout.buttons[i]);
}
