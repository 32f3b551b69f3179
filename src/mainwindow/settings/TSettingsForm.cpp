/*
 * Builds the tabbed settings dialog and reports what the user does through callbacks, without
 * reading or storing a setting itself. The constructor makes the pages from one table and fills
 * them by fixed index, then connects the buttons and the tab change. Showing runs OnFirstShow once
 * and then OnPageShown, while the Close button, Escape and the window's own close all end in
 * CloseSettingsBtnClick, which hides the window. The colour editor's rows are added later by
 * BuildColourRows; after that SelectSwatch and ShowSwatches keep the rows, the stored colours and
 * the ColorPick button in step through colour_rows_ and selected_swatch_.
 */
#include "mainwindow/settings/TSettingsForm.h"

#include "library/ui/WidgetHelpers.h"
#include "mainwindow/keys/PlayerKeys.h"
#include "mainwindow/settings/SettingsRules.h"
#include "mainwindow/skin/ColourEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace {

struct PageInfo {
    const char* caption;
    int help;
};
// The order here is the page index everywhere: the constructor's page(n) and forms[n], HelpTopic
// and the number handed to OnPageShown. A page put in the middle shifts the later ones, so the
// constructor's indices must move with it. Pages 2, 6 and 8 get an empty form layout and no
// controls from the constructor.
constexpr PageInfo Pages[] = {
    {"Sound Cards", 7050},     {"Audio Levels", 7100},      {"Auto Normalizer", 7150},
    {"Crossfader", 7160},      {"Performance", 7200},       {"Screen Control", 7250},
    {"Enable / Disable", 7300}, {"Colors && Text Size", 7350}, {"Skins", 7400},
    {"Cache Settings", 7450},  {"Offline Tracks", 7500},    {"Remote Operation", 7550},
    {"Tooltips - Hints", 7650}, {"Plugins", 7750},
};

constexpr int kColourRowWidth = 260;
constexpr int kColourRowHeight = 25;
// The selected row in clGray, the others in the button face colour.
const QColor kSelectedRow(128, 128, 128);
QColor ButtonFace() { return QApplication::palette().color(QPalette::Button); }

// A panel whose click is its action.
class ClickPanel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> Clicked;

protected:
    // The handled press stays accepted, so a click on a swatch does not travel on to the row it
    // sits in and the action runs once. Other buttons, or a panel without an action, get the
    // label's usual treatment.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && Clicked)
            Clicked();
        else
            QLabel::mousePressEvent(event);
    }
};

// Changes the background role alone and keeps the rest of the palette. Without the auto-fill flag
// a label would not paint that background at all.
void Fill(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// Hands back the same pointer with its own type, so a control can be made, named and assigned to
// its member in one expression. The name is what findChild looks for.
template <class W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QSlider* Slider(QWidget* page, const char* name, int top) {
    auto* slider = Named(new QSlider(Qt::Horizontal, page), name);
    slider->setRange(0, top);
    return slider;
}

// Until a Step function is set, the box's arrows move by one.
StepBox* NumberBox(QWidget* page, const char* name, int minimum, int maximum) {
    auto* box = Named(new StepBox(page), name);
    box->setRange(minimum, maximum);
    return box;
}

// A row of the form: the caption naming a number box, then the box with the control that
// goes with it (its button, or the value it shows).
void AddCaptionedRow(QFormLayout* form, const QString& caption, QSpinBox* box, QWidget* beside) {
    auto* row = new QWidget(box->parentWidget());
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    box->setParent(row);
    beside->setParent(row);
    line->addWidget(box);
    line->addWidget(beside, 1);
    // The label is made by hand because the form would otherwise tie the caption to the container
    // widget; the buddy has to be the number box itself.
    auto* label = new QLabel(caption, form->parentWidget());
    label->setBuddy(box);
    form->addRow(label, row);
}

// Entries read 1 to top, so the size is the list index plus one.
QComboBox* SizeList(QWidget* page, const char* name, int top) {
    auto* list = Named(new QComboBox(page), name);
    for (int i = 1; i <= top; ++i)
        list->addItem(QString::number(i));
    return list;
}

}  // namespace

