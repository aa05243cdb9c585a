#pragma once

#include <cstdint>
#include <cstring>

namespace nq::wave::engine::four
{
/** Four samples to a vector, for the engine's plain loops on any x86-64 (the operations are the scalar ones,
    sample by sample, so the results are the same bits). */
typedef float Samples __attribute__ ((vector_size (16)));
typedef std::int32_t Mask __attribute__ ((vector_size (16)));

inline Samples load (const float* p) noexcept
{
    Samples x;
    std::memcpy (&x, p, sizeof (x));
    return x;
}

inline void store (float* p, Samples x) noexcept { std::memcpy (p, &x, sizeof (x)); }

inline Samples splat (float x) noexcept { return Samples { x, x, x, x }; }

inline Samples magnitude (Samples x) noexcept { return (Samples)((Mask)x & 0x7FFFFFFF); }

/** Lane by lane as std::max (a, b): b where a < b, else a (a NaN in b leaves a). */
inline Samples larger (Samples a, Samples b) noexcept { return a < b ? b : a; }
} // namespace nq::wave::engine::four
