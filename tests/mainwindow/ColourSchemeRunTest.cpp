// The colour scheme on the running window, through the run's one owner: every key of a
// stored scheme reaches the control it names, painted where the control draws it; a
// colour picked in the settings window shows at once and after a restart; bad values
// keep their colours while the rest applies.
#include "library/TempMessages.h"
#include "library/ui/AATreeView.h"
#include "library/ui/LibraryListView.h"
#include "library/ui/TrackList.h"
#include "library/ui/ViewBarWidget.h"
#include "mainwindow/MaintenancePanel.h"
#include "mainwindow/ProgramRun.h"
#include "mainwindow/RunFixture.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/WindowAccessories.h"
#include "mainwindow/WindowPlayer.h"
#include "mainwindow/WindowSettings.h"
#include "mainwindow/WindowSkins.h"
#include "mainwindow/display/SkinLedDigit.h"
#include "mainwindow/display/SkinLevelGauge.h"
#include "mainwindow/display/SkinMarquee.h"
#include "mainwindow/display/WindowPlayerDisplay.h"
#include "mainwindow/settings/TSettingsForm.h"
#include "mainwindow/skin/SkinColors.h"
#include "mainwindow/visuals/ClockPanel.h"
#include "mainwindow/visuals/SpectrumPanel.h"
#include "platform/IniFile.h"
#include "platform/audio/Spectrum.h"
#include "player/ui/PlayListModel.h"
#include "player/ui/PlayListView.h"
#include "player/ui/SavedListPanel.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace {

// A colour of its own for every key: no two alike, none the black of the displays.
QColor DistinctColour(int index) { return QColor(20 + index * 5, 250 - index * 4, 30 + index * 3); }
// Packs a colour the way the settings file stores it, red in the low byte and blue in the high
// one, the reverse of QRgb. DistinctColour(1) is (25, 246, 33), which gives 25 + 246 * 256 + 33 *
// 65536 = 2225689.
int WindowsValue(const QColor& colour) { return colour.red() | (colour.green() << 8) | (colour.blue() << 16); }

// True when a pixel of the control, drawn as it shows, has exactly that colour.
bool Paints(QWidget* control, const QColor& colour) {
    // grab() draws the control with its children into an image. The mask drops the alpha byte, and
    // the match is exact, so a blended edge pixel does not count; one solid pixel is enough.
    const QImage image = control->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour.rgb() & 0xFFFFFF))
                return true;
    return false;
}

// A SkinPanel keeps its font colour itself, other widgets in their palette. A control that was not
// found gives an invalid QColor, which equals none of the expected colours, so the test fails
// there instead of crashing.
QColor FontOf(QWidget* widget) {
    if (auto* panel = dynamic_cast<SkinPanel*>(widget))
        return panel->FontColor();
    return widget ? widget->palette().color(QPalette::WindowText) : QColor();
}

// Adds the settings file a run starts from and the way to the page where colours are picked. The
// file has to be written before StartedRun, since the run takes its scheme from it.
class ColourSchemeRunTest : public RunFixture {
protected:
    void WriteSettings(const QByteArray& sections) const {
        WriteUserFile("Velorand.ini", "[Program]\r\nVersion=1.0 1\r\n\r\n" + sections);
    }
    // Key names come from ColourInfo, so the section follows the table and covers all ColourCount
    // keys.
    static QByteArray DistinctScheme() {
        QByteArray text = "[Colors]\r\n";
        for (int i = 0; i < ColourCount; ++i)
            text += QByteArray(ColourInfo(ColourKey(i)).key) + '=' +
                    QByteArray::number(WindowsValue(DistinctColour(i))) + "\r\n";
        return text;
    }
    // The click comes first because it opens the settings window that is then asked for. The
    // doubled ampersand is Qt's escape for a literal one in a tab title. The form is reached
    // through the run, so the reference must not outlive it.
    static TSettingsForm& OpenColourPage(ProgramRun& run) {
        run.Window()->MaintBtnsPnl()->Button("SettingsBtn")->click();
        TSettingsForm& form = run.SettingsWindow()->Form();
        form.SettingsTS->setCurrentIndex(form.PageIndex("Colors && Text Size"));
        return form;
    }
};

