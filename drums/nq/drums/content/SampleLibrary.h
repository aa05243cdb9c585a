#pragma once

#include "nq/drums/content/SamplePiece.h"
#include "nq/drums/kit/KitPieces.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

namespace nq::drums
{
/** Finds the user's sample folder and reads the cymbal sample sets in it. A set read once
    is shared by every kit of the process while any of them holds it. */
class SampleLibrary
{
public:
    /** The folder named by KETTAVO_SAMPLES, else the "samples" folder of KETTAVO_CONTENT,
        else the user's content folder: the first holding a "samples_*.json" file. The
        empty file when none does or KETTAVO_SAMPLES is "off". */
    static juce::File folder();

    /** The piece's set, or null when there is none. Slow (decodes every recording); any
        thread but the audio thread. */
    static std::shared_ptr<const SamplePiece> load (Piece piece);

    /** Reads one set from a folder, bypassing the cache; null when it has no usable set. A set
        with a number or a count out of its sane range (ContentRanges.h) is refused whole, with a
        log line naming the file and the number. Recordings stop being added once the decoded set
        would pass byteBudget bytes. */
    static std::shared_ptr<const SamplePiece> read (const juce::File& folder, Piece piece,
                                                    std::int64_t byteBudget = maxSetBytes);

    /** A recording longer than this many seconds at the set's rate is skipped. */
    static constexpr double maxHitSeconds = 60.0;
    /** A set stops taking recordings once its decoded size would pass this. */
    static constexpr std::int64_t maxSetBytes = std::int64_t { 2 } << 30;
    /** The set's description file is small; anything larger is not one. */
    static constexpr std::int64_t maxDescriptionBytes = 8 << 20;
};
} // namespace nq::drums
