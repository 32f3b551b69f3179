#include "platform/audio/AudioFormat.h"

#include "platform/audio/VectorBits.h"

#include <immintrin.h>

#include <algorithm>

namespace {

// Sixteen samples a step, as below.
__attribute__((target("avx512f"))) size_t FloatToPcm16By16(std::span<const float> in, int16_t* out) noexcept {
    const __m512 scale = _mm512_set1_ps(32768.0f);
    const __m512 lowest = _mm512_set1_ps(-32768.0f);
    const __m512 highest = _mm512_set1_ps(32767.0f);
    // The zero-masking forms, as the plain ones draw warnings from the compiler's own header.
    constexpr __mmask16 kAll = 0xFFFF;
    size_t i = 0;
    for (; i + 16 <= in.size(); i += 16) {
        __m512 x = _mm512_maskz_mul_ps(kAll, _mm512_loadu_ps(in.data() + i), scale);
        x = _mm512_maskz_mov_ps(_mm512_cmp_ps_mask(x, x, _CMP_ORD_Q), x); // NaN becomes 0
        x = _mm512_maskz_min_ps(kAll, _mm512_maskz_max_ps(kAll, x, lowest), highest);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm512_maskz_cvtsepi32_epi16(kAll, _mm512_maskz_cvtps_epi32(kAll, x)));
    }
    return i;
}

// Sixteen samples a step in two vectors of eight; the pack works within 128-bit halves, so
// one permute puts its four quarters back in order.
__attribute__((target("avx2"))) size_t FloatToPcm16By8(std::span<const float> in, int16_t* out) noexcept {
    const __m256 scale = _mm256_set1_ps(32768.0f);
    const __m256 lowest = _mm256_set1_ps(-32768.0f);
    const __m256 highest = _mm256_set1_ps(32767.0f);
    auto convert = [&](const float* p) __attribute__((target("avx2"))) {
        __m256 x = _mm256_mul_ps(_mm256_loadu_ps(p), scale);
        x = _mm256_and_ps(x, _mm256_cmp_ps(x, x, _CMP_ORD_Q)); // NaN becomes 0
        x = _mm256_min_ps(_mm256_max_ps(x, lowest), highest);
        return _mm256_cvtps_epi32(x);
    };
    size_t i = 0;
    for (; i + 16 <= in.size(); i += 16) {
        const __m256i packed = _mm256_packs_epi32(convert(in.data() + i), convert(in.data() + i + 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_permute4x64_epi64(packed, 0xD8));
    }
    return i;
}

} // namespace

void FloatToPcm16(std::span<const float> in, int16_t* out) noexcept { FloatToPcm16(in, out, CpuVectorBits()); }

void FloatToPcm16(std::span<const float> in, int16_t* out, int vector_bits) noexcept {
    // Never wider than the CPU has, whatever the caller asks.
    vector_bits = std::min(vector_bits, CpuVectorBits());
    size_t i = vector_bits >= 512 ? FloatToPcm16By16(in, out) : vector_bits >= 256 ? FloatToPcm16By8(in, out) : 0;
#if defined(__SSE2__)
    // The conversion rounds by the current mode, half to even as nearbyint does.
    const __m128 scale = _mm_set1_ps(32768.0f);
    const __m128 lowest = _mm_set1_ps(-32768.0f);
    const __m128 highest = _mm_set1_ps(32767.0f);
    auto convert = [&](const float* p) {
        __m128 x = _mm_mul_ps(_mm_loadu_ps(p), scale);
        x = _mm_and_ps(x, _mm_cmpord_ps(x, x)); // NaN becomes 0
        x = _mm_min_ps(_mm_max_ps(x, lowest), highest);
        return _mm_cvtps_epi32(x);
    };
    for (; i + 8 <= in.size(); i += 8) {
        const __m128i packed = _mm_packs_epi32(convert(in.data() + i), convert(in.data() + i + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packed);
    }
#endif
    for (; i < in.size(); ++i)
        out[i] = FloatToPcm16(in[i]);
}
