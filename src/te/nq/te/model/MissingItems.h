#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace nq::te
{
class Edit;
class AudioTrack;

/** Something a track needs that is not there: a plug-in that could not be loaded (its node and
    state stay in the edit, so it plays again once it is back) or a clip's audio file, missing or
    unreadable. */
struct MissingItem
{
    enum class Kind
    {
        plugin,
        audioFile
    };
    Kind kind = Kind::plugin;
    juce::String trackName;
    juce::String name; // the plug-in's name, or the file's full path
    juce::String reason; // why a plug-in did not load or a file that is there cannot be read; empty for a missing file

    /** One line in English, naming the kind, the item and the track. */
    juce::String describe() const;
};

/** What is missing on the track and on the tracks that play into it. Message thread. */
std::vector<MissingItem> findMissingItems (const AudioTrack&);
/** What is missing on any track of the edit, in track order. Message thread. */
std::vector<MissingItem> findMissingItems (const Edit&);
} // namespace nq::te
