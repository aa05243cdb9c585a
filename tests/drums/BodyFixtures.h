/*
 * Builds body files as JSON from the inside out: lists of numbers become microphones, microphones
 * become hits, hits become zones, and zones with a mode list become a body. The result is then
 * turned into text and, where a test needs the parsed form, put through parseBody. Objects inside
 * a juce::var are reference counted, so copies share them: a member changed through one copy
 * changes in each structure that holds the same object.
 */
#pragma once

#include "nq/drums/body/BodyData.h"

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <utility>
#include <vector>

namespace nq::drums::test
{
/** Builders of body files as JSON values; tests change members before writing them out. */
inline juce::var jsonObject (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    // The returned var takes the object over through its reference count, so nothing here deletes
    // it. A name given twice keeps its last value.
    auto* object = new juce::DynamicObject();
    for (const auto& [key, value] : members)
        object->setProperty (key, value);
    return juce::var (object);
}

inline juce::var jsonArray (const std::vector<juce::var>& items)
{
    juce::Array<juce::var> list;
    for (const auto& item : items)
        list.add (item);
    return juce::var (list);
}

inline juce::var numbers (const std::vector<double>& values)
{
    std::vector<juce::var> items;
    for (double v : values)
        items.emplace_back (v);
    return jsonArray (items);
}

// Parentheses, not braces, hold count and value: braces would ask for a list of those two numbers.
// A count of 0 gives an empty list.
inline juce::var filled (std::size_t count, double value) { return numbers (std::vector<double> (count, value)); }

/** One microphone with the same values for every mode, or the given lists. */
inline juce::var excitation (std::size_t modes, double amplitude, double peak = 1.0, double early = 0.0,
                             double bloom = 0.0, double rise = 0.0, double phase = 0.0)
{
    return jsonObject ({ { "amplitude", filled (modes, amplitude) },
                         { "earlyAmplitude", filled (modes, early) },
                         { "bloom", filled (modes, bloom) },
                         { "rise", filled (modes, rise) },
                         { "phase", filled (modes, phase) },
                         { "peak", peak } });
}

inline juce::var excitationOf (const std::vector<double>& amplitude, const std::vector<double>& early,
                               const std::vector<double>& bloom, const std::vector<double>& rise,
                               const std::vector<double>& phase, double peak = 1.0)
{
    return jsonObject ({ { "amplitude", numbers (amplitude) },
                         { "earlyAmplitude", numbers (early) },
                         { "bloom", numbers (bloom) },
                         { "rise", numbers (rise) },
                         { "phase", numbers (phase) },
                         { "peak", peak } });
}

/** A hit; pass void for an absent microphone. */
inline juce::var hitOf (double power, const juce::var& close, const juce::var& far = {}, const juce::var& second = {},
                        double peak = 1.0)
{
    // A void microphone gets no member at all, rather than a null one, so its name does not occur
    // in the text. The far and second defaults are void, so a hit has only its close microphone
    // unless more are passed.
    auto* mics = new juce::DynamicObject();
    if (!close.isVoid())
        mics->setProperty ("close", close);
    if (!far.isVoid())
        mics->setProperty ("far", far);
    if (!second.isVoid())
        mics->setProperty ("second", second);
    return jsonObject ({ { "power", power }, { "peak", peak }, { "mics", juce::var (mics) } });
}

inline juce::var zoneOf (const std::vector<double>& notes, const std::vector<juce::var>& hits,
                         const char* kind = "drum", const char* instrument = "center")
{
    return jsonObject (
        { { "instrument", instrument }, { "kind", kind }, { "notes", numbers (notes) }, { "hits", jsonArray (hits) } });
}

inline juce::var modesOf (const std::vector<double>& frequencies, double decay = 5.0, double earlyDecay = 0.0)
{
    std::vector<juce::var> modes;
    for (double f : frequencies)
        modes.push_back (
            jsonObject ({ { "frequency", f }, { "decayPerSecond", decay }, { "earlyDecay", earlyDecay } }));
    return jsonArray (modes);
}

inline juce::var bodyOf (const juce::var& modes, const std::vector<juce::var>& zones,
                         const juce::String& source = "Fixture body")
{
    return jsonObject ({ { "piece", "snare" },
                         { "source", source },
                         { "sampleRate", 48000 },
                         { "modes", modes },
                         { "zones", jsonArray (zones) } });
}

inline juce::String textOf (const juce::var& json) { return juce::JSON::toString (json, true); }

/** A small playable body: modes at 200, 400 .. Hz, one zone of three hits (powers 0.25, 1, 4). */
inline juce::var smallBody (std::size_t modeCount = 8)
{
    // With the default count the modes lie at 200 to 1600 Hz. Amplitudes and peaks go with the
    // square root of the power: a power of 4 gives a close amplitude of 0.2 with peak 2, and a far
    // amplitude of 0.1 with peak 1.
    std::vector<double> frequencies;
    for (std::size_t m = 0; m < modeCount; ++m)
        frequencies.push_back (200.0 * static_cast<double> (m + 1));
    std::vector<juce::var> hits;
    for (double power : { 0.25, 1.0, 4.0 })
        hits.push_back (hitOf (power, excitation (modeCount, 0.1 * std::sqrt (power), std::sqrt (power)),
                               excitation (modeCount, 0.05 * std::sqrt (power), 0.5 * std::sqrt (power)), {},
                               std::sqrt (power)));
    return bodyOf (modesOf (frequencies), { zoneOf ({ 38, 40 }, hits) });
}

inline BodyData parsed (const juce::var& json)
{
    // The JSON must be one that parseBody accepts: jassert tests this in debug builds only, and
    // the dereference needs a value. The move takes the body out of the local result instead of
    // copying it.
    auto body = parseBody (textOf (json));
    jassert (body.has_value());
    return std::move (*body);
}
} // namespace nq::drums::test
