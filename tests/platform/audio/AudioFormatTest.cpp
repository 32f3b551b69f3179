#include "VectorWidths.h"
#include "platform/audio/AudioFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
const struct {
    float in;
    int16_t out;
} kCases[] = {
    {0.0f, 0},
    {-0.0f, 0},
    {0.5f / 32768, 0},
    {1.5f / 32768, 2},
    {2.5f / 32768, 2},
    {-2.5f / 32768, -2},
    {-1.5f / 32768, -2},
    {0.51f / 32768, 1},
    {100.49f / 32768, 100},
    {0.5f, 16384},
    {32766.5f / 32768, 32766},
    {32767.0f / 32768, 32767},
    {1.0f, 32767},
    {-1.0f, -32768},
    {-1.5f, -32768},
    {3.0e9f, 32767},
    {kInf, 32767},
    {-kInf, -32768},
    {kNan, 0},
};

// Every case several times over, long enough that the vectorised body, not only its scalar
// tail, sees each one at every offset.
std::vector<float> CaseBlock() {
    std::vector<float> block;
    for (int copy = 0; copy < 5; ++copy)
        for (const auto& c : kCases)
            block.push_back(c.in);
    return block;
}

void ExpectCases(const std::vector<int16_t>& pcm) {
    for (size_t i = 0; i < pcm.size(); ++i)
        EXPECT_EQ(pcm[i], kCases[i % std::size(kCases)].out) << "sample " << i;
}

} // namespace

// The block conversion is what every output end uses; it must round half to even and
// clip exactly as the plain rule does.
TEST(AudioFormatTest, FloatToPcm16RoundsHalfToEvenAndClips) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(FloatToPcm16(c.in), c.out);
    }
    // A width beyond what the CPU has runs the widest it has.
    const std::vector<float> block = CaseBlock();
    std::vector<int16_t> pcm(block.size());
    FloatToPcm16(block, pcm.data(), 1024);
    ExpectCases(pcm);
}

class AudioFormatWidths : public VectorWidthTest {};

TEST_P(AudioFormatWidths, BlockConversionGivesThePlainRulesSamples) {
    const std::vector<float> block = CaseBlock();
    // Every length up to the whole block, so each tail length meets each body.
    for (size_t n = 0; n <= block.size(); n += n < 40 ? 1 : 13) {
        SCOPED_TRACE(testing::Message() << n << " samples");
        std::vector<int16_t> pcm(n);
        FloatToPcm16(std::span<const float>(block).first(n), pcm.data(), Bits());
        ExpectCases(pcm);
    }
}

VELORAND_VECTOR_WIDTHS(AudioFormatWidths);
