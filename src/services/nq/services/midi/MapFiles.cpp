#include "nq/services/midi/MapFiles.h"

#include "nq/files/FileWrite.h"

#include "nq/files/GuardedParse.h"

namespace nq::services::mapFiles
{
juce::String readText (const juce::File& file)
{
    // Each kind of map parses the text through the guarded reader, which counts its nesting. Bytes that
    // are not UTF-8 are no map (the framework's strings of them read past their end).
    auto bytes = files::readGuardedText (file, { maxMapFileBytes, "Map" });
    if (!bytes || !juce::CharPointer_UTF8::isValidString (bytes->data(), static_cast<int> (bytes->size())))
        return {};
    return juce::String::fromUTF8 (bytes->data(), static_cast<int> (bytes->size()));
}

std::vector<std::pair<juce::File, juce::String>> readJsonFiles (const juce::File& folder)
{
    std::vector<std::pair<juce::File, juce::String>> result;
    if (!folder.isDirectory())
        return result;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*.json", juce::File::findFiles))
    {
        auto text = readText (entry.getFile());
        if (text.isNotEmpty())
            result.emplace_back (entry.getFile(), std::move (text));
    }
    return result;
}

juce::File freeFileFor (const juce::File& folder, const juce::String& name)
{
    return folder.getNonexistentChildFile (juce::File::createLegalFileName (name), ".json", false);
}

core::Result<void> writeText (const juce::File& file, const juce::String& text)
{
    return files::writeText (file, text, files::LineEnds::windows);
}
} // namespace nq::services::mapFiles
