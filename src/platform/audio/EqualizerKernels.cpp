#include "platform/audio/EqualizerKernels.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace eqkernels {
namespace {

// The wavefront. The bands of a cascade each wait on the one before, so run frame by frame
// they queue behind each other's multiply-adds. Here band b works on frame t - 3b at step t:
// the bands of one step are independent and sit side by side in the lanes of vectors, left
// and right of a band in neighbouring lanes. Band b takes band b-1's output of the step
// before, two frames ahead of its use, so the recursions of neighbouring bands overlap. The
// bands are dealt to the vectors in turn (band b in vector b % V), so a band's input comes
// from the same lanes of the vector before, and only the first vector's needs a shuffle. In
// the first and last steps of a block, where some bands have no frame, those bands' lanes
// run on without effect; a block gives the serial cascade, frame for frame, without added
// latency.
constexpr int kSkew = 3;

// Vectors of W doubles, W/2 bands each.
template <int W> struct LaneTypes;
template <> struct LaneTypes<4> {
    using Lanes = double __attribute__((vector_size(32)));
    using Mask = long long __attribute__((vector_size(32)));
};
template <> struct LaneTypes<8> {
    using Lanes = double __attribute__((vector_size(64)));
    using Mask = long long __attribute__((vector_size(64)));
};

// Vectors go by reference only: by value, their passing would differ between the builds.
template <class L> [[gnu::always_inline]] inline void Load(L& v, const double* p) noexcept {
    std::memcpy(&v, p, sizeof v);
}

template <class L> [[gnu::always_inline]] inline void Store(double* p, const L& v) noexcept {
    std::memcpy(p, &v, sizeof v);
}

template <class L, class M> [[gnu::always_inline]] inline void Pick(L& to, const M& where, const L& from) noexcept {
    to = L((M(from) & where) | (M(to) & ~where));
}

// Lanes 0 and 1 from a, the rest from b's lanes 0, 1...
template <class L, size_t... I>
[[gnu::always_inline]] inline void ShiftIn(L& to, const L& a, const L& b, std::index_sequence<I...>) noexcept {
    to = __builtin_shufflevector(a, b, 0, 1, int(sizeof(L) / sizeof(double) + I)...);
}

template <int W, int V> struct Wavefront {
    using Lanes = typename LaneTypes<W>::Lanes;
    using Mask = typename LaneTypes<W>::Mask;
    // Steps from a frame's entry into the first band to its exit from the last.
    static constexpr ptrdiff_t kDelay = kSkew * (W / 2 * V - 1);

    // Each band's biquad in the direct form, with its terms gathered ahead:
    //   y(n) = q(n-1) - a1 y(n-1),  q(n) = r(n) - a2 y(n-1),
    //   r(n) = b0 x(n+1) + s(n),    s(n) = b1 x(n) + b2 x(n-1),
    // so each feedback is one multiply-add away from the output, and the input enters two
    // steps before the output it makes.
    Lanes b0[V], b1[V], b2[V], a1[V], a2[V];
    // At the step for frame n: y(n-1), q(n-1), r(n), s(n), x(n+1) and b2 x(n).
    Lanes y[V], q[V], r[V], s[V], x[V], b2x[V];
    // The transposed direct form's state: on entry, and as each band leaves the block.
    Lanes z1[V], z2[V];
    // The step at which the band of each lane takes its first frame.
    Lanes first_step[V];

    [[gnu::always_inline]] explicit Wavefront(const LaneBands& bands) noexcept {
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) {
            Load(b0[v], bands.b0 + W * v);
            Load(b1[v], bands.b1 + W * v);
            Load(b2[v], bands.b2 + W * v);
            Load(a1[v], bands.a1 + W * v);
            Load(a2[v], bands.a2 + W * v);
            Load(z1[v], bands.z1 + W * v);
            Load(z2[v], bands.z2 + W * v);
            y[v] = q[v] = r[v] = s[v] = x[v] = b2x[v] = Lanes{};
            for (int i = 0; i < W; ++i)
                first_step[v][i] = double(kSkew * (i / 2 * V + v));
        }
    }

