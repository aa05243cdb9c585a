#pragma once

#include <optional>
#include <span>

namespace nq::dsp::analysis
{
/** Guesses the tempo of a whole mono clip of at least 4 s: autocorrelation of
    the onset strength in 512-sample frames over 60..200 BPM, weighted towards
    120 BPM. Nothing when no periodicity is strong enough. */
class TempoEstimator
{
public:
    static std::optional<double> estimate (std::span<const float> samples, double sampleRate);
};
} // namespace nq::dsp::analysis
