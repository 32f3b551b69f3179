#include "platform/audio/CubicInterpolate.h"

#include "platform/audio/VectorBits.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

using V8f = float __attribute__((vector_size(32)));
using V4f = float __attribute__((vector_size(16)));
using V4d = double __attribute__((vector_size(32)));
using V4i = int32_t __attribute__((vector_size(16)));
using V8i = int32_t __attribute__((vector_size(32)));
// One lane per stereo frame, moved as a 64-bit unit by the transposes.
using V4q = int64_t __attribute__((vector_size(32)));

// Catmull-Rom through xm1, x0, x1, x2 at t in [0, 1); t = 0 gives x0 exactly.
inline float CatmullRom(float xm1, float x0, float x1, float x2, float t) noexcept {
    const float a = 0.5f * (x1 - xm1);
    const float b = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
    const float c = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
    return x0 + t * (a + t * (b + t * c));
}

// Four output frames at a time: each needs the four input frames around its position,
// which lie side by side (8 floats); a 4x4 transpose of those frames gives the four
// taps of all four outputs as vectors, and the result comes out interleaved. Built for
// any CPU, and for AVX2 below to finish what its own form leaves at the input's end.
[[gnu::always_inline]] inline void InterpolateBy4(const float* src, size_t last_index, float* out, size_t count,
                                                  double pos, double step, double slide) noexcept {
    const V4i last = V4i{} + int32_t(last_index);
    // Positions and steps of four outputs, each carried on by the four steps after it.
    V4d p, s;
    for (int j = 0; j < 4; ++j) {
        p[j] = CubicPosition(size_t(j), pos, step, slide);
        s[j] = step + slide * j;
    }
    size_t k = 0;
    for (; k + 4 <= count; k += 4, p += 4 * s + 6 * slide, s += 4 * slide) {
        V4i i = __builtin_convertvector(p, V4i);
        i = i > last ? last : i;
        const V4f t4 = __builtin_convertvector(p - __builtin_convertvector(i, V4d), V4f);
        const V8f t = __builtin_shufflevector(t4, t4, 0, 0, 1, 1, 2, 2, 3, 3);
        // The four frames around each position, as they lie in memory.
        V4q y0, y1, y2, y3;
        std::memcpy(&y0, src + 2 * (i[0] - 1), sizeof y0);
        std::memcpy(&y1, src + 2 * (i[1] - 1), sizeof y1);
        std::memcpy(&y2, src + 2 * (i[2] - 1), sizeof y2);
        std::memcpy(&y3, src + 2 * (i[3] - 1), sizeof y3);
        const V4q lo01 = __builtin_shufflevector(y0, y1, 0, 4, 2, 6);
        const V4q hi01 = __builtin_shufflevector(y0, y1, 1, 5, 3, 7);
        const V4q lo23 = __builtin_shufflevector(y2, y3, 0, 4, 2, 6);
        const V4q hi23 = __builtin_shufflevector(y2, y3, 1, 5, 3, 7);
        const V8f xm1 = V8f(__builtin_shufflevector(lo01, lo23, 0, 1, 4, 5));
        const V8f x1 = V8f(__builtin_shufflevector(lo01, lo23, 2, 3, 6, 7));
        const V8f x0 = V8f(__builtin_shufflevector(hi01, hi23, 0, 1, 4, 5));
        const V8f x2 = V8f(__builtin_shufflevector(hi01, hi23, 2, 3, 6, 7));
        const V8f a = 0.5f * (x1 - xm1);
        const V8f b = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
        const V8f c = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
        const V8f v = x0 + t * (a + t * (b + t * c));
        std::memcpy(out + 2 * k, &v, sizeof v);
    }
    for (; k < count; ++k) {
        const double at = CubicPosition(k, pos, step, slide);
        const int32_t i = std::min(int32_t(at), int32_t(last_index));
        const float t = float(at - double(i));
        const float* x = src + 2 * (i - 1);
        for (size_t c = 0; c < 2; ++c)
            out[2 * k + c] = CatmullRom(x[c], x[2 + c], x[4 + c], x[6 + c], t);
    }
}

