/*
 * Runs a stereo echo whose delayed samples pass a low cut and a high cut before they are heard and
 * fed back, so each repeat is filtered once more. prepare comes first, since it sizes both rings
 * and sets the rates. process hands each block to run, which moves the delay sample by sample, or
 * passes on to runSettled once both delays stand still. Both paths continue the same rings, filter
 * states and duck envelope.
 */
#include "nq/dsp/delay/StereoDelay.h"
#include "nq/dsp/core/Avx2Clones.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace nq::dsp::delay
{
namespace
{
float smoothingCoefficient (double seconds, double sampleRate)
{
    // Stepping by this share of the gap leaves 1/e of it after the given time: 0.05 s at 48000 Hz
    // gives 1 - exp(-1/2400), about 0.000417.
    return static_cast<float> (1.0 - std::exp (-1.0 / (seconds * sampleRate)));
}
} // namespace

void StereoDelay::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // setSettings lets through four seconds at most; read() clamps whatever modulation adds beyond
    // the ring's maximum.
    const auto maximum = static_cast<std::size_t> (4.0 * sampleRate) + 4;
    left.prepare (maximum);
    right.prepare (maximum);
    for (auto* f : { &lowCutLeft, &lowCutRight, &highCutLeft, &highCutRight })
        f->sampleRate = sampleRate;
    lowCutLeft.mode = lowCutRight.mode = filters::OnePole::highPass;
    highCutLeft.mode = highCutRight.mode = filters::OnePole::lowPass;
    delaySmoothing = smoothingCoefficient (0.05, sampleRate);
    duckAttack = smoothingCoefficient (0.005, sampleRate);
    duckRelease = smoothingCoefficient (0.25, sampleRate);
    // The target in samples depends on the rate, so the stored settings are applied again.
    setSettings (settings);
    reset();
}

void StereoDelay::reset() noexcept
{
    snap = true;
    left.reset();
    right.reset();
    for (auto* f : { &lowCutLeft, &lowCutRight, &highCutLeft, &highCutRight })
        f->reset();
    modPhase = 0.0;
    duckEnvelope = 0.0f;
}

void StereoDelay::updateFilters() noexcept
{
    lowCutLeft.setCutoff (settings.lowCutHz);
    lowCutRight.setCutoff (settings.lowCutHz);
    highCutLeft.setCutoff (settings.highCutHz);
    highCutRight.setCutoff (settings.highCutHz);
}

void StereoDelay::setSettings (const Settings& s) noexcept
{
    settings = s;
    settings.feedback = std::clamp (settings.feedback, 0.0f, 0.95f);
    const auto samples = static_cast<float> (static_cast<double> (settings.delaySeconds) * sampleRate);
    const auto longest = static_cast<float> (4.0 * sampleRate);
    // A NaN delay fails the comparison and becomes 1 sample; 0.5 s at 48000 Hz gives 24000.
    targetDelay = std::min (samples >= 1.0f ? samples : 1.0f, longest);
    updateFilters();
}

template <bool ducked>
void StereoDelay::run (std::span<const float> inLeft, std::span<const float> inRight, std::span<float> outLeft,
                       std::span<float> outRight, std::size_t n) noexcept
{
    constexpr double twoPi = 2.0 * std::numbers::pi;
    const auto longest = static_cast<float> (4.0 * sampleRate);
    const float ratio = std::clamp (settings.rightTime, 0.5f, 1.5f);
    const float depth = static_cast<float> (0.003 * sampleRate) * std::clamp (settings.modDepth, 0.0f, 1.0f);
    const double phaseStep = static_cast<double> (settings.modRateHz) * twoPi / sampleRate;
    const float feedback = settings.feedback;
    const float amount = std::min (settings.ducking, 1.0f);

    // The glide has reached its end when a step no longer moves it; from there on, and without
    // modulation, both delays stay put.
    if (!(depth > 0.0f) && smoothedDelay + (targetDelay - smoothedDelay) * delaySmoothing == smoothedDelay)
    {
        // The glide can stall just short of targetDelay, so smoothedDelay is what stays in use:
        // near 24000 a float moves in steps of about 0.002, and at 48000 Hz the step rounds away
        // once the gap is under about 2.3 samples.
        runSettled<ducked> (inLeft, inRight, outLeft, outRight, n, smoothedDelay,
                            std::min (longest, ratio * smoothedDelay));
        return;
    }
    for (std::size_t i = 0; i < n; ++i)
    {
        smoothedDelay += (targetDelay - smoothedDelay) * delaySmoothing;
        float delayLeft = smoothedDelay;
        float delayRight = std::min (longest, ratio * smoothedDelay);
        if (depth > 0.0f)
        {
            const float m = static_cast<float> (std::sin (modPhase)) * depth;
            modPhase += phaseStep;
            if (modPhase > twoPi)
                modPhase -= twoPi;
            // Lifting the sine by depth keeps the offsets within 0 to 2 * depth, so they never
            // shorten the delay, and the sides swing opposite ways. Full depth at 48000 Hz is 144
            // samples.
            delayLeft += depth + m;
            delayRight += depth - m;
        }
        // Both lines are read before either is pushed, so a delay of 1 returns the previous
        // sample's push.
        const float wetLeft = highCutLeft.processSample (lowCutLeft.processSample (left.read (delayLeft)));
        const float wetRight = highCutRight.processSample (lowCutRight.processSample (right.read (delayRight)));
        if (settings.pingPong)
        {
            // Only the left line takes input, as the mean of both channels; the right is fed by
            // the left's echo, so repeats alternate sides and lose level at each crossing.
            left.push ((inLeft[i] + inRight[i]) * 0.5f + feedback * wetRight);
            right.push (feedback * wetLeft);
        }
        else
        {
            left.push (inLeft[i] + feedback * wetLeft);
            right.push (inRight[i] + feedback * wetRight);
        }
        if constexpr (ducked)
        {
            // Both inputs are read before either output is written, so a block can be processed in
            // place. The gain stays out of the feedback, so ducking does not weaken later repeats.
            const float gain = duckGain (duckEnvelope, inLeft[i], inRight[i], amount);
            outLeft[i] = wetLeft * gain;
            outRight[i] = wetRight * gain;
        }
        else
        {
            outLeft[i] = wetLeft;
            outRight[i] = wetRight;
        }
    }
}

