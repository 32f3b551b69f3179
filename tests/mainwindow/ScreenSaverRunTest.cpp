// The screen saver in the running program: a real ProgramRun on a 1024 x 768 screen with
// an album of generated tracks; the saver started by the idle count, Ctrl+O and the
// cover, and used from inside its modal window as a user would.
#include "library/RecordFields.h"
#include "mainwindow/PlayingRunFixture.h"
#include "mainwindow/RemoteInput.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/WindowAccessories.h"
#include "mainwindow/display/WindowPlayerDisplay.h"
#include "mainwindow/saver/ScreenSaver.h"
#include "mainwindow/saver/TSSForm.h"
#include "common/RemoteProtocol.h"
#include "library/ModalAnswer.h"
#include "platform/WindowMessages.h"
#include "player/DeckRig.h"
#include "player/PluginLoader.h"

#include <QApplication>
#include <QScreen>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// Answers with the largest value the range allows, so what is drawn from it is repeatable. With a
// range of 11, as the cover shift has on a 1024-pixel screen, it gives 10, and a box laid out at
// (31, 92) has to appear at (41, 102).
class MostRandom : public RandomSource {
public:
    int Below(int n) override { return n - 1; }
};

// The saver is modal, so a test cannot inspect it after the call that opens it. Each test that
// opens the window first sets up a ModalAnswer whose lambda runs inside the saver and also ends
// it, then triggers the start. Results are carried out in locals and checked afterwards. An ASSERT
// inside the lambda leaves only the lambda, not the test, which is why answer.Seen() alone does
// not prove that the steps in it were completed.
class ScreenSaverRunTest : public PlayingRunFixture {
protected:
    // An album of count tracks by "Ana", all playable from one generated file; the first
    // plays. The run's own timers are stopped: the test drives the ticks.
    std::unique_ptr<ProgramRun> PlayingAlbum(int count) {
        // The available area is 28 pixels lower than the screen. The saver is later expected at
        // the full 1024 x 768, so a form sized to the available area would be noticed.
        system_.SetScreen(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 740));
        const QString wav = WriteTone(scratch_.file("tone.wav"), 440, 4, 0.3f);
        // The index of the album's last track counts from 0 and is the same text in each record:
        // an album of 4 carries "3".
        const QString last = QString::number(count - 1);
        QStringList lines;
        // Keys count from 0 but track numbers from 1, padded to two digits: the first track is
        // "Dew" with key k0 and number 01, the next "Song 1" with key k1 and number 02. The tests
        // identify the loaded track by these keys.
        for (int i = 0; i < count; ++i)
            lines.append(Track(i == 0 ? "Dew" : QString("Song %1").arg(i), QString("k%1").arg(i), wav,
                               {{Field::TrackNo, QString("%1").arg(i + 1, 2, 10, QChar('0'))},
                                {Field::ArtLi, last},
                                {Field::AlbLi, last}}));
        WriteLibrary(lines);
        auto run = StartPlayingRun();
        run->SetPlayerTimer(false);
        run->SetHousekeepingTimer(false);
        // Only the address is handed over. random_ belongs to the fixture and the run to a local
        // of the test body, so the run is destroyed first and the pointer stays valid for its
        // whole life.
        run->Saver()->SetRandom(&random_);
        // Adding the item does not load it by itself here; the ticks that follow carry the player
        // to the loaded track. The check after them is an EXPECT because an ASSERT cannot be used
        // in a function that returns a value.
        run->Window()->Pane().AddAAItemToPlaylist(0, false);
        Ticks(*run, 3);
        EXPECT_EQ(run->Player()->LoadedTrackKey(), "k0");
        return run;
    }
    // A key as the main window's control with the focus gets it.
    static void MainWindowKey(ProgramRun& run, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        // focusWidget() is null when no child has had the focus; the key then goes to the window
        // itself.
        QWidget* focus = run.Window()->focusWidget();
        QTest::keyClick(focus ? focus : run.Window(), key, modifiers);
    }
    // Gives null when the modal window is of another type, so callers check the result before they
    // use it.
    static TSSForm* Saver(QWidget* modal) { return dynamic_cast<TSSForm*>(modal); }
    // x counts from the row's left edge: 5 falls on the state icon, 80 on the label.
    // visualItemRect is in viewport coordinates, so the click has to go to the viewport and not to
    // the list widget.
    static void ClickRow(QListWidget* list, int row, int x) {
        const QRect rect = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + x, rect.center().y()));
    }
    QString Log() const { return QString::fromUtf8(ReadUserFile("EventLog.txt")); }

    MostRandom random_;
};

