#pragma once

#include <juce_core/juce_core.h>

namespace nq::services
{
/** The form of the transport's time display, stored with the project settings as its number. */
enum class TimeDisplay : int
{
    minSec = 0, // minutes, seconds, milliseconds
    timecode = 1, // hours, minutes, seconds, frames
    samples = 2 // sample count
};

/** "1:01.235", "01:02:05:12" or "48 000" (groups of three split by U+202F); negative times as 0. */
juce::String formatTime (double seconds, TimeDisplay display, double sampleRate, int framesPerSecond);
/** The form's name for the user, translated; unknown values are named as minSec. */
juce::String getTimeDisplayName (TimeDisplay display);
} // namespace nq::services
