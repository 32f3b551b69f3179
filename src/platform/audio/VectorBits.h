#pragma once

// The widest vectors the audio kernels may use on this CPU, in bits: 512 (AVX-512 F, DQ and
// VL, with FMA), 256 (AVX2 with FMA) or 0, where they run a frame at a time. Any thread.
int CpuVectorBits() noexcept;
