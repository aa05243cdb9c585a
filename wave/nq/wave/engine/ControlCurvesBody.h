// The bias curves' one source, compiled once per instruction set (see ControlCurvesBaseline.cpp and
// ControlCurvesAvx2.cpp, which set NQ_CURVE_LANES to their vector width). Internal linkage only.
#define NQ_BUILD_LANES NQ_CURVE_LANES
#include "nq/wave/engine/BuildLanes.h"
#include "nq/wave/engine/ControlCurves.h"

#include "nq/wave/circuit/OtaCascadeComponents.h"

#include <cstring>

namespace
{
Vf select (Vi mask, Vf yes, Vf no) noexcept { return (Vf)(((Vi)yes & mask) | ((Vi)no & ~mask)); }

/** A ramp at the samples of the vector whose first step count is steps. */
Vf rampAt (const nq::wave::engine::curves::Ramp& r, Vf steps) noexcept
{
    return splat (r.from) + rounded (steps * splat (r.step));
}

/** 2^x to float precision for |x| <= 120 (held there; a NaN stays a NaN): 2^k times a series in the
    remainder (|r| <= 1/2, so the first term left out is below 2e-8). */
Vf exp2Lanes (Vf x) noexcept
{
    const Vf magic = splat (0x1.8p23f);
    const Vf clamped = select (x < splat (-120.0f), splat (-120.0f), select (x > splat (120.0f), splat (120.0f), x));
    const Vf t = clamped + magic;
    const Vf k = t - magic;
    const Vf r = (clamped - k) * splat (0.693147181f);
    Vf p = splat (1.0f / 5040.0f);
    p = p * r + splat (1.0f / 720.0f);
    p = p * r + splat (1.0f / 120.0f);
    p = p * r + splat (1.0f / 24.0f);
    p = p * r + splat (1.0f / 6.0f);
    p = p * r + splat (0.5f);
    p = p * r + splat (1.0f);
    p = p * r + splat (1.0f);
    const Vi exponent = ((Vi)t - (Vi)magic + 127) << 23;
    return p * (Vf)exponent;
}

void runBiasCurves (const nq::wave::engine::curves::BiasJob& given) noexcept
{
    // A copy of its own: the stores might otherwise reach the job, so every pointer and value in it would be
    // read again for every vector.
    const nq::wave::engine::curves::BiasJob job = given;
    using nq::wave::circuit::OtaCascadeCalibration;
    const Vf limit = splat (static_cast<float> (OtaCascadeCalibration::maximumBiasAmps));
    const Vf ampsPerHertz = splat (static_cast<float> (OtaCascadeCalibration::ampsPerHertz));
    const Vf ampsPerLoopGain = splat (static_cast<float> (job.ampsPerLoopGain));
    Vi counts {};
    for (std::size_t l = 0; l < lanes; ++l)
        counts[l] = static_cast<int> (l) + 1;
    for (std::size_t j = 0; j < job.length; j += lanes)
    {
        const Vf steps = __builtin_convertvector(counts + static_cast<int> (j), Vf);
        const Vf octaves = (rampAt (job.octaves, steps) + job.keyOffset) +
                           rounded (load (job.levels2 + j) * splat (job.envelopeAmount));
        const Vf amps = load (job.cutoffs + j) * exp2Lanes (octaves) * ampsPerHertz;
        // clamp (amps, 0, 0.002), then max (0, that): a NaN ends at 0.
        const Vf held = select (amps < splat (0.0f), splat (0.0f), select (limit < amps, limit, amps));
        store (job.cutoffBias + j, select (splat (0.0f) < held, held, splat (0.0f)));

        const Vf amount = load (job.resonances + j) + rampAt (job.resonance, steps);
        const Vf loopGain = select (amount < splat (0.0f), splat (0.0f),
                                    select (amount > splat (1.0f), splat (4.6f), splat (4.6f) * amount));
        const Vf resonance = loopGain * ampsPerLoopGain;
        store (job.resonanceBias + j, select (splat (0.0f) < resonance, resonance, splat (0.0f)));

        const Vf drive = rampAt (job.drive, steps);
        store (job.inputLeft + j, load (job.left + j) * drive * 5.0f);
        store (job.inputRight + j, load (job.right + j) * drive * 5.0f);
        store (job.amplitude + j, load (job.levels1 + j) * job.velocityFactor * rampAt (job.gain, steps));
    }
}

// Half as many doubles as floats to a vector.
typedef double Vd __attribute__ ((vector_size (4 * NQ_CURVE_LANES)));
constexpr std::size_t doubleLanes = NQ_CURVE_LANES / 2;

template <bool withFloor>
void powerLevelsOf (const nq::wave::engine::curves::PowerJob& job) noexcept
{
    const std::size_t n = job.length, whole = n - n % doubleLanes;
    const Vd from = job.from - Vd {}, floor = job.floor - Vd {};
    for (std::size_t j = 0; j < whole; j += doubleLanes)
    {
        Vd p;
        std::memcpy (&p, job.powers + j, sizeof (p));
        Vd level = rounded (from * p);
        if constexpr (withFloor)
            level = level + floor;
        const auto out = __builtin_convertvector(level, float __attribute__ ((vector_size (2 * NQ_CURVE_LANES))));
        std::memcpy (job.out + j, &out, sizeof (out));
    }
    for (std::size_t j = whole; j < n; ++j)
    {
        double level = rounded (job.from * job.powers[j]);
        if constexpr (withFloor)
            level = level + job.floor;
        job.out[j] = static_cast<float> (level);
    }
}

void runPowerLevels (const nq::wave::engine::curves::PowerJob& job) noexcept
{
    if (job.withFloor)
        powerLevelsOf<true> (job);
    else
        powerLevelsOf<false> (job);
}
} // namespace
