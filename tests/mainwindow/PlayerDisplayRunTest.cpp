// The player display in the running program: a real ProgramRun on a fixture "User Files",
// the null sound device, a generated track played from the play list; the display's own
// controls clicked and dropped on as a user would.
#include "library/RecordFields.h"
#include "library/ViewBar.h"
#include "library/ui/ViewBarWidget.h"
#include "mainwindow/PlayingRunFixture.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/WindowFixtures.h"
#include "mainwindow/display/SkinLedDigit.h"
#include "mainwindow/display/SkinLevelGauge.h"
#include "mainwindow/display/SkinMarquee.h"
#include "mainwindow/display/WindowPlayerDisplay.h"
#include "player/DeckRig.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QWheelEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class PlayerDisplayRunTest : public PlayingRunFixture {
protected:
    std::unique_ptr<ProgramRun> StartRun() { return StartPlayingRun(); }
    static void Click(QWidget* widget, QPoint at = {}) {
        QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
    }
    // A picture file of one colour.
    QString WritePicture(const QString& path, QRgb colour) {
        QImage picture(40, 40, QImage::Format_RGB32);
        picture.fill(colour);
        EXPECT_TRUE(picture.save(path, "BMP"));
        return path;
    }
    static void Drop(ProgramRun& run, const QString& format, const QByteArray& data) {
        QMimeData mime;
        mime.setData(format, data);
        QWidget* panel = run.Window()->PlayerPnl();
        QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(panel, &drop);
    }
};

TEST_F(PlayerDisplayRunTest, APlayingTrackShowsItsTimeTitlesLevelsAndCardAndTheSliderSeeks) {
    WriteLibrary({Track("Dew", "k0", WriteTone(scratch_.file("dew.wav"), 440, 4, 0.5f))});
    auto run = StartRun();
    WindowPlayerDisplay& display = run->Player()->DisplayPanel();
    PlayerSession& session = run->Player()->Session();
    run->Window()->Pane().AddAAItemToPlaylist(0, false);
    Ticks(*run, 3);
    ASSERT_EQ(run->Player()->LoadedTrackKey(), "k0");

    EXPECT_EQ(display.MarqueeText(Marquee::Artist), "Ana");
    EXPECT_EQ(display.MarqueeText(Marquee::Album), "Morning");
    EXPECT_EQ(display.MarqueeText(Marquee::Track), "01 Dew");
    EXPECT_NE(display.ModeText(), "Mode");
    EXPECT_TRUE(display.Led(DisplayLed::Play)->Value());
    EXPECT_FALSE(display.Led(DisplayLed::Stop)->Value());
    // No picture beside the file: the card in the colour of "Ana" and "Morning".
    const QImage card = display.CDCover();
    ASSERT_FALSE(card.isNull());
    EXPECT_EQ(card.size(), QSize(CoverCardSize, CoverCardSize));
    EXPECT_EQ(card.pixel(2, 2), CoverCardColour("Ana", "Morning"));

    // The digits count the time played, the meters move.
    EXPECT_TRUE(WaitFor([&] {
        Ticks(*run, 1);
        return Digits(display) == "00:01";
    })) << Digits(display).toStdString();
    EXPECT_TRUE(WaitFor([&] {
        display.MeterTick();
        return display.Gauge(0)->Value() > 0 && display.Gauge(1)->Value() > 0;
    }));

    // A click on the time switches to the time left, with the minus sign.
    Click(display.PlayingTimePnl());
    EXPECT_FALSE(run->Settings().Display.TimeCountUp);
    EXPECT_TRUE(Digits(display).startsWith("-00:0")) << Digits(display).toStdString();

    // A click on the slider's track at 3 s seeks there.
    SkinBitmapSlider* slider = display.TrackPosSldr();
    ASSERT_EQ(slider->Max(), 4000);
    int x = 0;
    while (x < slider->width() && slider->PositionAt(x) < 3000)
        ++x;
    Click(slider, QPoint(x, slider->height() / 2));
    EXPECT_NEAR(double(display.Position()), 3000, 40);
    EXPECT_EQ(Digits(display), QString("-00:0%1").arg((4000 - display.Position()) / 1000))
        << "the time left shows at once";
    EXPECT_GE(session.Position(), 2900);
    EXPECT_FALSE(session.Player.PositionSliderDragged);
    PowerDown(*run);
}

