/*
 * Joins the settings window to the running program. ShowPage carries the stored settings into a
 * page's controls, and the handlers connected in the constructor carry the user's changes back,
 * applying at once those that the sound output, the display, the track cache or the system must
 * follow. Both directions share the showing_ flag: while it is set, a control changed by the code
 * is not taken for a change by the user. Text sizes and colours take effect when chosen but stay
 * open until they are saved or put back, and an enabled "Save" button marks that state.
 */
#include "mainwindow/WindowSettings.h"

#include "library/EventLog.h"
#include "library/ExplorerPlaces.h"
#include "library/MessageDialog.h"
#include "mainwindow/EnableDisablePage.h"
#include "mainwindow/MaintenancePanel.h"
#include "mainwindow/ProgramRun.h"
#include "mainwindow/SkinsPage.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/TrackSettingsRun.h"
#include "mainwindow/WindowPlayer.h"
#include "mainwindow/WindowSkins.h"
#include "mainwindow/display/WindowPlayerDisplay.h"
#include "mainwindow/keys/MainWindowKeys.h"
#include "mainwindow/settings/SettingsRules.h"
#include "mainwindow/settings/TSettingsForm.h"
#include "mainwindow/skin/UpdatesLock.h"
#include "platform/DriveTable.h"
#include "platform/audio/SoundMixer.h"
#include "player/CacheFolders.h"
#include "player/MainSettings.h"
#include "player/SoundCardChoice.h"
#include "player/TrackCache.h"
#include "player/ui/NormInfoPanel.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

namespace {

// The values are the tab indexes of the settings form: ApplyPhase2Settings counts through the tabs
// and hands each index to ShowPage. A tab added or moved must be added or moved here in the same
// place.
enum Page : int {
    SoundCardsPage, AudioLevelsPage, NormalizerPage, CrossfaderPage, PerformancePage, ScreenPage,
    EnableDisable, ColoursPage, SkinsPageIndex, CachePage, OfflinePage, RemotePage, HintsPage, PluginsPage,
};

// The cast is unchecked, so it may be used only on a page whose layout is a QFormLayout.
QFormLayout* FormOf(QWidget* page) { return static_cast<QFormLayout*>(page->layout()); }

// Qt emits toggled only when the state really changes, and then within this call, so a caller that
// only shows a value must have showing_ set.
void Check(QAbstractButton* box, bool on) { box->setChecked(on); }

}  // namespace

