/*
 * Produces a stereo reverb tail from a mono sum by circulating it through eight delay lines of
 * unequal length. prepare sizes the buffers, setSettings turns the settings into delays, gains and
 * a chunk length, and process cuts the audio into chunks no longer than that. Within a chunk all
 * line reads come first, then damping, output and feedback mixing, and the pushes come last. This
 * order is valid only while the chunk length respects the shortest delay, so changes to delays or
 * modulation must be reflected in setSettings.
 */
#include "nq/dsp/reverb/FdnReverb.h"
#include "nq/dsp/reverb/AllpassRuns.h"
#include "nq/dsp/core/Avx2Clones.h"
#include "nq/dsp/core/LaneTranspose.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::dsp::reverb
{
namespace
{
constexpr std::array<double, FdnReverb::lineCount> lineMs { 29.7, 37.1, 41.1, 43.7, 53.3, 59.9, 67.7, 73.1 };
constexpr std::array<double, FdnReverb::diffuserCount> diffuserMs { 4.77, 3.59, 12.73, 9.31 };
constexpr float outputScale = 0.35714287f; // 1 / 2.8

// Room for the longest predelay of 0.25 s plus spare slots: 12003 samples at 48 kHz.
std::size_t predelayLength (double rate) noexcept { return static_cast<std::size_t> (0.25 * rate) + 3; }
std::size_t diffuserLength (std::size_t k, double rate) noexcept
{
    return static_cast<std::size_t> (0.001 * diffuserMs[k] * rate);
}
std::size_t lineLength (std::size_t j, double rate) noexcept
{
    // Covers the largest size of 1.5 plus the deepest modulation of 0.6 ms, so changing settings
    // never needs a new allocation.
    return static_cast<std::size_t> ((1.5 * lineMs[j] + 0.6) * 0.001 * rate) + 8;
}

/** Lines 1 and 5 sway with the modulator, the others stay put. */
constexpr bool swaying (std::size_t line) noexcept { return line == 1 || line == 5; }
} // namespace

void FdnReverb::Allpass::prepare (std::size_t length)
{
    // At least one slot, because processSample reads the buffer before it checks the index.
    buffer.assign (std::max<std::size_t> (length, 1), 0.0f);
    index = 0;
}

void FdnReverb::Allpass::reset() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    index = 0;
}

float FdnReverb::Allpass::processSample (float x, float gain) noexcept
{
    const float v = buffer[index];
    const float w = x + gain * v;
    buffer[index] = w;
    if (++index == buffer.size())
        index = 0;
    return v - gain * w;
}

void FdnReverb::Allpass::processBlock (float* x, std::size_t count, float gain) noexcept
{
    // No sample of the block comes back within it: the caller keeps every line longer than a chunk.
    runAllpass (buffer.data(), buffer.size(), index, x, count, gain);
}

void FdnReverb::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    predelay.assign (predelayLength (sampleRate), 0.0f);
    predelayIndex = 0;
    for (std::size_t k = 0; k < diffuserCount; ++k)
        diffusers[k].prepare (diffuserLength (k, sampleRate));
    for (std::size_t j = 0; j < lineCount; ++j)
    {
        lines[j].prepare (lineLength (j, sampleRate));
        damping[j].sampleRate = sampleRate;
        damping[j].mode = filters::OnePole::lowPass;
        damping[j].setCutoff (settings.dampingHz);
    }
    inputHighPass.sampleRate = sampleRate;
    inputHighPass.mode = filters::OnePole::highPass;
    inputHighPass.setCutoff (settings.lowCutHz);
    modulator.setFrequency (0.37, sampleRate);
    // Must come after the buffers are sized: the predelay limit, line taps and chunk length are
    // all derived from them.
    setSettings (settings);
    reset();
}

// Uses the same length helpers as prepare, including the one-slot minimum of the diffusers, so a
// buffer added there has to be counted here too.
std::size_t FdnReverb::samplesHeldAt (double rate) noexcept
{
    auto samples = predelayLength (rate);
    for (std::size_t k = 0; k < diffuserCount; ++k)
        samples += std::max<std::size_t> (diffuserLength (k, rate), 1);
    for (std::size_t j = 0; j < lineCount; ++j)
        samples += delay::FractionalDelayLine::samplesHeldFor (lineLength (j, rate));
    return samples;
}

// Clears the audio history and restarts the modulator; settings and the values derived from them
// stay.
void FdnReverb::reset() noexcept
{
    std::fill (predelay.begin(), predelay.end(), 0.0f);
    predelayIndex = 0;
    inputHighPass.reset();
    for (auto& d : diffusers)
        d.reset();
    for (auto& l : lines)
        l.reset();
    for (auto& d : damping)
        d.reset();
    modulator.setPhase (0.0);
}

