#pragma once

#include "nq/ampsim/amp/AmpModel.h"

#include "nq/plugins/graph/GraphDocument.h"
#include "nq/plugins/graph/NodeCatalog.h"

#include <vector>

/**
    The Amp Builder: an amplifier drawn as one chain of typed blocks in an "nq.amp-circuit" document,
    kept within the chain rules while it is edited, checked, and compiled into an AmpModel (compile
    itself is declared with the rig's builders in CircuitBuilders.h). Message thread only; the
    catalogue is built once and shared by every document.
*/
namespace nq::ampsim::circuit
{
using plugins::graph::GraphDocument;
using plugins::graph::Issue;
using plugins::graph::NodeInfo;

/** Choices of the tube stages' "tube", the power stage's "tube" and its "count" (literal texts). */
extern const juce::StringArray triodeTubes;
extern const juce::StringArray powerTubes;
extern const juce::StringArray tubeCounts;
/** The numbers behind tubeCounts, and the idle-current factor of class A, AB and B. */
extern const int tubeCountValues[4];
extern const double classIdleScale[3];

/** The twelve block types in palette order; built on first use, lives until the program ends. */
const plugins::graph::NodeCatalog& catalog();

/** The coarse order of the signal path: input 0, preamp and unknown types 1, master 2, inverter 3,
    power stage 4, transformer 5, output 6. */
int rankOf (const juce::String& typeId);

/** Triode stage and cold clipper, the two tube-stage types. */
bool isTriode (const juce::String& typeId);

/** The 13 parameters of a tube stage with its default cathode resistor and capacitor choice. */
std::vector<plugins::graph::ParameterSpec> triodeParameters (double cathodeOhms, int cathodeBypass);

// Chain editing. Positions count chain places, 0 being the input; refusals change nothing.

/** The nodes from the input along the first edges, as far as the trace goes. */
std::vector<NodeInfo> chain (const GraphDocument& document);
/** Whether a list of type ids, input first and output last, keeps the chain rules. */
bool isAllowedOrder (const juce::StringArray& typeIds);
/** Where a new node of the type may go: position p means before the node now at p. */
std::vector<int> allowedPositions (const GraphDocument& document, const juce::String& typeId);
/** The new node's id, or "" when the position is not allowed or the node cannot be added. */
juce::String insertAt (GraphDocument& document, const juce::String& typeId, int position);
/** Positions in the chain without the node's block (a stage takes its follower along), the current
    one excluded. */
std::vector<int> allowedMoves (const GraphDocument& document, const juce::String& nodeId);
bool moveTo (GraphDocument& document, const juce::String& nodeId, int position);
/** Removes the node's block when what stays still keeps the rules. */
bool removeFromChain (GraphDocument& document, const juce::String& nodeId);
/** Disconnects every edge, then lays the listed nodes out in one column and chains them. */
void rewire (GraphDocument& document, const juce::StringArray& nodeIds);

/** The schematic section a chain node belongs to ("in", "ch0.s0", "ch0.gain", "pa", ...); "" for
    none. */
juce::String sectionFor (const GraphDocument& document, const juce::String& nodeId);
/** The chain node heading a section ("psu" is the power stage's); "" for none. */
juce::String nodeForSection (const GraphDocument& document, const juce::String& sectionId);
/** The cathode followers and dividers sharing the node's section, in chain order. */
std::vector<NodeInfo> attachments (const GraphDocument& document, const juce::String& nodeId);
/** The summary line drawn in the node's box; "" for types without one. */
juce::String describeNode (const GraphDocument& document, const juce::String& nodeId);

// Validation and compilation.

/** Every finding, in a fixed order; empty when the amplifier can play. Messages in the current
    language. */
std::vector<Issue> validate (const GraphDocument& document);
/** The amplifier of whatever the chain holds, valid or not (the live preview); never fails. */
AmpModel compileDraft (const GraphDocument& document);

// Documents from scratch.

/** An input wired to the speaker output, named "My amp"; the steps are undoable. */
void buildEmpty (GraphDocument& document);
/** One channel of a model as a chain (a negative index takes the first channel, a larger one the
    last); the undo history ends empty. A model without channels builds what buildEmpty builds. */
void buildFromModel (GraphDocument& document, const AmpModel& model, int channel);
} // namespace nq::ampsim::circuit
