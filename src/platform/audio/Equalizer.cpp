#include "platform/audio/Equalizer.h"

#include "platform/audio/AudioFormat.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

namespace {

// An octave wide: Q = 1 / (2 sinh(ln 2 / 2)).
constexpr double kQ = 1.4142135623730951;

} // namespace

Equalizer::Equalizer() {
    for (auto& g : gains_db_)
        g.store(0, std::memory_order_relaxed);
}

void Equalizer::SetBandGain(int band, double db) noexcept {
    assert(band >= 0 && band < kBands);
    gains_db_[size_t(band)].store(std::clamp(db, -kMaxGainDb, kMaxGainDb), std::memory_order_relaxed);
    version_.fetch_add(1, std::memory_order_release);
}

double Equalizer::BandGain(int band) const noexcept {
    assert(band >= 0 && band < kBands);
    return gains_db_[size_t(band)].load(std::memory_order_relaxed);
}

void Equalizer::Reset() noexcept {
    for (FilterSet* set : {&current_, &fading_out_})
        for (Biquad& f : set->filters)
            f.z1 = f.z2 = Pair{0, 0};
    fade_pos_ = kFadeFrames;
}

void Equalizer::UpdateFilters() noexcept {
    fading_out_ = current_;
    current_.count = 0;
    // Peaking filter of the audio EQ cookbook (R. Bristow-Johnson).
    for (int i = 0; i < kBands; ++i) {
        const double db = gains_db_[size_t(i)].load(std::memory_order_relaxed);
        if (db == 0)
            continue;
        Biquad& f = current_.filters[size_t(current_.count++)];
        f = Biquad{};
        f.band = i;
        // A band that keeps running keeps its state; the fade hides the coefficients' step.
        for (int k = 0; k < fading_out_.count; ++k) {
            if (fading_out_.filters[size_t(k)].band == i) {
                f.z1 = fading_out_.filters[size_t(k)].z1;
                f.z2 = fading_out_.filters[size_t(k)].z2;
            }
        }
        const double a = std::pow(10.0, db / 40);
        const double w0 = 2 * std::numbers::pi * kEqualizerBands[size_t(i)].shown_hz / kSampleRate;
        const double alpha = std::sin(w0) / (2 * kQ);
        const double a0 = 1 + alpha / a;
        const double b0 = (1 + alpha * a) / a0;
        const double b1 = -2 * std::cos(w0) / a0;
        const double b2 = (1 - alpha * a) / a0;
        const double a2 = (1 - alpha / a) / a0;
        f.b0 = Pair{b0, b0};
        f.b1 = f.a1 = Pair{b1, b1};
        f.b2 = Pair{b2, b2};
        f.a2 = Pair{a2, a2};
    }
    if (current_.count > 0 || fading_out_.count > 0)
        fade_pos_ = 0;
}

