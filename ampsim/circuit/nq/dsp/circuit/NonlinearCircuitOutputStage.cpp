// An op-amp's output stage solved alone on its inner node, where a form has that stage full and the
// rest of the circuit linear (a comparator against its rail).
#include "nq/dsp/circuit/NonlinearCircuit.h"

#include <cmath>

namespace nq::dsp::circuit
{
bool NonlinearCircuit::solveOutputStage (OpAmpForm& f) noexcept
{
    // Both ports read the inner node's voltage v, which solves v = open - g0 i0 (v) - g1 i1 (v).
    const auto gain = f.form.portGain();
    const auto devices = f.stamps.deviceList();
    const double open = f.open[0], g0 = gain[0], g1 = gain[1];
    double v = f.stageVolts + (open - f.stageOpen) / f.stageDerivative;
    const double tolerance = 1.0e-9 * loneToleranceScale;
    ++iterations;
    if (f.tangentHeld && g0 == f.tangentGain[0] && g1 == f.tangentGain[1])
    {
        // v lies on the tangent at the last evaluation, which the currents follow. Where the currents'
        // bend over the way from there keeps the residual small against the slope, the root lies
        // within the tolerance of v: the sample needs no evaluation.
        const auto& b = f.tangentBend;
        const double target = tolerance * (1.0 + std::abs (v)), away = v - f.tangentVolts;
        const double reach = std::abs (away) + target;
        const double zt = b.tanhRate * reach, zc = b.clampRate * reach;
        const double bend = b.tanhBend * (1.0 + zt + zt * zt) + b.clampBend * (1.0 + zc + zc * zc);
        const double slope = f.stageDerivative;
        if (reach <= b.reach && bend * reach <= 0.5 * slope &&
            0.5 * bend * away * away + b.roughness <= 0.5 * slope * target)
        {
            f.stageCurrents[0] = f.tangentCurrents[0] + f.tangentSlopes[0] * away;
            f.stageCurrents[1] = f.tangentCurrents[1] + f.tangentSlopes[1] * away;
            f.stageVoltages[0] = f.stageVoltages[1] = v;
            f.stageVolts = v;
            f.stageOpen = open;
            return true;
        }
    }
    double current[2], slope[2];
    for (int step = 0; step < maxIterations; ++step)
    {
        if (step > 0)
            ++iterations;
        evaluateOutputStage (devices, v, current, slope);
        const double derivative = 1.0 + g0 * slope[0] + g1 * slope[1];
        const double change = -(v - open + g0 * current[0] + g1 * current[1]) / derivative;
        // Where the output stage's loop gain turns the slope over (mid snap), the full model solves.
        if (!(derivative > 0.0) || !std::isfinite (change))
            return false;
        if (std::abs (change) <= tolerance * (1.0 + std::abs (v)))
        {
            // The last step is short: the currents follow it along their slopes.
            f.tangentHeld = true;
            f.tangentVolts = v;
            f.tangentCurrents = { current[0], current[1] };
            f.tangentSlopes = { slope[0], slope[1] };
            f.tangentGain = { g0, g1 };
            f.tangentBend = outputStageBend (devices, v, slope, g0, g1);
            v += change;
            f.stageCurrents[0] = current[0] + slope[0] * change;
            f.stageCurrents[1] = current[1] + slope[1] * change;
            f.stageVoltages[0] = f.stageVoltages[1] = v;
            f.stageVolts = v;
            f.stageOpen = open;
            f.stageDerivative = derivative;
            return true;
        }
        v += change;
    }
    return false;
}

} // namespace nq::dsp::circuit
