#pragma once
// GCC's shuffle of vector extensions by a run-time mask, for the clang build of the fuzz targets
// (clang has only the shuffle by constant lanes). Included before every source of that build. The
// lanes are picked one by one, as GCC defines them: the mask's lane modulo the lanes on offer. The
// vectors go by reference: clang refuses vectors passed by value between functions built for
// different instruction sets, and the kernels calling this are built for several.

template <typename Vector, typename Mask>
[[gnu::always_inline]] inline void nqGccShuffleInto (Vector& out, const Vector& v, const Mask& mask) noexcept
{
    constexpr int lanes = sizeof (Vector) / sizeof (v[0]);
    for (int i = 0; i < lanes; ++i)
        out[i] = v[mask[i] & (lanes - 1)];
}

template <typename Vector, typename Mask>
[[gnu::always_inline]] inline void nqGccShuffleInto (Vector& out, const Vector& a, const Vector& b,
                                                     const Mask& mask) noexcept
{
    constexpr int lanes = sizeof (Vector) / sizeof (a[0]);
    for (int i = 0; i < lanes; ++i)
    {
        const int lane = mask[i] & (2 * lanes - 1);
        out[i] = lane < lanes ? a[lane] : b[lane - lanes];
    }
}

#define nqGccShuffleFirst(first, ...) first
#define __builtin_shuffle(...)                                         \
    ({                                                                 \
        __typeof__ (-(nqGccShuffleFirst (__VA_ARGS__))) nqShuffled {}; \
        nqGccShuffleInto (nqShuffled, __VA_ARGS__);                    \
        nqShuffled;                                                    \
    })
