/*
 * Turns a block of real samples into its complex spectrum. The constructor prepares the twiddle
 * and bit-reversal tables for one fixed size, and each transform then reads them without changing
 * them. The transform overwrites its work buffer from the start, so nothing carries over between
 * calls.
 */
#include "platform/audio/RealFft.h"

#include <cassert>
#include <cmath>
#include <numbers>
#include <utility>

RealFft::RealFft(size_t size) : size_(size), twiddle_(size / 2), bit_reverse_(size / 2), work_(size / 2) {
    assert(size >= 4 && (size & (size - 1)) == 0);
    for (size_t k = 0; k < size / 2; ++k)
        twiddle_[k] = std::polar(1.0f, float(-2 * std::numbers::pi * double(k) / double(size)));
    const size_t half = size / 2;
    int bits = 0;
    while ((size_t(1) << bits) < half)
        ++bits;
    // Mirrors the low bits of each index: with size 16, half is 8 and bits is 3, so 1 (001) maps
    // to 4 (100).
    for (size_t i = 0; i < half; ++i) {
        size_t r = 0;
        for (int b = 0; b < bits; ++b)
            r |= ((i >> b) & 1) << (bits - 1 - b);
        bit_reverse_[i] = r;
    }
}

void RealFft::Forward(std::span<const float> in, std::span<std::complex<float>> out) noexcept {
    assert(in.size() == size_ && out.size() == size_ / 2 + 1);
    const size_t half = size_ / 2;
    for (size_t i = 0; i < half; ++i)
        work_[bit_reverse_[i]] = {in[2 * i], in[2 * i + 1]};
    // Iterative radix-2 butterflies; the N/2-point twiddles are every second N-point one.
    for (size_t len = 2; len <= half; len *= 2) {
        // A butterfly of length len needs e^(-2 pi i j / len), which is entry j * size_ / len of
        // the table.
        const size_t stride = size_ / len;
        for (size_t start = 0; start < half; start += len) {
            for (size_t j = 0; j < len / 2; ++j) {
                const std::complex<float> t = twiddle_[j * stride] * work_[start + j + len / 2];
                const std::complex<float> u = work_[start + j];
                work_[start + j] = u + t;
                work_[start + j + len / 2] = u - t;
            }
        }
    }
    // Split: X[k] = (Z[k] + conj Z[N/2-k]) / 2 - i W^k (Z[k] - conj Z[N/2-k]) / 2.
    out[0] = {work_[0].real() + work_[0].imag(), 0};
    // Bins 0 and N/2 both come from Z[0], whose parts are the sums of the even and the odd
    // samples.
    out[half] = {work_[0].real() - work_[0].imag(), 0};
    for (size_t k = 1; k < half; ++k) {
        const std::complex<float> z = work_[k];
        const std::complex<float> zc = std::conj(work_[half - k]);
        const std::complex<float> even = (z + zc) * 0.5f;
        const std::complex<float> odd = (z - zc) * std::complex<float>(0, -0.5f);
        out[k] = even + twiddle_[k] * odd;
    }
}
