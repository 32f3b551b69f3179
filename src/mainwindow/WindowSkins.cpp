/*
 * Puts colour schemes, lock-down switches and skin files onto the main window's widgets, which it
 * finds by object name. The scheme in use is colours_; LoadColors fills it from the store of a
 * scheme letter and shows the lead colours, and PropogateColors then gives the controls that
 * follow them theirs. A skin file runs from LoadSkin through CheckComponents to ApplySkin, which
 * sets colours, then geometry and bitmap numbers, then the bitmaps, and lays the window out last.
 * SaveSkin goes the other way and reads the live window through MakeComponentList, so the order of
 * values in a component line must stay the same in MakeComponentList and ApplyComponents.
 */
#include "mainwindow/WindowSkins.h"

#include "library/BusySlot.h"
#include "library/EventLog.h"
#include "library/LibraryViews.h"
#include "library/TempMessages.h"
#include "library/ui/AATreeView.h"
#include "library/ui/TrackList.h"
#include "library/ui/ViewBarWidget.h"
#include "mainwindow/MaintenancePanel.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/TrackSettingsRun.h"
#include "mainwindow/WindowPlayer.h"
#include "mainwindow/bitmaplist/BitmapListStreamError.h"
#include "mainwindow/display/SkinLedDigit.h"
#include "mainwindow/display/SkinLevelGauge.h"
#include "mainwindow/display/SkinMarquee.h"
#include "mainwindow/skin/SkinColors.h"
#include "mainwindow/skin/UpdatesLock.h"
#include "mainwindow/visuals/ClockPanel.h"
#include "mainwindow/visuals/SpectrumPanel.h"
#include "platform/AtomicFile.h"
#include "platform/FileError.h"
#include "platform/IniFile.h"
#include "platform/TextFile.h"
#include "mainwindow/RunFolders.h"
#include "player/MainSettings.h"
#include "player/ui/PlayListModel.h"
#include "player/ui/PlayListView.h"
#include "player/ui/SavedListPanel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include <array>

namespace {

// ClassOf knows these by name, before it looks at the widget's own class, so their lines carry a
// font size and no bitmap number.
const QStringList kMarquees{QStringLiteral("ArtistMarquee"), QStringLiteral("AlbumMarquee"),
                            QStringLiteral("TrackMarquee")};
// The controls a skin's component text never lists.
const QStringList kExcluded{"TSRst", "FIRst", "TERst", "FORst", "TSRec", "FIRec", "TERec", "FORec",
                            "TSClearAll", "TSTest", "TSSave", "TSClose"};
// From a skin these take the bitmaps and the width; their height and visibility stay as the window
// has them.
const QStringList kListSliders{"AASlider", "TrackSlider", "PlayListSlider", "SavedListSlider"};
// The panels around those sliders. ApplyComponents hides the plain panels inside them once the
// skin's lines are applied.
const QStringList kSliderContainers{"AASliderMPnl", "TrackSliderMPnl", "PlayListSliderMPnl", "SavedListSliderMPnl"};
// How long a failed load or save stays on show.
constexpr int kErrorMessageSeconds = 10;
// An upper limit: LoadSkin clears the message itself on success, and puts the error in its place
// on failure.
constexpr int kLoadingMessageSeconds = 99;

// Dimming happens here, on the way to a widget; colours_ keeps the full colours, so leaving the
// dimmed state needs no more than showing them again.
QColor Shown(Rgb rgb, bool dim) {
    const QColor colour = QColor::fromRgb(rgb);
    return dim ? ChangeOneColor(colour, true) : colour;
}

// Tries the classes that hold a text colour of their own before falling back on the palette; the
// first match ends the search. A null widget is passed over, so callers can hand in the result of
// Named unchecked.
void SetTextColour(QWidget* widget, const QColor& colour) {
    if (!widget)
        return;
    if (auto* panel = dynamic_cast<SkinPanel*>(widget)) {
        panel->SetFontColor(colour);
        return;
    }
    if (auto* marquee = dynamic_cast<SkinMarquee*>(widget)) {
        marquee->SetFontColor(colour);
        return;
    }
    if (auto* digit = dynamic_cast<SkinLedDigit*>(widget)) {
        digit->SetDigitColor(colour);
        return;
    }
    // An LED keeps this colour in Tag, as the integer that MakeComponentList also writes to a
    // skin. Tag is a plain field, so the repaint has to be asked for.
    if (auto* led = dynamic_cast<SkinLed*>(widget)) {
        led->Tag = RgbToColour(colour.rgb());
        led->update();
        return;
    }
    // Starting from the widget's own palette keeps its other roles, such as the highlight. A
    // colour set without a group counts for active, inactive and disabled alike.
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, colour);
    widget->setPalette(palette);
}

// Skin controls take the colour through their own interface; other widgets take it through the
// palette.
void SetBackColour(QWidget* widget, const QColor& colour) {
    if (!widget)
        return;
    if (SkinControl* control = AsSkinControl(widget)) {
        control->SetColor(colour);
        return;
    }
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base})
        palette.setColor(role, colour);
    widget->setPalette(palette);
    // Without this Qt leaves a child widget's background unpainted and the palette colour would
    // not be seen.
    widget->setAutoFillBackground(true);
}

// Sets the highlight for the active and inactive groups apart, so the bar can change when the
// window loses activation. The text colours set before by SetTextColour stay in the palette.
void SetSelectionColour(QWidget* widget, const QColor& active, const QColor& inactive) {
    if (!widget)
        return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Active, QPalette::Highlight, active);
    palette.setColor(QPalette::Inactive, QPalette::Highlight, inactive);
    widget->setPalette(palette);
}

// The widget must not be null. The result counts only when known comes back true; the Panel
// returned at the end is a filler for widgets that no component line describes.
ComponentClass ClassOf(QWidget* widget, bool* known) {
    *known = true;
    if (kMarquees.contains(widget->objectName()))
        return ComponentClass::Marquee;
    // A skin class that the switch does not list falls out of it and is reported as unknown.
    if (SkinControl* control = AsSkinControl(widget)) {
        switch (control->Class()) {
        case SkinClass::PanelFill: return ComponentClass::PanelFill;
        case SkinClass::Panel: return ComponentClass::Panel;
        case SkinClass::MMPanel: return ComponentClass::MMPanel;
        case SkinClass::BitmapButton: return ComponentClass::BitmapButton;
        case SkinClass::BitmapSlider: return ComponentClass::BitmapSlider;
        case SkinClass::Led: return ComponentClass::Led;
        }
    }
    *known = false;
    return ComponentClass::Panel;
}

// The walk begins at the component itself, so a widget counts as a descendent of itself. A null
// component gives false.
bool IsDescendent(const QWidget* component, const QWidget* container) {
    for (const QWidget* up = component; up; up = up->parentWidget())
        if (up == container)
            return true;
    return false;
}

// The font size a skin file keeps, in points.
int FontSizeOf(const QWidget* widget) {
    // Qt gives a point size of -1 for a font set in pixels, as ApplyComponents sets the marquees,
    // so the pixel size is then turned back into points.
    const QFont font = widget->font();
    return font.pointSize() > 0 ? font.pointSize() : FontPointsOfPixels(font.pixelSize());
}

// The column of a list's scroll bar: the outer panel around the slider's own panel.
QWidget* ListSliderColumn(QWidget* slider) {
    // Null when the slider has no parent or its parent has none; callers test for it.
    return slider->parentWidget() ? slider->parentWidget()->parentWidget() : nullptr;
}

