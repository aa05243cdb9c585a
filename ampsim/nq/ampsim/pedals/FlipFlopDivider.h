#pragma once

#include <algorithm>
#include <cmath>

namespace nq::ampsim
{
/**
    The octave divider's two flip-flops: a comparator with hysteresis squares the detector's output,
    the first flip-flop toggles on each rising edge (one octave down) and the second on each rising
    edge of the first (two down). Like the analogue switches they drive, each flip-flop flips the
    polarity of the detector's signal, so the divided voices keep the note's envelope. Audio thread;
    no allocation.
*/
class FlipFlopDivider
{
public:
    /** Volts either side of zero the detector's output must cross before the comparator turns; it keeps
        noise and the note's decay from retriggering the flip-flops. */
    static constexpr double hysteresisVolts = 0.02;

    struct Voices
    {
        double oneDown = 0.0;
        double twoDown = 0.0;
    };

    Voices process (double detector) noexcept
    {
        if (!std::isfinite (detector))
            detector = 0.0;
        if (!high && detector > hysteresisVolts)
        {
            high = true;
            first = !first;
            if (first)
                second = !second;
        }
        else if (high && detector < -hysteresisVolts)
            high = false;
        return { first ? detector : -detector, second ? detector : -detector };
    }

    void reset() noexcept { high = first = second = false; }

private:
    bool high = false, first = false, second = false;
};
} // namespace nq::ampsim
