#pragma once

#include <juce_core/juce_core.h>

#include <mutex>
#include <optional>
#include <vector>

namespace nq::ampsim
{
/** The text of a built-in resource ("amps_index_json", ...), or nothing for an unknown name. */
std::optional<juce::String> bundledText (const juce::String& resourceName);

/**
    One process-wide cache of built-in records per record type, valid for the interface language it
    was read in: the translation of "Channel 1" probes the language, since default names are
    translated while reading. Any thread; callers get a copy.
*/
template <typename Record, typename Reader>
std::vector<Record> cachedBundledContent (Reader&& read)
{
    static std::mutex mutex;
    static std::vector<Record> cached;
    static juce::String cachedLanguage;
    static bool valid = false;

    const std::scoped_lock lock (mutex);
    const auto probe = juce::translate ("Channel 1");
    if (!valid || probe != cachedLanguage)
    {
        cached = read();
        cachedLanguage = probe;
        valid = true;
    }
    return cached;
}
} // namespace nq::ampsim
