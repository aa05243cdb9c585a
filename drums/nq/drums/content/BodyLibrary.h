#pragma once

#include "nq/drums/body/BodyData.h"
#include "nq/drums/content/ContentArchive.h"
#include "nq/drums/kit/KitPieces.h"

#include <memory>

namespace nq::drums
{
/** Finds and reads the measured body files ("body_<piece>.json", "body_<piece>_<variant>.json"),
    a content folder on disk before the compiled-in archive. A body read once is shared by every
    kit of the process while any of them holds it, and read anew after the last one let it go. */
class BodyLibrary
{
public:
    /** The "bodies" child of KETTAVO_CONTENT, else the user's "Tolvane/Content/Kettavo/bodies": the
        first holding a "body_*.json" file; the empty file when neither does. */
    static juce::File folder();

    /** The piece's body, or null. Any thread but the audio thread. */
    static std::shared_ptr<const BodyData> load (Piece piece);
    /** A variant of the piece's body, or null. */
    static std::shared_ptr<const BodyData> load (Piece piece, const juce::String& variant);

    /** Reads one file, bypassing the cache: the folder's file when it exists (even when it is
        unreadable), else the archive's entry under "bodies/". A file with a number out of its
        sane range is refused with a log line. */
    static std::shared_ptr<const BodyData> read (const juce::File& folder, const juce::String& fileName,
                                                 const ContentArchive& archive);

    /** The largest shipped body is about 10 MB of text. */
    static constexpr std::int64_t maxFileBytes = 64 << 20;
};
} // namespace nq::drums