    [[gnu::always_inline]] void Save(LaneBands& bands) const noexcept {
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) {
            Store(bands.z1 + W * v, z1[v]);
            Store(bands.z2 + W * v, z2[v]);
        }
    }

    // One step, given the first band's frame two ahead. Edge: a band about to take its
    // first frame starts from the transposed state, and one taking its last gives it back.
    template <bool kEdge>
    [[gnu::always_inline]] void Step(double left, double right, double t, double frames) noexcept {
        const Lanes in{left, right};
        Lanes next[V];
        ShiftIn(next[0], in, y[V - 1], std::make_index_sequence<W - 2>{});
#pragma GCC unroll 8
        for (int v = 1; v < V; ++v)
            next[v] = y[v - 1];
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) {
            Lanes y_new = q[v] - a1[v] * y[v];
            Lanes q_new = r[v] - a2[v] * y[v];
            Lanes s_new = b1[v] * x[v] + b2x[v];
            if constexpr (kEdge) {
                // The frame of the block each lane is at.
                const Lanes frame = (Lanes{} + t) - first_step[v];
                const Mask starts = Mask(frame == -1);
                const Mask leaves = Mask(frame == Lanes{} + (frames - 1));
                Pick(z1[v], leaves, Lanes(s[v] - a2[v] * y[v] - a1[v] * y_new));
                Pick(z2[v], leaves, Lanes(b2x[v] - a2[v] * y_new));
                Pick(y_new, starts, Lanes{});
                Pick(q_new, starts, Lanes(b0[v] * x[v] + z1[v]));
                Pick(s_new, starts, Lanes(b1[v] * x[v] + z2[v]));
            }
            y[v] = y_new;
            q[v] = q_new;
            r[v] = b0[v] * next[v] + s_new;
            s[v] = s_new;
            b2x[v] = b2[v] * x[v];
            x[v] = next[v];
        }
    }

    [[gnu::always_inline]] void Put(float* frame) const noexcept {
        frame[0] = float(y[V - 1][W - 2]);
        frame[1] = float(y[V - 1][W - 1]);
    }

    // The block in place: step t reads frame t + 2 and writes frame t - kDelay.
    [[gnu::always_inline]] void Run(float* p, size_t frame_count) noexcept {
        const ptrdiff_t frames = ptrdiff_t(frame_count);
        const double n = double(frames);
        ptrdiff_t t = -2;
        for (; t < std::min(kDelay, frames - 2); ++t)
            Step<true>(p[2 * t + 4], p[2 * t + 5], double(t), n);
        for (; t < frames - 2; ++t) {
            Step<false>(p[2 * t + 4], p[2 * t + 5], 0, 0);
            Put(p + 2 * (t - kDelay));
        }
        for (; t < frames + kDelay; ++t) {
            if (t + 2 < frames)
                Step<true>(p[2 * t + 4], p[2 * t + 5], double(t), n);
            else
                Step<true>(0, 0, double(t), n);
            if (t >= kDelay)
                Put(p + 2 * (t - kDelay));
        }
    }
};

template <int W, int V> [[gnu::always_inline]] inline void RunVectors(LaneBands& bands, float* p, size_t frames) noexcept {
    Wavefront<W, V> w(bands);
    w.Run(p, frames);
    w.Save(bands);
}

// The same cascade for AVX2, whose sixteen registers cannot hold the state of the above for
// more than a few bands. A peaking filter has b1 = a1 and b0 - 1 = a2 - b2 = k, so it is the
// input plus k times the input's two-frame difference through the poles alone:
//   y(n) = x(n) + k v(n),  v(n) = x(n) - x(n-2) - a1 v(n-1) - a2 v(n-2),
// three multiply-adds a frame in place of five. The bands run in passes of at most two
// vectors over the block, each pass a wavefront of its own; band b of a pass works on frame
// t - 4b at step t, the wider skew leaving the recursions to bound the pace.
constexpr int kPoleSkew = 4;

