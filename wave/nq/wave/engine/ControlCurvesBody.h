// The bias curves' one source, compiled once per instruction set (see ControlCurvesBaseline.cpp and
// ControlCurvesAvx2.cpp, which set NQ_CURVE_LANES to their vector width). Internal linkage only.
#include "nq/wave/engine/ControlCurves.h"

#include "nq/wave/circuit/OtaCascadeComponents.h"

#include <cstring>

namespace
{
// The build's own vector width: wider generic vectors fall apart into single lanes at every comparison.
typedef double Vd __attribute__ ((vector_size (8 * NQ_CURVE_LANES)));
typedef long Vl __attribute__ ((vector_size (8 * NQ_CURVE_LANES)));
typedef float Vf __attribute__ ((vector_size (4 * NQ_CURVE_LANES)));
constexpr std::size_t lanes = NQ_CURVE_LANES;

Vd splat (double x) noexcept
{
    return x - Vd {}; // x in every lane
}

Vd select (Vl mask, Vd yes, Vd no) noexcept
{
    return (Vd)(((Vl)yes & mask) | ((Vl)no & ~mask));
}

Vd load (const float* p) noexcept
{
    Vf f;
    std::memcpy (&f, p, sizeof (f));
    return __builtin_convertvector(f, Vd);
}

Vf loadFloat (const float* p) noexcept
{
    Vf f;
    std::memcpy (&f, p, sizeof (f));
    return f;
}

void store (double* p, Vd v) noexcept
{
    std::memcpy (p, &v, sizeof (v));
}

/** 2^x to float precision for |x| <= 120 (held there; a NaN stays a NaN): 2^k times a series in the
    remainder. */
Vd exp2Lanes (Vd x) noexcept
{
    const Vd magic = splat (0x1.8p52);
    const Vd clamped = select (x < splat (-120.0), splat (-120.0), select (x > splat (120.0), splat (120.0), x));
    const Vd t = clamped + magic;
    const Vd k = t - magic;
    const Vd r = (clamped - k) * splat (0.6931471805599453);
    Vd p = splat (1.0 / 40320.0);
    p = p * r + splat (1.0 / 5040.0);
    p = p * r + splat (1.0 / 720.0);
    p = p * r + splat (1.0 / 120.0);
    p = p * r + splat (1.0 / 24.0);
    p = p * r + splat (1.0 / 6.0);
    p = p * r + splat (0.5);
    p = p * r + splat (1.0);
    p = p * r + splat (1.0);
    const Vl exponent = ((Vl)t - (Vl)magic + 1023) << 52;
    return p * (Vd)exponent;
}
void runBiasCurves (const nq::wave::engine::curves::BiasJob& job) noexcept
{
    using nq::wave::circuit::OtaCascadeCalibration;
    const Vd limit = splat (OtaCascadeCalibration::maximumBiasAmps);
    for (std::size_t j = 0; j < job.length; j += lanes)
    {
        // The power of two rounds to float and multiplies the float cutoff, as in the voice's own loop.
        const Vf power = __builtin_convertvector(exp2Lanes (load (job.octaves + j)), Vf);
        const Vd cutoff = __builtin_convertvector(loadFloat (job.cutoffs + j) * power, Vd);
        const Vd amps = cutoff * splat (OtaCascadeCalibration::ampsPerHertz);
        // clamp (amps, 0, 0.002), then max (0, that): a NaN ends at 0.
        const Vd held = select (amps < splat (0.0), splat (0.0), select (limit < amps, limit, amps));
        store (job.cutoffBias + j, select (splat (0.0) < held, held, splat (0.0)));

        const Vd amount = load (job.resonances + j);
        const Vd loopGain = select (amount < splat (0.0), splat (0.0), select (amount > splat (1.0), splat (4.6), splat (4.6) * amount));
        const Vd resonance = loopGain * splat (job.ampsPerLoopGain);
        store (job.resonanceBias + j, select (splat (0.0) < resonance, resonance, splat (0.0)));

        const Vf drive = loadFloat (job.drive + j);
        store (job.inputLeft + j, __builtin_convertvector(loadFloat (job.left + j) * drive * 5.0f, Vd));
        store (job.inputRight + j, __builtin_convertvector(loadFloat (job.right + j) * drive * 5.0f, Vd));
    }
}
} // namespace
