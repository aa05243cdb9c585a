#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace nq::dsp::pitch
{
/** One frequency per frame of a monophonic recording. */
struct PitchCurve
{
    double hopSeconds = 0.005; // frame k stands for the time k × hopSeconds
    std::vector<float> frequencies; // Hz; not above 0 marks an unvoiced frame

    /** The frame's pitch as a MIDI note number with fractions, 0 when the
        frame is unvoiced or past the end. */
    float semitones (std::size_t frame) const noexcept;
};

struct PitchAnalysisOptions
{
    double minHz = 60.0; // also sets the analysis window
    double maxHz = 1200.0;
    double hopSeconds = 0.005;
    float voicingThreshold = 0.75f; // NSDF peak a frame needs to count as voiced
};

/** Pitch curve of mono audio: anti-alias low-pass, decimation by two, NSDF
    pitch per frame, then repair of octave jumps and of one-frame gaps. */
PitchCurve analysePitch (std::span<const float> samples, double sampleRate, const PitchAnalysisOptions& options);
} // namespace nq::dsp::pitch
