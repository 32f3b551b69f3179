// The clock and time switch, the visual slots, the event-log viewer and an effect plug-in
// in the running program: a real ProgramRun on a fixture "User Files", a fixed clock, the null sound
// device, the controls clicked as a user would, the sound measured at the chain's end.
#include "common/RemoteProtocol.h"
#include "mainwindow/PlayingRunFixture.h"
#include "mainwindow/RemoteInput.h"
#include "mainwindow/RecordingStage.h"
#include "mainwindow/TLogDisplayForm.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/WindowAccessories.h"
#include "mainwindow/WindowFixtures.h"
#include "mainwindow/WindowPlayer.h"
#include "mainwindow/skin/SkinControl.h"
#include "mainwindow/skin/SkinnedFrame.h"
#include "mainwindow/visuals/VisualSlots.h"
#include "mainwindow/visuals/MasterPitchPanel.h"
#include "mainwindow/visuals/MeterPanel.h"
#include "mainwindow/visuals/SpectrumPanel.h"
#include "library/TempMessages.h"
#include "mainwindow/display/SkinLevelGauge.h"
#include "mainwindow/MaintenancePanel.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/SharedLibrary.h"
#include "platform/audio/AudioStage.h"
#include "platform/audio/WaveOutDevice.h"
#include "player/DeckRig.h"
#include "mainwindow/visuals/ClockPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>

#include <mutex>

namespace {

class AccessoriesRunTest : public PlayingRunFixture {
protected:
    AccessoriesRunTest() { SetCurrentClock(&clock_); }
    ~AccessoriesRunTest() override { SetCurrentClock(nullptr); }

    void SetNow(int hour, int minute) { clock_.Set(QDateTime(QDate(2026, 3, 14), QTime(hour, minute, 5))); }
    // Two tone tracks on the fixed drive "disk", long enough to outlast a starved machine.
    void WriteLibrary() {
        PlayingRunFixture::WriteLibrary({Track("Dew", "k0", WriteTone(scratch_.file("dew.wav"), 1000, 20, 0.4f)),
                                         Track("Sun", "k1", WriteTone(scratch_.file("sun.wav"), 1000, 20, 0.4f))});
    }
    std::unique_ptr<ProgramRun> StartRun() {
        auto run = StartPlayingRun();
        // The tests drive both timers' ticks themselves.
        run->Player()->Session().Timers.HiTimer().stop();
        run->Player()->Session().Timers.OneSecondTimer().stop();
        return run;
    }
    // Player ticks until the condition holds, with a bound.
    static bool TickUntil(ProgramRun& run, const std::function<bool()>& condition) {
        return WaitFor([&] {
            Ticks(run, 1);
            return condition();
        });
    }
    static double Measure(RecordingStage& recorder, double hz = 1000) {
        recorder.Clear();
        const size_t wanted = size_t(MsToFrames(400)) * kChannels;
        EXPECT_TRUE(WaitFor([&] { return recorder.Samples().size() >= wanted; })) << "the output plays";
        return ToneAmplitude(recorder.Samples(), hz, 300, 100);
    }
    // Slot 1 turned by Ctrl+I until it shows the visual.
    static void TurnSlot1To(ProgramRun& run, const QString& name) {
        for (int i = 0; i < 6 && Shown(run, 0) != name; ++i)
            CtrlKey(run, Qt::Key_I);
        ASSERT_EQ(Shown(run, 0), name);
    }
    QString Log() const { return QString::fromUtf8(ReadUserFile("EventLog.txt")); }
    // The test visualisation in the program's "Plugins" folder.
    QString CopyVISPlugin() {
        QDir().mkpath(program_ + "/Plugins");
        const QString plugin = program_ + "/Plugins/VISCount.so";
        EXPECT_TRUE(QFile::copy(VELORAND_TEST_PLUGINS "/VISCount.so", plugin));
        return plugin;
    }
    // The window covers the panel on the screen, once the window system has moved it.
    static bool OverPanel(const QWindow& window, const QWidget& panel) {
        return WaitFor([&] {
            return window.mapToGlobal(QPoint(0, 0)) == panel.mapToGlobal(QPoint(0, 0)) && window.size() == panel.size();
        }, 2000);
    }
    // What the window shows on the screen.
    static QImage Pixels(QWindow& window) { return window.screen()->grabWindow(window.winId()).toImage(); }
    // The one row of column x that is not black; -1 when none or more are.
    static int LitRow(const QImage& picture, int x) {
        int lit = -1;
        for (int y = 0; y < picture.height() && x < picture.width(); ++y) {
            if (picture.pixel(x, y) == QColor(Qt::black).rgb())
                continue;
            if (lit >= 0)
                return -1;
            lit = y;
        }
        return lit;
    }
    static QString Shown(ProgramRun& run, int slot) {
        QWidget* visual = run.Accessories()->Slots().Shown(slot);
        return visual ? visual->objectName() : QString();
    }
    static void CtrlKey(ProgramRun& run, Qt::Key key) {
        run.Window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(run.Window()));
        QWidget* focus = run.Window()->focusWidget();
        QTest::keyClick(focus ? focus : run.Window(), key, Qt::ControlModifier);
    }