// The file name part of a path written on either platform.
QString FileNamePart(const QString& path) {
    // "Skins\Blue.skn" has its last separator at 5, so the name starts at 6: "Blue.skn". With no
    // separator both searches give -1, and the name starts at 0, which is the whole text.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

}  // namespace

// A pass over many names (the lock-down positions, the colours): the window is walked
// once, not once a name. The passes change no widget's name or place.
class WindowSkins::NamePass {
public:
    // Passes may nest, as when a method that holds one calls another that makes its own. The inner
    // one finds the outer index in force and leaves it there without a second walk.
    explicit NamePass(const WindowSkins& skins) : skins_(skins), outer_(skins.names_) {
        if (outer_)
            return;
        // The same test as in Widgets: dialogs that are children of the main window have a window
        // of their own, and their controls stay out.
        for (QWidget* widget : skins.window_.findChildren<QWidget*>())
            if (widget->window() == &skins.window_)
                names_[widget->objectName()].append(widget);
        // From here Named and Widgets answer from this object's own member, which is why a pass
        // cannot be copied.
        skins.names_ = &names_;
    }
    // Puts back what was in force before: null for the outermost pass, the outer index for a
    // nested one.
    ~NamePass() { skins_.names_ = outer_; }
    NamePass(const NamePass&) = delete;
    NamePass& operator=(const NamePass&) = delete;

private:
    const WindowSkins& skins_;
    // The index found at the start; null in the outermost pass.
    const QHash<QString, QList<QWidget*>>* outer_;
    // A list for each name, since several widgets may share one and the lock-down switches all of
    // them.
    QHash<QString, QList<QWidget*>> names_;
};

// The main settings file comes as a function, asked anew at each use, and it may answer null. The
// callbacks set here capture this object.
WindowSkins::WindowSkins(TMainForm& window, WindowPlayer& player, TrackSettingsRun& track_settings,
                         MainSettings& settings, std::function<IniFile*()> main_ini)
    : window_(window), player_(player), track_settings_(track_settings), settings_(settings),
      main_ini_(std::move(main_ini)),
      page_(settings.DsblHide.Disabled, settings.DsblHide.Hidden, [this] { ApplyDisableHide(); }) {
    temp_bmp_list_.Compressed = true;
    SkinnedFrame& frame = window_.Frame();
    frame.AddColourUser([this](bool dim) { ShowColourUser(dim); });
    // The next skin is a bare file name looked for beside the current skin: with "/skins/Blue.skn"
    // in force, "Red.skn" loads "/skins/Red.skn". An empty name does nothing.
    frame.LoadNextSkin = [this](const QString& file_name) {
        if (file_name.isEmpty())
            return;
        LoadSkin(QFileInfo(settings_.Skins.SkinFileName).dir().filePath(file_name));
    };
    // Reads locks_ at the time of the question, so flags set later by SetLockFlags count without a
    // new callback.
    window_.Pane().SetEditingLocked([this] { return locks_.LibraryPanelEditingLocked; });
    if (QPushButton* next = window_.MaintBtnsPnl()->Button("NextSkinBtn")) {
        next->setEnabled(true);
        QObject::connect(next, &QPushButton::clicked, &window_, [this] { NextSkinBtnClick(); });
    }
    // The built-in scheme of the running program, before any other is loaded.
    SaveColors('O');
}

// The window outlives this object, and these two callbacks capture it, so they are taken away
// before it goes.
WindowSkins::~WindowSkins() {
    window_.Frame().LoadNextSkin = nullptr;
    window_.Pane().SetEditingLocked(nullptr);
}

// --- Colours ---

QString WindowSkins::FilePathOf(char which) const {
    // An empty result means that the letter has no file of its own; SaveColors, LoadColors and
    // SectionLines then turn to the main settings file.
    const QString name = ColourFileName(which);
    return name.isEmpty() ? QString() : QDir(UserFolder).filePath(name);
}

// Writes colours_ to the store of the letter. Nothing is written while the frame is dimmed, and a
// file error goes to the event log, so a caller is not told whether the scheme was saved.
void WindowSkins::SaveColors(char which) {
    if (window_.Frame().Dimmed())
        return;
    try {
        const QString path = FilePathOf(which);
        // If no main settings file is at hand, the scheme is left unsaved without a message.
        if (path.isEmpty()) {
            if (IniFile* ini = main_ini_())
                WriteColourSection(*ini, colours_);
        } else {
            IniFile file(path);
            WriteColourSection(file, colours_);
        }
    } catch (const FileError& error) {
        WriteEventLog(QStringLiteral("Colours not saved: ") + QString::fromLocal8Bit(error.what()));
    }
}

// Fills colours_ and shows the lead colours; the caller goes on with PropogateColors for the rest.
// If there is no main settings file, colours_ stays as it was and is shown again.
void WindowSkins::LoadColors(char which) {
    const QString path = FilePathOf(which);
    if (path.isEmpty()) {
        if (IniFile* ini = main_ini_())
            ReadColourSection(*ini, colours_);
    } else {
        ReadColourSection(IniFile(path), colours_);
    }
    ShowLeadColours();
}

// To be called once the lead colours are on the window, since the right level gauge copies the
// left one.
void WindowSkins::PropogateColors() {
    ShowFollowerColours();
    window_.RedrawAATreeView();
}

// The saved scheme is passed over in one case: skins are switched off while SkinWasLoaded is set
// (false || false). colours_ then stays as it is and is still handed to the followers.
void WindowSkins::StartColours() {
    if (settings_.Skins.LoadSkins || !settings_.Skins.SkinWasLoaded)
        LoadColors('M');
    PropogateColors();
}

// Sends the lines through a temporary scheme file, so they are read by the same code as any stored
// scheme. If that file cannot be written, the colours in force stay. The file is removed once it
// is read, before the followers and lists are redrawn.
void WindowSkins::ApplyColourLines(const QStringList& lines) {
    const QString temp = FilePathOf('T');
    QByteArray text;
    for (const QString& line : ColourSectionText(lines))
        text += line.toUtf8() + "\r\n";
    try {
        WriteFileAtomically(temp, text);
    } catch (const FileError& error) {
        WriteEventLog(QStringLiteral("Colours not applied: ") + QString::fromLocal8Bit(error.what()));
        return;
    }
    LoadColors('T');
    QFile::remove(temp);
    PropogateColors();
    RedrawLists();
}

// The raw lines of a stored scheme, for the colour editor; an empty list when there is no main
// settings file.
QStringList WindowSkins::SectionLines(char which) const {
    const QString path = FilePathOf(which);
    const QString section = QString::fromLatin1(ColorsSection);
    if (!path.isEmpty())
        return IniFile(path).ReadSectionValues(section);
    IniFile* ini = main_ini_();
    return ini ? ini->ReadSectionValues(section) : QStringList();
}

// Builds once; later calls return at once. The colours in force are saved first because the editor
// is filled from the stored scheme, not from colours_.
void WindowSkins::BuildColourEditor() {
    if (editor_.Built())
        return;
    SaveColors('M');
    editor_.Build(SectionLines('M'));
}

// Shows the editor's whole scheme on the window as a trial; the main settings file keeps the old
// one until SaveColourEditor. False means that the editor did not take the colour and nothing was
// redrawn.
bool WindowSkins::ChooseColour(TColor colour) {
    if (!editor_.Choose(colour))
        return false;
    ApplyColourLines(editor_.SchemeLines());
    // RedrawLists covers the tree and the track list, so the play list is repainted here.
    if (PlayListView* view = player_.View())
        view->viewport()->update();
    return true;
}

