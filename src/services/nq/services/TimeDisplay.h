#pragma once

namespace nq::services
{
/** The form of the transport's time display, stored with the project settings as its number. */
enum class TimeDisplay : int
{
    minSec = 0,   // minutes, seconds, milliseconds
    timecode = 1, // hours, minutes, seconds, frames
    samples = 2   // sample count
};
} // namespace nq::services