// The window, player, track settings and skins are dereferenced here, so the run must have made
// them all before this object, and they must outlive it.
WindowSettings::WindowSettings(ProgramRun& run, MessageDialog& dialog)
    : run_(run), window_(*run.Window()), player_(*run.Player()), track_settings_(*run.TrackSettings()),
      skins_(*run.Skins()), settings_(run.Settings()), dialog_(dialog),
      form_(std::make_unique<TSettingsForm>(*run.Keys(), run.Window())) {
    TSettingsForm& f = *form_;
    TMainForm& window = window_;
    WindowSkins& skins = skins_;
    MainSettings& settings = settings_;
    // The chain's controls keep their actions and move onto their pages.
    ChainSettingsPanel& chain = *track_settings_.ChainSettings();
    // addRow gives each control a new parent, the page, while the panel's accessors still return
    // it. ShowPage and PageDefaults go on reaching the controls through the panel.
    FormOf(f.Page(AudioLevelsPage))->addRow(QStringLiteral("Pre-amplification"), chain.PreAmpVol());
    FormOf(f.Page(NormalizerPage))->addRow(chain.EnAutoNorm());
    FormOf(f.Page(NormalizerPage))->addRow(QStringLiteral("Scan Priority"), chain.ScanIntervalSldr());
    FormOf(f.Page(NormalizerPage))->addRow(chain.ScanFilesBtn());
    FormOf(f.Page(PerformancePage))->addRow(chain.BypassEqCB());
    // Only the panel's own area is hidden. The object stays in use, since ShowPage calls its
    // ShowSettings.
    chain.hide();
    // Made as a child of its page, which is how PageDefaults finds it again.
    auto* lock_page = new EnableDisablePage(skins.DisableHidePage(), f.Page(EnableDisable));
    FormOf(f.Page(EnableDisable))->addRow(lock_page);
    // The page's seventy rows wait for the window; its size counts them.
    f.OnFirstShow = [lock_page] { lock_page->MakeRows(); };
    FormOf(f.Page(SkinsPageIndex))->addRow(new SkinsPage(skins, settings, f.Page(SkinsPageIndex)));

    f.OnClose = [this] { CloseColours(); };
    f.OnPageShown = [this](int page) { ShowPage(page); };
    f.OnPageDefaults = [this](int page) { PageDefaults(page); };

    // A box that is the store of its flag.
    auto store_box = [this, &f](QCheckBox* box, bool& flag) {
        // The handler keeps a reference to the flag itself, so the settings must outlive the form.
        // The form is the context of the connection, which therefore ends with it.
        QObject::connect(box, &QCheckBox::toggled, &f, [this, &flag](bool on) {
            if (!showing_)
                flag = on;
        });
    };
    // Sound Cards
    QObject::connect(f.SoundDevices, &QComboBox::activated, &f, [this](int index) { SoundDevicesChange(index); });
    QObject::connect(f.SoundMixers, &QComboBox::activated, &f, [this](int index) { SoundMixersChange(index); });
    // Audio Levels
    QObject::connect(f.SetMasterBtn, &QPushButton::clicked, &f, [this] {
        VolumeControl& volume = player_.Volume();
        // The selected control is state shared by all users of the volume, so "wo" is selected
        // again at the end, also when the level could not be read.
        volume.SelectVolumeControl(QStringLiteral("mv"));
        const int level = volume.MyGetVolume();
        // A negative level is a failed reading and leaves the stored master volume as it was.
        if (level >= 0)
            settings_.Volume.WinMasterVol = level;
        volume.SelectVolumeControl(QStringLiteral("wo"));
    });
    store_box(f.DisableMVSetupCB, settings.Volume.DisableMVSetup);
    // Crossfader
    auto fade = [this] {
        // The three values are stored together because moving one slider can move another. While a
        // page is being filled nothing is stored, though the sliders still move each other.
        if (showing_)
            return;
        settings_.CrossFade.BeforeEnd = form_->BeforeEndSldr->value();
        settings_.CrossFade.FadeOut = form_->XFadeOutSldr->value();
        settings_.CrossFade.FadeIn = form_->XFadeInSldr->value();
    };
    QObject::connect(f.BeforeEndSldr, &QSlider::valueChanged, &f, [this, fade](int v) {
        // The rule gets both positions and returns the pair that goes together. Setting the other
        // slider runs that slider's handler inside this one. The exchange ends when a value no
        // longer changes, as Qt then emits no signal.
        const CrossFadeSliders s = BeforeEndMoved({v, form_->XFadeOutSldr->value()}, v);
        form_->XFadeOutSldr->setValue(s.fade_out);
        fade();
    });
    QObject::connect(f.XFadeOutSldr, &QSlider::valueChanged, &f, [this, fade](int v) {
        const CrossFadeSliders s = FadeOutMoved({form_->BeforeEndSldr->value(), v}, v);
        form_->BeforeEndSldr->setValue(s.before_end);
        fade();
    });
    QObject::connect(f.XFadeInSldr, &QSlider::valueChanged, &f, fade);
    store_box(f.DisableFadeOutCB, settings.Volume.DisableFadeOut);
    // Performance
    for (int i = 0; i < 3; ++i)
        QObject::connect(f.PriorityBtn[i], &QRadioButton::toggled, &f, [this, i](bool on) {
            // toggled also comes from the button that goes off, and only the one going on counts.
            // The first button stores 1, the third 3. No showing_ check is needed, as ShowPage
            // ticks the button of the value already stored.
            if (on)
                settings_.Performance.Priority = i + 1;
        });
    QObject::connect(f.WOBufferSize, &QSpinBox::valueChanged, &f, [this] {
        // A changed number only makes "Set Buffer" available. Filling the page must not do so, as
        // nothing is pending then.
        if (!showing_)
            form_->SetBufferBtn->setEnabled(true);
    });
    // Only the arrows change the buffer size; a typed size waits for them or "Set Buffer".
    f.WOBufferSize->Stepped = [this](int kb) { settings_.Performance.WaveOutBufferSize = kb * 1024; };
    QObject::connect(f.SetBufferBtn, &QPushButton::clicked, &f, [this] {
        // Playing ends here: the output is stopped and closed before the card is selected again.
        player_.Output().WaveDevDo(DeckOutput::Stop);
        player_.Output().WaveDevDo(DeckOutput::Close);
        // The card's output is made again, closed, with the new buffer size.
        run_.SelectSoundCard();
        form_->SetBufferBtn->setEnabled(false);
    });
    // Screen Control
    for (int i = 0; i < 4; ++i)
        QObject::connect(f.SSTypeBtn[i], &QRadioButton::released, &f, [this, i] { settings_.Screen.SSType = i + 1; });
    QObject::connect(f.DisableSSCB, &QCheckBox::toggled, &f, [this](bool on) {
        // Without this check, merely filling the page could apply the system parameters again.
        if (showing_)
            return;
        settings_.Screen.DisableWinScreenSaver = on;
        run_.Life().ApplySystemParameters();
    });
    QObject::connect(f.DisablePMCB, &QCheckBox::toggled, &f, [this](bool on) {
        if (showing_)
            return;
        settings_.Screen.DisablePowerMan = on;
        run_.Life().ApplySystemParameters();
    });
    store_box(f.SSEnabled, settings.Screen.ScreenSaveEnabled);
    store_box(f.BTFCB, settings.Screen.BringToFrontEnabled);
    // Stored when the editing ends, not at each digit: typing 600 does not store 6 and 60 on the
    // way. setValue does not emit this signal, so ShowPage can fill the box without a check here.
    QObject::connect(f.ScreenSaveSeconds, &QSpinBox::editingFinished, &f,
                     [this] { settings_.Screen.ScreenSaveDelay = form_->ScreenSaveSeconds->value(); });
    QObject::connect(f.BTFSeconds, &QSpinBox::editingFinished, &f,
                     [this] { settings_.Screen.BringToFrontDelay = form_->BTFSeconds->value(); });
    // Colors && Text Size
    QObject::connect(f.PlayerTextSizeCb, &QComboBox::activated, &f, [this] { PlayerTextSizeChange(); });
    auto list_sizes = [this] {
        // List rows count from 0 and sizes from 1, so the second row stores size 2. The settings
        // change at once; until "Save", ColourResetClick can bring back the sizes kept in the
        // saved_ fields.
        settings_.MainForm.ListTextSize = form_->ListTextSizeCb->currentIndex() + 1;
        settings_.MainForm.ListIconSize = form_->ListIconSizeCB->currentIndex() + 1;
        // Held to the end of the handler, so that the lists are resized under one lock.
        const UpdatesLock held(window_);
        window_.SetupListTextSize(settings_.MainForm.ListTextSize, settings_.MainForm.ListIconSize);
        form_->ColourSaveBtn->setEnabled(true);
    };
    QObject::connect(f.ListTextSizeCb, &QComboBox::activated, &f, list_sizes);
    QObject::connect(f.ListIconSizeCB, &QComboBox::activated, &f, list_sizes);
    QObject::connect(f.ColourSaveBtn, &QPushButton::clicked, &f, [this] { ColourSaveClick(); });
    QObject::connect(f.ColourResetBtn, &QPushButton::clicked, &f, [this] { ColourResetClick(); });
    QObject::connect(f.ColourOriginalBtn, &QPushButton::clicked, &f, [this] { ColourOriginalClick(); });
    f.OnSwatchClick = [this](int row) { SelectSwatch(row); };
    // Takes and returns a colour in the settings' own form, converted to RGB only for the dialog.
    // No value means the dialog was cancelled.
    AskColour = [this](int colour) -> std::optional<int> {
        const QColor chosen = QColorDialog::getColor(QColor::fromRgb(ColourToRgb(colour)), form_.get(),
                                                     QStringLiteral("Color"));
        if (!chosen.isValid())
            return std::nullopt;
        return RgbToColour(chosen.rgb());
    };
    // Cache Settings
    QObject::connect(f.CacheRCb, &QCheckBox::toggled, &f, [this] { CachingBoxChanged(); });
    QObject::connect(f.CacheNCb, &QCheckBox::toggled, &f, [this] { CachingBoxChanged(); });
    store_box(f.PreCacheCB, settings.Cache.PreCache);
    store_box(f.SyncCacheCb, settings.Cache.CacheSync);
    QObject::connect(f.CacheDrives, &QComboBox::activated, &f, [this](int index) {
        // activated comes only from a choice by the user, but there is nothing to move while no
        // cache folder is shown.
        if (form_->CachePathPnl->text().isEmpty() || index < 0)
            return;
        const QString drive = form_->CacheDrives->itemData(index).toString();
        if (drive == settings_.Cache.CacheDrive)
            return;
        // The new drive is stored first, because ShowCacheDrive takes the folder it shows from the
        // settings and not from its argument.
        settings_.Cache.CacheDrive = drive;
        ShowCacheDrive(drive);
        // The records' copies were on the old drive: none may be trusted there now.
        player_.Cache().Cache().SyncCacheWithdb();
        window_.LoadView();
    });
    QObject::connect(f.SetupCacheBtn, &QPushButton::clicked, &f, [this] {
        const QString folder = settings_.Cache.CacheFolder();
        // An empty reason means success. Only then is the typed size stored, so a folder that
        // cannot be made leaves the old size in force.
        const QString reason = MakeCacheFolder(folder);
        if (reason.isEmpty()) {
            // The value is widened before the multiplication, so a large cache is not limited by
            // the range of int.
            settings_.Cache.CacheSize = qint64(form_->CacheSizeEdit->value()) * CacheSizeUnit;
            return;
        }
        const QString text = CacheFolderFailureText(folder, reason);
        WriteEventLog(text);
        dialog_.ShowMessageDialog(text, MsgAlign::Centre, DialogWarning, ButtonOk, NoDialogSlot, false);
    });
    QObject::connect(f.SyncNowBtn, &QPushButton::clicked, &f, [this] {
        // The page is shown again afterwards, because the space used is measured only when it is
        // filled.
        player_.Cache().Cache().SyncCacheWithdb();
        ShowPage(CachePage);
    });
    // Offline Tracks
    QObject::connect(f.DriveListBox, &QListWidget::itemChanged, &f, [this] {
        if (showing_)
            return;
        // The ticks are matched to offline_drives_ by position, so row 2 of the list must be entry
        // 2 there. The row's text would not do as a key: it has a space before the mount point.
        std::vector<bool> ticked;
        for (int i = 0; i < form_->DriveListBox->count(); ++i)
            ticked.push_back(form_->DriveListBox->item(i)->checkState() == Qt::Checked);
        player_.Volumes().PolledDrives = PolledDrivesOf(offline_drives_, ticked);
    });
    // One box stands for two settings, and ShowPage reads back only the one for CD-ROMs. Both must
    // therefore be set together.
    QObject::connect(f.PollCDROMsCB, &QCheckBox::toggled, &f, [this](bool on) {
        if (!showing_)
            settings_.OfflineTracks.PollCDRoms = settings_.OfflineTracks.PollNetworkDrives = on;
    });
    QObject::connect(f.WaitForTrack, &QSpinBox::valueChanged, &f, [this](int position) {
        // The spin box holds a position, and what is stored is the number made from it. ShowPage
        // turns the stored number back into a position with OfflineWaitPosition.
        const int shown = OfflineWaitShown(position);
        form_->WaitForTrackText->setText(QString::number(shown));
        if (!showing_)
            settings_.OfflineTracks.WaitForOfflineTrack = shown;
    });
    // Remote Operation
    f.CmdInterval->Stepped = [this](int v) { settings_.Remote.CmdCheckInterval = v; };
    store_box(f.EnableRemoteCmd, settings.Remote.EnableCmdCheck);
    // Tooltips - Hints
    auto hints = [this](bool general, bool ticked) {
        if (showing_)
            return;
        // The rule is given both stored flags, which box changed and its new state, and it decides
        // both boxes, since one can change the other.
        const HintBoxes boxes =
            HintsChanged({settings_.Help.ShowHints, settings_.Help.ShowListHints}, general, ticked);
        settings_.Help.ShowHints = boxes.show_hints;
        settings_.Help.ShowListHints = boxes.show_list_hints;
        // The boxes are set under showing_, or each change would come back into this handler and
        // be judged as a new click.
        showing_ = true;
        form_->ShowHintsCB->setChecked(boxes.show_hints);
        form_->ShowListHintsCB->setChecked(boxes.show_list_hints);
        showing_ = false;
        window_.LoadHints(boxes.show_hints, boxes.show_list_hints);
    };
    QObject::connect(f.ShowHintsCB, &QCheckBox::toggled, &f, [hints](bool on) { hints(true, on); });
    QObject::connect(f.ShowListHintsCB, &QCheckBox::toggled, &f, [hints](bool on) { hints(false, on); });
    QObject::connect(f.ResetDialogsBtn, &QPushButton::clicked, &f,
                     [this] { window_.Users().SetText(QStringLiteral("1111111111")); });
    // Plugins
    store_box(f.AlwaysLoadVISCB, settings.Plugin.LoadVIS);
    store_box(f.AlwaysLoadDSPCB, settings.Plugin.LoadDSP);
    QObject::connect(f.VISGainSldr, &QSlider::valueChanged, &f, [this](int v) {
        if (!showing_)
            settings_.Plugin.VISGain = v;
    });

    if (QPushButton* button = window.MaintBtnsPnl()->Button("SettingsBtn")) {
        // The button is enabled only now that there is a form to open. A panel without this button
        // is left as it is.
        button->setEnabled(true);
        // The button belongs to the window. With the form as context the connection goes when the
        // form is destroyed, so a later click cannot reach a deleted object.
        QObject::connect(button, &QPushButton::clicked, &f, [this] { SettingsBtnClick(); });
    }
    WriteEventLog(QStringLiteral("SettingsForm Created"));
}

