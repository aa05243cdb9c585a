/*
 * Turns a target's base value and its summed modulation into the value to use, with no state of
 * its own. Frequencies and rates scale by octaves, the rest add a scaled offset, and each result
 * but None's is clamped.
 */
#include "nq/wave/engine/Modulation.h"

#include <algorithm>
#include <cmath>

namespace nq::wave::engine
{
float modulated (ModTarget target, float base, float modulation) noexcept
{
    // Full modulation of 1 moves the base ten octaves, so 0.1 doubles it: 440 becomes 880.
    const auto exponential = [&] (float low, float high)
    { return std::clamp (base * std::exp2 (10.0f * modulation), low, high); };

    const int t = index (target);
    if (t >= 1 && t <= 18)
    {
        // The three oscillators share one layout, so the remainder picks the kind: Osc2Pan is 10,
        // and 9 % 6 = 3 gives the pan range.
        switch ((t - 1) % 6)
        {
            case 1: return std::clamp (base + 24.0f * modulation, -12.0f, 12.0f);
            case 3: return std::clamp (base + 2.0f * modulation, -1.0f, 1.0f);
            default: return std::clamp (base + modulation, 0.0f, 1.0f);
        }
    }
    switch (target)
    {
        case ModTarget::None: return base;
        case ModTarget::Cutoff: return exponential (20.0f, 20000.0f);
        case ModTarget::Lfo1Rate:
        case ModTarget::Lfo2Rate: return exponential (0.02f, 30.0f);
        case ModTarget::Drive: return std::clamp (base + 36.0f * modulation, -12.0f, 24.0f);
        case ModTarget::EnvelopeAmount: return std::clamp (base + 6.0f * modulation, 0.0f, 6.0f);
        case ModTarget::Pitch: return std::clamp (base + 24.0f * modulation, -12.0f, 12.0f);
        case ModTarget::Master: return std::clamp (base + 48.0f * modulation, -48.0f, 0.0f);
        default: return std::clamp (base + modulation, 0.0f, 1.0f);
    }
}
} // namespace nq::wave::engine