    FakeClock clock_{QDateTime(QDate(2026, 3, 14), QTime(10, 42, 5))};
};

TEST_F(AccessoriesRunTest, TheClockShowsTheTimeOnTheTickOnceASlotShowsItAndItsPanelSetsTheStartTime) {
    auto run = StartRun();
    WindowAccessories& accessories = *run->Accessories();
    ClockPanel& clock = *accessories.ClockPnl();
    SkinnedFrame& frame = run->Window()->Frame();
    EXPECT_EQ(clock.parentWidget(), frame.ToyBox()) << "the clock waits in the holder";
    Ticks(*run, 2);
    EXPECT_EQ(clock.ShownTime(), "00:00") << "a hidden clock is not updated";

    // What turning a slot to the clock does.
    clock.setParent(frame.VisualPanel(1));
    clock.show();
    Ticks(*run, 1);
    EXPECT_EQ(clock.ShownTime(), "10:42");
    clock_.AdvanceSecs(60);
    Ticks(*run, 1);
    EXPECT_EQ(clock.ShownTime(), "10:43");

    // The cover opens the settings panel on the start time; the digits edit it and the
    // tick leaves them alone.
    // Seven-segment digits at the clock's places, in the start time's lime once opened.
    const std::array<int, 4> lefts{0, 27, 65, 92};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(clock.Digit(ClockDigit(i))->x(), lefts[size_t(i)]);
    EXPECT_EQ(clock.ClockColon()->x(), 46);
    EXPECT_EQ(clock.Digit(ClockDigit::MinsUnits)->size(), QSize(20, 30));
    QTest::mouseClick(clock.TimeSettingsCoverPnl(), Qt::LeftButton);
    EXPECT_TRUE(accessories.Clock().Editing());
    EXPECT_EQ(clock.ClockCaption()->text(), "Start Time");
    EXPECT_EQ(clock.Digit(ClockDigit::HoursTens)->DigitColor(), QColor(0, 255, 0));
    EXPECT_EQ(clock.ClockColon()->DigitColor(), QColor(0, 255, 0));
    QTest::mouseClick(clock.Digit(ClockDigit::MinsUnits), Qt::LeftButton);
    QTest::mouseClick(clock.Digit(ClockDigit::HoursTens), Qt::RightButton);
    QTest::mouseClick(clock.Digit(ClockDigit::HoursUnits), Qt::RightButton);
    EXPECT_EQ(clock.ShownTime(), "23:01");
    clock_.AdvanceSecs(60);
    Ticks(*run, 1);
    EXPECT_EQ(clock.ShownTime(), "23:01");
    EXPECT_EQ(run->Settings().Clock.ClockStartTime, 23 * 60 + 1);

    // It closes by itself 20 seconds after the last action.
    PlayerTimers& timers = run->Player()->Session().Timers;
    for (int i = 0; i < 19; ++i)
        timers.OneSecondTimerTimer();
    EXPECT_TRUE(accessories.Clock().Editing());
    timers.OneSecondTimerTimer();
    EXPECT_FALSE(accessories.Clock().Editing());
    EXPECT_EQ(clock.ShownTime(), "10:44");

    // The computer's clock from the digits: asked for, refused here, and logged.
    QTest::mouseClick(clock.TimeSettingsCoverPnl(), Qt::LeftButton);
    clock.DisplayRealTimeBtn()->click();
    QTest::mouseClick(clock.Digit(ClockDigit::HoursUnits), Qt::LeftButton);
    clock.SetSysTimeBtn()->click();
    ASSERT_TRUE(system_.LastLocalTimeRequest());
    EXPECT_EQ(*system_.LastLocalTimeRequest(), QDateTime(QDate(2026, 3, 14), QTime(11, 44, 5)));
    EXPECT_TRUE(Log().contains("System time not set: "));

    PowerDown(*run);
    EXPECT_EQ(IniFile(UserFile("Velorand.ini")).ReadString("Clock", "ClockStartTime", {}), "1381");
}