VELORAND_AVX2_BEGIN

// Four outputs in AVX2 from the four frames around each, which start at w0..w3; t holds
// each output's fraction twice, for left and right. Each output's frames are two 128-bit
// halves; the halves of outputs 0 and 2 share one vector, those of 1 and 3 another, so one
// in-lane unpack per tap gives that tap of all four outputs in order, and the curve's terms
// come from shared differences as in the AVX-512 form.
[[gnu::always_inline]] inline void CurveBy4Avx2(const float* w0, const float* w1, const float* w2, const float* w3,
                                                __m256 t, float* out) noexcept {
    const __m256d lo02 = _mm256_castps_pd(_mm256_loadu2_m128(w2, w0));
    const __m256d lo13 = _mm256_castps_pd(_mm256_loadu2_m128(w3, w1));
    const __m256d hi02 = _mm256_castps_pd(_mm256_loadu2_m128(w2 + 4, w0 + 4));
    const __m256d hi13 = _mm256_castps_pd(_mm256_loadu2_m128(w3 + 4, w1 + 4));
    const __m256 xm1 = _mm256_castpd_ps(_mm256_unpacklo_pd(lo02, lo13));
    const __m256 x0 = _mm256_castpd_ps(_mm256_unpackhi_pd(lo02, lo13));
    const __m256 x1 = _mm256_castpd_ps(_mm256_unpacklo_pd(hi02, hi13));
    const __m256 x2 = _mm256_castpd_ps(_mm256_unpackhi_pd(hi02, hi13));
    const __m256 a2 = _mm256_sub_ps(x1, xm1), d0 = _mm256_sub_ps(x0, x1), d2 = _mm256_sub_ps(x2, xm1);
    const __m256 c2 = _mm256_fmadd_ps(_mm256_set1_ps(3.0f), d0, d2);
    const __m256 minus_b2 = _mm256_fmadd_ps(_mm256_set1_ps(5.0f), d0, _mm256_add_ps(d2, a2));
    const __m256 cubic = _mm256_fmadd_ps(t, _mm256_fmsub_ps(t, c2, minus_b2), a2);
    _mm256_storeu_ps(out, _mm256_fmadd_ps(_mm256_mul_ps(_mm256_set1_ps(0.5f), t), cubic, x0));
}

// Four output frames at a time in AVX2 while the step slides, the positions in doubles.
// Returns the frames done: it stops where the next four would need the clamp at the
// input's end.
size_t SlidingBy4Avx2(const float* src, size_t last_index, float* out, size_t count, double pos, double step,
                      double slide) noexcept {
    alignas(32) double positions[4], steps[4];
    for (int j = 0; j < 4; ++j) {
        positions[j] = CubicPosition(size_t(j), pos, step, slide);
        steps[j] = step + slide * j;
    }
    __m256d p = _mm256_load_pd(positions), s = _mm256_load_pd(steps);
    const __m256d four = _mm256_set1_pd(4), carry = _mm256_set1_pd(6 * slide), s_carry = _mm256_set1_pd(4 * slide);
    const __m256i pairs = _mm256_set_epi32(3, 3, 2, 2, 1, 1, 0, 0);
    const int32_t last = int32_t(last_index);
    size_t k = 0;
    for (; k + 4 <= count; k += 4) {
        const __m128i i = _mm256_cvttpd_epi32(p);
        alignas(16) int32_t at[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), i);
        if (at[3] > last)
            break;
        const __m128 t4 = _mm256_cvtpd_ps(_mm256_sub_pd(p, _mm256_cvtepi32_pd(i)));
        const __m256 t = _mm256_permutevar8x32_ps(_mm256_castps128_ps256(t4), pairs);
        CurveBy4Avx2(src + 2 * (at[0] - 1), src + 2 * (at[1] - 1), src + 2 * (at[2] - 1), src + 2 * (at[3] - 1), t,
                     out + 2 * k);
        p = _mm256_add_pd(p, _mm256_fmadd_pd(four, s, carry));
        s = _mm256_add_pd(s, s_carry);
    }
    return k;
}

