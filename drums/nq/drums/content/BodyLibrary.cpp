#include "nq/drums/content/BodyLibrary.h"

#include "nq/drums/content/ContentRanges.h"

#include "nq/core/GuardedRead.h"

#include <array>
#include <map>
#include <mutex>

namespace nq::drums
{
namespace
{
std::array<std::weak_ptr<const BodyData>, pieceCount> bodies;
std::map<juce::String, std::weak_ptr<const BodyData>> variants;
std::mutex bodiesLock;
} // namespace

juce::File BodyLibrary::folder()
{
    juce::Array<juce::File> candidates;
    if (const auto content = juce::SystemStats::getEnvironmentVariable ("KETTAVO_CONTENT", {}); content.isNotEmpty())
        candidates.add (juce::File::getCurrentWorkingDirectory().getChildFile (content).getChildFile ("bodies"));
    candidates.add (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Tolvane/Content/Kettavo/bodies"));
    for (const auto& candidate : candidates)
        if (candidate.isDirectory() && !candidate.findChildFiles (juce::File::findFiles, false, "body_*.json").isEmpty())
            return candidate;
    return {};
}

std::shared_ptr<const BodyData> BodyLibrary::read (const juce::File& where, const juce::String& name, const ContentArchive& archive)
{
    juce::String text, origin;
    if (const auto file = where.getChildFile (name); where != juce::File() && file.existsAsFile())
    {
        origin = file.getFullPathName();
        // A FIFO or an oversized file in the folder reads as an empty one, not as the archive's.
        if (const auto bytes = core::readRegularFile (file.getFullPathName().toStdString(), maxFileBytes, "Body"))
            text = juce::String::fromUTF8 (bytes->data(), static_cast<int> (bytes->size()));
    }
    else
    {
        origin = "bodies/" + name;
        text = archive.loadText (origin);
    }
    if (text.isEmpty())
        return nullptr;
    juce::String refusal;
    auto parsed = parseBody (text, refusal);
    if (refusal.isNotEmpty())
        logRefusedContent (origin, refusal);
    if (!parsed)
        return nullptr;
    return std::make_shared<const BodyData> (std::move (*parsed));
}

std::shared_ptr<const BodyData> BodyLibrary::load (Piece piece)
{
    const std::scoped_lock lock (bodiesLock);
    auto& entry = bodies[static_cast<std::size_t> (piece)];
    if (auto live = entry.lock())
        return live;
    auto result = read (folder(), juce::String ("body_") + pieceInfo (piece).id + ".json", EmbeddedContent::archive());
    if (result != nullptr)
        entry = result;
    return result;
}

std::shared_ptr<const BodyData> BodyLibrary::load (Piece piece, const juce::String& variant)
{
    const std::scoped_lock lock (bodiesLock);
    const juce::String key = juce::String (pieceInfo (piece).id) + "_" + variant;
    auto& entry = variants[key];
    if (auto live = entry.lock())
        return live;
    auto result = read (folder(), "body_" + key + ".json", EmbeddedContent::archive());
    if (result != nullptr)
        entry = result;
    return result;
}
} // namespace nq::drums
