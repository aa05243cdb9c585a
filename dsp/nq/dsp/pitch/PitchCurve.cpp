/*
 * Turns a mono recording into one frequency per hop and converts frames to note numbers.
 * analysePitch filters and halves the rate, measures a window around each hop time, then lets two
 * in-place passes clean the finished curve. Those passes compare a frame with both neighbours, so
 * they run after the whole curve is filled, and the first and last frames are never altered.
 */
#include "nq/dsp/pitch/PitchCurve.h"

#include "nq/dsp/analysis/PitchEstimate.h"
#include "nq/dsp/filters/Biquad.h"
#include "nq/dsp/filters/BiquadDesign.h"

#include <cmath>

namespace nq::dsp::pitch
{
float PitchCurve::semitones (std::size_t frame) const noexcept
{
    // The negated comparison also sends NaN to the unvoiced result, so log2 sees positive values
    // or NaN never reaches it.
    if (frame >= frequencies.size() || !(frequencies[frame] > 0.0f))
        return 0.0f;
    return 69.0f + 12.0f * std::log2 (frequencies[frame] / 440.0f);
}

namespace
{
void repairOctaves (std::vector<float>& f)
{
    // Repairs happen in place, so p may already be a corrected value when the next triple is
    // examined.
    for (std::size_t k = 2; k < f.size(); ++k)
    {
        const float p = f[k - 2], x = f[k - 1], n = f[k];
        if (!(p > 0.0f && x > 0.0f && n > 0.0f))
            continue;
        const float avg = (p + n) / 2.0f;
        float candidate = 0.0f;
        // For 200, 100, 200 Hz the average is 200 and twice the middle matches it, so the middle
        // becomes 200.
        if (std::abs (2.0f * x / avg - 1.0f) < 0.08f)
            candidate = 2.0f * x;
        else if (std::abs ((x / 2.0f) / avg - 1.0f) < 0.08f)
            candidate = x / 2.0f;
        if (candidate > 0.0f && std::abs (x / avg - 1.0f) > 0.3f)
            f[k - 1] = candidate;
    }
}

void repairGaps (std::vector<float>& f)
{
    for (std::size_t k = 2; k < f.size(); ++k)
    {
        const float p = f[k - 2], x = f[k - 1], n = f[k];
        if (x > 0.0f && !(p > 0.0f) && !(n > 0.0f))
            f[k - 1] = 0.0f;
        else if (!(x > 0.0f) && p > 0.0f && n > 0.0f)
            f[k - 1] = (p + n) / 2.0f;
    }
}
} // namespace

PitchCurve analysePitch (std::span<const float> x, double sampleRate, const PitchAnalysisOptions& options)
{
    PitchCurve curve;
    curve.hopSeconds = options.hopSeconds;
    if (x.empty() || !(sampleRate > 0.0) || !(options.minHz > 0.0) || !(options.hopSeconds > 0.0))
        return curve;

    // At 48 kHz this gives 5000 Hz, at 22.05 kHz 4410 Hz; both lie below the halved rate's Nyquist
    // limit.
    const double fc = 0.2 * sampleRate < 5000.0 ? 0.2 * sampleRate : 5000.0;
    filters::Biquad<float> antiAlias;
    antiAlias.setCoefficients (
        filters::toFloat (filters::designBiquad (filters::FilterType::lowPass, sampleRate, fc, 0.707)));

    const std::size_t m = x.size() / 2;
    std::vector<float> decimated (m);
    for (std::size_t i = 0; i < 2 * m; ++i)
    {
        const float y = antiAlias.processSample (x[i]);
        if (i % 2 == 1)
            decimated[i / 2] = y;
    }

    const double fd = 0.5 * sampleRate;
    // Two and a half periods of the lowest pitch: 1000 decimated samples for 60 Hz at 48 kHz
    // input.
    const auto window = static_cast<std::size_t> (fd * 2.5 / options.minHz);
    const double hop = fd * options.hopSeconds;
    const auto frames = static_cast<std::size_t> (static_cast<double> (m) / hop);
    curve.frequencies.assign (frames, 0.0f);
    std::vector<float> work (static_cast<std::size_t> (fd / options.minHz) + 8);

    for (std::size_t k = 0; k < frames; ++k)
    {
        const auto centre = static_cast<std::size_t> (static_cast<double> (k) * hop);
        const std::size_t start = centre > window / 2 ? centre - window / 2 : 0;
        // Starts never decrease, so once a window overruns the audio the later ones would too;
        // those frames keep 0.
        if (start + window > m)
            break;
        curve.frequencies[k] = analysis::estimatePitch (std::span<const float> (decimated).subspan (start, window), fd,
                                                        options.minHz, options.maxHz, work, options.voicingThreshold)
                                   .frequencyHz;
    }
    if (frames > 2)
    {
        // Octaves go first, so that a gap is not filled with the average of a neighbour still an
        // octave off.
        repairOctaves (curve.frequencies);
        repairGaps (curve.frequencies);
    }
    return curve;
}
} // namespace nq::dsp::pitch
