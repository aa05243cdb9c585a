#pragma once

#include "nq/te/model/EditItemID.h"

#include <juce_data_structures/juce_data_structures.h>

namespace nq::te
{
class Edit;

/** Mutes the given tracks while it lives (side-chain sources that must run but not be
    heard in a render) and puts back what they were. Bypasses the undo manager. Message
    thread. */
class ScopedTrackMuter
{
public:
    ScopedTrackMuter (Edit&, const juce::Array<EditItemID>& trackIDs);
    ~ScopedTrackMuter();

private:
    Edit& edit;
    juce::Array<std::pair<EditItemID, juce::var>> previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedTrackMuter)
};
} // namespace nq::te