template <int V> struct PoleWavefront {
    static constexpr int W = 4;
    using Lanes = LaneTypes<4>::Lanes;
    using Mask = LaneTypes<4>::Mask;
    // Steps from a frame's entry into the first band to its exit from the last.
    static constexpr ptrdiff_t kDelay = kPoleSkew * (W / 2 * V - 1);
    // Frames a band's input comes ahead of its output.
    static constexpr ptrdiff_t kAhead = kPoleSkew - 1;

    Lanes k[V], a1[V], a2[V];
    // At the step for frame n: v(n-1), p(n-1) = x(n) - x(n-2) - a2 v(n-2), x(n-1) to x(n+2)
    // and the band's output y(n-1), so each feedback is one multiply-add away from its use.
    // The unrolled loops below keep these in registers at -O2 as well.
    Lanes v[V], p[V], xm1[V], x0[V], x1[V], x2[V], y[V];
    // The state on entry, and as each band leaves the block.
    Lanes c0[V], c1[V];
    // The step at which the band of each lane takes its first frame.
    Lanes first_step[V];

    [[gnu::always_inline]] explicit PoleWavefront(const PoleBands& bands) noexcept {
#pragma GCC unroll 2
        for (int i = 0; i < V; ++i) {
            Load(k[i], bands.k + W * i);
            Load(a1[i], bands.a1 + W * i);
            Load(a2[i], bands.a2 + W * i);
            Load(c0[i], bands.c0 + W * i);
            Load(c1[i], bands.c1 + W * i);
            v[i] = p[i] = xm1[i] = x0[i] = x1[i] = x2[i] = y[i] = Lanes{};
            for (int j = 0; j < W; ++j)
                first_step[i][j] = double(kPoleSkew * (j / 2 * V + i));
        }
    }

    [[gnu::always_inline]] void Save(PoleBands& bands) const noexcept {
#pragma GCC unroll 2
        for (int i = 0; i < V; ++i) {
            Store(bands.c0 + W * i, c0[i]);
            Store(bands.c1 + W * i, c1[i]);
        }
    }

    // One step, given the first band's frame kAhead ahead. Edge: a band about to take its
    // first frame starts from the given state, and one taking its last gives it back.
    template <bool kEdge>
    [[gnu::always_inline]] void Step(double left, double right, double t, double frames) noexcept {
        const Lanes in{left, right};
        Lanes next[V];
        ShiftIn(next[0], in, y[V - 1], std::make_index_sequence<W - 2>{});
#pragma GCC unroll 2
        for (int i = 1; i < V; ++i)
            next[i] = y[i - 1];
#pragma GCC unroll 2
        for (int i = 0; i < V; ++i) {
            Lanes v_new = p[i] - a1[i] * v[i];
            Lanes p_new = (x1[i] - xm1[i]) - a2[i] * v[i];
            Lanes xm1_new = x0[i];
            y[i] = x0[i] + k[i] * v_new;
            if constexpr (kEdge) {
                // The frame of the block each lane is at.
                const Lanes frame = (Lanes{} + t) - first_step[i];
                const Mask starts = Mask(frame == -1);
                const Mask leaves = Mask(frame == Lanes{} + (frames - 1));
                Pick(c0[i], leaves, Lanes(xm1[i] + a2[i] * v[i] + a1[i] * v_new));
                Pick(c1[i], leaves, Lanes(x0[i] + a2[i] * v_new));
                Pick(v_new, starts, Lanes{});
                Pick(p_new, starts, Lanes(x1[i] - c0[i]));
                Pick(xm1_new, starts, c1[i]);
            }
            v[i] = v_new;
            p[i] = p_new;
            xm1[i] = xm1_new;
            x0[i] = x1[i];
            x1[i] = x2[i];
            x2[i] = next[i];
        }
    }

    template <class Out> [[gnu::always_inline]] void Put(Out* frame) const noexcept {
        frame[0] = Out(y[V - 1][W - 2]);
        frame[1] = Out(y[V - 1][W - 1]);
    }

    // The block: step t reads frame t + kAhead of in and writes frame t - kDelay of out,
    // which may be the same buffer.
    template <class In, class Out> [[gnu::always_inline]] void Run(const In* in, Out* out, size_t frame_count) noexcept {
        const ptrdiff_t frames = ptrdiff_t(frame_count);
        const double n = double(frames);
        ptrdiff_t t = -kAhead;
        for (; t < std::min(kDelay, frames - kAhead); ++t)
            Step<true>(double(in[2 * (t + kAhead)]), double(in[2 * (t + kAhead) + 1]), double(t), n);
        // Four steps at a time: the inputs x(n-1) to x(n+2) move between registers less.
#pragma GCC unroll 4
        for (; t < frames - kAhead; ++t) {
            Step<false>(double(in[2 * (t + kAhead)]), double(in[2 * (t + kAhead) + 1]), 0, 0);
            Put(out + 2 * (t - kDelay));
        }
        for (; t < frames + kDelay; ++t) {
            if (t + kAhead < frames)
                Step<true>(double(in[2 * (t + kAhead)]), double(in[2 * (t + kAhead) + 1]), double(t), n);
            else
                Step<true>(0, 0, double(t), n);
            if (t >= kDelay)
                Put(out + 2 * (t - kDelay));
        }
    }
};