// Defined here, where TSettingsForm is a complete type, as the unique_ptr needs that to delete the
// form.
WindowSettings::~WindowSettings() = default;

// The colour rows are built at the first opening that succeeds; later calls find them built.
// Raising and activating bring forward a window that is already open behind others.
void WindowSettings::SettingsBtnClick() {
    BuildColourRows();
    form_->show();
    form_->raise();
    form_->activateWindow();
}

// Fills the pages from the settings without opening the form. This also gives the saved_ sizes
// their values, which ColourResetClick needs. The two pages left out have no case in ShowPage.
void WindowSettings::ApplyPhase2Settings() {
    for (int page = 0; page < form_->SettingsTS->count(); ++page)
        if (page != EnableDisable && page != SkinsPageIndex)
            ShowPage(page);
}

// Fills one page from the settings with showing_ set throughout. A case must leave by break and
// not by return, or the flag would stay set and the handlers would ignore the user from then on.
// The settings are read through a const reference.
void WindowSettings::ShowPage(int page) {
    TSettingsForm& f = *form_;
    showing_ = true;
    const MainSettings& s = settings_;
    switch (page) {
    case SoundCardsPage: FillSoundLists(); break;
    case AudioLevelsPage: Check(f.DisableMVSetupCB, s.Volume.DisableMVSetup); break;
    case NormalizerPage: track_settings_.ChainSettings()->ShowSettings(); break;
    case CrossfaderPage:
        // Setting one slider may move the other through its handler. The moves are not stored, so
        // the next line still reads the stored fade-out.
        f.BeforeEndSldr->setValue(s.CrossFade.BeforeEnd);
        f.XFadeOutSldr->setValue(s.CrossFade.FadeOut);
        f.XFadeInSldr->setValue(s.CrossFade.FadeIn);
        Check(f.DisableFadeOutCB, s.Volume.DisableFadeOut);
        break;
    case PerformancePage:
        // A priority outside 1 to 3 would index past the buttons, so it leaves them as they are.
        // The same holds for the screen saver type below, with 1 to 4.
        if (s.Performance.Priority >= 1 && s.Performance.Priority <= 3)
            Check(f.PriorityBtn[s.Performance.Priority - 1], true);
        // Stored in bytes and shown in units of 1024: 4096 appears as 4.
        f.WOBufferSize->setValue(s.Performance.WaveOutBufferSize / 1024);
        f.SetBufferBtn->setEnabled(false);
        track_settings_.ChainSettings()->ShowSettings();
        break;
    case ScreenPage:
        if (s.Screen.SSType >= 1 && s.Screen.SSType <= 4)
            Check(f.SSTypeBtn[s.Screen.SSType - 1], true);
        Check(f.DisableSSCB, s.Screen.DisableWinScreenSaver);
        Check(f.DisablePMCB, s.Screen.DisablePowerMan);
        Check(f.SSEnabled, s.Screen.ScreenSaveEnabled);
        Check(f.BTFCB, s.Screen.BringToFrontEnabled);
        f.ScreenSaveSeconds->setValue(s.Screen.ScreenSaveDelay);
        f.BTFSeconds->setValue(s.Screen.BringToFrontDelay);
        break;
    case ColoursPage:
        // A size outside its list leaves the list without a selection.
        f.PlayerTextSizeCb->setCurrentIndex(s.MainForm.PlayerTextSize - 1);
        f.ListTextSizeCb->setCurrentIndex(s.MainForm.ListTextSize - 1);
        f.ListIconSizeCB->setCurrentIndex(s.MainForm.ListIconSize - 1);
        // The sizes in force when the page is filled are the ones ColourResetClick returns to.
        saved_player_text_ = s.MainForm.PlayerTextSize;
        saved_list_text_ = s.MainForm.ListTextSize;
        saved_list_icon_ = s.MainForm.ListIconSize;
        f.ColourSaveBtn->setEnabled(false);
        // ApplyPhase2Settings can come here before the form was ever opened, when there are no
        // rows to colour yet.
        if (f.ColourRowsBuilt())
            f.ShowSwatches(skins_.ColourEditorRows().Rows());
        break;
    case CachePage: {
        Check(f.CacheRCb, s.Cache.CacheRemovable);
        Check(f.CacheNCb, s.Cache.CacheNetwork);
        Check(f.PreCacheCB, s.Cache.PreCache);
        Check(f.SyncCacheCb, s.Cache.CacheSync);
        f.CachePathPnl->setText(s.Cache.CacheFolder());
        f.CacheDrives->clear();
        const QStringList drives =
            CacheDriveChoices(CurrentDriveTable().Drives(), QDir::homePath(), s.Cache.CacheDrive);
        for (const QString& drive : drives)
            f.CacheDrives->addItem(drive, drive);
        // findData gives -1 for a drive that is not in the list, which leaves it without a
        // selection. Neither this nor the refill emits activated, so the drive handler does not
        // run.
        f.CacheDrives->setCurrentIndex(f.CacheDrives->findData(s.Cache.CacheDrive));
        ShowCacheDrive(s.Cache.CacheDrive);
        f.CacheSizeEdit->setValue(CacheSizeEditValue(s.Cache.CacheSize));
        TrackCache& cache = player_.Cache().Cache();
        // CacheUsed is brought up to date by this call, so it must come before the field is read.
        cache.GetCacheUsed();
        f.CacheUsedPnl->setText(MegabytesText(cache.CacheUsed));
        const bool on = s.Cache.CachingOn();
        // With caching off these controls are greyed. The two caching boxes are not among them, or
        // caching could never be switched on again here.
        for (QWidget* w : std::initializer_list<QWidget*>{f.PreCacheCB, f.CacheSizeEdit, f.CacheDrives,
                                                           f.SetupCacheBtn, f.SyncNowBtn, f.SyncCacheCb})
            w->setEnabled(on);
        break;
    }
    case OfflinePage:
        Check(f.PollCDROMsCB, s.OfflineTracks.PollCDRoms);
        f.WaitForTrack->setValue(OfflineWaitPosition(s.OfflineTracks.WaitForOfflineTrack));
        f.WaitForTrackText->setText(QString::number(OfflineWaitPosition(s.OfflineTracks.WaitForOfflineTrack)));
        ShowOfflineDrives();
        break;
    case RemotePage:
        f.CmdInterval->setValue(s.Remote.CmdCheckInterval);
        Check(f.EnableRemoteCmd, s.Remote.EnableCmdCheck);
        break;
    case HintsPage:
        Check(f.ShowHintsCB, s.Help.ShowHints);
        Check(f.ShowListHintsCB, s.Help.ShowListHints);
        break;
    case PluginsPage:
        f.VISName->setText(s.Plugin.VISName);
        f.DSPName->setText(s.Plugin.DSPName);
        Check(f.AlwaysLoadVISCB, s.Plugin.LoadVIS);
        Check(f.AlwaysLoadDSPCB, s.Plugin.LoadDSP);
        f.VISGainSldr->setValue(s.Plugin.VISGain);
        break;
    default: break;
    }
    showing_ = false;
}

