// The CD copy window in the running program, through the run's one owner: opened from
// AudioCapBtn on a disc image, its titles from the user folder's "CDPlayer.ini", closed by the
// power button in place of a power-down with its titles and settings kept.
#include "cdcopy/CDCopyWindow.h"
#include "cdcopy/TDAEForm.h"
#include "library/QtPrinters.h"
#include "mainwindow/MaintenancePanel.h"
#include "mainwindow/RunFixture.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/skin/SkinnedFrame.h"
#include "platform/IniFile.h"
#include "support/CdImageFixture.h"

#include <QLineEdit>
#include <QScreen>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class CDCopyRunTest : public RunFixture {};

// Centring a wider window on a narrow one at the screen's left edge gives a negative offset. A
// form 1000 wide over a main window 800 wide would start 100 pixels left of the screen, so the
// position has to be corrected.
TEST_F(CDCopyRunTest, TheWindowCentredOnANarrowMainWindowOpensOnTheScreen) {
    const QString cue = WriteCdImage(scratch_.path(), "disc", {{{150, ""}}, "", ""});
    auto run = MakeRun([](const SoundCard&) -> std::unique_ptr<SoundMixer> { return nullptr; });
    run->SetCDCopyMaker(CDCopyWindowMaker([cue] { return QStringList{cue}; }));
    ASSERT_FALSE(run->Start().has_value());
    TMainForm& window = *run->Window();
    const QRect area = window.screen()->availableGeometry();
    window.Frame().SetWidth(800);
    window.move(area.topLeft());
    window.Frame().NormalLeft = area.left();

    run->Window()->MaintBtnsPnl()->Button("AudioCapBtn")->click();
    auto* form = dynamic_cast<TDAEForm*>(run->Window()->Launchers().CDCopyWindow());
    ASSERT_NE(form, nullptr);
    // This is the precondition of the test: with a form no wider than the main window, centring
    // could not push it off the left edge and the checks below would prove nothing.
    ASSERT_GT(form->frameGeometry().width(), window.frameGeometry().width());
    const QRect placed = form->frameGeometry();
    EXPECT_GE(placed.left(), area.left());
    EXPECT_GE(placed.top(), area.top());
    // A form wider than the screen cannot fit on both sides. Its left and top edges must still be
    // visible, and the right edge is checked only when there is room for it.
    if (placed.width() <= area.width()) {
        EXPECT_LE(placed.right(), area.right());
    }
    // The form is a child of the main window, so it is closed and its deferred deletion carried
    // out while the run still exists.
    run->CloseCDCopyWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(CDCopyRunTest, AudioCapBtnOpensTheWindowOnTheRunsFilesAndPowerClosesItKeepingItsTitles) {
    const QString cue = WriteCdImage(scratch_.path(), "disc", {{{150, ""}, {75, ""}, {40, ""}}, "", ""});
    // The section name belongs to this disc's track lengths, and the title keys count from 0. Only
    // key 0 is given, so the first row reads "Dew" and the second falls back to "Track 02".
    WriteUserFile("CDPlayer.ini", "[CA0]\r\nNumTracks=3\r\nArtist=Ana\r\nTitle=Morning\r\n0=Dew\r\n");
    auto run = MakeRun([](const SoundCard&) -> std::unique_ptr<SoundMixer> { return nullptr; });
    const QString music = scratch_.file("Music");
    run->SetCDCopyMaker(CDCopyWindowMaker([cue] { return QStringList{cue}; }, QString(), [music] { return music; }));
    ASSERT_FALSE(run->Start().has_value());

    QPushButton* button = run->Window()->MaintBtnsPnl()->Button("AudioCapBtn");
    ASSERT_TRUE(button->isEnabled());
    EXPECT_FALSE(run->CDCopyWindowOpen());
    button->click();
    ASSERT_TRUE(run->CDCopyWindowOpen());
    auto* form = dynamic_cast<TDAEForm*>(run->Window()->Launchers().CDCopyWindow());
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->parentWidget(), run->Window());
    EXPECT_EQ(form->TargetLocation(), music) << "no destination stored: the user's music folder";

    form->StartupTimerTimer();
    auto* list = form->findChild<QTreeWidget*>("CopyList");
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(0)->text(1), "Dew");
    EXPECT_EQ(list->topLevelItem(1)->text(1), "Track 02");
    EXPECT_EQ(form->findChild<QLineEdit*>("AlbumArtistEdit")->text(), "Ana");
    // The edit is left unsaved on purpose: closing by the power button must write it to
    // "CDPlayer.ini".
    form->findChild<QLineEdit*>("AlbumEdit")->setText("Morning Light");

    // The power button closes only the CD copy window while it is open.
    run->Player()->Button("Power")->click();
    // A deferred deletion waits for the event loop, which does not run here, so it is carried out
    // by hand before the window is asked for again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(run->CDCopyWindowOpen());
    // The same button that ends a run has only closed the window here; the run itself goes on.
    EXPECT_EQ(run->Life().Stage(), RunStage::Running);
    EXPECT_EQ(IniFile(UserFile("CDPlayer.ini")).ReadString("CA0", "Title", ""), "Morning Light");
    // No "Velorand.ini" was written beforehand, so these values show that closing stores the
    // settings in use: the music folder taken as destination and a block count of 10.
    const IniFile settings(UserFile("Velorand.ini"));
    EXPECT_EQ(settings.ReadString("DAE_CDReader", "TargetLocation", ""), music);
    EXPECT_EQ(settings.ReadString("DAE_CDReader", "BlockCount", ""), "10");

    // Every opening makes a fresh window.
    button->click();
    ASSERT_TRUE(run->CDCopyWindowOpen());
    EXPECT_NE(run->Window()->Launchers().CDCopyWindow(), nullptr);
    // With the second window closed as well, the next press of the power button finds none open
    // and ends the run.
    run->CloseCDCopyWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(run->CDCopyWindowOpen());

    run->Player()->Button("Power")->click();
    Ticks(*run, 5);
    EXPECT_EQ(run->Life().Stage(), RunStage::Ended);
}

}  // namespace
