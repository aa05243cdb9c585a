// Checking an Amp Builder document and compiling it into an amplifier model.
#include "nq/ampsim/builders/AmpCircuit.h"
#include "nq/ampsim/builders/CatalogEntries.h"

#include "nq/ampsim/builders/ClampedValue.h"
#include "nq/ampsim/pedals/CircuitBuilders.h"

#include "nq/dsp/nonlinear/TubeSet.h"

#include <set>

namespace nq::ampsim::circuit
{
namespace
{
// Checks an Amp Builder document and translates it into an AmpModel. validate gathers the problems
// in the graph as a list, compileDraft walks the chain once from input to output and fills the
// model, and compile joins the two so that a model comes out only when no issue was found. During
// the walk some blocks leave a value for a later one: a divider waits for the next triode, and a
// phase inverter sets the gain that the power stage picks up. The result therefore depends on the
// chain order.
int countOf (const GraphDocument& document, const char* type) { return document.countNodesOfType (type); }

// Fills one tube stage from a triode or cold clipper. The divider may be null; otherwise it is
// copied, so the caller can reuse its variable for the next one. Fields without a parameter in the
// catalog get fixed values here.
AmpModel::Stage stageFrom (const builders::NodeValues& values, const dsp::filters::DividerComponents* divider)
{
    const auto get = [&] (const char* parameter) { return values.get (parameter); };
    const int bypass = values.choice ("cathodeBypass");

    AmpModel::Stage stage;
    // The limit of 4 matches the five names in triodeTubes. The tube must be set before the screen
    // resistor below, which depends on whether it is a pentode.
    stage.tube = AmpModel::tubeForName (triodeTubes[juce::jlimit (0, 4, values.choice ("tube"))]);
    auto& d = stage.design;
    d.supplyVolts = get ("supplyVolts");
    d.plateResistorOhms = get ("plateResistorOhms");
    d.cathodeResistorOhms = get ("cathodeResistorOhms");
    d.cathodeBypassed = bypass != 0;
    // A frequency is passed on only for partial bypass. Choice 1, "Full", gives bypassed with 0
    // Hz, choice 2 gives bypassed with the chosen frequency, and choice 0 gives not bypassed with
    // 0 Hz.
    d.cathodeBypassHz = bypass == 2 ? get ("cathodeBypassHz") : 0.0;
    d.couplingHz = get ("couplingHz");
    d.gridStopperOhms = get ("gridStopperOhms");
    d.sourceOhms = get ("sourceOhms");
    d.plateBypassFarads = get ("plateBypassFarads");
    d.biasShiftAmount = get ("biasShiftAmount");
    d.gridConductionVolts = get ("gridConductionVolts");
    d.screenResistorOhms = stage.tube.pentode ? get ("screenResistorOhms") : 0.0;
    // Zero stands for no follower. compileDraft overwrites it when a cathode follower comes next
    // in the chain.
    d.followerHeadroomVolts = 0.0;
    d.cathodeBypassFarads = 2.2e-5;
    d.millerHz = 10000.0;
    d.referencePlateVolts = 0.0;
    d.biasShiftReleaseMs = 80.0;
    stage.inputGain = 1.0;
    // A stage without a divider before it gets the model's standard grid network.
    stage.network = divider != nullptr ? *divider : AmpModel::gridDivider();
    stage.intoGainPot = false;
    return stage;
}

// Derives the electrical values of the power stage from the user's choices. The inverter values
// come in as arguments because they belong to a block earlier in the chain. Choices are limited to
// their tables, so drafts with odd values still give a model.
void applyPowerStage (const builders::NodeValues& values, AmpModel& model, double inverterGain, bool cathodyne)
{
    const auto get = [&] (const char* parameter) { return values.get (parameter); };
    const auto choice = [&] (const char* parameter, int size)
    { return juce::jlimit (0, size - 1, values.choice (parameter)); };

    const bool singleEnded = choice ("topology", 2) == 1;
    const auto& tube = AmpModel::powerTubeForName (powerTubes[choice ("tube", 6)]);
    model.powerTube = tube.name;
    const int n = tubeCountValues[choice ("count", 4)];
    // Single-ended puts all tubes on one side. Push-pull halves the count but keeps at least one
    // per side: 1 and 2 give 1, 4 gives 2, 6 gives 3. The result is at least 1, which the division
    // for the plate load needs.
    const int perSide = singleEnded ? n : (n < 4 ? 1 : n / 2);

    auto& amp = model.powerAmp;
    auto& stage = amp.powerStage;
    amp.tubeModel = true;
    stage.topology = singleEnded ? 1 : 0;
    stage.tubesPerSide = perSide;
    stage.tube = tube.parameters;
    stage.plateVolts = stage.screenVolts = amp.supplyVolts = get ("supplyVolts");
    stage.cathodeBias = choice ("bias", 2) == 1;
    stage.biasVolts = get ("biasVolts");
    // A grid bias set by the user takes priority, and idle current is then passed as zero.
    // Otherwise it is the tube's typical current times the class factor.
    stage.idleAmps = stage.biasVolts > 0.0 ? 0.0 : classIdleScale[choice ("operatingClass", 3)] * tube.idleAmps;
    const double load = get ("plateLoadOhms");
    // A load from the user is taken as it is. The typical load is scaled: a tube with 4000 ohms
    // gives 2000 in push-pull with two per side, and 2400 for one single-ended tube.
    stage.plateLoadOhms = load > 0.0 ? load : tube.loadOhms * (singleEnded ? 0.6 : 1.0) / perSide;
    // Choice 0, ideal tubes, means an empty set. The other three are shifted down by one to fit
    // the enum, so the default "Typical", index 2, becomes value 1. The set needs one entry for
    // every tube in the stage, which in push-pull is twice the number per side.
    if (const int matching = choice ("matching", 4); matching > 0)
        stage.tubes = dsp::nonlinear::makeTubeSet (static_cast<std::uint64_t> (get ("toleranceSeed")),
                                                   singleEnded ? n : 2 * perSide,
                                                   static_cast<dsp::nonlinear::TubeMatching> (matching - 1));
    else
        stage.tubes.clear();
    amp.feedbackDb = get ("feedbackDb");
    amp.presenceMaxDb = get ("presenceMaxDb");
    amp.resonanceMaxDb = get ("resonanceMaxDb");
    // A silicon rectifier keeps 30 percent of the chosen sag: 0.25 becomes 0.075, while a tube
    // rectifier leaves 0.25.
    amp.sagAmount = get ("sagAmount") * (choice ("rectifier", 2) == 1 ? 0.3 : 1.0);
    // Topology is tested first, so a single-ended stage gets 1.0 even if an inverter is in the
    // chain. The gain parameter counts only for a push-pull stage without a cathodyne.
    amp.driverGain = singleEnded ? 1.0 : cathodyne ? 0.95 : inverterGain;
    // A range of 0 dB leaves a control nothing to do, so it is switched off. With the catalog
    // defaults presence is on and resonance is off.
    model.controls.presence = amp.presenceMaxDb > 0.0;
    model.controls.resonance = amp.resonanceMaxDb > 0.0;
}
} // namespace

// Collects problems instead of stopping at the first, so the user sees them together. An issue
// with an empty node id concerns the amp as a whole; the others point at a block.
std::vector<Issue> validate (const GraphDocument& document)
{
    std::vector<Issue> issues;
    if (countOf (document, "input") != 1)
        issues.push_back (builders::issueAt ({}, "The amp needs exactly one input."));
    if (countOf (document, "output") != 1)
        issues.push_back (builders::issueAt ({}, "The amp needs exactly one speaker output."));
    if (countOf (document, "power-amp") != 1)
        issues.push_back (builders::issueAt ({}, "The amp needs exactly one power stage."));

    // Goes through all nodes, not just the chain, so that unknown blocks lying unconnected are
    // reported too.
    const auto all = document.getNodes();
    for (const auto& node : all)
        if (catalog().find (node.type) == nullptr)
            issues.push_back (builders::issueAt (node.id, "Unknown component (made with a newer version?)."));

    const auto trace = plugins::graph::traceChain (document, "input", "output");
    if (trace.looped)
        issues.push_back (builders::issueAt (
            {}, "The signal path runs in a circle. Feedback is part of the power stage, not a connection."));
    if (trace.branched)
        issues.push_back (
            builders::issueAt ({}, "An amp runs as one chain: a split signal path is not supported yet."));
    // A looped trace is also incomplete, but it has been reported above, so this message is held
    // back.
    if (!trace.nodes.empty() && !trace.complete && !trace.looped)
        issues.push_back (
            builders::issueAt (trace.nodes.back().id, "The chain ends here: connect it on to the speaker output."));

    std::set<juce::String> onChain;
    for (const auto& node : trace.nodes)
        onChain.insert (node.id);
    // compileDraft follows the chain and would silently leave these blocks out of the sound, so
    // they count as errors.
    for (const auto& node : all)
        if (onChain.count (node.id) == 0)
            issues.push_back (builders::issueAt (node.id, "Not connected to the signal path."));

    // Applies order rules close to those of isAllowedOrder, but names the block at fault. It is
    // needed because connections can be made without going through the chain editing functions.
    int highest = 0;
    juce::String previous;
    int stages = 0;
    bool dividerWaits = false;
    bool inverterPassed = false;
    for (const auto& node : trace.nodes)
    {
        const int rank = rankOf (node.type);
        if (rank < highest)
            issues.push_back (builders::issueAt (
                node.id, "Wrong place: preamp, then master, phase inverter, power stage, transformer, output."));
        // The highest rank is kept after a misplaced block. In master, triode, tone-stack both the
        // triode and the tone stack are reported, since each stands behind the master.
        highest = std::max (highest, rank);
        if (node.type == "cathode-follower" && !isTriode (previous))
            issues.push_back (
                builders::issueAt (node.id, "A cathode follower has to sit directly behind a triode stage."));
        if ((node.type == "gain-pot" || node.type == "tone-stack") && stages == 0)
            issues.push_back (builders::issueAt (node.id, "Needs a tube stage before it."));
        if (isTriode (node.type))
        {
            ++stages;
            dividerWaits = false;
        }
        else if (node.type == "divider")
            dividerWaits = true;
        else if (dividerWaits && rank > 1)
            issues.push_back (builders::issueAt (node.id, "A voltage divider has to be followed by a tube stage."));
        // Set while walking, so at the power stage it tells whether an inverter came before it,
        // not whether one exists somewhere.
        if (node.type == "phase-inverter")
            inverterPassed = true;
        if (node.type == "power-amp")
        {
            const builders::NodeValues values (document, document.findNodeTree (node.id));
            // Uses the same limits as applyPowerStage, so the check judges the values that the
            // compiler will use.
            const auto choice = [&] (const char* parameter, int size)
            { return juce::jlimit (0, size - 1, values.choice (parameter)); };
            const bool singleEnded = choice ("topology", 2) == 1;
            const int tubes = tubeCountValues[choice ("count", 4)];
            const int operatingClass = choice ("operatingClass", 3);
            const bool cathodeBias = choice ("bias", 2) == 1;
            if (singleEnded && inverterPassed)
                issues.push_back (
                    builders::issueAt (node.id, "A single-ended stage has no phase inverter: remove it."));
            if (!singleEnded && !inverterPassed)
                issues.push_back (builders::issueAt (node.id, "A push-pull stage needs a phase inverter before it."));
            // Class index 0 is A. The catalog default is AB, so switching the topology to
            // single-ended also requires changing the class.
            if (singleEnded && operatingClass != 0)
                issues.push_back (builders::issueAt (node.id, "A single-ended stage can only run in class A."));
            if (singleEnded && tubes > 2)
                issues.push_back (builders::issueAt (node.id, "Single-ended: one tube, or two in parallel."));
            // Of the available counts 1, 2, 4 and 6, this refuses just the single tube.
            if (!singleEnded && tubes % 2 != 0)
                issues.push_back (builders::issueAt (node.id, "Push-pull needs an even number of tubes."));
            if (operatingClass == 2 && cathodeBias)
                issues.push_back (builders::issueAt (node.id, "Class B does not work with cathode bias."));
        }
        previous = node.type;
    }
    // Asked only of a complete chain; a broken one may have tube stages beyond the gap and has its
    // own message.
    if (trace.complete && stages == 0)
        issues.push_back (builders::issueAt ({}, "The preamp needs at least one tube stage."));
    return issues;
}

// Builds a model without checking the document, so it also works on unfinished amps: it takes
// whatever the trace reaches and leaves defaults for the rest. Callers that need a valid amp
// should use compile.
AmpModel compileDraft (const GraphDocument& document)
{
    AmpModel model;
    model.id = "custom";
    model.name = document.getName();
    model.description = juce::translate ("Built with the Amp Builder.");
    model.masterFixed = 0.5;
    model.controls.resonance = false;
    // Stays off until a master block turns it on in the loop.
    model.controls.master = false;

    AmpModel::Channel channel;
    channel.name = document.getName();
    channel.gainAfterStage = 0;
    channel.secondGainAfterStage = -1;
    // The -1 means "not used" for the second gain. For the tone stack it must be read together
    // with hasToneStack, because a stack behind the last stage also ends up as -1.
    channel.toneStackAfterStage = -1;
    channel.hasToneStack = false;
    channel.toneStack = dsp::filters::ToneStackComponents::tweed();

    // Starts from the model's own driver gain, which is what a push-pull draft without a phase
    // inverter gets.
    double inverterGain = model.powerAmp.driverGain;
    bool cathodyne = false;
    dsp::filters::DividerComponents divider;
    bool dividerWaits = false;
    // Index of the latest stage, or -1 before the first. The size is cast to int before
    // subtracting, as an unsigned zero would wrap round.
    const auto stagesSoFar = [&] { return static_cast<int> (channel.stages.size()) - 1; };

    // Collected once before the loop, so that parameters need no new search for each block. The
    // chain's ids come from the same document, which at() relies on, since it throws for a missing
    // id.
    const auto trees = builders::nodeTreesById (document);
    for (const auto& node : chain (document))
    {
        const builders::NodeValues values (document, trees.at (node.id));
        const auto get = [&] (const char* parameter) { return values.get (parameter); };
        const auto& type = node.type;
        if (type == "input")
            model.inputVolts = get ("inputVolts");
        else if (isTriode (type))
        {
            // The waiting divider is copied into the new stage before the flag is cleared. With
            // the flag down, the old values in divider are ignored for later stages.
            channel.stages.push_back (stageFrom (values, dividerWaits ? &divider : nullptr));
            dividerWaits = false;
        }
        else if (type == "cathode-follower")
        {
            // Changes the stage already stored, since the follower comes after its triode. In a
            // draft with no stage yet it is ignored.
            if (!channel.stages.empty())
                channel.stages.back().design.followerHeadroomVolts = get ("headroomVolts");
        }
        else if (type == "divider")
        {
            divider = { get ("seriesOhms"), get ("seriesBypassFarads"), get ("shuntOhms"), get ("shuntBypassFarads") };
            dividerWaits = true;
        }
        else if (type == "gain-pot")
        {
            // Records which stage the control follows: behind the second triode this is 1. If a
            // draft holds more than one gain control, the last one wins.
            channel.gainAfterStage = stagesSoFar();
            model.gainTaper = values.choice ("taper") == 1 ? 0 : 1;
            channel.brightShelfDb = get ("brightDb");
            channel.brightSwitchable = values.choice ("brightSwitch") == 1;
        }
        else if (type == "tone-stack")
        {
            using Components = dsp::filters::ToneStackComponents;
            channel.hasToneStack = true;
            channel.toneStackAfterStage = stagesSoFar();
            // The indices follow the preset list in the catalog. Choice 0, and any value outside
            // the list, falls to the default case and reads the seven single part values.
            switch (values.choice ("preset"))
            {
                case 1: channel.toneStack = Components::tweed(); break;
                case 2: channel.toneStack = Components::british(); break;
                case 3: channel.toneStack = Components::classA(); break;
                case 4: channel.toneStack = Components::boutique(); break;
                default:
                    channel.toneStack = { get ("r1"), get ("r2"), get ("r3"), get ("r4"),
                                          get ("c1"), get ("c2"), get ("c3") };
            }
        }
        else if (type == "master")
        {
            model.controls.master = true;
            model.masterTaper = values.choice ("taper") == 1 ? 0 : 1;
        }
        else if (type == "phase-inverter")
        {
            // Has to be read before the power stage is reached, because applyPowerStage is called
            // in the same walk and takes both values as they are at that moment.
            cathodyne = values.choice ("kind") == 1;
            inverterGain = get ("gain");
        }
        else if (type == "power-amp")
            applyPowerStage (values, model, inverterGain, cathodyne);
        else if (type == "output-transformer")
        {
            model.powerAmp.transformerLowHz = get ("lowHz");
            model.powerAmp.transformerHighHz = get ("highHz");
        }
    }

    // Can run only after the loop, when the number of stages is known. With two stages, a stack
    // behind the second has index 1 and becomes -1, which marks it as following the whole preamp;
    // a stack behind the first keeps 0.
    if (channel.hasToneStack && channel.toneStackAfterStage == stagesSoFar())
        channel.toneStackAfterStage = -1;
    model.channels.push_back (std::move (channel));
    return model;
}

// Returns the issues as the error when there are any, and compiles nothing in that case. The draft
// step can then rely on one complete chain with at least one tube stage.
core::Result<AmpModel> compile (const GraphDocument& document)
{
    if (auto checked = builders::noIssues (validate (document)); !checked)
        return std::unexpected (std::move (checked.error()));
    return compileDraft (document);
}
} // namespace nq::ampsim::circuit
