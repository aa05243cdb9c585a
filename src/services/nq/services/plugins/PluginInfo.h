#pragma once

#include <juce_core/juce_core.h>

namespace nq::services
{
/** One entry of the plug-in catalogue, with the user's preferences merged in. */
struct PluginInfo
{
    juce::String identifier; // the description's identifier string: the key of preferences, inserts and presets
    juce::String name;
    juce::String category; // as the plug-in reports it
    juce::String manufacturer;
    juce::String format; // "NQ" for the built-in plug-ins
    bool isInstrument = false;
    juce::String group; // the stored group key, else the automatic one
    bool favourite = false;
    bool hidden = false;
    juce::String version;
};

/** What a full scan found. */
struct ScanResult
{
    int typesBefore = 0;
    int typesAfter = 0;
    juce::StringArray failedFiles; // files or identifiers the scanner gave up on, format after format
};
} // namespace nq::services