TEST_F(PlayerDisplayRunTest, AWheelTurnOverThePositionSliderSeeksTenSeconds) {
    WriteLibrary({Track("Dew", "k0", WriteTone(scratch_.file("dew.wav"), 440, 15, 0.2f))});
    auto run = StartRun();
    WindowPlayerDisplay& display = run->Player()->DisplayPanel();
    run->Window()->Pane().AddAAItemToPlaylist(0, false);
    Ticks(*run, 3);
    ASSERT_EQ(run->Player()->LoadedTrackKey(), "k0");
    SkinBitmapSlider* slider = display.TrackPosSldr();
    ASSERT_TRUE(slider->isVisible());
    const auto turn = [&](int delta) {
        const QPoint centre = slider->rect().center();
        QWheelEvent wheel(QPointF(centre), QPointF(slider->mapToGlobal(centre)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(slider, &wheel);
    };
    const int volume = run->Player()->MasterVolumeSldr()->value();
    const qint64 before = display.Position();
    turn(120);
    EXPECT_NEAR(double(display.Position()), double(before + 10000), 300);
    EXPECT_GE(run->Player()->Session().Position(), before + 9500) << "the deck plays from there";
    turn(-120);
    EXPECT_NEAR(double(display.Position()), double(before), 300);
    EXPECT_EQ(run->Player()->MasterVolumeSldr()->value(), volume) << "the volume stays";
    PowerDown(*run);
}

TEST_F(PlayerDisplayRunTest, TheMarksTheMarqueesAndTheCoversActAsTheirControlsAsk) {
    QDir().mkpath(scratch_.file("other"));
    const QString long_title = QString("Long ").repeated(30).trimmed();
    WriteLibrary({Track("Dew", "k0", WriteTone(scratch_.file("dew.wav"), 440, 4, 0.3f), {{Field::AlbLi, "0"}}),
                  Track(long_title, "k1", WriteTone(scratch_.file("other/sun.wav"), 440, 4, 0.3f),
                        {{Field::Album, "Noon"}, {Field::AlbFi, "1"}, {Field::AlbLi, "1"}})});
    WritePicture(scratch_.file("other/Cover.bmp"), qRgb(10, 200, 30));
    auto run = StartRun();
    WindowPlayerDisplay& display = run->Player()->DisplayPanel();
    PlayerTimers& timers = run->Player()->Session().Timers;
    run->Window()->Pane().AddAAItemToPlaylist(0, false);
    Ticks(*run, 3);
    ASSERT_EQ(run->Player()->LoadedTrackKey(), "k0");

    // An overflow of the right meter marks only its own mark, until three seconds after.
    const QColor inactive = display.Gauge(0)->InactiveColor(2);
    emit display.Meter().Overflow(1);
    EXPECT_EQ(display.OverloadMark(1)->Color(), display.Gauge(1)->ActiveColor(2));
    EXPECT_EQ(display.OverloadMark(0)->Color(), inactive);
    EXPECT_EQ(timers.OverloadCountdown, OverloadSeconds);
    timers.DoEverySec();
    timers.DoEverySec();
    EXPECT_EQ(display.OverloadMark(1)->Color(), display.Gauge(1)->ActiveColor(2));
    timers.DoEverySec();
    EXPECT_EQ(display.OverloadMark(1)->Color(), inactive);

    // The track marquee switches to capitals and back.
    SkinMarquee* track = display.MarqueeControl(Marquee::Track);
    Click(track);
    EXPECT_EQ(track->Text(), "DEW");
    Click(track);
    EXPECT_EQ(track->Text(), "Dew");
    EXPECT_EQ(run->Settings().Display.TrackCase, 0);

    // An album clicked in the tree shows its cover picture; the loaded track's card returns.
    const AATreeModel& tree = run->Window()->Pane().Tree();
    int noon = -1;
    for (int node = 0; node < tree.Count(); ++node)
        if (tree.Node(node).level == 1 && tree.Node(node).row == 1)
            noon = node;
    ASSERT_GE(noon, 0);
    run->Window()->Pane().TreeLeftClick(noon, false, false);
    EXPECT_EQ(display.CDCover().pixel(2, 2), qRgb(10, 200, 30));
    for (int i = 0; i < 4; ++i)
        timers.DoEverySec();
    EXPECT_EQ(display.CDCover().pixel(2, 2), CoverCardColour("Ana", "Morning"));

    // A track-list row dropped on the player plays at once; its long title scrolls after 2 s.
    Drop(*run, QLatin1String(LibraryItemMimeType), EncodeLibraryItem({ViewDropSource::Track, 1}));
    EXPECT_TRUE(WaitFor([&] {
        Ticks(*run, 1);
        return run->Player()->LoadedTrackKey() == "k1";
    }));
    EXPECT_EQ(display.CDCover().pixel(2, 2), qRgb(10, 200, 30));
    track = display.MarqueeControl(Marquee::Track);
    EXPECT_TRUE(track->Text().endsWith("   ====   "));
    EXPECT_FALSE(track->Scrolling());
    for (int i = 0; i < 20; ++i)
        timers.DoEveryTSec();
    EXPECT_TRUE(track->Scrolling());
    display.MarqueeScrollTick();
    EXPECT_EQ(track->ScrollOffset(), 1);

    // Stop lights its LED and, with the cache idle, shows the play-list message.
    run->Player()->Button("Stop")->click();
    EXPECT_TRUE(display.Led(DisplayLed::Stop)->Value());
    EXPECT_EQ(display.FrontShortMsg(), ShortMsg::Playlist);
    PowerDown(*run);
}

}  // namespace
