#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>
#include <mutex>

namespace nq::drums
{
/** Read access to a ZIP archive held in memory, the bytes neither copied nor owned. Entry
    paths are relative with "/" as separator and matched exactly, case included. Every call
    holds one lock, because the ZIP reader keeps a position of its own. */
class ContentArchive
{
public:
    ContentArchive (const void* data, std::size_t size);
    ~ContentArchive();

    /** The entry's text (UTF-8); empty when there is no such entry, it cannot be read or it
        would inflate to more than maxEntryBytes. */
    juce::String loadText (const juce::String& path) const;
    bool contains (const juce::String& path) const;
    /** Every entry in archive order, folder entries left out. */
    juce::StringArray paths() const;

    static constexpr std::int64_t maxEntryBytes = 64 << 20;

private:
    int indexOf (const juce::String& path) const;

    mutable std::mutex lock;
    std::unique_ptr<juce::MemoryInputStream> stream;
    std::unique_ptr<juce::ZipFile> zip;
};

/** The measured content compiled into the plug-in; this build ships an empty archive. */
struct EmbeddedContent
{
    static juce::String loadText (const juce::String& path);
    static bool contains (const juce::String& path);
    static juce::StringArray paths();
    /** The archive itself, for readers that take any archive. */
    static const ContentArchive& archive();
};
} // namespace nq::drums
