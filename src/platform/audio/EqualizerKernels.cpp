#include "platform/audio/EqualizerKernels.h"

#include "platform/audio/VectorBits.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace eqkernels {
namespace {

// A peaking filter has b1 = a1 and b0 - 1 = a2 - b2 = k, so it is the input plus k times the
// input's two-frame difference through the poles alone:
//   y(n) = x(n) + k v(n),  v(n) = x(n) - x(n-2) - a1 v(n-1) - a2 v(n-2),
// three multiply-adds a frame in place of five.
//
// The bands of a cascade each wait on the one before, so run frame by frame they queue
// behind each other's multiply-adds. Both forms below run them as a wavefront: band b works
// on a frame some steps behind band b-1's, so the bands of one step are independent and sit
// side by side in the lanes of vectors, left and right of a band in neighbouring lanes, and
// the recursions bound the pace. The bands are dealt to the vectors in turn (band b in vector
// b % V), so a band's input comes from the same lanes of the vector before, and only the
// first vector's needs a shuffle. In the first and last steps of a block, where some bands
// have no frame, those bands' lanes run on without effect; a block gives the serial cascade,
// frame for frame, without added latency.

VELORAND_AVX2_BEGIN

// The AVX2 form for one or two vectors, whose registers hold the queues of the pole form:
// band b works on frame t - 4b at step t and takes band b-1's output of the step before, so
// each band's input comes three frames ahead of its output.
// Vectors of W doubles, W/2 bands each.
template <int W> struct LaneTypes;
template <> struct LaneTypes<4> {
    using Lanes = double __attribute__((vector_size(32)));
    using Mask = long long __attribute__((vector_size(32)));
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

    [[gnu::always_inline]] void Put(float* frame) const noexcept {
        frame[0] = float(y[V - 1][W - 2]);
        frame[1] = float(y[V - 1][W - 1]);
    }

    // The block in place: step t reads frame t + kAhead and writes frame t - kDelay.
    [[gnu::always_inline]] void Run(float* io, size_t frame_count) noexcept {
        const ptrdiff_t frames = ptrdiff_t(frame_count);
        const double n = double(frames);
        ptrdiff_t t = -kAhead;
        for (; t < std::min(kDelay, frames - kAhead); ++t)
            Step<true>(double(io[2 * (t + kAhead)]), double(io[2 * (t + kAhead) + 1]), double(t), n);
        // Four steps at a time: the inputs x(n-1) to x(n+2) move between registers less.
#pragma GCC unroll 4
        for (; t < frames - kAhead; ++t) {
            Step<false>(double(io[2 * (t + kAhead)]), double(io[2 * (t + kAhead) + 1]), 0, 0);
            Put(io + 2 * (t - kDelay));
        }
        for (; t < frames + kDelay; ++t) {
            if (t + kAhead < frames)
                Step<true>(double(io[2 * (t + kAhead)]), double(io[2 * (t + kAhead) + 1]), double(t), n);
            else
                Step<true>(0, 0, double(t), n);
            if (t >= kDelay)
                Put(io + 2 * (t - kDelay));
        }
    }
};

// Each kernel a function of its own, so that its registers are allocated for it alone.
template <int V> [[gnu::noinline]] void RunPoles(PoleBands& bands, float* p, size_t frames) noexcept {
    PoleWavefront<V> w(bands);
    w.Run(p, frames);
    w.Save(bands);
}

// The AVX2 form. Its sixteen registers hold no queue of inputs, so here each band runs on
// its own state alone: with g(n) = x(n) - c0(n-1),
//   y(n) = x(n) + k g(n),  c0(n) = a1 g(n) + c1(n-1),  c1(n) = a2 g(n) + x(n),
// which is the transposed direct form with its state scaled by -1/k. A band's output is one
// subtraction and one multiply-add from its input, so band b works on frame t - b at step t
// and takes band b-1's output of the step before; every band runs in one pass.
template <int V> struct ScaledWavefront {
    static constexpr int W = 4;
    // Steps from a frame's entry into the first band to its exit from the last.
    static constexpr ptrdiff_t kDelay = W / 2 * V - 1;

    const PoleBands& coefficients;  // k, a1 and a2 are read from memory by the multiply-adds
    __m256d c0[V], c1[V];
    __m256d y[V];  // each vector's output of the step before
    // The step at which the band of each lane takes its first frame.
    __m256d first_step[V];

    [[gnu::always_inline]] explicit ScaledWavefront(const PoleBands& bands) noexcept : coefficients(bands) {
        for (int i = 0; i < V; ++i) {
            c0[i] = _mm256_loadu_pd(bands.c0 + W * i);
            c1[i] = _mm256_loadu_pd(bands.c1 + W * i);
            y[i] = _mm256_setzero_pd();
            alignas(32) double first[W];
            for (int j = 0; j < W; ++j)
                first[j] = double(j / 2 * V + i);
            first_step[i] = _mm256_load_pd(first);
        }
    }

    [[gnu::always_inline]] void Save(PoleBands& bands) const noexcept {
        for (int i = 0; i < V; ++i) {
            _mm256_storeu_pd(bands.c0 + W * i, c0[i]);
            _mm256_storeu_pd(bands.c1 + W * i, c1[i]);
        }
    }

    // Step t, given the first band's frame t; gives the last band's output, frame t - kDelay.
    // Edge: only the bands with a frame of the block in this step move their state on.
    template <bool kEdge> [[gnu::always_inline]] __m128d Step(__m128d in, double t, double frames) noexcept {
        __m256d x[V];
        // Lanes 0 and 1 from the input, the rest from the last vector's lanes 0 and 1.
        x[0] = _mm256_insertf128_pd(_mm256_castpd128_pd256(in), _mm256_castpd256_pd128(y[V - 1]), 1);
#pragma GCC unroll 5
        for (int i = 1; i < V; ++i)
            x[i] = y[i - 1];
        // Hidden from the compiler, so that it leaves the loads in the multiply-adds rather
        // than hoisting them out of the loop and spilling the state to make room.
        const double* k = coefficients.k;
        const double* a1 = coefficients.a1;
        const double* a2 = coefficients.a2;
        asm("" : "+r"(k), "+r"(a1), "+r"(a2));
#pragma GCC unroll 5
        for (int i = 0; i < V; ++i) {
            const __m256d g = _mm256_sub_pd(x[i], c0[i]);
            y[i] = _mm256_fmadd_pd(_mm256_loadu_pd(k + W * i), g, x[i]);
            const __m256d c0_new = _mm256_fmadd_pd(_mm256_loadu_pd(a1 + W * i), g, c1[i]);
            const __m256d c1_new = _mm256_fmadd_pd(_mm256_loadu_pd(a2 + W * i), g, x[i]);
            if constexpr (kEdge) {
                const __m256d frame = _mm256_sub_pd(_mm256_set1_pd(t), first_step[i]);
                const __m256d inside = _mm256_and_pd(_mm256_cmp_pd(frame, _mm256_setzero_pd(), _CMP_GE_OQ),
                                                     _mm256_cmp_pd(frame, _mm256_set1_pd(frames), _CMP_LT_OQ));
                c0[i] = _mm256_blendv_pd(c0[i], c0_new, inside);
                c1[i] = _mm256_blendv_pd(c1[i], c1_new, inside);
            } else {
                c0[i] = c0_new;
                c1[i] = c1_new;
            }
        }
        return _mm256_extractf128_pd(y[V - 1], 1);
    }

    // Step t of the block: reads frame t and writes frame t - kDelay.
    template <bool kEdge> [[gnu::always_inline]] void StepAt(float* io, ptrdiff_t t, ptrdiff_t frames) noexcept {
        __m128d in = _mm_setzero_pd();
        if (!kEdge || t < frames)
            in = _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(io + 2 * t))));
        const __m128 out = _mm_cvtpd_ps(Step<kEdge>(in, double(t), double(frames)));
        if (!kEdge || t >= kDelay)
            _mm_storel_pi(reinterpret_cast<__m64*>(io + 2 * (t - kDelay)), out);
    }

    // The block in place, written behind where it is read. Three loops, so that the edges'
    // extra values leave the registers to the state.
    [[gnu::always_inline]] void Run(float* io, size_t frame_count) noexcept {
        const ptrdiff_t frames = ptrdiff_t(frame_count);
        ptrdiff_t t = 0;
        for (; t < kDelay; ++t)
            StepAt<true>(io, t, frames);
#pragma GCC unroll 4
        for (; t < frames; ++t)
            StepAt<false>(io, t, frames);
        for (; t < frames + kDelay; ++t)
            StepAt<true>(io, t, frames);
    }
};

