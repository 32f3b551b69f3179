// Colours, lock-down and skins in the running program, through the run's one owner: the
// schemes written and read at start and power-down, the lock-down strings on the
// window's controls and locks, skins saved, loaded, exported and compiled back. The skin
// files are made here from the built-in skin.
#include "library/BusyCursor.h"
#include "library/EventLog.h"
#include "library/TempMessages.h"
#include "library/ui/AATreeView.h"
#include "library/ui/TModalTextEdit.h"
#include "library/ui/TrackList.h"
#include "mainwindow/EnableDisablePage.h"
#include "mainwindow/MaintenancePanel.h"
#include "mainwindow/SkinsPage.h"
#include "mainwindow/ProgramRun.h"
#include "mainwindow/RunFixture.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/TrackSettingsRun.h"
#include "mainwindow/WindowSkins.h"
#include "mainwindow/bitmaplist/TMMBitmapList.h"
#include "mainwindow/skin/DefaultSkin.h"
#include "platform/IniFile.h"
#include "platform/TextFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// What a skin saved and loaded again must give back: the panes, the lists in them, the
// track list's time column and the title lines' fonts.
struct WindowLook {
    QRect window, aa_panel, track_panel, aa_tree, track_list;
    int time_column = 0;
    QStringList marquee_fonts;
    // The defaulted comparison takes in a field added here by itself, but LookOf has to fill it
    // and PrintTo has to print it.
    bool operator==(const WindowLook&) const = default;
};

// Waiting events run first, so layout and resize work still in the queue is done before any
// geometry is read. The panes and lists are mapped to the window's coordinates, so a list that
// moves along with its pane is seen to move. The window's own rectangle is its place on the
// screen, so a load that shifts the window is seen too.
WindowLook LookOf(TMainForm& window) {
    QCoreApplication::processEvents();
    const auto in_window = [&window](const QWidget* widget) {
        return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
    };
    WindowLook look{window.geometry(), in_window(window.AAPanel()), in_window(window.TrackListPanel()),
                    in_window(window.AATree()), in_window(window.Tracks()), window.Tracks()->TimeColumn(), {}};
    // The three title lines are found by object name and used at once, so these names must match
    // the object names set in the window.
    for (const char* name : {"ArtistMarquee", "AlbumMarquee", "TrackMarquee"}) {
        const QFont font = window.findChild<QWidget*>(name)->font();
        look.marquee_fonts << QStringLiteral("%1 %2px bold %3").arg(font.family()).arg(font.pixelSize()).arg(
                                  font.bold());
    }
    return look;
}

class SkinsRunTest : public RunFixture {
protected:
    // The folder is made on each call, so a caller can write to the path straight away. The file
    // itself need not exist: a test of a missing skin uses the same helper.
    QString SkinPath(const QString& name) const {
        QDir().mkpath(program_ + "/Skins");
        return program_ + "/Skins/" + name;
    }
    // A file that cannot be opened reads as empty, so a missing skin shows up in the caller as
    // text that is not found.
    static QByteArray Read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Opening for writing cuts the file to nothing first, so a shorter skin can replace a longer
    // one under the same name. The file is closed on return, so the bytes are on disk before a
    // skin is loaded. The assertion ends only this helper: the calling test goes on.
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The settings of an earlier run of this version (another version lifts them).
    void WriteSettings(const QByteArray& sections) const {
        // The text before the sections ends inside [Program], so what is passed in must begin with
        // a section header of its own.
        WriteUserFile("Velorand.ini", "[Program]\r\nVersion=1.0 1\r\n\r\n" + sections);
    }
    // The lines are joined into one text so that a test can search the whole log and count how
    // often a message occurs.
    static QString LogText() { return ReadTextLines(EventLogPath).join('\n'); }
};

// GoogleTest finds this printer through the namespace of its argument, so it has to stay in the
// same namespace as WindowLook. Without it a failed comparison would show raw bytes in place of
// the rectangles.
void PrintTo(const WindowLook& look, std::ostream* os) {
    const auto rect = [](const QRect& r) {
        return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
    };
    *os << "window " << rect(look.window) << " tree pane " << rect(look.aa_panel) << " track pane "
        << rect(look.track_panel) << " tree " << rect(look.aa_tree) << " tracks " << rect(look.track_list)
        << " time column " << look.time_column << " fonts " << look.marquee_fonts.join(", ").toStdString();
}

