/*
 * Runs the filter in the time domain, turning each input sample into four coupled nonlinear
 * equations for the stage voltages and solving them by damped Newton iteration. processSample
 * guesses from the previous sample, evaluate gives residuals and slopes, and newtonStep solves the
 * linear system. Voltages and currents carry over between samples, so prepare has to run first,
 * and reset clears the history.
 */
#include "nq/wave/circuit/OtaCascadeModel.h"

#include <cmath>

namespace nq::wave::circuit
{
namespace
{
constexpr double inputScale = 19.34086337614111; // 1 / (2 VT)

struct Tanh
{
    double value, slope;
};

inline Tanh saturate (double u) noexcept
{
    // Past 20 tanh is 1 to double precision, and the early return also keeps exp from overflowing,
    // which would end in infinity over infinity, a NaN.
    if (u > 20.0)
        return { 1.0, 0.0 };
    if (u < -20.0)
        return { -1.0, 0.0 };
    const double e = std::exp (2.0 * u);
    const double t = (e - 1.0) / (e + 1.0);
    return { t, 1.0 - t * t };
}
} // namespace

void OtaCascadeModel::prepare (double sampleRate, const OtaCascadeComponents& p) noexcept
{
    for (std::size_t j = 0; j < 4; ++j)
    {
        // Half a sample period over C, the trapezoidal rule's factor from current to voltage:
        // about 43403 at 48 kHz and 2.4e-10 F.
        stageStep[j] = 0.5 / (sampleRate * p.c[j]);
        dividerRatios[j] = p.rg[j] / (p.rf[j] + p.rg[j]);
    }
    leakConductance = 1.0 / p.rl;
    inputAttenuation = p.rs / (p.rin + p.rs);
    inputResistance = p.rin * p.rs / (p.rin + p.rs);
    resonanceRatio = p.rq2 / (p.rq1 + p.rq2);
    unconvergedSamples = 0;
    evaluations = 0;
    reset();
}

void OtaCascadeModel::reset() noexcept
{
    converged = false;
    voltages = {};
    currents = {};
    lastDiagonal = { 1.0, 1.0, 1.0, 1.0 };
    lastCoupling = {};
    lastInput = 0.0;
}

// Solves D[j] d[j] - C[j] d[j-1] = -F[j], where the first row couples to d[3] instead, through the
// resonance loop.
std::array<double, 4> OtaCascadeModel::newtonStep (const std::array<double, 4>& F, const std::array<double, 4>& D,
                                                   const std::array<double, 4>& C) noexcept
{
    // Closed-form solve: d1..d3 are linear in d4; the fourth row fixes d4.
    const double d1z = -F[0] / D[0];
    const double d2z = (-F[1] + C[1] * d1z) / D[1];
    const double d3z = (-F[2] + C[2] * d2z) / D[2];
    // With non-negative bias currents C[0] is zero or negative and the other couplings are not
    // negative, so the divisor is at least D[3] and cannot reach zero.
    const double d4 = (C[3] * d3z - F[3]) / (D[3] - C[3] * C[2] * (C[1] / D[1]) * (C[0] / D[0]) / D[2]);
    std::array<double, 4> delta;
    delta[0] = (-F[0] + C[0] * d4) / D[0];
    delta[1] = (-F[1] + C[1] * delta[0]) / D[1];
    delta[2] = (-F[2] + C[2] * delta[1]) / D[2];
    delta[3] = d4;
    return delta;
}

void OtaCascadeModel::evaluate (const std::array<double, 4>& v, double x, Evaluation& out) noexcept
{
    ++evaluations;
    const auto res = saturate (resonanceRatio * v[3] * inputScale);
    const double vin = inputAttenuation * x - inputResistance * resonanceBiasAmps * res.value;
    const double ic = cutoffBiasAmps;
    double maxResidual = 0.0;
    for (std::size_t j = 0; j < 4; ++j)
    {
        const double upstream = j == 0 ? vin : dividerRatios[j - 1] * v[j - 1];
        const auto d = saturate ((upstream - dividerRatios[j] * v[j]) * inputScale);
        const double current = ic * d.value - leakConductance * v[j];
        // Trapezoidal rule: the voltage change must equal the step times the sum of new and old
        // currents. voltages and currents still hold the last sample here.
        const double f = (v[j] - voltages[j]) - stageStep[j] * (current + currents[j]);
        const double g = ic * d.slope * inputScale;
        out.residual[j] = f;
        out.diagonal[j] = 1.0 + stageStep[j] * (g * dividerRatios[j] + leakConductance);
        out.coupling[j] =
            j == 0 ? stageStep[0] * g * (-inputResistance * resonanceBiasAmps * res.slope * resonanceRatio * inputScale)
                   : stageStep[j] * g * dividerRatios[j - 1];
        saturation[j] = std::abs (d.value);
        maxResidual = std::max (maxResidual, std::abs (f));
    }
    saturation[4] = std::abs (res.value);
    out.maxResidual = maxResidual;
}

double OtaCascadeModel::processSample (double x) noexcept
{
    std::array<double, 4> v = voltages;
    if (converged)
    {
        // The residual at the last voltages, with the input's move taken through stage 1's last slope: each
        // stage's current is the last one again, and stage 1's has moved with the input.
        const double inputSlope =
            inputAttenuation * (lastDiagonal[0] - 1.0 - stageStep[0] * leakConductance) / dividerRatios[0];
        // With v at the last voltages the change is zero and the new current equals the old one,
        // which leaves -2 x step x current.
        std::array<double, 4> residual;
        for (std::size_t j = 0; j < 4; ++j)
            residual[j] = -2.0 * stageStep[j] * currents[j];
        residual[0] -= inputSlope * (x - lastInput);
        const auto step = newtonStep (residual, lastDiagonal, lastCoupling);
        for (std::size_t j = 0; j < 4; ++j)
            v[j] += step[j];
    }

    Evaluation current, trial;
    evaluate (v, x, current);
    bool done = false;
    for (int step = 0; step < 60 && !done; ++step)
    {
        const auto delta = newtonStep (current.residual, current.diagonal, current.coupling);

        double m = 0.0;
        bool nan = false;
        for (const double d : delta)
        {
            // std::max (m, NaN) keeps m, so without its own flag a NaN could pass as a small step.
            nan = nan || std::isnan (d);
            m = std::max (m, std::abs (d));
        }
        if (nan)
        {
            for (std::size_t j = 0; j < 4; ++j)
                v[j] += delta[j];
            break;
        }
        // A step this small is applied without another evaluation, so the stored slopes belong to
        // the point just before it.
        if (m <= finalStep)
        {
            for (std::size_t j = 0; j < 4; ++j)
                v[j] += delta[j];
            done = true;
            break;
        }
        double lambda = 1.0;
        std::array<double, 4> point {};
        // Halves the step until the largest residual no longer grows, from 1 down to 1/1024; if
        // none qualifies, the last and shortest is taken.
        for (int attempt = 0; attempt < 11; ++attempt, lambda *= 0.5)
        {
            for (std::size_t j = 0; j < 4; ++j)
                point[j] = v[j] + lambda * delta[j];
            evaluate (point, x, trial);
            if (trial.maxResidual <= current.maxResidual)
                break;
        }
        v = point;
        current = trial;
    }

    if (!done)
        ++unconvergedSamples;
    // After an unconverged solve the next sample starts from the stored voltages, without the
    // prediction.
    converged = done;

    // The slopes of the evaluation the last step came from start the next sample's solve.
    lastDiagonal = current.diagonal;
    lastCoupling = current.coupling;
    lastInput = x;

    // This is the trapezoidal rule solved for the new current; it needs the old voltages, so it
    // must run before they are overwritten.
    for (std::size_t j = 0; j < 4; ++j)
        currents[j] = (v[j] - voltages[j]) / stageStep[j] - currents[j];
    voltages = v;

    if (plainLowpass)
        return v[3];
    // Computed again because the last step moved v[3] after the final evaluation.
    const double tr = saturate (resonanceRatio * v[3] * inputScale).value;
    double y = mix[0] * (inputAttenuation * x - inputResistance * resonanceBiasAmps * tr);
    for (std::size_t j = 0; j < 4; ++j)
        y += mix[j + 1] * dividerRatios[j] * v[j];
    // Dividing by the last ratio matches the scale of the plain path: with mix 0, 0, 0, 0, 1 the
    // result is v[3].
    return y / dividerRatios[3];
}
} // namespace nq::wave::circuit
