#include "platform/audio/VectorBits.h"

int CpuVectorBits() noexcept {
    static const int bits = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                                    __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("fma")
                                ? 512
                            : __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") ? 256
                                                                                              : 0;
    return bits;
}
