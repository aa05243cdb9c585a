// The float vectors of one build, for a kernel compiled once per instruction set: the including file sets
// NQ_BUILD_LANES to its vector width (4 on plain x86-64, 8 with AVX2). Internal linkage only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
// The build's own vector width: wider generic vectors fall apart into single lanes at every comparison.
typedef float Vf __attribute__ ((vector_size (4 * NQ_BUILD_LANES)));
typedef std::int32_t Vi __attribute__ ((vector_size (4 * NQ_BUILD_LANES)));
constexpr std::size_t lanes = NQ_BUILD_LANES;

[[maybe_unused]] Vf splat (float x) noexcept
{
    return x - Vf {}; // x in every lane
}

[[maybe_unused]] Vf load (const float* p) noexcept
{
    Vf f;
    std::memcpy (&f, p, sizeof (f));
    return f;
}

[[maybe_unused]] void store (float* p, Vf v) noexcept { std::memcpy (p, &v, sizeof (v)); }

/** The value as it stands, rounded: the compiler may not fuse it into a following sum, so a product and a sum
    round twice on the FMA build as on the baseline. */
template <typename T>
T rounded (T x) noexcept
{
    asm("" : "+x"(x));
    return x;
}
} // namespace