void FdnReverb::setSettings (const Settings& s) noexcept
{
    settings = s;
    settings.size = std::clamp (settings.size, 0.5f, 1.5f);
    settings.decaySeconds = std::clamp (settings.decaySeconds, 0.2f, 20.0f);

    double seconds = settings.predelayMs * 0.001;
    // The negated test catches NaN as well as negative values before the conversion to an unsigned
    // count.
    if (!(seconds >= 0.0))
        seconds = 0.0;
    else if (settings.predelayMs > 250.0f)
        seconds = 0.25;
    // Staying below the ring size lets processChunk find its read slot with a single wrap.
    predelaySamples = std::min (static_cast<std::size_t> (seconds * sampleRate), predelay.size() - 1);

    inputHighPass.setCutoff (settings.lowCutHz);
    // Peak sway in samples: modulation 0.3 at 48 kHz gives 8.64.
    modDepth = static_cast<float> (std::clamp (settings.modulation, 0.0f, 1.0f) * 0.6 * 0.001 * sampleRate);
    for (std::size_t j = 0; j < lineCount; ++j)
    {
        const double delay = settings.size * lineMs[j] * 0.001 * sampleRate;
        lineDelays[j] = static_cast<float> (delay);
        lineTaps[j] = lines[j].fixedTap (lineDelays[j]);
        // Loss per pass in proportion to the delay, so that lines of different length decay at the
        // same rate. A 29.7 ms line with a 2 s decay gets 10^(-0.04455), about 0.90.
        lineGains[j] = static_cast<float> (std::pow (10.0, -3.0 * delay / (settings.decaySeconds * sampleRate)));
        damping[j].setCutoff (settings.dampingHz);
    }
    // A chunk is no longer than the shortest diffuser and reaches no further back than the
    // shortest tap's whole part (a sample spare for the rounding of a swaying delay).
    chunkSamples = chunkCapacity;
    for (const auto& d : diffusers)
        chunkSamples = std::min (chunkSamples, d.length());
    // For swaying lines the nearest point of the sweep counts, not the resting delay.
    for (std::size_t j = 0; j < lineCount; ++j)
        chunkSamples = std::min (chunkSamples, swaying (j) ? lines[j].fixedTap (lineDelays[j] - modDepth - 1.0f).whole
                                                           : lineTaps[j].whole);
}

void FdnReverb::process (std::span<const float> inLeft, std::span<const float> inRight, std::span<float> outLeft,
                         std::span<float> outRight) noexcept
{
    // The shortest span decides; output beyond it is left untouched.
    const std::size_t n = std::min ({ inLeft.size(), inRight.size(), outLeft.size(), outRight.size() });
    for (std::size_t start = 0; start < n;)
    {
        // The loop advances by this count, so it relies on chunkSamples being at least 1.
        const std::size_t count = std::min (n - start, chunkSamples);
        processChunk (inLeft.data() + start, inRight.data() + start, outLeft.data() + start, outRight.data() + start,
                      count);
        start += count;
    }
}

