/*
 * Turns incoming MIDI controller messages into parameter moves, or into new bindings while learn
 * mode is on. The device callback only queues messages under a lock and triggers an async update.
 * The message thread then takes the queue, reduces each message to a controller id, a channel and
 * a value from 0 to 1, and passes these to controllerMoved(). Matching uses the rows in memory;
 * the edit's state tree is touched only by loadFromEdit() and saveToEdit(). Learning saves at
 * once, while addMapping() and removeMapping() leave saving to the caller.
 */
#include "nq/te/devices/ParameterControlMappings.h"

#include "nq/te/model/AutomatableParameter.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/EngineBase.h"
#include "nq/te/model/MidiLearnState.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/ParameterChangeHandler.h"
#include "nq/te/model/PluginCache.h"

namespace nq::te
{
ParameterControlMappings::ParameterControlMappings (Edit& e, DeviceManager& d) : edit (e), devices (d)
{
    loadFromEdit();
    devices.addChangeListener (this);
    attachToMergedInput();
}

ParameterControlMappings::~ParameterControlMappings()
{
    // Both listeners go before the pending update is cancelled: a message arriving after the
    // cancel could otherwise trigger an update on an object being destroyed.
    devices.removeChangeListener (this);
    if (listenedDevice != nullptr)
        listenedDevice->removeListener (*this);
    cancelPendingUpdate();
}

void ParameterControlMappings::attachToMergedInput()
{
    // The cast also gives null when the entry found is not a MIDI device; then nothing is listened
    // to until a later device change finds one.
    auto* merged = dynamic_cast<MidiInputDevice*> (devices.findInputDeviceForID (DeviceManager::allMidiInsID));
    if (merged == listenedDevice)
        return;
    if (listenedDevice != nullptr)
        listenedDevice->removeListener (*this);
    listenedDevice = merged;
    if (listenedDevice != nullptr)
        listenedDevice->addListener (*this);
}

ParameterControlMappings::Mapping ParameterControlMappings::getMappingForRow (int row) const
{
    return row >= 0 && row < getNumMappings() ? mappings[(size_t)row] : Mapping();
}

AutomatableParameter* ParameterControlMappings::getParameterForRow (int row) const
{
    auto m = getMappingForRow (row);
    // Looked up afresh on each call, so a row holds only ids and never a pointer to a plug-in that
    // was removed.
    if (auto plugin = edit.getPluginCache().findPluginFor (EditItemID::fromString (m.pluginID)))
        for (auto* p : plugin->getAutomatableParameters())
            if (p->paramID == m.parameterID)
                return p;
    return nullptr;
}

void ParameterControlMappings::addMapping (const Mapping& m) { mappings.push_back (m); }

void ParameterControlMappings::removeMapping (int row)
{
    if (row >= 0 && row < getNumMappings())
        mappings.erase (mappings.begin() + row);
}

void ParameterControlMappings::saveToEdit()
{
    auto* um = edit.getUndoManagerPtr();
    // Built detached and without undo, so the undo manager sees just the exchange of the whole
    // node below, not every property.
    juce::ValueTree fresh (IDs::CONTROLLERMAPPINGS);
    for (auto& m : mappings)
    {
        juce::ValueTree row (IDs::MAP);
        row.setProperty (IDs::controllerID, m.controllerID, nullptr);
        row.setProperty (IDs::channel, m.channel, nullptr);
        row.setProperty (IDs::pluginID, m.pluginID, nullptr);
        row.setProperty (IDs::paramID, m.parameterID, nullptr);
        fresh.appendChild (row, nullptr);
    }

    auto existing = edit.state.getChildWithName (IDs::CONTROLLERMAPPINGS);
    if (existing.isEquivalentTo (fresh) || (!existing.isValid() && mappings.empty()))
        return; // nothing to write: saving must not mark the edit changed
    if (existing.isValid())
        edit.state.removeChild (existing, um);
    edit.state.appendChild (fresh, um);
}

void ParameterControlMappings::loadFromEdit()
{
    mappings.clear();
    // Children of another type are skipped. A channel outside 1 to 16 is clamped, so a row without
    // one reads as 0 and becomes channel 1.
    for (auto row : edit.state.getChildWithName (IDs::CONTROLLERMAPPINGS))
        if (row.hasType (IDs::MAP))
            mappings.push_back ({ (int)row[IDs::controllerID], juce::jlimit (1, 16, (int)row[IDs::channel]),
                                  row[IDs::pluginID].toString(), row[IDs::paramID].toString() });
}

void ParameterControlMappings::handleIncomingMidiMessage (MidiInputDevice&, const juce::MidiMessage& m, juce::uint32)
{
    if (!m.isController() && !m.isAftertouch() && !m.isChannelPressure())
        return;
    {
        const juce::ScopedLock sl (pendingLock);
        pending.push_back (m);
    }
    triggerAsyncUpdate();
}

void ParameterControlMappings::handleAsyncUpdate()
{
    std::vector<juce::MidiMessage> messages;
    {
        // Several triggers can collapse into one callback, so the whole queue is taken. Swapping
        // keeps the lock short, and the messages are handled after it is released.
        const juce::ScopedLock sl (pendingLock);
        messages.swap (pending);
    }
    for (auto& m : messages)
        handleMidiMessage (m);
}

void ParameterControlMappings::handleMidiMessage (const juce::MidiMessage& m)
{
    auto channel = m.getChannel();
    if (m.isController())
    {
        auto number = m.getControllerNumber();
        juce::MidiRPNMessage rpn {};
        // The detector must see every controller, as an (N)RPN is spread over several of them.
        // Without the filter further down, learn mode would bind CC 99 before the NRPN it
        // introduces is complete.
        if (rpnDetector.parseControllerMessage (channel, number, m.getControllerValue(), rpn))
        {
            // The divisor follows the resolution: 64 of 127 gives about 0.504, 8192 of 16383 about
            // 0.5. NRPN 5 gets the id 0x20005, so it cannot collide with CC 5 at 0x10005.
            auto top = rpn.is14BitValue ? 16383.0f : 127.0f;
            controllerMoved ((rpn.isNRPN ? nrpnBase : rpnBase) + rpn.parameterNumber, channel,
                             juce::jlimit (0.0f, 1.0f, (float)rpn.value / top));
            return;
        }
        // the parameter-number and data-entry controllers belong to (N)RPN messages
        if (number == 6 || number == 38 || (number >= 98 && number <= 101))
            return;
        controllerMoved (ccBase + number, channel, (float)m.getControllerValue() / 127.0f);
    }
    else if (m.isChannelPressure())
    {
        controllerMoved (aftertouchID, channel, (float)m.getChannelPressureValue() / 127.0f);
    }
    else if (m.isAftertouch())
    {
        controllerMoved (aftertouchID, channel, (float)m.getAfterTouchValue() / 127.0f);
    }
}

void ParameterControlMappings::controllerMoved (int controllerID, int channel, float value)
{
    auto& learn = edit.engine.getMidiLearnState();
    // The message that makes a binding does not move the parameter. With learn mode on but no
    // control touched, it falls through and drives the existing rows.
    if (learn.isActive())
        if (auto* param = edit.getParameterChangeHandler().getPendingParam (true))
        {
            // one control per controller: a new binding replaces the old one
            std::erase_if (mappings,
                           [&] (const Mapping& m) { return m.controllerID == controllerID && m.channel == channel; });
            mappings.push_back ({ controllerID, channel, param->getOwnerID().toString(), param->paramID });
            saveToEdit();
            learn.assignmentChanged (MidiLearnState::ChangeType::added);
            return;
        }

    // Does not stop at the first match: addMapping() allows duplicates, so one controller can
    // drive several parameters. Rows whose parameter is gone are passed over.
    for (int row = 0; row < getNumMappings(); ++row)
        if (mappings[(size_t)row].controllerID == controllerID && mappings[(size_t)row].channel == channel)
            if (auto* param = getParameterForRow (row))
                param->setNormalisedParameter (value, juce::sendNotification);
}
} // namespace nq::te
