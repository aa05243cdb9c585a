#pragma once

#include "nq/core/Error.h"

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

/** The user's folders of small JSON files (expression maps, drum maps): listing, reading
    and writing them the same way for every kind. Message thread. */
namespace nq::services::mapFiles
{
/** Upper bound of a map file; anything larger is no map. */
constexpr juce::int64 maxMapFileBytes = 4 * 1024 * 1024;

/** Every regular "*.json" file directly in the folder (links followed) with its text, in
    listing order. Unreadable and oversized files are left out. */
std::vector<std::pair<juce::File, juce::String>> readJsonFiles (const juce::File& folder);

/** The file's text, or empty when it is not a readable regular file within the bound. */
juce::String readText (const juce::File& file);

/** The legal file name for the name with ".json"; a taken name gets the next free number. */
juce::File freeFileFor (const juce::File& folder, const juce::String& name);

/** Writes the text atomically as UTF-8 without byte-order mark with CRLF line ends; on failure the old
    file stays and the error's message is the reason (nq::files::reasonOf). */
core::Result<void> writeText (const juce::File& file, const juce::String& text);
} // namespace nq::services::mapFiles
