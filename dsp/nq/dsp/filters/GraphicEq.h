#pragma once

#include "nq/dsp/filters/Biquad.h"

#include <array>
#include <cstddef>
#include <span>

namespace nq::dsp::filters
{
/** Stereo graphic equaliser of 10 octave or 30 third-octave peaking bands.
    A band at exactly 0 dB is skipped and costs nothing. */
class GraphicEq
{
public:
    static constexpr std::size_t maxBands = 30;

    /** Centre of band `index`: third-octave table for more than 10 bands, else
        the octave table; the index is held at the table's last entry. */
    static float centreFrequency (std::size_t bandCount, std::size_t index) noexcept;

    /** Stores the rate and the band count (10 or 30), designs every band, resets. */
    void prepare (double sampleRate, std::size_t bandCount) noexcept;
    void reset() noexcept;

    /** Ignored when unchanged; a band coming back from 0 dB starts from clear states. */
    void setGainDb (std::size_t band, float dB) noexcept;

    BiquadCoefficients<float> coefficientsFor (std::size_t band) const noexcept;

    /** In place; the two spans' sizes are used independently. */
    void process (std::span<float> left, std::span<float> right) noexcept;

    /** Summed response of the bands in dB at hz, for displays. */
    double magnitudeDb (double hz) const noexcept;

private:
    double sampleRate = 48000.0;
    std::size_t numBands = 10;
    std::array<float, maxBands> gains {};
    std::array<Biquad<float>, maxBands> leftBands;
    std::array<Biquad<float>, maxBands> rightBands;
};
} // namespace nq::dsp::filters