TEST_F(SkinsRunTest, ASkinSavedAndLoadedAgainGivesTheSameWindowAndAStartWithItThePanesTheUserLeft) {
    // The pane width is stored before the first start. It then has to survive a save, a load, a
    // power-down and a second start that loads the skin.
    WriteSettings("[Buttons]\r\nTLPanelWidth=420\r\n");
    const QString path = SkinPath("Mine~800.skn");
    WindowLook before;
    {
        // The run lives in this block so that it is destroyed before the second one starts on the
        // same user files.
        auto run = StartedRun();
        TMainForm& window = *run->Window();
        before = LookOf(window);
        ASSERT_EQ(before.track_panel.width(), 420);
        ASSERT_GT(before.time_column, 0) << "the track list is wide enough for its time column";
        WindowSkins& skins = *run->Skins();
        // This stands in for the file dialog. It gives one path for saving and for loading, so the
        // skin loaded is the one just saved.
        skins.AskSkinPath = [&](bool, const QString&, const QString&) { return path; };
        skins.SaveSkinBtnClick();
        ASSERT_TRUE(QFile::exists(path));
        EXPECT_EQ(LookOf(window), before) << "saving changes nothing";
        skins.LoadSkinBtnClick();
        // The stored name shows that the load took place. Without this check the equal look below
        // would also hold if nothing had been loaded.
        ASSERT_EQ(run->Settings().Skins.SkinFileName, path);
        EXPECT_EQ(LookOf(window), before) << "loaded again";
        // The switch has to be set before the power-down, which stores the settings the second
        // start reads.
        run->Settings().Skins.LoadSkins = true;
        PowerDown(*run);
    }
    EXPECT_EQ(IniFile(UserFile("Velorand.ini")).ReadString("Buttons", "TLPanelWidth", ""), "420");
    // The log path is a global that outlives the first run. Once it is cleared, "Skin loaded" can
    // be found only in a log that the second start has set up.
    EventLogPath.clear();
    auto run = StartedRun();
    ASSERT_TRUE(LogText().contains("Skin loaded"));
    EXPECT_EQ(LookOf(*run->Window()), before) << "a start with the skin";
}