TEST_F(AccessoriesRunTest, TheTimeSwitchStopsPlayOutsideItsWindowAndPlaysFromTheStartMinute) {
    WriteLibrary();
    WriteUserFile("Velorand.ini", "[Clock]\r\nClockStartTime=1320\r\nClockStopTime=360\r\n");
    SetNow(12, 0);
    auto run = StartRun();
    WindowAccessories& accessories = *run->Accessories();
    run->Window()->Pane().AddAAItemToPlaylist(0, false);
    Ticks(*run, 3);
    ASSERT_EQ(run->Player()->LoadedTrackKey(), "k0");

    accessories.TimeSwitchBtn()->click();
    EXPECT_TRUE(accessories.TimeSwitchBtn()->isChecked());
    EXPECT_EQ(accessories.TimeSwitchModeLED()->property("led").toInt(), int(TimeSwitchLed::Forbids));
    EXPECT_TRUE(TickUntil(*run, [&] { return run->Player()->LoadedTrackKey().isEmpty(); })) << "the track stops";
    Ticks(*run, 5);
    EXPECT_TRUE(run->Player()->LoadedTrackKey().isEmpty()) << "and no other starts";
    // The display scrolls a text wider than its marquee, with a separator behind it.
    const QString marquee = run->Player()->Display().MarqueeText(Marquee::Artist);
    EXPECT_TRUE(marquee.startsWith("Velorand set to play from  22:00  to  06:00")) << marquee.toStdString();

    // The start minute opens the window and the play list plays on.
    SetNow(22, 0);
    run->Player()->Session().Timers.OneSecondTimerTimer();
    EXPECT_TRUE(run->Player()->Session().State.TimeSwitchAllows);
    EXPECT_TRUE(TickUntil(*run, [&] { return !run->Player()->LoadedTrackKey().isEmpty(); }));

    // Ctrl+U switches it off.
    run->Window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(run->Window()));
    QWidget* focus = run->Window()->focusWidget();
    QTest::keyClick(focus ? focus : run->Window(), Qt::Key_U, Qt::ControlModifier);
    EXPECT_FALSE(accessories.Clock().TimeSwitchOn());
    EXPECT_EQ(accessories.TimeSwitchModeLED()->property("led").toInt(), int(TimeSwitchLed::Off));
    PowerDown(*run);
}

