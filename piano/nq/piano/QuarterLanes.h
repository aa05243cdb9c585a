#pragma once

namespace nq::piano::quarters
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
/** Four floats: one register in code built for any x86-64 processor, where eight-lane vectors go through
    the stack. For the plain loops outside the kernels; the helpers are always inlined. */
using Quarter = float __attribute__ ((vector_size (16)));

[[gnu::always_inline]] inline Quarter load (const float* p) noexcept
{
    Quarter v;
    __builtin_memcpy (&v, p, sizeof (v));
    return v;
}

[[gnu::always_inline]] inline void store (float* p, Quarter v) noexcept { __builtin_memcpy (p, &v, sizeof (v)); }
#pragma GCC diagnostic pop
} // namespace nq::piano::quarters
