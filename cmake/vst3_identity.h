// What tells one bundle from another. JUCE's VST3 wrapper is compiled once for every
// bundle of a kind (effect or instrument), so the few values it takes from per-plug-in
// macros come from here; each bundle defines the one constant.
#pragma once

struct NqVst3Identity
{
    const char* name;
    const char* description;
    const char* category; // VST3 sub-category text, e.g. "Instrument|Synth"
    int pluginCode; // four characters, big-endian
};

extern const NqVst3Identity nqVst3Identity;
