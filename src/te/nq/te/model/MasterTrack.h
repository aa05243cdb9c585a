#pragma once

#include "nq/te/model/Track.h"

namespace nq::te
{
/** The track of the master output: only a plug-in chain (node MASTERTRACK). */
class MasterTrack : public Track
{
public:
    using Track::Track;
    bool isMasterTrack() const override { return true; }

    static juce::ValueTree createState (Edit&);
};
} // namespace nq::te
