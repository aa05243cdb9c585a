#pragma once

#include "nq/te/core/TimeRange.h"

#include <juce_core/juce_core.h>

namespace nq::te
{
/** Where an edit's transport is, as the edit model reads it (the automation recorder's passes).
    The transport lives in the playback layer and implements this; message thread. */
class TransportPosition
{
public:
    /** The play cursor in seconds. */
    virtual double getPosition() const = 0;
    /** The loop range as stored in the edit. */
    virtual TimeRange getLoopRange() const = 0;
    /** How often playback has wrapped round the loop; 0 without a playback context. */
    virtual juce::uint32 getNumLoopWraps() const = 0;

protected:
    ~TransportPosition() = default;
};
} // namespace nq::te
