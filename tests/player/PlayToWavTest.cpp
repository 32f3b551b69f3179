/*
 * Checks playing into WAV files instead of to the sound device. A small real chain of source,
 * mixer and effects feeds an output control that has two ends to pull from, one for the device and
 * one for the writer, while a fake window records what the mode asks of the player. A run enters
 * the mode, names a file for each track, restarts the writing and waits for the end signal, then
 * leaves the mode. File names, links, failing files and a busy port have tests of their own.
 */
#include "library/EventLog.h"
#include "platform/audio/AudioError.h"
#include "platform/audio/AudioFileSource.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/Equalizer.h"
#include "platform/audio/Gain.h"
#include "platform/audio/NullWaveOut.h"
#include "platform/audio/Pitch.h"
#include "platform/audio/StageChain.h"
#include "platform/audio/StageReader.h"
#include "platform/audio/WavReader.h"
#include "platform/audio/WaveFileWriter.h"
#include "platform/audio/WaveMixer.h"
#include "player/OutputControl.h"
#include "player/PlayToWav.h"
#include "support/ScratchDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <atomic>
#include <cmath>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Gives silence without end and counts the frames pulled from it.
class CountingProducer : public AudioProducer {
public:
    // Atomic, so that the count can be read while another thread is pulling.
    std::atomic<size_t> frames{0};
    // The span holds samples of all channels, but the count and the result are in frames.
    size_t Read(std::span<float> out) noexcept override {
        std::fill(out.begin(), out.end(), 0.0f);
        frames += out.size() / kChannels;
        return out.size() / kChannels;
    }
    bool AtEnd() const noexcept override { return false; }
};

class FakeWavWindow : public PlayToWavWindow {
public:
    int busy_checks_left = 0;  // CurrentPortBusy is true this many times
    std::vector<QString> calls;
    int sleeps = 0;
    // The override has to be const, yet each look uses up one of the busy answers, hence the cast.
    // Once they are used up the port stays free.
    bool CurrentPortBusy() const override { return const_cast<FakeWavWindow*>(this)->busy_checks_left-- > 0; }
    void StopKey() override { calls.push_back("stop"); }
    void PlayKey() override { calls.push_back("play"); }
    void UnloadPlayer() override { calls.push_back("unload"); }
    void ProcessEvents() override {}
    void Sleep(int ms) override {
        // The wait is counted in steps of 100 ms; nothing really sleeps, so the bounded wait takes
        // no time in the test.
        EXPECT_EQ(ms, 100);
        ++sleeps;
    }
    void ResetPlayListPlayed() override { calls.push_back("unplayed"); }
    void SwitchOffShuffleRepeatCrossFade() override { calls.push_back("switches off"); }
    void SetPlayerControlsEnabled(bool on) override { calls.push_back(on ? "enabled" : "disabled"); }
    void SetOutputPriority(int level) override { calls.push_back(QStringLiteral("priority %1").arg(level)); }
};

// The chain from the decks' mixer to its end, with one deck, as the player builds it.
struct Chain {
    // The device needs the clock and the readers hold on to the stages they were given, so the
    // order of the members below matters. The output control comes after the parts it uses and is
    // therefore destroyed before them.
    Chain() : wave_out(clock) {
        mixer.SetInput(0, &deck);
        output = std::make_unique<OutputControl>(wave_out, playback_end, wav_end, [this] { ++fatal_stops; });
    }
    AudioFileSource source;
    Gain gain;
    StageReader deck{source, gain};
    WaveMixer mixer;
    Pitch pitch;
    Equalizer equalizer;
    StageChain post{&pitch, &equalizer};
    // What a WAV run writes: the mix after pitch and equalizer. It doesn't pass through
    // playback_end, so the frames counted there show that the device was fed.
    StageReader wav_end{mixer, post, 2048};
    CountingProducer playback_end;  // stands for the equaliser through the plug-in stage
    ManualAudioClock clock;
    NullWaveOut wave_out;
    std::unique_ptr<OutputControl> output;
    // Counts the calls of the handler for a fatal output error; the tests expect none.
    int fatal_stops = 0;
};

QString MakeWav(const ScratchDir& dir, const QString& name, int frames) {
    // The writer gets a path in a folder that may not exist yet, such as "in/one.wav".
    QDir().mkpath(QFileInfo(dir.file(name)).path());
    WaveFileWriter writer;
    writer.SetFileName(dir.file(name));
    writer.Open();
    std::vector<float> samples(size_t(frames) * kChannels);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.25f * float(std::sin(double(i / 2) * 0.05));
    writer.Write(std::span<const float>(samples));
    writer.Close();
    return dir.file(name);
}

