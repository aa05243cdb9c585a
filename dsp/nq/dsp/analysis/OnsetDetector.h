#pragma once

#include <span>
#include <vector>

namespace nq::dsp::analysis
{
/** Attack times (seconds, ascending, at least 0.05 s apart, none below 0) of a
    mono block: the rise of the difference energy in 5 ms frames over the 7
    frames before, peak-picked within about ±49 ms. Sensitivity 0..1 sets the
    threshold from 12 dB down to 3 dB. Allocates its work buffers per call. */
std::vector<double> detectOnsets (std::span<const float> samples, double sampleRate, float sensitivity);
} // namespace nq::dsp::analysis