// Makes the trial colours and sizes the stored ones. ResetColourEditor goes back to exactly these
// values.
void WindowSkins::SaveColourEditor(int list_text_size, int list_icon_size) {
    editor_.SaveEnabled = false;
    SaveColors('M');
    settings_.MainForm.ListTextSize = list_text_size;
    settings_.MainForm.ListIconSize = list_icon_size;
    window_.SetupListTextSize(list_text_size, list_icon_size);
}

// Drops the unsaved trial: the sizes come from the settings, the colours from the main scheme, and
// the editor's lines are filled from the same place.
void WindowSkins::ResetColourEditor() {
    editor_.SaveEnabled = false;
    window_.SetupListTextSize(settings_.MainForm.ListTextSize, settings_.MainForm.ListIconSize);
    LoadColors('M');
    PropogateColors();
    editor_.ShowLines(SectionLines('M'));
}

// Shows the 'O' scheme without storing it as the main one, so saving is enabled to let the user
// keep it. The list sizes are left alone.
void WindowSkins::OriginalColourEditor() {
    LoadColors('O');
    PropogateColors();
    editor_.ShowLines(SectionLines('O'));
    editor_.SaveEnabled = true;
}

// The main window goes by "MainForm" and is answered apart, as a search among its children would
// not find it. When several widgets share a name the first is taken; when none has it the result
// is null.
QWidget* WindowSkins::Named(const QString& name) const {
    if (name == QLatin1String("MainForm"))
        return &window_;
    return Widgets(name).value(0, nullptr);
}

// Answers from the index of a running NamePass, and otherwise walks the window's whole tree for
// this one name.
QList<QWidget*> WindowSkins::Widgets(const QString& name) const {
    // An empty name matches every widget in a search: only a search answers it.
    if (names_ && !name.isEmpty())
        return names_->value(name);
    QList<QWidget*> found;
    for (QWidget* widget : window_.findChildren<QWidget*>(name))
        if (widget->window() == &window_)
            found.append(widget);
    return found;
}

void WindowSkins::ShowColourUser(bool dim) {
    (void)dim;
    // The dimmed state is read afresh from the frame by both calls. The lead colours go first
    // because the followers copy from them.
    ShowLeadColours();
    ShowFollowerColours();
}

// Sets one control of each group, such as MinusLED for the LEDs; ShowFollowerColours gives the
// others of the group the same key. A name that is not on the window is passed over.
void WindowSkins::ShowLeadColours() {
    const NamePass pass(*this);
    const bool dim = window_.Frame().Dimmed();
    const auto text = [&](const char* name, ColourKey key) {
        SetTextColour(Named(QString::fromLatin1(name)), Shown(colours_.RgbOf(key), dim));
    };
    text("ArtistMarquee", ColourKey::ArtistMarquee);
    text("AlbumMarquee", ColourKey::AlbumMarquee);
    text("TrackMarquee", ColourKey::TrackMarquee);
    text("MinusLED", ColourKey::LEDs);
    text("ModeDisplay", ColourKey::ModeDisplay);
    text("ShortMsg_Ready", ColourKey::ReadyMsg);
    text("ShortMsgFOPnl", ColourKey::FadeOutMsg);
    text("ShortMsgPLPnl", ColourKey::PlayListMsg);
    text("ShortMsgPTPnl", ColourKey::PrevTrackMsg);
    text("ShortMsgCacheBusy", ColourKey::CacheBusyMsg);
    text("ShortMsgTracklist", ColourKey::TrackListMsg);
    text("ShortMsgTestPlay", ColourKey::TestPlayMsg);
    // The level letters "L" and "R" (LLevelLbl, RLevelLbl) are drawn by their panels.
    text("Panel5", ColourKey::GuageLabel);
    text("CurrentViewBtn", ColourKey::CurrentView);
    text("LibraryStats", ColourKey::LibStats);
    text("PLTotalTracksPnl", ColourKey::PlayListCounters);
    SetBackColour(Named(QStringLiteral("ArtistHeading")), Shown(colours_.RgbOf(ColourKey::PanelHeaders), dim));
    // Three keys in a row: zones 1 to 3 of a meter or the spectrum.
    const auto zones = [&](ColourKey first) {
        // Relies on ColourKey keeping the three zones next to each other: a first key at index 20
        // reads 20, 21 and 22. A key put between them would give a zone the wrong colour.
        std::array<QColor, 3> shown;
        for (int zone = 0; zone < 3; ++zone)
            shown[size_t(zone)] = Shown(ColourToRgb(colours_.At(int(first) + zone)), dim);
        return shown;
    };
    if (auto* gauge = dynamic_cast<SkinLevelGauge*>(Named(QStringLiteral("LAudioLevelGuage"))))
        gauge->SetColors(zones(ColourKey::GuageBar1), zones(ColourKey::GuageInactBar1));
    if (auto* spectrum = dynamic_cast<SpectrumPanel*>(Named(QStringLiteral("SpectrumPnl"))))
        spectrum->SetColors(zones(ColourKey::SpectrumBar1), zones(ColourKey::SpectrumInactBar1));
    // The temporary messages take the scheme's colours as they are shown.
    InfoMsg = colours_.RgbOf(ColourKey::InfoMsgColour);
    ActionMsg = colours_.RgbOf(ColourKey::ActionMsgColour);
    ErrorMsg = colours_.RgbOf(ColourKey::ErrorMsgColour);
    // The lists; the window halves its own while dimmed.
    LibraryListColours lists;
    lists.artist = QColor::fromRgb(colours_.RgbOf(ColourKey::Artist));
    lists.album = QColor::fromRgb(colours_.RgbOf(ColourKey::Album));
    lists.track = QColor::fromRgb(colours_.RgbOf(ColourKey::Track));
    lists.sel_bar_act = QColor::fromRgb(colours_.RgbOf(ColourKey::SelBarAct));
    lists.sel_bar_inact = QColor::fromRgb(colours_.RgbOf(ColourKey::SelBarInact));
    window_.SetListColours(lists);
    // The play list and the saved list get the selection colours undimmed, while their text is
    // dimmed with the window.
    const QColor active = QColor::fromRgb(colours_.RgbOf(ColourKey::SelBarAct));
    const QColor inactive = QColor::fromRgb(colours_.RgbOf(ColourKey::SelBarInact));
    // The play list and the saved list may be absent; each is then left out.
    if (PlayListView* view = player_.View()) {
        SetTextColour(view, Shown(colours_.RgbOf(ColourKey::Playlist), dim));
        SetSelectionColour(view, active, inactive);
        view->ListModel().SetPlayingColour(Shown(colours_.RgbOf(ColourKey::PlayListPlaying), dim));
    }
    if (SavedListPanel* pane = player_.SavedPane()) {
        SetTextColour(pane->SavedList(), Shown(colours_.RgbOf(ColourKey::Savedlist), dim));
        SetSelectionColour(pane->SavedList(), active, inactive);
    }
}

