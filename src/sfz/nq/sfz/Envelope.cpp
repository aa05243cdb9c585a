/*
 * Produces a voice's gain sample by sample as a chain of timed stages. start turns the region's
 * times into sample counts and enters the first stage; enter sets up a stage's count, level and
 * step, and calls itself to pass over a stage that has no length. next hands out the current level
 * before advancing it, and render repeats that for a block. release and fastRelease leave the
 * chain from wherever it stands and fade from the level reached so far, so the gain does not jump.
 */
#include "nq/sfz/Envelope.h"

#include "nq/sfz/Region.h"

#include <algorithm>
#include <cmath>

namespace nq::sfz
{
namespace
{
constexpr float silentLevel = 1.0e-4f; // -80 dB

long samplesFor (float seconds, double sampleRate) noexcept
{
    // Negative times count as zero. 0.01 s at 48000 Hz gives 480 samples.
    return static_cast<long> (std::lround (std::max (0.0, static_cast<double> (seconds) * sampleRate)));
}
} // namespace

void Envelope::start (const Region& r, double sampleRate) noexcept
{
    delaySamples = samplesFor (r.ampegDelay, sampleRate);
    attackSamples = samplesFor (r.ampegAttack, sampleRate);
    holdSamples = samplesFor (r.ampegHold, sampleRate);
    decaySamples = samplesFor (r.ampegDecay, sampleRate);
    releaseSamples = samplesFor (r.ampegRelease, sampleRate);
    // Percent becomes a gain and is held to 0..1, which the step formulas in enter rely on.
    startLevel = std::clamp (r.ampegStart / 100.0f, 0.0f, 1.0f);
    sustainLevel = std::clamp (r.ampegSustain / 100.0f, 0.0f, 1.0f);
    level = 0.0f;
    enter (Stage::delay);
}

void Envelope::enter (Stage next) noexcept
{
    stage = next;
    switch (stage)
    {
        case Stage::delay:
            remaining = delaySamples;
            // An empty stage is left at once, so next does not spend a sample on it.
            if (remaining == 0)
                enter (Stage::attack);
            return;
        case Stage::attack:
            remaining = attackSamples;
            level = startLevel;
            // The first attack sample is the start level itself, and 1 is reached as the hold
            // begins: from 0.2 over 400 samples the step is 0.002.
            step = attackSamples > 0 ? (1.0f - startLevel) / static_cast<float> (attackSamples) : 0.0f;
            if (remaining == 0)
                enter (Stage::hold);
            return;
        case Stage::hold:
            // Set exactly, because the sum of the attack steps carries rounding error and the
            // decay multiplies on from here.
            level = 1.0f;
            remaining = holdSamples;
            if (remaining == 0)
                enter (Stage::decay);
            return;
        case Stage::decay:
        {
            remaining = decaySamples;
            // The decay reaches the sustain level at its time, however low; a sustain of nothing
            // has no level in dB, and the decay ends where the release would, at -80 dB.
            const float target = sustainLevel > 0.0f ? std::max (sustainLevel, 1.0e-10f)
                                                     : silentLevel; // -200 dB keeps it a normal float
            // The n-th root of the target, so n multiplications lead from 1 to it: a target of
            // 0.25 over 2 samples gives 0.5, heard as 1, 0.5 and then the sustain at 0.25.
            step = decaySamples > 0 ? static_cast<float> (std::pow (static_cast<double> (target),
                                                                    1.0 / static_cast<double> (decaySamples)))
                                    : 1.0f;
            // At full sustain the decay has nothing to change, so its time is skipped.
            if (remaining == 0 || sustainLevel >= 1.0f)
                enter (Stage::sustain);
            return;
        }
        case Stage::sustain:
            level = sustainLevel;
            // A sustain of nothing ends the voice: it could never be heard again.
            if (sustainLevel <= 0.0f)
                stage = Stage::done;
            return;
        case Stage::release:
            remaining = releaseSamples;
            // At or below the silent level the ratio below would be 1 or more, or divide by zero,
            // and the fade would not fall.
            if (remaining == 0 || level <= silentLevel)
            {
                stage = Stage::done;
                level = 0.0f;
                return;
            }
            // The fade takes the whole release time from any level: from 1 over 2 samples the
            // factor is 0.01, which gives 1, 0.01 and then done.
            step = static_cast<float> (
                std::pow (static_cast<double> (silentLevel / level), 1.0 / static_cast<double> (releaseSamples)));
            return;
        case Stage::fast:
            remaining = fastReleaseSamples;
            step = level / static_cast<float> (fastReleaseSamples);
            return;
        case Stage::done: level = 0.0f; return;
    }
}

void Envelope::release() noexcept
{
    // Nothing has sounded during the delay, so there is nothing to fade.
    if (stage == Stage::delay)
        enter (Stage::done);
    else if (stage != Stage::release && stage != Stage::fast && stage != Stage::done)
        enter (Stage::release);
}

void Envelope::fastRelease() noexcept
{
    // A normal release can still be cut short by a fast one, but a second call does not restart
    // the 64 samples.
    if (stage == Stage::delay)
        enter (Stage::done);
    else if (stage != Stage::fast && stage != Stage::done)
        enter (Stage::fast);
}

float Envelope::next() noexcept
{
    switch (stage)
    {
        case Stage::delay:
            if (--remaining <= 0)
                enter (Stage::attack);
            return 0.0f;
        case Stage::attack:
        {
            // Kept before the update, since enter may overwrite level for the next stage.
            const float out = level;
            level += step;
            if (--remaining <= 0)
                enter (Stage::hold);
            return out;
        }
        case Stage::hold:
            if (--remaining <= 0)
                enter (Stage::decay);
            return 1.0f;
        case Stage::decay:
        {
            const float out = level;
            level *= step;
            if (--remaining <= 0)
                enter (Stage::sustain);
            return out;
        }
        case Stage::sustain: return level;
        case Stage::release:
        {
            const float out = level;
            level *= step;
            if (--remaining <= 0)
                enter (Stage::done);
            return out;
        }
        case Stage::fast:
        {
            const float out = level;
            // Rounding in the repeated subtraction could otherwise end slightly below zero.
            level = std::max (0.0f, level - step);
            if (--remaining <= 0)
                enter (Stage::done);
            return out;
        }
        case Stage::done: return 0.0f;
    }
    return 0.0f;
}
int Envelope::render (float* out, int n) noexcept
{
    // Sustain is where voices spend most of their time: a fill, not a call per sample.
    int i = 0;
    for (; i < n && stage != Stage::done; ++i)
    {
        if (stage == Stage::sustain)
        {
            // The level cannot change within this call, as only release or fastRelease leaves a
            // sustain.
            std::fill (out + i, out + n, level);
            return n;
        }
        out[i] = next();
    }
    // Less than n when the envelope ended inside the block; the rest of out is left unwritten.
    return i;
}
} // namespace nq::sfz
