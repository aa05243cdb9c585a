#pragma once

#include "nq/dsp/delay/FractionalDelayLine.h"
#include "nq/dsp/filters/OnePole.h"
#include "nq/dsp/nonlinear/TubeStage.h"

#include <array>
#include <span>

namespace nq::dsp::delay
{
/** Tube echo (wet only): per channel a line whose loop runs through a 150 Hz
    high-pass, a tone low-pass and a tube stage, with tape-like wow and
    flutter. The loop gain may exceed 1; the tube stage bounds the level. */
class TubeDelay
{
public:
    struct Settings
    {
        union
        {
            float delaySeconds = 0.375f;
            float timeSeconds; // the same field under its second name
        };
        float feedback = 0.4f; // 0..1.1
        float driveDb = 6.0f; // drive of the tube stages
        float toneHz = 3500.0f; // loop low-pass
        float wowFlutter = 0.2f; // 0..1
    };

    /** Sizes both lines for a little over 4 s. Allocates. */
    void prepare (double sampleRate);
    void reset() noexcept;
    void setSettings (const Settings& s) noexcept;
    const Settings& getSettings() const noexcept { return settings; }
    /** Writes the wet signal over the shortest of the four spans. */
    void process (std::span<const float> inLeft, std::span<const float> inRight, std::span<float> outLeft,
                  std::span<float> outRight) noexcept;

private:
    struct Channel
    {
        FractionalDelayLine line;
        filters::OnePole highPass;
        filters::OnePole lowPass;
        nonlinear::TubeStage tube;
        double wowPhase = 0.0;
        double flutterPhase = 0.0;
    };

    double sampleRate = 48000.0;
    Settings settings;
    std::array<Channel, 2> channels;
    float targetDelay = 1.0f;
    float smoothedDelay = 1.0f;
    float smoothing = 0.0f;
    float makeupDivisor = 1.0f;
    bool snap = true;
};
} // namespace nq::dsp::delay
