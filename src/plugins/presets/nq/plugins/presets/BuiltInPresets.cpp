// The factory presets of every built-in plug-in that has any, by the plug-in's Info name.
// Values are plain values in each parameter's own unit; choices are 0-based indices.
#include "nq/plugins/presets/BuiltInPresets.h"
#include "nq/plugins/presets/PresetTable.h"

#include <atomic>
#include <cmath>

namespace nq::plugins::presets
{

namespace
{
std::atomic<int> builds { 0 };

/** 2 g rounded to a whole number (halves away from zero), halved: the nearest 0.5 dB. */
float halfDb (float g) noexcept { return std::round (2.0f * g) / 2.0f; }

float graphicGain (int curve, float x) noexcept
{
    switch (curve)
    {
        case 0: // Smile
        {
            const auto u = 2.0f * x - 1.0f;
            return halfDb (5.0f * u * u - 1.0f);
        }
        case 1: // Loudness
            if (x < 0.3f)
                return halfDb (6.0f * (1.0f - x / 0.3f));
            if (x > 0.75f)
                return halfDb (16.0f * (x - 0.75f));
            return 0.0f;
        case 2: // Vocal Presence
            if (x < 0.15f)
                return -6.0f;
            return halfDb (4.0f * std::exp (-40.0f * (x - 0.68f) * (x - 0.68f)));
        case 3: // Bass Boost
            return x < 0.35f ? halfDb (6.0f * (1.0f - x / 0.35f)) : 0.0f;
        case 4: // Treble Boost
            return x > 0.6f ? halfDb (6.0f * (x - 0.6f) / 0.4f) : 0.0f;
        case 5: // Mid Scoop
            return halfDb (-6.0f * std::exp (-25.0f * (x - 0.45f) * (x - 0.45f)));
        case 6: // Telephone
            return (x < 0.3f || x > 0.75f) ? -12.0f : 3.0f;
        default: // Rumble Cut
            return x < 0.12f ? -12.0f : (x < 0.2f ? -4.0f : 0.0f);
    }
}

using Table = PresetTable;

Table build()
{
    Table presets;
    addEqPresets (presets);
    addDynamicsPresets (presets);
    addTimePresets (presets);
    addInstrumentPresets (presets);
    builds.fetch_add (1);
    return presets;
}

const Table& table()
{
    // A function-local static: the first caller builds it, concurrent first callers wait.
    static const Table presets = build();
    return presets;
}
} // namespace

std::vector<FactoryPreset> graphicPresets (int bands)
{
    static const char* const names[] = { "Smile",        "Loudness",  "Vocal Presence", "Bass Boost",
                                         "Treble Boost", "Mid Scoop", "Telephone",      "Rumble Cut" };
    std::vector<FactoryPreset> result;

    for (int curve = 0; curve < 8; ++curve)
    {
        FactoryPreset preset { names[curve], {} };
        for (int j = 1; j <= bands; ++j)
        {
            const auto x = bands > 1 ? (float)(j - 1) / (float)(bands - 1) : 0.0f;
            preset.values.emplace_back ("band" + juce::String (j), graphicGain (curve, x));
        }
        result.push_back (std::move (preset));
    }

    return result;
}

std::vector<FactoryPreset> builtInPresetsFor (const juce::String& pluginName)
{
    const auto& presets = table();
    const auto found = presets.find (pluginName);
    return found != presets.end() ? found->second : std::vector<FactoryPreset> {};
}

int presetTableBuilds() noexcept { return builds.load(); }

} // namespace nq::plugins::presets
