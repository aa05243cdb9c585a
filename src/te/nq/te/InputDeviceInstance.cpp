/*
 * Connects one input device to the items it feeds within an edit. The connections live entirely in
 * the edit's value tree: a node per device, found by its id, with a child per destination that
 * carries the target's id and the armed flag. Nothing is cached, so each query reads the tree
 * again and sees undo and redo at once.
 */
#include "nq/te/InputDeviceInstance.h"

namespace nq::te
{
namespace
{
const juce::Identifier inputDeviceNode { "INPUTDEVICE" };
const juce::Identifier destinationNode { "INPUTDEVICEDESTINATION" };
const juce::Identifier deviceIDProperty { "deviceID" };
const juce::Identifier targetIDProperty { "targetID" };
const juce::Identifier armedProperty { "armed" };
} // namespace

InputDeviceInstance::InputDeviceInstance (InputDevice& device, Edit& e, juce::ValueTree state)
    : owner (device), edit (e), inputDevicesState (std::move (state))
{
}

juce::ValueTree InputDeviceInstance::findDeviceState() const
{
    for (const auto& child : inputDevicesState)
        if (child.hasType (inputDeviceNode) && child[deviceIDProperty].toString() == owner.getDeviceID())
            return child;
    return {};
}

// The id is set without undo before the node is attached, so undoing removes the node in one step
// and never leaves one without an id.
juce::ValueTree InputDeviceInstance::getOrCreateDeviceState (juce::UndoManager* undoManager)
{
    if (auto existing = findDeviceState(); existing.isValid())
        return existing;
    juce::ValueTree node (inputDeviceNode);
    node.setProperty (deviceIDProperty, owner.getDeviceID(), nullptr);
    inputDevicesState.appendChild (node, undoManager);
    return node;
}

juce::ValueTree InputDeviceInstance::findDestination (EditItemID targetID) const
{
    for (const auto& child : findDeviceState())
        if (child.hasType (destinationNode) && EditItemID::fromVar (child[targetIDProperty]) == targetID)
            return child;
    return {};
}

// Returns a copy without invalid or repeated ids, so callers may change the tree while going
// through it.
juce::Array<EditItemID> InputDeviceInstance::getTargets() const
{
    juce::Array<EditItemID> targets;
    for (const auto& child : findDeviceState())
        if (child.hasType (destinationNode))
            if (auto id = EditItemID::fromVar (child[targetIDProperty]); id.isValid())
                targets.addIfNotAlreadyThere (id);
    return targets;
}

juce::Result InputDeviceInstance::setTarget (EditItemID targetID, bool moveToTrack, juce::UndoManager* undoManager,
                                             std::optional<int> index)
{
    if (! targetID.isValid())
        return juce::Result::fail ("The input cannot feed an item without an id.");

    // Moving removes the other targets first, even when the new one is connected already.
    if (moveToTrack)
        for (auto other : getTargets())
            if (other != targetID)
                removeTarget (other, undoManager);

    // An existing connection is left as it is: it keeps its armed flag and place, and the index is
    // ignored.
    if (findDestination (targetID).isValid())
        return juce::Result::ok();

    auto deviceState = getOrCreateDeviceState (undoManager);
    juce::ValueTree destination (destinationNode);
    destination.setProperty (targetIDProperty, targetID.toVar(), nullptr);
    // An index of -1 appends the destination.
    deviceState.addChild (destination, index.has_value() ? *index : -1, undoManager);
    return juce::Result::ok();
}

juce::Result InputDeviceInstance::removeTarget (EditItemID targetID, juce::UndoManager* undoManager)
{
    auto destination = findDestination (targetID);
    if (! destination.isValid())
        return juce::Result::fail ("The input does not feed this track.");
    destination.getParent().removeChild (destination, undoManager);
    return juce::Result::ok();
}

void InputDeviceInstance::setRecordingEnabled (EditItemID targetID, bool shouldRecord)
{
    // Arming is a toggle of the moment, not an edit: it stays out of undo.
    if (auto destination = findDestination (targetID); destination.isValid())
        destination.setProperty (armedProperty, shouldRecord, nullptr);
}

bool InputDeviceInstance::isRecordingEnabled (EditItemID targetID) const
{
    // Without a destination the tree is invalid and returns the default, so an item that is not
    // fed counts as not armed.
    return static_cast<bool> (findDestination (targetID).getProperty (armedProperty, false));
}

// True as soon as one target is armed; false without targets.
bool InputDeviceInstance::isRecordingActive() const
{
    for (auto id : getTargets())
        if (isRecordingEnabled (id))
            return true;
    return false;
}
} // namespace nq::te
