#pragma once

#include "nq/dsp/filters/OnePole.h"

namespace nq::dsp::filters
{
/** A resistive divider with optional capacitors across both legs; the amp records use these names. */
struct DividerComponents
{
    double seriesOhms = 0.0; // R1
    double seriesBypassFarads = 0.0; // C1, across R1
    double shuntOhms = 0.0; // R2, to ground
    double shuntBypassFarads = 0.0; // C2, across R2

    bool operator== (const DividerComponents&) const = default;
};

/**
    The compensated divider between stages: (R2 / (R1 + R2)) (1 + s R1 C1) / (1 + s / (2 pi fp)),
    realised with one one-pole low-pass. Without both resistors it passes the signal unchanged.
*/
class DividerNetwork
{
public:
    void prepare (double sampleRate, const DividerComponents& components) noexcept;

    void reset() noexcept { lowPass.reset(); }

    float processSample (float x) noexcept
    {
        if (!enabled)
            return x * attenuation;
        const float lp = lowPass.processSample (x);
        return (lp + highWeight * (x - lp)) * attenuation;
    }

    float getAttenuation() const noexcept { return attenuation; }

private:
    OnePole lowPass;
    float attenuation = 1.0f;
    float highWeight = 0.0f; // k: how much of the signal above the pole passes
    bool enabled = false;
};
} // namespace nq::dsp::filters
