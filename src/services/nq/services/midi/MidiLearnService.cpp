/*
 * Links the engine's MIDI learn state to the open project and keeps the edit's bindings saved.
 * Project changes, learn state changes and touches of a parameter all end in the same listener
 * call, after which listeners read the hint and mappings again. The mapping table is looked up in
 * the open edit on each call; only the watched parameter handler is held as a pointer and has to
 * move with the edit.
 */
#include "nq/services/midi/MidiLearnService.h"

#include "nq/services/mixing/AutomationService.h"
#include "nq/services/plugins/PluginStates.h"
#include "nq/services/ServiceError.h"

#include "nq/engine/EngineContext.h"
#include "nq/te/model/Edit.h"
#include "nq/te/engine/Engine.h"
#include "nq/te/model/AutomatableParameter.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/ParameterChangeHandler.h"
#include "nq/te/devices/ParameterControlMappings.h"

namespace nq::services
{
namespace
{
// Searches depth first, starting with the tree itself, so nested plug-ins are found too. Returns
// an invalid tree when no plug-in has the id.
juce::ValueTree findPluginState (const juce::ValueTree& tree, const juce::String& pluginId)
{
    if (tree.hasType (te::IDs::PLUGIN) && tree[te::IDs::id].toString() == pluginId)
        return tree;
    for (const auto& child : tree)
        if (auto found = findPluginState (child, pluginId); found.isValid())
            return found;
    return {};
}

/** The plug-in and parameter, as the automation lanes name them; a fader or pan by its track. */
juce::String controlName (const te::AutomatableParameter& parameter)
{
    const auto info = AutomationService::infoFor (parameter);
    auto owner = info.ownerName;
    // Without an owner name, the name of the tree holding the plug-in is used, giving "Drums:
    // Volume" for a track named Drums. If that is empty too, the parameter name stands alone.
    if (owner.isEmpty())
        owner = parameter.plugin.state.getParent()[te::IDs::name].toString();
    return owner.isEmpty() ? info.name : owner + ": " + info.name;
}
} // namespace

MidiLearnService::MidiLearnService (engine::EngineContext& context, ProjectService& projectService)
    : learnState (context.getEngine().getMidiLearnState()), project (projectService)
{
    project.addListener (this);
    learnState.addListener (*this);
    // Called by hand once, so that a project already open is watched from the start.
    projectChanged();
}

MidiLearnService::~MidiLearnService()
{
    watchHandlerOf (nullptr);
    // Unsubscribes before learn mode is switched off, so the switch cannot call back into an
    // object being destroyed.
    learnState.removeListener (*this);
    setLearnActive (false);
    project.removeListener (this);
}

void MidiLearnService::setLearnActive (bool active)
{
    // Setting the state already in force does not reach the engine.
    if (learnState.isActive() != active)
        learnState.setActive (active);
}

bool MidiLearnService::isLearnActive() const { return learnState.isActive(); }

juce::String MidiLearnService::getLearnHint() const
{
    if (!isLearnActive())
        return {};
    // Learning has two phases: first a control is touched in the program, which makes a parameter
    // pending, then the hardware is moved. The pending parameter may still not be found, and the
    // hint then names no control.
    if (const auto* edit = project.getEdit(); edit != nullptr && edit->getParameterChangeHandler().isParameterPending())
    {
        const auto* waiting = edit->getParameterChangeHandler().findPendingParam();
        if (waiting == nullptr)
            return TRANS ("Now move the hardware knob or pad");
        return plugins::i18n::format (TRANS ("Now move the hardware knob or pad for {control}"),
                                      { { "control", controlName (*waiting) } });
    }
    return TRANS ("Touch a control in the DAW (plugin or mixer)");
}

te::ParameterControlMappings* MidiLearnService::getMappingsOfEdit() const
{
    auto* edit = project.getEdit();
    return edit != nullptr ? &edit->getParameterControlMappings() : nullptr;
}

std::vector<MidiMapping> MidiLearnService::getMappings() const
{
    std::vector<MidiMapping> result;
    auto* mappings = getMappingsOfEdit();
    if (mappings == nullptr)
        return result;
    auto* edit = project.getEdit();
    for (int row = 0; row < mappings->getNumMappings(); ++row)
    {
        const auto mapping = mappings->getMappingForRow (row);
        // Skipped rows leave gaps, so each entry carries its table row: if row 1 of three is
        // incomplete, the result holds rows 0 and 2. Removal needs that row, not the position in
        // the result.
        if (mapping.controllerID <= 0 || mapping.parameterID.isEmpty())
            continue;
        const auto controller = describeController (mapping.controllerID, mapping.channel);
        if (const auto* parameter = mappings->getParameterForRow (row))
        {
            result.push_back ({ row, parameter->getFullName(), controller });
            continue;
        }
        // A hosted plug-in that did not load has no parameters, yet its binding must stay removable.
        const auto plugin = findPluginState (edit->state, mapping.pluginID);
        // A binding whose plug-in is no longer in the edit's tree is not listed, though
        // removeAllMappings still removes it.
        if (plugin.isValid())
            result.push_back (
                { row, pluginName (te::getEngine (*edit), plugin) + " > " + mapping.parameterID, controller });
    }
    return result;
}

// Each test has only a lower bound, so the ranges must be checked from the highest down. The low
// bits hold the number: 0x20005 passes the 0x20000 test and gives NRPN 5, while 0x1004a gives CC
// 74.
juce::String MidiLearnService::describeController (int id, int channel)
{
    const juce::String ch (channel);
    if (id >= 0x40000)
        return plugins::i18n::format (TRANS ("Aftertouch (channel {channel})"), { { "channel", ch } });
    if (id >= 0x30000)
        return plugins::i18n::format (TRANS ("RPN {number} (channel {channel})"),
                                      { { "number", juce::String (id & 0x7fff) }, { "channel", ch } });
    if (id >= 0x20000)
        return plugins::i18n::format (TRANS ("NRPN {number} (channel {channel})"),
                                      { { "number", juce::String (id & 0x7fff) }, { "channel", ch } });
    if (id >= 0x10000)
    {
        const int number = id & 0x7f;
        // JUCE returns null for a controller number without a name; the text then shows the number
        // alone.
        if (const auto* name = juce::MidiMessage::getControllerName (number))
            return plugins::i18n::format (
                TRANS ("CC {number} {name} (channel {channel})"),
                { { "number", juce::String (number) }, { "name", juce::String (name) }, { "channel", ch } });
        return plugins::i18n::format (TRANS ("CC {number} (channel {channel})"),
                                      { { "number", juce::String (number) }, { "channel", ch } });
    }
    return plugins::i18n::format (TRANS ("Controller {number} (channel {channel})"),
                                  { { "number", juce::String (id) }, { "channel", ch } });
}

core::Result<void> MidiLearnService::removeMapping (int row)
{
    auto* mappings = getMappingsOfEdit();
    if (mappings == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");
    // Checked before the undo step begins, so a stale row leaves no empty step. Fetch the mappings
    // again after a removal, since row numbers may have moved.
    if (!juce::isPositiveAndBelow (row, mappings->getNumMappings()))
        return serviceError (core::ErrorCode::notFound, "Mapping not found.");
    project.beginUndoStep (TRANS ("Remove MIDI mapping"));
    mappings->removeMapping (row);
    // Writes the changed table back to the edit before listeners hear of it.
    mappings->saveToEdit();
    notify();
    return {};
}

void MidiLearnService::removeAllMappings()
{
    auto* mappings = getMappingsOfEdit();
    if (mappings == nullptr)
        return;
    project.beginUndoStep (TRANS ("Remove all MIDI mappings"));
    // Runs from the last row to the first, so a removal cannot shift rows still to be visited. The
    // table is saved once, after the loop.
    for (int row = mappings->getNumMappings(); --row >= 0;)
        mappings->removeMapping (row);
    mappings->saveToEdit();
    notify();
}

void MidiLearnService::projectChanged()
{
    // Learn mode ends before the watch moves to the new edit, so a half-finished assignment is not
    // carried into another project.
    setLearnActive (false);
    watchHandlerOf (project.getEdit());
    notify();
}

void MidiLearnService::watchHandlerOf (te::Edit* edit)
{
    // Leaves the old handler before the pointer is overwritten, as it could not be reached
    // afterwards. A null edit only ends the watch.
    if (watchedHandler != nullptr)
        watchedHandler->removeChangeListener (this);
    watchedHandler = edit != nullptr ? &edit->getParameterChangeHandler() : nullptr;
    if (watchedHandler != nullptr)
        watchedHandler->addChangeListener (this);
}

void MidiLearnService::changeListenerCallback (juce::ChangeBroadcaster*) { notify(); }

void MidiLearnService::midiLearnStatusChanged (bool) { notify(); }

void MidiLearnService::midiLearnAssignmentChanged (te::MidiLearnState::ChangeType)
{
    // Saves first, so listeners are told once the edit holds the new binding. With no project open
    // there is nothing to save, but they are still told.
    if (auto* mappings = getMappingsOfEdit())
        mappings->saveToEdit();
    notify();
}

void MidiLearnService::notify() { listeners.notify(); }
} // namespace nq::services
