#pragma once

namespace nq::dsp::delay
{
/** How long an echo rings after its input stops: the time for the repeats to fall by 60 dB plus one
    period. Feedback is a fraction and counts up to 0.95 (the echoes' own limit); without feedback, or
    with a negative one, two periods. Any thread. */
double echoTailSeconds (double feedback, double delaySeconds) noexcept;

} // namespace nq::dsp::delay
