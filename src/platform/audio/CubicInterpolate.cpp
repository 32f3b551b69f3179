#include "platform/audio/CubicInterpolate.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

using V8f = float __attribute__((vector_size(32)));
using V4f = float __attribute__((vector_size(16)));
using V4d = double __attribute__((vector_size(32)));
using V4i = int32_t __attribute__((vector_size(16)));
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
// AVX2 and FMA as well, picked at load time; the wrapper below keeps the callers inside
// this file, as some compilers name the clones only for callers beside them.
__attribute__((target_clones("arch=x86-64-v3", "default")))
void Interpolate(const float* src, size_t last_index, float* out, size_t count, double pos, double step,
                 double slide) noexcept {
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

} // namespace

void CubicInterpolate(const float* src, size_t last_index, float* out, size_t count, double pos, double step,
                      double slide) noexcept {
    Interpolate(src, last_index, out, count, pos, step, slide);
}
