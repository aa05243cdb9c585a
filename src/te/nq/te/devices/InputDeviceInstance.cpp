/*
 * Reads and edits the tree that says which tracks an input feeds: a device node found by its
 * device id, with one destination child per target that also carries the armed flag. Nothing is
 * cached; each query walks the tree again, so an undo shows at once. Changes of target go through
 * the caller's undo manager. For a MIDI input, a collector also gathers played notes as they
 * arrive and later hands them on for the tracks that are targets at that moment.
 */
#include "nq/te/devices/InputDeviceInstance.h"

#include "nq/te/devices/MidiInputDevice.h"
#include "nq/te/model/TrackUtilities.h"

#include <juce_events/juce_events.h>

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

/** Collects the keys a MIDI input plays (on the MIDI thread) and hands them to the
    key-change dispatcher for each track the input feeds (on the message thread). */
class InputDeviceInstance::KeyCollector final
    : private MidiInputDevice::Listener
    , private juce::AsyncUpdater
{
public:
    // Registers in the body, when the lock and arrays are already built, because a message can
    // arrive on another thread straight away.
    KeyCollector (InputDeviceInstance& i, MidiInputDevice& d) : instance (i), device (d) { device.addListener (*this); }

    ~KeyCollector() override
    {
        // The listener goes first: in the other order, a message arriving in between could trigger
        // a new update after the cancel.
        device.removeListener (*this);
        cancelPendingUpdate();
    }

private:
    void handleIncomingMidiMessage (MidiInputDevice&, const juce::MidiMessage& m, juce::uint32) override
    {
        if (!m.isNoteOnOrOff())
            return;
        {
            const juce::ScopedLock sl (lock);
            // Notes and velocities grow together, so one index names one key press: 60 at 100,
            // then 64 at 90, gives {60, 64} and {100, 90}. A note-on with velocity 0 does not
            // count as isNoteOn() and lands among the releases.
            if (m.isNoteOn())
                notesOn.add (m.getNoteNumber()), velocities.add (m.getVelocity());
            else
                notesOff.add (m.getNoteNumber());
        }
        // Triggers that come before the message thread gets round to it merge into one callback,
        // so a batch can hold several keys.
        triggerAsyncUpdate();
    }

    void handleAsyncUpdate() override
    {
        juce::Array<int> on, vel, off;
        {
            // Swapping empties the shared arrays in one short step. The listeners then run without
            // the lock, so the MIDI thread never waits for them.
            const juce::ScopedLock sl (lock);
            on.swapWith (notesOn);
            vel.swapWith (velocities);
            off.swapWith (notesOff);
        }
        // An id that matches no audio track is skipped; with no targets the batch is dropped.
        for (auto id : instance.getTargets())
            if (auto* track = findAudioTrackForID (instance.edit, id))
                dispatcher->keysChanged (track, on, vel, off);
    }

    InputDeviceInstance& instance;
    MidiInputDevice& device;
    juce::SharedResourcePointer<MidiKeyChangeDispatcher> dispatcher;
    juce::CriticalSection lock;
    juce::Array<int> notesOn, velocities, notesOff;
};

InputDeviceInstance::InputDeviceInstance (InputDevice& device, Edit& e, juce::ValueTree state)
    : owner (device), edit (e), inputDevicesState (std::move (state))
{
    if (auto* midi = dynamic_cast<MidiInputDevice*> (&device))
        keyCollector = std::make_unique<KeyCollector> (*this, *midi);
}

// Defaulted here because the unique_ptr needs the complete KeyCollector. That member is declared
// last, so it is destroyed first and unregisters while the rest of the instance still exists.
InputDeviceInstance::~InputDeviceInstance() = default;

juce::ValueTree InputDeviceInstance::findDeviceState() const
{
    for (const auto& child : inputDevicesState)
        if (child.hasType (inputDeviceNode) && child[deviceIDProperty].toString() == owner.getDeviceID())
            return child;
    return {};
}

juce::ValueTree InputDeviceInstance::getOrCreateDeviceState (juce::UndoManager* undoManager)
{
    if (auto existing = findDeviceState(); existing.isValid())
        return existing;
    juce::ValueTree node (inputDeviceNode);
    // Needs no undo manager, as the node is not in the tree yet: the append below is the one
    // undoable step and takes the id with it.
    node.setProperty (deviceIDProperty, owner.getDeviceID(), nullptr);
    inputDevicesState.appendChild (node, undoManager);
    return node;
}

juce::ValueTree InputDeviceInstance::findDestination (EditItemID targetID) const
{
    // With no device node this loops over an invalid tree, which has no children.
    for (const auto& child : findDeviceState())
        if (child.hasType (destinationNode) && EditItemID::fromVar (child[targetIDProperty]) == targetID)
            return child;
    return {};
}

juce::Array<EditItemID> InputDeviceInstance::getTargets() const
{
    juce::Array<EditItemID> targets;
    for (const auto& child : findDeviceState())
        if (child.hasType (destinationNode))
            if (auto id = EditItemID::fromVar (child[targetIDProperty]); id.isValid())
                targets.addIfNotAlreadyThere (id);
    return targets;
}

core::Result<void> InputDeviceInstance::setTarget (EditItemID targetID, bool moveToTrack,
                                                   juce::UndoManager* undoManager, std::optional<int> index)
{
    if (!targetID.isValid())
        return core::fail (core::ErrorCode::invalidRequest, "The input cannot feed an item without an id.");

    // getTargets() returns a copy, so removing nodes does not disturb the loop. With targets 5 and
    // 8, moving to 8 removes 5 and leaves the node of 8 with its armed flag.
    if (moveToTrack)
        for (auto other : getTargets())
            if (other != targetID)
                removeTarget (other, undoManager);

    // An existing target counts as success and keeps its place; the index is then ignored.
    if (findDestination (targetID).isValid())
        return {};

    auto deviceState = getOrCreateDeviceState (undoManager);
    juce::ValueTree destination (destinationNode);
    destination.setProperty (targetIDProperty, targetID.toVar(), nullptr);
    deviceState.addChild (destination, index.has_value() ? *index : -1, undoManager);
    return {};
}

juce::Result InputDeviceInstance::removeTarget (EditItemID targetID, juce::UndoManager* undoManager)
{
    auto destination = findDestination (targetID);
    if (!destination.isValid())
        return juce::Result::fail ("The input does not feed this track.");
    // The device node stays behind, even when this was its last destination.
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
    return static_cast<bool> (findDestination (targetID).getProperty (armedProperty, false));
}

bool InputDeviceInstance::isRecordingActive() const
{
    for (auto id : getTargets())
        if (isRecordingEnabled (id))
            return true;
    return false;
}
} // namespace nq::te
