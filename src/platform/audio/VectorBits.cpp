#include "platform/audio/VectorBits.h"

int CpuVectorBits() noexcept {
    static const int bits = [] {
        // A stage may be built before the runtime has looked at the CPU (a static object).
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
            __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("fma"))
            return 512;
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") ? 256 : 0;
    }();
    return bits;
}
