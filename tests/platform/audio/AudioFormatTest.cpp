#include "platform/audio/AudioFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

// The block conversion is what every output end uses; it must round half to even and
// clip exactly as the plain rule does.
TEST(AudioFormatTest, FloatToPcm16RoundsHalfToEvenAndClips) {
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const struct {
        float in;
        int16_t out;
    } cases[] = {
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
    std::vector<float> block;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(FloatToPcm16(c.in), c.out);
        block.push_back(c.in);
    }
    // Long enough that the vectorised body, not only its scalar tail, sees every case.
    for (int copy = 0; copy < 4; ++copy)
        block.insert(block.end(), block.begin(), block.begin() + std::ptrdiff_t(std::size(cases)));
    for (int bits : {512, 0}) {
        SCOPED_TRACE(testing::Message() << bits << "-bit vectors");
        std::vector<int16_t> pcm(block.size());
        FloatToPcm16(block, pcm.data(), bits);
        for (size_t i = 0; i < block.size(); ++i)
            EXPECT_EQ(pcm[i], cases[i % std::size(cases)].out) << "sample " << i;
    }
}
