#include "nq/drums/content/MeasurementLibrary.h"

#include "nq/drums/content/ContentRanges.h"

#include "nq/core/GuardedRead.h"

#include <array>
#include <mutex>

namespace nq::drums
{
namespace
{
std::array<std::weak_ptr<const MeasuredPiece>, pieceCount> measurements;
std::mutex measurementsLock;
} // namespace

juce::File MeasurementLibrary::folder()
{
    juce::Array<juce::File> candidates;
    if (const auto content = juce::SystemStats::getEnvironmentVariable ("KETTAVO_CONTENT", {}); content.isNotEmpty())
        candidates.add (juce::File::getCurrentWorkingDirectory().getChildFile (content));
    candidates.add (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Tolvane/Content/Kettavo/measured"));
    for (const auto& candidate : candidates)
        if (candidate.isDirectory() && !candidate.findChildFiles (juce::File::findFiles, false, "measured_*.json").isEmpty())
            return candidate;
    return {};
}

std::shared_ptr<const MeasuredPiece> MeasurementLibrary::read (const juce::File& where, Piece piece, const ContentArchive& archive)
{
    const juce::String name = juce::String ("measured_") + pieceInfo (piece).id + ".json";
    juce::String text, origin;
    if (const auto file = where.getChildFile (name); where != juce::File() && file.existsAsFile())
    {
        origin = file.getFullPathName();
        // A FIFO or an oversized file in the folder reads as an empty one, not as the archive's.
        if (const auto bytes = core::readRegularFile (file.getFullPathName().toStdString(), maxFileBytes, "Measured piece"))
            text = juce::String::fromUTF8 (bytes->data(), static_cast<int> (bytes->size()));
    }
    else
    {
        origin = "measured/" + name;
        text = archive.loadText (origin);
    }
    if (text.isEmpty())
        return nullptr;
    juce::String refusal;
    auto parsed = parseMeasuredPiece (text, refusal);
    if (refusal.isNotEmpty())
        logRefusedContent (origin, refusal);
    if (!parsed)
        return nullptr;
    return std::make_shared<const MeasuredPiece> (std::move (*parsed));
}

std::shared_ptr<const MeasuredPiece> MeasurementLibrary::load (Piece piece)
{
    const std::scoped_lock lock (measurementsLock);
    auto& entry = measurements[static_cast<std::size_t> (piece)];
    if (auto live = entry.lock())
        return live;
    auto result = read (folder(), piece, EmbeddedContent::archive());
    if (result != nullptr)
        entry = result;
    return result;
}
} // namespace nq::drums
