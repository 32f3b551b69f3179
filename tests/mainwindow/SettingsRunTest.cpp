// The settings window in the running program, through the run's one owner: opened from
// its button and its key, its controls changing the settings the player reads at once,
// and the values stored at power-down.
#include "library/EventLog.h"
#include "library/ModalAnswer.h"
#include "library/TempMessages.h"
#include "library/ui/TMyMessageDlgForm.h"
#include "mainwindow/EnableDisablePage.h"
#include "mainwindow/MaintenancePanel.h"
#include "mainwindow/ProgramRun.h"
#include "mainwindow/RunFixture.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/WindowSettings.h"
#include "mainwindow/WindowSkins.h"
#include "mainwindow/keys/MainWindowKeys.h"
#include "mainwindow/keys/VirtualKeys.h"
#include "mainwindow/settings/SettingsRules.h"
#include "mainwindow/settings/TSettingsForm.h"
#include "mainwindow/skin/LockDown.h"
#include "platform/IniFile.h"
#include "platform/TextFile.h"
#include "player/CacheFolders.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Clicks the button of that caption on the run's message dialog.
void Answer(QWidget* modal, const QString& caption) {
    auto* form = dynamic_cast<TMyMessageDlgForm*>(modal);
    ASSERT_NE(form, nullptr);
    // The text is checked so that a different question, answered with the same caption, does not
    // pass for this one.
    EXPECT_EQ(form->DlgMsg->text(), "Save changes to Colors and Text Sizes ?\n");
    for (QPushButton* button : modal->findChildren<QPushButton*>())
        if (button->text() == caption && button->isVisible()) {
            button->click();
            return;
        }
    ADD_FAILURE() << "no button " << caption.toStdString();
    // Without a matching button the dialog is still closed, so that the call which opened it can
    // return and the test ends with a failure instead of waiting.
    modal->close();
}

// Reads the colour from the live button's palette, so it tells what the window shows and not
// merely what the settings hold.
QColor ViewNameColour(ProgramRun& run) {
    return run.Window()->CurrentViewBtn()->palette().color(QPalette::ButtonText);
}

// Each test follows the same order: write the ini file and add the drives, start the run, work the
// form's controls, then check the run's settings and, after PowerDown, the stored file. Values
// written before the start are the ones the run takes up.
class SettingsRunTest : public RunFixture {
protected:
    // Callers pass whole sections with their headings and line ends; the program section is put in
    // front of them.
    void WriteSettings(const QByteArray& sections) const {
        WriteUserFile("Velorand.ini", "[Program]\r\nVersion=1.0 1\r\n\r\n" + sections);
    }
    // Goes through the maintenance button like a user and finds the page by its caption, so the
    // tests do not depend on the page order. Opening again brings back the same form, which is why
    // callers may keep their first reference.
    static TSettingsForm& Open(ProgramRun& run, const QString& page) {
        run.Window()->MaintBtnsPnl()->Button("SettingsBtn")->click();
        TSettingsForm& form = run.SettingsWindow()->Form();
        form.SettingsTS->setCurrentIndex(form.PageIndex(page));
        return form;
    }
    // A list of the colour page chosen as the user does.
    static void Choose(QComboBox* list, int index) {
        list->setCurrentIndex(index);
        // Qt sends activated only for a user's choice, not for setCurrentIndex, so the signal is
        // emitted by hand to reach the handler.
        emit list->activated(index);
    }
    // The editor's row of a key: rows follow the keys of the stored section.
    int RowOf(const QString& key) const {
        // Gives -1 for a key that is not stored. Call it after the start: a file with CurrentView
        // alone would give row 0, while the running program has the other colours' keys in the
        // section too.
        return int(IniFile(UserFile("Velorand.ini")).ReadSection("Colors").indexOf(key));
    }
};

