#pragma once

namespace nq::dsp::nonlinear
{
/** The constants of the pentode equations of one tube type. */
struct PentodeParameters
{
    double mu = 0.0;
    double ex = 1.35;
    double kg1 = 1.0;
    double kg2 = 1.0;
    double kp = 1.0;
    double kvb = 1.0;

    bool operator== (const PentodeParameters&) const = default;
};

/** How one tube differs from its type; (1, 0, 1) is the ideal tube. */
struct TubeDeviation
{
    double currentScale = 1.0; // multiplies the tube's currents
    double biasOffsetVolts = 0.0; // added to the grid voltage
    double muScale = 1.0; // multiplies mu

    bool operator== (const TubeDeviation&) const = default;
};

enum class TubeMatching : int
{
    matched = 0,
    typical = 1,
    unmatched = 2
};

} // namespace nq::dsp::nonlinear
