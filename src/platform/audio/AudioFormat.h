#pragma once
// The one sample format of the chain: interleaved stereo float frames at 44100 Hz,
// full scale at +-1.0. Sources convert to it; the ends convert to 16-bit PCM.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr int kSampleRate = 44100;
inline constexpr int kChannels = 2;
// Bytes of one frame of the 16-bit stereo PCM that the devices and the WAV writer take.
inline constexpr int kPcmFrameBytes = 4;

constexpr int64_t MsToFrames(int64_t ms) noexcept { return ms * kSampleRate / 1000; }
constexpr int64_t FramesToMs(int64_t frames) noexcept { return frames * 1000 / kSampleRate; }

// Rounds (half to even) and clips one float sample to 16 bits; NaN gives 0.
inline int16_t FloatToPcm16(float x) noexcept {
    const float scaled = std::nearbyint(x * 32768.0f);
    if (scaled != scaled) // NaN
        return 0;
    if (scaled >= 32767.0f)
        return 32767;
    if (scaled <= -32768.0f)
        return -32768;
    return static_cast<int16_t>(scaled);
}

constexpr float Pcm16ToFloat(int16_t s) noexcept { return static_cast<float>(s) * (1.0f / 32768.0f); }

// The same for a block, several samples at a time: every output end converts each sample.
void FloatToPcm16(std::span<const float> in, int16_t* out) noexcept;
// The same in vectors of at most vector_bits (512, 256, or below it SSE2) and at most what
// the CPU has, so that every CPU's form can be checked; all give the same samples.
void FloatToPcm16(std::span<const float> in, int16_t* out, int vector_bits) noexcept;
