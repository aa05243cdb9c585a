#pragma once

#include <algorithm>
#include <cmath>

namespace nq::dsp
{
/** Level conversions shared by every processor of the library: -100 dB is
    the floor that stands for silence in both directions. */

/** 10^(0.05 dB) in float; -100 dB or less gives exactly 0. */
inline float decibelsToGain (float dB) noexcept { return dB > -100.0f ? std::pow (10.0f, 0.05f * dB) : 0.0f; }

/** 20 log10(gain), never below -100 dB; 0 or a negative gain gives -100. */
inline float gainToDecibels (float gain) noexcept
{
    return gain > 0.0f ? std::max (20.0f * std::log10 (gain), -100.0f) : -100.0f;
}
} // namespace nq::dsp