// Sets the controls and not the settings: the handlers store and apply each value as if the user
// had entered it, so showing_ must be clear. Where it is set for a few lines, the default is only
// shown. Pages without a case here, such as the sound cards, have no defaults.
void WindowSettings::PageDefaults(int page) {
    TSettingsForm& f = *form_;
    ChainSettingsPanel& chain = *track_settings_.ChainSettings();
    switch (page) {
    case AudioLevelsPage:
        f.DisableMVSetupCB->setChecked(false);
        chain.PreAmpVol()->setValue(16383);
        break;
    case NormalizerPage:
        chain.EnAutoNorm()->setChecked(true);
        chain.ScanIntervalSldr()->setValue(75);
        break;
    case CrossfaderPage:
        // The fade-out is set after this slider, so its default replaces whatever the handler made
        // of it.
        f.BeforeEndSldr->setValue(10000);
        f.XFadeOutSldr->setValue(2500);
        f.XFadeInSldr->setValue(1500);
        f.DisableFadeOutCB->setChecked(false);
        break;
    case PerformancePage:
        f.PriorityBtn[0]->setChecked(true);
        showing_ = true;  // only shows the default; the buffer in force changes through "Set Buffer"
        f.WOBufferSize->setValue(4);
        showing_ = false;
        chain.BypassEqCB()->setChecked(false);
        break;
    case ScreenPage:
        showing_ = true;
        // The third button stands for type 3. The type is stored on a button's release and the
        // seconds at the end of editing, so these lines show the defaults without storing them.
        f.SSTypeBtn[2]->setChecked(true);
        f.ScreenSaveSeconds->setValue(600);
        f.BTFSeconds->setValue(720);
        showing_ = false;
        f.SSEnabled->setChecked(true);
        f.DisableSSCB->setChecked(false);
        f.DisablePMCB->setChecked(false);
        f.BTFCB->setChecked(false);
        break;
    case EnableDisable:
        if (auto* lock_page = f.Page(EnableDisable)->findChild<EnableDisablePage*>())
            lock_page->ClearClick();
        break;
    case ColoursPage: f.ColourOriginalBtn->click(); break;
    case SkinsPageIndex:
        for (QCheckBox* box : f.Page(SkinsPageIndex)->findChildren<QCheckBox*>())
            box->setChecked(false);
        break;
    case CachePage:
        // The first two boxes run CachingBoxChanged when they change, which fills the page again
        // from the settings. That may grey the other two, but setChecked works on a disabled box
        // as well.
        for (QCheckBox* box : {f.CacheRCb, f.CacheNCb, f.PreCacheCB, f.SyncCacheCb})
            box->setChecked(false);
        break;
    case RemotePage:
        showing_ = true;
        f.CmdInterval->setValue(5);
        showing_ = false;
        f.EnableRemoteCmd->setChecked(false);
        break;
    case HintsPage:
        f.ShowHintsCB->setChecked(true);
        f.ResetDialogsBtn->click();
        break;
    case PluginsPage:
        f.AlwaysLoadVISCB->setChecked(false);
        f.AlwaysLoadDSPCB->setChecked(false);
        f.VISGainSldr->setValue(24575);
        break;
    default: break;
    }
}

