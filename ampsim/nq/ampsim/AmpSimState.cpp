// The processor's own state properties: the user's amplifier and pedal circuits and the part edits of
// the circuit devices, and the power-stage rule for states saved before that choice existed.
#include "nq/ampsim/AmpSimProcessor.h"

#include "nq/ampsim/EditableCircuit.h"
#include "nq/ampsim/amp/AmpModule.h"
#include "nq/ampsim/pedals/CircuitBuilders.h"
#include "nq/ampsim/pedals/CustomPedalModule.h"

#include "nq/files/GuardedParse.h"
#include "nq/plugins/StoredState.h"

namespace nq::ampsim
{
namespace
{
const juce::Identifier ampCircuitProperty { "ampCircuit" };
const juce::Identifier pedalCircuitProperty { "pedalCircuit" };
const juce::Identifier circuitEditsProperty { "circuitEdits" };
constexpr const char* editsSchema = "brasko-circuit-edits";
} // namespace

void AmpSimProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Foreign and damaged states are refused whole by the base; only a state it took gets the rule below.
    bool cutShort = false;
    // Kept until the end of the method, because the power-stage rule looks at what was saved
    // rather than at the live parameters.
    const auto xml = readHostState (data, sizeInBytes, cutShort);
    auto& parameters = getParameterState();
    if (const auto reason = whyStateIsRefused (xml.get()); reason.isNotEmpty())
    {
        reportStateRefused (reason);
        return;
    }
    // A routing beyond what the rig can hold is refused before anything is built: the rig stays as it is.
    if (const auto routing = xml->getStringAttribute ("routing"); routing.isNotEmpty())
        if (const auto fits = chain->getRoutingDocument().checkJson (routing);
            !fits && fits.error().code == core::ErrorCode::unsupportedContent)
        {
            reportStateRefused (juce::String::fromUTF8 (fits.error().message.c_str()));
            return;
        }

    // Taken after the refusals, so a refused state never waits for an upkeep. The mutex is not
    // recursive: nothing the restore calls, listener callbacks included, may lock it again.
    const std::scoped_lock lock (upkeepMutex);
    ProductProcessor::setStateInformation (data, sizeInBytes);

    // A state from before the power-stage choice plays the classic stage it was made with.
    for (const auto& module : chain->getModules())
        if (auto* amplifier = dynamic_cast<AmpModule*> (module.get()))
        {
            const auto id = amplifier->getPowerEngineParameterId();
            // A saved child with this id keeps its value; only when there is none is the choice
            // set to 0.
            if (xml->getChildByAttribute ("id", id) == nullptr)
                if (auto* choice = parameters.getParameter (id))
                    choice->setValueNotifyingHost (0.0f);
        }
}

// Replacing the whole tree announces no single properties, so all three texts are read again here.
// Each loader compares with the text it took last and skips unchanged work.
void AmpSimProcessor::valueTreeRedirected (juce::ValueTree&)
{
    loadAmpCircuitFromState();
    loadPedalCircuitFromState();
    loadCircuitEditsFromState();
}

void AmpSimProcessor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Changes in child trees reach this listener too; only properties of the root are circuit
    // texts.
    if (tree != getParameterState().state)
        return;
    if (property == ampCircuitProperty)
        loadAmpCircuitFromState();
    else if (property == pedalCircuitProperty)
        loadPedalCircuitFromState();
    else if (property == circuitEditsProperty)
        loadCircuitEditsFromState();
}

void AmpSimProcessor::setStateText (const juce::Identifier& property, const juce::String& text)
{
    // A ValueTree is a handle to shared data, so writing through this copy changes the real state.
    // The write calls valueTreePropertyChanged before it returns, which is why callers update
    // their last text first. With no undo manager passed, it is not undoable.
    auto state = getParameterState().state;
    if (text.isEmpty())
        state.removeProperty (property, nullptr);
    else
        state.setProperty (property, text, nullptr);
}

void AmpSimProcessor::setCustomAmpModel (const AmpModel& model)
{
    // Every amplifier in the chain receives the model, not just the one held in amp.
    for (const auto& module : chain->getModules())
        if (auto* amplifier = dynamic_cast<AmpModule*> (module.get()))
            amplifier->setCustomModel (model);
}

void AmpSimProcessor::loadAmpCircuitFromState()
{
    const auto text = getParameterState().state.getProperty (ampCircuitProperty).toString();
    // An empty text leaves the present circuit alone, unlike empty circuit edits, which clear the
    // devices.
    if (text.isEmpty() || text == lastAmpCircuitJson)
        return;
    // Remembered before it is parsed, so a text that fails is not tried again until a different
    // one arrives.
    lastAmpCircuitJson = text;

    if (!ampCircuitDocument.loadJson (text))
        return;
    // When the document loads but no model can be built from it, the amplifiers keep the model
    // they have.
    if (const auto model = circuitBuilders.amp (ampCircuitDocument))
        setCustomAmpModel (*model);
}

