#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace nq::te
{
class Edit;
}

namespace nq::services
{
/** The edit's state with everything held outside the tree (MIDI-learn mappings, caches)
    written into it first: what a copy of the edit must be made from. */
juce::ValueTree upToDateState (te::Edit& edit);
} // namespace nq::services