template <bool ducked>
NQ_AVX2_CLONES void StereoDelay::runSettled (std::span<const float> inLeft, std::span<const float> inRight,
                                             std::span<float> outLeft, std::span<float> outRight, std::size_t n,
                                             float delayLeft, float delayRight) noexcept
{
    constexpr std::size_t chunkCapacity = 256;
    // fixedTap keeps whole at 1 or more, so a chunk is never empty; delays of 24000 and 100.5
    // samples give chunks of 100.
    const auto tapLeft = left.fixedTap (delayLeft);
    const auto tapRight = right.fixedTap (delayRight);
    // No chunk reaches back to what it pushes itself.
    const std::size_t chunk = std::min ({ chunkCapacity, tapLeft.whole, tapRight.whole });
    const float feedback = settings.feedback;
    const float amount = std::min (settings.ducking, 1.0f);
    const bool pingPong = settings.pingPong;
    // Local copies: the output stores could otherwise alias the filters' states.
    auto lowLeft = lowCutLeft, lowRight = lowCutRight, highLeft = highCutLeft, highRight = highCutRight;
    float envelope = duckEnvelope;

    // Each entry first holds a delayed sample, then, once that is filtered, what goes into the
    // ring.
    std::array<float, chunkCapacity> feedLeft, feedRight;
    for (std::size_t start = 0; start < n;)
    {
        const std::size_t count = std::min (chunk, n - start);
        left.readAhead (tapLeft, count, feedLeft.data());
        right.readAhead (tapRight, count, feedRight.data());
        for (std::size_t k = 0; k < count; ++k)
        {
            const std::size_t i = start + k;
            const float wetLeft = highLeft.processSample (lowLeft.processSample (feedLeft[k]));
            const float wetRight = highRight.processSample (lowRight.processSample (feedRight[k]));
            if (pingPong)
            {
                feedLeft[k] = (inLeft[i] + inRight[i]) * 0.5f + feedback * wetRight;
                feedRight[k] = feedback * wetLeft;
            }
            else
            {
                feedLeft[k] = inLeft[i] + feedback * wetLeft;
                feedRight[k] = inRight[i] + feedback * wetRight;
            }
            if constexpr (ducked)
            {
                const float gain = duckGain (envelope, inLeft[i], inRight[i], amount);
                outLeft[i] = wetLeft * gain;
                outRight[i] = wetRight * gain;
            }
            else
            {
                outLeft[i] = wetLeft;
                outRight[i] = wetRight;
            }
        }
        // The next chunk's readAhead counts from the new write position, so the pushes must come
        // first.
        left.pushBlock (feedLeft.data(), count);
        right.pushBlock (feedRight.data(), count);
        start += count;
    }
    lowCutLeft = lowLeft;
    lowCutRight = lowRight;
    highCutLeft = highLeft;
    highCutRight = highRight;
    duckEnvelope = envelope;
}

void StereoDelay::process (std::span<const float> inLeft, std::span<const float> inRight, std::span<float> outLeft,
                           std::span<float> outRight) noexcept
{
    if (snap)
    {
        // The first block after a reset starts at the latest target instead of gliding from an old
        // delay.
        smoothedDelay = targetDelay;
        snap = false;
    }
    const std::size_t n = std::min ({ inLeft.size(), inRight.size(), outLeft.size(), outRight.size() });
    // This test also gives amount its lower bound, since run and runSettled only cap it at 1.
    if (settings.ducking > 0.0f)
        run<true> (inLeft, inRight, outLeft, outRight, n);
    else
        run<false> (inLeft, inRight, outLeft, outRight, n);
}
} // namespace nq::dsp::delay
