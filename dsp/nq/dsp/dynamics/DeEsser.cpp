/*
 * Turns down the upper band of a stereo pair when it gets loud, then adds the lower band back
 * unless listening. One envelope follows the louder channel's upper band, so both channels get the
 * same gain and the stereo image holds. The gain is recomputed for each sample from the envelope's
 * level in dB.
 */
#include "nq/dsp/dynamics/DeEsser.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::dynamics
{
void DeEsser::prepare (double sampleRate) noexcept
{
    splitterLeft.prepare (sampleRate);
    splitterRight.prepare (sampleRate);
    attack = static_cast<float> (1.0 - std::exp (-1.0 / (0.0005 * sampleRate)));
    release = static_cast<float> (1.0 - std::exp (-1.0 / (0.06 * sampleRate)));
    // Called directly because setFrequencyHz() returns early when the frequency is unchanged, even
    // if the rate is new.
    applyFrequency();
    reset();
}

void DeEsser::reset() noexcept
{
    splitterLeft.reset();
    splitterRight.reset();
    envelope = 0.0f;
    currentReductionDb = 0.0f;
}

void DeEsser::setFrequencyHz (float hz) noexcept
{
    if (hz == frequencyHz)
        return;
    frequencyHz = hz;
    applyFrequency();
}

void DeEsser::applyFrequency() noexcept
{
    const float single[] = { frequencyHz };
    splitterLeft.setCrossovers (single);
    splitterRight.setCrossovers (single);
}

void DeEsser::setRangeDb (float dB) noexcept { rangeDb = std::max (dB, 0.0f); }

void DeEsser::process (std::span<float> left, std::span<float> right) noexcept
{
    const std::size_t n = std::min (left.size(), right.size());
    for (std::size_t j = 0; j < n; ++j)
    {
        const auto bandsLeft = splitterLeft.processSample (left[j]);
        const auto bandsRight = splitterRight.processSample (right[j]);
        const float highLeft = bandsLeft[1], highRight = bandsRight[1];

        const float p = std::max (std::abs (highRight), std::abs (highLeft));
        envelope += (p - envelope) * (p > envelope ? attack : release);
        const float level = envelope > 0.0f ? std::max (20.0f * std::log10 (envelope), -100.0f) : -100.0f;

        // Above the threshold the band is pulled down to it, by at most the range.
        float d = std::max (-rangeDb, thresholdDb - level);
        // At a -30 dB threshold and 12 dB range, a -20 dB level gives d = -10, a -10 dB level
        // stops at -12, and a -40 dB level gives +10, which becomes 0 with unity gain.
        float gain = 1.0f;
        if (d > 0.0f)
            d = 0.0f;
        else
            gain = d > -100.0f ? std::pow (10.0f, 0.05f * d) : 0.0f;

        left[j] = listen ? highLeft * gain : highLeft * gain + bandsLeft[0];
        right[j] = listen ? highRight * gain : highRight * gain + bandsRight[0];
        currentReductionDb = d;
    }
}
} // namespace nq::dsp::dynamics