class PlayToWavTest : public ::testing::Test {
protected:
    // The log path is global. It points into the scratch folder for the test and is cleared while
    // that folder still exists, so later tests don't log into a deleted one.
    void SetUp() override { EventLogPath = scratch.file("EventLog.txt"); }
    void TearDown() override { EventLogPath.clear(); }
    ScratchDir scratch;
};

TEST_F(PlayToWavTest, FileNames) {
    // Each character a file name can't carry becomes one dash, so "*?|" gives three. Spaces at the
    // ends go, and a title with nothing left becomes "Untitled". A dot is replaced only in first
    // place: "../../etc/passwd" turns into "-.-..-etc-passwd", which names no other folder and no
    // hidden file.
    const struct {
        QString title;
        int position;
        // Puts the position in front with at least two digits; 101 keeps its three.
        bool prefix;
        QString name;
    } cases[] = {
        {"Intro: Part 1", 3, true, "03 Intro- Part 1.wav"},
        {"*?|", 7, false, "---.wav"},
        {"*?|", 7, true, "07 ---.wav"},
        {"a\\b/c\"d<e>f%g", 12, false, "a-b-c-d-e-f-g.wav"},
        {"  Spaced  ", 1, false, "Spaced.wav"},
        {"", 4, true, "04 Untitled.wav"},
        {"   ", 4, false, "Untitled.wav"},
        {"../../etc/passwd", 1, false, "-.-..-etc-passwd.wav"},
        {".hidden", 1, false, "-hidden.wav"},
        {"Tab\there", 2, false, "Tab-here.wav"},
        {"Track 101", 101, true, "101 Track 101.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(WavFileName(c.title, c.position, c.prefix), c.name);
    }
}

TEST_F(PlayToWavTest, ALongOrBrokenTitleStillGivesAFileThatCanBeMade) {
    // Lone surrogates once measured short but encoded long: the name passed 255 bytes and
    // the WAV was never written.
    const QChar high(0xD83D), low(0xDE00);
    // A high and a low half together are one character of four bytes in UTF-8, while half of a
    // pair can't be encoded at all.
    const QString emoji = QString(high) + low;
    const struct {
        const char* name;
        QString title;
        // Just the start is compared, because how much of a long title fits depends on its bytes:
        // an e with an accent takes two of them, the replacement character three. The "x" in the
        // second title keeps its two runs from meeting and forming a valid pair.
        QString starts;
    } cases[] = {
        {"two-byte letters", QString(400, QChar(0x00e9)), QString(10, QChar(0x00e9))},
        {"lone surrogates", QString(300, high) + "x" + QString(300, low), QString(10, QChar(QChar::ReplacementCharacter))},
        {"pairs, never split", QString(2, 'a') + QStringList(200, emoji).join(""), "aa" + emoji},
        {"a lone one among pairs", emoji + high + "b" + low + emoji, emoji + QChar(QChar::ReplacementCharacter) + "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = WavFileName(c.title, 1, false);
        EXPECT_TRUE(name.startsWith(c.starts));
        EXPECT_TRUE(name.endsWith(".wav"));
        // The limit is in bytes of the encoded name, not in characters.
        EXPECT_LE(QFile::encodeName(name).size(), 255);
        // A high half must be followed by its low half. The increment inside the check steps over
        // that low half, which would otherwise be judged as a lone one in the next round.
        for (qsizetype i = 0; i < name.size(); ++i) {
            if (name[i].isHighSurrogate())
                ASSERT_TRUE(i + 1 < name.size() && name[++i].isLowSurrogate());
            else
                ASSERT_FALSE(name[i].isSurrogate());
        }
        // With the room for " (n)" the name is one the file system takes.
        const QString path = scratch.file(name.chopped(4) + " (99).wav");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << file.errorString().toStdString();
        file.remove();
    }
}

TEST_F(PlayToWavTest, AWavIsNeverWrittenThroughASymbolicLink) {
    // A link planted under the next name, leading out of the folder, even one that leads nowhere.
    const QString out = scratch.file("out");
    QDir().mkpath(out);
    const QString outside = scratch.file("outside.wav");
    // The target is never made, so a test for existence that follows the link would call the name
    // free.
    ASSERT_TRUE(QFile::link(outside, out + "/Song.wav"));

    Chain chain;
    FakeWavWindow window;
    PlayToWav wav(*chain.output, window);
    wav.Enter(out, false);
    // The link counts as a taken name, so the track gets the next number.
    EXPECT_EQ(wav.SetTrackFile("Song", 1), out + "/Song (2).wav");

    // Opening the name directly, without the search for a free one, must fail as well. Afterwards
    // the target is still absent and the link still in place.
    WaveFileWriter writer;
    writer.SetFileName(out + "/Song.wav");
    EXPECT_THROW(writer.Open(), AudioError);
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_TRUE(QFileInfo(out + "/Song.wav").isSymLink());
}

TEST_F(PlayToWavTest, RendersEachTrackIntoItsOwnFile) {
    const struct {
        QString title;
        // The two lengths differ, so a file holding the wrong track would show in the frame count.
        int frames;
    } tracks[] = {{"Same", 30000}, {"Same", 44100 + 123}};
    const QString in_1 = MakeWav(scratch, "in/one.wav", tracks[0].frames);
    const QString in_2 = MakeWav(scratch, "in/two.wav", tracks[1].frames);
    const QString out = scratch.file("out");
    QDir().mkpath(out);
    // Together with the equal titles this makes the names collide twice: with an old file and with
    // the track before.
    scratch.write("out/Same.wav", "left from an earlier run");

    Chain chain;
    FakeWavWindow window;
    PlayToWav wav(*chain.output, window);
    wav.Enter(out, false);
    ASSERT_TRUE(chain.output->WavMode());
    // A track the idle player still holds is unloaded: the run loads each track itself.
    EXPECT_EQ(window.calls,
              (std::vector<QString>{"unload", "priority 3", "unplayed", "switches off", "disabled", "play"}));

    // Set up before the first start, so that an end signal can't come unnoticed.
    QSignalSpy ends(chain.output.get(), &OutputControl::WFWTrgStop);
    const QString inputs[] = {in_1, in_2};
    std::vector<QString> paths;
    for (int t = 0; t < 2; ++t) {
        SCOPED_TRACE(t);
        // What loading and starting a track does in the mode.
        paths.push_back(wav.SetTrackFile(tracks[t].title, t + 1));
        // The held port keeps the mixer from reading the deck while its source is opened and moved
        // to the start. It is released once the writing has started, so the first frames go into
        // the new file.
        chain.mixer.HoldPort(0);
        chain.source.Open(inputs[t]);
        chain.source.SetPositionMs(0);
        ASSERT_TRUE(chain.output->RestartWavTrigger());
        EXPECT_TRUE(chain.output->IsInWaveDev(OutputControl::kStarted));
        chain.mixer.ReleasePort(0);
        // The wait notices a signal that comes while it runs. If the track ended before that, the
        // wait times out and the number of signals caught so far decides.
        ASSERT_TRUE(ends.wait(10000) || ends.size() > t);
        EXPECT_FALSE(chain.output->IsInWaveDev(OutputControl::kStarted));
    }
    // Leaving gives the output the priority passed in, instead of the 3 set on entering, and then
    // enables the controls.
    wav.SelectWaveOutDev(1);
    EXPECT_FALSE(chain.output->WavMode());
    EXPECT_EQ(window.calls.back(), "enabled");
    EXPECT_EQ(window.calls[window.calls.size() - 2], "priority 1");

    EXPECT_EQ(paths, (std::vector<QString>{out + "/Same (2).wav", out + "/Same (3).wav"}));
    EXPECT_EQ(scratch.read("out/Same.wav"), "left from an earlier run");
    for (int t = 0; t < 2; ++t) {
        SCOPED_TRACE(t);
        WavReader reader;
        reader.Open(paths[size_t(t)]);
        // The counts match to the frame, so nothing was cut from the end or padded with silence.
        EXPECT_EQ(reader.FrameCount(), tracks[t].frames);
    }
    // The old file and two new ones, with nothing half-made left behind.
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 3);
    EXPECT_EQ(chain.fatal_stops, 0);

    // Back in normal mode the device plays the playback end again.
    EXPECT_TRUE(chain.output->WaveDevDo(OutputControl::kStart));
    // The device pulls by this clock, so time has to pass before a pump asks for frames.
    chain.clock.Advance(100ms);
    chain.wave_out.Pump();
    EXPECT_GT(chain.playback_end.frames.load(), 0u);
}

TEST_F(PlayToWavTest, OutputLayerStatesAndAWavFileThatCannotBeMade) {
    Chain chain;
    OutputControl& output = *chain.output;
    const struct {
        // The steps run on one output, so each starts in the state the last one left. Pausing
        // keeps the output started, flushing leaves both states alone, and closing also ends a
        // running one.
        int action;
        bool started, paused;
    } steps[] = {
        {OutputControl::kStart, true, false},  {OutputControl::kPause, true, true},
        {OutputControl::kResume, true, false}, {OutputControl::kFlush, true, false},
        {OutputControl::kStop, false, false},  {OutputControl::kStart, true, false},
        {OutputControl::kClose, false, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.action);
        EXPECT_TRUE(output.WaveDevDo(s.action));
        EXPECT_EQ(output.IsInWaveDev(OutputControl::kStarted), s.started);
        EXPECT_EQ(output.IsInWaveDev(OutputControl::kPaused), s.paused);
    }
    EXPECT_FALSE(chain.wave_out.IsOpen());

    // In the mode, a WAV file that cannot be made is no output error: it is said once, and
    // nothing more starts until the mode is entered again.
    QSignalSpy failures(&output, &OutputControl::WavFileFailed);
    // The path uses a plain file as a folder, so the file can't be made whatever rights the user
    // has.
    const QString unwritable = scratch.write("plain", "a file, not a folder") + "/x.wav";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        output.EnterWavMode();
        output.Writer().SetFileName(unwritable);
        EXPECT_FALSE(output.WaveDevDo(OutputControl::kStart));
        // The second start fails too but adds no further message, so one failure is counted for
        // each entering of the mode.
        EXPECT_FALSE(output.WaveDevDo(OutputControl::kStart));
        EXPECT_FALSE(output.IsInWaveDev(OutputControl::kStarted));
        ASSERT_EQ(failures.size(), round + 1);
        const QString text = failures.back()[0].toString();
        EXPECT_TRUE(text.contains(unwritable)) << text.toStdString();
        EXPECT_GT(text.size(), unwritable.size() + 12) << "with the reason";
        output.SelectWaveOutDev();
        EXPECT_FALSE(output.WavMode()) << "the mode is left all the same";
    }
    EXPECT_EQ(chain.fatal_stops, 0);
    EXPECT_FALSE(scratch.read("EventLog.txt").contains("Wave out device encountered an unrecoverable problem"));
    output.EnterWavMode();
    output.Writer().SetFileName(scratch.file("x.wav"));
    EXPECT_TRUE(output.WaveDevDo(OutputControl::kStart)) << "a new run starts afresh";
    output.SelectWaveOutDev();

    QSignalSpy errors(&output, &OutputControl::WaveOutError);
    // The message names the device and not the text that came with the error.
    emit chain.wave_out.Error("lost");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0][0].toString(), "WaveOut device \"No sound device\" reported an error.");
}

