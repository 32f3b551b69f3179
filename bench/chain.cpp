// The audio chain's cost in processor time: one generated 5-minute MP3 decoded three ways, each
// printed as a multiple of real time: the MPEG decoder alone, the file source alone, and the full
// two-deck chain (both decks, mixer, equaliser on, pitch at +3 %, meters, spectrum)
// through the device-less driver, the decoder and the chain each the best of five rounds, so
// that other work on a busy machine weighs on neither side; then each stage alone, to show
// where the time goes. The chain and the stages run at every vector width the CPU has, each
// limited through the stages' own width limits, so one machine gives every CPU's figures.
// An MP3 named on the command line is measured in place of the generated one.
#include "platform/audio/AudioFileSource.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/ChainDriver.h"
#include "platform/audio/Equalizer.h"
#include "platform/audio/Gain.h"
#include "platform/audio/LevelMeter.h"
#include "platform/audio/MpegDecoder.h"
#include "platform/audio/Pitch.h"
#include "platform/audio/Spectrum.h"
#include "platform/audio/StageChain.h"
#include "platform/audio/StageReader.h"
#include "platform/audio/VectorBits.h"
#include "platform/audio/WaveFileWriter.h"
#include "platform/audio/WaveMixer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr int kSeconds = 300;
constexpr int kRounds = 5;
// 512 (AVX-512), 256 (AVX2) and the plain path.
constexpr int kWidths[] = {512, 256, 0};

// Processor time of the whole process, so that other work on the machine does not count
// and every thread of the chain does.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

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

double DecoderAlone(const QString& mp3) {
    const double start = CpuSeconds();
    MpegDecoder decoder;
    decoder.Open(mp3);
    std::vector<float> block(2048 * kChannels);
    while (decoder.ReadFrames(block) > 0) {
    }
    return CpuSeconds() - start;
}

double SourceAlone(const QString& mp3) {
    const double start = CpuSeconds();
    AudioFileSource source;
    source.Open(mp3);
    std::vector<float> block(2048 * kChannels);
    while (source.Read(block) == 2048) {
    }
    return CpuSeconds() - start;
}

double FullChain(const QString& mp3, int bits, double* decoded_seconds) {
    const double start = CpuSeconds();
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
    pitch.LimitVectorBits(bits);
    pitch.SetPitch(3);
    Equalizer eq;
    eq.LimitVectorBits(bits);
    const double gains[] = {4, 2, 0, -2, 1, 3, -1, 0, 2, 5};
    for (int b = 0; b < Equalizer::kBands; ++b)
        eq.SetBandGain(b, gains[b]);
    LevelMeter meter;
    Spectrum spectrum;
    StageChain post{&pitch, &eq, &meter, &spectrum};
    StageReader out(mixer, post, 2048);
    ChainDriver driver;
    driver.LimitVectorBits(bits);
    driver.SetInput(&out);
    driver.SetBufferSize(8192);
    // The display reads the meters and the spectrum meanwhile.
    QEventLoop loop;
    QTimer display;
    QObject::connect(&display, &QTimer::timeout, [&] {
        meter.TakePeaks();
        spectrum.Amplitudes();
    });
    QObject::connect(&driver, &ChainDriver::Stopped, &loop, &QEventLoop::quit);
    display.start(10);
    driver.Start();
    loop.exec();
    const double elapsed = CpuSeconds() - start;
    *decoded_seconds = double(af0.LengthMs() + 10000) / 1000;
    return elapsed;
}

// One stage alone on kSeconds of a steady block, to show where the chain's time goes.
double StageAlone(AudioStage& stage) {
    std::vector<float> block(2048 * kChannels);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = 0.3f * float(std::sin(double(i / 2) * 0.031));
    const double start = CpuSeconds();
    for (int64_t done = 0; done < int64_t(kSeconds) * kSampleRate; done += 2048)
        stage.Process(block);
    return CpuSeconds() - start;
}

double PcmConversionAlone(int bits) {
    std::vector<float> block(2048 * kChannels);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = 0.3f * float(std::sin(double(i / 2) * 0.031));
    std::vector<int16_t> pcm(block.size());
    const double start = CpuSeconds();
    for (int64_t done = 0; done < int64_t(kSeconds) * kSampleRate; done += 2048)
        FloatToPcm16(block, pcm.data(), bits);
    return CpuSeconds() - start;
}

void PrintStages(int bits) {
    Pitch pitch;
    pitch.LimitVectorBits(bits);
    pitch.SetPitch(3);
    Pitch level_pitch;
    level_pitch.LimitVectorBits(bits);
    Equalizer eq;
    eq.LimitVectorBits(bits);
    const double gains[] = {4, 2, 0, -2, 1, 3, -1, 0, 2, 5};
    for (int b = 0; b < Equalizer::kBands; ++b)
        eq.SetBandGain(b, gains[b]);
    Gain gain;
    gain.SetGain(14000);
    LevelMeter meter;
    Spectrum spectrum;
    std::printf("  stages alone on %d s: pitch +3 %% %.3f s, pitch 0 %% %.3f s, equaliser %.3f s, gain %.3f s, "
                "meters %.3f s, spectrum %.3f s, 16-bit conversion %.3f s\n",
                kSeconds, StageAlone(pitch), StageAlone(level_pitch), StageAlone(eq), StageAlone(gain),
                StageAlone(meter), StageAlone(spectrum), PcmConversionAlone(bits));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QString mp3 = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath("chain.mp3");
    if (argc <= 1) {
        if (QStandardPaths::findExecutable("lame").isEmpty()) {
            std::printf("chain: lame is not installed; nothing measured\n");
            return 0;
        }
        std::printf("chain: encoding a %d-second MP3...\n", kSeconds);
        if (!MakeMp3(dir.filePath("chain.wav"), mp3)) {
            std::printf("chain: lame failed; nothing measured\n");
            return 0;
        }
    }
    try {
        // The widths this CPU has; the decoder's rounds go between the chain's.
        std::vector<int> widths;
        for (int bits : kWidths) {
            if (bits <= CpuVectorBits())
                widths.push_back(bits);
            else
                std::printf("%d-bit vectors: not on this CPU, not measured\n", bits);
        }
        double bare = 0, source = 0, decoded = 0;
        std::vector<double> chain(widths.size());
        for (int round = 0; round < kRounds; ++round) {
            bare = round == 0 ? DecoderAlone(mp3) : std::min(bare, DecoderAlone(mp3));
            for (size_t w = 0; w < widths.size(); ++w) {
                const double t = FullChain(mp3, widths[w], &decoded);
                chain[w] = round == 0 ? t : std::min(chain[w], t);
            }
        }
        source = SourceAlone(mp3);
        const double audio = decoded - 10;
        std::printf("MPEG decoder alone:      %8.1f x real time (%.3f s)\n", audio / bare, bare);
        std::printf("file source alone:       %8.1f x real time (%.3f s)\n", audio / source, source);
        for (size_t w = 0; w < widths.size(); ++w) {
            if (widths[w] > 0)
                std::printf("%d-bit vectors:\n", widths[w]);
            else
                std::printf("plain path (no AVX2):\n");
            std::printf("  full two-deck chain:   %8.1f x real time (%.3f s; %.0f s of audio decoded)\n",
                        audio / chain[w], chain[w], decoded);
            std::printf("  chain cost / decoding: %.2f%s\n", chain[w] / bare,
                        widths[w] > 0 ? " (target at most 1.5; above 100x real time)" : "");
            PrintStages(widths[w]);
        }
    } catch (const std::exception& e) {
        std::printf("chain: %s\n", e.what());
    }
    return 0;
}
