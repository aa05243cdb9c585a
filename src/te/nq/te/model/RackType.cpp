/*
 * Edits a rack's graph directly in its node: pins, wires and wrapped plug-ins are children of one
 * RACKTYPE tree. A pin has no id; its number is its position among the children of its type, so
 * adding or removing one also renumbers the wires that touch it. A wire end with an invalid id
 * means the rack itself, otherwise the id names a plug-in. Live changes go through the edit's undo
 * manager, while nodes still being built are filled without it.
 */
#include "nq/te/model/RackType.h"

#include "nq/te/model/Edit.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/PluginCache.h"

namespace nq::te
{
namespace
{
// Names come in child order, so a name's index is its pin number.
juce::StringArray namesOf (const juce::ValueTree& rack, const juce::Identifier& type)
{
    juce::StringArray names;
    for (auto child : rack)
        if (child.hasType (type))
            names.add (child[IDs::name].toString());
    return names;
}

juce::ValueTree pinNode (const juce::ValueTree& rack, const juce::Identifier& type, int index)
{
    // Counts only children of the type, so inputs and outputs are numbered separately from 0. An
    // index past the end gives an invalid tree.
    int n = 0;
    for (auto child : rack)
        if (child.hasType (type) && n++ == index)
            return child;
    return {};
}

juce::ValueTree connectionNode (EditItemID source, int sourcePin, EditItemID dest, int destPin)
{
    juce::ValueTree c (IDs::RACKCONNECTION);
    c.setProperty (IDs::src, source.toVar(), nullptr);
    c.setProperty (IDs::srcPin, sourcePin, nullptr);
    c.setProperty (IDs::dst, dest.toVar(), nullptr);
    c.setProperty (IDs::dstPin, destPin, nullptr);
    return c;
}
} // namespace

RackType::RackType (Edit& e, const juce::ValueTree& v) : edit (e), state (v), rackID (EditItemID::fromID (v)) {}

juce::ValueTree RackType::createState (Edit& e)
{
    juce::ValueTree v (IDs::RACKTYPE);
    e.createNewItemID().writeID (v, nullptr);
    // The order fixes the pin numbers: MIDI is pin 0, left 1 and right 2 on both sides.
    static const char* inputs[] = { "midi in", "left in", "right in" };
    static const char* outputs[] = { "midi out", "left out", "right out" };
    for (auto* name : inputs)
        v.appendChild (juce::ValueTree (IDs::RACKINPUT, { { IDs::name, name } }), nullptr);
    for (auto* name : outputs)
        v.appendChild (juce::ValueTree (IDs::RACKOUTPUT, { { IDs::name, name } }), nullptr);
    // A new rack passes its input straight through: pins 0, 1 and 2 are wired to the same output
    // pins, with the rack itself at both ends.
    for (int pin = 0; pin < 3; ++pin)
        v.appendChild (connectionNode ({}, pin, {}, pin), nullptr);
    return v;
}

juce::String RackType::getName() const { return state[IDs::name].toString(); }

void RackType::setName (const juce::String& name) { state.setProperty (IDs::name, name, edit.getUndoManagerPtr()); }

juce::StringArray RackType::getInputNames() const { return namesOf (state, IDs::RACKINPUT); }

juce::StringArray RackType::getOutputNames() const { return namesOf (state, IDs::RACKOUTPUT); }

void RackType::addInput (int index, const juce::String& name) { addPin (IDs::RACKINPUT, index, name, true); }

void RackType::addOutput (int index, const juce::String& name) { addPin (IDs::RACKOUTPUT, index, name, false); }

void RackType::removeInput (int index) { removePin (IDs::RACKINPUT, index, true); }

void RackType::removeOutput (int index) { removePin (IDs::RACKOUTPUT, index, false); }

// Inside the rack its inputs are where wires start and its outputs where they end, so `input`
// selects the source or the destination side of a wire.
void RackType::addPin (const juce::Identifier& type, int index, const juce::String& name, bool input)
{
    auto* um = edit.getUndoManagerPtr();
    auto count = namesOf (state, type).size();
    // An index out of range, negative included, appends. Inserting input 1 among three moves wires
    // from pins 1 and 2 to pins 2 and 3, while those from pin 0 stay.
    if (!juce::isPositiveAndBelow (index, count))
        index = count;
    // wires to the pins from `index` on follow their pin
    for (auto c : state)
        if (c.hasType (IDs::RACKCONNECTION) && EditItemID::fromVar (c[input ? IDs::src : IDs::dst]).isInvalid())
            if (auto& pin = input ? IDs::srcPin : IDs::dstPin; (int)c[pin] >= index)
                c.setProperty (pin, (int)c[pin] + 1, um);

    juce::ValueTree node (type, { { IDs::name, name } });
    // The new node goes in front of the pin that now holds the index; when appending, it goes
    // right after the last pin of its type. With inputs at children 0 to 2, a fourth lands at
    // child 3. The first pin of a type goes to the front, as only the order within a type counts.
    auto before = pinNode (state, type, index);
    if (!before.isValid())
        before = pinNode (state, type, count - 1);
    auto childIndex = before.isValid() ? state.indexOf (before) + (index < count ? 0 : 1) : 0;
    state.addChild (node, childIndex, um);
}

void RackType::removePin (const juce::Identifier& type, int index, bool input)
{
    // The node is looked up before anything changes, so an index without a pin leaves the wires
    // untouched.
    auto node = pinNode (state, type, index);
    if (!node.isValid())
        return;
    auto* um = edit.getUndoManagerPtr();
    auto& pinID = input ? IDs::srcPin : IDs::dstPin;
    // Runs backwards because removing a child shifts those after it, and a forward loop would skip
    // one.
    for (int i = state.getNumChildren(); --i >= 0;)
    {
        auto c = state.getChild (i);
        if (!c.hasType (IDs::RACKCONNECTION) || EditItemID::fromVar (c[input ? IDs::src : IDs::dst]).isValid())
            continue;
        // Wires to the removed pin go with it and higher ones move down: removing input 1 turns a
        // wire from pin 2 into one from pin 1.
        if ((int)c[pinID] == index)
            state.removeChild (c, um);
        else if ((int)c[pinID] > index)
            c.setProperty (pinID, (int)c[pinID] - 1, um);
    }
    state.removeChild (node, um);
}

bool RackType::addPlugin (const Plugin::Ptr& plugin, juce::Point<float> position, bool autoConnect)
{
    // A plug-in already in a chain or another rack must be taken out first.
    if (plugin == nullptr || plugin->state.getParent().isValid())
        return false;
    auto* um = edit.getUndoManagerPtr();
    juce::ValueTree instance (IDs::PLUGININSTANCE);
    instance.setProperty (IDs::x, juce::jlimit (0.0f, 1.0f, position.x), nullptr);
    instance.setProperty (IDs::y, juce::jlimit (0.0f, 1.0f, position.y), nullptr);
    // The wrapper is filled while still detached, so its position and plug-in enter the rack as a
    // single undoable change.
    instance.appendChild (plugin->state, nullptr);
    state.appendChild (instance, um);
    plugin->useAllOutputs();
    if (autoConnect)
    {
        auto id = plugin->getItemID();
        // At most the first three pins are wired, MIDI and one stereo pair, and fewer when the
        // rack has fewer inputs or outputs.
        auto pins = juce::jmin (getInputNames().size(), getOutputNames().size(), 3);
        for (int pin = 0; pin < pins; ++pin)
        {
            // The direct wire is replaced by rack to plug-in to rack; left in place, it would mix
            // the unprocessed signal with the plug-in's output. A second plug-in added this way
            // finds no direct wire and runs in parallel with the first, not after it.
            removeConnection ({}, pin, {}, pin);
            addConnection ({}, pin, id, pin);
            addConnection (id, pin, {}, pin);
        }
    }
    return true;
}

juce::Array<juce::ValueTree> RackType::getPluginStates() const
{
    juce::Array<juce::ValueTree> result;
    // Plug-ins sit one level down, inside their PLUGININSTANCE wrappers; a wrapper without one is
    // skipped.
    for (auto instance : state)
        if (instance.hasType (IDs::PLUGININSTANCE))
            if (auto p = instance.getChildWithName (IDs::PLUGIN); p.isValid())
                result.add (p);
    return result;
}

juce::ReferenceCountedArray<Plugin> RackType::getPlugins() const
{
    juce::ReferenceCountedArray<Plugin> result;
    for (auto& v : getPluginStates())
        if (auto p = edit.getPluginCache().getPluginFor (v))
            result.add (p);
    return result;
}

juce::Array<RackConnection> RackType::getConnections() const
{
    juce::Array<RackConnection> result;
    for (auto c : state)
        if (c.hasType (IDs::RACKCONNECTION))
            result.add ({ EditItemID::fromVar (c[IDs::src]), EditItemID::fromVar (c[IDs::dst]), (int)c[IDs::srcPin],
                          (int)c[IDs::dstPin] });
    return result;
}

bool RackType::addConnection (EditItemID source, int sourcePin, EditItemID dest, int destPin)
{
    // Refuses only an exact duplicate with both ids and both pins equal, so one pin may feed
    // several others and take in several. Whether the ids and pins exist is not checked here.
    for (auto& c : getConnections())
        if (c.source == source && c.dest == dest && c.sourcePin == sourcePin && c.destPin == destPin)
            return false;
    state.appendChild (connectionNode (source, sourcePin, dest, destPin), edit.getUndoManagerPtr());
    return true;
}

bool RackType::removeConnection (EditItemID source, int sourcePin, EditItemID dest, int destPin)
{
    for (auto c : state)
        if (c.hasType (IDs::RACKCONNECTION) && EditItemID::fromVar (c[IDs::src]) == source &&
            EditItemID::fromVar (c[IDs::dst]) == dest && (int)c[IDs::srcPin] == sourcePin &&
            (int)c[IDs::dstPin] == destPin)
        {
            // Returns at once, because the children being iterated have just changed.
            state.removeChild (c, edit.getUndoManagerPtr());
            return true;
        }
    return false;
}
} // namespace nq::te