template <int V, class In, class Out>
[[gnu::always_inline]] inline void RunPoleVectors(PoleBands& bands, const In* in, Out* out, size_t frames) noexcept {
    PoleWavefront<V> w(bands);
    w.Run(in, out, frames);
    w.Save(bands);
}

// One pass; out may be in.
template <class In, class Out>
[[gnu::always_inline]] inline void RunPoles(PoleBands& bands, int vectors, const In* in, Out* out,
                                            size_t frames) noexcept {
    if (vectors == 1)
        RunPoleVectors<1>(bands, in, out, frames);
    else
        RunPoleVectors<2>(bands, in, out, frames);
}

} // namespace

__attribute__((target("avx512f,avx512dq,avx512vl,avx2,fma"))) void RunWavefront8(LaneBands& bands, int vectors, float* p,
                                                                              size_t frames) noexcept {
    switch (vectors) {
    case 1: RunVectors<8, 1>(bands, p, frames); break;
    case 2: RunVectors<8, 2>(bands, p, frames); break;
    default: RunVectors<8, 3>(bands, p, frames); break;
    }
}

__attribute__((target("avx2,fma"))) void RunWavefront4(PoleBands& bands, int vectors, const float* in, float* out,
                                                        size_t frames) noexcept {
    RunPoles(bands, vectors, in, out, frames);
}

__attribute__((target("avx2,fma"))) void RunWavefront4(PoleBands& bands, int vectors, const float* in, double* out,
                                                        size_t frames) noexcept {
    RunPoles(bands, vectors, in, out, frames);
}

__attribute__((target("avx2,fma"))) void RunWavefront4(PoleBands& bands, int vectors, const double* in, double* out,
                                                        size_t frames) noexcept {
    RunPoles(bands, vectors, in, out, frames);
}

__attribute__((target("avx2,fma"))) void RunWavefront4(PoleBands& bands, int vectors, const double* in, float* out,
                                                        size_t frames) noexcept {
    RunPoles(bands, vectors, in, out, frames);
}

int LaneWidth() noexcept {
    static const int width = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                                     __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("fma")
                                 ? 8
                             : __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") ? 4
                                                                                               : 0;
    return width;
}

} // namespace eqkernels
