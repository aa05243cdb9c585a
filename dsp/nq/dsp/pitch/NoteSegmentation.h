#pragma once

#include "nq/dsp/pitch/PitchCurve.h"

#include <cstddef>
#include <vector>

namespace nq::dsp::pitch
{
/** One segmented note: frames [startFrame, endFrame), all voiced. */
struct Note
{
    std::size_t startFrame = 0;
    std::size_t endFrame = 0;
    float medianPitch = 0.0f; // MIDI note number with fractions
};

struct SegmentationOptions
{
    float toleranceSemitones = 0.7f; // departure from the running median
    double splitSeconds = 0.035; // how long a departure lasts before a cut
    double minNoteSeconds = 0.06; // shorter notes merge into a neighbour
};

/** Median of the frames' semitone values, the element of rank n / 2 (the
    upper middle for an even count); 0 for an empty range. */
float medianSemitones (const PitchCurve& curve, std::size_t from, std::size_t to);

/** Cuts each voiced run where the pitch stays away from the note's running
    median, then merges notes that are too short. */
std::vector<Note> segmentNotes (const PitchCurve& curve, const SegmentationOptions& options);
} // namespace nq::dsp::pitch
