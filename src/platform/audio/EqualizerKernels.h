#pragma once
// The equaliser's vector kernels: its cascade of peaking filters run over a block as a
// wavefront, in an AVX-512 form and two AVX2 forms. The equaliser
// deals its bands into these lane tables and takes their state back. Audio thread;
// nothing throws.
#include <cstddef>

namespace eqkernels {

// Ten bands padded to whole 512-bit vectors.
constexpr int kMaxLanes = 24;

// The bands in lane order, padded with pass-through bands (k = 0). The state
// between blocks, from the transposed direct form's: c0 = -z1 / k, c1 = -z2 / k, so that
// the next two frames give v(0) = x(0) - c0 and v(1) = x(1) - a1 v(0) - c1 in the pole form,
// and the AVX2 form carries c0 and c1 on as they are.
struct PoleBands {
    double k[kMaxLanes], a1[kMaxLanes], a2[kMaxLanes], c0[kMaxLanes], c1[kMaxLanes];
};

// The stereo block p in place through all bands, in 1 to 3 vectors of eight lanes (four
// bands each); the bands' state is read and given back. Only where CpuVectorBits() is 512, and
// frames is at least four times vectors.
__attribute__((target("avx512f,avx512dq,avx512vl,avx2,fma"))) void RunWavefront8(PoleBands& bands, int vectors,
                                                                              float* p, size_t frames) noexcept;

// The stereo block p in place through all bands, in 1 to 5 vectors of four lanes (two bands
// each); the bands' state is read and given back. Only where CpuVectorBits() is at least 256,
// and frames is at least twice vectors.
__attribute__((target("avx2,fma"))) void RunWavefront4(PoleBands& bands, int vectors, float* p,
                                                        size_t frames) noexcept;

} // namespace eqkernels
