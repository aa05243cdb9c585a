#pragma once

#include "nq/te/model/TimeStretchMode.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <compare>
#include <vector>

namespace nq::te::TimeStretcher
{
/** Rubber Band's two engines: R2 ("faster") and R3 ("finer"). */
enum class EngineOption
{
    faster,
    finer
};

/** The engine clips play with: the finer one keeps warped and tempo-following audio within a
    few milliseconds of its place where the faster one is off by tens; bench/te's stretch benchmark
    prints what each costs. */
inline constexpr EngineOption defaultEngine = EngineOption::finer;

/** A point the stretched audio passes through: input sample `input` sounds at output sample `output`. */
struct KeyFrame
{
    juce::int64 input = 0, output = 0;
    auto operator<=> (const KeyFrame&) const = default;
};

/** Stretches the whole input so that it lasts exactly `outputLength` samples, passing through
    the key frames (relative to the input's and output's first samples, both increasing),
    shifted by `pitchSemitones`. The stretcher is primed and its start delay taken out, so
    output sample 0 is input sample 0. Allocates and takes as long as it takes: any thread
    but the audio thread. A silent result when there is nothing to stretch. */
juce::AudioBuffer<float> stretch (const juce::AudioBuffer<float>& input, int inputStart, int inputLength,
                                  int outputLength, const std::vector<KeyFrame>& keyFrames, double pitchSemitones,
                                  double sampleRate, EngineOption = defaultEngine);
} // namespace nq::te::TimeStretcher