// Gives the remaining controls their colours. Most come from colours_ by key, but the right gauge
// reads the left one, so ShowLeadColours must have run for the scheme in force.
void WindowSkins::ShowFollowerColours() {
    const NamePass pass(*this);
    const bool dim = window_.Frame().Dimmed();
    const auto text = [&](std::initializer_list<const char*> names, ColourKey key) {
        for (const char* name : names)
            SetTextColour(Named(QString::fromLatin1(name)), Shown(colours_.RgbOf(key), dim));
    };
    text({"Panel9", "khz", "kbps"}, ColourKey::GuageLabel);
    text({"mmhLED", "mmlLED", "sshLED", "sslLED", "ColonLED"}, ColourKey::LEDs);
    text({"BitRateDisplay", "SampleRate"}, ColourKey::ModeDisplay);
    text({"TrackListHeader", "PlayListHeader", "SavedListHeader"}, ColourKey::LibStats);
    text({"PLTotalTimePnl", "SaveNamePnl"}, ColourKey::PlayListCounters);
    text({"SaveTrackAudioSettingsBtn"}, ColourKey::InactViewBtn);
    auto* left = dynamic_cast<SkinLevelGauge*>(Named(QStringLiteral("LAudioLevelGuage")));
    auto* right = dynamic_cast<SkinLevelGauge*>(Named(QStringLiteral("RAudioLevelGuage")));
    // The left gauge's colours are already dimmed where needed, so they are copied as they stand;
    // dimming them here would do it twice.
    if (left && right)
        right->SetColors({left->ActiveColor(0), left->ActiveColor(1), left->ActiveColor(2)},
                         {left->InactiveColor(0), left->InactiveColor(1), left->InactiveColor(2)});
    // The panel may have no clock inside, and the clock takes a plain RGB number in place of a
    // QColor.
    if (auto* clock = dynamic_cast<ClockPanel*>(Named(QStringLiteral("ClockPnl"))); clock && clock->Clock())
        clock->Clock()->SetSystemTimeColour(Shown(colours_.RgbOf(ColourKey::Clock), dim).rgb());
    for (const char* name : {"LOD", "ROD"})
        SetBackColour(Named(QString::fromLatin1(name)), Shown(colours_.RgbOf(ColourKey::GuageInactBar3), dim));
    const QColor headers = Shown(colours_.RgbOf(ColourKey::PanelHeaders), dim);
    for (const char* name : {"TrackHdrPnl", "PlayListHeader", "SavedListHeader"})
        SetBackColour(Named(QString::fromLatin1(name)), headers);
    if (MaintenancePanel* maintenance = window_.MaintBtnsPnl()) {
        SetTextColour(maintenance, Shown(colours_.RgbOf(ColourKey::LibStats), dim));
        // Direct children only: widgets nested deeper in the panel keep their own background.
        for (QWidget* control : maintenance->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            SetBackColour(control, headers);
    }
    if (ViewBarWidget* bar = window_.ViewBarControl())
        bar->SetColours(Shown(colours_.RgbOf(ColourKey::ActViewBtn), dim),
                        Shown(colours_.RgbOf(ColourKey::InactViewBtn), dim));
}

// --- Lock-down ---

void WindowSkins::ApplyDisableHide() {
    // One index serves the whole list of names. The leading :: below picks the free function;
    // without it the call would mean this method. That function gets this object as its target.
    const NamePass pass(*this);
    ::ApplyDisableHide(settings_.DsblHide.Disabled, settings_.DsblHide.Hidden, *this);
}

// Switches every widget of that name in the window, where Named would reach just the first.
void WindowSkins::SetControlEnabled(const QString& name, bool enabled) {
    for (QWidget* widget : Widgets(name))
        widget->setEnabled(enabled);
}

void WindowSkins::SetControlVisible(const QString& name, bool visible) {
    for (QWidget* widget : Widgets(name))
        widget->setVisible(visible);
    // The play-list button group carries the skinned window's name for it.
    if (name == QLatin1String("PlaylistBtnPnl"))
        window_.Frame().PlayListBtnGroupPnl()->setVisible(visible);
}

// Keeps the whole set, since AskForSkin and the pane's callback read locks_ later, and hands the
// other flags to the parts they govern. Mind the sense: some flags say locked, others allowed.
void WindowSkins::SetLockFlags(const LockDownFlags& flags) {
    locks_ = flags;
    window_.CaptionEditingLocked = flags.CaptionEditingLocked;
    window_.Pane().TrackDoubleClickAllowed = flags.TrackDoubleClickAllowed;
    track_settings_.Presets().CoverLocked = flags.PresetCoverLocked;
    window_.AATree()->DragAllowed = flags.DragDropAllowed;
    window_.Tracks()->DragAllowed = flags.DragDropAllowed;
    if (PlayListView* view = player_.View())
        view->setDragEnabled(flags.DragDropAllowed);
    // The saved list is held as a plain widget; the cast lets the drag switch through only if it
    // is an item view.
    if (SavedListPanel* pane = player_.SavedPane())
        if (auto* list = qobject_cast<QAbstractItemView*>(pane->SavedList()))
            list->setDragEnabled(flags.DragDropAllowed);
}

// Takes the focus away only when it lies in the main window; a control in an open dialog keeps it.
void WindowSkins::ClearActiveControl() {
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() == &window_)
        focus->clearFocus();
}

// --- Skins ---

QString WindowSkins::BitmapsFolder() const { return QDir(ProgramFolder).filePath(QStringLiteral("BitMaps")); }

// Loads the skin named in the settings when skins are on. The one file name tested here is passed
// over in whatever folder it lies.
void WindowSkins::StartSkin() {
    const QString path = settings_.Skins.SkinFileName;
    if (!settings_.Skins.LoadSkins || QFileInfo(path).fileName() == QLatin1String("V4 Silver~1024.skn"))
        return;
    WriteEventLog(QStringLiteral("Loading skin ") + path);
    // The width the panel is to have: before the window first shows, the panel has none yet.
    const int track_list_width = window_.Frame().TrackListPanelWidth();
    // While this is set ApplySkin keeps the colours in force and the dialogs' folder. LoadSkin
    // reports a bad skin through its result, so the flag is taken back after a failure too.
    starting_ = true;
    LoadSkin(path);
    starting_ = false;
    // The skin's TrackListPanelWidth may have changed the width; the one noted before loading is
    // put back.
    window_.Frame().SetTrackListPanelWidth(track_list_width);
    WriteEventLog(QStringLiteral("Skin loaded"));
}

void WindowSkins::SkinFailed(const QString& path, const QString& reason) {
    // The message goes to the event log with its showing.
    ShowTempMessage(QStringLiteral("The skin ") + QFileInfo(path).fileName() + QStringLiteral(" cannot be loaded: ") +
                        reason,
                    kErrorMessageSeconds, 0, MsgAlign::Left, ErrorMsg);
}

// False means that the file could not be opened or is damaged, and the error message then stays on
// show. With no file at the path the result is true, as nothing had to be loaded.
bool WindowSkins::LoadSkin(const QString& path) {
    // A missing file, or a folder (the setting's default), loads nothing.
    if (!QFileInfo(path).isFile())
        return true;
    {
        // The inner block ends this guard and the updates lock before the message is cleared. The
        // lock is made last and so is released first.
        const BusySlot busy;
        ShowTempMessage(QStringLiteral("Loading Skin .. Please  Wait"), kLoadingMessageSeconds, 0, MsgAlign::Left,
                        InfoMsg);
        const UpdatesLock held(window_);
        try {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                throw SkinFileError(file.errorString());
            const SkinFileParts parts = ReadSkinFile(file.readAll());
            // Everything is read and checked before the running skin changes.
            const ComponentLines components = CheckComponents(parts.component_lines);
            // If the set is named more than once the last line counts.
            QString new_set;
            for (const ComponentEntry& entry : components.headers)
                if (entry.key == QLatin1String("BitmapSet"))
                    new_set = entry.value;
            // The stream is read even when its set is the one in force, so a damaged
            // file never loads; that set keeps the bitmaps it has.
            std::unique_ptr<TMMBitmapList> bitmaps;
            // A skin without bitmaps leaves the pointer null, and ApplySkin then keeps the running
            // ones.
            if (!parts.bitmap_stream.isEmpty()) {
                bitmaps = std::make_unique<TMMBitmapList>();
                QBuffer stream;
                stream.setData(parts.bitmap_stream);
                stream.open(QIODevice::ReadOnly);
                bitmaps->LoadFromStream(stream);
            }
            // Has to come before ApplySkin, which clears BitmapSet and takes over the file's name
            // for it. A set without a name matches none, so its bitmaps are taken every time.
            if (!new_set.isEmpty() && new_set == BitmapSet)
                bitmaps.reset();
            ApplySkin(path, parts, components, bitmaps.get());
        } catch (const SkinFileError& error) {
            SkinFailed(path, error.Text());
            return false;
        } catch (const BitmapListStreamError& error) {
            SkinFailed(path, QString::fromLatin1(error.what()));
            return false;
        }
    }
    ClearTempMessage();
    return true;
}