void AmpSimProcessor::loadPedalCircuitFromState()
{
    const auto text = getParameterState().state.getProperty (pedalCircuitProperty).toString();
    if (text.isEmpty() || text == lastPedalCircuitJson)
        return;
    lastPedalCircuitJson = text;

    if (!pedalCircuitDocument.loadJson (text))
        return;
    // A chain without a custom pedal still gets its document loaded; only the model is dropped.
    if (auto model = circuitBuilders.pedal (pedalCircuitDocument); model && customPedal != nullptr)
        customPedal->setModel (std::move (*model), false);
}

void AmpSimProcessor::loadCircuitEditsFromState()
{
    const auto text = getParameterState().state.getProperty (circuitEditsProperty).toString();
    // There is no test for empty text: going from some edits to none must run on and clear the
    // devices.
    if (text == lastCircuitEditsJson)
        return;
    lastCircuitEditsJson = text;

    // A host's state may carry anything here: no larger than a stored state, nesting counted.
    juce::var devices;
    if (const auto read =
            files::parseGuardedJson (text.toStdString(), { plugins::maxStoredStateSize, "Circuit edits" }))
    {
        const auto& parsed = *read;
        // The version must be present, because its default of 0 would pass the comparison. Version
        // 2 is ignored, which leaves devices void and so clears the edits.
        if (parsed.getProperty ("schema", {}).toString() == editsSchema && parsed.hasProperty ("version") &&
            static_cast<int> (parsed.getProperty ("version", 0)) <= 1)
            devices = parsed.getProperty ("devices", {});
    }

    // Every device ends with exactly the text's edits: an empty or foreign text clears them all.
    for (const auto& module : chain->getModules())
        if (auto* editable = dynamic_cast<EditableCircuit*> (module.get()))
        {
            // Starts empty for each module, so a device the text does not name loses its earlier
            // edits.
            CircuitEdits edits;
            if (devices.isObject())
                edits.fromVar (devices.getProperty (module->getInfo().id, {}));
            editable->setCircuitEdits (edits);
        }
}

// Gathers the edits of all editable modules under their ids; modules without edits are left out of
// the text.
void AmpSimProcessor::storeCircuitEdits()
{
    auto devices = juce::var (new juce::DynamicObject());
    bool any = false;
    for (const auto& module : chain->getModules())
        if (auto* editable = dynamic_cast<EditableCircuit*> (module.get()))
            if (const auto edits = editable->getCircuitEdits(); !edits.isEmpty())
            {
                devices.getDynamicObject()->setProperty (module->getInfo().id, edits.toVar());
                any = true;
            }

    if (!any)
    {
        // Cleared before the property goes, so the callback finds equal texts and does not push
        // edits back into the modules.
        lastCircuitEditsJson.clear();
        setStateText (circuitEditsProperty, {});
        return;
    }

    auto object = juce::var (new juce::DynamicObject());
    object.getDynamicObject()->setProperty ("schema", editsSchema);
    object.getDynamicObject()->setProperty ("version", 1);
    object.getDynamicObject()->setProperty ("devices", devices);
    // Set before the state is written, for the same reason. The text is on one line with up to 15
    // decimals.
    lastCircuitEditsJson = juce::JSON::toString (object, true, 15);
    setStateText (circuitEditsProperty, lastCircuitEditsJson);
}

core::Result<void> AmpSimProcessor::applyAmpCircuit()
{
    // Built before anything is stored: if it fails, the state, the amplifiers and the model choice
    // stay as they were.
    auto model = circuitBuilders.amp (ampCircuitDocument);
    if (!model)
        return std::unexpected (model.error());

    lastAmpCircuitJson = ampCircuitDocument.toJson();
    setStateText (ampCircuitProperty, lastAmpCircuitJson);
    // Needed because the state write above loads nothing: its callback sees the text as already
    // taken.
    setCustomAmpModel (*model);

    // Switches the model choice to the custom entry. The host expects 0 to 1, so the index is
    // converted: in a choice of five, index 4 becomes 1.
    if (amp != nullptr)
        if (auto* choice = getParameterState().getParameter (AmpModule::modelParameterId()))
            choice->setValueNotifyingHost (choice->convertTo0to1 (static_cast<float> (amp->getCustomModelIndex())));
    return {};
}

core::Result<void> AmpSimProcessor::applyPedalCircuit()
{
    // As with the amplifier, an error returns before the stored text or the pedal changes.
    auto model = circuitBuilders.pedal (pedalCircuitDocument);
    if (!model)
        return std::unexpected (model.error());

    lastPedalCircuitJson = pedalCircuitDocument.toJson();
    setStateText (pedalCircuitProperty, lastPedalCircuitJson);
    if (customPedal != nullptr)
        customPedal->setModel (std::move (*model), true);

    auto stomps = chain->getStomps();
    // The pedal is added at the end only if it is not in the list yet, so applying again neither
    // doubles nor moves it.
    if (!stomps.contains ("custom-pedal"))
    {
        stomps.add ("custom-pedal");
        chain->setStomps (stomps);
    }
    return {};
}
} // namespace nq::ampsim
