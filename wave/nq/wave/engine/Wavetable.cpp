/*
 * Turns lists of harmonic amplitudes into band-limited sample rows and plays them back by
 * interpolation. The constructor fills the sample block once, with an inverse FFT for each frame
 * and level. A caller then gets a level from mipFor and hands it to read, which blends
 * neighbouring samples and frames without changing any state.
 */
#include "nq/wave/engine/Wavetable.h"

#include "nq/dsp/analysis/Fft.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace nq::wave::engine
{
namespace
{
// Level 0 stops at 1023 because bin 1024 is its own mirror in a 2048-point transform, so both
// writes for that harmonic would hit one bin. Level 5 keeps 32 harmonics, level 10 just the
// fundamental.
constexpr int harmonicLimit (int level) noexcept { return level == 0 ? 1023 : 1024 >> level; }
} // namespace

// Only a view of the name is kept, so its characters must outlive the table.
Wavetable::Wavetable (std::string_view tableName, std::span<const std::vector<double>> frames) : name (tableName)
{
    frameCount = static_cast<std::int32_t> (frames.size());
    samples.assign (frames.size() * static_cast<std::size_t> (floatsPerFrame), 0.0f);

    const dsp::analysis::Fft fft (cycle);
    std::vector<std::complex<double>> work (cycle);

    for (std::size_t f = 0; f < frames.size(); ++f)
    {
        const auto& frame = frames[f];
        double gain = 1.0;
        for (int k = 0; k < levels; ++k)
        {
            // The transform runs in place, so work still holds the previous level's samples here.
            std::fill (work.begin(), work.end(), std::complex<double> {});
            const int limit = harmonicLimit (k);
            for (int h = 1; h <= limit; ++h)
            {
                const double c =
                    static_cast<std::size_t> (h) <= frame.size() ? frame[static_cast<std::size_t> (h - 1)] : 0.0;
                work[static_cast<std::size_t> (h)] = { 0.0, -1024.0 * c };
                work[static_cast<std::size_t> (cycle - h)] = { 0.0, 1024.0 * c };
            }
            fft.inverse (work);

            // The fullest level sets the gain for the whole frame, so loudness does not jump
            // between levels; a silent frame keeps gain 1.
            if (k == 0)
            {
                double peak = 0.0;
                for (const auto& v : work)
                    peak = std::max (peak, std::abs (v.real()));
                gain = peak > 1.0e-9 ? 1.0 / peak : 1.0;
            }

            auto* out = samples.data() + (f * levels + static_cast<std::size_t> (k)) * rowLength;
            for (int n = 0; n < cycle; ++n)
                out[n] = static_cast<float> (gain * work[static_cast<std::size_t> (n)].real());
            out[cycle] = out[0];
        }
    }
}

int Wavetable::mipFor (double frequency, double sampleRate) noexcept
{
    // At 48000 Hz a 440 Hz note has room for 21600 / 440, about 49 harmonics: less than 64 but at
    // least 32, hence level 5.
    double n = 0.45 * sampleRate;
    if (frequency >= 1.0)
        n = n / frequency;
    if (std::isnan (n))
        return 0;
    double limit = 1024.0;
    for (int level = 0; level < 10; ++level, limit *= 0.5)
        if (n >= limit)
            return level;
    return 10;
}

float Wavetable::read (double phase, float position, int level) const noexcept
{
    if (frameCount < 1 || !std::isfinite (phase))
        return 0.0f;
    const double p = (phase - std::floor (phase)) * cycle;
    // A phase a hair below a whole cycle can round to exactly 2048: read it as 0.
    auto i = std::min (static_cast<int> (p), cycle - 1);
    auto fs = static_cast<float> (p - i);
    if (i < 0)
        i = 0, fs = 0.0f;

    const float pos = std::isfinite (position) ? std::clamp (position, 0.0f, 1.0f) : 0.0f;
    const float x = static_cast<float> (frameCount - 1) * pos;
    // Capped so that a frame above exists: with 4 frames, position 1 gives x = 3, lower = 2 and ff
    // = 1, which is exactly the last frame. A single frame is blended with itself.
    const int lower = std::min (static_cast<int> (x), std::max (static_cast<int> (frameCount), 2) - 2);
    const float ff = frameCount > 1 ? x - static_cast<float> (lower) : 0.0f;
    const int upper = std::min (lower + 1, static_cast<int> (frameCount) - 1);
    const int lv = std::clamp (level, 0, levels - 1);

    const float* r0 = row (lower, lv);
    const float* r1 = row (upper, lv);
    const float a = std::fma (fs, r0[i + 1] - r0[i], r0[i]);
    const float b = std::fma (fs, r1[i + 1] - r1[i], r1[i]);
    return std::fma (ff, b - a, a);
}
} // namespace nq::wave::engine