// Four output frames at a time in AVX2 at a steady step. The positions are 32.32 fixed
// point: each index is a shift of a general register and each fraction a vector lane that
// wraps by itself, since moving indices out of vector registers took longer than all the
// curve's arithmetic. The positions start again from pos every kRestart outputs, so the
// step's rounding (at most 2^-33 frames an output) adds up to about 1e-7 frames at most.
// Returns the frames done: it stops where the next four would need the clamp at the
// input's end.
size_t SteadyBy4Avx2(const float* src, size_t last_index, float* out, size_t count, double pos,
                     double step) noexcept {
    constexpr double kFrame = 4294967296.0; // one frame in fixed point
    constexpr size_t kRestart = 1024;
    const uint64_t d = uint64_t(std::llround(step * kFrame));
    const uint32_t fd = uint32_t(d);
    const __m256i frac_carry = _mm256_set1_epi32(int32_t(4 * fd));
    // Fractions to t in [0, 1): their top 24 bits convert exactly.
    const __m256 frac_unit = _mm256_set1_ps(1.0f / 16777216.0f);
    size_t k = 0;
    while (k + 4 <= count) {
        uint64_t q = uint64_t(std::llround(CubicPosition(k, pos, step, 0) * kFrame));
        const uint32_t f = uint32_t(q);
        __m256i frac = _mm256_setr_epi32(int32_t(f), int32_t(f), int32_t(f + fd), int32_t(f + fd), int32_t(f + 2 * fd),
                                         int32_t(f + 2 * fd), int32_t(f + 3 * fd), int32_t(f + 3 * fd));
        for (const size_t restart = std::min(count, k + kRestart); k + 4 <= restart; k += 4) {
            const size_t i3 = size_t((q + 3 * d) >> 32);
            if (i3 > last_index)
                return k;
            const __m256 t = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(frac, 8)), frac_unit);
            CurveBy4Avx2(src + 2 * (size_t(q >> 32) - 1), src + 2 * (size_t((q + d) >> 32) - 1),
                         src + 2 * (size_t((q + 2 * d) >> 32) - 1), src + 2 * (i3 - 1), t, out + 2 * k);
            q += 4 * d;
            frac = _mm256_add_epi32(frac, frac_carry);
        }
    }
    return k;
}

void InterpolateAvx2(const float* src, size_t last_index, float* out, size_t count, double pos, double step,
                     double slide) noexcept {
    const size_t done = slide == 0 ? SteadyBy4Avx2(src, last_index, out, count, pos, step)
                                   : SlidingBy4Avx2(src, last_index, out, count, pos, step, slide);
    if (done < count)
        InterpolateBy4(src, last_index, out + 2 * done, count - done, CubicPosition(done, pos, step, slide),
                       step + slide * double(done), slide);
}

VELORAND_AVX2_END

void InterpolatePlain(const float* src, size_t last_index, float* out, size_t count, double pos, double step,
                      double slide) noexcept {
    InterpolateBy4(src, last_index, out, count, pos, step, slide);
}

VELORAND_AVX512_BEGIN

