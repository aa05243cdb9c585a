#include "nq/wave/engine/ControlCurves.h"

#include "nq/wave/circuit/OtaCascadeComponents.h"

#include <cstring>

namespace nq::wave::engine::curves
{
namespace
{
// Two lanes: the width of the plain x86-64 build this file is compiled for, where wider generic vectors
// fall apart into single lanes at every comparison.
typedef double Vd __attribute__ ((vector_size (16)));
typedef long Vl __attribute__ ((vector_size (16)));
typedef float Vf __attribute__ ((vector_size (8)));
constexpr std::size_t lanes = 2;

Vd splat (double x) noexcept
{
    return Vd { x, x };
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
    remainder, the same steps as the voice's scalar form so that both give the same values. */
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
} // namespace

void EnvelopePowers::set (float decayFactor, float releaseFactor) noexcept
{
    double d = 1.0, r = 1.0;
    for (std::size_t j = 0; j < maxChunk; ++j)
    {
        d *= static_cast<double> (decayFactor);
        r *= static_cast<double> (releaseFactor);
        decay[j] = d;
        release[j] = r;
    }
}

void biasCurves (const BiasJob& job) noexcept
{
    using circuit::OtaCascadeCalibration;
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
} // namespace nq::wave::engine::curves
