#pragma once

#include "nq/dsp/pitch/NoteSegmentation.h"
#include "nq/dsp/pitch/PitchCurve.h"

#include <cstddef>
#include <span>
#include <vector>

namespace nq::dsp::pitch
{
/** The user's edit of one note; all fields 0 (keepStart and keepEnd aside)
    asks for no change. */
struct NoteEdit
{
    float shiftSemitones = 0.0f; // added to the note's median pitch
    float quantize = 0.0f; // 0..1 pull towards the nearest semitone
    float straighten = 0.0f; // 0..1; 1 removes vibrato and drift
    float keepStart = 0.0f; // fraction of the note faded out of the straightening (at most 0.5 acts)
    float keepEnd = 0.0f; // the same at the note's end
    float tiltStartCents = 0.0f; // offset at the start, fading linearly to tiltEndCents
    float tiltEndCents = 0.0f;
    float smoothMs = 0.0f; // moving-average length of the pitch deviation
    float formantSemitones = 0.0f;
    float volumeDb = 0.0f;
};

/** Per-frame pitch factor, formant factor and gain (1 = unchanged). */
struct CorrectionCurve
{
    std::vector<float> pitchRatio;
    std::vector<float> formantRatio;
    std::vector<float> gainFactor;
};

/** Element i is the mean of elements max(0, i − h) .. min(n − 1, i + h). */
std::vector<float> movingAverage (const std::vector<float>& values, std::size_t halfWidth);

/** Builds the correction of every frame from the notes and their edits (edit
    i belongs to note i; notes without an edit are left as they are), smoothing
    the pitch over transitionSeconds around note boundaries inside voiced runs. */
CorrectionCurve computeCorrection (const PitchCurve& curve, std::span<const Note> notes,
                                   std::span<const NoteEdit> edits, double transitionSeconds);

/** The corrected pitch of every frame (MIDI note number), 0 for unvoiced frames. */
std::vector<float> correctedSemitones (const PitchCurve& curve, const CorrectionCurve& correction);
} // namespace nq::dsp::pitch