// How a key is read back: the colours its controls hold, and a control that must paint it.
struct SchemeCase {
    ColourKey key;
    // Several controls can share a key; all colours returned here must equal the one expected.
    std::function<std::vector<QColor>(ProgramRun&)> held;
    // Puts the control in a state that shows the colour, then returns it for grabbing, so calling
    // it changes the window. Left empty, the key is checked by its held colours only.
    std::function<QWidget*(ProgramRun&)> painted = {};
};

// Builds one entry per key, in ColourKey order. The entries keep no run: each lambda takes it as
// an argument, so one table can be built before a run starts and serve a second run after a
// restart.
std::vector<SchemeCase> SchemeCases() {
    const auto font = [](std::initializer_list<const char*> names) {
        // The array behind an initializer_list ends with the call, while the returned lambda runs
        // later, so the names are copied to a vector it can own.
        const std::vector<const char*> list(names);
        return [list](ProgramRun& run) {
            std::vector<QColor> colours;
            for (const char* name : list)
                colours.push_back(FontOf(run.Window()->findChild<QWidget*>(QString::fromLatin1(name))));
            return colours;
        };
    };
    const auto display = [](ProgramRun& run) -> WindowPlayerDisplay& { return run.Player()->DisplayPanel(); };
    const auto marquee = [display](Marquee m) {
        // The cast relies on the marquees being the first keys, in the same order as Marquee.
        return SchemeCase{ColourKey(int(m)),
                          [display, m](ProgramRun& run) {
                              return std::vector<QColor>{display(run).MarqueeControl(m)->FontColor()};
                          },
                          [display, m](ProgramRun& run) -> QWidget* {
                              SkinMarquee* control = display(run).MarqueeControl(m);
                              // An empty marquee would show no font colour, so wide letters are
                              // set to give solid strokes.
                              control->SetText(QStringLiteral("WWWWMMMM"));
                              return control;
                          }};
    };
    // A level meter's zone: lit when full, unlit when empty.
    const auto gauge = [display](ColourKey key, int zone, bool active) {
        return SchemeCase{key,
                          [display, zone, active](ProgramRun& run) {
                              std::vector<QColor> colours;
                              // Both channels must hold the colour, while painting is checked on
                              // channel 0 alone.
                              for (int channel = 0; channel < 2; ++channel) {
                                  SkinLevelGauge* meter = display(run).Gauge(channel);
                                  colours.push_back(active ? meter->ActiveColor(zone) : meter->InactiveColor(zone));
                              }
                              return colours;
                          },
                          [display, active](ProgramRun& run) -> QWidget* {
                              SkinLevelGauge* meter = display(run).Gauge(0);
                              // A full scale lights all the zones, and 0 leaves them in their
                              // inactive colours.
                              meter->SetValue(active ? MeterScale : 0);
                              return meter;
                          }};
    };
    // A spectrum zone: a loud 1 kHz tone lights its bar to the top; the other bars stay unlit.
    const auto spectrum = [](ColourKey key, int zone, bool active) {
        return SchemeCase{key,
                          [zone, active](ProgramRun& run) {
                              SpectrumPanel* panel = run.Accessories()->SpectrumPnl();
                              return std::vector<QColor>{active ? panel->ActiveColor(zone)
                                                                : panel->InactiveColor(zone)};
                          },
                          [](ProgramRun& run) -> QWidget* {
                              SpectrumPanel* panel = run.Accessories()->SpectrumPnl();
                              // Interleaved stereo: frame i fills elements 2i and 2i + 1 with the
                              // same sample, so kSize frames need twice that many floats. At 44100
                              // samples a second one cycle of the tone takes 44.1 frames.
                              std::vector<float> tone(2 * Spectrum::kSize);
                              for (size_t i = 0; i < Spectrum::kSize; ++i)
                                  tone[2 * i] = tone[2 * i + 1] =
                                      float(std::sin(2 * std::numbers::pi * 1000.0 * double(i) / 44100.0));
                              // The tap has to receive the samples before the tick, which turns
                              // them into bar heights.
                              panel->Tap().Process(tone);
                              panel->SpectrumTick();
                              return panel->SpectrumDisplay();
                          }};
    };
    const auto digits = [](ProgramRun& run) {
        std::vector<QColor> colours;
        for (int d = 0; d < TimeDigitCount; ++d)
            colours.push_back(run.Player()->DisplayPanel().TimeDigitControl(TimeDigit(d))->DigitColor());
        return colours;
    };
    // The current view's button takes the active colour, the others the inactive one.
    const auto views = [](bool active) {
        return [active](ProgramRun& run) {
            std::vector<QColor> colours;
            ViewBarWidget* bar = run.Window()->ViewBarControl();
            // ViewButton returns null past the last button, which ends the loop.
            for (int i = 0; QPushButton* button = bar->ViewButton(i); ++i)
                if (button->property("current").toBool() == active)
                    colours.push_back(button->palette().color(QPalette::ButtonText));
            // With no match the comparison loop would run zero times and pass, so an invalid
            // colour is added to make it fail.
            if (colours.empty())
                colours.push_back(QColor());
            return colours;
        };
    };
    const auto list = [](std::function<QColor(const LibraryListColours&)> pick) {
        return [pick](ProgramRun& run) {
            return std::vector<QColor>{pick(run.Window()->AATree()->Colours()),
                                       pick(run.Window()->Tracks()->Colours())};
        };
    };
    // One highlight colour per palette group: Qt uses Active in the window that has focus and
    // Inactive elsewhere. Both the play list and the saved list must follow.
    const auto selection = [](QPalette::ColorGroup group) {
        return [group](ProgramRun& run) {
            QWidget* saved = run.Player()->SavedPane()->SavedList();
            return std::vector<QColor>{run.Player()->View()->palette().color(group, QPalette::Highlight),
                                       saved->palette().color(group, QPalette::Highlight)};
        };
    };
    const auto global = [](const Rgb& colour) {
        // Captured by reference so that the global is read when the check runs. A copy would
        // freeze the value it had when the table was built, which in the restart test is before
        // the first run starts.
        return [&colour](ProgramRun&) { return std::vector<QColor>{QColor::fromRgb(colour)}; };
    };

    // The order matters, since EveryKeyOfTheStoredSchemeReachesWhatItNames compares each position
    // with its key's number.
    return {
        marquee(Marquee::Artist),
        marquee(Marquee::Album),
        marquee(Marquee::Track),
        {ColourKey::LEDs, digits,
         [](ProgramRun& run) -> QWidget* {
             SkinLedDigit* digit = run.Player()->DisplayPanel().TimeDigitControl(mmlLED);
             // An 8 lights every segment of a digit, so the lit colour is sure to be drawn.
             digit->SetValue(8);
             return digit;
         }},
        {ColourKey::ModeDisplay, font({"ModeDisplay", "SampleRate", "BitRateDisplay"})},
        {ColourKey::ReadyMsg, font({"ShortMsg_Ready"})},
        {ColourKey::FadeOutMsg, font({"ShortMsgFOPnl"})},
        {ColourKey::PlayListMsg, font({"ShortMsgPLPnl"})},
        {ColourKey::PrevTrackMsg, font({"ShortMsgPTPnl"})},
        {ColourKey::CacheBusyMsg, font({"ShortMsgCacheBusy"})},
        {ColourKey::TrackListMsg, font({"ShortMsgTracklist"})},
        {ColourKey::TestPlayMsg, font({"ShortMsgTestPlay"})},
        {ColourKey::InfoMsgColour, global(InfoMsg)},
        {ColourKey::ActionMsgColour, global(ActionMsg)},
        {ColourKey::ErrorMsgColour, global(ErrorMsg)},
        {ColourKey::GuageLabel, font({"Panel5", "Panel9", "khz", "kbps"})},
        gauge(ColourKey::GuageBar1, 0, true),
        gauge(ColourKey::GuageBar2, 1, true),
        gauge(ColourKey::GuageBar3, 2, true),
        gauge(ColourKey::GuageInactBar1, 0, false),
        gauge(ColourKey::GuageInactBar2, 1, false),
        {ColourKey::GuageInactBar3,
         [](ProgramRun& run) {
             std::vector<QColor> colours = {run.Player()->DisplayPanel().Gauge(0)->InactiveColor(2),
                                            run.Player()->DisplayPanel().Gauge(1)->InactiveColor(2)};
             // This key also colours the two overload marks, one per channel, so four colours are
             // compared.
             for (int channel = 0; channel < 2; ++channel)
                 colours.push_back(run.Player()->DisplayPanel().OverloadMark(channel)->Color());
             return colours;
         },
         [display](ProgramRun& run) -> QWidget* {
             SkinLevelGauge* meter = display(run).Gauge(1);
             meter->SetValue(0);
             return meter;
         }},
        spectrum(ColourKey::SpectrumBar1, 0, true),
        spectrum(ColourKey::SpectrumBar2, 1, true),
        spectrum(ColourKey::SpectrumBar3, 2, true),
        spectrum(ColourKey::SpectrumInactBar1, 0, false),
        spectrum(ColourKey::SpectrumInactBar2, 1, false),
        spectrum(ColourKey::SpectrumInactBar3, 2, false),
        {ColourKey::Clock,
         [](ProgramRun& run) {
             ClockPanel* clock = run.Accessories()->ClockPnl();
             std::vector<QColor> colours{clock->ClockColon()->DigitColor()};
             for (int d = 0; d < 4; ++d)
                 colours.push_back(clock->Digit(ClockDigit(d))->DigitColor());
             return colours;
         },
         [](ProgramRun& run) -> QWidget* {
             ClockDigitLed* digit = run.Accessories()->ClockPnl()->Digit(ClockDigit::MinsUnits);
             digit->SetValue(8);
             return digit;
         }},
        {ColourKey::CurrentView,
         [](ProgramRun& run) {
             return std::vector<QColor>{run.Window()->CurrentViewBtn()->palette().color(QPalette::ButtonText)};
         }},
        {ColourKey::LibStats, font({"LibraryStats", "MaintBtnsPnl", "TrackListHeader"})},
        {ColourKey::PanelHeaders,
         [](ProgramRun& run) {
             QWidget* heading = run.Window()->findChild<QWidget*>("ArtistHeading");
             // A skinned heading keeps its own colour, and a plain one takes the Window colour of
             // its palette.
             SkinControl* skinned = AsSkinControl(heading);
             return std::vector<QColor>{skinned ? skinned->Color() : heading->palette().color(QPalette::Window)};
         }},
        {ColourKey::Artist, list([](const LibraryListColours& c) { return c.artist; })},
        {ColourKey::Album, list([](const LibraryListColours& c) { return c.album; })},
        {ColourKey::Track, list([](const LibraryListColours& c) { return c.track; })},
        {ColourKey::Playlist,
         [](ProgramRun& run) { return std::vector<QColor>{run.Player()->View()->palette().color(QPalette::Text)}; }},
        {ColourKey::Savedlist,
         [](ProgramRun& run) {
             return std::vector<QColor>{run.Player()->SavedPane()->SavedList()->palette().color(QPalette::Text)};
         }},
        {ColourKey::SelBarAct, selection(QPalette::Active)},
        {ColourKey::SelBarInact, selection(QPalette::Inactive)},
        {ColourKey::ActViewBtn, views(true)},
        {ColourKey::InactViewBtn, views(false)},
        {ColourKey::PlayListCounters, font({"PLTotalTracksPnl", "PLTotalTimePnl", "SaveNamePnl"})},
        {ColourKey::PlayListPlaying,
         [](ProgramRun& run) { return std::vector<QColor>{run.Player()->View()->ListModel().PlayingColour()}; }},
    };
}

