// The master volume knob in the running program: the level it shows at start, after a
// restart from the stored settings, and after a volume key, with and without a mixer.
#include "mainwindow/RunFixture.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/WindowFixtures.h"
#include "mainwindow/WindowPlayer.h"
#include "platform/IniFile.h"
#include "support/FakeSoundMixer.h"

#include <QSlider>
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

    FakeSoundMixer* mixer_ = nullptr;
};

TEST_F(MasterVolumeRunTest, TheKnobShowsTheLevelInUseFromTheStartAndAfterARestart) {
    WriteUserFile("Velorand.db", ("DBV021\ta\tView Names\t" + LibraryDatabase::DefaultViewNames().join('\t') +
                                  "\tEnd\t\r\n")
                                     .toUtf8());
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

}  // namespace
