#pragma once
// The main window's chain on the null device and a test clock: two decks, the output
// and a recorder of what it played, so tests check what the player rendered.
#include "platform/audio/AudioError.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/NullWaveOut.h"
#include "platform/audio/WaveFileWriter.h"
#include "player/DeckOutput.h"
#include "player/Decks.h"
#include "player/WaveOutDeckOutput.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <limits>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

// Amplitude of the hz component over the left channel of interleaved stereo samples in
// [from_ms, from_ms + length_ms); -1 when the samples end before.
inline double ToneAmplitude(const std::vector<float>& samples, double hz, qint64 from_ms, qint64 length_ms = 50) {
    const size_t first = size_t(MsToFrames(from_ms));
    const size_t count = size_t(MsToFrames(length_ms));
    if ((first + count) * kChannels > samples.size())
        return -1;
    const double w = 2 * std::numbers::pi * hz / kSampleRate;
    double re = 0, im = 0;
    for (size_t i = 0; i < count; ++i) {
        const double x = samples[2 * (first + i)];
        re += x * std::cos(w * double(i));
        im -= x * std::sin(w * double(i));
    }
    return 2 * std::hypot(re, im) / double(count);
}

// Sits between the output and the chain and keeps every sample the output plays, with
// the silence it plays where the chain gives nothing, so recorded time is output time.
class Recorder : public AudioProducer {
public:
    explicit Recorder(AudioProducer& inner) : inner_(inner) {}
    size_t Read(std::span<float> out) noexcept override {
        const size_t got = inner_.Read(out);
        std::fill(out.begin() + std::ptrdiff_t(got * kChannels), out.end(), 0.0f);
        samples.insert(samples.end(), out.begin(), out.end());
        return out.size() / kChannels;
    }
    bool AtEnd() const noexcept override { return inner_.AtEnd(); }
    std::vector<float> samples;

    qint64 FramesMs() const { return FramesToMs(qint64(samples.size() / kChannels)); }
    double Amplitude(double hz, qint64 from_ms, qint64 length_ms = 50) const {
        return ToneAmplitude(samples, hz, from_ms, length_ms);
    }

private:
    AudioProducer& inner_;
};

// Records the level fades asked for.
class FakeDeckVolume : public DeckVolume {
public:
    void FadeOut(int pause, bool follows) override { calls << QString("out %1 %2").arg(pause).arg(follows); }
    void FadeIn(int pause, bool follows) override { calls << QString("in %1 %2").arg(pause).arg(follows); }
    QStringList calls;
};

// A WAV file of a sine at hz, amplitude amp, for seconds.
inline QString WriteTone(const QString& path, double hz, double seconds, float amp = 0.4f) {
    WaveFileWriter writer;
    writer.SetFileName(path);
    writer.Open();
    const size_t frames = size_t(seconds * kSampleRate);
    std::vector<float> block(frames * kChannels);
    for (size_t i = 0; i < frames; ++i) {
        const float v = amp * float(std::sin(2 * std::numbers::pi * hz * double(i) / kSampleRate));
        block[2 * i] = v;
        block[2 * i + 1] = v;
    }
    writer.Write(std::span<const float>(block));
    writer.Close();
    return path;
}

// Decks whose positioning fails at or beyond fail_from ms.
struct RigDecks : Decks {
    qint64 fail_from = std::numeric_limits<qint64>::max();
    void PositionDeck(Deck& deck, qint64 ms) override {
        if (ms >= fail_from)
            throw AudioError("cannot seek");
        Decks::PositionDeck(deck, ms);
    }
};

struct DeckRig {
    DeckRig() : device(clock), output(device) { device.SetInput(&recorder); }
    // Lets the output play ms of sound in steps of step_ms, delivering the chain's
    // queued events after each step; each_step runs after every step (a timer tick).
    template <typename F>
    void Play(int ms, int step_ms, F each_step) {
        for (int t = 0; t < ms; t += step_ms) {
            clock.Advance(std::chrono::milliseconds(step_ms));
            device.Pump();
            QCoreApplication::processEvents();
            each_step();
        }
    }
    void Play(int ms) {
        Play(ms, 10, [] {});
    }

    ManualAudioClock clock;
    NullWaveOut device;
    WaveOutDeckOutput output;
    RigDecks decks;
    Recorder recorder{decks.ChainEnd()};
};
