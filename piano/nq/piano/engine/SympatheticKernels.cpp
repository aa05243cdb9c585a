#include "nq/piano/engine/SympatheticKernels.h"

#include "nq/dsp/core/LaneMath.h"

#include <algorithm>
#include <cmath>

namespace nq::piano
{
namespace
{
#pragma GCC diagnostic ignored "-Wpsabi"
using dsp::lanes::Lanes;
using dsp::lanes::load;
using dsp::lanes::store;

using KeyBlock = SympatheticResonance::KeyBlock;
using Kind = SympatheticResonance::GroupKind;

using Mask = int __attribute__ ((vector_size (32)));

/** A group's recurrence coefficients and state, one lane per mode. The state is the mode's output times its
    zone weight, y, the one before, and the rise d between them. */
struct Group
{
    Lanes rise; ///< 2 Re(r) - 1
    Lanes distance; ///< |1 - r|^2
    Lanes low, high; ///< the input weights times Im(r) and the zone weight
    Mask port; ///< the modes that push back at the port
    Lanes previous, y, d;
};

/** The input of a group of eight modes: the low motion drives modes below the crossover, the high motion
    the rest. */
template <Kind K>
[[gnu::always_inline]] inline Lanes inputOf (float x, float y, const Group& g) noexcept
{
    if constexpr (K == Kind::low)
        return x * g.low;
    else if constexpr (K == Kind::high)
        return y * g.high;
    else
        return x * g.low + y * g.high;
}

/** What a group gives the port: every mode below the crossover. */
template <Kind K>
[[gnu::always_inline]] inline Lanes portOf (const Group& g) noexcept
{
    if constexpr (K == Kind::low)
        return g.y;
    else
        return g.port ? g.y : Lanes {};
}

/** Sets up group h (modes 8h..8h+7) of a key from its kept output and rise. */
[[gnu::always_inline]] inline Group groupOf (const SympatheticResonance::Key& k, std::size_t h) noexcept
{
    const std::size_t j = 8 * h;
    const Lanes rr = load (k.rotationRe.data() + j), ri = load (k.rotationIm.data() + j);
    const Lanes zw = load (k.zoneWeight.data() + j), lw = load (k.lowInputWeight.data() + j),
                hw = load (k.highInputWeight.data() + j);
    Group g;
    // Exact in a float wherever Re(r) lies between 1/2 and 1, as for every mode that rings slowly.
    g.rise = (rr + rr) - 1.0f;
    g.distance = load (k.poleDistance.data() + j);
    g.low = ri * zw * lw;
    g.high = ri * zw * hw;
    g.port = load (k.portWeight.data() + j) != 0.0f;
    g.previous = load (k.output.data() + j);
    g.d = load (k.rise.data() + j);
    g.y = g.previous + g.d;
    return g;
}

/** Keeps the block's last output and the rise into the next, so a block boundary costs no rounding. */
[[gnu::always_inline]] inline void storeGroup (SympatheticResonance::Key& k, std::size_t h, const Group& g) noexcept
{
    const std::size_t j = 8 * h;
    store (k.output.data() + j, g.previous);
    store (k.rise.data() + j, g.d);
}

/** One step: the output y[s] for the sums, then y[s+1] = y[s] + d[s+1] with
    d[s+1] = (2 Re(r) - 1) d[s] - |1 - r|^2 y[s-1] + w u[s], which is y[s+1] = 2 Re(r) y[s] - |r|^2 y[s-1] + w u[s].
    Ringing by the rise keeps a slow mode's rounding as small as the rotation's (the two-term form itself
    amplified it by 1 / Im(r)), and d waits on one multiply-add a sample: the rest hangs on y[s-1], known a
    sample earlier. */
template <Kind K>
[[gnu::always_inline]] inline Lanes step (Group& g, float x, float y) noexcept
{
    const Lanes out = g.y;
    g.d = g.rise * g.d + (inputOf<K> (x, y, g) - g.distance * g.previous);
    g.previous = out;
    g.y = out + g.d;
    return out;
}

/** One or two keys of the same kinds, each with one or two groups of eight modes, compiled once per build
    below so the AVX2 build fuses its multiply-adds. A mode's output, the imaginary part of its state z with
    z[s] = r z[s-1] + u[s], follows a real two-term recurrence (see step): three operations a sample instead
    of the rotation's four, and the zone weight folded into the state saves the output's multiply. Two keys
    run in one sample loop, so each one's recurrence overlaps the other's wait. The states live in fully
    unrolled locals: read through the blocks while the accumulators are written, they went through memory on
    every sample and the recurrence waited on its own stores. A group's kind leaves out the input and the
    port sum it has no use for. */
template <Kind K0, Kind K1, std::size_t Keys, bool Shared>
[[gnu::always_inline]] inline void renderKeysBody (const KeyBlock* blocks, std::size_t n) noexcept
{
    constexpr bool second = K1 != Kind::none;
    constexpr bool needsX = K0 != Kind::high || (K1 == Kind::low || K1 == Kind::mixed);
    constexpr bool needsY = K0 != Kind::low || (K1 == Kind::high || K1 == Kind::mixed);
    constexpr bool port = feedsPort (K0) || feedsPort (K1);

    // The inputs of the whole block first, eight samples at a time.
#pragma GCC unroll 2
    for (std::size_t q = 0; q < Keys; ++q)
    {
        const KeyBlock& block = blocks[q];
        const float a = block.a, b = block.b;
        for (std::size_t s = 0; s < n; s += 8)
        {
            if constexpr (needsX)
                store (block.x + s, b * load (block.lowerMotion + s) + a * load (block.upperMotion + s));
            if constexpr (needsY)
                store (block.y + s, b * load (block.lowerHigh + s) + a * load (block.upperHigh + s));
        }
    }

    Group g0[Keys], g1[Keys];
    const float* xs[Keys];
    const float* ys[Keys];
    float* portAccumulator[Keys];
    float* zoneAccumulator[Keys];
    const float* portSource[Keys];
    const float* zoneSource[Keys];
#pragma GCC unroll 2
    for (std::size_t q = 0; q < Keys; ++q)
    {
        const auto& k = *blocks[q].key;
        g0[q] = groupOf (k, 0);
        if constexpr (second)
            g1[q] = groupOf (k, 1);
        xs[q] = blocks[q].x;
        ys[q] = blocks[q].y;
        portAccumulator[q] = blocks[q].portAccumulator;
        zoneAccumulator[q] = blocks[q].zoneAccumulator;
        portSource[q] = blocks[q].portSource;
        zoneSource[q] = blocks[q].zoneSource;
    }

    for (std::size_t s = 0; s < n; ++s)
    {
        Lanes zones[Keys], ports[Keys];
#pragma GCC unroll 2
        for (std::size_t q = 0; q < Keys; ++q)
        {
            const float x = needsX ? xs[q][s] : 0.0f;
            const float y = needsY ? ys[q][s] : 0.0f;
            Lanes portSum {};
            if constexpr (feedsPort (K0))
                portSum = portOf<K0> (g0[q]);
            Lanes zone = step<K0> (g0[q], x, y);
            if constexpr (second)
            {
                if constexpr (feedsPort (K1))
                    portSum = feedsPort (K0) ? portSum + portOf<K1> (g1[q]) : portOf<K1> (g1[q]);
                zone = zone + step<K1> (g1[q], x, y);
            }
            zones[q] = zone;
            ports[q] = portSum;
        }
        // Two keys at the same zone and port meet in registers and go through memory once.
        if constexpr (Shared)
        {
            store (zoneAccumulator[0] + s * 8, load (zoneSource[0] + s * 8) + (zones[0] + zones[1]));
            if constexpr (port)
                store (portAccumulator[0] + s * 8, load (portSource[0] + s * 8) + (ports[0] + ports[1]));
        }
        else
#pragma GCC unroll 2
            for (std::size_t q = 0; q < Keys; ++q)
            {
                store (zoneAccumulator[q] + s * 8, load (zoneSource[q] + s * 8) + zones[q]);
                if constexpr (port)
                    store (portAccumulator[q] + s * 8, load (portSource[q] + s * 8) + ports[q]);
            }
    }

#pragma GCC unroll 2
    for (std::size_t q = 0; q < Keys; ++q)
    {
        auto& k = *blocks[q].key;
        storeGroup (k, 0, g0[q]);
        if constexpr (second)
            storeGroup (k, 1, g1[q]);
    }
}

template <Kind K0, std::size_t Keys, bool Shared>
[[gnu::always_inline]] inline void renderKeysSecond (const KeyBlock* blocks, std::size_t n) noexcept
{
    switch (blocks[0].kinds[1])
    {
        case Kind::none: renderKeysBody<K0, Kind::none, Keys, Shared> (blocks, n); break;
        case Kind::low: renderKeysBody<K0, Kind::low, Keys, Shared> (blocks, n); break;
        case Kind::high: renderKeysBody<K0, Kind::high, Keys, Shared> (blocks, n); break;
        case Kind::mixed: renderKeysBody<K0, Kind::mixed, Keys, Shared> (blocks, n); break;
    }
}

/** One key, or two keys of the same kinds. */
template <std::size_t Keys, bool Shared>
[[gnu::always_inline]] inline void renderKeysShaped (const KeyBlock* blocks, std::size_t n) noexcept
{
    switch (blocks[0].kinds[0])
    {
        case Kind::low: renderKeysSecond<Kind::low, Keys, Shared> (blocks, n); break;
        case Kind::high: renderKeysSecond<Kind::high, Keys, Shared> (blocks, n); break;
        case Kind::none:
        case Kind::mixed: renderKeysSecond<Kind::mixed, Keys, Shared> (blocks, n); break;
    }
}

[[gnu::always_inline]] inline void renderKeysDispatch (const KeyBlock* blocks, std::size_t count,
                                                       std::size_t n) noexcept
{
    if (count == 2 && blocks[0].zoneAccumulator == blocks[1].zoneAccumulator &&
        blocks[0].portAccumulator == blocks[1].portAccumulator)
        renderKeysShaped<2, true> (blocks, n);
    else if (count == 2)
        renderKeysShaped<2, false> (blocks, n);
    else
        renderKeysShaped<1, false> (blocks, n);
}

/** out[s] (=, or += when add) coupling times the lanes of sample s summed in the order
    ((l0 + l1) + (l2 + l3)) + ((l4 + l5) + (l6 + l7)); eight samples in one transpose. */
[[gnu::always_inline]] inline void foldScaledBody (const float* accumulator, std::size_t n, float* out, float coupling,
                                                   bool add) noexcept
{
    std::size_t s = 0;
    for (; s + 8 <= n; s += 8)
    {
        Lanes v[8];
#pragma GCC unroll 8
        for (std::size_t q = 0; q < 8; ++q)
            v[q] = load (accumulator + (s + q) * 8);
        const Lanes sum = coupling * dsp::lanes::foldEight (v);
        store (out + s, add ? load (out + s) + sum : sum);
    }
    for (; s < n; ++s)
    {
        const float* l = accumulator + s * 8;
        const float sum = coupling * (((l[0] + l[1]) + (l[2] + l[3])) + ((l[4] + l[5]) + (l[6] + l[7])));
        out[s] = add ? out[s] + sum : sum;
    }
}

/** The sum of x[s] y[s] over a block, eight samples at a time. */
[[gnu::always_inline]] inline float productBody (const float* x, const float* y, std::size_t n) noexcept
{
    // Two sums, so each multiply-add waits on the one two steps before.
    Lanes acc {}, other {};
    std::size_t s = 0;
    for (; s + 16 <= n; s += 16)
    {
        acc += load (x + s) * load (y + s);
        other += load (x + s + 8) * load (y + s + 8);
    }
    for (; s + 8 <= n; s += 8)
        acc += load (x + s) * load (y + s);
    float sum = dsp::lanes::laneSum (acc + other);
    for (; s < n; ++s)
        sum += x[s] * y[s];
    return sum;
}
} // namespace

void renderKeysBaseline (const SympatheticResonance::KeyBlock* blocks, std::size_t count, std::size_t n) noexcept
{
    renderKeysDispatch (blocks, count, n);
}

[[gnu::target ("avx2,fma")]] void renderKeysAvx2 (const SympatheticResonance::KeyBlock* blocks, std::size_t count,
                                                  std::size_t n) noexcept
{
    renderKeysDispatch (blocks, count, n);
}

void foldScaledBaseline (const float* accumulator, std::size_t n, float* out, float coupling, bool add) noexcept
{
    foldScaledBody (accumulator, n, out, coupling, add);
}

[[gnu::target ("avx2,fma")]] void foldScaledAvx2 (const float* accumulator, std::size_t n, float* out, float coupling,
                                                  bool add) noexcept
{
    foldScaledBody (accumulator, n, out, coupling, add);
}

float productBaseline (const float* x, const float* y, std::size_t n) noexcept { return productBody (x, y, n); }

[[gnu::target ("avx2,fma")]] float productAvx2 (const float* x, const float* y, std::size_t n) noexcept
{
    return productBody (x, y, n);
}
} // namespace nq::piano
