#pragma once

#include "nq/dsp/analysis/PitchTracker.h"
#include "nq/dsp/delay/FractionalDelayLine.h"

#include <array>
#include <span>

namespace nq::dsp::pitch
{
/** Real-time pitch shifter: per channel two taps half a cycle apart sweep a
    delay line, each faded by a triangular window. The grain length snaps to
    whole periods of the tracked input pitch to reduce phasing. Feedback from
    each output into its own line allows cascades; dry and wet mix inside. */
class PitchShifter
{
public:
    static constexpr std::size_t chunkSize = 64;

    /** Allocates the lines and the tracker. */
    void prepare (double sampleRate);
    void reset() noexcept;
    void setSemitones (float semitones) noexcept; // −24..24
    void setGrainMs (float ms) noexcept; // 20..120
    void setFeedback (float value) noexcept; // 0..0.9
    void setMix (float value) noexcept; // 0..1
    float getRatio() const noexcept { return ratio; }
    float getGrainTargetSamples() const noexcept { return grainTarget; }
    float getCurrentGrainSamples() const noexcept { return grain; }
    void process (std::span<float> left, std::span<float> right) noexcept;

private:
    float chunkTarget() const noexcept;

    double sampleRate = 48000.0;
    delay::FractionalDelayLine lines[2];
    float lastWet[2] = { 0.0f, 0.0f };
    double tapPhase = 0.0;
    float ratio = 1.0f;
    analysis::PitchTracker tracker;
    std::array<float, chunkSize> mono {};
    float grainTarget = 2880.0f;
    float grain = 2880.0f;
    float grainSmoothing = 0.0f;
    float feedback = 0.0f;
    float mix = 1.0f;
};
} // namespace nq::dsp::pitch
