#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace nq::services
{
/** A note as the editors see it. Positions and lengths in beats of the clip's MIDI list. */
struct EditableNote
{
    int index = 0; // in the clip's note list; ignored where notes are added
    int pitch = 60;
    double startBeats = 0.0;
    double lengthBeats = 1.0;
    int velocity = 100;
    juce::String articulation; // empty: none
};

/** A controller event of a clip (all types in one list). */
struct ControllerEventInfo
{
    int index = 0;
    int type = 0;
    double beat = 0.0;
    int value = 0;
};

/** A complete snapshot of a MIDI clip, valid until the clip next changes. */
struct MidiClipInfo
{
    juce::String clipId;
    juce::String name;
    juce::String trackId; // empty when the clip has no track
    double startSeconds = 0.0;
    double lengthBeats = 4.0;
    std::vector<EditableNote> notes;
    std::vector<ControllerEventInfo> controllers;
};

/** Note-start quantising: a grid with strength and swing (both 0..1, clamped when used)
    and an optional groove of offsets per grid step. */
struct QuantiseSettings
{
    double grid = 0.25;
    double strength = 1.0;
    double swing = 0.0; // 1 delays odd lines by a third of the grid
    std::vector<double> groove;
};

/** The key editor's note functions. */
enum class MidiFunction : std::int32_t
{
    FixedLength = 0,
    Legato = 1,
    Transpose = 2,
    HumanizeTiming = 3,
    HumanizeVelocity = 4,
    FixedVelocity = 5,
    ScaleVelocity = 6,
    DeleteDuplicates = 7
};

/** What a note function needs; each function reads only its own fields. */
struct MidiFunctionParams
{
    MidiFunction function = MidiFunction::FixedLength;
    double length = 1.0; // FixedLength
    int semitones = 0; // Transpose
    int velocity = 100; // FixedVelocity
    double amount = 0.0; // humanize: largest change; ScaleVelocity: factor
    int seed = 0; // humanize
};
} // namespace nq::services
