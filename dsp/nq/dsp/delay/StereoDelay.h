#pragma once

#include "nq/dsp/delay/FractionalDelayLine.h"
#include "nq/dsp/filters/OnePole.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace nq::dsp::delay
{
/** Stereo echo (wet only): two fractional lines with optional ping-pong, low
    and high cut in the feedback path, opposed time modulation and ducking.

    At the defaults of the last four settings (right ratio 1, no modulation,
    no ducking) the output is exactly a plain echo of the first five (time,
    feedback, ping-pong, low cut, high cut). */
class StereoDelay
{
public:
    struct Settings
    {
        union
        {
            float delaySeconds = 0.375f; // left delay
            float timeSeconds; // the same field under its second name
        };
        float feedback = 0.35f; // 0..0.95
        bool pingPong = false;
        float lowCutHz = 120.0f;
        float highCutHz = 6000.0f;
        union
        {
            float rightTime = 1.0f; // right delay / left delay, 0.5..1.5
            float rightTimeRatio; // the same field under its second name
        };
        float modDepth = 0.0f; // 0..1, 1 = 3 ms
        float modRateHz = 0.5f;
        float ducking = 0.0f; // 0..1
    };

    /** Sizes both lines for 4 s. Allocates. */
    void prepare (double sampleRate);
    void reset() noexcept;
    void setSettings (const Settings& s) noexcept;
    const Settings& getSettings() const noexcept { return settings; }
    /** Writes the wet signal over the shortest of the four spans. */
    void process (std::span<const float> inLeft, std::span<const float> inRight, std::span<float> outLeft,
                  std::span<float> outRight) noexcept;

private:
    template <bool ducked>
    void run (std::span<const float> inLeft, std::span<const float> inRight, std::span<float> outLeft,
              std::span<float> outRight, std::size_t n) noexcept;
    /** run() once the delay has stopped gliding and nothing sways it: the same samples, each
        line's reads a chunk at a time. */
    template <bool ducked>
    void runSettled (std::span<const float> inLeft, std::span<const float> inRight, std::span<float> outLeft,
                     std::span<float> outRight, std::size_t n, float delayLeft, float delayRight) noexcept;
    void updateFilters() noexcept;
    /** Follows the input's level with the ducking envelope and returns the wet signal's gain. */
    float duckGain (float& envelope, float inLeft, float inRight, float amount) const noexcept
    {
        const float level = std::max (std::abs (inLeft), std::abs (inRight));
        envelope += (level - envelope) * (level > envelope ? duckAttack : duckRelease);
        return 1.0f / (envelope * 12.0f * amount + 1.0f);
    }

    double sampleRate = 48000.0;
    Settings settings;
    float targetDelay = 1.0f;
    float smoothedDelay = 1.0f;
    float delaySmoothing = 0.0f;
    bool snap = true;
    FractionalDelayLine left, right;
    filters::OnePole lowCutLeft, lowCutRight, highCutLeft, highCutRight;
    double modPhase = 0.0;
    float duckEnvelope = 0.0f;
    float duckAttack = 0.0f;
    float duckRelease = 0.0f;
};
} // namespace nq::dsp::delay
