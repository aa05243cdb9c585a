/*
 * Generates the envelope as a state machine, one value at a time in nextValue or a block at a time
 * in process. Both advance the same stage and value, so calls to them can be mixed. Note events
 * only switch the stage, and the level moves on from where it stands. Attack runs into Decay and
 * Decay into Sustain, which holds until noteOff; Release ends in reset.
 */
#include "nq/dsp/envelopes/Adsr.h"

#include <algorithm>

namespace nq::dsp::envelopes
{
void Adsr::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void Adsr::reset() noexcept
{
    stage = Idle;
    value = 0.0f;
}

void Adsr::setSustainLevel (float level) noexcept { sustain = std::clamp (level, 0.0f, 1.0f); }

void Adsr::noteOff() noexcept
{
    // An idle envelope stays idle, so a stray note-off does not make it active.
    if (stage != Idle)
        stage = Release;
}

float Adsr::rateForMs (double ms) const noexcept
{
    // For 5 ms at 44100 Hz, n is 220.5 and the step about 0.0045. Times of one sample or less,
    // zero included, give a step of 1 and avoid dividing by zero.
    const double n = ms * 0.001 * sampleRate;
    return n > 1.0 ? static_cast<float> (1.0 / n) : 1.0f;
}

float Adsr::nextValue() noexcept
{
    switch (stage)
    {
        case Idle: return 0.0f;
        case Attack:
        {
            // The step is for the full 0 to 1 range, so a retrigger from 0.5 reaches the top in
            // half the attack time.
            const float v = value + rateForMs (attackMs);
            if (v >= 1.0f)
            {
                value = 1.0f;
                stage = Decay;
                return 1.0f;
            }
            value = v;
            return value;
        }
        case Decay:
        {
            // Scaled by the drop from 1 to the sustain level, so the decay time holds for any such
            // drop. The small tolerance below ends the stage when rounding leaves the value just
            // above its target.
            const float v = value - (1.0f - sustain) * rateForMs (decayMs);
            if (sustain + 0.00001f >= v)
            {
                value = sustain;
                stage = Sustain;
            }
            else
                value = v;
            return value;
        }
        case Sustain: value = sustain; return value;
        case Release:
        {
            // The rate is for a fall from 1 to 0: with a 100 ms release, a level of 0.8 is silent
            // after 80 ms.
            const float v = value - rateForMs (releaseMs);
            if (v <= 0.0f)
            {
                reset();
                return 0.0f;
            }
            value = v;
            return value;
        }
        default: return value;
    }
}

void Adsr::process (std::span<float> out) noexcept
{
    // Stage by stage, each segment's step worked out once rather than per sample.
    std::size_t i = 0;
    const std::size_t n = out.size();
    // Each pass runs one stage until it ends or the block is full; a stage change inside the block
    // continues at the next index.
    while (i < n)
    {
        switch (stage)
        {
            case Attack:
            {
                const float rate = rateForMs (attackMs);
                for (; i < n; ++i)
                {
                    const float v = value + rate;
                    if (v >= 1.0f)
                    {
                        value = 1.0f;
                        stage = Decay;
                        // The break skips the loop's own increment, so the index moves on here;
                        // otherwise the next stage would overwrite this sample.
                        out[i++] = 1.0f;
                        break;
                    }
                    value = v;
                    out[i] = v;
                }
                break;
            }
            case Decay:
            {
                const float step = (1.0f - sustain) * rateForMs (decayMs);
                for (; i < n; ++i)
                {
                    const float v = value - step;
                    if (sustain + 0.00001f >= v)
                    {
                        value = sustain;
                        stage = Sustain;
                        out[i++] = value;
                        break;
                    }
                    value = v;
                    out[i] = v;
                }
                break;
            }
            case Sustain:
                // No stage change can arise from within Sustain, so the rest of the block is
                // constant.
                value = sustain;
                std::fill (out.begin() + static_cast<std::ptrdiff_t> (i), out.end(), value);
                return;
            case Release:
            {
                const float rate = rateForMs (releaseMs);
                for (; i < n; ++i)
                {
                    const float v = value - rate;
                    if (v <= 0.0f)
                    {
                        reset();
                        out[i++] = 0.0f;
                        break;
                    }
                    value = v;
                    out[i] = v;
                }
                break;
            }
            // Also reached when a release ends inside the block, leaving silence after it.
            case Idle: std::fill (out.begin() + static_cast<std::ptrdiff_t> (i), out.end(), 0.0f); return;
            default: std::fill (out.begin() + static_cast<std::ptrdiff_t> (i), out.end(), value); return;
        }
    }
}
} // namespace nq::dsp::envelopes