TEST_F(AccessoriesRunTest, TheEventLogViewerShowsMarksAndSavesTheLogAndPassesPlayerKeys) {
    WriteLibrary();
    auto run = StartRun();
    QDir().mkpath(scratch_.file("Desktop"));
    run->Window()->Pane().AddAAItemToPlaylist(0, false);
    Ticks(*run, 3);
    run->Player()->StopBtnClick();
    TickUntil(*run, [&] { return run->Player()->LoadedTrackKey().isEmpty(); });

    QPushButton* button = run->Window()->MaintBtnsPnl()->Button("EventLogBtn");
    ASSERT_TRUE(button->isEnabled());
    button->click();
    button->click();
    const QList<QWidget*> forms = run->Window()->findChildren<QWidget*>("LogDisplayForm");
    ASSERT_EQ(forms.size(), 1) << "at most one viewer";
    QPointer<TLogDisplayForm> form = dynamic_cast<TLogDisplayForm*>(forms.front());
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), "Velorand Event Log");
    EXPECT_TRUE(form->EventLogDisplay()->toPlainText().contains("Creating MainForm"));

    form->MarkerBtn()->click();
    form->MarkerBtn()->click();
    const QStringList shown = form->EventLogDisplay()->toPlainText().split('\n');
    ASSERT_GE(shown.size(), 2);
    EXPECT_EQ(shown.mid(shown.size() - 2), (QStringList{"<<", "<<"}));

    form->LogSaveBtn()->click();
    const QString copy = QString::fromUtf8(scratch_.read("Desktop/VLLog.txt"));
    EXPECT_EQ(copy, shown.join("\r\n") + "\r\n");

    // F8 plays; Escape closes the viewer.
    QTest::keyClick(form->EventLogDisplay(), Qt::Key_F8);
    EXPECT_TRUE(TickUntil(*run, [&] { return !run->Player()->LoadedTrackKey().isEmpty(); }));
    QTest::keyClick(form->EventLogDisplay(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    PowerDown(*run);
}

TEST_F(AccessoriesRunTest, AnEffectPluginLoadedAtStartProcessesThePlayedSoundUntilItsButtonEndsIt) {
    WriteLibrary();
    QDir().mkpath(program_ + "/Plugins");
    const QString plugin = program_ + "/Plugins/DSPHalve.so";
    ASSERT_TRUE(QFile::copy(VELORAND_TEST_PLUGINS "/DSPHalve.so", plugin));
    WriteUserFile("Velorand.ini", ("[Program]\r\nShutDownOk=1\r\nVersion=1.0 1\r\n[Performance]\r\n"
                                   "WaveOutBufferSize=8192\r\n[Plugin]\r\nLoadDSP=1\r\nDSPName=" +
                                   plugin + "\r\n")
                                      .toUtf8());
    auto run = StartRun();
    WindowAccessories& accessories = *run->Accessories();
    ASSERT_TRUE(accessories.DSPPlugin().Running());
    EXPECT_TRUE(Log().contains("Loaded Plugin " + plugin));
    RecordingStage recorder;
    run->Player()->PlayerDecks().AppendStage(&recorder);

    run->Window()->Pane().AddAAItemToPlaylist(0, false);
    Ticks(*run, 3);
    ASSERT_EQ(run->Player()->LoadedTrackKey(), "k0");
    EXPECT_NEAR(Measure(recorder), 0.2, 0.02) << "halved by the plug-in";
    // The remote's command switches it off, Ctrl+D on again.
    EXPECT_TRUE(run->Remote()->ApplicationEventsMessage({WM_COMMAND, remote::EffectPlugin, 0, {}}));
    EXPECT_FALSE(accessories.DSPPlugin().Enabled());
    EXPECT_NEAR(Measure(recorder), 0.4, 0.03) << "the sound as it is";
    QWidget* focus = run->Window()->focusWidget();
    QTest::keyClick(focus ? focus : run->Window(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(accessories.DSPPlugin().Enabled());

    // The button's dialog cancelled: the plug-in ends, the player stops, the buffer is the
    // configured one.
    QStringList asked;
    accessories.ChooseFile = [&](const QString& title, const QString& folder, const QString&) {
        asked << title << folder;
        return QString();
    };
    run->Window()->MaintBtnsPnl()->Button("LoadDSPPluginBtn")->click();
    EXPECT_EQ(asked, (QStringList{"Open DSP Plugin", program_ + "/Plugins"}));
    EXPECT_FALSE(accessories.DSPPlugin().FileOpen());
    EXPECT_TRUE(run->Player()->Session().State.StoppedByUser);
    EXPECT_EQ(run->Player()->Output().Control()->WaveOut().BufferSize(), 8192);

    run->Player()->Button("Play")->click();
    EXPECT_TRUE(TickUntil(*run, [&] { return !run->Player()->LoadedTrackKey().isEmpty(); }));
    EXPECT_NEAR(Measure(recorder), 0.4, 0.03) << "the sound as it is";
    PowerDown(*run);
}

// The visual slots turned by a right click and by Ctrl+I, J, K; the chosen visuals in
// [Accessories] at power-down and back in the next run.
// The VIS panel's "Floating" box shows its caption on the panel: the text's pixels stand
// out from the panel's colour.
TEST_F(AccessoriesRunTest, TheFloatingBoxShowsItsCaptionOnTheVisPanel) {
    WriteLibrary();
    auto run = StartRun();
    VisualSlots& visual_slots = run->Accessories()->Slots();
    for (int i = 0; i < 6 && visual_slots.SlotOf(visual_slots.VISPnl()) < 0; ++i)
        visual_slots.SelectNextVisual(0);
    auto* panel = qobject_cast<SkinPanel*>(visual_slots.VISPnl());
    ASSERT_NE(panel, nullptr);
    ASSERT_GE(visual_slots.SlotOf(panel), 0);
    QCheckBox* box = run->Accessories()->FloatVISCB();
    ASSERT_TRUE(box->isVisible());
    ASSERT_EQ(box->text(), "Floating");
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    const QRect text = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box)
                           .translated(box->mapTo(panel, QPoint()))
                           .intersected(panel->rect());
    ASSERT_FALSE(text.isEmpty());
    const QImage picture = panel->grab().toImage();
    const QColor ground = panel->Color();
    int standing_out = 0;
    for (int y = text.top(); y <= text.bottom(); ++y)
        for (int x = text.left(); x <= text.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
                    std::abs(c.blue() - ground.blue()) > 192)
                ++standing_out;
        }
    EXPECT_GT(standing_out, 10) << "the caption is drawn in the panel's own colour";
    PowerDown(*run);
}

TEST_F(AccessoriesRunTest, SlotsTurnThroughTheHolderAndTheChoiceIsSavedAndRestored) {
    {
        auto run = StartRun();
        SkinnedFrame& frame = run->Window()->Frame();
        WindowAccessories& accessories = *run->Accessories();
        EXPECT_EQ(Shown(*run, 0), "MasterEqPnl") << "a start puts the equaliser first";
        EXPECT_EQ(Shown(*run, 1), "CDCoverPnl") << "and the cover second";
        frame.SetScreenSource([] { return ScreenGeometry{QRect(0, 0, 1280, 1024), QRect(0, 0, 1280, 1000)}; });
        frame.SetWidth(1024);
        ASSERT_FALSE(frame.VisualPanel(2)->isHidden());
        EXPECT_EQ(Shown(*run, 2), "VISPnl") << "a newly shown slot takes the holder's first";

        // Slot 1 by a right click; with Shift nothing turns.
        QTest::mouseClick(frame.VisualPanel(0), Qt::RightButton, Qt::ShiftModifier, QPoint(5, 5));
        EXPECT_EQ(Shown(*run, 0), "MasterEqPnl") << "with Shift nothing turns";
        QTest::mouseClick(frame.VisualPanel(0), Qt::RightButton, {}, QPoint(5, 5));
        EXPECT_EQ(Shown(*run, 0), "MeterPanel");
        MeterPanel& meters = *accessories.Slots().Meters();
        EXPECT_EQ(meters.Meter(0)->geometry(), QRect(6, 6, 116, 57));
        EXPECT_EQ(meters.Meter(1)->geometry(), QRect(6, 65, 116, 57));
        run->Player()->DisplayPanel().LevelsShown(40, 20);
        EXPECT_EQ(meters.Meter(0)->Value(), 40) << "the display's levels reach the panel";
        EXPECT_EQ(meters.Meter(1)->Value(), 20);

        // Each slot skips what the others show.
        CtrlKey(*run, Qt::Key_J);
        EXPECT_EQ(Shown(*run, 1), "MasterPitchPnl");
        CtrlKey(*run, Qt::Key_K);
        EXPECT_EQ(Shown(*run, 2), "ClockPnl");
        EXPECT_TRUE(accessories.ClockPanelVisible());

        // A narrower layout gives slots 2 and 3 back; slot 1 turns through all six, by
        // keys and by right clicks on the visuals, and comes back to the first.
        frame.SetWidth(640);
        ASSERT_TRUE(frame.VisualPanel(1)->isHidden());
        EXPECT_FALSE(accessories.ClockPanelVisible());
        QWidget* slot = frame.VisualPanel(0);
        CtrlKey(*run, Qt::Key_I);
        EXPECT_EQ(Shown(*run, 0), "MasterEqPnl");
        QTest::mouseClick(slot->findChild<QWidget*>("MasterEqPnl"), Qt::RightButton, {}, QPoint(5, 100));
        EXPECT_EQ(Shown(*run, 0), "CDCoverPnl");
        QTest::mouseClick(slot->findChild<QWidget*>("CDCoverPnl"), Qt::RightButton, {}, QPoint(5, 5));
        EXPECT_EQ(Shown(*run, 0), "VISPnl");
        CtrlKey(*run, Qt::Key_I);
        EXPECT_EQ(Shown(*run, 0), "MasterPitchPnl");
        QTest::mouseClick(accessories.MasterPitchPnl()->MasterPitchSldr(), Qt::RightButton, {}, QPoint(5, 5));
        EXPECT_EQ(Shown(*run, 0), "ClockPnl");
        QTest::mouseClick(accessories.ClockPnl(), Qt::RightButton, {}, QPoint(5, 5));
        EXPECT_EQ(Shown(*run, 0), "MeterPanel");
        CtrlKey(*run, Qt::Key_I);
        EXPECT_EQ(Shown(*run, 0), "MasterEqPnl");
        CtrlKey(*run, Qt::Key_I);
        EXPECT_EQ(Shown(*run, 0), "CDCoverPnl");
        PowerDown(*run);
    }
    IniFile ini(UserFile("Velorand.ini"));
    EXPECT_EQ(ini.ReadString("Accessories", "Accessory1", {}), "CDCoverPnl");
    EXPECT_EQ(ini.ReadString("Accessories", "Accessory2", {}), "MasterPitchPnl");
    EXPECT_EQ(ini.ReadString("Accessories", "Accessory3", {}), "ClockPnl");

    // The next run shows the chosen visual in slot 1 again, taken from the slot a start
    // gives it.
    auto run = StartRun();
    EXPECT_EQ(Shown(*run, 0), "CDCoverPnl");
    PowerDown(*run);
}

// The pitch visual's slider drags the played tone's pitch; its button puts it back.
TEST_F(AccessoriesRunTest, ThePitchVisualsSliderChangesThePlayedPitch) {
    WriteLibrary();
    auto run = StartRun();
    WindowAccessories& accessories = *run->Accessories();
    RecordingStage recorder;
    run->Player()->PlayerDecks().AppendStage(&recorder);
    run->Window()->Pane().AddAAItemToPlaylist(0, false);
    Ticks(*run, 3);
    ASSERT_EQ(run->Player()->LoadedTrackKey(), "k0");
    TurnSlot1To(*run, "MasterPitchPnl");
    MasterPitchPanel& panel = *accessories.MasterPitchPnl();
    SkinBitmapSlider& slider = *panel.MasterPitchSldr();
    EXPECT_EQ(slider.geometry().center().x(), 63) << "centred";
    EXPECT_EQ(panel.RPCBtn()->geometry().center().x(), 63);
    EXPECT_NEAR(Measure(recorder), 0.4, 0.03);

    // Dragged to the top: 5 % faster, so the 1000 Hz tone plays at 1050 Hz.
    const QPoint thumb = slider.ThumbRect().center();
    QTest::mousePress(&slider, Qt::LeftButton, {}, thumb);
    QTest::mouseMove(&slider, QPoint(thumb.x(), 0));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(thumb.x(), 0));
    EXPECT_EQ(panel.SliderPitch(), 5);
    EXPECT_NEAR(Measure(recorder, 1050), 0.4, 0.05);
    EXPECT_LT(Measure(recorder, 1000), 0.05);

    panel.RPCBtn()->click();
    EXPECT_EQ(panel.SliderPitch(), 0);
    EXPECT_NEAR(Measure(recorder, 1000), 0.4, 0.03);

    // A wheel turn over the panel moves the slider a step.
    const QPoint middle(slider.width() / 2, slider.height() / 2);
    QWheelEvent wheel(QPointF(middle), QPointF(slider.mapToGlobal(middle)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&slider, &wheel);
    EXPECT_EQ(panel.SliderPitch(), 1);
    EXPECT_DOUBLE_EQ(run->Player()->PlayerDecks().PitchControl.GetPitch(), 1.0);
    PowerDown(*run);
}

// The equaliser visual in slot 1 shows the running spectrum of the played tone; a right
// click on the spectrum switches its kind, which the settings keep.
TEST_F(AccessoriesRunTest, TheEqualisersSpectrumShowsThePlayedToneAndSwitchesItsKind) {
    WriteLibrary();
    auto run = StartRun();
    WindowAccessories& accessories = *run->Accessories();
    ASSERT_EQ(Shown(*run, 0), "MasterEqPnl");
    SpectrumPanel& spectrum = *accessories.SpectrumPnl();
    ASSERT_TRUE(spectrum.isVisible());
    spectrum.SpectrumTick();
    EXPECT_EQ(*std::max_element(spectrum.Bars().begin(), spectrum.Bars().end()), 0.0f) << "silence";

    run->Window()->Pane().AddAAItemToPlaylist(0, false);
    Ticks(*run, 3);
    ASSERT_EQ(run->Player()->LoadedTrackKey(), "k0");
    EXPECT_TRUE(WaitFor([&] {
        spectrum.SpectrumTick();
        return spectrum.Bars()[12] > 0.7f;
    })) << "the 1 kHz bar";
    const std::vector<float> bars = spectrum.Bars();
    for (size_t i = 0; i < bars.size(); ++i) {
        if (i < 10 || i > 14) {
            EXPECT_LT(bars[i], 0.3f) << "bar " << i;
        }
    }

    QTest::mouseClick(spectrum.SpectrumDisplay(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(spectrum.Kind(), 3);
    EXPECT_EQ(Shown(*run, 0), "MasterEqPnl") << "the spectrum's click does not turn the slot";
    PowerDown(*run);
    EXPECT_EQ(IniFile(UserFile("Velorand.ini")).ReadString("Display", "SpectrumKind", {}), "3");
}

// The VIS plug-in's window docks on the VIS panel and moves with the main window; with
// "Floating" it stays put and stays up while the main window is minimised; Ctrl+Q first
// restores the minimised window, then ends the plug-in.
TEST_F(AccessoriesRunTest, AVISPluginsWindowDocksOrFloatsAndCtrlQEndsIt) {
    const QString plugin = CopyVISPlugin();
    auto run = StartRun();
    WindowAccessories& accessories = *run->Accessories();
    TMainForm& window = *run->Window();
    accessories.ChooseFile = [&](const QString&, const QString&, const QString&) { return plugin; };
    ASSERT_NE(Shown(*run, 0), "VISPnl");
    accessories.LoadVISPluginBtn()->click();
    EXPECT_FALSE(accessories.VISPlugin().Running()) << "refused while its panel waits in the holder";
    EXPECT_FALSE(accessories.VISWindow());

    TurnSlot1To(*run, "VISPnl");
    accessories.LoadVISPluginBtn()->click();
    ASSERT_TRUE(accessories.VISPlugin().Running());
    QPointer<QWindow> vis = accessories.VISWindow();
    ASSERT_TRUE(vis);
    EXPECT_EQ(TheTempMessages().Text(), "\"Counter\" plugin activated");
    EXPECT_TRUE(Log().contains("Loaded Plugin " + plugin));
    QWidget* panel = accessories.Slots().VISPnl();
    EXPECT_TRUE(vis->isVisible());
    EXPECT_EQ(vis->parent(), window.windowHandle()) << "a native child of the main window";
    EXPECT_TRUE(vis->flags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(OverPanel(*vis, *panel));
    const QPoint docked_at = vis->mapToGlobal(QPoint(0, 0));
    window.move(window.pos() + QPoint(30, 20));
    EXPECT_TRUE(OverPanel(*vis, *panel)) << "docked: it follows";
    EXPECT_NE(vis->mapToGlobal(QPoint(0, 0)), docked_at);

    accessories.FloatVISCB()->click();
    EXPECT_TRUE(run->Settings().Plugin.FloatVIS);
    EXPECT_EQ(vis->parent(), nullptr) << "a top-level window";
    const QPoint floating_at = vis->position();
    window.move(window.pos() + QPoint(10, 10));
    QCoreApplication::processEvents();
    EXPECT_EQ(vis->position(), floating_at) << "floating: it stays";
    window.showMinimized();
    EXPECT_TRUE(vis->isVisible());
    EXPECT_NE(vis->windowState(), Qt::WindowMinimized);

    QWidget* focus = window.focusWidget();
    QTest::keyClick(focus ? focus : &window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(window.isMinimized()) << "the first Ctrl+Q restores";
    EXPECT_TRUE(accessories.VISPlugin().Running());
    CtrlKey(*run, Qt::Key_Q);
    EXPECT_FALSE(accessories.VISPlugin().Running());
    EXPECT_FALSE(accessories.VISWindow());
    EXPECT_TRUE(vis.isNull() || !vis->isVisible());
    EXPECT_EQ(TheTempMessages().Text(), "Plugin deactivated");
    EXPECT_TRUE(accessories.LoadVISPluginBtn()->isEnabled());
    PowerDown(*run);
    EXPECT_EQ(IniFile(UserFile("Velorand.ini")).ReadString("Plugin", "FloatVIS", {}), "1");
}

// The docked VIS window is the module's parent and shows what the module draws from the
// sound; it keeps over its panel through a move and hides while the panel waits in the
// holder; unloading the plug-in leaves no window behind.
TEST_F(AccessoriesRunTest, AVISPluginDrawsTheSoundInItsOwnDockedWindow) {
    const QString plugin = CopyVISPlugin();
    auto run = StartRun();
    WindowAccessories& accessories = *run->Accessories();
    TMainForm& window = *run->Window();
    accessories.ChooseFile = [&](const QString&, const QString&, const QString&) { return plugin; };
    TurnSlot1To(*run, "VISPnl");
    accessories.LoadVISPluginBtn()->click();
    ASSERT_TRUE(accessories.VISPlugin().Running());
    QPointer<QWindow> vis = accessories.VISWindow();
    ASSERT_TRUE(vis);
    const SharedLibrary counters = SharedLibrary::Open(plugin);
    ASSERT_TRUE(counters.IsOpen());
    EXPECT_EQ(__atomic_load_n(static_cast<void**>(counters.Symbol("vis_parent")), __ATOMIC_ACQUIRE),
              reinterpret_cast<void*>(vis->winId()))
        << "the module's parent is its own window, not the main window";
    QWidget* panel = accessories.Slots().VISPnl();
    ASSERT_TRUE(OverPanel(*vis, *panel));

    // A level of 0.5, as the chain hands it on (again and again, as the chain may hand on
    // its silence in between).
    const std::vector<float> level(size_t(VELORAND_VIS_POINTS) * kChannels, 0.5f);
    EXPECT_TRUE(WaitFor([&] {
        accessories.VISPlugin().Process(level);
        return LitRow(Pixels(*vis), 64) == (vis->height() - 1) / 4;
    })) << "the module's trace of 0.5, a quarter down from the top";

    window.move(window.pos() + QPoint(-25, 40));
    EXPECT_TRUE(OverPanel(*vis, *panel)) << "it moves with the main window";
    // Another layout shifts the player panel, and the slot with it.
    SkinnedFrame& frame = window.Frame();
    frame.SetScreenSource([] { return ScreenGeometry{QRect(0, 0, 1280, 1024), QRect(0, 0, 1280, 1000)}; });
    const QPoint in_window = panel->mapTo(&window, QPoint(0, 0));
    frame.SetWidth(window.width() >= 1024 ? 640 : 1024);
    ASSERT_NE(panel->mapTo(&window, QPoint(0, 0)), in_window);
    EXPECT_TRUE(OverPanel(*vis, *panel)) << "it follows its panel";
    accessories.Slots().SelectNextVisual(0);
    EXPECT_FALSE(vis->isVisible()) << "its panel waits in the holder";
    TurnSlot1To(*run, "VISPnl");
    EXPECT_TRUE(vis->isVisible());
    EXPECT_TRUE(OverPanel(*vis, *panel));

    accessories.CloseVISBtn()->click();
    EXPECT_FALSE(accessories.VISPlugin().Running());
    EXPECT_TRUE(WaitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return vis.isNull();
    }));
    for (const QWindow* left : QGuiApplication::allWindows())
        EXPECT_NE(left->objectName(), "VISWindow");
    PowerDown(*run);
}

}  // namespace
