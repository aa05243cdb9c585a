#pragma once

namespace nq::dsp::lanes
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
/** Eight floats in a generic vector: one AVX register inside the AVX2 builds of the kernels, two SSE registers
    in their baseline builds. The helpers are always inlined, so no vector crosses a call. */
using Lanes = float __attribute__ ((vector_size (32)));

[[gnu::always_inline]] inline Lanes load (const float* p) noexcept
{
    Lanes v;
    __builtin_memcpy (&v, p, sizeof (v));
    return v;
}

[[gnu::always_inline]] inline void store (float* p, Lanes v) noexcept { __builtin_memcpy (p, &v, sizeof (v)); }

/** Four floats: one register in code built for any x86-64 processor, where eight-lane vectors go through
    the stack. For plain loops outside the kernels; the helpers are always inlined. */
namespace quarters
{
using Quarter = float __attribute__ ((vector_size (16)));

[[gnu::always_inline]] inline Quarter load (const float* p) noexcept
{
    Quarter v;
    __builtin_memcpy (&v, p, sizeof (v));
    return v;
}

[[gnu::always_inline]] inline void store (float* p, Quarter v) noexcept { __builtin_memcpy (p, &v, sizeof (v)); }

/** A Quarter or a single float at p, as V asks: one loop body written once serves the four-wide loop
    and its tail. */
template <typename V>
[[gnu::always_inline]] inline V loadAs (const float* p) noexcept
{
    if constexpr (sizeof (V) == sizeof (float))
        return *p;
    else
        return load (p);
}

[[gnu::always_inline]] inline void storeAs (float* p, float v) noexcept { *p = v; }
[[gnu::always_inline]] inline void storeAs (float* p, Quarter v) noexcept { store (p, v); }

/** Runs body (j, Quarter {}) for each four samples from 0, then body (j, 0.0f) for those left. */
template <typename Body>
[[gnu::always_inline]] inline void inQuarters (int n, const Body& body) noexcept
{
    int j = 0;
    for (; j + 4 <= n; j += 4)
        body (j, Quarter {});
    for (; j < n; ++j)
        body (j, 0.0f);
}
} // namespace quarters

/** The sum of the eight lanes, added as ((l0 + l1) + (l2 + l3)) + ((l4 + l5) + (l6 + l7)): one order for every
    kernel, so their baseline and vector builds agree to the bit. */
[[gnu::always_inline]] inline float laneSum (Lanes v) noexcept
{
    return ((v[0] + v[1]) + (v[2] + v[3])) + ((v[4] + v[5]) + (v[6] + v[7]));
}

/** The same sum over eight stored lanes. */
[[gnu::always_inline]] inline float laneSum (const float* l) noexcept
{
    return ((l[0] + l[1]) + (l[2] + l[3])) + ((l[4] + l[5]) + (l[6] + l[7]));
}

namespace detail
{
[[gnu::always_inline]] inline Lanes pairSums (Lanes a, Lanes b) noexcept
{
    return __builtin_shufflevector (a, b, 0, 8, 2, 10, 4, 12, 6, 14) +
           __builtin_shufflevector (a, b, 1, 9, 3, 11, 5, 13, 7, 15);
}

[[gnu::always_inline]] inline Lanes quadSums (Lanes a, Lanes b) noexcept
{
    return __builtin_shufflevector (a, b, 0, 1, 8, 9, 4, 5, 12, 13) +
           __builtin_shufflevector (a, b, 2, 3, 10, 11, 6, 7, 14, 15);
}
} // namespace detail

/** Lane q of the result is the sum of the lanes of v[q], added as ((l0 + l1) + (l2 + l3)) + ((l4 + l5) + (l6 + l7)). */
[[gnu::always_inline]] inline Lanes foldEight (const Lanes* v) noexcept
{
    using detail::pairSums, detail::quadSums;
    const Lanes low = quadSums (pairSums (v[0], v[1]), pairSums (v[2], v[3]));
    const Lanes high = quadSums (pairSums (v[4], v[5]), pairSums (v[6], v[7]));
    return __builtin_shufflevector (low, high, 0, 1, 2, 3, 8, 9, 10, 11) +
           __builtin_shufflevector (low, high, 4, 5, 6, 7, 12, 13, 14, 15);
}
#pragma GCC diagnostic pop
} // namespace nq::dsp::lanes