TEST_F(ScreenSaverRunTest, TheIdleCountStartsTheCoverKindFilledForTheTrackAndOnlyEscapeEndsIt) {
    auto run = PlayingAlbum(2);
    MainSettings& settings = run->Settings();
    settings.Screen.ScreenSaveEnabled = true;
    settings.Screen.ScreenSaveDelay = 5;
    settings.Screen.SSType = 3;
    // Deactivating the application stops the idle count, so the test waits for an active window
    // before it begins to count seconds.
    run->Window()->activateWindow();
    ASSERT_TRUE(WaitFor([] { return QApplication::activeWindow() != nullptr; }));
    PlayerTimers& timers = run->Player()->Session().Timers;
    const QImage cover = run->Player()->DisplayPanel().CDCover();

    bool still_after_letter = false;
    ModalAnswer answer([&](QWidget* modal) {
        TSSForm* form = Saver(modal);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Kind(), SaverKind::Cover);
        EXPECT_EQ(form->geometry(), QRect(0, 0, 1024, 768));
        // The box's size for the screen, shifted by the most the first album allows.
        EXPECT_EQ(form->CDBox()->geometry(), QRect(41, 102, 502, 456));
        // The list panel is laid out at a top of 92 for this screen. Finding it at 102 shows that
        // it moves down together with the box.
        EXPECT_EQ(form->SSTrackList()->parentWidget()->y(), 102);
        EXPECT_EQ(form->CoverPicture(), cover);
        EXPECT_EQ(form->SS4Marquee()->Text(), "    << Ana -- Morning -- Dew  >> ");
        EXPECT_TRUE(form->SS4Marquee()->Running());
        ASSERT_EQ(form->SSTrackList()->count(), 2);
        EXPECT_EQ(form->SSTrackList()->item(1)->text(), "Song 1");
        EXPECT_EQ(form->LoadedRow(), 0);
        EXPECT_EQ(run->Window()->windowTitle(), "Ana\n   Morning\n      Dew");
        // Visibility is noted between the two keys, because after Escape it could no longer be
        // told which of them ended the saver.
        QTest::keyClick(form, Qt::Key_A);
        still_after_letter = form->isVisible();
        QTest::keyClick(form, Qt::Key_Escape);
    });
    // The delay is 5, so ten calls are enough, and the limit keeps a saver that never starts from
    // looping forever. Stopping as soon as the lambda has run also matters for the idle check
    // below: further seconds would raise the count above 0 again.
    for (int second = 0; second < 10 && !answer.Seen(); ++second)
        timers.OneSecondTimerTimer();
    ASSERT_TRUE(answer.Seen());
    EXPECT_TRUE(still_after_letter) << "a letter does nothing";
    EXPECT_EQ(run->Saver()->Form(), nullptr);
    EXPECT_TRUE(Log().contains("Creating SSForm"));
    EXPECT_TRUE(Log().contains("Screen Saver closed"));
    EXPECT_EQ(timers.ScreenSaverIdle(), 0);
    EXPECT_EQ(run->Player()->LoadedTrackKey(), "k0") << "the music plays on";
    PowerDown(*run);
}