// Expects parts that LoadSkin has read and checked. A null bitmaps means that the running bitmaps
// stay, and the sizing by picture is then left out too.
void WindowSkins::ApplySkin(const QString& path, const SkinFileParts& parts, const ComponentLines& components,
                            TMMBitmapList* bitmaps) {
    SkinnedFrame& frame = window_.Frame();
    settings_.Skins.SkinWasLoaded = true;
    // Defaults for a skin whose text does not mention them; ApplyComponents overwrites them from
    // the header lines.
    frame.AllowWidthChange = false;
    frame.AllowHeightChange = true;
    settings_.Skins.SkinFileName = path;
    if (starting_) {
        // The start's own colours stay; the skin's become the "Original" scheme.
        QByteArray text;
        for (const QString& line : ColourSectionText(parts.colour_lines))
            text += line.toUtf8() + "\r\n";
        try {
            WriteFileAtomically(FilePathOf('O'), text);
        } catch (const FileError& error) {
            WriteEventLog(QString::fromLocal8Bit(error.what()));
        }
    } else {
        // The skin's colours are applied, then stored as the main scheme, and only then read back
        // for the editor, which shows stored lines.
        ApplyColourLines(parts.colour_lines);
        SaveColors('M');
        BuildColourEditor();
        editor_.ShowLines(SectionLines('M'));
    }
    // Cleared first so that a skin which names no set does not keep the name of the one before.
    BitmapSet.clear();
    ApplyComponents(components);
    if (bitmaps) {
        frame.Skins().Assign(bitmaps);
        frame.Skins().Compressed = true;
        // Needs both steps before it: ApplyComponents gave the widgets their bitmap numbers, and
        // Assign brought the pictures those numbers now mean.
        AutoSizePanels();
        if (ViewBarWidget* bar = window_.ViewBarControl())
            bar->SetupViewBtnPnl();
        settings_.Skins.SkinFileName = path;
        // The skin loaded at the start does not count as a choice in a dialog, so AskForSkin goes
        // on deriving the folder from the settings.
        if (!starting_) {
            dialog_folder_ = QFileInfo(path).absolutePath();
            dialog_file_name_ = QFileInfo(path).fileName();
        }
    }
    ApplySkinLayout();
    // A full-screen window is fitted to the screen again, and a window of free width is laid out
    // for the width it has now. A skin of fixed width already set its bounds in ApplyComponents.
    if (frame.FullScreen())
        frame.SetFullScreen();
    else if (frame.AllowWidthChange)
        frame.SetWidth(window_.width());
    // The component lines put the two sizes into the settings without showing them; this brings
    // them to the lists.
    window_.SetupListTextSize(settings_.MainForm.ListTextSize, settings_.MainForm.ListIconSize);
}

// The steps that depend on the skin's final sizes and pictures: colours, scroll bars, column
// widths and the panel that fills a gap.
void WindowSkins::ApplySkinLayout() {
    SkinnedFrame& frame = window_.Frame();
    frame.SetupVelorandColors();
    PropogateColors();
    ShowLeadColours();
    for (SliderNo slider : {SliderNo::AASlider, SliderNo::TrackSlider, SliderNo::PlayListSlider,
                            SliderNo::SavedListSlider})
        frame.SetupVSlider(slider, true);
    if (PlayListView* view = player_.View())
        view->AdjustPlaylistColumnWidths();
    if (SavedListPanel* pane = player_.SavedPane())
        pane->AdjustSavedListColumnWidths();
    QWidget* current = Named(QStringLiteral("CurrentViewBtn"));
    QWidget* panel4 = Named(QStringLiteral("Panel4"));
    QWidget* panel2 = Named(QStringLiteral("Panel2"));
    // Stretches Panel4 between its neighbours, 3 pixels from the left one and 4 from the right.
    // With the button at x 10, 120 wide, and Panel2 at 400, it starts at 133 and is 263 wide,
    // ending at 396. Where the neighbours leave no room the width is 0.
    if (current && panel4 && panel2)
        panel4->setGeometry(current->x() + current->width() + 3, panel4->y(),
                            std::max(0, panel2->x() - 4 - (current->x() + current->width() + 3)), panel4->height());
}

void WindowSkins::RedrawLists() {
    window_.RedrawAATreeView();
    window_.RedrawTrackList();
}

// Writes the window as it stands now: positions and visibility are read from the live widgets, so
// the preset cover is closed before anything is measured.
bool WindowSkins::SaveSkin(const QString& path, const QString& description) {
    const BusySlot busy;
    track_settings_.Presets().ClosePresetCover();
    window_.repaint();
    settings_.Skins.SkinFileName = path;
    // Set before MakeComponentList runs, which writes it into the skin's header lines.
    BitmapSet = BitmapSetOf(description);
    // The colour lines for the skin are read back from the main settings file just below, so the
    // scheme in force has to be stored there first.
    SaveColors('M');
    QStringList colour_lines;
    if (IniFile* ini = main_ini_())
        colour_lines = ini->ReadSectionValues(QString::fromLatin1(ColorsSection));
    const SkinFileHeader header{VersionText, description, window_.width(), window_.Frame().Screens().screen.height()};
    // All bytes are made before the file is touched, and the write is atomic, so an error on the
    // way leaves a skin already at that path as it was.
    try {
        const QByteArray bytes =
            MakeSkinFile(header, colour_lines, MakeComponentList(), window_.Frame().Skins().SaveToBytes());
        WriteFileAtomically(path, bytes);
    } catch (const std::exception& error) {
        ShowTempMessage(QStringLiteral("The skin ") + path + QStringLiteral(" cannot be saved: ") +
                            QString::fromLocal8Bit(error.what()),
                        kErrorMessageSeconds, 0, MsgAlign::Left, ErrorMsg);
        return false;
    }
    return true;
}