// Larger jumps, such as the ten steps of Page Up, are broken into single clicks, so Step sees just
// +1 or -1 and an uneven scale is walked value by value. setValue holds each result within the
// range. Stepped comes once at the end, even if the value did not move; typing does not pass
// through here, which is how the two are told apart.
void StepBox::stepBy(int steps) {
    for (int i = 0; i < std::abs(steps); ++i)
        setValue(Step ? Step(value(), steps > 0 ? 1 : -1) : value() + (steps > 0 ? 1 : -1));
    if (Stepped)
        Stepped(value());
}

QValidator::State StepBox::validate(QString& input, int& pos) const {
    const QValidator::State state = QSpinBox::validate(input, pos);
    if (state != QValidator::Invalid)
        return state;
    // Any run of digits may be typed; leaving the box settles it.
    const QString text = input.trimmed();
    // With a range of 2 to 32 the base class refuses "100" outright; calling it intermediate lets
    // the keystroke stand until fixup corrects it. Nine digits are the limit, which still fits an
    // int.
    if (!text.isEmpty() && text.size() <= 9 &&
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
        return QValidator::Intermediate;
    return QValidator::Invalid;
}

// Qt calls this when editing ends on a text that is not acceptable. In a box of 2 to 32, "100"
// becomes 32, "1" becomes 2 and an empty text becomes 2. The result must lie in the range, or Qt
// would drop it and go back to the previous value.
void StepBox::fixup(QString& input) const {
    bool number = false;
    const qlonglong typed = input.trimmed().toLongLong(&number);
    const int value = number ? int(std::clamp<qlonglong>(typed, minimum(), maximum())) : minimum();
    input = QString::number(value);
}

TSettingsForm::TSettingsForm(PlayerKeys& keys, QWidget* parent) : QDialog(parent), keys_(keys) {
    setObjectName(QStringLiteral("SettingsForm"));
    setWindowTitle(QStringLiteral("Velorand Settings (Alt-Ctrl-Shift-Z)"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    // A pixel size, unlike a point size, does not change with the screen's dots per inch.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    setFont(font);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    SettingsTS = Named(new QTabWidget(this), "SettingsTS");
    // Each tab as wide as its caption; the ones beyond the window's width scroll in.
    SettingsTS->setElideMode(Qt::ElideNone);
    SettingsTS->setUsesScrollButtons(true);
    column->addWidget(SettingsTS);
    // Runs parallel to Pages: forms[i] is the layout of page(i).
    std::vector<QFormLayout*> forms;
    for (const PageInfo& info : Pages) {
        auto* page = new QWidget(SettingsTS);
        forms.push_back(new QFormLayout(page));
        // The doubled "&" shows as one.
        SettingsTS->addTab(page, QString::fromLatin1(info.caption));
    }
    auto page = [this](int i) { return SettingsTS->widget(i); };

    SoundDevices = Named(new QComboBox(page(0)), "SoundDevices");
    SoundMixers = Named(new QComboBox(page(0)), "SoundMixers");
    forms[0]->addRow(QStringLiteral("Selected Sound Card Driver:"), SoundDevices);
    forms[0]->addRow(QStringLiteral("Selected Sound Card Mixer:"), SoundMixers);

    SetMasterBtn = Named(new QPushButton(QStringLiteral("Set"), page(1)), "SetMasterBtn");
    DisableMVSetupCB = Named(new QCheckBox(QStringLiteral("Don't set Windows Master Volume on start up."), page(1)),
                             "DisableMVSetupCB");
    forms[1]->addRow(SetMasterBtn);
    forms[1]->addRow(DisableMVSetupCB);

    // Just the ranges are set here. The bond that keeps the fade-out within the lead time lives in
    // BeforeEndMoved and FadeOutMoved and has to be applied when a slider moves.
    BeforeEndSldr = Slider(page(3), "BeforeEndSldr", 15000);
    XFadeOutSldr = Slider(page(3), "XFadeOutSldr", 5000);
    XFadeInSldr = Slider(page(3), "XFadeInSldr", 5000);
    DisableFadeOutCB = Named(new QCheckBox(QStringLiteral("Disable fade out when Stop Button is pressed."), page(3)),
                             "DisableFadeOutCB");
    forms[3]->addRow(QStringLiteral("Seconds before track end to start crossfade."), BeforeEndSldr);
    forms[3]->addRow(QStringLiteral("Old track fade out seconds."), XFadeOutSldr);
    forms[3]->addRow(QStringLiteral("New track fade in seconds."), XFadeInSldr);
    forms[3]->addRow(DisableFadeOutCB);

    const char* priorities[] = {"Highest", "High", "Normal"};
    // Radio buttons with the same parent exclude one another, so the page as parent makes these
    // three a group apart from the screen types on page 5. The array index follows the captions: 0
    // is Highest, 2 is Normal.
    for (int i = 0; i < 3; ++i) {
        PriorityBtn[i] = new QRadioButton(QLatin1String(priorities[i]), page(4));
        forms[4]->addRow(PriorityBtn[i]);
    }
    WOBufferSize = NumberBox(page(4), "WOBufferSize", 2, 32);
    // Goes from kilobytes to a step number and back: 12 KB is step 4, one click up is step 5,
    // which is 16 KB. The clamp keeps the array index valid at both ends, so 32 KB stays 32 on a
    // further click up.
    WOBufferSize->Step = [](int kb, int steps) {
        const int step = std::clamp(BufferStepOf(kb) + steps, 1, int(BufferStepKilobytes.size()));
        return BufferStepKilobytes[std::size_t(step - 1)];
    };
    SetBufferBtn = Named(new QPushButton(QStringLiteral("Set Buffer"), page(4)), "SetBufferBtn");
    AddCaptionedRow(forms[4], QStringLiteral("Buffer size (KB)"), WOBufferSize, SetBufferBtn);

    const char* types[] = {"Blank Screen", "CD Promo", "CD Cover", "Visualizer Plugin"};
    for (int i = 0; i < 4; ++i) {
        SSTypeBtn[i] = new QRadioButton(QLatin1String(types[i]), page(5));
        forms[5]->addRow(SSTypeBtn[i]);
    }
    SSTypeBtn[3]->setChecked(true);
    DisableSSCB = Named(new QCheckBox(QStringLiteral("Disable Normal Windows Screen Saver."), page(5)), "DisableSSCB");
    DisablePMCB =
        Named(new QCheckBox(QStringLiteral("Disable Windows Screen Power Management."), page(5)), "DisablePMCB");
    SSEnabled = Named(new QCheckBox(QStringLiteral("Screen saver after seconds:"), page(5)), "SSEnabled");
    ScreenSaveSeconds = NumberBox(page(5), "ScreenSaveSeconds", 5, 9999);
    BTFCB = Named(new QCheckBox(QStringLiteral("Bring to front after seconds:"), page(5)), "BTFCB");
    BTFSeconds = NumberBox(page(5), "BTFSeconds", 10, 9999);
    forms[5]->addRow(DisableSSCB);
    forms[5]->addRow(DisablePMCB);
    // The check box takes the place of the row's caption, with the seconds it governs beside it.
    forms[5]->addRow(SSEnabled, ScreenSaveSeconds);
    forms[5]->addRow(BTFCB, BTFSeconds);

    PlayerTextSizeCb = SizeList(page(7), "PlayerTextSizeCb", 4);
    ListTextSizeCb = SizeList(page(7), "ListTextSizeCb", 5);
    ListIconSizeCB = SizeList(page(7), "ListIconSizeCB", 3);
    ColourSaveBtn = Named(new QPushButton(QStringLiteral("Save"), page(7)), "ColourSaveBtn");
    ColourResetBtn = Named(new QPushButton(QStringLiteral("Reset"), page(7)), "ColourResetBtn");
    ColourOriginalBtn = Named(new QPushButton(QStringLiteral("Original"), page(7)), "ColourOriginalBtn");
    // The rows of the colour editor come the first time the window shows.
    ColorsSB = Named(new QScrollArea(page(7)), "ColorsSB");
    ColorsSB->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ColorsSB->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Made without a parent because setWidget hands it to the scroll area, which then owns it. Its
    // height stays 0 until BuildColourRows knows the number of rows.
    MasterColorPnl = Named(new QWidget, "MasterColorPnl");
    MasterColorPnl->resize(kColourRowWidth, 0);
    ColorsSB->setWidget(MasterColorPnl);
    // Room for a full row, the vertical bar and the frame on both sides. The horizontal bar is
    // switched off, so a narrower area would cut off the rows' right edge with no way to scroll to
    // it.
    ColorsSB->setFixedWidth(kColourRowWidth + ColorsSB->verticalScrollBar()->sizeHint().width() +
                            2 * ColorsSB->frameWidth());
    ColorPick = Named(new QPushButton(QStringLiteral("&More .."), page(7)), "ColorPick");
    auto* colour_side = new QVBoxLayout;
    colour_side->addWidget(ColorPick);
    auto* sizes = new QFormLayout;
    sizes->addRow(QStringLiteral("Player text size"), PlayerTextSizeCb);
    sizes->addRow(QStringLiteral("List text size"), ListTextSizeCb);
    sizes->addRow(QStringLiteral("List icon size"), ListIconSizeCB);
    colour_side->addLayout(sizes);
    colour_side->addStretch(1);
    for (QPushButton* b : {ColourSaveBtn, ColourResetBtn, ColourOriginalBtn})
        colour_side->addWidget(b);
    auto* colour_page = new QHBoxLayout;
    colour_page->addWidget(ColorsSB);
    colour_page->addLayout(colour_side);
    forms[7]->addRow(colour_page);

    CacheRCb = Named(new QCheckBox(QStringLiteral("On Removable Media"), page(9)), "CacheRCb");
    CacheNCb = Named(new QCheckBox(QStringLiteral("On Network Drives"), page(9)), "CacheNCb");
    PreCacheCB = Named(new QCheckBox(QStringLiteral("Look-ahead && pre-cache Playlist"), page(9)), "PreCacheCB");
    SyncCacheCb = Named(new QCheckBox(QStringLiteral("Synchronize Cache Folder and DB on Velorand Startup"), page(9)),
                        "SyncCacheCb");
    CacheDrives = Named(new QComboBox(page(9)), "CacheDrives");
    // Shares its limits with CacheSizeEditValue, so a figure from there fits the box unchanged.
    CacheSizeEdit = NumberBox(page(9), "CacheSizeEdit", CacheSizeMinMb, CacheSizeMaxMb);
    SetupCacheBtn = Named(new QPushButton(QStringLiteral("Setup Cache"), page(9)), "SetupCacheBtn");
    SyncNowBtn = Named(new QPushButton(QStringLiteral("Sync Now"), page(9)), "SyncNowBtn");
    DriveFreePnl = Named(new QLabel(page(9)), "DriveFreePnl");
    CachePathPnl = Named(new QLabel(page(9)), "CachePathPnl");
    CacheUsedPnl = Named(new QLabel(page(9)), "CacheUsedPnl");
    for (QCheckBox* b : {CacheRCb, CacheNCb, PreCacheCB, SyncCacheCb})
        forms[9]->addRow(b);
    forms[9]->addRow(CacheDrives, DriveFreePnl);
    forms[9]->addRow(QStringLiteral("Cache size (MB)"), CacheSizeEdit);
    forms[9]->addRow(SetupCacheBtn, SyncNowBtn);
    forms[9]->addRow(QStringLiteral("Cache folder"), CachePathPnl);
    forms[9]->addRow(QStringLiteral("Space used (MB)"), CacheUsedPnl);

    DriveListBox = Named(new QListWidget(page(10)), "DriveListBox");
    PollCDROMsCB = Named(new QCheckBox(QStringLiteral("Check removable media drives every 5 seconds."), page(10)),
                         "PollCDROMsCB");
    // Holds the arrows' position, 0 to 122, and not the seconds; OfflineWaitShown and
    // OfflineWaitPosition convert between them. The object names differ from the members: this box
    // is "UpDown1", while "WaitForTrack" is the name of the label beside it, so a search by name
    // finds the label.
    WaitForTrack = NumberBox(page(10), "UpDown1", 0, OfflineWaitTopPosition);
    // Only the direction counts. The size of the move depends on the position: from 55 up to 60,
    // then from 60 up to 70.
    WaitForTrack->Step = [](int position, int steps) { return OfflineWaitStep(position, steps > 0); };
    WaitForTrackText = Named(new QLabel(page(10)), "WaitForTrack");
    forms[10]->addRow(DriveListBox);
    forms[10]->addRow(PollCDROMsCB);
    AddCaptionedRow(forms[10], QStringLiteral("Wait for an offline track (sec.)"), WaitForTrack, WaitForTrackText);

    // In tenths of a second, so the range runs from 0.1 to 5 seconds.
    CmdInterval = NumberBox(page(11), "CmdInterval", 1, 50);
    EnableRemoteCmd = Named(new QCheckBox(QStringLiteral("Enable remote PC operation. "), page(11)), "EnableRemoteCmd");
    forms[11]->addRow(QStringLiteral("Command check interval (1/10 sec.)"), CmdInterval);
    forms[11]->addRow(EnableRemoteCmd);

    // Ticking one box does not touch the other here; HintsChanged works out the pair, and its
    // result has to be put back into both.
    ShowHintsCB = Named(new QCheckBox(QStringLiteral("Show tool tips"), page(12)), "ShowHintsCB");
    ShowListHintsCB = Named(new QCheckBox(QStringLiteral("Show list tool tips"), page(12)), "ShowListHintsCB");
    ResetDialogsBtn = Named(new QPushButton(QStringLiteral("Reset"), page(12)), "ResetDialogsBtn");
    forms[12]->addRow(ShowHintsCB);
    forms[12]->addRow(ShowListHintsCB);
    forms[12]->addRow(QStringLiteral("Re-enable bypassed dialog messages."), ResetDialogsBtn);

    VISName = Named(new QLabel(page(13)), "VISName");
    DSPName = Named(new QLabel(page(13)), "DSPName");
    AlwaysLoadVISCB = Named(new QCheckBox(QStringLiteral("Always load plugin on Velorand startup."), page(13)),
                            "AlwaysLoadVISCB");
    AlwaysLoadDSPCB = Named(new QCheckBox(QStringLiteral("Always load plugin on Velorand startup."), page(13)),
                            "AlwaysLoadDSPCB");
    VISGainSldr = Slider(page(13), "VISGainSldr", 32767);
    forms[13]->addRow(VISName, AlwaysLoadVISCB);
    forms[13]->addRow(DSPName, AlwaysLoadDSPCB);
    forms[13]->addRow(QStringLiteral("VIS sound level sensitivity."), VISGainSldr);

    auto* buttons = new QHBoxLayout;
    DefaultBtn = Named(new QPushButton(QStringLiteral("Set Page Defaults"), this), "DefaultBtn");
    CloseSettingsBtn = Named(new QPushButton(QStringLiteral("Close"), this), "CloseSettingsBtn");
    buttons->addWidget(DefaultBtn);
    buttons->addStretch();
    buttons->addWidget(CloseSettingsBtn);
    column->addLayout(buttons);
    // The added 8 equals the column's margins of 4 on either side.
    FitWindow(*this, QSize(513 + 8, 320 + 8));

    connect(CloseSettingsBtn, &QPushButton::clicked, this, [this] { CloseSettingsBtnClick(); });
    // The callback is looked up at the click, so it may be set or replaced after construction.
    connect(DefaultBtn, &QPushButton::clicked, this, [this] {
        if (OnPageDefaults)
            OnPageDefaults(SettingsTS->currentIndex());
    });
    connect(SettingsTS, &QTabWidget::currentChanged, this, [this](int index) {
        if (QWidget* active = SettingsTS->widget(index))
            active->setFocus();
        // While the window is hidden a page change is not reported, because showEvent reports the
        // current page anyway. Without this test, picking a page and then showing the window would
        // report it twice.
        if (OnPageShown && isVisible())
            OnPageShown(index);
    });
    SettingsTS->setCurrentIndex(0);
}

// Compares with the tab's raw text, so a caption holding an ampersand must be passed with it
// doubled, as in "Colors && Text Size".
int TSettingsForm::PageIndex(const QString& caption) const {
    for (int i = 0; i < SettingsTS->count(); ++i)
        if (SettingsTS->tabText(i) == caption)
            return i;
    return -1;
}

// Null when the index is out of range, which includes the -1 of PageIndex.
QWidget* TSettingsForm::Page(int index) const { return SettingsTS->widget(index); }

// Answers 0 for an index outside the table.
int TSettingsForm::HelpTopic(int index) {
    return index >= 0 && index < int(std::size(Pages)) ? Pages[index].help : 0;
}

// OnClose runs before the hide, so it still finds the window and its controls on screen. The
// window object lives on and can be shown again with its controls as they were.
void TSettingsForm::CloseSettingsBtnClick() {
    if (OnClose)
        OnClose();
    hide();
}

// A second call changes nothing, not even the colours; ShowSwatches is the way to update them. An
// empty list leaves the editor unbuilt, so a later call can still fill it.
void TSettingsForm::BuildColourRows(const std::vector<ColourEditorRow>& rows) {
    if (ColourRowsBuilt())
        return;
    for (const ColourEditorRow& line : rows) {
        const int index = int(colour_rows_.size());
        auto* row = new ClickPanel(line.caption, MasterColorPnl);
        // Rows are placed by hand without a layout: row 3 starts at 3 * 25 = 75.
        row->setGeometry(0, kColourRowHeight * index, kColourRowWidth, kColourRowHeight);
        row->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        row->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        row->setFocusPolicy(Qt::TabFocus);
        Fill(row, ButtonFace());
        auto* swatch = new ClickPanel(row);
        // Left edge at 260 - 32 - 35 = 193, which leaves 32 pixels free on the right.
        swatch->setGeometry(kColourRowWidth - 32 - 35, 5, 35, 16);
        swatch->setFrameStyle(QFrame::Panel | QFrame::Raised);
        swatch->setCursor(Qt::PointingHandCursor);
        // The index is captured by value and stays right because rows are not removed or
        // reordered. A click just reports it; the selection moves when SelectSwatch is called.
        row->Clicked = swatch->Clicked = [this, index] {
            if (OnSwatchClick)
                OnSwatchClick(index);
        };
        colour_rows_.push_back({row, swatch, line.colour});
        // A child added to a parent that is already visible stays hidden until it is shown. The
        // swatch, made before this, appears with its row.
        row->show();
    }
    // The scroll area leaves its widget's size alone by default, so the panel must be given its
    // full height for the rows to be reachable: 12 rows need 300 pixels.
    MasterColorPnl->resize(kColourRowWidth, kColourRowHeight * int(colour_rows_.size()));
    ShowSwatches(rows);
    if (!colour_rows_.empty())
        SelectSwatch(0);
}

// An index out of range leaves the selection as it was. The old row is repainted before the new
// one, so selecting the same row again still ends in grey.
void TSettingsForm::SelectSwatch(int row) {
    if (row < 0 || row >= ColourRowCount())
        return;
    if (selected_swatch_ >= 0 && selected_swatch_ < ColourRowCount())
        Fill(colour_rows_[size_t(selected_swatch_)].row, ButtonFace());
    selected_swatch_ = row;
    Fill(colour_rows_[size_t(row)].row, kSelectedRow);
    // Margins of 0 scroll no further than needed to bring the row into view.
    ColorsSB->ensureWidgetVisible(colour_rows_[size_t(row)].row, 0, 0);
    ShowPickColour();
}

// Stops at the shorter of the two lists, so surplus entries are ignored and rows without an entry
// keep their colour. The colour is also stored, since ShowPickColour reads it from there, and is
// converted by ColourToRgb just for painting.
void TSettingsForm::ShowSwatches(const std::vector<ColourEditorRow>& rows) {
    for (size_t i = 0; i < colour_rows_.size() && i < rows.size(); ++i) {
        colour_rows_[i].colour = rows[i].colour;
        Fill(colour_rows_[i].swatch, QColor::fromRgb(ColourToRgb(rows[i].colour)));
    }
    ShowPickColour();
}

// Does nothing before the first selection; BuildColourRows runs into this case when it paints the
// swatches before choosing row 0.
void TSettingsForm::ShowPickColour() {
    if (selected_swatch_ < 0 || selected_swatch_ >= ColourRowCount())
        return;
    QPalette palette = ColorPick->palette();
    palette.setColor(QPalette::Button, QColor::fromRgb(ColourToRgb(colour_rows_[size_t(selected_swatch_)].colour)));
    ColorPick->setPalette(palette);
}

// Null for a row that does not exist, so callers must check.
QWidget* TSettingsForm::ColourRow(int row) const {
    return row >= 0 && row < ColourRowCount() ? colour_rows_[size_t(row)].row : nullptr;
}

QWidget* TSettingsForm::Swatch(int row) const {
    return row >= 0 && row < ColourRowCount() ? colour_rows_[size_t(row)].swatch : nullptr;
}

// Keys arrive here when the focused control has not used them, and the order of the tests matters.
// Escape comes first, so neither the player's keys nor QDialog's own reject gets it and OnClose is
// not bypassed. PlayerKeyDown then has its turn, and a true result ends the matter.
void TSettingsForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        CloseSettingsBtnClick();
        return;
    }
    if (keys_.PlayerKeyDown(event->key(), event->modifiers()))
        return;
    // Pressing Ctrl by itself already satisfies this, since Qt counts the key in its own
    // modifiers. Number boxes and lists keep their focus.
    if ((event->modifiers() & Qt::ControlModifier) && focusWidget()) {
        // Ctrl on a button or box takes the focus from it.
        if (qobject_cast<QPushButton*>(focusWidget()) || qobject_cast<QRadioButton*>(focusWidget()) ||
            qobject_cast<QCheckBox*>(focusWidget())) {
            focusWidget()->clearFocus();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

// Ignoring the event stops Qt from closing the window itself, so the hide below is what takes it
// off the screen. A call to close() therefore returns false.
void TSettingsForm::closeEvent(QCloseEvent* event) {
    event->ignore();
    CloseSettingsBtnClick();
}

// show() and hide() both pass through here. OnFirstShow must run before the base call, which lays
// out and sizes the window, so that late controls are counted. The flag is set before the
// callback, so a show from inside it cannot run it again.
void TSettingsForm::setVisible(bool visible) {
    if (visible && !shown_once_) {
        shown_once_ = true;
        if (OnFirstShow)
            OnFirstShow();
    }
    QDialog::setVisible(visible);
}

// Runs at every show, also after a hide or when the window returns from being minimised, so
// OnPageShown must bear being called again for the same page.
void TSettingsForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (OnPageShown)
        OnPageShown(SettingsTS->currentIndex());
}