template <int V> [[gnu::noinline]] void RunScaled(PoleBands& bands, float* p, size_t frames) noexcept {
    ScaledWavefront<V> w(bands);
    w.Run(p, frames);
    w.Save(bands);
}

VELORAND_AVX2_END

VELORAND_AVX512_BEGIN

// The AVX-512 form, with all bands in one pass. A band's input waits in a queue of S frames,
// and beside each frame x(m) its difference d(m) = x(m) - x(m-2), taken as it comes in. At
// the step for frame n in slot R, slot R + 1 holds x(n), slot R + 2 x(n + 1) and so on
// around, and the step puts the newest frame, x(n + S - 1), in slot R. The steps of a group
// of S address the slots by fixed numbers, so every value stays in its register and each
// operation may overwrite one it uses last. Band b works on frame t - (S - 1) b at step t
// and takes band b-1's output of the same step, which leaves the recursions to bound the
// pace. Outputs gather in doubles and go out as floats a group at a time.
template <int V, int S> struct PoleWavefront8 {
    static_assert(S >= 4, "a band's start reads the queue three frames ahead");
    static constexpr int W = 8;
    static constexpr ptrdiff_t kSkew = S - 1;
    // Steps from a frame's entry into the first band to its exit from the last.
    static constexpr ptrdiff_t kDelay = kSkew * (W / 2 * V - 1);

    __m512d k[V], a1[V], a2[V];
    // At the step for frame n: v(n-1), p(n-1) = x(n) - x(n-2) - a2 v(n-2), and the queue.
    __m512d v[V], p[V], x[V][S], d[V][S];
    // At an edge, x(n-1) for the band that leaves.
    __m512d x_before[V];
    // The state on entry, and as each band leaves the block.
    __m512d c0[V], c1[V];
    // The step at which the band of each lane takes its first frame.
    __m512d first_step[V];
    __m512d last{};  // the last vector's output of the latest step

    [[gnu::always_inline]] explicit PoleWavefront8(const PoleBands& bands) noexcept {
        for (int i = 0; i < V; ++i) {
            k[i] = _mm512_loadu_pd(bands.k + W * i);
            a1[i] = _mm512_loadu_pd(bands.a1 + W * i);
            a2[i] = _mm512_loadu_pd(bands.a2 + W * i);
            c0[i] = _mm512_loadu_pd(bands.c0 + W * i);
            c1[i] = _mm512_loadu_pd(bands.c1 + W * i);
            v[i] = p[i] = x_before[i] = _mm512_setzero_pd();
            for (int j = 0; j < S; ++j)
                x[i][j] = d[i][j] = _mm512_setzero_pd();
            alignas(64) double first[W];
            for (int j = 0; j < W; ++j)
                first[j] = double(kSkew * (j / 2 * V + i));
            first_step[i] = _mm512_load_pd(first);
        }
    }

    [[gnu::always_inline]] void Save(PoleBands& bands) const noexcept {
        for (int i = 0; i < V; ++i) {
            _mm512_storeu_pd(bands.c0 + W * i, c0[i]);
            _mm512_storeu_pd(bands.c1 + W * i, c1[i]);
        }
    }

    // The step in slot R, given the first band's frame kSkew ahead. Edge: a band about to
    // take its first frame starts from the given state, and one taking its last gives it back.
    template <int R, bool kEdge> [[gnu::always_inline]] void Step(__m128d in, double t, double frames) noexcept {
        constexpr int kNow = (R + 1) % S, kNext = (R + 2) % S, kThird = (R + 3) % S, kTwoBack = (R + S - 2) % S;
        __m512d y[V];
#pragma GCC unroll 3
        for (int i = 0; i < V; ++i) {
            __m512d p_new = _mm512_fnmadd_pd(a2[i], v[i], d[i][kNext]);
            __m512d v_new = _mm512_fnmadd_pd(a1[i], v[i], p[i]);
            if constexpr (kEdge) {
                const __m512d frame = _mm512_sub_pd(_mm512_set1_pd(t), first_step[i]);
                const __mmask8 starts = _mm512_cmp_pd_mask(frame, _mm512_set1_pd(-1), _CMP_EQ_OQ);
                const __mmask8 leaves = _mm512_cmp_pd_mask(frame, _mm512_set1_pd(frames - 1), _CMP_EQ_OQ);
                c0[i] = _mm512_mask_mov_pd(
                    c0[i], leaves, _mm512_fmadd_pd(a1[i], v_new, _mm512_fmadd_pd(a2[i], v[i], x_before[i])));
                c1[i] = _mm512_mask_mov_pd(c1[i], leaves, _mm512_fmadd_pd(a2[i], v_new, x[i][kNow]));
                x_before[i] = x[i][kNow];
                y[i] = _mm512_fmadd_pd(k[i], v_new, x[i][kNow]);
                // From the state: v(-1) = 0, p(-1) = x(0) - c0 and x(-1) = c1.
                v_new = _mm512_mask_mov_pd(v_new, starts, _mm512_setzero_pd());
                p_new = _mm512_mask_mov_pd(p_new, starts, _mm512_sub_pd(x[i][kNext], c0[i]));
                d[i][kThird] = _mm512_mask_mov_pd(d[i][kThird], starts, _mm512_sub_pd(x[i][kThird], c1[i]));
            } else {
                y[i] = _mm512_fmadd_pd(k[i], v_new, x[i][kNow]);
            }
            v[i] = v_new;
            p[i] = p_new;
        }
        // Lanes 0 and 1 from the input, the rest from the last vector's lanes 0 to 5.
        const __m512i shift_in = _mm512_set_epi64(13, 12, 11, 10, 9, 8, 1, 0);
        x[0][R] = _mm512_permutex2var_pd(_mm512_castpd128_pd512(in), shift_in, y[V - 1]);
#pragma GCC unroll 3
        for (int i = 1; i < V; ++i)
            x[i][R] = y[i - 1];
#pragma GCC unroll 3
        for (int i = 0; i < V; ++i)
            d[i][R] = _mm512_sub_pd(x[i][R], x[i][kTwoBack]);
        last = y[V - 1];
    }

    // Step t of the block: reads frame t + kSkew and writes frame t - kDelay, through the
    // ring when not at an edge (lanes 6 and 7 go to ring[2R] and the next).
    template <int R, bool kEdge>
    [[gnu::always_inline]] void StepAt(float* io, ptrdiff_t t, ptrdiff_t frames, double* ring) noexcept {
        __m128d in = _mm_setzero_pd();
        if (!kEdge || t + kSkew < frames)
            in = _mm_cvtps_pd(
                _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(io + 2 * (t + kSkew)))));
        Step<R, kEdge>(in, double(t), double(frames));
        if constexpr (kEdge) {
            if (t >= kDelay && t - kDelay < frames) {
                io[2 * (t - kDelay)] = float(last[6]);
                io[2 * (t - kDelay) + 1] = float(last[7]);
            }
        } else {
            _mm_store_pd(ring + 2 * R, _mm512_extractf64x2_pd(last, 3));
        }
    }

    // Two groups' outputs in doubles, each before a vector's room for the last read. A
    // group's outputs are read back a group later: at once, the read would wait on the
    // stores that gathered them.
    struct Rings {
        alignas(64) double lanes[2][2 * S + 8];
        ptrdiff_t pending_frame = -1;  // the first frame of the outputs waiting in a ring
        int pending = 0;               // the ring they wait in
    };

    [[gnu::always_inline]] static void Flush(float* io, Rings& rings) noexcept {
        if (rings.pending_frame < 0)
            return;
        const double* from = rings.lanes[rings.pending];
        float* to = io + 2 * rings.pending_frame;
        for (int j = 0; j < 2 * S; j += 8) {
            const __mmask8 lanes = 2 * S - j >= 8 ? 0xFF : __mmask8((1u << (2 * S - j)) - 1);
            _mm256_mask_storeu_ps(to + j, lanes, _mm512_maskz_cvtpd_ps(lanes, _mm512_maskz_loadu_pd(lanes, from + j)));
        }
        rings.pending_frame = -1;
    }

    // Steps t to t + S - 1.
    template <bool kEdge, int... R>
    [[gnu::always_inline]] void Group(float* io, ptrdiff_t t, ptrdiff_t frames, Rings& rings,
                                      std::integer_sequence<int, R...>) noexcept {
        if constexpr (kEdge) {
            Flush(io, rings);
            (StepAt<R, kEdge>(io, t + R, frames, nullptr), ...);
        } else {
            const int ring = rings.pending ^ 1;
            (StepAt<R, kEdge>(io, t + R, frames, rings.lanes[ring]), ...);
            Flush(io, rings);
            rings.pending_frame = t - kDelay;
            rings.pending = ring;
        }
    }

    // The block in place, S steps at a time from step -kSkew, the first to read a frame; the
    // steps past the end read silence and write nothing.
    [[gnu::always_inline]] void Run(float* io, size_t frame_count) noexcept {
        const ptrdiff_t frames = ptrdiff_t(frame_count);
        Rings rings;
        for (ptrdiff_t t = -kSkew; t < frames + kDelay; t += S) {
            if (t >= kDelay && t + S - 1 + kSkew < frames)
                Group<false>(io, t, frames, rings, std::make_integer_sequence<int, S>{});
            else
                Group<true>(io, t, frames, rings, std::make_integer_sequence<int, S>{});
        }
        Flush(io, rings);
    }
};

