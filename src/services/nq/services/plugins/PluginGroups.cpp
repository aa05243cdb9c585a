/*
 * Sorts plug-ins into fixed groups by the words in their category and name. automaticGroup tests
 * instrument and MIDI first, then keyword rules in order, and falls back to "Sonstige". The group
 * names it returns must match entries of keys().
 */
#include "nq/services/plugins/PluginGroups.h"

#include <utility>
#include <vector>

namespace nq::services
{
namespace
{
// Expects a lower-case token. "compressors" matches "compressor", but "gateway" does not match
// "gate", whose four letters need the whole token.
bool tokenMatches (const juce::String& token, const char* keyword)
{
    const juce::String key (keyword);
    // Short keywords ("gate", "amp", "eq") must match a whole token; longer ones also a token's start.
    return token == key || (key.length() > 4 && token.startsWith (key));
}
} // namespace

const juce::StringArray& keys()
{
    static const juce::StringArray list { "MIDI-Effekte", "Dynamik",    "EQ",        "Filter",   "Hall und Delay",
                                          "Modulation",   "Verzerrung", "Werkzeuge", "Sonstige", "Instrument" };
    return list;
}

juce::String automaticGroup (bool isInstrument, const juce::String& category, const juce::String& name)
{
    if (isInstrument)
        return "Instrument";
    if (category.containsIgnoreCase ("MIDI"))
        return "MIDI-Effekte";

    // Order decides when several rules fit. Keywords must be lower case, as the tokens are.
    static const std::vector<std::pair<const char*, std::vector<const char*>>> rules {
        { "Dynamik", { "dynamics", "dynamik", "compressor", "kompressor", "limiter", "gate", "expander", "deesser" } },
        { "EQ", { "eq", "equalizer", "equaliser" } },
        { "Hall und Delay", { "reverb", "hall", "delay", "echo" } },
        { "Verzerrung", { "distortion", "verzerrung", "saturation", "saturator", "overdrive", "amp", "fuzz", "rig" } },
        { "Modulation", { "modulation", "chorus", "flanger", "phaser", "tremolo", "vibrato" } },
        { "Filter", { "filter" } },
        { "Werkzeuge", { "analyzer", "analyser", "tools", "utility", "meter", "spatial", "pitch", "trim" } },
    };

    // Neighbouring separators leave an empty token, which matches nothing.
    const auto tokens = juce::StringArray::fromTokens ((category + " " + name).toLowerCase(), " |/-_,.()", {});
    // Rules form the outer loop, so rule order beats word order: "Filter Delay" goes to "Hall und
    // Delay", because that rule stands before "Filter".
    for (const auto& [group, keywords] : rules)
        for (const auto& token : tokens)
            for (const auto* keyword : keywords)
                if (tokenMatches (token, keyword))
                    return group;

    return "Sonstige";
}
} // namespace nq::services