TEST_F(SettingsRunTest, TheButtonOpensTheWindowAndTheCrossFadeTakesEffectAtOnceAndIsStored) {
    auto run = StartedRun();
    EXPECT_TRUE(ReadTextLines(EventLogPath).join('\n').contains("SettingsForm Created"));
    TSettingsForm& form = Open(*run, "Crossfader");
    ASSERT_TRUE(form.isVisible());
    EXPECT_EQ(form.SettingsTS->count(), 14);
    EXPECT_EQ(form.SettingsTS->tabText(0), "Sound Cards");
    EXPECT_EQ(form.SettingsTS->tabText(13), "Plugins");

    // The lead time below the fade-out takes the fade-out with it; the player reads the model.
    ASSERT_EQ(form.XFadeOutSldr->value(), 2500);
    // A slider's setValue sends valueChanged just as dragging does, so the form's own handler
    // carries the value to the other slider and to the settings.
    form.BeforeEndSldr->setValue(1000);
    EXPECT_EQ(form.XFadeOutSldr->value(), 1000);
    EXPECT_EQ(run->Settings().CrossFade.BeforeEnd, 1000);
    EXPECT_EQ(run->Settings().CrossFade.FadeOut, 1000);

    // The chain's controls are on their pages.
    EXPECT_EQ(form.Page(form.PageIndex("Auto Normalizer"))->findChild<QSlider*>("ScanIntervalSldr") != nullptr, true);
    // The controls are looked up by object name below their page, so one placed on a different
    // page would not be found.
    EXPECT_NE(form.Page(form.PageIndex("Audio Levels"))->findChild<QSlider*>("PreAmpVol"), nullptr);

    form.CloseSettingsBtn->click();
    EXPECT_FALSE(form.isVisible());
    PowerDown(*run);
    IniFile saved(UserFile("Velorand.ini"));
    // The default of -1 cannot be mistaken for a stored time, so a key that was not written fails
    // the check.
    EXPECT_EQ(saved.ReadInteger("CrossFade", "BeforeEnd", -1), 1000);
    EXPECT_EQ(saved.ReadInteger("CrossFade", "FadeOut", -1), 1000);
}

// Kinds are stored from one and the buttons indexed from zero: SSType 4 checks button 3, and
// clicking button 1 stores 2.
TEST_F(SettingsRunTest, TheScreenPageShowsTheStoredKindAndADelayTypedOutOfRangeTakesItsLimit) {
    WriteSettings("[Screen]\r\nSSType=4\r\n");
    auto run = StartedRun();
    TSettingsForm& form = Open(*run, "Screen Control");
    EXPECT_TRUE(form.SSTypeBtn[3]->isChecked()) << "\"Visualizer Plugin\"";
    // Another kind chosen and the page shown again with the visual kind stored.
    form.SSTypeBtn[1]->click();
    EXPECT_EQ(run->Settings().Screen.SSType, 2);
    form.CloseSettingsBtn->click();
    // The setting is changed behind the closed form, so the button can only be right afterwards if
    // showing the page reads the settings again.
    run->Settings().Screen.SSType = 4;
    Open(*run, "Screen Control");
    EXPECT_TRUE(form.SSTypeBtn[3]->isChecked());

    struct Case {
        QSpinBox* box;
        const char* typed;
        int taken;
    };
    // The two boxes have different lower limits: 3 typed into the first becomes 5, and 7 typed
    // into the second becomes 10. Empty text counts as too low, and 12345 is brought down to 9999.
    const Case cases[] = {
        {form.ScreenSaveSeconds, "3", 5},
        {form.ScreenSaveSeconds, "", 5},
        {form.ScreenSaveSeconds, "42", 42},
        {form.BTFSeconds, "12345", 9999},
        {form.BTFSeconds, "7", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The keys go to the line edit inside the spin box. Deleting the selected text first makes
        // the empty case a truly empty box instead of the previous number.
        auto* edit = c.box->findChild<QLineEdit*>();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, c.typed);
        // Stands for leaving the box with Tab, the moment at which unfinished or out-of-range text
        // is settled. sendEvent delivers it before returning, so the checks can follow directly,
        // and the event may live on the stack.
        QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(c.box, &left);
        EXPECT_EQ(c.box->value(), c.taken);
        // The text is checked beside the value because a box can hold the right number while still
        // displaying what was typed.
        EXPECT_EQ(c.box->text(), QString::number(c.taken));
        const int stored = c.box == form.ScreenSaveSeconds ? run->Settings().Screen.ScreenSaveDelay
                                                           : run->Settings().Screen.BringToFrontDelay;
        EXPECT_EQ(stored, c.taken);
    }
}

