/*
 * Reads text entries out of a zip held in memory. The public lookups take the lock and search by
 * exact name, and EmbeddedContent forwards to one process-wide archive over the compiled-in data.
 */
#include "nq/drums/content/ContentArchive.h"

#include <KettavoContent.h>

namespace nq::drums
{
// The bytes are not copied, so they must outlive the archive. The zip reads through the stream,
// which has to be built before it and destroyed after it.
ContentArchive::ContentArchive (const void* data, std::size_t size)
    : stream (std::make_unique<juce::MemoryInputStream> (data, size, false)),
      zip (std::make_unique<juce::ZipFile> (*stream))
{
}

ContentArchive::~ContentArchive() = default;

// Takes no lock itself; its callers hold it. Returns the first match or -1.
int ContentArchive::indexOf (const juce::String& path) const
{
    // The framework's own lookup ignores case; entries here match exactly.
    for (int i = 0; i < zip->getNumEntries(); ++i)
        if (zip->getEntry (i)->filename == path)
            return i;
    return -1;
}

juce::String ContentArchive::loadText (const juce::String& path) const
{
    // Held for the whole read, because entries are read through the one shared stream.
    const std::scoped_lock guard (lock);
    const int i = indexOf (path);
    // A missing entry, a folder or an oversized entry gives an empty string, which looks the same
    // as an empty file.
    if (i < 0 || path.endsWithChar ('/') || zip->getEntry (i)->uncompressedSize > maxEntryBytes)
        return {};
    std::unique_ptr<juce::InputStream> entry (zip->createStreamForEntry (i));
    if (entry == nullptr)
        return {};
    juce::MemoryBlock bytes;
    // Reading one byte past the limit shows when an entry unpacks to more than its listed size.
    entry->readIntoMemoryBlock (bytes, maxEntryBytes + 1);
    if (static_cast<std::int64_t> (bytes.getSize()) > maxEntryBytes)
        return {};
    return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), static_cast<int> (bytes.getSize()));
}

bool ContentArchive::contains (const juce::String& path) const
{
    const std::scoped_lock guard (lock);
    return indexOf (path) >= 0;
}

juce::StringArray ContentArchive::paths() const
{
    const std::scoped_lock guard (lock);
    juce::StringArray result;
    // Folder entries are left out here, though contains() does find them.
    for (int i = 0; i < zip->getNumEntries(); ++i)
        if (const auto& name = zip->getEntry (i)->filename; !name.endsWithChar ('/'))
            result.add (name);
    return result;
}

const ContentArchive& EmbeddedContent::archive()
{
    // Built on the first call; the language makes that initialisation happen once even with
    // several threads.
    static const ContentArchive embedded (KettavoContent::content_zip,
                                          static_cast<std::size_t> (KettavoContent::content_zipSize));
    return embedded;
}

juce::String EmbeddedContent::loadText (const juce::String& path) { return archive().loadText (path); }
bool EmbeddedContent::contains (const juce::String& path) { return archive().contains (path); }
juce::StringArray EmbeddedContent::paths() { return archive().paths(); }
} // namespace nq::drums
