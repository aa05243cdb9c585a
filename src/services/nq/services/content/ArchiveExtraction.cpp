#include "nq/services/content/ArchiveExtraction.h"

#include "nq/files/FileWrite.h"

#include <cstring>

namespace nq::services
{
namespace
{
constexpr int chunkBytes = 65536;

std::unexpected<core::Error> refused (const juce::String& why)
{
    return core::fail (core::ErrorCode::unsupportedContent, why.toStdString());
}

std::unexpected<core::Error> notWritten (const juce::String& why)
{
    return core::fail (core::ErrorCode::fileAccess, why.toStdString());
}

std::unexpected<core::Error> cancelledHere() { return core::fail (core::ErrorCode::cancelled, "Extraction cancelled"); }

/** The entry's path split into components, or empty when it is absolute or escapes. */
juce::StringArray safeComponents (const juce::String& storedName)
{
    // A name that is not UTF-8 is refused before the framework's string functions walk it: they
    // read its broken sequences past their end.
    if (const auto* raw = storedName.toRawUTF8();
        !juce::CharPointer_UTF8::isValidString (raw, static_cast<int> (std::strlen (raw))))
        return {};
    const auto name = storedName.replaceCharacter ('\\', '/');
    if (name.isEmpty() || name.startsWithChar ('/') || (name.length() > 1 && name[1] == ':') || name.containsChar (0))
        return {};
    juce::StringArray parts;
    parts.addTokens (name, "/", {});
    parts.removeEmptyStrings();
    for (auto& part : parts)
        if (part == "..")
            return {};
    parts.removeString (".");
    return parts;
}

/** True when a component of the path below the root (or the path itself) is a link. */
bool passesThroughLink (const juce::File& root, const juce::StringArray& parts)
{
    auto file = root;
    for (auto& part : parts)
    {
        file = file.getChildFile (part);
        if (file.isSymbolicLink())
            return true;
        if (!file.exists())
            return false;
    }
    return false;
}
} // namespace

core::Result<void> extractArchive (juce::ZipFile& archive, const juce::File& targetFolder, juce::int64 maxTotalBytes,
                                   const std::function<bool()>& shouldCancel,
                                   const std::function<void (int)>& onEntryDone)
{
    const auto cancelled = [&] { return shouldCancel && shouldCancel(); };
    const int count = archive.getNumEntries();

    juce::int64 declaredTotal = 0;
    for (int i = 0; i < count; ++i)
    {
        const auto* entry = archive.getEntry (i);
        if (entry == nullptr || entry->uncompressedSize < 0)
            return refused ("Damaged entry " + juce::String (i));
        declaredTotal += entry->uncompressedSize;
        if (declaredTotal > maxTotalBytes)
            return refused ("The archive unpacks to more than " + juce::File::descriptionOfSizeInBytes (maxTotalBytes));
    }

    for (int i = 0; i < count; ++i)
    {
        if (cancelled())
            return cancelledHere();

        const auto& entry = *archive.getEntry (i);
        if (entry.isSymbolicLink)
            return refused ("Link entry refused: " + entry.filename);
        const auto parts = safeComponents (entry.filename);
        if (parts.isEmpty())
            return refused ("Path outside the package refused: " + entry.filename);
        if (passesThroughLink (targetFolder, parts))
            return refused ("Path through a link refused: " + entry.filename);

        const auto target = targetFolder.getChildFile (parts.joinIntoString ("/"));
        // Compared as text: the framework's isAChildOf recurses once per folder level, and an entry's
        // name made it overflow the stack.
        if (!target.getFullPathName().startsWith (targetFolder.getFullPathName() + "/"))
            return refused ("Path outside the package refused: " + entry.filename);

        if (entry.filename.endsWithChar ('/') || entry.filename.endsWithChar ('\\'))
        {
            if (!target.createDirectory())
                return notWritten ("Could not create " + target.getFullPathName());
        }
        else
        {
            std::unique_ptr<juce::InputStream> in (archive.createStreamForEntry (i));
            if (in == nullptr || !target.getParentDirectory().createDirectory() || target.isDirectory())
                return notWritten ("Could not extract " + entry.filename);
            // beside its place until whole: a kill or a full disk leaves no half file that looks installed
            files::AtomicFileStream out (target);
            if (!out.result())
                return notWritten (
                    files::withReason ("Could not write " + target.getFullPathName(), out.result().error()));

            juce::HeapBlock<char> buffer (chunkBytes);
            juce::int64 written = 0;
            for (;;)
            {
                if (cancelled())
                    return cancelledHere();
                const auto read = in->read (buffer, chunkBytes);
                if (read <= 0)
                    break;
                written += read;
                if (written > entry.uncompressedSize)
                    return refused ("Entry larger than declared: " + entry.filename);
                if (!out.write (buffer, static_cast<size_t> (read)))
                    return notWritten (
                        files::withReason ("Could not write " + target.getFullPathName(), out.result().error()));
            }
            // a damaged or cut entry ends early: a short file would pass for a whole one
            if (written != entry.uncompressedSize)
                return refused ("Damaged entry: " + entry.filename);
            if (auto committed = out.commit(); !committed)
                return notWritten (
                    files::withReason ("Could not write " + target.getFullPathName(), committed.error()));
        }

        if (onEntryDone)
            onEntryDone (i + 1);
    }
    return {};
}
} // namespace nq::services