// Describes the live window as component text: the header values, then one line for each listed
// widget. Each line starts with x, y, width, height and a 1 or 0 for shown; what follows depends
// on the class.
QStringList WindowSkins::MakeComponentList() {
    SkinnedFrame& frame = window_.Frame();
    ComponentHeader header;
    header.AllowWidthChange = frame.AllowWidthChange;
    header.AllowHeightChange = frame.AllowHeightChange;
    header.NextSkinFileName = frame.NextSkinFileName;
    header.BitmapSet = BitmapSet;
    header.TrackListPanelWidth = window_.TrackListPanel()->width();
    header.SavedPlaylistsPanelWidth = frame.SavedListPnl()->width();
    // A slot is written by the object name of the first widget it holds; an empty slot leaves its
    // header field empty.
    for (int slot = 0; slot < 3; ++slot) {
        const QList<QWidget*> held = frame.VisualPanel(slot)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        if (!held.isEmpty())
            header.Visual[size_t(slot)] = held.first()->objectName();
    }
    if (!header.Visual[0].isEmpty())
        header.ListTextSize = settings_.MainForm.ListTextSize;
    header.ListIconSize = settings_.MainForm.ListIconSize;

    // One list for each section, in the order of ComponentSections. Section 0 is the window itself
    // and is filled by hand, so the loop starts at 1.
    std::array<std::vector<SkinComponent>, ComponentSectionCount> sections;
    const QRect window_bounds = window_.geometry();
    sections[0].push_back({QStringLiteral("MainForm"),
                           {window_bounds.x(), window_bounds.y(), window_bounds.width(), window_bounds.height(),
                            window_.isHidden() ? 0 : 1}});
    const QList<QWidget*> all = window_.findChildren<QWidget*>();
    QWidget* maintenance = window_.MaintBtnsPnl();
    for (int i = 1; i < ComponentSectionCount; ++i) {
        const ComponentSection& section = ComponentSections()[size_t(i)];
        QWidget* container = Named(QString::fromLatin1(section.container));
        if (!container)
            continue;
        for (QWidget* widget : all) {
            bool known = false;
            const ComponentClass component_class = ClassOf(widget, &known);
            // A widget is written when it has the section's class, lies under its container in the
            // main window, has a name, is not excluded and does not sit directly on the
            // maintenance panel.
            if (!known || component_class != section.component_class || widget->window() != &window_ ||
                !IsDescendent(widget, container) || kExcluded.contains(widget->objectName()) ||
                widget->objectName().isEmpty() || (maintenance && widget->parentWidget() == maintenance))
                continue;
            // May be null for a marquee, which ClassOf knows by name alone. The branches that use
            // it belong to other classes.
            SkinControl* control = AsSkinControl(widget);
            // A nonzero Tag marks a panel as part of the skin; panels with 0 are left out.
            if ((component_class == ComponentClass::Panel || component_class == ComponentClass::MMPanel) &&
                control->Tag == 0)
                continue;
            // isHidden tells of the widget's own state, where isVisible would also be false for a
            // child of a hidden parent and would store it as hidden.
            SkinComponent component{widget->objectName(),
                                    {widget->x(), widget->y(), widget->width(), widget->height(),
                                     widget->isHidden() ? 0 : 1}};
            switch (component_class) {
            case ComponentClass::PanelFill:
            case ComponentClass::BitmapButton: component.values.push_back(control->BitmapIndex()); break;
            case ComponentClass::BitmapSlider:
                // A list's scroll bar is as wide as its column, also while it hides (and has
                // no width of its own).
                if (kListSliders.contains(widget->objectName()))
                    if (QWidget* column = ListSliderColumn(widget))
                        component.values[2] = column->width();
                component.values.push_back(control->BitmapIndex());
                component.values.push_back(static_cast<SkinBitmapSlider*>(widget)->BitmapThumbIndex());
                break;
            case ComponentClass::Led: {
                auto* led = static_cast<SkinLed*>(widget);
                // Tag, colour, then the colour of the border space. -1 in the last place stands
                // for no border space, and ApplyComponents tests for exactly that.
                component.values.push_back(led->Tag);
                component.values.push_back(RgbToColour(led->Color().rgb()));
                component.values.push_back(led->BorderSpace != 0 ? RgbToColour(led->BorderSpaceColor.rgb()) : -1);
                break;
            }
            case ComponentClass::Panel:
            case ComponentClass::MMPanel: component.values.push_back(RgbToColour(control->Color().rgb())); break;
            case ComponentClass::Marquee: component.values.push_back(FontSizeOf(widget)); break;
            case ComponentClass::MainForm: break;
            }
            sections[size_t(i)].push_back(std::move(component));
        }
    }
    return MakeComponentText(header, sections);
}

// CompileSkin's way in. The check runs over all lines first, so an error is thrown before a widget
// has moved.
void WindowSkins::LoadComponents(const QStringList& lines) { ApplyComponents(CheckComponents(lines)); }

// Turns the text into widgets and numbers without touching the window. Throws SkinFileError on a
// line it cannot use, so one bad line refuses the whole text.
WindowSkins::ComponentLines WindowSkins::CheckComponents(const QStringList& lines) const {
    ComponentLines checked;
    for (const ComponentEntry& entry : ComponentEntries(lines)) {
        if (IsComponentHeaderKey(entry.key)) {
            // The number is dropped here: the call is made so that a bad value is refused now, and
            // not halfway through ApplyComponents, which reads it again.
            if (entry.key.endsWith(QLatin1String("PanelWidth")) || entry.key.startsWith(QLatin1String("List")))
                ComponentInteger(entry.key, entry.value);
            checked.headers.push_back(entry);
            continue;
        }
        QWidget* widget = Named(entry.key);
        // A name that this window does not have is passed over and does not fail the skin.
        if (!widget)
            continue;
        bool known = false;
        // The window is no skin control and has its own class, so known stays false for it; the
        // test below lets it through for that reason.
        const ComponentClass component_class = widget == &window_ ? ComponentClass::MainForm : ClassOf(widget, &known);
        if (widget != &window_ && !known)
            continue;
        std::vector<int> values = ComponentValues(entry.key, entry.value);
        // ApplyComponents reads the values by position without looking at their number, so a short
        // line must stop here. Extra values do no harm.
        if (int(values.size()) < ComponentValueCount(component_class))
            throw SkinFileError(QStringLiteral("too few values in the line of %1").arg(entry.key));
        checked.lines.push_back({widget, component_class, std::move(values)});
    }
    return checked;
}

