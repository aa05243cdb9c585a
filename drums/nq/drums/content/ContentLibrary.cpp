/*
 * Settles where a content file comes from, a folder on disk or the archive, and fetches its text.
 * findContentFolder picks the folder; readContentText looks there for one name and turns to the
 * archive when that file is absent. Nothing is cached here, so a call sees the disk as it is at
 * that moment.
 */
#include "nq/drums/content/ContentLibrary.h"

#include "nq/core/GuardedRead.h"

namespace nq::drums
{
juce::File findContentFolder (const ContentKind& kind)
{
    juce::Array<juce::File> candidates;
    if (const auto content = juce::SystemStats::getEnvironmentVariable ("KETTAVO_CONTENT", {}); content.isNotEmpty())
    {
        // getChildFile returns an absolute path unchanged, so the variable may hold either form.
        const auto named = juce::File::getCurrentWorkingDirectory().getChildFile (content);
        candidates.add (juce::String (kind.contentChild).isEmpty() ? named : named.getChildFile (kind.contentChild));
    }
    candidates.add (
        juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile (kind.userFolder));
    for (const auto& candidate : candidates)
        if (candidate.isDirectory() && !candidate.findChildFiles (juce::File::findFiles, false, kind.pattern).isEmpty())
            return candidate;
    return {};
}

ContentText readContentText (const ContentKind& kind, const juce::File& where, const juce::String& name,
                             const ContentArchive& archive)
{
    ContentText result;
    // The empty file, findContentFolder's answer for "none", skips the disk altogether.
    if (const auto file = where.getChildFile (name); where != juce::File() && file.existsAsFile())
    {
        result.origin = file.getFullPathName();
        // A FIFO or an oversized file in the folder reads as an empty one, not as the archive's.
        if (const auto bytes =
                core::readRegularFile (file.getFullPathName().toStdString(), kind.maxFileBytes, kind.what))
            result.text = juce::String::fromUTF8 (bytes->data(), static_cast<int> (bytes->size()));
    }
    else
    {
        // With archiveFolder "measured" and name "measured_x.json" this is
        // "measured/measured_x.json".
        result.origin = juce::String (kind.archiveFolder) + "/" + name;
        result.text = archive.loadText (result.origin);
    }
    return result;
}
} // namespace nq::drums
