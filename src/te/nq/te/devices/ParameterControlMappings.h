#pragma once

#include "nq/te/devices/MidiInputDevice.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <vector>

namespace nq::te
{
class AutomatableParameter;
class DeviceManager;
class Edit;

/** The edit's MIDI-learn table: which controller on which channel drives which
    plug-in parameter. Rows live in memory while the edit is open and are written
    into the node CONTROLLERMAPPINGS by saveToEdit().

    It hears every MIDI input (through the merged input): while learn mode is on, the
    first controller message after a control was touched binds that control; bound
    controllers then move their parameters over the parameter's whole range. Controller
    ids: 0x10000 + CC number, 0x20000 + NRPN number, 0x30000 + RPN number, 0x40000 for
    aftertouch. Messages arrive on any thread and are handled on the message thread. */
class ParameterControlMappings
    : private MidiInputDevice::Listener
    , private juce::AsyncUpdater
    , private juce::ChangeListener
{
public:
    struct Mapping
    {
        int controllerID = 0; // controller number, or a code for other message kinds
        int channel = 0; // 1..16
        juce::String pluginID; // EditItemID text of the plug-in entry
        juce::String parameterID;
    };

    static constexpr int ccBase = 0x10000, nrpnBase = 0x20000, rpnBase = 0x30000, aftertouchID = 0x40000;

    /** Follows the merged MIDI input of the engine's devices. */
    ParameterControlMappings (Edit&, DeviceManager&);
    ~ParameterControlMappings() override;

    int getNumMappings() const noexcept { return (int)mappings.size(); }
    /** The row, or an empty mapping (controller 0) for a row out of range. */
    Mapping getMappingForRow (int row) const;
    /** The parameter a row drives, or null when its plug-in or parameter is gone. */
    AutomatableParameter* getParameterForRow (int row) const;
    void addMapping (const Mapping&);
    void removeMapping (int row);

    /** Writes the rows into the edit (through its undo manager). */
    void saveToEdit();
    /** Reads the rows from the edit, replacing those in memory. */
    void loadFromEdit();

    /** Message thread: learns or applies one MIDI message now. */
    void handleMidiMessage (const juce::MidiMessage&);
    /** Message thread: handles the messages that arrived from the inputs so far. */
    void dispatchPendingMessages() { handleUpdateNowIfNeeded(); }

private:
    Edit& edit;
    DeviceManager& devices;
    std::vector<Mapping> mappings;
    juce::MidiRPNDetector rpnDetector;

    juce::CriticalSection pendingLock; // MIDI and message thread only, never the audio thread
    std::vector<juce::MidiMessage> pending;
    MidiInputDevice* listenedDevice = nullptr;

    void controllerMoved (int controllerID, int channel, float normalisedValue);
    void attachToMergedInput();
    void handleIncomingMidiMessage (MidiInputDevice&, const juce::MidiMessage&, juce::uint32) override;
    void handleAsyncUpdate() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { attachToMergedInput(); }
};
} // namespace nq::te