// Puts checked lines onto the window: visuals that do not fit, headers, widget lines, then the
// window's bounds. Headers go first because the MainForm line depends on AllowWidthChange.
void WindowSkins::ApplyComponents(const ComponentLines& components) {
    SkinnedFrame& frame = window_.Frame();
    const int shift = frame.PlayerPnl()->x();
    for (int slot = 0; slot < 3; ++slot) {
        SkinPanelFill* panel = frame.VisualPanel(slot);
        // A slot that would reach past the window's right edge is emptied into the toy box and
        // hidden: at x 800, 200 wide, with the player panel at 30, it ends at 1030, too far for a
        // window of 1024.
        if (panel->x() + panel->width() + shift > window_.width()) {
            for (QWidget* child : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                child->setParent(frame.ToyBox());
            panel->hide();
        } else {
            panel->show();
        }
    }
    for (const ComponentEntry& entry : components.headers) {
        const QString& key = entry.key;
        if (key == QLatin1String("AllowWidthChange")) {
            frame.AllowWidthChange = entry.value == QLatin1String("1");
        } else if (key == QLatin1String("AllowHeightChange")) {
            frame.AllowHeightChange = entry.value == QLatin1String("1");
        } else if (key == QLatin1String("NextSkinFileName")) {
            // Cut to the bare name, since LoadNextSkin looks for it in the folder of the current
            // skin.
            frame.NextSkinFileName = FileNamePart(entry.value);
        } else if (key == QLatin1String("BitmapSet")) {
            BitmapSet = entry.value;
        } else if (key == QLatin1String("TrackListPanelWidth")) {
            frame.SetTrackListPanelWidth(ComponentInteger(key, entry.value));
        } else if (key == QLatin1String("SavedPlaylistsPanelWidth")) {
            QWidget* saved = frame.SavedListPnl();
            saved->resize(ComponentInteger(key, entry.value), saved->height());
        } else if (key == QLatin1String("ListTextSize")) {
            settings_.MainForm.ListTextSize = ComponentInteger(key, entry.value);
        } else if (key == QLatin1String("ListIconSize")) {
            settings_.MainForm.ListIconSize = ComponentInteger(key, entry.value);
        } else {
            // Visual1 to Visual3: an empty shown slot takes the named visual from the toy box.
            SkinPanelFill* panel = frame.VisualPanel(key.right(1).toInt() - 1);
            // The slot comes from the key's last digit: "Visual2" gives 2 - 1 = 1. A hidden slot
            // stays empty, and one that still holds a visual keeps it.
            if (panel->isHidden() || !panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty())
                continue;
            QWidget* visual = frame.ToyBox()->findChild<QWidget*>(entry.value, Qt::FindDirectChildrenOnly);
            if (visual) {
                // Qt hides a widget when its parent changes, so the show has to come after this.
                visual->setParent(panel);
                visual->move(0, 0);
                visual->show();
            }
        }
    }
    // The window's normal bounds, used as they are unless the MainForm line replaces them.
    QRect skin_bounds(frame.NormalLeft, frame.NormalTop, frame.NormalWidth, frame.NormalHeight);
    for (const ComponentLines::Line& line : components.lines) {
        const std::vector<int>& v = line.values;
        QWidget* widget = line.widget;
        const QRect bounds(v[0], v[1], v[2], v[3]);
        const bool visible = v[4] != 0;
        SkinControl* control = AsSkinControl(widget);
        switch (line.component_class) {
        case ComponentClass::MainForm:
            // The skin's bounds count for a skin of fixed width, or in full screen. A normal
            // window of free width keeps the bounds it has.
            if (!frame.AllowWidthChange || frame.FullScreen())
                skin_bounds = bounds;
            break;
        case ComponentClass::PanelFill:
            widget->setGeometry(bounds);
            widget->setVisible(visible);
            control->SetBitmapIndex(v[5]);
            break;
        case ComponentClass::BitmapButton:
            // View buttons take just their picture; the place and visibility in the line are
            // ignored.
            if (widget->parentWidget() && widget->parentWidget()->objectName() == QLatin1String("ViewBtnsPnl")) {
                control->SetBitmapIndex(v[5]);
                break;
            }
            // Only moved: the width and height in the line are not used for a button.
            widget->move(bounds.topLeft());
            widget->setVisible(visible);
            control->SetBitmapIndex(v[5]);
            widget->update();
            break;
        case ComponentClass::BitmapSlider: {
            auto* slider = static_cast<SkinBitmapSlider*>(widget);
            control->SetBitmapIndex(v[5]);
            slider->SetBitmapThumbIndex(v[6]);
            // A list's scroll bar takes the width alone and passes it to its column. Its height
            // belongs to the list beside it, and the visibility in the line is not applied.
            if (kListSliders.contains(widget->objectName())) {
                widget->resize(v[2], widget->height());
                if (QWidget* column = ListSliderColumn(widget))
                    column->setFixedWidth(v[2]);
            } else {
                widget->setGeometry(bounds);
                widget->setVisible(visible);
            }
            break;
        }
        case ComponentClass::Led: {
            auto* led = static_cast<SkinLed*>(widget);
            widget->setGeometry(bounds);
            widget->setVisible(visible);
            // The three values that MakeComponentList wrote: Tag, colour and border colour, with
            // -1 for no border space.
            led->Tag = v[5];
            led->SetColor(QColor::fromRgb(ColourToRgb(v[6])));
            if (v[7] == -1) {
                led->BorderSpace = 0;
            } else {
                led->BorderSpace = 1;
                led->BorderSpaceColor = QColor::fromRgb(ColourToRgb(v[7]));
            }
            led->update();
            break;
        }
        case ComponentClass::Panel:
        case ComponentClass::MMPanel:
            widget->setGeometry(bounds);
            widget->setVisible(visible);
            control->SetColor(QColor::fromRgb(ColourToRgb(v[5])));
            break;
        case ComponentClass::Marquee: {
            // Takes the vertical place and height from the skin but keeps its own x and width.
            widget->setGeometry(widget->x(), v[1], widget->width(), v[3]);
            widget->setVisible(visible);
            QFont font = widget->font();
            // A size of 0 or less keeps the font the marquee has.
            if (v[5] > 0)
                font.setPixelSize(FontPixelsOfPoints(v[5]));
            widget->setFont(font);
            break;
        }
        }
    }
    // Set once, after all lines, in case the MainForm line changed the bounds.
    frame.SetMainFormBounds(skin_bounds.x(), skin_bounds.y(), skin_bounds.width(), skin_bounds.height());
    for (const QString& name : kSliderContainers) {
        if (QWidget* container = Named(name)) {
            // Comes after the lines because they may have shown these panels. Nested ones are
            // included; the bitmap sliders are of another class and stay.
            for (QWidget* child : container->findChildren<QWidget*>()) {
                SkinControl* part = AsSkinControl(child);
                if (part && (part->Class() == SkinClass::Panel || part->Class() == SkinClass::PanelFill))
                    child->hide();
            }
        }
    }
    SkinPanelFill* first = frame.VisualPanel(0);
    // The first slot is not left empty: if no visual went there, the equaliser is taken from
    // wherever it sits, even from another slot.
    if (first->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty())
        if (QWidget* equaliser = Named(QStringLiteral("MasterEqPnl"))) {
            equaliser->setParent(first);
            equaliser->move(0, 0);
            equaliser->show();
        }
}

// Fits widgets to their pictures. Bitmap numbers and bitmaps must both be in place; a widget with
// number -1 or without a picture keeps its size.
void WindowSkins::AutoSizePanels() {
    SkinnedFrame& frame = window_.Frame();
    // These take only the height of their picture: 500 wide with a picture of 20 by 24, the panel
    // becomes 500 by 24.
    static const QStringList keep_width{"PlayerPnl", "LibraryHdrPnl", "PlayListHdrPnl", "ViewBtnPnl"};
    static const QStringList own_sliders{"MasterVolumeSldr", "TrackPosSldr", "MasterPitchSldr"};
    for (QWidget* widget : window_.findChildren<QWidget*>()) {
        SkinControl* control = AsSkinControl(widget);
        if (!control || control->BitmapIndex() == -1)
            continue;
        const QImage picture = control->Bitmap();
        if (picture.isNull())
            continue;
        if (control->Class() == SkinClass::PanelFill) {
            if (keep_width.contains(widget->objectName()))
                widget->resize(widget->width(), picture.height());
            else
                widget->resize(picture.width(), picture.height());
        } else if (control->Class() == SkinClass::BitmapSlider) {
            // Other bitmap sliders keep their size, among them the lists' scroll bars, whose width
            // comes from the skin's line.
            const QString parent = widget->parentWidget() ? widget->parentWidget()->objectName() : QString();
            if (parent == QLatin1String("MasterEqPnl") || parent == QLatin1String("EqPresetPnl") ||
                own_sliders.contains(widget->objectName()))
                widget->resize(picture.size());
        }
    }
    // Places both side panels by the window's edges, in coordinates shifted by the player panel's
    // x. With that at 50, a window of 1024 and a right panel of 200, the right one moves to 774,
    // which is 824 in the window and ends at its edge.
    frame.PlayerLeftPnl()->move(-frame.PlayerPnl()->x(), frame.PlayerLeftPnl()->y());
    frame.PlayerRightPnl()->move(window_.width() - frame.PlayerPnl()->x() - frame.PlayerRightPnl()->width(),
                                 frame.PlayerRightPnl()->y());
    frame.FormResize();
}

// Writes the running skin as loose files for CompileSkin to read. Without overwrite, numbered
// bitmaps already there are kept and Components.txt is not written; Bitmaps.bml is written either
// way. Files written before an error stay.
bool WindowSkins::MakeComponentFiles(bool overwrite) {
    const QDir folder(BitmapsFolder());
    if (!QDir().mkpath(folder.path())) {
        WriteEventLog(QStringLiteral("The folder ") + folder.path() + QStringLiteral(" cannot be made"));
        return false;
    }
    TMMBitmapList& skins = window_.Frame().Skins();
    try {
        skins.SaveToFile(folder.filePath(QStringLiteral("Bitmaps.bml")));
        for (int i = 0; i < skins.Count(); ++i) {
            const QString path = folder.filePath(BitmapFileName(i));
            if (!overwrite && QFileInfo::exists(path))
                continue;
            WriteFileAtomically(path, skins.GetBitmap(i).SaveToBmpFile());
        }
        if (overwrite) {
            QByteArray text;
            for (const QString& line : MakeComponentList())
                text += line.toUtf8() + "\r\n";
            WriteFileAtomically(folder.filePath(QStringLiteral("Components.txt")), text);
        }
    } catch (const std::exception& error) {
        WriteEventLog(QStringLiteral("The skin set cannot be written: ") + QString::fromLocal8Bit(error.what()));
        return false;
    }
    return true;
}

// Builds the running skin from the loose files in the bitmaps folder. load_status_ tells how far
// it came.
void WindowSkins::CompileSkin() {
    SkinnedFrame& frame = window_.Frame();
    {
        const UpdatesLock held(window_);
        settings_.Skins.SkinWasLoaded = true;
        frame.AllowWidthChange = false;
        load_status_.clear();
        const QDir folder(BitmapsFolder());
        const QString components = folder.filePath(QStringLiteral("Components.txt"));
        try {
            // Without this file the layout stays as it is and only the bitmaps are taken.
            if (QFileInfo::exists(components)) {
                QFile file(components);
                if (file.open(QIODevice::ReadOnly))
                    LoadComponents(SplitTextLines(DecodeText(file.readAll())));
            }
        } catch (const SkinFileError& error) {
            load_status_ = error.Text();
            WriteEventLog(QStringLiteral("Components.txt cannot be applied: ") + error.Text());
            // A bad text ends the whole step before any bitmap is read, and load_status_ keeps the
            // reason.
            return;
        }
        TMMBitmapList& skins = frame.Skins();
        temp_bmp_list_.Clear();
        // Leaves room for ten bitmaps beyond the running ones: with 60 running, numbers 0 to 69
        // are tried.
        const int limit = skins.Count() + 10;
        for (int i = 0; i < limit; ++i) {
            const QString name = BitmapFileName(i);
            load_status_ = QStringLiteral("Loading \"") + name + u'"';
            const QString path = folder.filePath(name);
            try {
                // Widgets refer to bitmaps by number, so each number must be filled to keep the
                // later ones in place: from the file, else from the running set. Beyond the
                // running set the first missing number ends the list.
                if (QFileInfo::exists(path))
                    temp_bmp_list_.AddFromFile(path);
                else if (i < skins.Count())
                    temp_bmp_list_.Add(skins.GetBitmap(i));
                else
                    break;
            } catch (const InvalidBitmapError&) {
                // A file that is no bitmap keeps the running bitmap of its number.
                WriteEventLog(QStringLiteral("Not a bitmap: ") + path);
                if (i < skins.Count())
                    temp_bmp_list_.Add(skins.GetBitmap(i));
                else
                    break;
            }
        }
        // The new set was gathered aside, so the running bitmaps could be read until now; they are
        // replaced in one step.
        skins.Assign(&temp_bmp_list_);
        skins.Compressed = true;
        frame.SetupVelorandColors();
        AutoSizePanels();
        if (ViewBarWidget* bar = window_.ViewBarControl())
            bar->SetupViewBtnPnl();
        if (PlayListView* view = player_.View())
            view->AdjustPlaylistColumnWidths();
        if (SavedListPanel* pane = player_.SavedPane())
            pane->AdjustSavedListColumnWidths();
    }
    load_status_ = QStringLiteral("Bitmaps loaded");
    temp_bmp_list_.Clear();
}

// With no next skin named, the button acts as the load button.
void WindowSkins::NextSkinBtnClick() {
    window_.MaintBtnsPnl()->KeepOpen();
    if (window_.Frame().NextSkinFileName.isEmpty())
        LoadSkinBtnClick();
    else
        window_.Frame().GetNextSkin();
}

// An empty result covers a locked dialog, no dialog callback, and whatever empty path the dialog
// gives back, so callers just stop on it.
QString WindowSkins::AskForSkin(bool save) const {
    if (locks_.FileOpenDialogsLocked || !AskSkinPath)
        return {};
    // Until a dialog chose one, the dialogs show the current skin file, or the folder
    // "Skins" while that is the setting (its default).
    QString folder = dialog_folder_;
    QString file_name = dialog_file_name_;
    if (folder.isEmpty()) {
        const QString current = settings_.Skins.SkinFileName;
        const QFileInfo info(current);
        // The trailing slash marks a folder even when it does not exist, where isDir would say no.
        if (!current.isEmpty() && !current.endsWith(u'/') && !info.isDir()) {
            folder = info.absolutePath();
            file_name = info.fileName();
        } else {
            folder = QDir(ProgramFolder).filePath(QStringLiteral("Skins"));
        }
    }
    if (save) {
        // A name to save under, never the folder's own.
        if (!QDir().mkpath(folder))
            WriteEventLog(QStringLiteral("The folder ") + folder + QStringLiteral(" cannot be made"));
        // A name that is no skin file is replaced by one made from the window's width, so that a
        // window of 1024 gets a name ending in "~1024.skn".
        if (!file_name.endsWith(QLatin1String(".skn"), Qt::CaseInsensitive))
            file_name = QStringLiteral("Velorand~") + QString::number(window_.width()) + QStringLiteral(".skn");
    }
    return AskSkinPath(save, folder, file_name);
}

void WindowSkins::SaveSkinBtnClick() {
    QString path = AskForSkin(true);
    if (path.isEmpty() || QFileInfo(path).isDir())
        return;
    // The save dialog's default extension.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".skn");
    const QString name = QFileInfo(path).fileName();
    // The description is the name without its last four characters: "Blue.skn" gives "Blue". The
    // minimum keeps a shorter name from being cut by more than it has.
    SaveSkin(path, name.chopped(std::min<qsizetype>(4, name.size())));
    dialog_folder_ = QFileInfo(path).absolutePath();
    dialog_file_name_ = name;
}

void WindowSkins::LoadSkinBtnClick() {
    const QString path = AskForSkin(false);
    if (path.isEmpty())
        return;
    LoadSkin(path);
    // From now on the dialogs open where this file lies, whatever the settings say.
    dialog_folder_ = QFileInfo(path).absolutePath();
    dialog_file_name_ = QFileInfo(path).fileName();
    RedrawLists();
}

// Changes the setting alone; the skin on show stays. StartColours and StartSkin read it at the
// start.
void WindowSkins::LoadSkinCBClick(bool load_skins) { settings_.Skins.LoadSkins = load_skins; }