// Runs when the form closes. The enabled "Save" button is the only record of unsaved changes, so
// any code that changes a size or colour has to enable it.
void WindowSettings::CloseColours() {
    if (!form_->ColourSaveBtn->isEnabled())
        return;
    const int answer = dialog_.ShowMessageDialog(QStringLiteral("Save changes to Colors and Text Sizes ?\r"),
                                                 MsgAlign::Centre, DialogWarning, ButtonYes | ButtonNo,
                                                 NoDialogSlot, false);
    // Any answer but Yes counts as No and puts the old colours and sizes back.
    if (answer == DialogYes) {
        ColourSaveClick();
    } else {
        const UpdatesLock held(window_);
        ColourResetClick();
    }
    // Needed after a reset: ColourResetClick applies the player size through PlayerTextSizeChange,
    // which enables "Save". Left so, the next close would ask again.
    form_->ColourSaveBtn->setEnabled(false);
}

// The editor must be built first, since the form makes its rows from the editor's. If the form
// still has none, nothing is connected and the next opening tries again. Once they exist the early
// return keeps ColorPick from being connected twice, which would ask for a colour twice per click.
void WindowSettings::BuildColourRows() {
    if (form_->ColourRowsBuilt())
        return;
    skins_.BuildColourEditor();
    ColourEditor& editor = skins_.ColourEditorRows();
    form_->BuildColourRows(editor.Rows());
    if (!form_->ColourRowsBuilt())
        return;
    SelectSwatch(0);
    QObject::connect(form_->ColorPick, &QPushButton::clicked, form_.get(), [this] { ColorPickClick(); });
}