TEST_F(SkinsRunTest, TheBuiltInSchemeIsWrittenAtStartTheStoredOneAppliedAndTheSchemeSavedAtPowerDown) {
    // Colours are stored as decimal numbers with red in the lowest byte: 255 is full red, and
    // 65280, which is 255 * 256, is full green. "blue" is no number, so Album keeps its built-in
    // colour.
    WriteSettings("[Colors]\r\nCurrentView=255\r\nInfoMsg=65280\r\nAlbum=blue\r\n");
    auto run = StartedRun();
    TMainForm& window = *run->Window();

    // "OrigColors.ini" holds the built-in scheme, whatever the user's file says.
    IniFile original(UserFile("OrigColors.ini"));
    EXPECT_EQ(original.ReadSection("Colors").size(), ColourCount);
    EXPECT_EQ(original.ReadString("Colors", "CurrentView", ""), "4515067");
    // The stored scheme is in force: the view name in red, information messages green.
    EXPECT_EQ(window.CurrentViewBtn()->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
    EXPECT_EQ(InfoMsg, MakeRgb(0, 255, 0));
    EXPECT_EQ(run->Skins()->Colours()[ColourKey::Album], ColourInfo(ColourKey::Album).builtin);

    PowerDown(*run);
    IniFile saved(UserFile("Velorand.ini"));
    // The file began with three colours. The power-down writes the whole scheme, so each colour
    // now has a key.
    EXPECT_EQ(saved.ReadSection("Colors").size(), ColourCount);
    EXPECT_EQ(saved.ReadString("Colors", "CurrentView", ""), "255");
    // The unreadable word is replaced by the built-in number that was in force, so the next start
    // reads a valid value.
    EXPECT_EQ(saved.ReadString("Colors", "Album", ""), QString::number(ColourInfo(ColourKey::Album).builtin));
}

TEST_F(SkinsRunTest, LockDownStringsReachTheControlsAndTheLocksOfTheRunningWindow) {
    QString disabled(70, u'0');
    QString hidden(70, u'0');
    // Entries are numbered from 1 and characters from 0: entry 13 is the character at index 12.
    // Each string holds 70 entries, and '1' switches an entry on.
    for (int n : {13, 25, 64})
        disabled[n - 1] = u'1';
    for (int n : {16, 53, 54, 55})
        hidden[n - 1] = u'1';
    WriteSettings("[DsblHide]\r\nDisabled=" + disabled.toUtf8() + "\r\nHidden=" + hidden.toUtf8() + "\r\n");
    auto run = StartedRun();
    TMainForm& window = *run->Window();
    SkinnedFrame& frame = window.Frame();

    EXPECT_FALSE(frame.MinimiseBtn()->isEnabled());
    // Controls and locks that the strings do not name are checked as well, so a string applied too
    // widely fails here.
    EXPECT_TRUE(frame.ToggleSizeBtn()->isEnabled());
    EXPECT_TRUE(frame.Button("OpenMaintPanelBtn")->isHidden());
    EXPECT_TRUE(frame.SLButtonsPnl()->isHidden());
    EXPECT_FALSE(frame.SaveBtnPnl()->isHidden());
    EXPECT_FALSE(window.Pane().TrackDoubleClickAllowed);
    const LockDownFlags& locks = run->Skins()->Locks();
    EXPECT_TRUE(locks.LibraryPanelEditingLocked);
    EXPECT_FALSE(locks.FunctionKeysLocked);

    // A change on the page applies at once; Cancel goes back to the strings as entered.
    LockDownPage& page = run->Skins()->DisableHidePage();
    // Enter comes before the changes because Cancel goes back to the strings as they stood at that
    // moment.
    page.Enter();
    page.SetDisabled(63, true);
    EXPECT_TRUE(window.CaptionEditingLocked);
    page.SetDisabled(12, true);
    EXPECT_TRUE(run->TrackSettings()->Presets().CoverLocked);
    // The click handler is called directly, so it is the lock that keeps the cover shut and not a
    // control that takes no clicks.
    run->TrackSettings()->Presets().PresetCoverPnlClick();
    EXPECT_FALSE(run->TrackSettings()->Presets().CoverOpen());
    page.Cancel();
    EXPECT_FALSE(window.CaptionEditingLocked);
    EXPECT_FALSE(run->TrackSettings()->Presets().CoverLocked);

    // Clear: nothing disabled, only the help and mute buttons hidden.
    page.Clear();
    EXPECT_TRUE(frame.MinimiseBtn()->isEnabled());
    EXPECT_FALSE(frame.SLButtonsPnl()->isHidden());
    // The string is 3 + 67 = 70 characters long, with only entries 2 and 3 set. The entries that
    // the settings file had hidden are gone.
    EXPECT_EQ(run->Settings().DsblHide.Hidden, QStringLiteral("011") + QString(67, u'0'));
    PowerDown(*run);
    // What Clear leaves is what the power-down stores, in place of the string the test began with.
    EXPECT_EQ(IniFile(UserFile("Velorand.ini")).ReadString("DsblHide", "Hidden", ""),
              QStringLiteral("011") + QString(67, u'0'));
}

TEST_F(SkinsRunTest, ASavedSkinLoadsBackAndASkinOfTheSameSetKeepsTheBitmaps) {
    auto run = StartedRun();
    TMainForm& window = *run->Window();
    WindowSkins& skins = *run->Skins();
    SkinnedFrame& frame = window.Frame();
    const QString gold = SkinPath("V4 Gold~1024.skn");
    ASSERT_TRUE(skins.SaveSkin(gold, "V4 Gold~1024"));
    // The set's name is the part of the skin's name before the "~", in capitals: "V4 Gold~1024"
    // gives "V4 GOLD". Skins that differ only after the "~" therefore share one set.
    EXPECT_EQ(skins.BitmapSet, "V4 GOLD");
    const QByteArray bytes = Read(gold);
    EXPECT_TRUE(bytes.startsWith("[Version]\r\nVersion="));
    EXPECT_TRUE(bytes.contains("Description=V4 Gold~1024\r\n"));
    EXPECT_TRUE(bytes.contains("BitmapSet=V4 GOLD\r\n"));
    // The text part ends with the [End] line and the bitmap stream follows at once, without a gap.
    // The tests below cut the file at this point.
    EXPECT_TRUE(bytes.contains("[End]\r\nMBMC"));

    // A skin of the same set with another layout and colour, and no usable bitmaps:
    // the layout and colour change, the bitmaps stay.
    QByteArray narrow = bytes.left(bytes.indexOf("[End]\r\n") + 7) + QByteArray("MBML\0\0\0\0", 8);
    // The comma belongs to the pattern so that the whole number is matched: without it an x of 40
    // would also match the start of 400.
    const QByteArray minimise = "MinimiseBtn=" + QByteArray::number(frame.MinimiseBtn()->x()) + ",";
    // Replacing a text that is not there changes nothing and gives no error, so its presence is
    // checked first.
    ASSERT_TRUE(narrow.contains(minimise));
    narrow.replace(minimise, "MinimiseBtn=400,");
    narrow.replace("CurrentView=4515067", "CurrentView=65535");
    const QString other = SkinPath("V4 Gold~800.skn");
    Write(other, narrow);
    ASSERT_TRUE(skins.LoadSkin(other));
    EXPECT_EQ(frame.MinimiseBtn()->x(), 400);
    // The file still names the set in force, "V4 GOLD", so the running bitmaps stay although the
    // file's own stream holds none.
    EXPECT_EQ(frame.Skins().Count(), SkinBitmapNo::Count);
    // 65535 is 255 + 255 * 256, full red and full green, which makes yellow.
    EXPECT_EQ(window.CurrentViewBtn()->palette().color(QPalette::ButtonText), QColor(255, 255, 0));
    EXPECT_EQ(run->Settings().Skins.SkinFileName, other);
    EXPECT_TRUE(run->Settings().Skins.SkinWasLoaded);
    // The skin's own switch holds.
    EXPECT_TRUE(frame.AllowWidthChange);
    // A load stores the skin's colours in the user's file at once, without waiting for the
    // power-down.
    EXPECT_EQ(IniFile(UserFile("Velorand.ini")).ReadString("Colors", "CurrentView", ""), "65535");
    EXPECT_FALSE(QFile::exists(UserFile("Temp.ini")));

    // Another set takes the file's bitmaps: here none.
    narrow.replace("BitmapSet=V4 GOLD", "BitmapSet=EMPTY");
    Write(other, narrow);
    ASSERT_TRUE(skins.LoadSkin(other));
    // The stream that was passed over for the same set is used now, and it empties the list. The
    // name of the set alone makes the difference, as the rest of the file is unchanged.
    EXPECT_EQ(frame.Skins().Count(), 0);
    EXPECT_EQ(skins.BitmapSet, "EMPTY");

    // And the first skin brings all of them back; a missing file or a folder does nothing.
    ASSERT_TRUE(skins.LoadSkin(gold));
    EXPECT_EQ(frame.Skins().Count(), SkinBitmapNo::Count);
    // True does not mean that a skin was loaded: a path with no skin file behind it gives true as
    // well. That the stored name is still the first skin's shows that nothing happened.
    EXPECT_TRUE(skins.LoadSkin(SkinPath("None.skn")));
    EXPECT_TRUE(skins.LoadSkin(program_ + "/Skins/"));
    EXPECT_EQ(run->Settings().Skins.SkinFileName, gold);
}

TEST_F(SkinsRunTest, ABadSkinLeavesTheRunningSkinReleasesTheWindowAndSaysWhatIsWrong) {
    auto run = StartedRun();
    TMainForm& window = *run->Window();
    WindowSkins& skins = *run->Skins();
    SkinnedFrame& frame = window.Frame();
    const QString good = SkinPath("Good~1024.skn");
    ASSERT_TRUE(skins.SaveSkin(good, "Good~1024"));
    const QByteArray bytes = Read(good);
    // This is the text part up to and including the [End] line, without any bitmaps. Cases that
    // need a broken stream append their own to it.
    const QByteArray text = bytes.left(bytes.indexOf("[End]\r\n") + 7);
    const QByteArray minimise = "MinimiseBtn=" + QByteArray::number(frame.MinimiseBtn()->x()) + ",";
    const int left = frame.MinimiseBtn()->x();

    struct Case {
        const char* name;
        QByteArray file;
        const char* says;
    };
    QByteArray bad_value = bytes;
    // The button is moved to 400 in the broken files so that a load given up halfway would show.
    // After the failure the button must be back at its old place.
    bad_value.replace(minimise, "MinimiseBtn=400,");
    // The new fields go in front of the old ones, so "x" becomes the second value of the line and
    // the load fails on it.
    bad_value.replace("ToggleSizeBtn=", "ToggleSizeBtn=1,x,");
    QByteArray other_set = text;
    // Another set's name makes the load need the file's own bitmaps, so the broken stream appended
    // later matters.
    other_set.replace("BitmapSet=GOOD", "BitmapSet=OTHER");
    other_set.replace(minimise, "MinimiseBtn=400,");
    // Cut in half in its bitmaps, and of the set in force: its stream is read all the same.
    QByteArray same_set_cut = bytes.left(bytes.size() / 2);
    // The half must be longer than the text part. Otherwise the cut would fall before the [End]
    // line and the file would fail for a different reason.
    ASSERT_GT(same_set_cut.size(), text.size());
    same_set_cut.replace(minimise, "MinimiseBtn=400,");
    // Each file pairs one kind of damage with the message it must give. The cut stream keeps the
    // first 40 bytes of a good one, and the last file stops just before the [End] line, so it has
    // no stream either.
    const Case cases[] = {
        {"a value that is no number", bad_value, "'x' is not a valid integer value"},
        {"cut in half, of the same set", same_set_cut, "Invalid BitmapList stream"},
        {"a stream of a wrong signature", other_set + "XXXX\1\0\0\0", "Invalid BitmapList stream"},
        {"a cut stream", other_set + bytes.mid(text.size(), 40), "Invalid BitmapList stream"},
        {"no end", bytes.left(bytes.indexOf("[End]")), "the skin file has no [End] line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = SkinPath("Bad.skn");
        Write(path, c.file);
        // The current skin is set anew for each case, so there is a known name that the failed
        // load must leave alone.
        run->Settings().Skins.SkinFileName = good;
        // The log grows from case to case, so the count is taken before each load and compared
        // with the one after it.
        const qsizetype logged = LogText().count("cannot be loaded");
        EXPECT_FALSE(skins.LoadSkin(path));
        EXPECT_EQ(frame.MinimiseBtn()->x(), left);
        EXPECT_EQ(frame.Skins().Count(), SkinBitmapNo::Count);
        EXPECT_EQ(skins.BitmapSet, "GOOD");
        EXPECT_EQ(run->Settings().Skins.SkinFileName, good);
        // A load that fails halfway must still switch painting back on and take the busy cursor
        // away. A window left with its updates off would no longer repaint.
        EXPECT_TRUE(window.updatesEnabled());
        EXPECT_FALSE(BusyCursorShown());
        EXPECT_TRUE(LogText().contains("The skin Bad.skn cannot be loaded: " + QString::fromLatin1(c.says)))
            << LogText().right(300).toStdString();
        EXPECT_EQ(LogText().count("cannot be loaded"), logged + 1) << "each failure is logged once";
    }
}

TEST_F(SkinsRunTest, TheStartLoadsTheCurrentSkinAndTheNextSkinButtonLoadsTheNextOne) {
    QString gold;
    {
        auto run = StartedRun();
        gold = SkinPath("V4 Gold~1024.skn");
        // The name of the next skin is saved in the skin file, so it has to be set before the
        // save. The second file below points back to this one, and the two skins form a ring.
        run->Window()->Frame().NextSkinFileName = "V4 Blue~1024.skn";
        ASSERT_TRUE(run->Skins()->SaveSkin(gold, "V4 Gold~1024"));
        QByteArray blue = Read(gold);
        // The name is given with a folder and backslashes. After the load only "V4 Gold~1024.skn"
        // may be left of it, as the next skin is looked for beside the current one.
        blue.replace("NextSkinFileName=V4 Blue~1024.skn", "NextSkinFileName=C:\\Skins\\V4 Gold~1024.skn");
        // The colour is changed so that the second skin can be told from the first, from which it
        // is otherwise copied.
        blue.replace("ArtistMarquee=13296246", "ArtistMarquee=255");
        Write(SkinPath("V4 Blue~1024.skn"), blue);
        run->Settings().Skins.LoadSkins = true;
        PowerDown(*run);
    }
    EventLogPath.clear();
    auto run = StartedRun();
    const QString log = LogText();
    EXPECT_TRUE(log.contains("Loading skin " + gold));
    EXPECT_TRUE(log.contains("Skin loaded"));
    EXPECT_EQ(run->Window()->Frame().NextSkinFileName, "V4 Blue~1024.skn");
    EXPECT_EQ(run->Skins()->BitmapSet, "V4 GOLD");

    // The next-skin button: the named skin from the folder of the current one, whose
    // colours now hold and which names the next skin by its file name only.
    QPushButton* next = run->Window()->MaintBtnsPnl()->Button("NextSkinBtn");
    // A click on a disabled button does nothing, so this is checked first to keep a failure below
    // from being misread.
    ASSERT_TRUE(next->isEnabled());
    next->click();
    EXPECT_EQ(run->Settings().Skins.SkinFileName, SkinPath("V4 Blue~1024.skn"));
    EXPECT_EQ(run->Skins()->Colours()[ColourKey::ArtistMarquee], 255);
    EXPECT_EQ(run->Window()->Frame().NextSkinFileName, "V4 Gold~1024.skn");

    // Ctrl+S loads the next one, saying so once; the repeats of the key held down load
    // nothing more, and the next press loads again.
    const qsizetype loading = LogText().count("Loading Skin .. Please  Wait");
    QWidget* focus = QApplication::focusWidget();
    // The key goes to the control with the focus, or to the window if there is none, as a key
    // pressed by the user would.
    QWidget* target = focus ? focus : run->Window();
    QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(run->Settings().Skins.SkinFileName, gold);
    EXPECT_EQ(LogText().count("Loading Skin .. Please  Wait"), loading + 1);
    for (int i = 0; i < 3; ++i) {
        // The last argument marks the event as a repeat of a key held down. QTest::keyClick sends
        // a press and a release that are not repeats, so the repeats have to be built by hand.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, QStringLiteral("s"), true);
        QApplication::sendEvent(target, &repeat);
    }
    EXPECT_EQ(run->Settings().Skins.SkinFileName, gold);
    EXPECT_EQ(LogText().count("Loading Skin .. Please  Wait"), loading + 1);
    // A fresh press moves one step on in the ring, from the gold skin to the blue one.
    QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(run->Settings().Skins.SkinFileName, SkinPath("V4 Blue~1024.skn"));
    EXPECT_EQ(LogText().count("Loading Skin .. Please  Wait"), loading + 2);
}

TEST_F(SkinsRunTest, TheSkinSetIsMadeFromTheRunningSkinAndCompilesBack) {
    auto run = StartedRun();
    WindowSkins& skins = *run->Skins();
    TMMBitmapList& list = run->Window()->Frame().Skins();
    ASSERT_TRUE(skins.MakeComponentFiles(true));
    QDir folder(skins.BitmapsFolder());
    EXPECT_TRUE(folder.exists("Bitmaps.bml"));
    EXPECT_TRUE(folder.exists("Components.txt"));
    EXPECT_TRUE(folder.exists("Bitmap 00.bmp"));
    EXPECT_TRUE(folder.exists("Bitmap 85.bmp"));
    EXPECT_TRUE(ReadTextLines(folder.filePath("Components.txt")).contains("[Player Bitmap Buttons]"));

    // Only bitmap 3 left, and changed: it alone is replaced.
    for (const QString& name : folder.entryList({"Bitmap *.bmp"}))
        if (name != "Bitmap 03.bmp")
            folder.remove(name);
    QImage changed(40, 26, QImage::Format_RGB32);
    changed.fill(Qt::red);
    ASSERT_TRUE(changed.save(folder.filePath("Bitmap 03.bmp"), "BMP"));
    // The copy is taken before the compile, as a reference for a bitmap that no longer has a file.
    // QImage shares its data until one side changes, so replacing the list's image leaves this
    // copy as it was.
    const QImage four = list.GetBitmap(4).Image();
    skins.CompileSkin();
    EXPECT_EQ(skins.LoadStatus(), "Bitmaps loaded");
    ASSERT_EQ(list.Count(), SkinBitmapNo::Count);
    EXPECT_EQ(list.GetBitmap(3).Image().size(), QSize(40, 26));
    EXPECT_EQ(list.GetBitmap(4).Image(), four);
    // The temporary list is empty again after the compile, so it holds no second set of bitmaps.
    EXPECT_EQ(skins.TempBmpList().Count(), 0);
    EXPECT_TRUE(run->Settings().Skins.SkinWasLoaded);
}

TEST_F(SkinsRunTest, TheColourEditorListsTheStoredKeysInFileOrderAndAppliesAChoiceAtOnce) {
    WriteSettings("[Colors]\r\nTrack=7\r\nCurrentView=255\r\n");
    auto run = StartedRun();
    WindowSkins& skins = *run->Skins();
    QPushButton* current_view = run->Window()->CurrentViewBtn();
    // Building the editor stores the scheme first, so the two keys written above have become the
    // full number by the time the file is read below. Reading the file before this call would give
    // the wrong list to compare with.
    skins.BuildColourEditor();
    ColourEditor& editor = skins.ColourEditorRows();
    // The scheme was saved first: its own keys first, as the file holds them.
    const IniFile ini(UserFile("Velorand.ini"));
    const QStringList keys = ini.ReadSection("Colors");
    ASSERT_EQ(editor.Rows().size(), size_t(keys.size()));
    for (size_t i = 0; i < editor.Rows().size(); ++i)
        EXPECT_EQ(editor.Rows()[i].key, keys[qsizetype(i)]);
    ASSERT_EQ(keys.size(), ColourCount);
    EXPECT_EQ(editor.Rows()[0].caption, "  Player Artist Name");

    // The row is looked up by its key, so the test does not depend on where the colour stands in
    // the file.
    const int row = int(keys.indexOf("CurrentView"));
    editor.Select(row);
    skins.ChooseColour(65280);
    EXPECT_TRUE(editor.SaveEnabled);
    EXPECT_EQ(current_view->palette().color(QPalette::ButtonText), QColor(0, 255, 0));
    // A choice is shown in the window but not stored: the file keeps 255 until the editor is
    // saved.
    EXPECT_EQ(IniFile(UserFile("Velorand.ini")).ReadString("Colors", "CurrentView", ""), "255");
    EXPECT_FALSE(QFile::exists(UserFile("Temp.ini")));

    skins.ResetColourEditor();
    EXPECT_FALSE(editor.SaveEnabled);
    // Reset takes the colour back from the stored scheme, so the row and the button return to 255,
    // full red, and there is nothing left to save.
    EXPECT_EQ(editor.Rows()[size_t(row)].colour, 255);
    EXPECT_EQ(current_view->palette().color(QPalette::ButtonText), QColor(255, 0, 0));

    // "Original" and "Save": the built-in scheme becomes the user's.
    skins.OriginalColourEditor();
    EXPECT_TRUE(editor.SaveEnabled);
    EXPECT_EQ(editor.Rows()[size_t(row)].colour, ColourInfo(ColourKey::CurrentView).builtin);
    // The first argument is stored along with the colours: the 3 comes back below as the list text
    // size.
    skins.SaveColourEditor(3, 1);
    EXPECT_EQ(IniFile(UserFile("Velorand.ini")).ReadString("Colors", "CurrentView", ""),
              QString::number(ColourInfo(ColourKey::CurrentView).builtin));
    EXPECT_EQ(run->Settings().MainForm.ListTextSize, 3);
}

TEST_F(SkinsRunTest, ThePagesShowTheStringsApplyTheirBoxesAndKeepTheFileDialogsLocked) {
    auto run = StartedRun();
    WindowSkins& skins = *run->Skins();
    // The page works on the run's own lock-down strings, so a box changed here acts on the running
    // window.
    EnableDisablePage page(skins.DisableHidePage());
    page.show();
    EXPECT_TRUE(page.HiddenBox(2)->isChecked());
    EXPECT_TRUE(page.HiddenBox(3)->isChecked());
    EXPECT_FALSE(page.DisabledBox(2)->isChecked());
    EXPECT_TRUE(page.HiddenBox(25)->isHidden());

    // Locking the function keys takes the focus from the window's controls at once.
    run->Window()->activateWindow();
    // Only a control in the active window can hold the focus, so the window is activated before
    // this and the events are run after it.
    run->Window()->AATree()->setFocus();
    QApplication::processEvents();
    // If the tree had never had the focus, the check that it loses it would pass without proving
    // anything.
    ASSERT_TRUE(run->Window()->AATree()->hasFocus());
    page.DisabledBox(61)->setChecked(true);
    EXPECT_TRUE(skins.Locks().FunctionKeysLocked);
    EXPECT_FALSE(run->Window()->AATree()->hasFocus());

    // The skins page: no dialog while file-open dialogs are locked.
    SkinsPage skins_page(skins, run->Settings());
    for (const QAbstractButton* box : skins_page.findChildren<QAbstractButton*>())
        EXPECT_FALSE(box->text().contains('\\')) << "paths read with / here: " << box->text().toStdString();
    int asked = 0;
    QString asked_folder;
    QString asked_name;
    const QString path = SkinPath("Mine~800.skn");
    // The first save proposes a skin file in the folder "Skins", made for it.
    QDir(program_ + "/Skins").removeRecursively();
    skins.AskSkinPath = [&](bool, const QString& folder, const QString& file_name) {
        ++asked;
        asked_folder = folder;
        asked_name = file_name;
        return path;
    };
    // The same button is clicked with the lock on and then with it off. The count of questions
    // tells a refused dialog from a button that is not connected at all.
    page.DisabledBox(65)->setChecked(true);
    skins_page.findChild<QPushButton*>("SaveSkinBtn")->click();
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(QFile::exists(path));
    page.DisabledBox(65)->setChecked(false);
    skins_page.findChild<QPushButton*>("SaveSkinBtn")->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(asked_folder, program_ + "/Skins");
    EXPECT_TRUE(asked_name.endsWith(".skn")) << asked_name.toStdString();
    EXPECT_TRUE(QFileInfo(asked_folder).isDir());
    // The description is the chosen file's name without its folder and ".skn", and the set is
    // derived from it: "Mine~800" gives "MINE".
    EXPECT_TRUE(Read(path).contains("Description=Mine~800\r\n"));
    EXPECT_EQ(skins.BitmapSet, "MINE");

    // "Clear": every box clear, nothing disabled, the help and mute buttons hidden.
    page.ClearClick();
    EXPECT_FALSE(page.HiddenBox(2)->isChecked());
    EXPECT_FALSE(page.DisabledBox(61)->isChecked());
    EXPECT_FALSE(skins.Locks().FunctionKeysLocked);
    // The boxes and the stored string differ here on purpose: box 2 is clear while entry 2 of the
    // string is '1'. The string therefore cannot be rebuilt from the boxes after a clear.
    EXPECT_EQ(run->Settings().DsblHide.Hidden, QStringLiteral("011") + QString(67, u'0'));
}

}  // namespace
