#pragma once

#include <juce_core/juce_core.h>

namespace nq::te
{
/** How a track's automation is written while the edit writes automation and plays.
    Read writes nothing; Touch writes while a control is touched; Latch from the first
    touch until playback stops; Write every parameter of the track from the start of
    playback until it stops. Kept on the track's node as "automationMode" ("read",
    "touch", "latch", "write"). */
enum class AutomationMode
{
    read = 0,
    touch = 1,
    latch = 2,
    write = 3
};

juce::String automationModeToString (AutomationMode);
/** Unknown text reads as Read. */
AutomationMode automationModeFromString (const juce::String&);
} // namespace nq::te
