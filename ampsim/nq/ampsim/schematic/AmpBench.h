#pragma once

#include "nq/ampsim/schematic/CircuitHistory.h"
#include "nq/ampsim/schematic/Description.h"
#include "nq/plugins/graph/GraphDocument.h"

#include <map>
#include <vector>

namespace nq::ampsim
{
class AmpModule;
class AmpSimProcessor;
class EditableCircuit;

/**
    The amplifier's structure as the circuit view edits it: a private Amp Builder document (the
    bench), whether it holds an amp that does not play yet, and the model parameter's value when that
    was decided. It maps ids between the bench's single channel and the shown description, rebuilds
    itself from what plays, and applies a valid bench so it plays as the custom amp. The processor
    keeps an unfinished bench across views. Message thread.
*/
class AmpBench
{
public:
    /** What applying the bench did. */
    enum class Outcome
    {
        unfinished, // it does not validate or apply: the last complete amp plays on
        plays, // the custom amp plays the bench
        becameCustom // a factory amp turned into the custom amp
    };

    AmpBench (AmpSimProcessor& processor, const juce::String& moduleId);

    /** The shown module when it is an amplifier, else null. */
    AmpModule* amp() const;
    /** The shown amplifier's own model parameter: "amp.model" for the first, "amp2.model" for the second. */
    juce::String modelParameterId() const;
    /** The model parameter's normalised value now. */
    float readModelValue() const;

    plugins::graph::GraphDocument& document() noexcept { return bench; }
    const plugins::graph::GraphDocument& document() const noexcept { return bench; }
    bool isUnfinished() const noexcept { return unfinished; }

    /** Remembers the model value and takes up an unfinished amp the processor kept. */
    void reopen();
    /** Drops an unfinished bench once another model was picked; true when it did. */
    bool dropIfModelMoved();
    /** Discards an unfinished amp: what plays is shown again. */
    void discard();
    /** An empty chassis with only input and speaker output; unfinished until it validates. */
    void startEmpty();
    /** Validates the bench and, when it is an amp, makes it play as the custom model. */
    Outcome apply (EditableCircuit& circuit);

    /** Writes the amp's part of a snapshot. */
    void fill (CircuitSnapshot& snapshot) const;
    /** Returns the amp to a snapshot's bench, model value and custom circuit. */
    void restore (const CircuitSnapshot& snapshot);

    /** The description of an unfinished amp: its parts shown and fixed, the first issue in the note. */
    schematic::Description describeDraft() const;

    /** A shown stage id as the bench's channel 0 names it. */
    static juce::String toBench (const juce::String& id);
    /** A bench id as the shown description names it: the playing channel, or 0 while unfinished. */
    juce::String toShown (const juce::String& id) const;
    /** Rebuilds the bench from the model that plays, unless it is unfinished. */
    void sync();
    /** The gap names for chain positions: each the shown id of the first stage from there on;
        fills the map from gap name to position. */
    juce::StringArray gapsFor (const std::vector<plugins::graph::NodeInfo>& chain, const std::vector<int>& positions,
                               std::map<juce::String, int>& gaps) const;

private:
    void setModelValue (float value);
    void keepUnfinished();

    AmpSimProcessor& processor;
    juce::String moduleId;
    plugins::graph::GraphDocument bench;
    bool unfinished = false;
    float modelValue = 0.0f;
};
} // namespace nq::ampsim
