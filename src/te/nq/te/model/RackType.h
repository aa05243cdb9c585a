#pragma once

#include "nq/te/model/EditItemID.h"
#include "nq/te/model/Plugin.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

namespace nq::te
{
class Edit;

/** One wire inside a rack: from a pin of a plug-in (or of the rack's inputs, when `source`
    is invalid) to a pin of a plug-in (or of the rack's outputs, when `dest` is invalid).
    Pin 0 carries MIDI; audio channels are pins 1, 2 ... */
struct RackConnection
{
    EditItemID source, dest;
    int sourcePin = 0, destPin = 0;
};

/** A rack: plug-ins wired to each other and to the rack's own input and output pins, kept
    as a RACKTYPE node of the edit. Rack instances on tracks feed it and read its outputs.
    Input and output pin 0 are the rack's MIDI; audio pins count from 1. A view over the
    node: every change goes through the edit's undo manager. Message thread only. */
class RackType : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<RackType>;

    RackType (Edit&, const juce::ValueTree&);

    Edit& edit;
    juce::ValueTree state;
    const EditItemID rackID;

    /** A new rack node: MIDI, left and right inputs wired straight to the same outputs. */
    static juce::ValueTree createState (Edit&);

    juce::String getName() const;
    void setName (const juce::String&);

    /** Pin names in pin order (the first is the MIDI pin). */
    juce::StringArray getInputNames() const;
    juce::StringArray getOutputNames() const;
    /** Adds a pin at `index` (-1 = the end); wires to later pins move along with them. */
    void addInput (int index, const juce::String& name);
    void addOutput (int index, const juce::String& name);
    /** Removes a pin and its wires; wires to later pins move down. */
    void removeInput (int index);
    void removeOutput (int index);

    /** Adds a plug-in that is in no chain yet at a position of the rack's layout (0..1).
        With `autoConnect` its first pins are wired between the rack's inputs and outputs.
        False when the plug-in already has a place. */
    bool addPlugin (const Plugin::Ptr&, juce::Point<float> position, bool autoConnect);
    /** The rack's plug-ins, in the rack's order. */
    juce::ReferenceCountedArray<Plugin> getPlugins() const;
    juce::Array<juce::ValueTree> getPluginStates() const;

    juce::Array<RackConnection> getConnections() const;
    /** False when this wire exists already. */
    bool addConnection (EditItemID source, int sourcePin, EditItemID dest, int destPin);
    bool removeConnection (EditItemID source, int sourcePin, EditItemID dest, int destPin);

private:
    void addPin (const juce::Identifier& type, int index, const juce::String& name, bool input);
    void removePin (const juce::Identifier& type, int index, bool input);

    JUCE_DECLARE_NON_COPYABLE (RackType)
};
} // namespace nq::te
