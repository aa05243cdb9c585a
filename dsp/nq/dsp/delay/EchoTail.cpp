/*
 * Turns the number of repeats above a thousandth into seconds.
 */
#include "nq/dsp/delay/EchoTail.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::delay
{
double echoTailSeconds (double feedback, double delaySeconds) noexcept
{
    if (feedback < 0.0)
        return 2.0 * delaySeconds;

    const auto limited = std::min (feedback, 0.95);
    // Feedback 0.5 at 0.5 s: 1 + 9.97 periods, about 5.5 s.
    if (limited > 0.001)
        return (1.0 + std::log (0.001) / std::log (limited)) * delaySeconds;

    return 2.0 * delaySeconds;
}

} // namespace nq::dsp::delay
