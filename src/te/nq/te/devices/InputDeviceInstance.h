#pragma once

#include "nq/core/Error.h"
#include "nq/te/model/EditItemID.h"
#include "nq/te/devices/InputDevice.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <optional>

namespace nq::te
{
class Edit;

/** One input device as an edit uses it: the tracks it feeds (its targets) and which of
    them are armed for recording. A view over the edit's INPUTDEVICE node of the device,
    which is made on the first assignment, so undo and saving need nothing more. */
class InputDeviceInstance
{
public:
    InputDeviceInstance (InputDevice& device, Edit& edit, juce::ValueTree inputDevicesState);

    InputDevice& owner;
    Edit& edit;

    InputDevice& getInputDevice() const noexcept { return owner; }

    /** The tracks this input feeds, in the order they were assigned. */
    juce::Array<EditItemID> getTargets() const;

    /** Feeds the track too; with moveToTrack it feeds only that track from now on. */
    core::Result<void> setTarget (EditItemID targetID, bool moveToTrack, juce::UndoManager* undoManager,
                                  std::optional<int> index = std::nullopt);
    /** Stops feeding the track; fails when it was not a target. */
    juce::Result removeTarget (EditItemID targetID, juce::UndoManager* undoManager);

    /** Arms or disarms recording onto the target (no effect on other tracks). */
    void setRecordingEnabled (EditItemID targetID, bool shouldRecord);
    bool isRecordingEnabled (EditItemID targetID) const;
    /** True when recording is armed on any target. */
    bool isRecordingActive() const;
    bool isRecordingActive (EditItemID targetID) const { return isRecordingEnabled (targetID); }

    ~InputDeviceInstance();

private:
    class KeyCollector;

    juce::ValueTree findDeviceState() const;
    juce::ValueTree getOrCreateDeviceState (juce::UndoManager* undoManager);
    juce::ValueTree findDestination (EditItemID targetID) const;

    juce::ValueTree inputDevicesState;
    std::unique_ptr<KeyCollector> keyCollector; // MIDI inputs only

    JUCE_DECLARE_NON_COPYABLE (InputDeviceInstance)
};
} // namespace nq::te