template <int V, int S>
[[gnu::always_inline]] inline void RunPoleVectors8(PoleBands& bands, float* p, size_t frames) noexcept {
    PoleWavefront8<V, S> w(bands);
    w.Run(p, frames);
    w.Save(bands);
}

VELORAND_AVX512_END

} // namespace

__attribute__((target("avx512f,avx512dq,avx512vl,avx2,fma"))) void RunWavefront8(PoleBands& bands, int vectors,
                                                                              float* p, size_t frames) noexcept {
    // The queue's length as measured best: long enough that the hand-over between bands
    // waits on no multiply-add, short enough that it stays in the registers.
    switch (vectors) {
    case 1: RunPoleVectors8<1, 8>(bands, p, frames); break;
    case 2: RunPoleVectors8<2, 5>(bands, p, frames); break;
    default: RunPoleVectors8<3, 4>(bands, p, frames); break;
    }
}

__attribute__((target("avx2,fma"))) void RunWavefront4(PoleBands& bands, int vectors, float* p,
                                                        size_t frames) noexcept {
    // As measured best: up to four bands the pole form, whose pace is bound by its recursions
    // alone; beyond, the pole form would need passes, and the scaled form runs them in one.
    switch (vectors) {
    case 1: RunPoles<1>(bands, p, frames); break;
    case 2: RunPoles<2>(bands, p, frames); break;
    case 3: RunScaled<3>(bands, p, frames); break;
    case 4: RunScaled<4>(bands, p, frames); break;
    default: RunScaled<5>(bands, p, frames); break;
    }
}

} // namespace eqkernels
