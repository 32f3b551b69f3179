#include "platform/audio/AudioFormat.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void FloatToPcm16(std::span<const float> in, int16_t* out) noexcept {
    size_t i = 0;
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