TEST_F(SettingsRunTest, TheEnableDisableRowsComeWithTheWindowAndShowTheStoredStrings) {
    // Both strings have one character per entry, 70 in all. Entry numbers count from one, so in
    // "0111" the fourth character hides entry 4.
    WriteSettings("[DsblHide]\r\nDisabled=" + QByteArray(70, '0') + "\r\nHidden=0111" + QByteArray(66, '0') +
                  "\r\n");
    auto run = StartedRun();
    const QString name = LockDownEntry(4)->hidden.first();
    // The control's name is taken from the lock-down table, so the test follows the table if the
    // entry changes. The control must already be hidden after the start, before the settings
    // window is opened.
    QWidget* control = run->Window()->findChild<QWidget*>(name);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->isHidden());
    // Fetches the form without opening it, so the page can be examined before it has ever been
    // shown.
    TSettingsForm& form = run->SettingsWindow()->Form();
    auto* page = form.Page(form.PageIndex("Enable / Disable"))->findChild<EnableDisablePage*>();
    ASSERT_NE(page, nullptr);
    // The start makes none of the page's rows.
    EXPECT_TRUE(page->findChildren<QCheckBox*>().isEmpty());

    Open(*run, "Enable / Disable");
    ASSERT_TRUE(page->isVisible());
    // The rows exist from here on, since showing the page has made them; asking for a box earlier
    // would find none.
    ASSERT_NE(page->HiddenBox(4), nullptr);
    EXPECT_TRUE(page->HiddenBox(4)->isVisible());
    EXPECT_TRUE(page->HiddenBox(4)->isChecked());
    EXPECT_FALSE(page->DisabledBox(4)->isChecked());
    page->HiddenBox(4)->setChecked(false);
    EXPECT_FALSE(control->isHidden());
    // Clearing the box changes just the fourth character: "0111" and 66 zeros become "011" and 67
    // zeros, still 70 characters. The control came back into view at once, without a restart.
    EXPECT_EQ(run->Settings().DsblHide.Hidden, QStringLiteral("011") + QString(67, u'0'));
}

TEST_F(SettingsRunTest, TheKeyOpensTheWindowOnTheSoundCardsAndEscapeClosesIt) {
    auto run = StartedRun();
    // The key goes straight to the window's key handler, so the test does not depend on which
    // widget has the focus.
    run->Keys()->FormKeyDown('Z', KeyShift::Ctrl | KeyShift::Alt | KeyShift::Shift);
    TSettingsForm& form = run->SettingsWindow()->Form();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.SettingsTS->currentIndex(), 0);
    // The sound cards come from the audio layer, the one in use selected.
    ASSERT_GE(form.SoundDevices->count(), 1);
    EXPECT_EQ(form.SoundDevices->currentText(), run->Settings().SoundCards.SoundCardName);
    // Escape closes the window.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(SettingsRunTest, OfflinePageListsEachDriveOnceAndTheTickedOnesArePolledAndStored) {
    // 9999 is the endless wait. The slider shows it as 120, so one more step up is needed to
    // choose it again.
    WriteSettings("[OfflineTracks]\r\nWaitForOfflineTrack=9999\r\n");
    drives_.Add("/media/usb", DriveType::Removable, "usb");
    // Scratch space, a fixed drive outside the media folders and a file bound over a
    // file are no places of the user's.
    drives_.Add("/dev/shm", DriveType::RamDisk);
    drives_.Add("/sys/fs/cgroup", DriveType::RamDisk);
    drives_.Add("/srv/system", DriveType::Fixed);
    WriteUserFile("hostname", "box\n");
    drives_.Add(UserFile("hostname"), DriveType::Fixed);
    auto run = StartedRun();
    TSettingsForm& form = Open(*run, "Offline Tracks");
    EXPECT_EQ(form.WaitForTrack->value(), 120);
    EXPECT_EQ(form.WaitForTrackText->text(), "120");
    form.SettingsTS->setCurrentIndex(0);
    // Leaving the page and coming back fills the list a second time; the count of two shows that
    // the old rows are replaced and not added to.
    form.SettingsTS->setCurrentIndex(form.PageIndex("Offline Tracks"));
    ASSERT_EQ(form.DriveListBox->count(), 2);
    // The row's text has a leading space that is not part of the drive; the path stored at
    // power-down comes without it.
    EXPECT_EQ(form.DriveListBox->item(0)->text(), " /");
    EXPECT_EQ(form.DriveListBox->item(1)->text(), " /media/usb");
    // The cache's drive list follows the same rule.
    form.SettingsTS->setCurrentIndex(form.PageIndex("Cache Settings"));
    ASSERT_EQ(form.CacheDrives->count(), 2);
    EXPECT_EQ(form.CacheDrives->itemText(0), "/");
    EXPECT_EQ(form.CacheDrives->itemText(1), "/media/usb");
    form.SettingsTS->setCurrentIndex(form.PageIndex("Offline Tracks"));
    // The arrows step by 5 up to 60 and by 10 above; 121 and more wait for ever.
    form.WaitForTrack->stepBy(1);
    // The step from 120 leads to the top position, which the setting holds as 9999 and not as the
    // slider's own number.
    EXPECT_EQ(form.WaitForTrack->value(), OfflineWaitTopPosition);
    EXPECT_EQ(run->Settings().OfflineTracks.WaitForOfflineTrack, 9999);
    // Ticking the row is enough: the item's change of state reaches the settings without a button,
    // and power-down writes the drive.
    form.DriveListBox->item(1)->setCheckState(Qt::Checked);
    PowerDown(*run);
    IniFile saved(UserFile("Velorand.ini"));
    EXPECT_EQ(saved.ReadString("OfflineTracks", "DriveList", ""), "/media/usb");
}

