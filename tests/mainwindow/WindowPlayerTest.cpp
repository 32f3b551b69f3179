// The main window's player on the null device: the library pane fills its play list and
// the transport buttons drive it.
#include "library/EventLog.h"
#include "library/ui/WidgetHelpers.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/WindowPlayer.h"
#include "platform/audio/AudioClock.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/NullWaveOut.h"
#include "platform/audio/WaveFileWriter.h"
#include "player/MainSettings.h"
#include "support/RecordLine.h"
#include "support/ScratchDir.h"

#include <QCoreApplication>
#include <QPushButton>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

QString WriteTone(const QString& path, double seconds) {
    WaveFileWriter writer;
    writer.SetFileName(path);
    writer.Open();
    std::vector<float> block(size_t(seconds * kSampleRate) * kChannels);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = 0.3f * float(std::sin(2 * std::numbers::pi * 440 * double(i / kChannels) / kSampleRate));
    writer.Write(std::span<const float>(block));
    writer.Close();
    return path;
}

QString Line(const QString& title, const QString& key, const QString& path) {
    return RecordLine({{1, "Ana"},
                       {2, "Morning"},
                       {3, "01"},
                       {4, title},
                       {5, "1"},
                       {6, "0"},
                       {7, "1"},
                       {8, "0"},
                       {9, "1"},
                       {10, key},
                       {11, "1" + QString(31, '0')},
                       {12, QString(32, '0')},
                       {17, "1"},
                       {18, path},
                       {20, "3000"},
                       {21, "1"},
                       {23, "-1"},
                       {27, "3"}});
}

class WindowPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventLogPath = scratch.file("EventLog.txt");
        SetWaitStepHook([](int) {});
        const QStringList lines = {
            "DBV021\ta\tView Names\t" + LibraryDatabase::DefaultViewNames().join('\t') + "\tEnd\t",
            Line("Dew", "k0", WriteTone(scratch.file("dew.wav"), 3)),
            Line("Sun", "k1", WriteTone(scratch.file("sun.wav"), 3)),
        };
        scratch.write("User Files/Velorand.db", (lines.join("\r\n") + "\r\n").toUtf8());
    }
    void TearDown() override {
        SetWaitStepHook({});
        EventLogPath.clear();
    }
    // Plays ms of output with a player tick every 100 ms.
    void Play(WindowPlayer& player, int ms) {
        for (int t = 0; t < ms; t += 100) {
            clock.Advance(std::chrono::milliseconds(100));
            device.Pump();
            QCoreApplication::processEvents();
            player.Timers.HiTimerTimer();
        }
    }

    ScratchDir scratch;
    ManualAudioClock clock;
    NullWaveOut device{clock};
    MainSettings settings;
};

TEST_F(WindowPlayerTest, TreeNodeAddedThenPlayButtonStartsItsFirstTrack) {
    TMainForm form(scratch.path());
    WindowPlayer player(form, settings, {});
    player.AttachOutput(&device);
    ASSERT_TRUE(form.LoadView());

    form.Pane().AddAAItemToPlaylist(0, false);
    ASSERT_EQ(player.List.Count(), 2);
    player.Button("Play")->click();
    Play(player, 1000);
    EXPECT_EQ(player.LoadedTrackKey(), "k0");
    EXPECT_TRUE(player.Output().IsInWaveDev(DeckOutput::Started));
    EXPECT_GT(device.PositionMs(), 0);

    player.Button("Stop")->click();
    Play(player, 500);
    EXPECT_TRUE(player.LoadedTrackKey().isEmpty());
    player.Button("Play")->click();
    Play(player, 500);
    EXPECT_EQ(player.LoadedTrackKey(), "k1") << "the list goes on after the stopped track";

    player.Button("Repeat")->click();
    EXPECT_EQ(player.Button("Repeat")->isChecked(), player.RepeatOn());
    EXPECT_TRUE(player.RepeatOn());
}

}  // namespace
