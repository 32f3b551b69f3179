#pragma once
#include <cstddef>

// Renders count interleaved stereo frames of a 4-point cubic (Catmull-Rom) curve through
// the interleaved stereo frames at src. Output k is read at position
//   p(k) = pos + k * (step + slide * (k - 1) / 2)
// in frames of src (up to rounding), so the step grows by slide per output frame.
// Reading at p uses frames floor(p) - 1 .. floor(p) + 2; the caller keeps
// 1 <= p < last_index + 1, and src holds frames up to last_index + 2 (a position a
// rounding past the bound is read from last_index, so it stays inside). At a whole
// position the output is that frame exactly. Runs in vectors of at most vector_bits (512,
// 256 or 0) and at most what CpuVectorBits gives; the outputs of the widths differ in their
// last bits.
void CubicInterpolate(const float* src, size_t last_index, float* out, size_t count, double pos, double step,
                      double slide, int vector_bits) noexcept;

// The position CubicInterpolate uses for output k.
inline double CubicPosition(size_t k, double pos, double step, double slide) noexcept {
    const double kk = double(k);
    return pos + kk * (step + 0.5 * slide * (kk - 1));
}