TEST_F(SettingsRunTest, PageDefaultsActAtOnceButTheBufferOnlyThroughSetBuffer) {
    // The buffer is stored in bytes and shown in units of 1024: 16384 appears as 16. Priority
    // counts from one, so 3 is button 2.
    WriteSettings("[Performance]\r\nPriority=3\r\nWaveOutBufferSize=16384\r\n");
    auto run = StartedRun();
    TSettingsForm& form = Open(*run, "Performance");
    EXPECT_TRUE(form.PriorityBtn[2]->isChecked());
    EXPECT_EQ(form.WOBufferSize->value(), 16);
    form.DefaultBtn->click();
    EXPECT_EQ(run->Settings().Performance.Priority, 1);
    EXPECT_EQ(form.WOBufferSize->value(), 4);
    // The default has moved the box to 4 but the setting keeps 16384, unlike the priority, which
    // has already changed.
    EXPECT_EQ(run->Settings().Performance.WaveOutBufferSize, 16384);
    // The arrows step through the sizes and set the buffer size; "Set Buffer" applies it.
    form.WOBufferSize->stepBy(1);
    EXPECT_EQ(form.WOBufferSize->value(), 8);
    // From 4 the arrow goes to the next size, 8, and the setting becomes 8 * 1024 = 8192.
    EXPECT_EQ(run->Settings().Performance.WaveOutBufferSize, 8192);
    ASSERT_TRUE(form.SetBufferBtn->isEnabled());
    form.SetBufferBtn->click();
    // The button goes grey once the size is applied and so tells whether a change is still
    // waiting.
    EXPECT_FALSE(form.SetBufferBtn->isEnabled());

    // Clearing the general tool tips clears the list ones too.
    form.SettingsTS->setCurrentIndex(form.PageIndex("Tooltips - Hints"));
    form.ShowHintsCB->setChecked(false);
    EXPECT_FALSE(form.ShowListHintsCB->isChecked());
    EXPECT_FALSE(run->Settings().Help.ShowListHints);
    PowerDown(*run);
    IniFile saved(UserFile("Velorand.ini"));
    EXPECT_EQ(saved.ReadInteger("Performance", "Priority", -1), 1);
    // The list hints were never clicked themselves; the 0 stored here comes from the bond with the
    // general box.
    EXPECT_EQ(saved.ReadInteger("Help", "ShowListHints", -1), 0);
}