// The key must be one the table holds. The result points into cases, so the table has to live as
// long as it is used.
const SchemeCase& CaseOf(const std::vector<SchemeCase>& cases, ColourKey key) {
    return *std::find_if(cases.begin(), cases.end(), [key](const SchemeCase& c) { return c.key == key; });
}

TEST_F(ColourSchemeRunTest, EveryKeyOfTheStoredSchemeReachesWhatItNames) {
    WriteSettings(DistinctScheme());
    auto run = StartedRun();
    // A dimmed window would show halved colours and fail the comparisons below, so the test stops
    // here.
    ASSERT_FALSE(run->Window()->Frame().Dimmed());
    const std::vector<SchemeCase> cases = SchemeCases();
    // Has to stop the test on a mismatch, because the loop below indexes the table up to
    // ColourCount.
    ASSERT_EQ(cases.size(), size_t(ColourCount));
    for (int i = 0; i < ColourCount; ++i)
        EXPECT_EQ(int(cases[size_t(i)].key), i) << "one case a key, in table order";
    for (const SchemeCase& c : cases) {
        SCOPED_TRACE(ColourInfo(c.key).key);
        const QColor wanted = DistinctColour(int(c.key));
        // The held colours are read first, as painted() alters the control.
        for (const QColor& held : c.held(*run))
            EXPECT_EQ(held, wanted);
        if (c.painted) {
            EXPECT_TRUE(Paints(c.painted(*run), wanted)) << "painted";
        }
    }

    // Another program active: the player's colours halve, and come back whole.
    const std::vector<ColourKey> dimmed{ColourKey::ArtistMarquee, ColourKey::LEDs, ColourKey::GuageBar1,
                                        ColourKey::SpectrumInactBar3, ColourKey::Clock, ColourKey::PlayListPlaying};
    // Inactive comes first, so the Active pass starts from halved colours and shows that the full
    // ones return exactly, with nothing lost to rounding.
    for (Qt::ApplicationState state : {Qt::ApplicationInactive, Qt::ApplicationActive}) {
        emit qApp->applicationStateChanged(state);
        for (ColourKey key : dimmed) {
            SCOPED_TRACE(ColourInfo(key).key);
            const QColor wanted = DistinctColour(int(key));
            for (const QColor& held : CaseOf(cases, key).held(*run))
                EXPECT_EQ(held, state == Qt::ApplicationInactive ? ChangeOneColor(wanted, true) : wanted);
        }
    }
}