void WindowSettings::SelectSwatch(int row) {
    skins_.ColourEditorRows().Select(row);
    // The form marks what the editor reports as selected, not the row asked for, so the two cannot
    // differ.
    form_->SelectSwatch(skins_.ColourEditorRows().Selected());
}

void WindowSettings::ColorPickClick() {
    const ColourEditor& editor = skins_.ColourEditorRows();
    // A negative selection means no swatch is chosen. It must be ruled out before the cast to
    // size_t below, which would turn -1 into a huge index.
    if (editor.Selected() < 0 || !AskColour)
        return;
    const std::optional<int> chosen = AskColour(editor.Rows()[size_t(editor.Selected())].colour);
    // A cancelled dialog, or a colour the editor does not take, leaves the swatches and the "Save"
    // button as they were.
    if (!chosen || !skins_.ChooseColour(*chosen))
        return;
    form_->ShowSwatches(editor.Rows());
    form_->ColourSaveBtn->setEnabled(true);
}

// Applies the size chosen in the list at once: row 2 gives size 3. A list without a selection has
// index -1, which gives 0 and changes nothing. The reset and the original sizes come through here
// too.
void WindowSettings::PlayerTextSizeChange() {
    const int size = form_->PlayerTextSizeCb->currentIndex() + 1;
    if (size < 1)
        return;
    settings_.MainForm.PlayerTextSize = size;
    player_.DisplayPanel().SetupPlayerTextSize(size);
    form_->ColourSaveBtn->setEnabled(true);
}

