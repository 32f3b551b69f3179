// "Get Titles from Internet" in the running program: the CD copy window opened from
// AudioCapBtn on a disc image looks its titles up on the server named in the run's settings.
#include "cdcopy/CDCopyWindow.h"
#include "cdcopy/TDAEForm.h"
#include "cdcopy/cddb/ui/FreeDBProgressWindow.h"
#include "cdcopy/cddb/ui/TFreeDBProgress.h"
#include "library/QtPrinters.h"
#include "mainwindow/MaintenancePanel.h"
#include "mainwindow/RunFixture.h"
#include "mainwindow/TMainForm.h"
#include "support/CdImageFixture.h"
#include "CddbScriptedServer.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class CDCopyLookupRunTest : public RunFixture {};

// The lookup runs end to end over a local socket: settings name the scripted server, the button
// starts the query, and the reply must reach both the form's fields and the disc's own titles.
TEST_F(CDCopyLookupRunTest, TheButtonFillsTheTitlesFromTheConfiguredServer) {
    CddbScriptedServer server;
    // The query reply only picks the entry. Its title says "Live", while the form must show "Live
    // At Home ", which can come only from the entry that is read next.
    server.Answer("cddb query", {{"200 rock 1402e803 The Band / Live\r\n"}});
    server.Answer("cddb read", {{CddbTestEntry()}});
    // Lengths are in sectors, 75 to the second: 300 + 1500 + 2340 = 4140, or 55 whole seconds (hex
    // 37). The starts 150, 450 and 1950 are seconds 2, 6 and 26, whose digits add up to 16 (hex
    // 10). With 3 tracks that gives the disc ID 10003703 expected below.
    const QString cue = WriteCdImage(scratch_.path(), "disc", {{{300, "", true}, {1500, ""}, {2340, ""}}, "", ""});
    WriteUserFile("UserGenreList.txt", "Blues\r\nRock\r\n");
    // The port is known only once the server object exists, and the settings have to be on disk
    // before the run starts.
    WriteUserFile("Velorand.ini", "[DAE_CDReader]\r\nFreeDBServer=127.0.0.1\r\nFreeDBPort="
                                      + QByteArray::number(server.Port()) + "\r\n");
    auto run = MakeRun([](const SoundCard&) -> std::unique_ptr<SoundMixer> { return nullptr; });
    run->SetCDCopyMaker(CDCopyWindowMaker([cue] { return QStringList{cue}; }));
    ASSERT_FALSE(run->Start().has_value());
    run->Window()->MaintBtnsPnl()->Button("AudioCapBtn")->click();
    auto* form = dynamic_cast<TDAEForm*>(run->Window()->Launchers().CDCopyWindow());
    ASSERT_NE(form, nullptr);
    // The start-up tick is called directly, so the rows are there without waiting for the timer.
    form->StartupTimerTimer();
    auto* list = form->findChild<QTreeWidget*>("CopyList");
    ASSERT_EQ(list->topLevelItemCount(), 3);

    form->findChild<QPushButton*>("GetCDDBBtn")->click();
    // The click returns while the lookup is still going on, so the results can be checked only
    // after the wait.
    ASSERT_TRUE(form->FreeDB().Lookup().Running());
    ASSERT_TRUE(QTest::qWaitFor([form] { return !form->FreeDB().Lookup().Running(); }, 20000));

    // The table as the drive gives it: absolute starts after the lead-in, the data track
    // counted as the servers count it.
    EXPECT_EQ(server.Received().value(1), "cddb query 10003703 3 150 450 1950 55")
        << server.Received().join('|').toStdString();
    EXPECT_EQ(form->findChild<QLineEdit*>("AlbumArtistEdit")->text(), "The Band");
    // The two spaces and the one at the end are expected: characters of the entry's title have
    // been replaced by spaces, and the album field does not trim them.
    EXPECT_EQ(form->findChild<QLineEdit*>("AlbumEdit")->text(), "Live  At Home ");
    EXPECT_EQ(form->findChild<QComboBox*>("comboGenre")->currentText(), "Rock");
    QStringList titles;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        titles << list->topLevelItem(i)->text(1);
    EXPECT_EQ(titles, (QStringList{"Opening", "A Rather Long Title", "AC DC  Cover"}));
    EXPECT_TRUE(form->Disc().TitlesEdited());
    // The model has to hold the new title as well as the list, since the two are read separately
    // here.
    EXPECT_EQ(form->Disc().Titles().rows[2].title, "AC DC  Cover");

    // The window goes first, because the power button closes an open CD copy window and leaves the
    // run going.
    run->CloseCDCopyWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    run->Player()->Button("Power")->click();
    Ticks(*run, 5);
    EXPECT_EQ(run->Life().Stage(), RunStage::Ended);
}

}  // namespace
