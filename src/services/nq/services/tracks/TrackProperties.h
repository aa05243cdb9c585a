#pragma once

#include <juce_core/juce_core.h>

/** The program's own properties on a track's node. They are part of the project file:
    never rename one. */
namespace nq::services::trackProperties
{
inline const juce::Identifier channels { "nqChannels" }; // 1 = mono, anything else stereo
inline const juce::Identifier group { "nqGroup" }; // the track is a group (bus)
inline const juce::Identifier collapsed { "nqCollapsed" }; // the folder is shown collapsed
inline const juce::Identifier fx { "nqFx" }; // the track is an FX return
inline const juce::Identifier rackRole { "nqRackRole" }; // "output": an output track of a rack
inline const juce::Identifier rack { "nqRack" }; // id of the rack the track belongs to
inline const juce::Identifier rackChannel { "nqRackChannel" }; // the rack output the track plays
inline const juce::Identifier externalMidi { "nqExternalMidi" }; // the track drives an external instrument
inline const juce::Identifier bake { "nqBake" }; // how the track is baked
inline const juce::Identifier midiProgram { "nqMidiProgram" };
inline const juce::Identifier midiBank { "nqMidiBank" };
inline const juce::Identifier drumMap { "nqDrumMap" };
inline const juce::Identifier samplerRegions { "nqSamplerRegions" };
} // namespace nq::services::trackProperties
