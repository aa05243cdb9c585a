/*
 * Finds, reads and shares the measured pieces. load looks in a process-wide table first and
 * otherwise has read fetch and parse the file, from the folder or the embedded archive.
 */
#include "nq/drums/content/MeasurementLibrary.h"

#include "nq/drums/content/ContentLibrary.h"

#include <array>
#include <mutex>

namespace nq::drums
{
namespace
{
// One slot per Piece, used under measurementsLock. Weak pointers let a piece be freed with its
// last holder.
std::array<std::weak_ptr<const MeasuredPiece>, pieceCount> measurements;
std::mutex measurementsLock;

constexpr ContentKind measuredKind { "",         "Tolvane/Content/Kettavo/measured", "measured_*.json",
                                     "measured", MeasurementLibrary::maxFileBytes,   "Measured piece" };
} // namespace

juce::File MeasurementLibrary::folder() { return findContentFolder (measuredKind); }

std::shared_ptr<const MeasuredPiece> MeasurementLibrary::read (const juce::File& where, Piece piece,
                                                               const ContentArchive& archive)
{
    const juce::String name = juce::String ("measured_") + pieceInfo (piece).id + ".json";
    // A lambda because parseMeasuredPiece is overloaded, and its bare name could not be deduced as
    // a template argument.
    return readContentFile<MeasuredPiece> (measuredKind, where, name, archive,
                                           [] (const juce::String& text, juce::String& refusal)
                                           { return parseMeasuredPiece (text, refusal); });
}

// The search and the read happen under the lock, so a second caller waits instead of reading the
// same file too. A null result is not stored, and the next call tries again.
std::shared_ptr<const MeasuredPiece> MeasurementLibrary::load (Piece piece)
{
    return sharedContent (
        measurementsLock, [piece]() -> auto& { return measurements[static_cast<std::size_t> (piece)]; },
        [piece] { return read (folder(), piece, EmbeddedContent::archive()); });
}
} // namespace nq::drums
