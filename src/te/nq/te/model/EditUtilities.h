#pragma once

#include "nq/te/core/TimeRange.h"

#include <juce_core/juce_core.h>

namespace nq::te
{
class Edit;
class Track;
class AudioTrack;

/** Opens empty time on the given tracks: clips across the range's start are split there,
    and everything from the start on moves later by the range's length. Markers, tempo
    changes and other tracks stay where they are. */
void insertSpaceIntoEdit (Edit&, TimeRange, const juce::Array<Track*>& tracks);
void insertSpaceIntoEdit (Edit&, TimeRange, const juce::Array<AudioTrack*>& tracks);
} // namespace nq::te
