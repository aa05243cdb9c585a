#pragma once

#include "nq/core/Error.h"
#include "nq/plugins/graph/GraphDocument.h"
#include "nq/plugins/graph/NodeCatalog.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <vector>

namespace nq::ampsim
{
class AmpSimProcessor;

/** What the board editor edits: the Amp Builder's amplifier or the Effect Builder's pedal. The
    document and its undo manager belong to the processor. Message thread. */
class BuilderDomain
{
public:
    struct Template
    {
        juce::String name;
    };

    virtual ~BuilderDomain() = default;

    virtual plugins::graph::GraphDocument& document() = 0;
    virtual juce::UndoManager& undo() = 0;
    virtual const plugins::graph::NodeCatalog& catalog() const = 0;
    virtual std::vector<plugins::graph::Issue> validate() = 0;
    virtual juce::String describeNode (const juce::String& nodeId) = 0;
    virtual std::vector<Template> templates() = 0;
    /** Replaces the graph by that starting point; an index outside the list changes nothing. */
    virtual void loadTemplate (int index) = 0;
    /** Compiles the graph and plays it in the rig; the error (its text translated) when it cannot. */
    virtual core::Result<void> apply() = 0;
    virtual juce::String backgroundAssetId() const = 0;
    virtual juce::String fileExtension() const = 0;
    virtual juce::File folder() const = 0;
    virtual juce::String openTooltip() const = 0;
    virtual juce::String saveTooltip() const = 0;
    virtual juce::String applyTooltip() const = 0;
};

/** The Amp Builder's domain over the processor's amp circuit, with the rig's "amp" module (if any)
    for its starting points. */
std::unique_ptr<BuilderDomain> makeAmpBuilderDomain (AmpSimProcessor& processor);
/** The Effect Builder's domain over the processor's pedal circuit. */
std::unique_ptr<BuilderDomain> makePedalBuilderDomain (AmpSimProcessor& processor);
} // namespace nq::ampsim
