/*
 * Keeps a track's freeze flags as properties of its state tree, one for individual freezing and
 * one for any other type.
 */
#include "TrackFreeze.h"

#include "Track.h"

namespace nq::te
{
namespace
{
const juce::Identifier frozenID { "frozen" };
const juce::Identifier frozenIndividuallyID { "frozenIndividually" };

const juce::Identifier& propertyFor (FreezeType type)
{
    return type == FreezeType::individualFreeze ? frozenIndividuallyID : frozenID;
}
} // namespace

// A missing property is a void var, which converts to false: not frozen.
bool isFrozen (const Track& track, FreezeType type) { return (bool)track.state[propertyFor (type)]; }

void setFrozen (Track& track, bool shouldBeFrozen, FreezeType type, juce::UndoManager* undoManager)
{
    track.state.setProperty (propertyFor (type), shouldBeFrozen, undoManager);
}
} // namespace nq::te
