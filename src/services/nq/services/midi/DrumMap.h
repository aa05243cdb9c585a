#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace nq::services
{
/** Names and groups of a drum instrument's notes: one labelled row per sound. */
struct DrumMap
{
    struct Entry
    {
        int note = 36; // 0..127
        juce::String name;
        juce::String group; // the row group, such as "Kick" or "Toms"
    };

    juce::String id; // "gm", "kettavo" or "user:" + file name
    juce::String name;
    std::vector<Entry> entries; // several may share a note
    bool builtIn = false;

    /** The first entry's name for the note; empty when none. */
    juce::String nameFor (int note) const
    {
        for (auto& e : entries)
            if (e.note == note)
                return e.name;
        return {};
    }
};
} // namespace nq::services
