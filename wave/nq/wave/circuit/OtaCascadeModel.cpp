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
    previousVoltages = {};
    currents = {};
    inputSensitivity = {};
    lastInputs = {};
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
        const double f = (v[j] - voltages[j]) - stageStep[j] * (current + currents[j]);
        const double g = ic * d.slope * inputScale;
        out.residual[j] = f;
        out.diagonal[j] = 1.0 + stageStep[j] * (g * dividerRatios[j] + leakConductance);
        out.coupling[j] = j == 0 ? stageStep[0] * g * (-inputResistance * resonanceBiasAmps * res.slope * resonanceRatio * inputScale)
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
        const double bend = x - 2.0 * lastInputs[0] + lastInputs[1];
        for (std::size_t j = 0; j < 4; ++j)
            v[j] = startingPoint (previousVoltages[j], stageStep[j], currents[j], inputSensitivity[j], bend);
    }

    Evaluation current, trial;
    evaluate (v, x, current);
    bool done = false;
    for (int step = 0; step < 60 && !done; ++step)
    {
        // Closed-form solve: d1..d3 are linear in d4; the fourth row fixes d4.
        const auto& F = current.residual;
        const auto& D = current.diagonal;
        const auto& C = current.coupling;
        const double d1z = -F[0] / D[0];
        const double d2z = (-F[1] + C[1] * d1z) / D[1];
        const double d3z = (-F[2] + C[2] * d2z) / D[2];
        const double d4 = (C[3] * d3z - F[3]) / (D[3] - C[3] * C[2] * (C[1] / D[1]) * (C[0] / D[0]) / D[2]);
        std::array<double, 4> delta;
        delta[0] = (-F[0] + C[0] * d4) / D[0];
        delta[1] = (-F[1] + C[1] * delta[0]) / D[1];
        delta[2] = (-F[2] + C[2] * delta[1]) / D[2];
        delta[3] = d4;

        double m = 0.0;
        bool nan = false;
        for (const double d : delta)
        {
            nan = nan || std::isnan (d);
            m = std::max (m, std::abs (d));
        }
        if (nan)
        {
            for (std::size_t j = 0; j < 4; ++j)
                v[j] += delta[j];
            break;
        }
        if (m <= finalStep)
        {
            for (std::size_t j = 0; j < 4; ++j)
                v[j] += delta[j];
            done = true;
            break;
        }
        double lambda = 1.0;
        std::array<double, 4> point {};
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
    converged = done;

    // The slopes of the evaluation the last step came from: stage 1 follows the input through its OTA,
    // each later stage the one before.
    const auto& D = current.diagonal;
    inputSensitivity[0] = inputAttenuation * (D[0] - 1.0 - stageStep[0] * leakConductance) / (dividerRatios[0] * D[0]);
    for (std::size_t j = 1; j < 4; ++j)
        inputSensitivity[j] = current.coupling[j] / D[j] * inputSensitivity[j - 1];
    lastInputs = { x, lastInputs[0] };

    for (std::size_t j = 0; j < 4; ++j)
        currents[j] = (v[j] - voltages[j]) / stageStep[j] - currents[j];
    previousVoltages = voltages;
    voltages = v;

    if (plainLowpass)
        return v[3];
    const double tr = saturate (resonanceRatio * v[3] * inputScale).value;
    double y = mix[0] * (inputAttenuation * x - inputResistance * resonanceBiasAmps * tr);
    for (std::size_t j = 0; j < 4; ++j)
        y += mix[j + 1] * dividerRatios[j] * v[j];
    return y / dividerRatios[3];
}
} // namespace nq::wave::circuit