namespace {

// Flushes what has decayed below hearing, so silence never runs on denormals.
double Flushed(double z) noexcept { return std::abs(z) < 1e-20 ? 0.0 : z; }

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

// Ten bands padded to whole 512-bit vectors.
constexpr int kMaxLanes = 24;

// The bands of a set in lane order, padded with pass-through bands.
struct LaneBands {
    double b0[kMaxLanes], b1[kMaxLanes], b2[kMaxLanes], a1[kMaxLanes], a2[kMaxLanes], z1[kMaxLanes],
        z2[kMaxLanes];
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

__attribute__((target("avx512f,avx512dq,avx512vl,avx2,fma"))) void RunWavefront8(LaneBands& bands, int vectors, float* p,
                                                                              size_t frames) noexcept {
    switch (vectors) {
    case 1: RunVectors<8, 1>(bands, p, frames); break;
    case 2: RunVectors<8, 2>(bands, p, frames); break;
    default: RunVectors<8, 3>(bands, p, frames); break;
    }
}

// The same cascade for AVX2, whose sixteen registers cannot hold the state of the above for
// more than a few bands. A peaking filter has b1 = a1 and b0 - 1 = a2 - b2 = k, so it is the
// input plus k times the input's two-frame difference through the poles alone:
//   y(n) = x(n) + k v(n),  v(n) = x(n) - x(n-2) - a1 v(n-1) - a2 v(n-2),
// three multiply-adds a frame in place of five. The bands run in passes of at most two
// vectors over the block, each pass a wavefront of its own; band b of a pass works on frame
// t - 4b at step t, the wider skew leaving the recursions to bound the pace.
constexpr int kPoleSkew = 4;
constexpr int kMaxPoleVectors = 2;

// The bands of a pass in lane order, padded with pass-through bands (k = 0). The state
// between blocks, from the transposed direct form's: c0 = -z1 / k, c1 = -z2 / k, so that
// the next two frames give v(0) = x(0) - c0 and v(1) = x(1) - a1 v(0) - c1.
struct PoleBands {
    double k[4 * kMaxPoleVectors], a1[4 * kMaxPoleVectors], a2[4 * kMaxPoleVectors], c0[4 * kMaxPoleVectors],
        c1[4 * kMaxPoleVectors];
};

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
__attribute__((target("avx2,fma"))) void RunWavefront4(PoleBands& bands, int vectors, const In* in, Out* out,
                                                        size_t frames) noexcept {
    if (vectors == 1)
        RunPoleVectors<1>(bands, in, out, frames);
    else
        RunPoleVectors<2>(bands, in, out, frames);
}

// Doubles a vector in the widest form the CPU runs; 0 without AVX2, where the bands run
// frame by frame.
int LaneWidth() noexcept {
    static const int width = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                                     __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("fma")
                                 ? 8
                             : __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") ? 4
                                                                                               : 0;
    return width;
}

// The bands of a set in AVX2 passes; Biquad is the equaliser's.
template <class Biquad> [[gnu::noinline]] void RunPasses(Biquad* filters, int count, float* p, size_t frames) noexcept {
    using Pair = decltype(Biquad::z1);
    const int vectors = (count + 1) / 2;
    // Passes as even as they come; pass j runs bands [first[j], first[j + 1]).
    const int passes = (vectors + kMaxPoleVectors - 1) / kMaxPoleVectors;
    int first[Equalizer::kBands + 1], pass_vectors[Equalizer::kBands];
    first[0] = 0;
    for (int j = 0; j < passes; ++j) {
        pass_vectors[j] = vectors / passes + (j < vectors % passes ? 1 : 0);
        first[j + 1] = std::min(count, first[j] + 2 * pass_vectors[j]);
    }
    PoleBands bands[Equalizer::kBands];
    for (int j = 0; j < passes; ++j) {
        // Pair i of vector v holds band first[j] + i * nv + v.
        const int nv = pass_vectors[j];
        for (int lane = 0; lane < 4 * nv; ++lane) {
            const int b = first[j] + lane % 4 / 2 * nv + lane / 4, c = lane % 2;
            const bool pass = b >= first[j + 1];
            const Biquad& f = filters[size_t(pass ? 0 : b)];
            const double k = pass ? 0 : f.b0[c] - 1;
            bands[j].k[lane] = k;
            bands[j].a1[lane] = pass ? 0 : f.a1[c];
            bands[j].a2[lane] = pass ? 0 : f.a2[c];
            // A gain too small to change b0 leaves the band a plain copy.
            bands[j].c0[lane] = k == 0 ? 0 : -f.z1[c] / k;
            bands[j].c1[lane] = k == 0 ? 0 : -f.z2[c] / k;
        }
    }
    if (passes == 1) {
        RunWavefront4(bands[0], vectors, p, p, frames);
    } else {
        // Between passes the frames stay in doubles, as they do between the bands of a pass.
        constexpr size_t kChunk = 1024;
        double between[2 * kChunk];
        const size_t chunks = (frames + kChunk - 1) / kChunk;
        for (size_t i = 0, done = 0; i < chunks; ++i) {
            const size_t n = frames / chunks + (i < frames % chunks ? 1 : 0);
            float* chunk = p + 2 * done;
            RunWavefront4(bands[0], pass_vectors[0], chunk, between, n);
            for (int j = 1; j < passes - 1; ++j)
                RunWavefront4(bands[j], pass_vectors[j], between, between, n);
            RunWavefront4(bands[passes - 1], pass_vectors[passes - 1], between, chunk, n);
            done += n;
        }
    }
    for (int j = 0; j < passes; ++j) {
        const int nv = pass_vectors[j];
        for (int b = first[j]; b < first[j + 1]; ++b) {
            const int lane = 4 * ((b - first[j]) % nv) + 2 * ((b - first[j]) / nv);
            Biquad& f = filters[size_t(b)];
            const double k0 = bands[j].k[lane], k1 = bands[j].k[lane + 1];
            f.z1 = Pair{Flushed(-k0 * bands[j].c0[lane]), Flushed(-k1 * bands[j].c0[lane + 1])};
            f.z2 = Pair{Flushed(-k0 * bands[j].c1[lane]), Flushed(-k1 * bands[j].c1[lane + 1])};
        }
    }
}

} // namespace

// All bands of a set in one pass over the block, one frame at a time.
template <int N> void Equalizer::Run(Biquad* filters, float* p, size_t frames) noexcept {
    Biquad f[N];
    for (int k = 0; k < N; ++k)
        f[k] = filters[k];
    for (size_t i = 0; i < frames; ++i, p += 2) {
        Pair x{p[0], p[1]};
        for (int k = 0; k < N; ++k) {
            // Transposed direct form II.
            const Pair y = f[k].b0 * x + f[k].z1;
            f[k].z1 = f[k].b1 * x - f[k].a1 * y + f[k].z2;
            f[k].z2 = f[k].b2 * x - f[k].a2 * y;
            x = y;
        }
        p[0] = float(x[0]);
        p[1] = float(x[1]);
    }
    for (int k = 0; k < N; ++k) {
        filters[k].z1 = Pair{Flushed(f[k].z1[0]), Flushed(f[k].z1[1])};
        filters[k].z2 = Pair{Flushed(f[k].z2[0]), Flushed(f[k].z2[1])};
    }
}

void Equalizer::RunSet(FilterSet& set, float* p, size_t frames) noexcept {
    if (set.count == 0)
        return;
    const int width = LaneWidth();
    const int per_vector = width / 2;
    const int vectors = width > 0 ? (set.count + per_vector - 1) / per_vector : 0;
    if (width == 8 && frames >= size_t(per_vector * vectors)) {
        LaneBands bands;
        // Pair j of vector v holds band j * vectors + v.
        for (int lane = 0; lane < width * vectors; ++lane) {
            const int k = lane % width / 2 * vectors + lane / width, c = lane % 2;
            const bool pass = k >= set.count;
            const Biquad& f = set.filters[size_t(pass ? 0 : k)];
            bands.b0[lane] = pass ? 1 : f.b0[c];
            bands.b1[lane] = pass ? 0 : f.b1[c];
            bands.b2[lane] = pass ? 0 : f.b2[c];
            bands.a1[lane] = pass ? 0 : f.a1[c];
            bands.a2[lane] = pass ? 0 : f.a2[c];
            bands.z1[lane] = pass ? 0 : f.z1[c];
            bands.z2[lane] = pass ? 0 : f.z2[c];
        }
        RunWavefront8(bands, vectors, p, frames);
        for (int k = 0; k < set.count; ++k) {
            const int lane = width * (k % vectors) + 2 * (k / vectors);
            Biquad& f = set.filters[size_t(k)];
            f.z1 = Pair{Flushed(bands.z1[lane]), Flushed(bands.z1[lane + 1])};
            f.z2 = Pair{Flushed(bands.z2[lane]), Flushed(bands.z2[lane + 1])};
        }
        return;
    }
    if (width == 4 && frames >= size_t(per_vector * vectors)) {
        RunPasses(set.filters.data(), set.count, p, frames);
        return;
    }
    // Without AVX2, or for a block shorter than the wavefront's bands, the bands run frame by
    // frame; the band count fixed at compile time keeps the filters in registers.
    Biquad* f = set.filters.data();
    switch (set.count) {
    case 1: Run<1>(f, p, frames); break;
    case 2: Run<2>(f, p, frames); break;
    case 3: Run<3>(f, p, frames); break;
    case 4: Run<4>(f, p, frames); break;
    case 5: Run<5>(f, p, frames); break;
    case 6: Run<6>(f, p, frames); break;
    case 7: Run<7>(f, p, frames); break;
    case 8: Run<8>(f, p, frames); break;
    case 9: Run<9>(f, p, frames); break;
    default: Run<10>(f, p, frames); break;
    }
}

std::span<const float> Equalizer::Process(std::span<const float> input) noexcept {
    if (!enabled_.load(std::memory_order_relaxed))
        return input;
    // A new setting waits for the fade in progress, so every change fades in whole.
    const unsigned version = version_.load(std::memory_order_acquire);
    if (version != applied_version_ && fade_pos_ >= kFadeFrames) {
        applied_version_ = version;
        UpdateFilters();
    }
    if (current_.count == 0 && fade_pos_ >= kFadeFrames)
        return input;
    out_.assign(input.begin(), input.end());
    const size_t frames = out_.size() / kChannels;
    RunSet(current_, out_.data(), frames);
    if (fade_pos_ < kFadeFrames) {
        faded_.assign(input.begin(), input.end());
        RunSet(fading_out_, faded_.data(), frames);
        const size_t n = std::min(frames, kFadeFrames - fade_pos_);
        for (size_t i = 0; i < n; ++i) {
            const float w = float(fade_pos_ + i + 1) / float(kFadeFrames);
            out_[2 * i] = faded_[2 * i] + w * (out_[2 * i] - faded_[2 * i]);
            out_[2 * i + 1] = faded_[2 * i + 1] + w * (out_[2 * i + 1] - faded_[2 * i + 1]);
        }
        fade_pos_ += n;
    }
    return out_;
}
