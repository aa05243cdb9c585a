/*
 * Turns a magnitude curve into an impulse response whose energy comes as early as that magnitude
 * allows. minimumPhaseResponse picks a transform size, gets the spectrum from
 * minimumPhaseSpectrum, applies the delay as a phase slope, transforms back and fades the end.
 * Magnitudes are handled as logarithms until the last step of the spectrum, so a gain of zero has
 * to be lifted to a floor first.
 */
#include "nq/dsp/acoustics/MinimumPhase.h"

#include "nq/dsp/analysis/Fft.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::dsp::acoustics
{
namespace
{
constexpr int gridPoints = 480;
constexpr double lowestHz = 10.0;
constexpr double floorGain = 1.0e-5; // -100 dB keeps the logarithm finite
} // namespace

std::size_t fftSizeFor (std::size_t n)
{
    std::size_t size = 2;
    while (size < n)
        size *= 2;
    return size;
}

// The sample rate must be above 20 Hz, so that Nyquist lies above the lowest grid frequency and
// ratio is positive.
std::vector<std::complex<double>> minimumPhaseSpectrum (const Magnitude& magnitude, double sampleRate,
                                                        std::size_t fftSize)
{
    const std::size_t n = fftSizeFor (fftSize);
    const double nyquist = sampleRate * 0.5;
    const double ratio = std::log (nyquist / lowestHz);

    std::vector<double> gridLog (gridPoints);
    for (int i = 0; i < gridPoints; ++i)
    {
        const double hz = lowestHz * std::exp (ratio * i / (gridPoints - 1));
        const double gain = magnitude (hz);
        gridLog[(size_t)i] = std::log (std::isfinite (gain) ? std::max (gain, floorGain) : floorGain);
    }

    std::vector<std::complex<double>> data (n);
    for (std::size_t k = 0; k <= n / 2; ++k)
    {
        // Bins below 10 Hz, including 0 Hz, take the value at 10 Hz, as a logarithmic grid cannot
        // reach zero.
        const double hz = std::max (lowestHz, (double)k * sampleRate / (double)n);
        const double position = std::log (hz / lowestHz) / ratio * (gridPoints - 1);
        // Stops one short of the last point so that i + 1 stays inside the grid; at Nyquist t is
        // then 1.
        const auto i = (std::size_t)std::clamp ((int)position, 0, gridPoints - 2);
        const double t = std::clamp (position - (double)i, 0.0, 1.0);
        const double value = gridLog[i] + (gridLog[i + 1] - gridLog[i]) * t;
        data[k] = value;
        if (k > 0 && k < n / 2)
            data[n - k] = value;
    }

    const analysis::Fft fft (n);
    fft.inverse (data); // the real cepstrum
    // Folds the negative-time half onto the positive one: inner values double, the two unpaired
    // ones stay, the rest become zero. This keeps the log magnitude and adds the matching minimum
    // phase.
    for (std::size_t i = 1; i < n / 2; ++i)
        data[i] = 2.0 * data[i].real();
    data[0] = data[0].real();
    data[n / 2] = data[n / 2].real();
    for (std::size_t i = n / 2 + 1; i < n; ++i)
        data[i] = 0.0;
    fft.forward (data);
    for (auto& value : data)
        value = std::exp (value);
    return data;
}

std::vector<float> minimumPhaseResponse (const Magnitude& magnitude, double sampleRate, double delaySamples,
                                         std::size_t length)
{
    std::vector<float> result (length, 0.0f);
    if (length == 0)
        return result;

    // Four times the length keeps the cepstrum's aliasing and the delay's wrap out of the kept part.
    const std::size_t n = fftSizeFor (std::max<std::size_t> (length * 4, 4096));
    auto spectrum = minimumPhaseSpectrum (magnitude, sampleRate, n);
    const double delay = std::isfinite (delaySamples) ? std::clamp (delaySamples, 0.0, (double)length) : 0.0;
    for (std::size_t k = 0; k < n; ++k)
    {
        // The upper half holds negative frequencies: with n = 4096, bin 4095 counts as -1. Without
        // this the delayed response would not be real.
        const double bin = k <= n / 2 ? (double)k : (double)k - (double)n;
        spectrum[k] *= std::polar (1.0, -2.0 * std::numbers::pi * bin * delay / (double)n);
    }
    // The Nyquist bin of a fractional delay is not real; keeping its real part keeps the result real.
    spectrum[n / 2] = spectrum[n / 2].real();

    const analysis::Fft fft (n);
    fft.inverse (spectrum);
    for (std::size_t i = 0; i < length; ++i)
    {
        const double v = spectrum[i].real();
        result[i] = std::isfinite (v) ? (float)v : 0.0f;
    }
    fadeOutTail (result);
    return result;
}

void fadeOutTail (std::vector<float>& samples)
{
    const std::size_t fade = samples.size() / 10;
    if (fade == 0)
        return;
    const std::size_t start = samples.size() - fade;
    // The last factor is exactly 0, so the response ends in silence; 2064 samples fade over the
    // last 206, and fewer than 10 are left alone.
    for (std::size_t i = 0; i < fade; ++i)
        samples[start + i] *= (float)(0.5 + 0.5 * std::cos (std::numbers::pi * (double)(i + 1) / (double)fade));
}
} // namespace nq::dsp::acoustics
