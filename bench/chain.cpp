// The audio chain's cost: one generated 5-minute MP3 decoded three ways, each printed as a
// multiple of real time: bare libmpg123 decoding, the file source alone, and the full
// two-deck chain (both decks, mixer, equaliser on, pitch at +3 %, meters, spectrum)
// through the device-less driver.
#include "platform/audio/AudioFileSource.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/ChainDriver.h"
#include "platform/audio/Equalizer.h"
#include "platform/audio/Gain.h"
#include "platform/audio/LevelMeter.h"
#include "platform/audio/Pitch.h"
#include "platform/audio/Spectrum.h"
#include "platform/audio/StageChain.h"
#include "platform/audio/StageReader.h"
#include "platform/audio/WaveFileWriter.h"
#include "platform/audio/WaveMixer.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <mpg123.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int kSeconds = 300;

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

bool MakeMp3(const QString& wav, const QString& mp3) {
    WaveFileWriter writer;
    writer.SetFileName(wav);
    writer.Open();
    std::mt19937 random(1);
    std::normal_distribution<float> noise(0, 0.05f);
    std::vector<float> block(2 * kSampleRate);
    for (int s = 0; s < kSeconds; ++s) {
        for (int i = 0; i < kSampleRate; ++i) {
            const double t = double(s) + double(i) / kSampleRate;
            const float music = float(0.3 * std::sin(2 * std::numbers::pi * 220 * t) +
                                      0.2 * std::sin(2 * std::numbers::pi * (440 + 50 * std::sin(t)) * t));
            block[2 * size_t(i)] = music + noise(random);
            block[2 * size_t(i) + 1] = music + noise(random);
        }
        writer.Write(std::span<const float>(block));
    }
    writer.Close();
    QProcess lame;
    lame.start(QStandardPaths::findExecutable("lame"), {"--quiet", "-b", "192", wav, mp3});
    return lame.waitForFinished(600000) && lame.exitCode() == 0;
}

double BareDecode(const QString& mp3) {
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_format_none(h);
    mpg123_format(h, kSampleRate, MPG123_STEREO, MPG123_ENC_FLOAT_32);
    const auto start = std::chrono::steady_clock::now();
    mpg123_open(h, QFile::encodeName(mp3).constData());
    std::vector<unsigned char> buffer(8192 * 2);
    size_t done = 0;
    // The first read reports the stream's format; the decoding goes on after it.
    for (;;) {
        const int result = mpg123_read(h, buffer.data(), buffer.size(), &done);
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
            break;
    }
    const double elapsed = Seconds(std::chrono::steady_clock::now() - start);
    mpg123_close(h);
    mpg123_delete(h);
    return elapsed;
}

double SourceAlone(const QString& mp3) {
    const auto start = std::chrono::steady_clock::now();
    AudioFileSource source;
    source.Open(mp3);
    std::vector<float> block(2048 * kChannels);
    while (source.Read(block) == 2048) {
    }
    return Seconds(std::chrono::steady_clock::now() - start);
}

double FullChain(const QString& mp3, double* decoded_seconds) {
    const auto start = std::chrono::steady_clock::now();
    AudioFileSource af0, af1;
    Gain vol0, vol1;
    af0.Open(mp3);
    af1.Open(mp3);
    // Deck 1 plays the last 10 s, as the next track does through a cross-fade.
    af1.SetPositionMs(af1.LengthMs() - 10000);
    af1.SetFadeIn(1500);
    vol0.SetGain(14000);
    vol1.SetGain(12000);
    StageReader deck0(af0, vol0), deck1(af1, vol1);
    WaveMixer mixer;
    mixer.SetInput(0, &deck0);
    mixer.SetInput(1, &deck1);
    Pitch pitch;
    pitch.SetPitch(3);
    Equalizer eq;
    const double gains[] = {4, 2, 0, -2, 1, 3, -1, 0, 2, 5};
    for (int b = 0; b < Equalizer::kBands; ++b)
        eq.SetBandGain(b, gains[b]);
    LevelMeter meter;
    Spectrum spectrum;
    StageChain post{&pitch, &eq, &meter, &spectrum};
    StageReader out(mixer, post, 2048);
    ChainDriver driver;
    driver.SetInput(&out);
    driver.SetBufferSize(8192);
    driver.Start();
    while (driver.IsBusy()) {
        // The display reads the meters and the spectrum meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        meter.TakePeaks();
        spectrum.Amplitudes();
    }
    *decoded_seconds = double(af0.LengthMs() + 10000) / 1000;
    return Seconds(std::chrono::steady_clock::now() - start);
}

// One stage alone on kSeconds of a steady block, to show where the chain's time goes.
double StageAlone(AudioStage& stage) {
    std::vector<float> block(2048 * kChannels);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = 0.3f * float(std::sin(double(i / 2) * 0.031));
    const auto start = std::chrono::steady_clock::now();
    for (int64_t done = 0; done < int64_t(kSeconds) * kSampleRate; done += 2048)
        stage.Process(block);
    return Seconds(std::chrono::steady_clock::now() - start);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (QStandardPaths::findExecutable("lame").isEmpty()) {
        std::printf("chain: lame is not installed; nothing measured\n");
        return 0;
    }
    QTemporaryDir dir;
    const QString mp3 = dir.filePath("chain.mp3");
    std::printf("chain: encoding a %d-second MP3...\n", kSeconds);
    if (!MakeMp3(dir.filePath("chain.wav"), mp3)) {
        std::printf("chain: lame failed; nothing measured\n");
        return 0;
    }
    try {
        const double bare = BareDecode(mp3);
        const double source = SourceAlone(mp3);
        double decoded = 0;
        const double chain = FullChain(mp3, &decoded);
        std::printf("bare libmpg123 decoding: %8.1f x real time (%.3f s)\n", kSeconds / bare, bare);
        std::printf("file source alone:       %8.1f x real time (%.3f s)\n", kSeconds / source, source);
        std::printf("full two-deck chain:     %8.1f x real time (%.3f s; %.0f s of audio decoded)\n", kSeconds / chain,
                    chain, decoded);
        std::printf("chain cost / bare decoding: %.2f (target at most 1.5; above 100x real time)\n", chain / bare);
        Pitch pitch;
        pitch.SetPitch(3);
        Pitch level_pitch;
        Equalizer eq;
        const double gains[] = {4, 2, 0, -2, 1, 3, -1, 0, 2, 5};
        for (int b = 0; b < Equalizer::kBands; ++b)
            eq.SetBandGain(b, gains[b]);
        std::printf("stages alone on %d s: pitch +3 %% %.3f s, pitch 0 %% %.3f s, equaliser %.3f s\n", kSeconds,
                    StageAlone(pitch), StageAlone(level_pitch), StageAlone(eq));
    } catch (const std::exception& e) {
        std::printf("chain: %s\n", e.what());
    }
    return 0;
}