TEST_F(SettingsRunTest, ChoosingAnotherCacheDriveShowsItsFreeSpaceAndSynchronisesTheCache) {
    WriteSettings("[Cache]\r\nCacheRemovable=1\r\n");
    drives_.Add("/media/usb", DriveType::Removable, "usb");
    auto run = StartedRun();
    TSettingsForm& form = Open(*run, "Cache Settings");
    EXPECT_TRUE(form.CacheRCb->isChecked());
    EXPECT_TRUE(form.CacheDrives->isEnabled());
    // Empties the message line first, so that the text checked below can only come from choosing
    // the drive.
    ClearTempMessage();
    // The drive is found by the item's data, its path, and not by the text shown. A missing drive
    // gives -1 and stops the test.
    const int usb = form.CacheDrives->findData("/media/usb");
    ASSERT_GE(usb, 0);
    form.CacheDrives->setCurrentIndex(usb);
    // As in Choose, the signal has to be sent by hand; without it the drive would be selected in
    // the list but not taken into the settings.
    emit form.CacheDrives->activated(usb);
    EXPECT_EQ(run->Settings().Cache.CacheDrive, "/media/usb");
    EXPECT_EQ(form.DriveFreePnl->text(), "1,024 ");
    EXPECT_TRUE(form.CachePathPnl->text().startsWith("/media/usb"));
    // No record may keep a copy on the drive left behind.
    EXPECT_EQ(TheTempMessages().Text(), "Synchronizing Database with Cache Contents");

    // Caching switched off: the boxes and the drive list are disabled.
    form.CacheRCb->setChecked(false);
    // Removable drives were the only kind being cached here, so clearing that one box switches
    // caching off as a whole.
    EXPECT_FALSE(run->Settings().Cache.CachingOn());
    EXPECT_FALSE(form.CacheDrives->isEnabled());
    PowerDown(*run);
    IniFile saved(UserFile("Velorand.ini"));
    // Switching caching off does not forget the drive: the path is stored beside the 0, ready for
    // when it is switched on again.
    EXPECT_EQ(saved.ReadString("Cache", "CacheDrive", ""), "/media/usb");
    EXPECT_EQ(saved.ReadInteger("Cache", "CacheRemovable", -1), 0);
}

TEST_F(SettingsRunTest, SetupCacheMakesTheUsersFolderOrNamesTheOneItCannotMake) {
    // No one, root included, can make a folder below a regular file.
    const QString blocked = scratch_.write("blocked", "x");
    const QString usable = scratch_.file("usable");
    QDir().mkpath(usable);
    drives_.Add(blocked, DriveType::Fixed, "blocked");
    drives_.Add(usable, DriveType::Fixed, "usable");
    WriteSettings("[Cache]\r\nCacheRemovable=1\r\nCacheDrive=" + blocked.toUtf8() + "\r\n");
    auto run = StartedRun();
    TSettingsForm& form = Open(*run, "Cache Settings");
    const QString folder = CacheFolderOnDrive(blocked);
    EXPECT_EQ(form.CachePathPnl->text(), folder);
    EXPECT_EQ(form.CacheDrives->currentData().toString(), blocked) << "the stored drive is offered, whatever its kind";
    // Typing the size changes nothing in the settings yet; it is taken over when the setup button
    // succeeds.
    form.CacheSizeEdit->setValue(500);
    QString shown;
    {
        // The answer must be in place before the click, because the click does not return while
        // the dialog is open. The text is copied before closing, and the assertion inside leaves
        // only the lambda, not the test.
        ModalAnswer ok([&shown](QWidget* modal) {
            auto* message = dynamic_cast<TMyMessageDlgForm*>(modal);
            ASSERT_NE(message, nullptr);
            shown = message->DlgMsg->text();
            modal->close();
        });
        form.SetupCacheBtn->click();
        EXPECT_TRUE(ok.Seen());
    }
    EXPECT_EQ(shown, CacheFolderFailureText(folder, "Not a directory"));
    EXPECT_EQ(run->Settings().Cache.CacheSize, MinCacheSize) << "nothing changes";

    // The drive is changed in the settings and not in the list, which shows that the button works
    // from the setting. The 500 typed before the failure is still in the box and is now taken: 500
    // * CacheSizeUnit.
    run->Settings().Cache.CacheDrive = usable;
    form.SetupCacheBtn->click();
    EXPECT_TRUE(QFileInfo(CacheFolderOnDrive(usable)).isDir());
    EXPECT_EQ(run->Settings().Cache.CacheSize, 500 * CacheSizeUnit);
    PowerDown(*run);
}