TEST_F(ColourSchemeRunTest, AColourPickedInTheSettingsWindowShowsAtOnceAndAfterARestart) {
    WriteSettings("");
    const std::vector<SchemeCase> cases = SchemeCases();
    const std::vector<ColourKey> picked{ColourKey::ArtistMarquee, ColourKey::LEDs, ColourKey::GuageBar1,
                                        ColourKey::SpectrumInactBar2, ColourKey::Clock};
    {
        auto run = StartedRun();
        TSettingsForm& form = OpenColourPage(*run);
        // The file was written without a [Colors] section, so it can be read only once the started
        // run has added one. The position of a key in that section is the number of its swatch.
        const QStringList keys = IniFile(UserFile("Velorand.ini")).ReadSection("Colors");
        for (ColourKey key : picked) {
            SCOPED_TRACE(ColourInfo(key).key);
            const QColor wanted = DistinctColour(int(key));
            QTest::mouseClick(form.Swatch(int(keys.indexOf(ColourInfo(key).key))), Qt::LeftButton);
            // Replaces the colour dialog and must be set before the click that calls it. It
            // answers with the packed value, not a QColor.
            run->SettingsWindow()->AskColour = [wanted](int) { return std::optional<int>(WindowsValue(wanted)); };
            form.ColorPick->click();
            // Nothing has been saved yet, so these checks cover the live change.
            for (const QColor& held : CaseOf(cases, key).held(*run))
                EXPECT_EQ(held, wanted);
            EXPECT_TRUE(Paints(CaseOf(cases, key).painted(*run), wanted)) << "painted at once";
        }
        // Saving here gives "Reset" the picked scheme to return to.
        form.ColourSaveBtn->click();
        // "Original" brings the built-in scheme at once, "Reset" the saved one.
        const auto shows = [&](ColourKey key, const QColor& wanted) {
            for (const QColor& held : CaseOf(cases, key).held(*run))
                EXPECT_EQ(held, wanted);
            EXPECT_TRUE(Paints(CaseOf(cases, key).painted(*run), wanted));
        };
        // The saved scheme keeps the picked colours while the built-in ones show, which is why
        // "Reset" can bring them back.
        form.ColourOriginalBtn->click();
        for (ColourKey key : picked) {
            SCOPED_TRACE(ColourInfo(key).key);
            shows(key, QColor::fromRgb(ColourToRgb(ColourInfo(key).builtin)));
        }
        form.ColourResetBtn->click();
        for (ColourKey key : picked) {
            SCOPED_TRACE(ColourInfo(key).key);
            shows(key, DistinctColour(int(key)));
        }
        // "Reset" leaves "Save" on; saving again closes the window without a question.
        form.ColourSaveBtn->click();
        form.CloseSettingsBtn->click();
        PowerDown(*run);
    }
    // The first run has left its scope by now, so what shows can come only from the settings file.
    auto run = StartedRun();
    for (ColourKey key : picked) {
        SCOPED_TRACE(ColourInfo(key).key);
        const QColor wanted = DistinctColour(int(key));
        for (const QColor& held : CaseOf(cases, key).held(*run))
            EXPECT_EQ(held, wanted);
        EXPECT_TRUE(Paints(CaseOf(cases, key).painted(*run), wanted)) << "painted after the restart";
    }
}

