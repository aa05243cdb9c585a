#pragma once

#include "nq/drums/content/ContentArchive.h"
#include "nq/drums/content/MeasuredPiece.h"
#include "nq/drums/kit/KitPieces.h"

#include <memory>

namespace nq::drums
{
/** Finds and reads the measured piece files, a content folder on disk before the compiled-in
    archive. A piece read once is shared by every kit of the process while any of them holds it. */
class MeasurementLibrary
{
public:
    /** KETTAVO_CONTENT, else the user's "Tolvane/Content/Kettavo/measured": the first holding a
        "measured_*.json" file; the empty file when neither does. */
    static juce::File folder();

    /** The piece's measured data, or null. Any thread but the audio thread. */
    static std::shared_ptr<const MeasuredPiece> load (Piece piece);

    /** Reads one piece, bypassing the cache: the folder's file when it exists (even when it is
        unreadable), else the archive's entry. A file with a number out of its sane range is
        refused with a log line. */
    static std::shared_ptr<const MeasuredPiece> read (const juce::File& folder, Piece piece,
                                                      const ContentArchive& archive);

    /** Measured files are a few megabytes; anything far larger is not one. */
    static constexpr std::int64_t maxFileBytes = 64 << 20;
};
} // namespace nq::drums
