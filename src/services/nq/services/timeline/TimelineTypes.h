#pragma once

#include "nq/services/midi/NoteValue.h"

#include <juce_core/juce_core.h>

namespace nq::services
{
/** A time signature as numerator over denominator. */
struct TimeSignature
{
    int numerator = 4;
    int denominator = 4;

    bool operator== (const TimeSignature&) const = default;
};

/** The transport's loop range in seconds. */
struct LoopRange
{
    double start = 0.0;
    double end = 0.0;
};

/** What the grid snaps to and draws. */
struct GridResolution
{
    enum class Type
    {
        bar = 0,
        beat = 1,
        noteValue = 2,
        seconds = 3,
        samples = 4
    };

    Type type = Type::beat;
    NoteValue noteValue; // counts only for Type::noteValue

    /** "Bar", "Beat", "Seconds", "Samples" (translated) or the note value's short name. */
    juce::String shortName() const;
};

/** One line of the grid. */
struct GridLine
{
    double seconds = 0.0;
    bool isBar = false;
    int barNumber = 1; // from 1
};

/** A stored zoom: the visible width of the timeline under a name. */
struct ZoomPreset
{
    juce::String name;
    double seconds = 0.0;
};
} // namespace nq::services