TEST_F(PlayToWavTest, EnteringWaitsForABusyPortWithABound) {
    const struct {
        const char* name;
        // The number of looks at which the port is still busy. A thousand is more than the wait
        // makes, so it ends after its last step and the mode is entered all the same.
        int busy;
        int sleeps;
    } cases[] = {{"port free after three looks", 3, 3}, {"port never frees", 1000, PlayToWav::kPortWaitSteps}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Chain chain;
        FakeWavWindow window;
        window.busy_checks_left = c.busy;
        PlayToWav wav(*chain.output, window);
        // With the device running, entering has to stop the player first, so "stop" comes ahead of
        // "unload"; the run started from an idle device has no "stop".
        chain.output->WaveDevDo(OutputControl::kStart);
        wav.Enter(scratch.path(), true);
        EXPECT_EQ(window.sleeps, c.sleeps);
        ASSERT_GE(window.calls.size(), 2u);
        EXPECT_EQ(window.calls[0], "stop");
        EXPECT_EQ(window.calls[1], "unload");
        EXPECT_TRUE(chain.output->WavMode());
        // The device is closed while files are written, even though it was running before.
        EXPECT_FALSE(chain.wave_out.IsOpen());
        wav.SelectWaveOutDev(2);
        wav.SelectWaveOutDev(2);  // a second leave does nothing
        EXPECT_EQ(std::count(window.calls.begin(), window.calls.end(), "enabled"), 1);
    }
}

} // namespace
