// The coupled power stage's phase inverter and the grid conduction of the power tubes.
#include "nq/dsp/nonlinear/CoupledPowerStage.h"
#include "nq/dsp/nonlinear/RootSearch.h"
#include "nq/dsp/nonlinear/TriodeStage.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::nonlinear
{
namespace
{
// Entry j stands for an open-circuit grid voltage h = (j / scale)^2 - 1.5, so the table runs from
// -1.5 V to 600 V. The first step is about 0.00014 V wide and the last about 0.59 V.
constexpr int gridTableSize = 2048;
constexpr double gridTableScale = 83.4641599829682; // 2047 / sqrt (600 + 1.5), finer near conduction
} // namespace

// Finds the DC operating point, then tabulates both output swings against the input voltage on the
// AC load lines through that point. buildGridTable reads the sourceOhms set here and
// calibrateLevel divides by inverterGain, so both need this to have run first.
void CoupledPowerStage::buildInverter()
{
    if (!inverterPresent)
    {
        inverterGain = 1.0;
        inputScale = (float)amp.driverGain;
        outputOhmsOfSide = { design.driverOhms, design.driverOhms };
        inverterA = {};
        inverterB = {};
    }
    else
    {
        const auto& pair = amp.phaseInverter;
        const auto& tube = amp.inverterTube;
        const double vi = pair.supplyVolts, ra = pair.plateResistorOhms;
        const double rb = pair.otherPlateResistorOhms > 0.0 ? pair.otherPlateResistorOhms : ra;
        const double rbias = pair.cathodeResistorOhms, rtail = pair.tailResistorOhms, rl = pair.loadOhms;
        // The tail current that would drop the whole supply across the cathode and tail resistors;
        // it is the upper bracket of both tail searches.
        const double tailTop = vi / std::max (rbias + rtail, 1e-9);

        // The current of one side on a load line of slope r through (i0, v0).
        auto side = [&] (double vgk, double vk, double r, double i0, double v0)
        {
            // A positive grid is compressed smoothly below 1 V: 2 V becomes 0.96 V, while the
            // slope at 0 stays 1.
            const double grid = vgk > 0.0 ? std::tanh (vgk) : vgk;
            auto f = [&] (double i) { return TriodeStage::plateCurrent (grid, v0 - r * (i - i0) - vk, tube) - i; };
            // At this current the load line has brought the plate down to the cathode's voltage,
            // so the root is sought below it.
            const double hi = std::max ((v0 + r * i0 - vk) / std::max (r, 1e-9), 0.0);
            return solveBracketed (f, 0.0, hi, 1e-12);
        };

        auto dcResidual = [&] (double it)
        {
            // At rest the grids sit at the junction of the two resistors: the drop over rbias is
            // the bias, and the drop over rtail is vg0 below.
            const double vgk = -it * rbias, vk = it * (rbias + rtail);
            return side (vgk, vk, ra, 0.0, vi) + side (vgk, vk, rb, 0.0, vi) - it;
        };
        const double it0 = solveBracketed (dcResidual, 0.0, tailTop, 1e-14);
        const double vg0 = it0 * rtail;
        const double ia0 = side (-it0 * rbias, it0 * (rbias + rtail), ra, 0.0, vi);
        const double ib0 = side (-it0 * rbias, it0 * (rbias + rtail), rb, 0.0, vi);
        const double va0 = vi - ra * ia0, vb0 = vi - rb * ib0;
        // Signal swings also see the following load, so 100k with 220k acts as 68.75k. The DC
        // point above uses the plate resistor alone.
        const double raAc = rl > 0.0 ? ra * rl / (ra + rl) : ra;
        const double rbAc = rl > 0.0 ? rb * rl / (rb + rl) : rb;

        auto solve = [&] (double in, double& outA, double& outB)
        {
            auto currents = [&] (double it, double& ia, double& ib)
            {
                const double vk = it * (rbias + rtail);
                // Only side A's grid receives the input. Side B is driven through the shared
                // cathode voltage vk, which is why its swing is opposite and need not be equally
                // large.
                ia = side (in + vg0 - vk, vk, raAc, ia0, va0);
                ib = side (vg0 - vk, vk, rbAc, ib0, vb0);
            };
            auto residual = [&] (double it)
            {
                double ia = 0.0, ib = 0.0;
                currents (it, ia, ib);
                return ia + ib - it;
            };
            const double it = solveBracketed (residual, 0.0, tailTop, 1e-12);
            double ia = 0.0, ib = 0.0;
            currents (it, ia, ib);
            outA = -(ia - ia0) * raAc;
            outB = -(ib - ib0) * rbAc;
        };

        double restA = 0.0, restB = 0.0;
        solve (0.0, restA, restB);
        // The 1025 entries span -0.6 to 0.6 times the supply; at 300 V that is -180 V to 180 V in
        // steps of 0.35 V. Subtracting the rest values puts entry 512, at input 0, at 0 up to
        // rounding.
        const double origin = -0.6 * vi, scale = 1024.0 / (1.2 * vi);
        inverterA = { std::vector<float> (1025), origin, scale };
        inverterB = { std::vector<float> (1025), origin, scale };
        for (int j = 0; j < 1025; ++j)
        {
            double a = 0.0, b = 0.0;
            solve (origin + j / scale, a, b);
            inverterA.values[(size_t)j] = (float)(a - restA);
            inverterB.values[(size_t)j] = (float)(b - restB);
        }
        inverterA.seal();
        inverterB.seal();
        double upA = 0.0, upB = 0.0, downA = 0.0, downB = 0.0;
        solve (0.01, upA, upB);
        solve (-0.01, downA, downB);
        // Half the slope of B minus A over the 0.02 V between the probes. Swings of 0.3 V and -0.3
        // V that reverse with the input give 1.2 * 0.5 / 0.02 = 30. The floor keeps the divisions
        // by this gain finite.
        inverterGain = std::max (((upB - upA) - (downB - downA)) * 0.5 / 0.02, 0.001);
        inputScale = (float)(amp.driverGain / inverterGain);
        outputOhmsOfSide = { rb, ra };
    }

    const double leak =
        inverterPresent && amp.phaseInverter.loadOhms > 0.0 ? amp.phaseInverter.loadOhms : design.gridLeakOhms;
    const double farads = std::max (design.couplingFarads, 1e-12);
    invCoupling = 1.0 / farads;
    for (std::size_t s = 0; s < 2; ++s)
    {
        const double rout = outputOhmsOfSide[s];
        // For fast changes the coupling capacitor joins leak and plate resistance in parallel, but
        // its charge drains through both in series. With 220k, 100k, a 1.5k stopper and 47 nF the
        // source is 70.25k and the time constant about 15 ms.
        sourceOhms[s] = leak * rout / (leak + rout) + design.gridStopperOhms;
        dischargeRate[s] = 1.0 / (farads * (leak + rout));
    }
}

void CoupledPowerStage::buildGridTable()
{
    const double a = 1.0 / gridTableScale;
    for (std::size_t s = 0; s < 2; ++s)
    {
        auto& table = gridTables[s];
        table = { std::vector<float> (gridTableSize), 0.0, gridTableScale };
        std::vector<double> exact (gridTableSize);
        for (int j = 0; j < gridTableSize; ++j)
        {
            const double t = j / gridTableScale, h = t * t - 1.5;
            auto residual = [&] (double g)
            {
                double slope = 0.0;
                return h - g - sourceOhms[s] * TriodeStage::gridCurrent (g, slope);
            };
            // Solves the grid voltage that remains after the grid current's drop over the source
            // resistance. h is at least -1.5, so the bracket starts 1 V or more below it and ends
            // 1 V above it.
            exact[(size_t)j] = solveBracketed (residual, -2.5, h + 1.0, 1e-9);
            table.values[(size_t)j] = (float)exact[(size_t)j];
        }
        table.seal();
        auto& linear = gridIntegral[s];
        auto& square = gridSquareIntegral[s];
        linear.assign (gridTableSize, 0.0);
        square.assign (gridTableSize, 0.0);
        for (std::size_t j = 1; j < (size_t)gridTableSize; ++j)
        {
            // Adds up the integrals over h of the grid voltage and of its square. Between entries
            // the voltage is taken as u + v * x in the square-root coordinate, where dh = 2 * (w +
            // x) dx, which gives these polynomials exactly. They use the stored floats, so they
            // belong to the table as rounded.
            const double w = (double)(j - 1) * a;
            const double u = table.values[j - 1], v = ((double)table.values[j] - u) * gridTableScale;
            linear[j] = linear[j - 1] + 2.0 * (u * w * a + (u + v * w) * a * a / 2.0 + v * a * a * a / 3.0);
            square[j] =
                square[j - 1] + 2.0 * (w * u * u * a + (u * u + 2.0 * u * v * w) * a * a / 2.0 +
                                       (w * v * v + 2.0 * u * v) * a * a * a / 3.0 + v * v * a * a * a * a / 4.0);
        }
    }
}

} // namespace nq::dsp::nonlinear
