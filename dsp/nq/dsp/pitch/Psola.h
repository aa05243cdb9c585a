#pragma once

#include "nq/dsp/pitch/CorrectionCurve.h"
#include "nq/dsp/pitch/PitchCurve.h"

#include <cstddef>
#include <span>
#include <vector>

namespace nq::dsp::pitch
{
struct PsolaResult
{
    std::vector<std::vector<float>> channels; // each as long as the first input channel
    std::vector<std::size_t> pitchMarks; // analysis marks in samples, ascending
};

/** Renders the corrected audio by pitch-synchronous overlap-add: pitch marks
    guided by the curve, grains re-spaced by the pitch ratio and resampled by
    the formant factor, frame gains applied. Length and timing are kept. */
PsolaResult psolaShift (std::span<const std::span<const float>> channels, double sampleRate, const PitchCurve& curve,
                        const CorrectionCurve& correction);
} // namespace nq::dsp::pitch
