#pragma once

// The widest vectors the audio kernels may use on this CPU, in bits: 512 (AVX-512 F, DQ and
// VL, with FMA), 256 (AVX2 with FMA) or 0, where they run a frame at a time. Any thread.
int CpuVectorBits() noexcept;

// The functions between these two are built for the 512-bit vectors CpuVectorBits names;
// they are called only where it gives 512.
#if defined(__clang__)
#define VELORAND_AVX512_BEGIN                                                                                        \
    _Pragma("clang attribute push(__attribute__((target(\"avx512f,avx512dq,avx512vl,avx2,fma\"))), apply_to = function)")
#define VELORAND_AVX512_END _Pragma("clang attribute pop")
#else
#define VELORAND_AVX512_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx512f,avx512dq,avx512vl,avx2,fma\")")
#define VELORAND_AVX512_END _Pragma("GCC pop_options")
#endif

// The same for the 256-bit vectors: called only where CpuVectorBits gives at least 256.
#if defined(__clang__)
#define VELORAND_AVX2_BEGIN _Pragma("clang attribute push(__attribute__((target(\"avx2,fma\"))), apply_to = function)")
#define VELORAND_AVX2_END _Pragma("clang attribute pop")
#else
#define VELORAND_AVX2_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2,fma\")")
#define VELORAND_AVX2_END _Pragma("GCC pop_options")
#endif
