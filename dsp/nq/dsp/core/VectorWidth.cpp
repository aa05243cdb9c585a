/*
 * Joins a processor check, made once and kept, with an environment override read afresh.
 */
#include "nq/dsp/core/VectorWidth.h"

#include <cstdlib>
#include <cstring>

namespace nq::dsp
{
namespace
{
bool processorHasAvx512() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512vl") &&
           __builtin_cpu_supports ("avx512dq");
#else
    return false;
#endif
}
} // namespace

bool avx512Allowed() noexcept
{
    static const bool present = processorHasAvx512();
    if (!present)
        return false;
    const char* const chosen = std::getenv ("NQ_SIMD");
    // Only the exact text avx2 turns the paths off; an unset variable or another value leaves them
    // on.
    return chosen == nullptr || std::strcmp (chosen, "avx2") != 0;
}
} // namespace nq::dsp
