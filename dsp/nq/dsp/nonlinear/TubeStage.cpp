/*
 * Models a triode by looking up a tabulated current curve around an idle point and rescaling the
 * result so that silence gives 0. updateOperatingPoint() derives the idle current and the scale
 * that shape() and processSample() share, so prepare() or setBias() must have run before either is
 * used. processSample() also carries a slowly moving bias shift and a DC blocker from sample to
 * sample, which makes its output depend on the signal's past.
 */
#include "nq/dsp/nonlinear/TubeStage.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace nq::dsp::nonlinear
{
namespace
{
constexpr std::size_t tableSize = 2048;
constexpr float gridScale = 0.1125f;

std::array<float, tableSize> buildPlateCurrentTable()
{
    std::array<float, tableSize> table {};
    for (std::size_t j = 0; j < tableSize; ++j)
    {
        const double v = static_cast<double> (j) * 3.2 / 2047.0 - 1.6;
        // Soft knee towards 1 for a positive grid.
        const double e = 14.0 * v > 30.0 ? 1.0 : v - std::log1p (std::exp (14.0 * v)) / 14.0 + 1.0;
        // Bisection for the m that equals (e - m)^1.5: the left side rises with m and the right
        // side does not, so there is one crossing. For e = 1 it settles near 0.43, and for e at or
        // below 0 it shrinks to practically 0.
        double lo = 0.0, hi = 1.0;
        for (int step = 0; step < 48; ++step)
        {
            const double m = 0.5 * (lo + hi);
            if (m < std::pow (std::max (e - m, 0.0), 1.5))
                lo = m;
            else
                hi = m;
        }
        table[j] = static_cast<float> (0.5 * (lo + hi));
    }
    return table;
}

const std::array<float, tableSize>& plateCurrentTable()
{
    static const std::array<float, tableSize> table = buildPlateCurrentTable();
    return table;
}
} // namespace

float TubeStage::plateCurrent (float v) noexcept
{
    const auto& table = plateCurrentTable();
    const float a = (v + 1.6f) / 3.2f;
    if (!(a >= 0.0f)) // below the table, or not a number
        return table[0];
    if (a > 1.0f)
        return table[tableSize - 1];
    const float position = a * 2047.0f;
    // The cap keeps d + 1 inside the table: at v = 1.6 the position is 2047, d is 2046 and the
    // fraction 1, which yields the last entry.
    const std::size_t d = std::min (static_cast<std::size_t> (position), tableSize - 2);
    return table[d] + (table[d + 1] - table[d]) * (position - static_cast<float> (d));
}

void TubeStage::prepare (double sampleRate) noexcept
{
    dcBlocker.sampleRate = sampleRate;
    dcBlocker.mode = filters::OnePole::highPass;
    dcBlocker.setCutoff (10.0);
    dcBlocker.reset();
    // Fractions of the remaining distance covered per sample, for time constants of 2 ms and 120
    // ms. At 48 kHz they are about 0.0104 and 0.00017.
    shiftAttack = static_cast<float> (1.0 - std::exp (-1.0 / (0.002 * sampleRate)));
    shiftRelease = static_cast<float> (1.0 - std::exp (-1.0 / (0.12 * sampleRate)));
    updateOperatingPoint();
    reset();
}

void TubeStage::reset() noexcept
{
    dcBlocker.reset();
    biasShift = 0.0f;
}

void TubeStage::setDriveDb (float dB) noexcept { drive = std::pow (10.0f, dB / 20.0f); }

void TubeStage::setBias (float newBias) noexcept
{
    bias = std::clamp (newBias, -1.0f, 1.0f);
    updateOperatingPoint();
}

void TubeStage::updateOperatingPoint() noexcept
{
    operatingPoint = 0.25f * bias - 0.45f;
    idleCurrent = plateCurrent (operatingPoint);
    // The central difference is a slope per grid unit; gridScale turns it into a slope per input
    // unit, so small signals pass with gain 1 at drive 1.
    const float slope =
        (plateCurrent (operatingPoint + 0.01f) - plateCurrent (operatingPoint - 0.01f)) / 0.02f * gridScale;
    normalisation = 1.0f / slope;
}

float TubeStage::shape (float x) const noexcept
{
    return (plateCurrent (x * drive * gridScale + operatingPoint) - idleCurrent) * normalisation;
}

float TubeStage::processSample (float x) noexcept
{
    const float grid = x * drive * gridScale + operatingPoint - biasShift;
    // Grid current charges the coupling; the new shift acts from the next sample.
    const float target = grid > 0.0f ? std::min (grid, 0.35f) : 0.0f;
    biasShift += (target - biasShift) * (target > biasShift ? shiftAttack : shiftRelease);
    const float out = (plateCurrent (grid) - idleCurrent) * normalisation;
    return dcBlocker.processSample (out);
}

void TubeStage::process (std::span<float> samples) noexcept
{
    for (auto& x : samples)
        x = processSample (x);
}
} // namespace nq::dsp::nonlinear
