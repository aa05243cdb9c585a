/*
 * Passes both channels through a chain of peaking filters at fixed centre frequencies, with one
 * gain per band for the pair. prepare and setGainDb design the coefficients, while process and
 * magnitudeDb use them as they stand and skip bands at 0 dB. Gains are stored for all 30 possible
 * bands, so one set beyond the current count is kept and takes effect once prepare raises the
 * count.
 */
#include "nq/dsp/filters/GraphicEq.h"

#include "nq/dsp/filters/BiquadDesign.h"

#include <algorithm>

namespace nq::dsp::filters
{
namespace
{
constexpr std::array<float, 10> octaveCentres { 31.5f,   63.0f,   125.0f,  250.0f,  500.0f,
                                                1000.0f, 2000.0f, 4000.0f, 8000.0f, 16000.0f };
constexpr std::array<float, 30> thirdOctaveCentres { 25.0f,   31.5f,   40.0f,    50.0f,    63.0f,    80.0f,
                                                     100.0f,  125.0f,  160.0f,   200.0f,   250.0f,   315.0f,
                                                     400.0f,  500.0f,  630.0f,   800.0f,   1000.0f,  1250.0f,
                                                     1600.0f, 2000.0f, 2500.0f,  3150.0f,  4000.0f,  5000.0f,
                                                     6300.0f, 8000.0f, 10000.0f, 12500.0f, 16000.0f, 20000.0f };
} // namespace

float GraphicEq::centreFrequency (std::size_t bandCount, std::size_t index) noexcept
{
    if (bandCount > 10)
        return thirdOctaveCentres[std::min (index, thirdOctaveCentres.size() - 1)];
    return octaveCentres[std::min (index, octaveCentres.size() - 1)];
}

void GraphicEq::prepare (double newSampleRate, std::size_t bandCount) noexcept
{
    sampleRate = newSampleRate;
    // The count must be stored before the loop, because coefficientsFor picks the centre table and
    // the q from it.
    numBands = std::min (bandCount, maxBands);
    for (std::size_t b = 0; b < numBands; ++b)
    {
        const auto c = coefficientsFor (b);
        leftBands[b].setCoefficients (c);
        rightBands[b].setCoefficients (c);
    }
    reset();
}

void GraphicEq::reset() noexcept
{
    for (std::size_t b = 0; b < maxBands; ++b)
    {
        leftBands[b].reset();
        rightBands[b].reset();
    }
}

void GraphicEq::setGainDb (std::size_t band, float dB) noexcept
{
    if (band >= maxBands || dB == gains[band])
        return;
    // process skips a band at 0 dB, so its states still hold samples from before the pause and
    // could click when it resumes.
    if (gains[band] == 0.0f)
    {
        leftBands[band].reset();
        rightBands[band].reset();
    }
    // coefficientsFor reads the stored gain, so this has to precede the design.
    gains[band] = dB;
    if (band < numBands)
    {
        const auto c = coefficientsFor (band);
        leftBands[band].setCoefficients (c);
        rightBands[band].setCoefficients (c);
    }
}

BiquadCoefficients<float> GraphicEq::coefficientsFor (std::size_t band) const noexcept
{
    // At a rate of 32000 Hz the limit is 14400, so the 16000 Hz octave band moves down to 14400.
    const double f = std::min (0.45 * sampleRate, static_cast<double> (centreFrequency (numBands, band)));
    // These match bandwidths of a third of an octave and one octave, from q = sqrt (2^n) / (2^n -
    // 1) for n octaves.
    const double q = numBands > 10 ? 4.32 : 1.41;
    return toFloat (designBiquad (FilterType::peak, sampleRate, f, q, gains[std::min (band, maxBands - 1)]));
}

void GraphicEq::process (std::span<float> left, std::span<float> right) noexcept
{
    for (std::size_t b = 0; b < numBands; ++b)
    {
        // A peak at 0 dB has equal numerator and denominator, so leaving it out does not change
        // the response.
        if (gains[b] == 0.0f)
            continue;
        Biquad<float>::processPair (leftBands[b], left, rightBands[b], right);
    }
}

double GraphicEq::magnitudeDb (double hz) const noexcept
{
    const double f = std::min (0.49 * sampleRate, std::max (1.0, hz));
    double sum = 0.0;
    // The bands run in series, so their gains multiply and their dB values add.
    for (std::size_t b = 0; b < numBands; ++b)
        if (gains[b] != 0.0f)
            sum += filters::magnitudeDb (leftBands[b].getCoefficients(), f, sampleRate);
    return sum;
}
} // namespace nq::dsp::filters
