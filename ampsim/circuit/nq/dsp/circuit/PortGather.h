#pragma once

#include <cstddef>
#include <cstdint>

/** The port solver's reads of scattered values at each sample: each port's voltage from its unknown,
    each unknown's open voltage from its port. Four at a time through AVX2's gathers where the processor
    has it, else one by one: the same values. Part of the simulator's inside. */
namespace nq::dsp::circuit::portkernels
{
/** The fewest values worth a call to these: below, a loop of its own at the caller costs less. */
inline constexpr std::size_t gatherFrom = 4;

/** out[j] = sign[j] x voltage[unknown[j]] for the first `count` ports. */
using SignedRead = void (*) (const double* voltage, const std::size_t* unknown, const double* sign, double* out,
                             std::size_t count) noexcept;
extern const SignedRead readSigned;

/** out[r] = from[index[r]] for the first `count` entries. */
using Pick = void (*) (const double* from, const std::uint32_t* index, double* out, std::size_t count) noexcept;
extern const Pick pick;
} // namespace nq::dsp::circuit::portkernels
