#pragma once

#include "nq/dsp/filters/Biquad.h"

#include <array>

namespace nq::dsp::dynamics
{
/** The optional high-pass on a compressor's stereo key, so that bass does not
    pump the gain: second order, Q 0.707, the same coefficients for both
    channels, off below 20 Hz and at most 0.45 fs. Shared by Compressor and
    TubeCompressor. */
class DetectorHighPass
{
public:
    /** Recomputes the coefficients for the new rate; the states are kept. */
    void prepare (double sampleRate) noexcept;
    /** Clears both states. */
    void reset() noexcept;

    /** An unchanged frequency does nothing; a new one keeps the states. */
    void setFrequencyHz (float hz) noexcept;
    bool isOn() const noexcept { return frequencyHz >= 20.0f; }

    /** Filters one key sample of each channel in place. */
    void processSample (float& left, float& right) noexcept
    {
        left = filters[0].processSample (left);
        right = filters[1].processSample (right);
    }

private:
    void updateCoefficients() noexcept;

    std::array<filters::Biquad<float>, 2> filters;
    double sampleRate = 44100.0;
    float frequencyHz = 0.0f;
};
} // namespace nq::dsp::dynamics
