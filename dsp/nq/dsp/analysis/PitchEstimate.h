#pragma once

#include <span>

namespace nq::dsp::analysis
{
/** The pitch of one frame. */
struct PitchEstimate
{
    float frequencyHz = 0.0f; // 0 when no clear pitch
    float clarity = 0.0f; // NSDF height of the chosen (or highest) peak; 0 for silence
};

/** Fundamental of one mono frame by the normalised square difference function
    (McLeod): the first key maximum after the first zero crossing that reaches
    0.9 of the highest one, refined by a parabola. The work buffer holds the
    NSDF values and bounds the longest lag; nothing is allocated. */
PitchEstimate estimatePitch (std::span<const float> frame, double sampleRate, double minHz, double maxHz,
                             std::span<float> work, float clarityThreshold) noexcept;
} // namespace nq::dsp::analysis
