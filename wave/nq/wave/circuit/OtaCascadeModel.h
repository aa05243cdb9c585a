#pragma once

#include "nq/wave/circuit/OtaCascadeComponents.h"

#include <array>
#include <cstdint>

namespace nq::wave::circuit
{
/** The per-voice filter: four OTA integrator stages with a resonance OTA, trapezoidal, solved per sample by
    damped Newton steps with a closed-form solve of its bidiagonal-plus-corner Jacobian. A plain value type:
    copying one copies its whole state. Audio thread once prepared; allocates nothing. */
class OtaCascadeModel
{
public:
    struct Evaluation
    {
        std::array<double, 4> residual {};
        std::array<double, 4> diagonal {};
        std::array<double, 4> coupling {}; // [0] the resonance corner, [j] stage j+1 on stage j
        double maxResidual = 0.0;
    };

    /** A Newton step at most this long (volts, every stage) is the last one. The dividers bring a stage's
        voltage to the OTA input at about 1/450, so a 50 mV step moves the tanh arguments by about 0.1 mV
        there, where the curve is straight enough that the point reached is within about 0.1 mV of the exact
        solution (quadratic convergence); most samples need a single evaluation. */
    static constexpr double finalStep = 5.0e-2;

    /** Derives the coefficients and clears state and counters; leaves bias, mix and flags as they were. */
    void prepare (double sampleRate, const OtaCascadeComponents& components) noexcept;
    /** Clears the voltages, currents, input history and the convergence flag. */
    void reset() noexcept;
    /** One sample in volts (nominally +-5 V at full scale) with the bias currents and mix set now. */
    double processSample (double input) noexcept;
    void evaluate (const std::array<double, 4>& v, double input, Evaluation& out) noexcept;
    /** The Newton step -J^-1 F for a residual F and the Jacobian's diagonal and couplings. */
    static std::array<double, 4> newtonStep (const std::array<double, 4>& residual,
                                             const std::array<double, 4>& diagonal,
                                             const std::array<double, 4>& coupling) noexcept;

    std::array<double, 4> stageStep {};
    std::array<double, 4> dividerRatios {};
    double leakConductance = 0.0;
    double inputAttenuation = 0.0;
    double inputResistance = 0.0;
    double resonanceRatio = 0.0;
    double cutoffBiasAmps = 0.0;
    double resonanceBiasAmps = 0.0;
    std::array<double, 5> mix { 0.0, 0.0, 0.0, 0.0, 1.0 };
    bool plainLowpass = true;
    std::array<double, 4> voltages {};
    std::array<double, 4> currents {};
    /** The Jacobian the last sample's final step came from, and that sample's input: the next solve starts
        one Newton step from the last voltages with these slopes (the circuit linearised where it was), which
        lands so near the root that nearly every sample stops after one evaluation. */
    std::array<double, 4> lastDiagonal { 1.0, 1.0, 1.0, 1.0 };
    std::array<double, 4> lastCoupling {};
    double lastInput = 0.0;
    std::array<double, 5> saturation {};
    bool converged = false;
    std::int32_t unconvergedSamples = 0;
    std::int64_t evaluations = 0;
};
} // namespace nq::wave::circuit
