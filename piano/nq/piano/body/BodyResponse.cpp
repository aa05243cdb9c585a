/*
 * Synthesises stereo impulse responses for the soundboard's upper range and for the room. Both
 * start from seeded noise that is split into bands, given a decay per band, summed and scaled by
 * its energy; the same seed and settings therefore give the same response. The plate is then
 * high-passed and coloured by a minimum-phase filter, while the room adds scattered early
 * reflections. The left and right channels run the same code with different seeds, which gives
 * them the same character but different detail.
 */
#include "nq/piano/body/BodyResponse.h"

#include "nq/piano/body/Soundboard.h"

#include "nq/dsp/filters/ResponseFilter.h"
#include "nq/dsp/generators/MinimalStandard.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <numbers>

namespace nq::piano
{
namespace
{
using std::numbers::pi;

using dsp::filters::filteredResponse;
using dsp::filters::FilterType;
using dsp::generators::MinimalStandard;

std::vector<double> whiteNoise (std::size_t n, unsigned seed)
{
    MinimalStandard generator (seed);
    std::vector<double> x (n);
    for (auto& v : x)
        v = generator.nextBipolar();
    return x;
}

/** Multiplies y by the minimum-phase filter of magnitude gain(f), via the real cepstrum. */
std::vector<double> minimumPhaseShaped (const std::vector<double>& y, double fs,
                                        const std::function<double (double)>& gain)
{
    // The transform length is a power of two of at least twice the signal, 256 for 100 samples.
    // The zero padding leaves the filter's tail room to ring out instead of wrapping onto the
    // start.
    const std::size_t n = y.size();
    std::size_t N = 2;
    if (n >= 2)
        for (N = 4; N < 2 * n; N *= 2)
        {
        }
    int order = 0;
    while (((std::size_t)1 << order) < N)
        ++order;
    juce::dsp::FFT fft (order);
    using C = juce::dsp::Complex<float>;
    std::vector<C> a (N), b (N);

    // Bins above N / 2 take the gain of their mirror frequency, which makes the log spectrum even
    // and its cepstrum real. The floor of 1e-6 keeps the logarithm finite where the gain is zero.
    for (std::size_t k = 0; k < N; ++k)
        a[k] = C ((float)std::log (std::max (1e-6, gain ((double)std::min (k, N - k) * fs / (double)N))), 0.0f);
    fft.perform (a.data(), b.data(), true); // real cepstrum
    // Folds the cepstrum onto positive times: that half is doubled and the negative half cleared,
    // while bins 0 and N / 2 stay as they are. The magnitude is kept and the phase becomes the
    // minimum one.
    for (std::size_t k = 1; k < N / 2; ++k)
        b[k] *= 2.0f;
    for (std::size_t k = N / 2 + 1; k < N; ++k)
        b[k] = C (0.0f, 0.0f);
    fft.perform (b.data(), a.data(), false);
    // The complex exponential turns log magnitude and phase back into the filter's spectrum.
    for (auto& v : a)
        v = std::exp (v);

    std::vector<C> signal (N), spectrum (N);
    for (std::size_t i = 0; i < n; ++i)
        signal[i] = C ((float)y[i], 0.0f);
    fft.perform (signal.data(), spectrum.data(), false);
    for (std::size_t k = 0; k < N; ++k)
        spectrum[k] *= a[k];
    fft.perform (spectrum.data(), signal.data(), true);
    std::vector<double> out (n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = signal[i].real();
    return out;
}

std::vector<float> plateChannel (const BoardData& board, double warmth, double fs, unsigned seed)
{
    const auto n = (std::size_t) (0.12 * fs);
    const auto x = whiteNoise (n, seed);
    // The cap of 0.95 leaves the direct impulse at least a twentieth of the energy, whatever the
    // board says.
    const double r = std::clamp (board.reverberantShare, 0.0, 0.95);
    const double lastQ = board.q.empty() ? 1.0 : board.q.back();
    const double lastFrequency = board.frequencyHz.empty() ? 0.0 : board.frequencyHz.back();

    std::vector<double> acc (n, 0.0);
    // Centres a third of an octave apart, from 500 Hz to 16 kHz. Bands well below the crossover or
    // too near half the sample rate are skipped.
    for (int j = -3; j <= 12; ++j)
    {
        const double fc = 1000.0 * std::pow (2.0, j / 3.0);
        if (fc < 0.7 * board.crossoverHz || fc > std::min (0.45 * fs, 16000.0))
            continue;
        // The loss continues from the last mode's Q and grows with the distance above its
        // frequency. With a Q of 50 and no such excess, the 1 kHz band decays by 60 dB in about
        // 0.11 s.
        const double eta = 1.0 / lastQ + std::max (0.0, fc - lastFrequency) * 6e-6;
        const double T = std::clamp (6.91 / (pi * fc * eta), 0.004, 0.12);
        const auto band = filteredResponse (x, FilterType::bandPass, fs, fc, 4.32);
        const double step = std::exp (-6.91 / (fs * T));
        // A decaying band's energy grows with T, so starting at 1 / sqrt(T) gives long and short
        // bands about the same energy.
        double envelope = 1.0 / std::sqrt (T);
        for (std::size_t k = 0; k < n; ++k)
        {
            acc[k] += band[k] * envelope;
            envelope *= step;
        }
    }

    double energy = 0.0;
    for (double v : acc)
        energy += v * v;
    // Scales the diffuse part to energy r. The direct impulse added below carries 1 - r, so a
    // share of 0.75 gives an impulse of 0.5. If no band was used, only the impulse remains.
    const double scale = energy > 0.0 ? std::sqrt (r / energy) : 0.0;
    for (auto& v : acc)
        v *= scale;
    if (n > 0)
        acc[0] += std::sqrt (1.0 - r);

    // A crossover at or above half the rate would make the high-pass unstable: it is held below it.
    const double highPass = std::min (board.crossoverHz, 0.49 * fs);
    acc = filteredResponse (filteredResponse (acc, FilterType::highPass, fs, highPass, 0.707), FilterType::highPass, fs,
                            highPass, 0.707);
    // Colours the impulse and the diffuse part together, so it has to come after they are joined.
    // Minimum phase keeps the attack at the start, without ringing ahead of it.
    acc = minimumPhaseShaped (
        acc, fs,
        [&] (double f) { return std::pow (10.0, (warmthDb (f, warmth) + board.radiationCorrectionDb (f)) / 20.0); });
    if (n >= 6)
    {
        // Fades the last sixth to zero with a half cosine. It comes after the filters because they
        // lengthen the tail, and an abrupt end would click.
        const std::size_t L = n / 6;
        for (std::size_t k = 0; k < L; ++k)
            acc[n - 1 - k] *= 0.5 - 0.5 * std::cos ((double)k * pi / (double)L);
    }
    return std::vector<float> (acc.begin(), acc.end());
}

std::vector<float> roomChannel (const RoomShape& room, double fs, unsigned seed)
{
    const auto n = (std::size_t) (fs * room.lengthSeconds);
    std::vector<double> b (n, 0.0);

    // A separate generator with its own seed, so the number of reflections can change without
    // altering the noise of the tail.
    MinimalStandard reflections (seed ^ 0x5EEDu);
    for (int i = 0; i < 12; ++i)
    {
        const double t = room.predelaySeconds + 0.05 * reflections.nextUnit();
        const double sign = reflections.nextUnit() < 0.5 ? -0.6 : 0.6;
        // Reflections that fall beyond the end are dropped, but their random draws are still used
        // up, so the others keep their sequence.
        const auto at = (std::size_t) (t * fs);
        if (at < n)
            b[at] += sign * std::exp (-(t - room.predelaySeconds) / 0.03);
    }

    const auto x = whiteNoise (n, seed);
    const auto low = filteredResponse (x, FilterType::lowPass, fs, 500.0, 0.707);
    const auto high = filteredResponse (x, FilterType::highPass, fs, 4000.0, 0.707);
    // The tail sets in 8 ms after the predelay and rises over 15 ms, leaving the first reflections
    // exposed. The minimum keeps the start inside the buffer for very short rooms.
    const auto i0 = std::min (n, (std::size_t) (room.predelaySeconds * fs) + (std::size_t) (0.008 * fs));
    const auto fade = (std::size_t) (0.015 * fs);
    const double t60 = room.decaySeconds;
    // Factors per sample that give each band its own 60 dB time: with 2 s in the middle, the lows
    // take 2.5 s and the highs 0.9 s.
    const double dLow = std::exp (-6.91 / (1.25 * t60 * fs)), dMid = std::exp (-6.91 / (t60 * fs)),
                 dHigh = std::exp (-6.91 / (0.45 * t60 * fs));
    double gLow = 1.0, gMid = 1.0, gHigh = 1.0;
    for (std::size_t k = 0; i0 + k < n; ++k)
    {
        const std::size_t i = i0 + k;
        const double ramp = k < fade ? (double)k / (double)fade : 1.0;
        // The middle is what the two filters leave over, so the three bands add up to the original
        // noise exactly before they are weighted.
        const double mid = x[i] - low[i] - high[i];
        b[i] += ramp * (0.12 * gLow * low[i] + 0.12 * gMid * mid + 0.1 * gHigh * high[i]);
        gLow *= dLow;
        gMid *= dMid;
        gHigh *= dHigh;
    }

    double energy = 0.0;
    for (double v : b)
        energy += v * v;
    // Brings each channel to unit energy, so room size does not change the overall level by
    // itself. A silent or empty buffer stays silent instead of dividing by zero.
    const double scale = energy > 0.0 ? 1.0 / std::sqrt (energy) : 0.0;
    std::vector<float> out (n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = (float)(b[i] * scale);
    return out;
}
} // namespace

StereoResponse synthesisePlate (const BoardData& board, double warmth, double sampleRate, unsigned seed)
{
    // Neighbouring seeds give each side different noise, while both share the board's decay and
    // colouring.
    return { plateChannel (board, warmth, sampleRate, seed), plateChannel (board, warmth, sampleRate, seed + 1) };
}

StereoResponse synthesiseRoom (const RoomShape& room, double sampleRate, unsigned seed)
{
    // The offset also reaches the reflection generator, so the early reflections differ between
    // the sides as well.
    return { roomChannel (room, sampleRate, seed), roomChannel (room, sampleRate, seed + 7) };
}

RoomShape roomShapeFor (double size) noexcept
{
    // These constants are the formulas below evaluated at 0, and the next ones at 1. They must be
    // changed together, or the shape jumps at the ends of the range.
    if (size < 0.0)
        return { 0.5, 0.005, 0.605 };
    if (size > 1.0)
        return { 3.5, 0.03, 4.23 };
    RoomShape r;
    r.decaySeconds = 0.5 + 3.0 * size;
    r.predelaySeconds = 0.005 + 0.025 * size;
    // The length covers the predelay plus 1.2 decay times, so the middle band has fallen by about
    // 72 dB at the end. A size of 0.5 gives 2 s of decay and 2.4175 s in all.
    r.lengthSeconds = std::min (1.2 * r.decaySeconds + r.predelaySeconds, 4.5);
    return r;
}
} // namespace nq::piano
