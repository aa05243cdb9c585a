/*
 * Keeps an editable graph of one amplifier channel and carries it into the playing custom circuit.
 * sync fills the bench from the requested model, and apply validates it, loads it into the
 * processor's circuit and selects the custom model. When any of that fails, the unfinished flag
 * stays set and the bench is stored as JSON in the processor, where reopen finds it. The flag,
 * that JSON and modelValue belong together, and fill and restore carry the same state through
 * snapshots.
 */
#include "nq/ampsim/schematic/AmpBench.h"

#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/EditableCircuit.h"
#include "nq/ampsim/amp/AmpModule.h"
#include "nq/ampsim/builders/AmpCircuit.h"
#include "nq/ampsim/chain/RigChain.h"

namespace nq::ampsim
{
namespace
{
bool isAttachment (const juce::String& type) { return type == "cathode-follower" || type == "divider"; }
} // namespace

AmpBench::AmpBench (AmpSimProcessor& p, const juce::String& id)
    : processor (p), moduleId (id), bench ("nq.amp-circuit", circuit::catalog(), nullptr)
{
}

// Looked up again on each call, so no module pointer is held between calls. The result is null
// without a chain or when the module is not an amplifier, and callers check for that.
AmpModule* AmpBench::amp() const
{
    auto* chain = processor.getChain();
    return chain != nullptr ? dynamic_cast<AmpModule*> (chain->findModule (moduleId)) : nullptr;
}

juce::String AmpBench::modelParameterId() const
{
    auto* shown = amp();
    return shown != nullptr ? shown->getModelParameterId() : AmpModule::modelParameterId();
}

float AmpBench::readModelValue() const
{
    auto* parameter = processor.getParameterState().getParameter (modelParameterId());
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}

void AmpBench::setModelValue (float value)
{
    if (auto* parameter = processor.getParameterState().getParameter (modelParameterId()))
        parameter->setValueNotifyingHost (value);
}

void AmpBench::keepUnfinished() { processor.benchJson = unfinished ? bench.toJson() : juce::String(); }

void AmpBench::reopen()
{
    modelValue = readModelValue();
    if (processor.benchJson.isNotEmpty() && bench.loadJson (processor.benchJson))
        unfinished = true;
}

bool AmpBench::dropIfModelMoved()
{
    // Exact comparison works because both sides are readings of the same parameter.
    if (!unfinished || readModelValue() == modelValue)
        return false;
    // Another model was picked: the unfinished bench no longer belongs to what plays.
    unfinished = false;
    processor.benchJson = {};
    return true;
}

void AmpBench::discard()
{
    unfinished = false;
    processor.benchJson = {};
}

void AmpBench::startEmpty()
{
    unfinished = true;
    circuit::buildEmpty (bench);
}

AmpBench::Outcome AmpBench::apply (EditableCircuit& circuit)
{
    auto* shown = amp();
    if (shown == nullptr)
        return Outcome::unfinished;
    // Read before anything is applied, because applying changes the selection and the outcome
    // depends on what was selected before.
    const int requested = shown->requestedModelIndex();
    const int custom = shown->getCustomModelIndex();
    bool plays = false;
    if (circuit::validate (bench).empty())
    {
        if (requested == custom)
            circuit.resetCircuit();
        if (processor.getAmpCircuit()->loadJson (bench.toJson()))
        {
            // The processor selects the custom model on the first amplifier; a view on another one
            // selects it there instead and leaves the first amplifier's choice as it was.
            auto* firstModel = processor.getParameterState().getParameter (AmpModule::modelParameterId());
            const float firstBefore = firstModel != nullptr ? firstModel->getValue() : 0.0f;
            if (processor.applyAmpCircuit())
            {
                if (modelParameterId() != AmpModule::modelParameterId())
                {
                    // The parameter takes a normalised value, so the model index is converted
                    // first. The first amplifier's saved value is already normalised and goes back
                    // as it is.
                    if (auto* own = processor.getParameterState().getParameter (modelParameterId()))
                        own->setValueNotifyingHost (own->convertTo0to1 ((float)shown->getCustomModelIndex()));
                    if (firstModel != nullptr)
                        firstModel->setValueNotifyingHost (firstBefore);
                }
                circuit.resetCircuit();
                circuit.applyCircuitNow();
                plays = true;
            }
        }
    }
    // The flag must be set before keepUnfinished, which stores or clears the JSON by it. The model
    // value is read after the selection above, so that a later dropIfModelMoved does not take that
    // change for a new pick.
    unfinished = !plays;
    modelValue = readModelValue();
    keepUnfinished();
    if (!plays)
        return Outcome::unfinished;
    return requested == custom ? Outcome::plays : Outcome::becameCustom;
}

void AmpBench::fill (CircuitSnapshot& s) const
{
    s.unfinished = unfinished;
    // One field holds either the bench or the custom circuit; the unfinished flag tells restore
    // which.
    s.circuitJson = unfinished ? bench.toJson() : processor.getAmpCircuit()->toJson();
    s.modelValue = modelValue;
}

void AmpBench::restore (const CircuitSnapshot& s)
{
    auto* shown = amp();
    if (shown == nullptr)
        return;
    unfinished = s.unfinished;
    processor.benchJson = s.unfinished ? s.circuitJson : juce::String();
    if (s.unfinished)
        (void)bench.loadJson (s.circuitJson);
    // The model is selected before the check below asks which one is requested. The circuit is
    // then loaded only if the custom model is selected and its JSON differs, so an unchanged
    // circuit is not applied again.
    setModelValue (s.modelValue);
    modelValue = readModelValue();
    auto& playing = *processor.getAmpCircuit();
    if (!s.unfinished && shown->requestedModelIndex() == shown->getCustomModelIndex() &&
        playing.toJson() != s.circuitJson && playing.loadJson (s.circuitJson))
        (void)processor.applyAmpCircuit();
}

schematic::Description AmpBench::describeDraft() const
{
    const auto model = circuit::compileDraft (bench);
    auto d = schematic::describe (model, 0, false);
    d.title = bench.getName();
    std::vector<schematic::Section> kept;
    // Drops sections that have no node on the bench. The component list stays whole, because
    // sections refer to components by index.
    for (auto& s : d.sections)
        if (circuit::nodeForSection (bench, s.id).isNotEmpty())
            kept.push_back (std::move (s));
    d.sections = std::move (kept);
    const auto issues = circuit::validate (bench);
    d.note = juce::translate ("Not playable yet. You still hear the last complete amp.") +
             (issues.empty() ? juce::String() : " " + issues.front().message);
    for (auto& c : d.components)
    {
        // Both values are equal, so no part of a draft appears changed from its factory value.
        c.value = c.factoryValue = c.get ? c.get (model) : 0.0;
        c.editable = false;
        c.note = juce::translate ("Finish the amp first: parts can be changed as soon as it plays.");
    }
    return d;
}

juce::String AmpBench::toBench (const juce::String& id)
{
    // Swaps the channel number and keeps the rest from the dot on: "ch2.nfb" becomes "ch0.nfb",
    // while "pa.tube" passes unchanged.
    if (id.startsWith ("ch") && id.containsChar ('.'))
        return "ch0" + id.fromFirstOccurrenceOf (".", true, false);
    return id;
}

juce::String AmpBench::toShown (const juce::String& id) const
{
    if (!id.startsWith ("ch0."))
        return id;
    int n = 0;
    if (auto* shown = amp(); shown != nullptr && !unfinished)
        n = shown->requestedChannelIndex (shown->requestedModelIndex());
    return "ch" + juce::String (n) + id.fromFirstOccurrenceOf (".", true, false);
}

void AmpBench::sync()
{
    auto* shown = amp();
    // Rebuilding an unfinished bench would overwrite the user's edits.
    if (shown == nullptr || unfinished)
        return;
    const int m = shown->requestedModelIndex();
    circuit::buildFromModel (bench, shown->getPlayingModel (m), shown->requestedChannelIndex (m));
}

juce::StringArray AmpBench::gapsFor (const std::vector<plugins::graph::NodeInfo>& chain,
                                     const std::vector<int>& positions, std::map<juce::String, int>& gaps) const
{
    gaps.clear();
    juce::StringArray result;
    for (const int p : positions)
        for (int i = std::max (0, p); i < (int)chain.size(); ++i)
        {
            // Attachments give no name to a gap. With a divider at 1 and a stage at 2, position 1
            // is named after the stage at 2.
            if (isAttachment (chain[(size_t)i].type))
                continue;
            const auto id = toShown (circuit::sectionFor (bench, chain[(size_t)i].id));
            if (id.isNotEmpty())
            {
                // If two positions lead to the same stage, the later one wins in the map and the
                // name is listed once.
                gaps[id] = p;
                result.addIfNotAlreadyThere (id);
            }
            // The first node that is not an attachment ends the search, even when it has no shown
            // id; such a position gets no gap.
            break;
        }
    return result;
}
} // namespace nq::ampsim