TEST_F(SettingsRunTest, AChosenColourShowsAtOnceAndClosingAsksWhetherToKeepIt) {
    // Colours are stored as one number with red in the lowest byte: 255 is pure red, and the 65280
    // used below, 255 * 256, is pure green.
    WriteSettings("[Colors]\r\nCurrentView=255\r\n");
    auto run = StartedRun();
    TSettingsForm& form = Open(*run, "Colors && Text Size");
    WindowSettings& settings_window = *run->SettingsWindow();
    ASSERT_EQ(form.ColourRowCount(), ColourCount);
    EXPECT_EQ(static_cast<QLabel*>(form.ColourRow(0))->text(), "  Player Artist Name");
    const int row = RowOf("CurrentView");
    ASSERT_GE(row, 0);
    const QColor grey(128, 128, 128);
    // Grey marks the selected row, and the page opens with the first one selected.
    EXPECT_EQ(form.ColourRow(0)->palette().color(QPalette::Window), grey);

    // A click on a swatch selects its row and shows its colour on the colour button.
    QTest::mouseClick(form.Swatch(row), Qt::LeftButton);
    EXPECT_EQ(form.ColourRow(row)->palette().color(QPalette::Window), grey);
    EXPECT_NE(form.ColourRow(0)->palette().color(QPalette::Window), grey);
    EXPECT_EQ(form.ColorPick->palette().color(QPalette::Button), QColor(255, 0, 0));

    // Cancelled, or the same colour: nothing to save.
    int asked = -1;
    std::optional<int> answer;
    // Takes the place of the colour dialog. It notes the colour offered and returns whatever
    // answer holds at that moment, with no value standing for Cancel. Both variables are captured
    // by reference, so the test changes the reply by assigning to answer.
    settings_window.AskColour = [&](int colour) {
        asked = colour;
        return answer;
    };
    form.ColorPick->click();
    EXPECT_EQ(asked, 255);
    // Choosing the colour already in use counts as no change, so the save button has to stay
    // disabled.
    answer = 255;
    form.ColorPick->click();
    EXPECT_FALSE(form.ColourSaveBtn->isEnabled());

    // A new colour shows in the window at once; the list size too.
    answer = 65280;
    form.ColorPick->click();
    EXPECT_EQ(ViewNameColour(*run), QColor(0, 255, 0));
    EXPECT_EQ(form.Swatch(row)->palette().color(QPalette::Window), QColor(0, 255, 0));
    EXPECT_TRUE(form.ColourSaveBtn->isEnabled());
    const int list_size = run->Window()->ListTextSize();
    Choose(form.ListTextSizeCb, 4);
    // The list's indexes start at zero and the sizes at one, so index 4 is size 5.
    EXPECT_EQ(run->Window()->ListTextSize(), 5);
    // The window already shows green while the file still holds red: a choice is a preview until
    // it is saved.
    EXPECT_EQ(IniFile(UserFile("Velorand.ini")).ReadString("Colors", "CurrentView", ""), "255");

    // Closed and answered No: the colour and size in force before come back.
    {
        ModalAnswer no([](QWidget* modal) { Answer(modal, "&No"); });
        form.CloseSettingsBtn->click();
        EXPECT_TRUE(no.Seen());
    }
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(ViewNameColour(*run), QColor(255, 0, 0));
    EXPECT_EQ(run->Window()->ListTextSize(), list_size);
    // The setting has to go back along with the window; otherwise power-down would store the size
    // that was refused.
    EXPECT_EQ(run->Settings().MainForm.ListTextSize, list_size);
    EXPECT_FALSE(form.ColourSaveBtn->isEnabled());

    // Nothing changed: no question.
    {
        // No dialog is expected. Should one appear, it is closed so that the test goes on, and
        // Seen reports it.
        ModalAnswer none([](QWidget* modal) { modal->close(); });
        Open(*run, "Colors && Text Size");
        form.CloseSettingsBtn->click();
        EXPECT_FALSE(none.Seen());
    }

    // Changed again and answered Yes: stored at once and at power-down.
    Open(*run, "Colors && Text Size");
    EXPECT_EQ(form.Swatch(row)->palette().color(QPalette::Window), QColor(255, 0, 0));
    // The row is still selected from before and answer still holds green, so this click repeats
    // the refused change.
    form.ColorPick->click();
    Choose(form.ListTextSizeCb, 4);
    {
        ModalAnswer yes([](QWidget* modal) { Answer(modal, "&Yes"); });
        form.CloseSettingsBtn->click();
        EXPECT_TRUE(yes.Seen());
    }
    EXPECT_EQ(ViewNameColour(*run), QColor(0, 255, 0));
    // Read before power-down to show that Yes itself writes the colour; the same check afterwards
    // shows that power-down does not overwrite it.
    EXPECT_EQ(IniFile(UserFile("Velorand.ini")).ReadString("Colors", "CurrentView", ""), "65280");
    PowerDown(*run);
    IniFile saved(UserFile("Velorand.ini"));
    EXPECT_EQ(saved.ReadString("Colors", "CurrentView", ""), "65280");
    EXPECT_EQ(saved.ReadInteger("MainForm", "ListTextSize", -1), 5);
}