void WindowSettings::ColourSaveClick() {
    TSettingsForm& f = *form_;
    f.ColourSaveBtn->setEnabled(false);
    // A list without a selection keeps the size in force.
    const auto shown = [](const QComboBox* list, int size) {
        // Row 1 gives size 2; with index -1 the size passed in comes back.
        return list->currentIndex() >= 0 ? list->currentIndex() + 1 : size;
    };
    MainSettings::MainFormKeys& form = settings_.MainForm;
    form.PlayerTextSize = shown(f.PlayerTextSizeCb, form.PlayerTextSize);
    player_.DisplayPanel().SetupPlayerTextSize(form.PlayerTextSize);
    skins_.SaveColourEditor(shown(f.ListTextSizeCb, form.ListTextSize), shown(f.ListIconSizeCB, form.ListIconSize));
    // From here on a reset returns to the sizes just saved. The list sizes are read from the
    // settings, so this must follow SaveColourEditor, which was given the new ones.
    saved_player_text_ = form.PlayerTextSize;
    saved_list_text_ = form.ListTextSize;
    saved_list_icon_ = form.ListIconSize;
}

void WindowSettings::ColourResetClick() {
    TSettingsForm& f = *form_;
    f.ColourSaveBtn->setEnabled(false);
    MainSettings::MainFormKeys& form = settings_.MainForm;
    // The settings get the old sizes before the lists and the display do. Setting a list by code
    // does not emit activated, so the handlers do not run and the sizes must be applied explicitly
    // below.
    form.PlayerTextSize = saved_player_text_;
    form.ListTextSize = saved_list_text_;
    form.ListIconSize = saved_list_icon_;
    f.PlayerTextSizeCb->setCurrentIndex(saved_player_text_ - 1);
    f.ListTextSizeCb->setCurrentIndex(saved_list_text_ - 1);
    f.ListIconSizeCB->setCurrentIndex(saved_list_icon_ - 1);
    player_.DisplayPanel().SetupPlayerTextSize(saved_player_text_);
    // Applying the shown player size enables "Save" again.
    PlayerTextSizeChange();
    // The list sizes go back with the colours.
    skins_.ResetColourEditor();
    if (f.ColourRowsBuilt())
        f.ShowSwatches(skins_.ColourEditorRows().Rows());
}

void WindowSettings::ColourOriginalClick() {
    TSettingsForm& f = *form_;
    // Rows 2, 1 and 0 stand for sizes 3, 2 and 1. The handlers of the two list sizes do not run
    // for a change by code; ColourSaveClick later reads these sizes from the lists.
    f.PlayerTextSizeCb->setCurrentIndex(2);
    f.ListTextSizeCb->setCurrentIndex(1);
    f.ListIconSizeCB->setCurrentIndex(0);
    PlayerTextSizeChange();
    skins_.OriginalColourEditor();
    if (f.ColourRowsBuilt())
        f.ShowSwatches(skins_.ColourEditorRows().Rows());
    f.ColourSaveBtn->setEnabled(true);
}

