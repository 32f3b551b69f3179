// The master volume knob in the running program: the level it shows at start, after a
// restart from the stored settings, and after a volume key, with and without a mixer.
#include "common/RemoteProtocol.h"
#include "mainwindow/RemoteInput.h"
#include "mainwindow/RunFixture.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/WindowFixtures.h"
#include "mainwindow/WindowPlayer.h"
#include "mainwindow/keys/MainWindowKeys.h"
#include "platform/IniFile.h"
#include "platform/WindowMessages.h"
#include "support/FakeSoundMixer.h"

#include <QSlider>
#include <functional>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class MasterVolumeRunTest : public RunFixture {
protected:
    // A started run; with_mixer gives the card a mixer whose wave-out line plays its left
    // channel twice as loud as its right, kept in mixer_.
    std::unique_ptr<ProgramRun> Start(bool with_mixer) {
        mixer_ = nullptr;
        auto run = MakeRun([this, with_mixer](const SoundCard&) -> std::unique_ptr<SoundMixer> {
            if (!with_mixer)
                return nullptr;
            auto mixer = std::make_unique<FakeSoundMixer>(
                std::vector<FakeSoundMixer::FakeMixer>{Card({50000, 50000}, {20000, 10000})});
            mixer_ = mixer.get();
            return mixer;
        });
        EXPECT_FALSE(run->Start().has_value());
        return run;
    }
    static int Knob(ProgramRun& run) { return run.Player()->MasterVolumeSldr()->value(); }
    // The louder channel of the wave-out line; -1 without a mixer.
    int WaveLine() const {
        if (!mixer_)
            return -1;
        const auto level = mixer_->Level(kSpeakers, kWaveLine);
        return level ? std::max(level->left, level->right) : -1;
    }

    void WriteLibrary() const {
        WriteUserFile("Velorand.db", ("DBV021\ta\tView Names\t" + LibraryDatabase::DefaultViewNames().join('\t') +
                                      "\tEnd\t\r\n")
                                         .toUtf8());
    }
    static void PowerDown(std::unique_ptr<ProgramRun>& run) {
        run->PowerBtnClick();
        Ticks(*run, 5);
        ASSERT_EQ(run->Life().Stage(), RunStage::Ended);
        run.reset();
    }
    static void Remote(ProgramRun& run, quint32 number) {
        ASSERT_NE(run.Remote(), nullptr);
        EXPECT_TRUE(run.Remote()->ApplicationEventsMessage({WM_COMMAND, number, 0, {}}));
    }

    FakeSoundMixer* mixer_ = nullptr;
};

TEST_F(MasterVolumeRunTest, TheKnobShowsTheLevelInUseFromTheStartAndAfterARestart) {
    WriteLibrary();
    for (const bool with_mixer : {false, true}) {
        SCOPED_TRACE(with_mixer ? "with a mixer" : "without a mixer");
        QFile::remove(UserFile("Velorand.ini"));

        // The first start: the stored level's default, before any notice of the mixer.
        auto run = Start(with_mixer);
        EXPECT_EQ(Knob(*run), 32767);
        EXPECT_EQ(WaveLine(), with_mixer ? 32767 : -1);
        // A volume key moves the knob one coarse step, and the line with it.
        QTest::keyClick(run->Window(), Qt::Key_F11);
        EXPECT_EQ(Knob(*run), 35388);
        EXPECT_EQ(WaveLine(), with_mixer ? 35388 : -1);
        run->PowerBtnClick();
        Ticks(*run, 5);
        ASSERT_EQ(run->Life().Stage(), RunStage::Ended);
        run.reset();

        // Restarts on a stored level; one outside the mixer's range is clamped, and one
        // below the lowest level the line takes shows what the line plays.
        const struct {
            const char* stored;
            int knob;
        } cases[] = {{"41328", 41328}, {"70000", 65535}, {"-5", with_mixer ? VolumeControl::kLowest : 0}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.stored);
            IniFile(UserFile("Velorand.ini")).WriteString("Volume", "WinWavVol", c.stored);
            run = Start(with_mixer);
            EXPECT_EQ(Knob(*run), c.knob);
            EXPECT_EQ(WaveLine(), with_mixer ? c.knob : -1);
            run->PowerBtnClick();
            Ticks(*run, 5);
            ASSERT_EQ(run->Life().Stage(), RunStage::Ended);
            run.reset();
        }
    }
}

TEST_F(MasterVolumeRunTest, TheLevelLastSetWhicheverWayIsTheLevelOfTheNextStart) {
    WriteLibrary();
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return [k, modifiers](ProgramRun& run) { QTest::keyClick(run.Window(), k, modifiers); };
    };
    const struct {
        const char* name;
        std::function<void(ProgramRun&)> set;
    } cases[] = {
        {"F11 three times",
         [&](ProgramRun& run) {
             for (int i = 0; i < 3; ++i)
                 key(Qt::Key_F11)(run);
         }},
        {"F10", key(Qt::Key_F10)},
        {"Ctrl+F11", key(Qt::Key_F11, Qt::ControlModifier)},
        {"the wheel over the knob",
         [](ProgramRun& run) {
             QSlider* knob = run.Player()->MasterVolumeSldr();
             run.Keys()->FormMouseWheel(WheelSender::MainWindow, {}, -120,
                                        knob->mapToGlobal(knob->rect().center()));
         }},
        {"the remote's volume up", [](ProgramRun& run) { Remote(run, remote::VolumeUp); }},
        {"the remote's volume down", [](ProgramRun& run) { Remote(run, remote::VolumeDown); }},
        {"the remote's 40 per cent", [](ProgramRun& run) { Remote(run, remote::Volume0 + 40); }},
        {"a drag of the knob",
         [](ProgramRun& run) {
             run.Player()->MasterVolumeSldr()->setValue(20000);
             run.Player()->Volume().MasterVolumeSldrMouseUp();
         }},
    };
    for (const bool with_mixer : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (with_mixer ? " with a mixer" : " without a mixer"));
            QFile::remove(UserFile("Velorand.ini"));
            auto run = Start(with_mixer);
            ASSERT_EQ(Knob(*run), 32767);
            c.set(*run);
            const int level = Knob(*run);
            EXPECT_NE(level, 32767) << "the way set no level";
            PowerDown(run);
            EXPECT_EQ(IniFile(UserFile("Velorand.ini")).ReadString("Volume", "WinWavVol", {}),
                      QString::number(level));
            run = Start(with_mixer);
            EXPECT_EQ(Knob(*run), level);
            EXPECT_EQ(WaveLine(), with_mixer ? level : -1);
            PowerDown(run);
        }
    }

    // Muting is no level of the user's: the one set before it is kept.
    QFile::remove(UserFile("Velorand.ini"));
    auto run = Start(true);
    QTest::keyClick(run->Window(), Qt::Key_F11);
    const int level = Knob(*run);
    QTest::keyClick(run->Window(), Qt::Key_F12);
    ASSERT_TRUE(run->Player()->Volume().Muted);
    ASSERT_LT(Knob(*run), level);
    PowerDown(run);
    EXPECT_EQ(IniFile(UserFile("Velorand.ini")).ReadString("Volume", "WinWavVol", {}), QString::number(level));
}

}  // namespace
