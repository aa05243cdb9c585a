#pragma once

#include "nq/services/project/ProjectService.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace nq::ui
{
/** The title of the box that lists what an opened project misses. */
juce::String missingContentTitle();

/** One message naming every missing audio file (with the path the project expects it at) and
    every missing plug-in (with its track); empty when nothing is missing. */
juce::String missingContentMessage (const std::vector<services::MissingContent>&);

/** Shows that message in one warning box, without waiting, when something is missing. Message thread. */
void showMissingContent (const std::vector<services::MissingContent>&);
} // namespace nq::ui
