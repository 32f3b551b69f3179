#pragma once
#include <complex>
#include <span>
#include <vector>

// Fast Fourier transform of real input: an N/2-point complex radix-2 transform of the
// samples taken in pairs, then split into the N/2 + 1 bins of the real spectrum.
// Not thread-safe; one object per thread.
class RealFft {
public:
    // size: a power of two, at least 4.
    explicit RealFft(size_t size);

    size_t Size() const noexcept { return size_; }
    // in: Size() samples; out: Size() / 2 + 1 bins, X[k] = sum x[n] e^(-2 pi i k n / N).
    void Forward(std::span<const float> in, std::span<std::complex<float>> out) noexcept;

private:
    size_t size_;
    std::vector<std::complex<float>> twiddle_; // e^(-2 pi i k / N), k < N / 2
    std::vector<size_t> bit_reverse_;         // of the N/2-point transform
    std::vector<std::complex<float>> work_;
};