TEST_F(ScreenSaverRunTest, CtrlOStartsThePromotionUnlessTheRemoteRunsAndItsBandsStepWithEachTrack) {
    auto run = PlayingAlbum(4);
    run->Settings().Screen.SSType = 2;
    {
        // The window exists only within this block. Its destruction at the closing brace lifts the
        // refusal, so the same key can start the saver further down.
        MessageWindow remote;
        ASSERT_TRUE(remote.Register(remote::kRemoteClass, remote::kRemoteTitle));
        // Nothing should open here. If a saver came up all the same, closing it keeps the test
        // from hanging in the modal loop, and Seen() then reports the failure.
        ModalAnswer none([](QWidget* modal) { modal->close(); });
        MainWindowKey(*run, Qt::Key_O, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_FALSE(none.Seen()) << "the remote program's window exists";
    }

    std::vector<int> cover_tops;
    bool paused_in_saver = false;
    ModalAnswer answer([&](QWidget* modal) {
        TSSForm* form = Saver(modal);
        ASSERT_NE(form, nullptr);
        ASSERT_EQ(form->Kind(), SaverKind::Promotion);
        QWidget* cover_band = form->PromoBandPanel(PromoBand::Cover);
        EXPECT_EQ(cover_band->height(), 470);
        EXPECT_EQ(form->CDBox()->geometry(), QRect(10, 10, 501, 456));
        EXPECT_EQ(form->Label("SSArtist1")->Caption(), "  - Ana");
        EXPECT_EQ(form->Label("SSAlbum")->Caption(), " Album: Morning");
        // "Now Playing" is as high as its font's lines, the comment below it; the cover
        // lies beside the spine, none of it under it.
        SaverLabel* now_playing = form->Label("SSNP");
        EXPECT_GE(now_playing->height(), QFontMetrics(now_playing->font()).height());
        // The plain layout for this screen puts "Now Playing" at 10 with a height of 80 and the
        // comment at 125, a gap of 35. QRect's bottom() is y + height - 1, here 89, so the limit
        // is 124 and the comment passes.
        EXPECT_GE(form->Label("SSComments")->y(), now_playing->geometry().bottom() + 35);
        const QWidget* spine = form->findChild<QWidget*>("BoxEdge");
        EXPECT_GT(form->findChild<QWidget*>("CDBoxPicture")->x(), spine->geometry().right());
        EXPECT_TRUE(spine->isVisibleTo(form));
        cover_tops.push_back(cover_band->y());
        // Next in the saver: the player changes track and the bands step.
        for (int step = 0; step < 3; ++step) {
            // The bands of 470, 146 and 146 leave 6 of the 768 pixels, so two gaps of 3. The
            // cover's top is therefore 0, then 146 + 3 = 149 under one small band, then 298 under
            // two, and the third step returns it to 0.
            QTest::keyClick(form, Qt::Key_F9);
            Ticks(*run, 4);
            cover_tops.push_back(cover_band->y());
        }
        QTest::keyClick(form, Qt::Key_F7);
        // Both halves are needed: the output could also be paused by a key that closed the saver.
        paused_in_saver = form->isVisible() && run->Player()->Output().IsInWaveDev(DeckOutput::Paused);
        QTest::mouseClick(form->PromoBandPanel(PromoBand::Track), Qt::LeftButton);
    });
    MainWindowKey(*run, Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(answer.Seen());
    // On top, in the middle, at the bottom, on top again.
    EXPECT_EQ(cover_tops, (std::vector<int>{0, 149, 298, 0}));
    EXPECT_TRUE(paused_in_saver) << "F7 pauses without closing the saver";
    EXPECT_EQ(run->Saver()->Form(), nullptr) << "a click ends it";
    PowerDown(*run);
}

TEST_F(ScreenSaverRunTest, WhileStoppedTheCoverKindShowsTheProgramsNameAndNoCover) {
    auto run = PlayingAlbum(2);
    run->Settings().Screen.SSType = 3;
    // The stop takes effect over the following ticks. The state is asserted before the key is
    // sent, since a track still playing would fill the saver with its own texts.
    run->Player()->Button("Stop")->click();
    Ticks(*run, 3);
    ASSERT_TRUE(run->Player()->Session().State.StoppedByUser);
    QString marquee;
    // Starts as the opposite of what is expected, so a lambda that returns early cannot pass the
    // check by accident.
    bool spine_shown = true;
    ModalAnswer answer([&](QWidget* modal) {
        TSSForm* form = Saver(modal);
        ASSERT_NE(form, nullptr);
        marquee = form->SS4Marquee()->Text();
        // isVisibleTo asks whether the edge would show whenever the form does, so the answer
        // concerns the edge's own hidden state and not that of the form.
        spine_shown = form->findChild<QWidget*>("BoxEdge")->isVisibleTo(form);
        QTest::keyClick(form, Qt::Key_Escape);
    });
    MainWindowKey(*run, Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(answer.Seen());
    EXPECT_EQ(marquee, "    << Velorand  >> ");
    EXPECT_FALSE(spine_shown);
    PowerDown(*run);
}

TEST_F(ScreenSaverRunTest, TheTrackListPlaysAClickedRowWhileItsStateIconOnlySelectsAndEmptySpaceEnds) {
    auto run = PlayingAlbum(3);
    PlayerSession& session = run->Player()->Session();
    // -1 is the expected value when no record has been chosen, so the locals start at -2 to tell
    // "nothing chosen" from "never read".
    int direct_after_icon = -2;
    bool selected_by_icon = false;
    int direct_after_label = -2;
    bool showing_after_label = false;
    bool selection_after_label = true;
    ModalAnswer answer([&](QWidget* modal) {
        TSSForm* form = Saver(modal);
        ASSERT_NE(form, nullptr);
        QListWidget* list = form->SSTrackList();
        ASSERT_EQ(list->count(), 3);
        ClickRow(list, 1, 5);
        selected_by_icon = list->item(1)->isSelected();
        direct_after_icon = session.Choice.DirectRecord;
        ClickRow(list, 2, 80);
        direct_after_label = session.Choice.DirectRecord;
        showing_after_label = form->isVisible();
        selection_after_label = !list->selectedItems().isEmpty();
        const QRect last = list->visualItemRect(list->item(2));
        // Twenty pixels below the last of three rows there is no item, so this release counts as
        // empty space although it is still inside the list.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(80, last.bottom() + 20));
    });
    MainWindowKey(*run, Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(answer.Seen());
    EXPECT_TRUE(selected_by_icon);
    EXPECT_EQ(direct_after_icon, -1) << "the state icon plays nothing";
    EXPECT_EQ(direct_after_label, 2);
    EXPECT_TRUE(showing_after_label);
    EXPECT_FALSE(selection_after_label);
    EXPECT_EQ(run->Saver()->Form(), nullptr) << "a release on empty space ends the saver";
    EXPECT_FALSE(session.State.StoppedByUser);
    // The click only recorded the choice, as DirectRecord 2. The player acts on it in later ticks,
    // which go on after the saver has closed, and record 2 is the track with key k2.
    Ticks(*run, 4);
    EXPECT_EQ(run->Player()->LoadedTrackKey(), "k2");
    PowerDown(*run);
}

TEST_F(ScreenSaverRunTest, HeldScrollBarsRepeatThroughThePlayerTimerAndShowWhereMoreRowsAre) {
    // Forty rows do not fit the panel, which gives the list something to scroll.
    auto run = PlayingAlbum(40);
    int value_held = -1, value_after_click = -1;
    bool up_mark_at_start = true, down_mark_at_start = false, up_mark_scrolled = false;
    ModalAnswer answer([&](QWidget* modal) {
        TSSForm* form = Saver(modal);
        ASSERT_NE(form, nullptr);
        QScrollBar* bar = form->SSTrackList()->verticalScrollBar();
        EXPECT_EQ(bar->value(), 0);
        // The panel names run against the scroll value: pressing ScrollUpPnl raises it and
        // ScrollDnPnl lowers it. At value 0 only ScrollUpPnl shows, since there are rows below and
        // none above.
        up_mark_at_start = form->ScrollDnPnl()->isVisible();
        down_mark_at_start = form->ScrollUpPnl()->isVisible();
        // Held down: four ticks of delay, then a line every tick.
        QTest::mousePress(form->ScrollUpPnl(), Qt::LeftButton);
        // Six ticks less the delay of four leave two lines, so the bar stands at 2. The single
        // click on the other panel then brings it back to 1.
        Ticks(*run, 6);
        QTest::mouseRelease(form->ScrollUpPnl(), Qt::LeftButton);
        value_held = bar->value();
        up_mark_scrolled = form->ScrollDnPnl()->isVisible();
        // A click is one line.
        QTest::mouseClick(form->ScrollDnPnl(), Qt::LeftButton);
        value_after_click = bar->value();
        // The remote's "Show VL" only ends the saver.
        run->Remote()->Command(remote::ShowHide);
    });
    MainWindowKey(*run, Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(answer.Seen());
    EXPECT_FALSE(up_mark_at_start);
    EXPECT_TRUE(down_mark_at_start);
    EXPECT_EQ(value_held, 2);
    EXPECT_TRUE(up_mark_scrolled);
    EXPECT_EQ(value_after_click, 1);
    EXPECT_EQ(run->Saver()->Form(), nullptr);
    EXPECT_FALSE(run->Window()->isMinimized());
    PowerDown(*run);
}

TEST_F(ScreenSaverRunTest, TheCoverClickShowsTheCoverKindForTheVisualKindAndLeavingTheProgramEndsIt) {
    auto run = PlayingAlbum(2);
    // No plug-in is loaded in this test, so the visual kind asked for by 4 falls back to the cover
    // kind.
    run->Settings().Screen.SSType = 4;
    VisualSlots& visual_slots = run->Accessories()->Slots();
    WindowPlayerDisplay& display = run->Player()->DisplayPanel();
    const auto cover_shown = [&] {
        for (int slot = 0; slot < 3; ++slot)
            if (visual_slots.Shown(slot) == display.CDCoverPnl())
                return true;
        return false;
    };
    // Steps slot 0 until one of the three slots holds the cover panel. The limit of six turns ends
    // the search when it does not come up, and the assertion after it reports that.
    for (int turn = 0; turn < 6 && !cover_shown(); ++turn)
        visual_slots.SelectNextVisual(0);
    ASSERT_TRUE(cover_shown());
    QWidget* cover = display.CDCoverPnl()->findChild<QWidget*>("CDCover");
    ASSERT_NE(cover, nullptr);

    SaverKind kind = SaverKind::Blank;
    bool new_cover_copied = false;
    ModalAnswer answer([&](QWidget* modal) {
        TSSForm* form = Saver(modal);
        ASSERT_NE(form, nullptr);
        kind = form->Kind();
        // A newly shown cover goes into the saver's box too.
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        // The picture has to be on disk before ReadCoverFile is called. That call gets the track's
        // path, and Cover.bmp lies in the same folder. BMP stores the red without loss, so the
        // pixel can be compared exactly.
        const QString path = scratch_.file("Cover.bmp");
        red.save(path, "BMP");
        run->Player()->Session().Loader.ReadCoverFile(scratch_.file("tone.wav"));
        new_cover_copied = form->CoverPicture().pixel(1, 1) == QColor(Qt::red).rgb();
        emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    });
    QTest::mouseClick(cover, Qt::LeftButton);
    ASSERT_TRUE(answer.Seen());
    EXPECT_EQ(kind, SaverKind::Cover);
    EXPECT_TRUE(new_cover_copied);
    EXPECT_EQ(run->Saver()->Form(), nullptr);
    EXPECT_EQ(run->Player()->Session().Timers.ScreenSaverIdle(), -1) << "the deactivation stops the count";
    // Undoes the simulated deactivation, so the run is powered down as an active application.
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    PowerDown(*run);
}

TEST_F(ScreenSaverRunTest, TheMainWindowsActivationEndsTheBlankKind) {
    auto run = PlayingAlbum(1);
    run->Settings().Screen.SSType = 1;
    bool box_hidden = false;
    ModalAnswer answer([&](QWidget* modal) {
        TSSForm* form = Saver(modal);
        ASSERT_NE(form, nullptr);
        box_hidden = form->Kind() == SaverKind::Blank && !form->CDBox()->isVisible();
        // The event lives on the stack, which suits sendEvent because it delivers before
        // returning. postEvent would take ownership and delete it later.
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(run->Window(), &activate);
    });
    MainWindowKey(*run, Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(answer.Seen());
    EXPECT_TRUE(box_hidden) << "a black screen";
    EXPECT_EQ(run->Saver()->Form(), nullptr);
    PowerDown(*run);
}

TEST_F(ScreenSaverRunTest, TheVisualKindWaitsForTheNextTrackThenCoversTheScreenUntilEnded) {
    auto run = PlayingAlbum(2);
    run->Settings().Plugin.FloatVIS = true;
    // Loaded from its button, with its panel shown.
    WindowAccessories& accessories = *run->Accessories();
    ASSERT_TRUE(LoadCountingVis(accessories));
    // The plug-in's window, on a screen the window system can fill.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The plug-in's window is a real one, so the fixture's 1024 x 768 is replaced by the size of
    // the actual primary screen; otherwise covering the screen could not be recognised reliably.
    system_.SetScreen(QRect(QPoint(0, 0), screen.size()), QRect(QPoint(0, 0), screen.size()));
    QWindow* vis_window = run->Accessories()->VISWindow();
    ASSERT_NE(vis_window, nullptr);
    // Taken before the window covers the screen, as the size it must return to at the end.
    const QSize floating = vis_window->size();
    ScreenSaver& saver = *run->Saver();

    // True means the request was accepted, not that anything is shown yet: with a track playing it
    // is only marked as pending. No ModalAnswer is needed, as this kind uses the plug-in's own
    // window.
    EXPECT_TRUE(saver.StartScreenSaver(SaverKind::Visual));
    EXPECT_TRUE(saver.VisPending()) << "a track plays: the next start shows it";
    EXPECT_FALSE(saver.VISScreenSaverActive());
    run->Player()->Session().Player.NextBtnClick();
    Ticks(*run, 4);
    EXPECT_EQ(run->Player()->LoadedTrackKey(), "k1");
    EXPECT_FALSE(saver.VisPending());
    EXPECT_TRUE(saver.VISScreenSaverActive());
    EXPECT_FALSE(saver.StartScreenSaver(SaverKind::Visual)) << "it covers the screen already";

    // Escape reaches the window, which goes back to floating at its size.
    EXPECT_TRUE(saver.EndScreenSaver());
    // Lets the events caused by the ending be handled before the state and the window's size are
    // read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(saver.VISScreenSaverActive());
    EXPECT_EQ(vis_window->size(), floating);
    PowerDown(*run);
}

}  // namespace