TEST_F(SettingsRunTest, ResetGoesBackToTheStoredSchemeAndOriginalToTheBuiltInOneWhichSaveStores) {
    WriteSettings("[MainForm]\r\nPlayerTextSize=1\r\nListTextSize=4\r\n[Colors]\r\nCurrentView=255\r\n");
    auto run = StartedRun();
    TSettingsForm& form = Open(*run, "Colors && Text Size");
    EXPECT_EQ(form.PlayerTextSizeCb->currentText(), "1");
    EXPECT_EQ(form.ListTextSizeCb->currentText(), "4");
    const int row = RowOf("CurrentView");
    // Clicks the row's label this time, which selects the row just as its swatch does.
    QTest::mouseClick(form.ColourRow(row), Qt::LeftButton);
    run->SettingsWindow()->AskColour = [](int) { return std::optional<int>(65280); };
    form.ColorPick->click();
    Choose(form.PlayerTextSizeCb, 3);
    // A size chosen by hand goes into the settings at once, here index 3 as size 4, so Reset has
    // something to take back.
    EXPECT_EQ(run->Settings().MainForm.PlayerTextSize, 4);

    form.ColourResetBtn->click();
    EXPECT_EQ(ViewNameColour(*run), QColor(255, 0, 0));
    EXPECT_EQ(form.Swatch(row)->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(form.PlayerTextSizeCb->currentText(), "1");
    // Reset returns to what the file holds, size 1 and red, and brings the window, the swatch, the
    // list and the setting back together.
    EXPECT_EQ(run->Settings().MainForm.PlayerTextSize, 1);

    // The page's defaults are "Original": the built-in scheme at once, the sizes on "Save".
    form.DefaultBtn->click();
    // The built-in colour is kept in the stored number form and has to be converted before it can
    // be compared with a QColor.
    const QColor builtin = QColor::fromRgb(ColourToRgb(ColourInfo(ColourKey::CurrentView).builtin));
    EXPECT_EQ(ViewNameColour(*run), builtin);
    EXPECT_EQ(form.Swatch(row)->palette().color(QPalette::Window), builtin);
    EXPECT_EQ(form.PlayerTextSizeCb->currentText(), "3");
    EXPECT_EQ(form.ListTextSizeCb->currentText(), "2");
    EXPECT_EQ(form.ListIconSizeCB->currentText(), "1");
    // The lists already offer the original sizes, but the window keeps its stored 4 until "Save"
    // makes it 2.
    EXPECT_EQ(run->Window()->ListTextSize(), 4);
    ASSERT_TRUE(form.ColourSaveBtn->isEnabled());
    form.ColourSaveBtn->click();
    EXPECT_FALSE(form.ColourSaveBtn->isEnabled());
    EXPECT_EQ(run->Window()->ListTextSize(), 2);
    // Save writes the built-in colour as an explicit number, replacing the stored 255 instead of
    // removing the key.
    EXPECT_EQ(IniFile(UserFile("Velorand.ini")).ReadString("Colors", "CurrentView", ""),
              QString::number(ColourInfo(ColourKey::CurrentView).builtin));
    PowerDown(*run);
    IniFile saved(UserFile("Velorand.ini"));
    EXPECT_EQ(saved.ReadInteger("MainForm", "PlayerTextSize", -1), 3);
    EXPECT_EQ(saved.ReadInteger("MainForm", "ListTextSize", -1), 2);
    EXPECT_EQ(saved.ReadInteger("MainForm", "ListIconSize", -1), 1);
}

}  // namespace
