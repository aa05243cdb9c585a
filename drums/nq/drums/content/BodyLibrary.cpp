/*
 * Shares parsed bodies between their users through weak pointers, one slot per piece and one map
 * entry per variant. Both load() overloads hand sharedContent() the lock, the slot and a reader
 * that calls read() on the content folder and the embedded archive.
 */
#include "nq/drums/content/BodyLibrary.h"

#include "nq/drums/content/ContentLibrary.h"

#include <array>
#include <map>
#include <mutex>

namespace nq::drums
{
namespace
{
// Weak, so the cache alone does not keep a body in memory; the holders of the shared pointers do.
std::array<std::weak_ptr<const BodyData>, pieceCount> bodies;
std::map<juce::String, std::weak_ptr<const BodyData>> variants;
std::mutex bodiesLock;

constexpr ContentKind bodyKind { "bodies", "Tolvane/Content/Kettavo/bodies", "body_*.json",
                                 "bodies", BodyLibrary::maxFileBytes,        "Body" };
} // namespace

juce::File BodyLibrary::folder() { return findContentFolder (bodyKind); }

std::shared_ptr<const BodyData> BodyLibrary::read (const juce::File& where, const juce::String& name,
                                                   const ContentArchive& archive)
{
    return readContentFile<BodyData> (bodyKind, where, name, archive,
                                      [] (const juce::String& text, juce::String& refusal)
                                      { return parseBody (text, refusal); });
}

std::shared_ptr<const BodyData> BodyLibrary::load (Piece piece)
{
    // The slot is returned by reference, so that the cache entry itself can be filled and not a
    // copy.
    return sharedContent (
        bodiesLock, [piece]() -> auto& { return bodies[static_cast<std::size_t> (piece)]; },
        [piece] {
            return read (folder(), juce::String ("body_") + pieceInfo (piece).id + ".json", EmbeddedContent::archive());
        });
}

std::shared_ptr<const BodyData> BodyLibrary::load (Piece piece, const juce::String& variant)
{
    // Key and file name share one stem: id a with variant b gives the key a_b and the file
    // body_a_b.json.
    const juce::String key = juce::String (pieceInfo (piece).id) + "_" + variant;
    return sharedContent (
        bodiesLock, [&key]() -> auto& { return variants[key]; },
        [&key] { return read (folder(), "body_" + key + ".json", EmbeddedContent::archive()); });
}
} // namespace nq::drums
