#pragma once

#include <cstdint>

namespace nq::ui
{
/** The arrangement's active editing tool. The numbers are stored in the lane settings and
    compared by every lane, so they never change. */
enum class Tool : std::int32_t
{
    select = 0, // select, move and trim clips
    split = 1, // split the clicked clip at the (snapped) click time
    erase = 2, // delete the clicked clip
    draw = 3, // pencil: new MIDI clips on instrument tracks
    range = 4, // drag a time range across tracks
    glue = 5, // glue the clicked clip to the next one on its right
    zoom = 6, // zoom in around the click, out with Alt
    mute = 7 // toggle the clicked clip's mute
};
} // namespace nq::ui