NQ_AVX2_CLONES void FdnReverb::processChunk (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                             std::size_t count) noexcept
{
    // The cap of 0.75 keeps the diffuser feedback below 1; the default diffusion of 0.7 gives
    // 0.525.
    const float g = 0.75f * std::clamp (settings.diffusion, 0.0f, 1.0f);
    const float w = std::clamp (settings.width, 0.0f, 1.0f);
    const std::size_t bufferSize = predelay.size();

    // The input is gathered here in full before any output is written, so a chunk may be processed
    // in place.
    std::array<float, chunkCapacity> input, sway;
    // A local filter: the predelay's stores could otherwise alias its state.
    auto highPass = inputHighPass;
    for (std::size_t i = 0; i < count; ++i)
    {
        float x = (inLeft[i] + inRight[i]) * 0.5f;
        if (predelaySamples != 0)
        {
            predelay[predelayIndex] = x;
            // With a ring of 12003, index 100 and a delay of 960, the read slot is 100 + 12003 -
            // 960 = 11143.
            const std::size_t readIndex = predelayIndex >= predelaySamples
                                              ? predelayIndex - predelaySamples
                                              : predelayIndex + bufferSize - predelaySamples;
            x = predelay[readIndex];
            predelayIndex = predelayIndex + 1 == bufferSize ? 0 : predelayIndex + 1;
        }
        input[i] = highPass.processSample (x);
        sway[i] = static_cast<float> (modulator.sine()) * modDepth;
        modulator.advance();
    }
    inputHighPass = highPass;
    for (auto& d : diffusers)
        d.processBlock (input.data(), count, g);

    // Each line's reads for the whole chunk, then its damping; o holds a line's outputs and
    // then what goes back into it.
    std::array<std::array<float, chunkCapacity>, lineCount> o;
    std::array<float, chunkCapacity> delays;
    for (std::size_t j = 0; j < lineCount; ++j)
    {
        if (swaying (j))
        {
            // The two lines sway in opposite directions, one lengthening while the other shortens.
            for (std::size_t i = 0; i < count; ++i)
                delays[i] = j == 1 ? lineDelays[j] + sway[i] : lineDelays[j] - sway[i];
            // These reads happen before the chunk is pushed, which is why no delay may be shorter
            // than the chunk.
            lines[j].readAhead (delays.data(), count, o[j].data());
        }
        else
        {
            lines[j].readAhead (lineTaps[j], count, o[j].data());
        }
    }

    // The eight lines' low-passes (always low-pass here) side by side in two vectors of four lanes,
    // each lane doing what the one-pole does; the sums across the lines stay in their scalar order.
    static_assert (lineCount == 8);
    alignas (16) std::array<std::array<float, lineCount>, chunkCapacity> bySample;
    // Regroups the data so that the eight line values of one sample sit together, as the vector
    // loop below needs.
    core::linesToSamples (o, bySample, count);
    alignas (16) std::array<float, lineCount> state, coefficient;
    for (std::size_t j = 0; j < lineCount; ++j)
    {
        state[j] = damping[j].s;
        coefficient[j] = damping[j].g;
    }
    __m128 stateLow = _mm_load_ps (state.data()), stateHigh = _mm_load_ps (state.data() + 4);
    const __m128 coefficientLow = _mm_load_ps (coefficient.data()),
                 coefficientHigh = _mm_load_ps (coefficient.data() + 4);
    const __m128 gainLow = _mm_loadu_ps (lineGains.data()), gainHigh = _mm_loadu_ps (lineGains.data() + 4);
    // Negative zero has only the sign bit set, so XOR with this mask negates the odd lanes.
    const __m128 oddLanes = _mm_setr_ps (0.0f, -0.0f, 0.0f, -0.0f);
    for (std::size_t i = 0; i < count; ++i)
    {
        float* y = bySample[i].data();
        // One-pole step: v = (x - s) * g, output s + v, new state output + v. From state 0 with g
        // 0.5, an input of 1 gives 0.5 and state 1; a second 1 then gives 1.
        const __m128 vLow = _mm_mul_ps (_mm_sub_ps (_mm_load_ps (y), stateLow), coefficientLow);
        const __m128 vHigh = _mm_mul_ps (_mm_sub_ps (_mm_load_ps (y + 4), stateHigh), coefficientHigh);
        const __m128 lpLow = _mm_add_ps (stateLow, vLow), lpHigh = _mm_add_ps (stateHigh, vHigh);
        stateLow = _mm_add_ps (lpLow, vLow);
        stateHigh = _mm_add_ps (lpHigh, vHigh);
        const __m128 outLow = _mm_mul_ps (lpLow, gainLow), outHigh = _mm_mul_ps (lpHigh, gainHigh);
        _mm_store_ps (y, outLow);
        _mm_store_ps (y + 4, outHigh);
        float sum = 0.0f;
        for (std::size_t j = 0; j < lineCount; ++j)
            sum += y[j];
        // The left and right sign patterns are orthogonal, so the two outputs combine the same
        // lines differently.
        const float l = (y[0] - y[1] + y[2] - y[3] + y[4] - y[5] + y[6] - y[7]) * outputScale;
        const float r = (y[0] + y[1] - y[2] - y[3] + y[4] + y[5] - y[6] - y[7]) * outputScale;
        const float mid = (l + r) * 0.5f;
        // Width scales only the difference: 0 gives both sides mid, 1 gives back l and r.
        const float side = (l - r) * 0.5f * w;
        outLeft[i] = mid + side;
        outRight[i] = mid - side;
        // Even lines take the input, odd ones its negation (exact: only the sign bit flips).
        const __m128 x = _mm_xor_ps (_mm_set1_ps (input[i]), oddLanes);
        // Subtracting 2/8 of the sum from each line keeps the total energy, leaving decay to the
        // gains and damping. Eight ones sum to 8, and each becomes 1 - 2 = -1.
        const __m128 quarter = _mm_set1_ps (0.25f * sum);
        _mm_store_ps (y, _mm_add_ps (_mm_sub_ps (outLow, quarter), x));
        _mm_store_ps (y + 4, _mm_add_ps (_mm_sub_ps (outHigh, quarter), x));
    }
    // The filter states return to the damping objects so that the next chunk continues without a
    // break.
    _mm_store_ps (state.data(), stateLow);
    _mm_store_ps (state.data() + 4, stateHigh);
    core::samplesToLines (bySample, o, count);
    for (std::size_t j = 0; j < lineCount; ++j)
    {
        damping[j].s = state[j];
        // Pushing comes last, and once per line, so all lines advance by the same count.
        lines[j].pushBlock (o[j].data(), count);
    }
}
} // namespace nq::dsp::reverb
