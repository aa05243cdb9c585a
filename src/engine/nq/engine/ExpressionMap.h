#pragma once

#include "nq/te/model/MidiList.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <compare>
#include <optional>
#include <vector>

namespace nq::te
{
class MidiClip;
}

namespace nq::engine
{
/** The note's articulation id, as text on the note's node; absent means none. */
inline const juce::Identifier noteArticulationProperty { "nqArt" };
/** The JSON text of the map assigned to a track (a copy, not a reference to a file). */
inline const juce::Identifier expressionMapProperty { "nqExpressionMap" };

/** Where the notes of one articulation go: a channel (0: the clip's own), a keyswitch note
    (-1: none) and a controller with its value (cc -1: none). Ordered member by member, which
    orders the groups of a playback sequence. */
struct ArticulationOutput
{
    int channel = 0;
    int keyswitch = -1;
    int cc = -1;
    int ccValue = 0;

    auto operator<=> (const ArticulationOutput&) const = default;
};

/** How the articulations of a part reach an instrument. Plain value, copyable. */
struct ExpressionMap
{
    struct Articulation
    {
        juce::String id;
        juce::String name;
        juce::String symbol; // short mark drawn on notes; may be empty
        ArticulationOutput output;
    };

    juce::String id;
    juce::String name;
    std::vector<Articulation> articulations;

    /** The first articulation with exactly this id, or null. */
    const Articulation* find (const juce::String& articulationId) const;
    /** The multi-line JSON form; output keys only where they are set. */
    juce::String toJson() const;
    /** Empty when the text is no object or "articulations" is no array. Values are clamped
        into range; elements without an id are dropped. */
    static std::optional<ExpressionMap> fromJson (const juce::String& text);
};

/** The playback sequence of a clip's list with its track's articulations: every note on its
    articulation's channel, with the articulation's controller and keyswitch just before it.
    Without a map or articulated notes, or with MPE, the engine's default sequence. Changes
    nothing in the edit. */
juce::MidiMessageSequence createSequenceWithArticulations (const te::MidiList&, te::MidiClip&, te::MidiList::TimeBase,
                                                           bool generateMPE);
} // namespace nq::engine