// Both selections are found by name, as the settings keep names and not numbers. A card or mixer
// that is no longer there gives -1 and leaves its list without a selection.
void WindowSettings::FillSoundLists() {
    TSettingsForm& f = *form_;
    f.SoundDevices->clear();
    const std::unique_ptr<SoundCardList> cards = SystemSoundCards();
    // Counting starts at -1, so a row is the device number plus one: row 0 is device -1 and row 1
    // is device 0. Without any device the list still has one entry.
    for (int device = -1; device < cards->DeviceCount(); ++device)
        f.SoundDevices->addItem(cards->ProductName(device));
    f.SoundDevices->setCurrentIndex(f.SoundDevices->findText(settings_.SoundCards.SoundCardName));
    f.SoundMixers->clear();
    // Without a mixer the list stays empty. The rows follow the mixer numbers, and
    // SoundMixersChange relies on that when it uses the row as the number.
    if (SoundMixer* mixer = run_.Mixer())
        for (int i = 0; i < mixer->MixerCount(); ++i)
            f.SoundMixers->addItem(mixer->MixerName(i));
    f.SoundMixers->setCurrentIndex(f.SoundMixers->findText(settings_.SoundCards.MixerName));
}

// A drive missing from the table shows 0 free. The folder comes from the settings, so a caller
// changing the drive must store it first.
void WindowSettings::ShowCacheDrive(const QString& mount_point) {
    const std::optional<DriveInfo> drive = CurrentDriveTable().Drive(mount_point);
    form_->DriveFreePnl->setText(MegabytesText(drive ? drive->free_bytes : 0));
    form_->CachePathPnl->setText(settings_.Cache.CacheFolder());
}

void WindowSettings::CachingBoxChanged() {
    if (showing_)
        return;
    // Read before the boxes are stored, as the work below depends on caching as a whole going on
    // or off. A box that leaves that answer unchanged only changes its own flag.
    const bool was_on = settings_.Cache.CachingOn();
    settings_.Cache.CacheRemovable = form_->CacheRCb->isChecked();
    settings_.Cache.CacheNetwork = form_->CacheNCb->isChecked();
    const bool on = settings_.Cache.CachingOn();
    if (on != was_on) {
        TrackCache& cache = player_.Cache().Cache();
        // Switching off drops the cache from the records and clears pre-caching with it; switching
        // on matches the records to the cache. The view is loaded again in both cases, since the
        // records have changed.
        if (!on) {
            settings_.Cache.PreCache = false;
            cache.DiscCacheFromDb();
        } else {
            cache.SyncCacheWithdb();
        }
        window_.LoadView();
    }
    // Shows the cleared pre-cache flag and greys or enables the other controls. ShowPage sets
    // showing_, so this does not call itself again.
    ShowPage(CachePage);
}

// Must run with showing_ set, as it does from ShowPage: setting an item's tick emits itemChanged,
// and the handler would then store the polled drives from a half-filled list.
void WindowSettings::ShowOfflineDrives() {
    QListWidget& list = *form_->DriveListBox;
    list.clear();
    offline_drives_.clear();
    for (const DriveInfo& drive : UserDrives(CurrentDriveTable().Drives(), QDir::homePath()))
        offline_drives_.append(drive.mount_point);
    // A drive polled now stays listed: offline, or once chosen by the user.
    for (const QString& drive : player_.Volumes().PolledDrives)
        if (!offline_drives_.contains(drive))
            offline_drives_.append(drive);
    // One row is made for each entry in the same order, which the itemChanged handler needs to
    // match ticks to drives.
    for (const QString& drive : offline_drives_) {
        auto* item = new QListWidgetItem(QLatin1Char(' ') + drive, &list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(player_.Volumes().PolledDrives.contains(drive) ? Qt::Checked : Qt::Unchecked);
    }
}

void WindowSettings::SoundDevicesChange(int index) {
    const QString name = form_->SoundDevices->itemText(index);
    // Choosing the card already in use must not interrupt playing.
    if (index < 0 || name == settings_.SoundCards.SoundCardName)
        return;
    OutputDeckOutput& output = player_.Output();
    // Only an output that is really sounding goes through the transport's stop. A paused one is
    // closed without it.
    if (output.IsInWaveDev(DeckOutput::Started) && !output.IsInWaveDev(DeckOutput::Paused))
        player_.Session().Player.StopBtnClick();
    output.WaveDevDo(DeckOutput::Close);
    // SelectSoundCard is not told which card to take, so the new name has to be in the settings
    // before the call.
    settings_.SoundCards.SoundCardName = name;
    run_.SelectSoundCard();
}

void WindowSettings::SoundMixersChange(int index) {
    SoundMixer* mixer = run_.Mixer();
    // The mixer may be gone or have fewer entries than when the list was filled, so the row is
    // checked against its present count.
    if (!mixer || index < 0 || index >= mixer->MixerCount())
        return;
    settings_.SoundCards.MixerName = mixer->MixerName(index);
    mixer->SelectMixer(index);
    WriteEventLog(QStringLiteral("Mixer selected = ") + mixer->MixerName(index));
    VolumeControl& volume = player_.Volume();
    // Both controls are selected anew now that the mixer has changed. "wo" comes last, so it stays
    // selected and the level shown is its own.
    volume.SelectVolumeControl(QStringLiteral("mv"));
    volume.SelectVolumeControl(QStringLiteral("wo"));
    volume.ShowVolumeLevel();
}
