#pragma once

namespace nq::dsp
{
/** Whether the kernels may take their AVX-512 paths. False where the processor lacks AVX-512 F, VL
    and DQ, or where the environment variable NQ_SIMD reads "avx2": then every product runs its
    AVX2 paths, as on the machines most musicians have, so an AVX-512 machine can measure those.
    Reads the environment on each call: call it when preparing, never on the audio thread. */
bool avx512Allowed() noexcept;
} // namespace nq::dsp
