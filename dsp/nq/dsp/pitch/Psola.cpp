/*
 * Changes pitch and formants by cutting windowed grains around pitch marks and adding them back at
 * a new spacing. psolaShift averages the channels into a low-passed guide, places one set of marks
 * on it, and uses those marks for all channels, which keeps them aligned with each other. The
 * synthesis loop walks output time, picks the nearest mark and accumulates both audio and window
 * weight. A last pass divides by that weight and applies the gains.
 */
#include "nq/dsp/pitch/Psola.h"

#include "nq/dsp/filters/Biquad.h"
#include "nq/dsp/filters/BiquadDesign.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::dsp::pitch
{
namespace
{
// Per-sample view of the pitch curve on the audio's time axis.
struct FrameLookup
{
    // Held by reference, so the curve must outlive the lookup.
    const PitchCurve& curve;
    double hopSamples;

    // Rounds to the nearest frame and clamps to the ends: with a hop of 240 samples, position 350
    // gives frame 1 and 360 gives frame 2. An empty curve has no valid index, so voiced tests for
    // that before it reads.
    std::size_t frameOf (double x) const
    {
        const std::size_t frames = curve.frequencies.size();
        const double f = std::floor (x / hopSamples + 0.5);
        if (!(f > 0.0))
            return 0;
        if (!(f < static_cast<double> (frames))) // also a zero hop
            return frames - 1;
        return static_cast<std::size_t> (f);
    }
    bool voiced (double x) const { return !curve.frequencies.empty() && curve.frequencies[frameOf (x)] > 0.0f; }
    float frequency (double x) const { return curve.frequencies[frameOf (x)]; }
};

// Channels may be shorter than the first one; their missing samples count as silence.
float sampleOf (std::span<const float> channel, std::size_t i) { return i < channel.size() ? channel[i] : 0.0f; }

// Filtering leaves mainly the low harmonics, so the peak search in placeMarks is less easily drawn
// to fine detail in the waveform.
std::vector<float> lowPassedMono (std::span<const std::span<const float>> channels, std::size_t length,
                                  double sampleRate)
{
    const auto count = static_cast<float> (channels.size());
    std::vector<float> mono (length, 0.0f);
    for (const auto& c : channels)
        for (std::size_t i = 0; i < std::min (length, c.size()); ++i)
            mono[i] += c[i] / count;

    filters::Biquad<float> lowPass;
    lowPass.setCoefficients (
        filters::toFloat (filters::designBiquad (filters::FilterType::lowPass, sampleRate, 900.0, 0.707)));
    lowPass.process (mono);
    return mono;
}

std::vector<std::size_t> placeMarks (const std::vector<float>& lp, const FrameLookup& frames, double sampleRate)
{
    const std::size_t length = lp.size();
    // Unvoiced stretches get evenly spaced marks 5 ms apart, and at least 8 samples so low rates
    // still advance.
    const std::size_t unvoicedStep = std::max<std::size_t> (8, static_cast<std::size_t> (0.005 * sampleRate));
    std::vector<std::size_t> marks;
    std::size_t pos = 0;
    bool chained = false;
    while (pos < length)
    {
        if (!frames.voiced (static_cast<double> (pos)))
        {
            marks.push_back (pos);
            chained = false;
            pos += unvoicedStep;
            continue;
        }
        const auto period = std::max<std::size_t> (
            1,
            static_cast<std::size_t> (sampleRate / static_cast<double> (frames.frequency (static_cast<double> (pos)))));
        std::size_t lo = pos, hi = std::min (length, pos + period);
        if (chained && !marks.empty())
        {
            // While chained, the next peak is sought between 3/4 and 5/4 of a period after the
            // last mark. For 200 Hz at 48 kHz the period is 240, so offsets 180 to 300 are
            // searched.
            lo = marks.back() + 3 * period / 4;
            hi = std::min (length, marks.back() + 5 * period / 4 + 1);
        }
        std::size_t candidate = hi;
        if (hi > lo)
        {
            candidate = lo;
            for (std::size_t i = lo + 1; i < hi; ++i)
                if (lp[i] > lp[candidate])
                    candidate = i;
        }
        // Marks must strictly ascend, since their differences serve as periods later. A candidate
        // that fails this is dropped and the search restarts unchained further on; the step of 1
        // for tiny periods keeps it from being zero.
        if (!marks.empty() && marks.back() >= candidate)
        {
            pos = marks.back() + (period <= 3 ? 1 : period / 2);
            chained = false;
            continue;
        }
        marks.push_back (candidate);
        // The chain goes on only if the curve is still voiced one period ahead. In that case pos
        // merely selects the frame to look up, because the search range comes from the last mark.
        if (frames.voiced (static_cast<double> (candidate + period)))
        {
            chained = true;
            pos = candidate + 1;
        }
        else
        {
            chained = false;
            pos = candidate + period;
        }
    }
    return marks;
}

// An empty curve means no change, and a frame past the end reuses the last value.
float limitedAt (const std::vector<float>& values, std::size_t frame, float lo, float hi)
{
    if (values.empty())
        return 1.0f;
    return std::clamp (values[std::min (frame, values.size() - 1)], lo, hi);
}
} // namespace

PsolaResult psolaShift (std::span<const std::span<const float>> channels, double sampleRate, const PitchCurve& curve,
                        const CorrectionCurve& correction)
{
    PsolaResult result;
    if (channels.empty() || channels.front().empty() || !(sampleRate > 0.0))
        return result;
    const std::size_t length = channels.front().size();
    const FrameLookup frames { curve, curve.hopSeconds * sampleRate };

    const auto lp = lowPassedMono (channels, length, sampleRate);
    const auto marks = placeMarks (lp, frames, sampleRate);
    result.channels.assign (channels.size(), std::vector<float> (length, 0.0f));

    // A period needs two marks. With fewer, the input is copied, and the code below may rely on
    // marks[k - 1] existing at the last mark.
    if (marks.size() < 2)
    {
        for (std::size_t c = 0; c < channels.size(); ++c)
            for (std::size_t i = 0; i < std::min (length, channels[c].size()); ++i)
                result.channels[c][i] = channels[c][i];
        result.pitchMarks = marks;
        return result;
    }

    std::vector<float> weight (length, 0.0f);
    double t = static_cast<double> (marks.front());
    std::size_t k = 0;
    const auto len = static_cast<double> (length);
    while (t < len)
    {
        // Moves to the mark nearest t, taking the later one on a tie. As t only grows, k never has
        // to step back.
        while (k + 1 < marks.size() &&
               std::abs (static_cast<double> (marks[k + 1]) - t) <= std::abs (static_cast<double> (marks[k]) - t))
            ++k;
        const auto a = static_cast<double> (marks[k]);
        const double period = k + 1 < marks.size() ? static_cast<double> (marks[k + 1] - marks[k])
                                                   : static_cast<double> (marks[k] - marks[k - 1]);
        float ratio = 1.0f, formant = 1.0f;
        // Voicing is judged at the source mark, whereas the correction is looked up at the output
        // time t. Unvoiced grains keep both factors at 1.
        if (frames.voiced (a))
        {
            const std::size_t frame = t > 0.0 ? frames.frameOf (std::floor (t)) : 0;
            ratio = limitedAt (correction.pitchRatio, frame, 0.25f, 4.0f);
            formant = limitedAt (correction.formantRatio, frame, 0.5f, 2.0f);
        }
        // A formant factor above 1 shortens the grain and reads it faster, covering the same
        // source span: period 240 and factor 1.2 give a reach of 200 output samples, which read
        // 240 source samples either side of the mark.
        const double reach = period / formant;
        const double first = std::max (0.0, std::ceil (t - reach));
        const double last = std::floor (t + reach);
        for (double nd = first; nd <= last && nd < len; nd += 1.0)
        {
            const auto n = static_cast<std::size_t> (nd);
            const double d = nd - t;
            const auto window = static_cast<float> (0.5 + 0.5 * std::cos (std::numbers::pi * d / reach));
            weight[n] += window;
            const double src = a + d * formant;
            if (src < 0.0)
                continue;
            const auto i = static_cast<std::size_t> (src);
            const auto frac = static_cast<float> (src - static_cast<double> (i));
            for (std::size_t c = 0; c < channels.size(); ++c)
            {
                const auto& in = channels[c];
                // Linear interpolation also needs sample i + 1, so this test keeps it inside the
                // channel.
                if (static_cast<double> (in.size()) > src + 1.0)
                    result.channels[c][n] += (in[i] + (in[i + 1] - in[i]) * frac) * window;
            }
        }
        // Ratio 2 with period 240 advances 120 samples and reuses marks, while ratio 0.5 advances
        // 480 and skips some. The minimum of one sample guarantees that the loop ends.
        t += std::max (1.0, period / static_cast<double> (ratio));
    }

    for (std::size_t n = 0; n < length; ++n)
    {
        const float g = correction.gainFactor.empty()
                            ? 1.0f
                            : correction.gainFactor[std::min (frames.frameOf (static_cast<double> (n)),
                                                              correction.gainFactor.size() - 1)];
        for (std::size_t c = 0; c < channels.size(); ++c)
        {
            auto& out = result.channels[c][n];
            // Dividing by the summed windows evens out varying overlap. Where grains barely reach,
            // as between grains spaced 960 apart with a reach of 240, the input sample is used
            // instead, which also avoids dividing by almost zero.
            out = (weight[n] > 0.05f ? out / weight[n] : sampleOf (channels[c], n)) * g;
        }
    }
    result.pitchMarks = marks;
    return result;
}
} // namespace nq::dsp::pitch