// Eight output frames at a time. At a step of at most 1.5 the four frames of each output
// lie within 16 input frames of the first output's: one two-table permute per tap picks
// every output's frame out of two loads, left and right already side by side as they go
// out, and the taps after the first come from the same picks one frame further on.
// Returns the frames done: it stops where the next eight would read past the input or
// spread wider.
size_t InterpolateBy8(const float* src, size_t last_index, float* out, size_t count, double pos, double step,
                      double slide) noexcept {
    alignas(64) double positions[8], steps[8];
    for (int j = 0; j < 8; ++j) {
        positions[j] = CubicPosition(size_t(j), pos, step, slide);
        steps[j] = step + slide * j;
    }
    __m512d p = _mm512_load_pd(positions), s = _mm512_load_pd(steps);
    const __m512d eight = _mm512_set1_pd(8), carry = _mm512_set1_pd(28 * slide), s_carry = _mm512_set1_pd(8 * slide);
    // Lanes 2k and 2k + 1 take output k's frames; the channel adds 0 or 1.
    const __m512i channel = _mm512_set_epi32(1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0);
    const __m512 half = _mm512_set1_ps(0.5f), three = _mm512_set1_ps(3.0f), five = _mm512_set1_ps(5.0f);
    size_t k = 0;
    for (; k + 8 <= count; k += 8) {
        const __m256i i = _mm512_maskz_cvttpd_epi32(0xFF, p);
        const int32_t first = _mm256_cvtsi256_si32(i);
        // The loads reach frame first + 17, and every output's taps lie within them; the
        // positions then stay below last_index, so none needs the clamp of the others.
        if (first + 17 > int32_t(last_index) + 2 || _mm256_extract_epi32(i, 7) - first > 12)
            break;
        const V8f t8 = _mm512_maskz_cvtpd_ps(0xFF, _mm512_sub_pd(p, _mm512_maskz_cvtepi32_pd(0xFF, i)));
        const V8i from_first8 = V8i(_mm256_sub_epi32(i, _mm256_set1_epi32(first)));
        const __m512 t = __builtin_shufflevector(t8, t8, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7);
        const __m512i from_first = __m512i(
            __builtin_shufflevector(from_first8, from_first8, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7));
        const __m512i at = _mm512_add_epi32(_mm512_add_epi32(from_first, from_first), channel);
        const float* w = src + 2 * (first - 1);
        const __m512 xm1 = _mm512_permutex2var_ps(_mm512_loadu_ps(w), at, _mm512_loadu_ps(w + 16));
        const __m512 x0 = _mm512_permutex2var_ps(_mm512_loadu_ps(w + 2), at, _mm512_loadu_ps(w + 18));
        const __m512 x1 = _mm512_permutex2var_ps(_mm512_loadu_ps(w + 4), at, _mm512_loadu_ps(w + 20));
        const __m512 x2 = _mm512_permutex2var_ps(_mm512_loadu_ps(w + 6), at, _mm512_loadu_ps(w + 22));
        // CatmullRom above with its terms doubled, from shared differences:
        // 2a = x1 - xm1, -2b = (x2 - xm1) + 2a + 5 (x0 - x1), 2c = (x2 - xm1) + 3 (x0 - x1).
        const __m512 a2 = _mm512_sub_ps(x1, xm1), d0 = _mm512_sub_ps(x0, x1), d2 = _mm512_sub_ps(x2, xm1);
        const __m512 c2 = _mm512_fmadd_ps(three, d0, d2);
        const __m512 minus_b2 = _mm512_fmadd_ps(five, d0, _mm512_add_ps(d2, a2));
        const __m512 cubic = _mm512_fmadd_ps(t, _mm512_fmsub_ps(t, c2, minus_b2), a2);
        _mm512_storeu_ps(out + 2 * k, _mm512_fmadd_ps(_mm512_mul_ps(half, t), cubic, x0));
        p = _mm512_add_pd(p, _mm512_fmadd_pd(eight, s, carry));
        s = _mm512_add_pd(s, s_carry);
    }
    return k;
}

VELORAND_AVX512_END

} // namespace

void CubicInterpolate(const float* src, size_t last_index, float* out, size_t count, double pos, double step,
                      double slide, int vector_bits) noexcept {
    vector_bits = std::min(vector_bits, CpuVectorBits());
    const size_t done = vector_bits >= 512 ? InterpolateBy8(src, last_index, out, count, pos, step, slide) : 0;
    if (done == count)
        return;
    const double at = CubicPosition(done, pos, step, slide), step_at = step + slide * double(done);
    if (vector_bits >= 256)
        InterpolateAvx2(src, last_index, out + 2 * done, count - done, at, step_at, slide);
    else
        InterpolatePlain(src, last_index, out + 2 * done, count - done, at, step_at, slide);
}
