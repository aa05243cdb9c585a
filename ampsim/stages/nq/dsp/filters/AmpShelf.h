#pragma once

#include "nq/dsp/filters/Biquad.h"

namespace nq::dsp::filters
{
/** The presence (high) or resonance (low) shelf of a power amp's feedback loop: the cookbook shelf with Q 1.414 and
    gainDb at the shelf, rounded to float once from double. A gain of 0 dB gives a pass-through. */
BiquadCoefficients<float> ampShelf (bool high, double hz, double sampleRate, double gainDb) noexcept;
} // namespace nq::dsp::filters
