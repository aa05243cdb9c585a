#pragma once

#include "nq/dsp/filters/FilterType.h"

#include <span>
#include <vector>

namespace nq::dsp::filters
{
/** Runs one cookbook section (designBiquad) over a synthesised response in double, from rest, in place. For
    the builders of impulse responses on the message or a worker thread. */
void filterResponse (std::span<double> samples, FilterType type, double sampleRate, double frequencyHz, double q);

/** The same, on a copy. */
std::vector<double> filteredResponse (std::span<const double> samples, FilterType type, double sampleRate,
                                      double frequencyHz, double q);
} // namespace nq::dsp::filters
