#pragma once

#include "nq/drums/content/ContentArchive.h"
#include "nq/drums/content/ContentRanges.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace nq::drums
{
/** Where one kind of content file lives: a folder on disk before the compiled-in archive. */
struct ContentKind
{
    const char* contentChild; ///< below KETTAVO_CONTENT; empty for the folder itself
    const char* userFolder; ///< below the user's application data, e.g. "Tolvane/Content/Kettavo/bodies"
    const char* pattern; ///< a folder counts when it holds a file of this pattern
    const char* archiveFolder; ///< the archive's entries are "<archiveFolder>/<name>"
    std::int64_t maxFileBytes;
    const char* what; ///< names the kind in the log lines of a refused read
};

/** The first of KETTAVO_CONTENT (its contentChild) and the user's folder holding a file of the kind's
    pattern; the empty file when neither does. */
juce::File findContentFolder (const ContentKind& kind);

/** A file's text and where it came from (the file's path or the archive's entry). */
struct ContentText
{
    juce::String text, origin;
};

/** The folder's file when it exists (empty text when it is not a regular file or larger than the kind
    allows, never the archive's then), else the archive's entry. */
ContentText readContentText (const ContentKind& kind, const juce::File& folder, const juce::String& name,
                             const ContentArchive& archive);

/** Reads and parses one file, bypassing any cache: parse (text, refusal) gives the value or nothing, and a
    refusal is logged with the file's origin. Null when there is no text or nothing parsed. */
template <typename T, typename Parse>
std::shared_ptr<const T> readContentFile (const ContentKind& kind, const juce::File& folder, const juce::String& name,
                                          const ContentArchive& archive, Parse&& parse)
{
    const auto content = readContentText (kind, folder, name, archive);
    if (content.text.isEmpty())
        return nullptr;
    juce::String refusal;
    std::optional<T> parsed = parse (content.text, refusal);
    if (refusal.isNotEmpty())
        logRefusedContent (content.origin, refusal);
    if (!parsed)
        return nullptr;
    return std::make_shared<const T> (std::move (*parsed));
}

/** What the cache entry (entryOf(), taken under the lock) still holds, else read() kept in it when it gives
    something: one value shared by every kit of the process while any of them holds it, read anew after the
    last one let it go. */
template <typename Entry, typename Read>
auto sharedContent (std::mutex& lock, Entry&& entryOf, Read&& read) -> decltype (read())
{
    const std::scoped_lock held (lock);
    auto& entry = entryOf();
    if (auto live = entry.lock())
        return live;
    auto result = read();
    if (result != nullptr)
        entry = result;
    return result;
}
} // namespace nq::drums
