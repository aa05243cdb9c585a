#pragma once

#include <cstdint>

namespace nq::ui
{
/** What a track header, the arrangement or the inspector asks the main window to bake.
    The track header's menu uses the value + 1 as its item id. */
enum class BakeAction : std::int32_t
{
    bakeTrack = 0, // render the instrument to audio; the inserts stay live
    bakeInserts = 1, // render the instrument and the inserts up to a count (a group: with its feeding tracks)
    unbake = 2 // everything live and editable again
};
} // namespace nq::ui
