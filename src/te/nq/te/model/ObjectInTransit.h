#pragma once

#include "nq/te/model/Clip.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/Track.h"

#include <memory>

namespace nq::te
{
/** While a track or clip node moves to another parent, its object waits here so
    that the new parent's list adopts it instead of building a new one: callers keep
    valid pointers across a move. */
struct Edit::ObjectInTransit
{
    juce::ValueTree trackState;
    std::unique_ptr<Track> track;
    juce::ValueTree clipState;
    std::unique_ptr<Clip> clip;
};
} // namespace nq::te
