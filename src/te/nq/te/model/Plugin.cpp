/*
 * Presents one PLUGIN node as an object: settings such as the enabled flag, side-chain source and
 * wires are read from the tree on each call and written back through the edit's undo manager.
 * Parameters and the prepared sample rate and block size live in the object alone. initialiseFully
 * guards the subclass's initialise and has to run before audio is processed.
 */
#include "nq/te/model/Plugin.h"

#include "nq/te/model/AutomatableParameter.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/ModelIDs.h"

namespace nq::te
{
Plugin::Plugin (Edit& e, const juce::ValueTree& v) : edit (e), state (v), itemID (EditItemID::fromID (v)) {}

Plugin::~Plugin() = default;

juce::String Plugin::getPluginType() const { return state[IDs::type].toString(); }

juce::String Plugin::getName() const
{
    auto name = state[IDs::name].toString();
    return name.isNotEmpty() ? name : getPluginType();
}

bool Plugin::isEnabled() const { return state.getProperty (IDs::enabled, true); }

void Plugin::setEnabled (bool shouldBeEnabled)
{
    state.setProperty (IDs::enabled, shouldBeEnabled, edit.getUndoManagerPtr());
}

void Plugin::deleteFromParent()
{
    auto parent = state.getParent();
    if (parent.isValid())
        parent.removeChild (state, edit.getUndoManagerPtr());
}

void Plugin::initialiseFully (double newSampleRate, int maxBlockSize)
{
    // A smaller block fits what is already prepared: after 48000 Hz and 512 samples, a call with
    // 256 returns here, while 1024 or another rate initialises again.
    if (newSampleRate == sampleRate && maxBlockSize <= blockSize)
        return;
    sampleRate = newSampleRate;
    blockSize = maxBlockSize;
    initialise (newSampleRate, maxBlockSize);
}

EditItemID Plugin::getSidechainSourceID() const { return EditItemID::fromVar (state[IDs::sidechainSourceID]); }

void Plugin::setSidechainSourceID (EditItemID source)
{
    state.setProperty (IDs::sidechainSourceID, source.toVar(), edit.getUndoManagerPtr());
}

juce::Array<Plugin::Wire> Plugin::getWires() const
{
    juce::Array<Wire> wires;
    // Channels are clamped to 0..63 on reading, so a stored 70 comes back as 63.
    for (auto child : state)
        if (child.hasType (IDs::SIDECHAINCONNECTION))
            wires.add (
                { juce::jlimit (0, 63, (int)child[IDs::srcChan]), juce::jlimit (0, 63, (int)child[IDs::dstChan]) });
    return wires;
}

void Plugin::guessSidechainRouting()
{
    // With the default first channel 2 this wires source 0 to input 2 and source 1 to input 3.
    auto first = getFirstSidechainChannel();
    for (int ch = 0; ch < 2; ++ch)
    {
        juce::ValueTree wire (IDs::SIDECHAINCONNECTION);
        wire.setProperty (IDs::srcChan, ch, nullptr);
        wire.setProperty (IDs::dstChan, first + ch, nullptr);
        state.appendChild (wire, edit.getUndoManagerPtr());
    }
}

juce::Array<AutomatableParameter*> Plugin::getAutomatableParameters() const
{
    juce::Array<AutomatableParameter*> result;
    // The pointers are borrowed; the plug-in keeps ownership.
    for (auto& p : parameters)
        result.add (p.get());
    return result;
}

AutomatableParameter* Plugin::getAutomatableParameterByID (const juce::String& paramID) const
{
    for (auto& p : parameters)
        if (p->paramID == paramID)
            return p.get();
    return nullptr;
}

AutomatableParameter& Plugin::addAutomatableParameter (std::unique_ptr<AutomatableParameter> param)
{
    parameters.push_back (std::move (param));
    return *parameters.back();
}
} // namespace nq::te
