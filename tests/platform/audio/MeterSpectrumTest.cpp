// The real FFT, the spectrum tap and the level meters.
#include "AudioTestSignals.h"
#include "platform/audio/LevelMeter.h"
#include "platform/audio/RealFft.h"
#include "platform/audio/Spectrum.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gmock/gmock.h>

#include <random>

namespace {

// Checks three audio pieces against results worked out on their own: the transform against a
// direct sum in double precision, the spectrum tap against a tone of known bin and amplitude, and
// the level meter against peaks planted in a quiet block. The tap and the meter are fed
// interleaved stereo blocks first, and their results are read afterwards. Overflow signals are
// counted only once the Qt event loop has run.
TEST(RealFft, MatchesTheDefinitionOfTheTransform) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> d(-1, 1);
    for (size_t n : {4u, 8u, 64u, 1024u}) {
        SCOPED_TRACE(n);
        std::vector<float> x(n);
        for (float& v : x)
            v = d(random);
        RealFft fft(n);
        std::vector<std::complex<float>> out(n / 2 + 1);
        fft.Forward(x, out);
        for (size_t k = 0; k <= n / 2; ++k) {
            std::complex<double> sum = 0;
            for (size_t i = 0; i < n; ++i)
                sum += double(x[i]) * std::polar(1.0, -2 * std::numbers::pi * double(k * i) / double(n));
            // The tolerance grows with the square root of n, as the bins of random input do: 0.002
            // at n = 4, 0.032 at n = 1024.
            ASSERT_NEAR(out[k].real(), sum.real(), 1e-3 * std::sqrt(double(n))) << "bin " << k;
            ASSERT_NEAR(out[k].imag(), sum.imag(), 1e-3 * std::sqrt(double(n))) << "bin " << k;
        }
    }
}

TEST(Spectrum, ToneShowsInItsBinOnly) {
    for (size_t bin : {10u, 93u, 400u}) {
        SCOPED_TRACE(bin);
        Spectrum spectrum;
        const double hz = double(bin) * kSampleRate / Spectrum::kSize;
        const std::vector<float> tone = StereoSine(hz, 3000, 0.5f);
        // Positions count samples, two per frame, so 3000 frames make five blocks of 509 and a
        // last one of 455.
        for (size_t pos = 0; pos < tone.size(); pos += 2 * 509) {
            const auto block = std::span<const float>(tone).subspan(pos, std::min<size_t>(2 * 509, tone.size() - pos));
            EXPECT_EQ(spectrum.Process(block).data(), block.data()) << "the tap passes the block on";
        }
        const std::vector<float> amplitudes = spectrum.Amplitudes();
        ASSERT_EQ(amplitudes.size(), Spectrum::kSize / 2);
        EXPECT_NEAR(amplitudes[bin], 0.5, 0.01);
        for (size_t k = 0; k < amplitudes.size(); ++k) {
            // For bin 10, bins 8 to 12 are exempt. Adding to k avoids k - 2, which would wrap
            // round at k = 0.
            if (k + 2 < bin || k > bin + 2) {
                ASSERT_LT(amplitudes[k], 0.001) << "bin " << k;
            }
        }
    }
}

TEST(LevelMeter, KeepsPeaksUntilTakenAndReportsOverflowPerChannel) {
    struct Case {
        float left, right;
        // Full scale itself counts as overflow: 1.0 on the left expects bit 0, -1.0 on the right
        // bit 1.
        int overflows; // bit 0 left, bit 1 right
        int left_frame = 300, right_frame = 301;
    } cases[] = {{0.5f, 0.25f, 0}, {1.0f, 0.5f, 1}, {0.2f, 1.5f, 2}, {-1.2f, -1.0f, 3},
                 // in the first frame and in the last, beyond the whole vectors of the block
                 {0.7f, -0.9f, 0, 508, 0}, {-0.6f, 0.3f, 0, 0, 508}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << " " << c.right << " " << c.left_frame);
        LevelMeter meter;
        QSignalSpy overflow(&meter, &LevelMeter::Overflow);
        std::vector<float> block(2 * 509, 0.1f);
        block[2 * size_t(c.left_frame)] = c.left;
        block[2 * size_t(c.right_frame) + 1] = c.right;
        meter.Process(block);
        // The silent block shows that a later, quieter block does not replace the peak.
        meter.Process(std::vector<float>(2 * 509, 0.0f));
        const LevelMeter::Peaks peaks = meter.TakePeaks();
        EXPECT_FLOAT_EQ(peaks.left, std::abs(c.left));
        EXPECT_FLOAT_EQ(peaks.right, std::abs(c.right));
        EXPECT_EQ(meter.TakePeaks().left, 0.0f);
        QCoreApplication::processEvents();
        int seen = 0;
        for (const QList<QVariant>& args : overflow)
            seen |= 1 << args.at(0).toInt();
        EXPECT_EQ(seen, c.overflows);
        EXPECT_LE(overflow.count(), 2) << "one wake-up per channel, not one per sample";
    }
}

} // namespace
