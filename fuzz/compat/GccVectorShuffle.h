#pragma once
// GCC's shuffle of vector extensions by a run-time mask, for the clang build of the fuzz targets
// (clang has only the shuffle by constant lanes). Included before every source of that build. The
// lanes are picked one by one, as GCC defines them: the mask's lane modulo the lanes on offer. A
// statement expression, not a function: clang refuses vector arguments between functions built for
// different instruction sets, and the kernels calling this are built for several.

#define nqGccShufflePick(_1, _2, _3, name, ...) name
#define __builtin_shuffle(...) nqGccShufflePick (__VA_ARGS__, nqGccShuffle2Of, nqGccShuffleOf, unused) (__VA_ARGS__)

#define nqGccShuffleOf(vector, mask)                                   \
    ({                                                                 \
        const auto nqV = (vector);                                     \
        const auto nqM = (mask);                                       \
        constexpr int nqLanes = (int)(sizeof (nqV) / sizeof (nqV[0])); \
        auto nqR = nqV;                                                \
        for (int nqI = 0; nqI < nqLanes; ++nqI)                        \
            nqR[nqI] = nqV[nqM[nqI] & (nqLanes - 1)];                  \
        nqR;                                                           \
    })

#define nqGccShuffle2Of(first, second, mask)                                   \
    ({                                                                         \
        const auto nqA = (first);                                              \
        const auto nqB = (second);                                             \
        const auto nqM = (mask);                                               \
        constexpr int nqLanes = (int)(sizeof (nqA) / sizeof (nqA[0]));         \
        auto nqR = nqA;                                                        \
        for (int nqI = 0; nqI < nqLanes; ++nqI)                                \
        {                                                                      \
            const int nqLane = nqM[nqI] & (2 * nqLanes - 1);                   \
            nqR[nqI] = nqLane < nqLanes ? nqA[nqLane] : nqB[nqLane - nqLanes]; \
        }                                                                      \
        nqR;                                                                   \
    })