TEST_F(ColourSchemeRunTest, AStoredValueThatNamesNoColourKeepsItsColourAndTheRestApplies) {
    struct Bad {
        ColourKey key;
        const char* value;  // null: the key is missing
    };
    // A packed colour lies between 0 and 16777215, which is white (255 + 255 * 256 + 255 * 65536):
    // -1 is below that, 16777216 one above, and 99999999999 does not even fit in 32 bits. "amber"
    // is no number.
    const std::vector<Bad> bad{{ColourKey::ArtistMarquee, nullptr},
                               {ColourKey::AlbumMarquee, "amber"},
                               {ColourKey::LEDs, "-1"},
                               {ColourKey::GuageBar3, "16777216"},
                               {ColourKey::Clock, "99999999999"}};
    QByteArray text = "[Colors]\r\n";
    for (int i = 0; i < ColourCount; ++i) {
        const auto found = std::find_if(bad.begin(), bad.end(), [i](const Bad& b) { return int(b.key) == i; });
        const QByteArray value = found == bad.end() ? QByteArray::number(WindowsValue(DistinctColour(i)))
                                                    : QByteArray(found->value);
        // A null value leaves the whole line out, while the other bad values are written as they
        // stand.
        if (found == bad.end() || found->value)
            text += QByteArray(ColourInfo(ColourKey(i)).key) + '=' + value + "\r\n";
    }
    WriteSettings(text);
    auto run = StartedRun();
    const std::vector<SchemeCase> cases = SchemeCases();
    for (const Bad& b : bad) {
        SCOPED_TRACE(ColourInfo(b.key).key);
        for (const QColor& held : CaseOf(cases, b.key).held(*run))
            EXPECT_EQ(held, QColor::fromRgb(ColourToRgb(ColourInfo(b.key).builtin))) << "the built-in colour stays";
    }
    // TrackMarquee follows two bad keys, GuageBar2 sits right before one, and PlayListPlaying is
    // the last key of all, so a bad value that ended the reading would show here.
    for (ColourKey key : {ColourKey::TrackMarquee, ColourKey::GuageBar2, ColourKey::PlayListPlaying}) {
        SCOPED_TRACE(ColourInfo(key).key);
        for (const QColor& held : CaseOf(cases, key).held(*run))
            EXPECT_EQ(held, DistinctColour(int(key)));
    }
}

}  // namespace
