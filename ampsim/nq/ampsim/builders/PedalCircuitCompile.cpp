// Checking an Effect Builder document and compiling it into a pedal model.
#include "nq/ampsim/builders/CatalogEntries.h"
#include "nq/ampsim/builders/PedalCircuit.h"

#include "nq/ampsim/builders/ClampedValue.h"
#include "nq/ampsim/custompedal/PedalEngine.h"
#include "nq/ampsim/pedals/CircuitBuilders.h"

#include <cmath>
#include <set>

namespace nq::ampsim::pedal
{
namespace
{
/** The knob position that gives the value back through PedalModel::knobValue, kept in 0..1. */
double positionOf (double value, const plugins::graph::ParameterSpec& spec)
{
    // On a logarithmic range of 300 to 12000, the value 3000 gives ln 10 / ln 40, about 0.62. On a
    // linear range of -30 to 12, the value 0 gives 30 / 42, about 0.71. A logarithmic range whose
    // minimum or value is not above 0 is treated as linear, since it has no logarithm.
    const double lo = spec.minimum, hi = spec.maximum;
    double position = 0.0;
    if (spec.logarithmic && lo > 0.0 && hi > lo && value > 0.0)
        position = std::log (value / lo) / std::log (hi / lo);
    else if (hi > lo)
        position = (value - lo) / (hi - lo);
    // The test for a finite number comes first because clamping would let a NaN through.
    return std::isfinite (position) ? std::clamp (position, 0.0, 1.0) : 0.0;
}
} // namespace

// The findings do not stop one another, so a single call can report several. Their order matters
// to compile, which reports the first one.
std::vector<Issue> validate (const GraphDocument& document)
{
    std::vector<Issue> findings;
    if (document.countNodesOfType ("input") != 1)
        findings.push_back (builders::issueAt ({}, "The pedal needs exactly one input buffer."));
    if (document.countNodesOfType ("output") != 1)
        findings.push_back (builders::issueAt ({}, "The pedal needs exactly one output level."));
    const auto all = document.getNodes();
    for (const auto& node : all)
        if (catalog().find (node.type) == nullptr)
            findings.push_back (builders::issueAt (node.id, "Unknown component (made with a newer version?)."));

    const auto trace = plugins::graph::traceChain (document, "input", "output");
    if (trace.looped)
        findings.push_back (builders::issueAt (
            {}, "The signal path runs in a circle. Feedback is part of the delay and modulation components."));
    if (trace.branched)
        findings.push_back (
            builders::issueAt ({}, "A pedal runs as one chain; for parallel paths use the wet/dry blend."));
    // A circle has its own message above, so the open end is reported only without one. The test
    // for an empty path also keeps back() valid.
    if (!trace.nodes.empty() && !trace.complete && !trace.looped)
        findings.push_back (
            builders::issueAt (trace.nodes.back().id, "The chain ends here: connect it on to the output level."));

    std::set<juce::String> onPath;
    for (const auto& node : trace.nodes)
        onPath.insert (node.id);
    // Nodes off the path are errors, not ignored, so a document that passes has all its blocks in
    // the chain.
    for (const auto& node : all)
        if (onPath.count (node.id) == 0)
            findings.push_back (builders::issueAt (node.id, "Not connected to the signal path."));

    // Counted on the blocks themselves before any is built, at the highest rate a pedal runs at.
    PedalModel blocks;
    // Only the types are filled in, so the memory estimate cannot depend on the values set in the
    // document.
    for (const auto& node : trace.nodes)
        blocks.blocks.push_back ({ node.type, {} });
    // The count covers all nodes, connected or not, and the memory estimate only those on the
    // path. With too many blocks the estimate is skipped.
    if (all.size() > PedalModel::maxBlocks)
        findings.push_back ({ {},
                              juce::translate ("The pedal holds more than {count} blocks.")
                                  .replace ("{count}", juce::String (PedalModel::maxBlocks)) });
    else if (PedalEngine::bytesHeldBy (blocks, PedalModel::highestEngineRate, PedalModel::largestEngineBlock) >
             PedalModel::maxBytes)
        findings.push_back ({ {},
                              juce::translate ("The pedal needs more memory than one pedal may take ({count} MB). Use "
                                               "fewer delay lines and reverbs.")
                                  .replace ("{count}", juce::String (PedalModel::maxBytes / (1024 * 1024))) });
    return findings;
}

core::Result<PedalModel> compile (const GraphDocument& document)
{
    // The code below relies on this check: it guarantees that each node's type is in the
    // catalogue, so the pointer from find can be used without a test.
    if (auto checked = builders::noIssues (validate (document)); !checked)
        return std::unexpected (std::move (checked.error()));

    PedalModel model;
    model.name = document.getName();
    const auto trees = builders::nodeTreesById (document);
    for (const auto& node : plugins::graph::traceChain (document, "input", "output").nodes)
    {
        const auto* type = catalog().find (node.type);
        const builders::NodeValues values (document, trees.at (node.id));
        PedalModel::Block block;
        block.type = node.type;
        for (const auto& spec : type->parameters)
        {
            const double value = values.get (spec.id);
            block.parameters[spec.id] = value;
            // Knobs go to the first six labelled parameters in chain order; later ones keep their
            // value in the block but get no knob. The block index is the size of the list before
            // this block is added: for input, op-amp, tone and output, the knobs "Drive", "Tone"
            // and "Level" point to blocks 1, 2 and 3.
            if (spec.shortLabel.isNotEmpty() && model.knobs.size() < 6)
                model.knobs.push_back ({ spec.shortLabel, (std::int32_t)model.blocks.size(), spec.id, spec.minimum,
                                         spec.maximum, spec.logarithmic, positionOf (value, spec) });
        }
        if (node.type == "output")
            model.colour = enclosureColour (values.choice ("colour")).getARGB();
        // The block must be added after its knobs are made, or their index would point one block
        // too far.
        model.blocks.push_back (std::move (block));
    }
    return model;
}
} // namespace nq::ampsim::pedal
