/*
 * Compiles the routing graph in two phases that share one Planner. The first copies nodes and
 * edges, indexes them, binds devices and collects issues about devices, cables and loops, walking
 * upstream from the output to get an order in which sources come before their consumers. The
 * second runs only if no issue was raised: planNode takes the nodes in that order, emits steps and
 * records in signals which bus, width and latency each output port carries. Scratch buses are
 * taken at splits and given back at mixers and at the output. A failure in either phase leaves the
 * result without a plan.
 */
#include "nq/ampsim/routing/RoutingCompiler.h"

#include "nq/ampsim/Module.h"

#include <cmath>
#include <map>

namespace nq::ampsim::routing
{
namespace
{
constexpr int maxNodes = 40;

/** The "instance" of a node tree as GraphDocument::getParameter reads it, without a search by id. */
double instanceOf (const juce::ValueTree& node, const plugins::graph::NodeCatalog& catalog)
{
    const auto parameters = node.getChildWithName ("Parameters");
    if (parameters.hasProperty ("instance"))
        return static_cast<double> (parameters["instance"]);
    // A node with no stored value takes the catalog's default, and one of an unknown type takes 0,
    // so moduleIdOf gets a number in each case.
    if (const auto* type = catalog.find (node["type"].toString()))
        if (const auto* spec = type->findParameter ("instance"))
            return spec->defaultValue;
    return 0.0;
}

// What an output port carries at its point in the plan. The default, with present false, stands
// for an input that nothing feeds.
struct Signal
{
    std::uint8_t bus = mainBus;
    std::uint8_t channels = 1;
    // Sum of the module latencies and alignment delays on the path so far, in samples.
    std::int32_t latency = 0;
    // The last amp passed on this path. It survives splits, effects and cabinets, but a mixer
    // resets it to null.
    Module* amp = nullptr;
    bool present = false;
};

using PortKey = std::pair<juce::String, juce::String>;

/** One compile run's state; discarded when compile returns. */
class Planner
{
public:
    Planner (const GraphDocument& doc, const ModuleAccess& moduleAccess) : document (doc), access (moduleAccess) {}

    CompileResult run();

private:
    const GraphDocument& document;
    const ModuleAccess& access;
    CompileResult result;
    std::vector<plugins::graph::NodeInfo> nodes;
    std::vector<Edge> edges;
    std::vector<juce::String> moduleIds; // per node, parallel to nodes
    std::map<juce::String, int> firstNodeWithId;
    std::map<PortKey, int> firstEdgeInto; // (target node, target port) -> edge index
    std::vector<Module*> bindings; // per node
    // Keyed by (node id, output port). An entry exists only once its node has been planned, so
    // planNode depends on the upstream order.
    std::map<PortKey, Signal> signals;
    // Used as a stack: a split takes from the back and release pushes there. The main bus never
    // enters it.
    std::vector<std::uint8_t> freeBuses;
    int delayLinesUsed = 0;
    // Once set it stays set; run checks it before planning and after each planned node.
    bool failed = false;

    void raise (const juce::String& nodeId, const char* message)
    {
        result.issues.push_back ({ nodeId, juce::translate (message) });
        failed = true;
    }

    int nodeIndex (const juce::String& id) const
    {
        const auto found = firstNodeWithId.find (id);
        return found == firstNodeWithId.end() ? -1 : found->second;
    }

    const Edge* edgeInto (const juce::String& nodeId, const char* port) const
    {
        const auto found = firstEdgeInto.find ({ nodeId, port });
        return found == firstEdgeInto.end() ? nullptr : &edges[(size_t)found->second];
    }

    Signal signalInto (const juce::String& nodeId, const char* port) const
    {
        if (const auto* edge = edgeInto (nodeId, port))
            if (const auto found = signals.find ({ edge->from, edge->fromPort }); found != signals.end())
                return found->second;
        return {};
    }

    void bindDevices();
    void checkSharedOutputs();
    std::vector<int> visitUpstream (int outputNode, std::vector<std::uint8_t>& state);
    void checkWholeGraphForLoops();
    void add (const PlanStep& step);
    void addModule (Module* module, std::uint8_t bus, std::uint8_t channels);
    void listModule (Module* module);
    void release (std::uint8_t bus) { freeBuses.push_back (bus); }
    bool align (Signal& late, const Signal& early, const juce::String& mixerId);
    void planNode (int index, const std::vector<std::uint8_t>& state);
};

// A missing device leaves a null binding but also fails the run, so planNode meets null only for
// splits, whose branch does not use the module.
void Planner::bindDevices()
{
    std::map<juce::String, int> claimedBy;
    bindings.assign (nodes.size(), nullptr);
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        if (nodes[i].type == "split")
            continue;
        const auto& id = moduleIds[i];
        auto* module = access.findModule != nullptr ? access.findModule (id) : nullptr;
        if (module == nullptr)
            raise (nodes[i].id, "This device is not available");
        else if (claimedBy.contains (id))
            raise (nodes[i].id, "Two nodes use the same device");
        claimedBy[id] = (int)i;
        bindings[i] = module;
    }
}

void Planner::checkSharedOutputs()
{
    // Every pair i < j of edges from one output port raises its own issue on edge i's source,
    // in the order of i; grouping keeps that order without comparing all pairs.
    std::map<PortKey, int> laterEdges;
    for (auto& edge : edges)
        ++laterEdges[{ edge.from, edge.fromPort }];
    for (auto& edge : edges)
    {
        // Now the number of edges after this one from the same port. Three edges from one port
        // give 2, 1 and 0, which makes three issues, one for each pair.
        auto& remaining = laterEdges[{ edge.from, edge.fromPort }];
        --remaining;
        for (int k = 0; k < remaining; ++k)
            raise (edge.from, "An output feeds one input only; use a split to branch");
    }
}

// Returns the nodes that feed the output, sources first and the output last. In state, 0 means not
// seen, 1 on the current path and 2 finished; afterwards a nonzero entry tells the caller that the
// node reaches the output.
std::vector<int> Planner::visitUpstream (int outputNode, std::vector<std::uint8_t>& state)
{
    // Post-order over the "in", "a", "b" inputs with an explicit stack: a foreign routing may hold any
    // number of nodes, and the audio thread's host may give this thread a small stack.
    static constexpr const char* ports[] = { "in", "a", "b" };
    struct Frame
    {
        int node;
        int port;
    };
    std::vector<int> order;
    std::vector<Frame> stack;
    bool loopReported = false;
    state[(size_t)outputNode] = 1;
    stack.push_back ({ outputNode, 0 });
    while (!stack.empty())
    {
        auto& frame = stack.back();
        if (frame.port == 3)
        {
            state[(size_t)frame.node] = 2;
            order.push_back (frame.node);
            stack.pop_back();
            continue;
        }
        // The port counter moves on before a source is pushed, so the walk resumes at the next
        // port when this frame is on top again.
        const auto* edge = edgeInto (nodes[(size_t)frame.node].id, ports[frame.port++]);
        if (edge == nullptr)
            continue;
        const auto source = nodeIndex (edge->from);
        if (source < 0)
            continue;
        // State 1 means the source is still on the stack, so this edge leads back into the current
        // path. A finished source, such as a split reached through its second branch, matches
        // neither case and is not listed twice.
        if (state[(size_t)source] == 1)
        {
            if (!loopReported)
                raise (nodes[(size_t)frame.node].id,
                       "Feedback loops are not possible: this connection closes a circle");
            loopReported = true;
            result.hasCycle = true;
        }
        else if (state[(size_t)source] == 0)
        {
            state[(size_t)source] = 1;
            stack.push_back ({ source, 0 }); // invalidates frame
        }
    }
    return order;
}

// Finds loops among nodes that visitUpstream never reached, by repeatedly removing nodes that have
// no incoming edges left.
void Planner::checkWholeGraphForLoops()
{
    std::map<juce::String, int> incoming;
    std::map<juce::String, std::vector<int>> leaving;
    for (auto& node : nodes)
        incoming[node.id] = 0;
    for (size_t e = 0; e < edges.size(); ++e)
    {
        // A stored cable from a node that no longer exists feeds nothing; counting it would report a loop.
        if (nodeIndex (edges[e].from) < 0)
            continue;
        if (auto found = incoming.find (edges[e].to); found != incoming.end())
            ++found->second;
        leaving[edges[e].from].push_back ((int)e);
    }

    std::vector<juce::String> stack;
    for (auto& node : nodes)
        if (incoming[node.id] == 0)
            stack.push_back (node.id);
    size_t processed = 0;
    while (!stack.empty())
    {
        const auto id = stack.back();
        stack.pop_back();
        ++processed;
        for (auto e : leaving[id])
            if (auto found = incoming.find (edges[(size_t)e].to); found != incoming.end() && --found->second == 0)
                stack.push_back (found->first);
    }
    // A node is pushed when its count reaches zero. Nodes on a loop keep feeding each other and
    // never get there, so a loop leaves the total below the node count.
    if (processed >= nodes.size())
        return;
    for (auto& node : nodes)
        if (incoming[node.id] > 0)
        {
            raise (node.id, "Feedback loops are not possible: this connection closes a circle");
            result.hasCycle = true;
            return;
        }
}

// Needs result.plan, which run creates just before planning. On overflow the step is dropped and
// the run fails; planNode may still finish its node, and run then discards the plan.
void Planner::add (const PlanStep& step)
{
    auto& plan = *result.plan;
    if (plan.stepCount >= maxSteps)
    {
        raise ({}, "The routing has too many steps");
        return;
    }
    plan.steps[(size_t)plan.stepCount++] = step;
}

// Called directly for pan and mix, whose modules belong to the plan but are run by their own step
// kinds instead of a process step.
void Planner::listModule (Module* module)
{
    auto& plan = *result.plan;
    for (int i = 0; i < plan.moduleCount; ++i)
        if (plan.modules[(size_t)i] == module)
            return;
    if (plan.moduleCount < maxPlanModules)
        plan.modules[(size_t)plan.moduleCount++] = module;
}

void Planner::addModule (Module* module, std::uint8_t bus, std::uint8_t channels)
{
    listModule (module);
    PlanStep step;
    step.kind = StepKind::process;
    step.module = module;
    step.bypass = access.bypassFor != nullptr ? access.bypassFor (*module) : plugins::PlainValue();
    step.bus = bus;
    step.channels = channels;
    add (step);
}

// Delays the path with the smaller latency, here named late, until it matches early. With 64 and
// 192 samples it adds a delay step of 128 and late then counts as 192. The caller must make sure
// that early has the larger latency. Delay lines are not given back within a compile.
bool Planner::align (Signal& late, const Signal& early, const juce::String& mixerId)
{
    const auto difference = early.latency - late.latency;
    if (difference > maxAlignmentDelay || delayLinesUsed >= delayLineCount)
    {
        raise (mixerId, "The paths differ too much in latency to be aligned");
        return false;
    }
    PlanStep step;
    step.kind = StepKind::delay;
    step.bus = late.bus;
    step.channels = late.channels;
    step.delayLine = (std::uint8_t)delayLinesUsed++;
    step.delaySamples = difference;
    add (step);
    late.latency = early.latency;
    return true;
}

// Emits the steps for one node and records the signal at its outputs. Modules work in place on the
// bus of their input, so the result stays on that bus unless a split, mixer or output moves it.
void Planner::planNode (int index, const std::vector<std::uint8_t>& state)
{
    const auto& node = nodes[(size_t)index];
    auto* module = bindings[(size_t)index];
    const auto s = signalInto (node.id, "in");
    const auto latencyOf = [] (Module* m) { return m != nullptr ? m->getLatencySamples() : 0; };

    if (node.type == "input")
    {
        PlanStep fold;
        fold.kind = StepKind::inputFold;
        fold.channels = 2;
        add (fold);
        addModule (module, mainBus, 1);
        signals[{ node.id, "out" }] = { mainBus, 1, latencyOf (module), nullptr, true };
    }
    else if (node.type == "split")
    {
        // An edge counts only if its target reaches the output, so a branch into idle nodes costs
        // neither a bus nor a copy.
        const auto used = [&] (const char* port)
        {
            for (auto& edge : edges)
                if (edge.from == node.id && edge.fromPort == port)
                    if (const auto target = nodeIndex (edge.to); target >= 0 && state[(size_t)target] != 0)
                        return true;
            return false;
        };
        const bool a = used ("a"), b = used ("b");
        // With one side in use the signal passes through on its own bus and no step is needed.
        if (a && !b)
            signals[{ node.id, "a" }] = s;
        else if (b && !a)
            signals[{ node.id, "b" }] = s;
        else if (a && b)
        {
            signals[{ node.id, "a" }] = s;
            if (freeBuses.empty())
            {
                raise (node.id, "Too many parallel paths");
                return;
            }
            const auto bus = freeBuses.back();
            freeBuses.pop_back();
            PlanStep copy;
            copy.kind = StepKind::copyBus;
            copy.bus = s.bus;
            copy.bus2 = bus;
            copy.channels = s.channels;
            // This step comes before those of both branches, because the split is planned ahead of
            // its consumers. Side b therefore gets the signal as it was before side a's modules
            // change the shared bus in place.
            add (copy);
            auto branch = s;
            branch.bus = bus;
            signals[{ node.id, "b" }] = branch;
        }
    }
    else if (node.type == "pan")
    {
        listModule (module);
        PlanStep step;
        step.kind = StepKind::pan;
        step.module = module;
        step.bus = s.bus;
        step.channels = s.channels;
        add (step);
        auto out = s;
        // The step keeps the input width, which tells the module whether the right channel holds a
        // signal; from here on the path is stereo.
        out.channels = 2;
        signals[{ node.id, "out" }] = out;
    }
    else if (node.type == "mix")
    {
        auto a = signalInto (node.id, "a");
        auto b = signalInto (node.id, "b");
        if (a.present && b.present)
        {
            // At most one of these two checks adds a delay: after the first succeeds the latencies
            // are equal and the second does not apply.
            if (b.latency > a.latency && !align (a, b, node.id))
                return;
            if (a.latency > b.latency && !align (b, a, node.id))
                return;
        }
        // The main bus is preferred when either input is on it, which spares the output a copy.
        // With a on bus 3 and b on main, the sum goes to main and 3 is freed; with a on 3 and b on
        // 5, it goes to 3 and 5 is freed.
        std::uint8_t outBus = mainBus;
        if (a.present && b.present)
            outBus = b.bus == mainBus ? mainBus : a.bus;
        else if (a.present)
            outBus = a.bus;
        else
            outBus = b.present ? b.bus : mainBus;

        listModule (module);
        PlanStep step;
        step.kind = StepKind::mix;
        step.module = module;
        step.bus = a.present ? a.bus : noBus;
        step.bus2 = b.present ? b.bus : noBus;
        step.outBus = outBus;
        step.channels = a.channels;
        step.channels2 = b.channels;
        add (step);
        if (a.present && a.bus != mainBus && a.bus != outBus)
            release (a.bus);
        if (b.present && b.bus != mainBus && b.bus != outBus)
            release (b.bus);
        // The aligned paths share one latency. The amp is cleared, so a cabinet after a mixer is
        // paired with none.
        signals[{ node.id, "out" }] = { outBus, 2, std::max (a.present ? a.latency : 0, b.present ? b.latency : 0),
                                        nullptr, true };
    }
    else if (node.type == "output")
    {
        // Must come before the copy to the main bus, which takes two channels and needs the right
        // one filled.
        if (s.channels == 1)
        {
            PlanStep copy;
            copy.kind = StepKind::copyLeftToRight;
            copy.bus = s.bus;
            add (copy);
        }
        if (s.bus != mainBus)
        {
            PlanStep copy;
            copy.kind = StepKind::copyBus;
            copy.bus = s.bus;
            copy.bus2 = mainBus;
            copy.channels = 2;
            add (copy);
            release (s.bus);
        }
        addModule (module, mainBus, 2);
        result.plan->latencySamples = s.latency + latencyOf (module);
    }
    else if (node.type == "cab")
    {
        // The cabinet is fed mono and then runs on two channels, so a stereo path is folded first
        // and the result is stereo even after a mono path.
        if (s.channels == 2)
        {
            PlanStep fold;
            fold.kind = StepKind::monoFold;
            fold.bus = s.bus;
            fold.channels = 2;
            add (fold);
        }
        result.cabinetAmps.emplace_back (module, s.amp);
        addModule (module, s.bus, 2);
        auto out = s;
        out.channels = 2;
        out.latency += latencyOf (module);
        signals[{ node.id, "out" }] = out;
    }
    else if (node.type == "amp" || access.isStereo == nullptr || !access.isStereo (*module))
    {
        auto out = s;
        if (s.channels == 2)
        {
            PlanStep fold;
            fold.kind = StepKind::monoFold;
            fold.bus = s.bus;
            fold.channels = 2;
            add (fold);
            out.channels = 1;
        }
        addModule (module, s.bus, out.channels);
        out.latency += latencyOf (module);
        if (node.type == "amp")
            out.amp = module;
        signals[{ node.id, "out" }] = out;
    }
    else
    {
        // A stereo module keeps the width of its path: a mono signal is processed as one channel
        // and stays mono.
        addModule (module, s.bus, s.channels);
        auto out = s;
        out.latency += latencyOf (module);
        signals[{ node.id, "out" }] = out;
    }
}

CompileResult Planner::run()
{
    nodes = document.getNodes();
    edges = document.getEdges();
    // try_emplace keeps the first entry, so lookups ignore later nodes with the same id and later
    // edges into the same port.
    for (size_t i = 0; i < nodes.size(); ++i)
        firstNodeWithId.try_emplace (nodes[i].id, (int)i);
    for (size_t e = 0; e < edges.size(); ++e)
        firstEdgeInto.try_emplace ({ edges[e].to, edges[e].toPort }, (int)e);
    {
        const auto& catalog = document.getCatalog();
        moduleIds.reserve (nodes.size());
        // moduleIds is read by node index, so this loop must visit the nodes in the same order as
        // getNodes.
        for (const auto& child : document.nodes())
            moduleIds.push_back (moduleIdOf (moduleKindFor (child["type"].toString()), instanceOf (child, catalog)));
    }

    // Only records the issue. The checks below still run and can report more, so they have to cope
    // with graphs above the limit.
    if (nodes.size() > (size_t)maxNodes)
        raise ({}, "The routing has too many nodes");

    int input = -1, output = -1;
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        if (nodes[i].type == "input")
            input = (int)i;
        if (nodes[i].type == "output")
            output = (int)i;
    }
    if (input < 0 || output < 0)
    {
        raise ({}, "The routing needs an input and an output");
        result.plan.reset();
        // result is a member, so it has to be moved explicitly; its unique_ptr rules out a copy.
        return std::move (result);
    }

    bindDevices();
    checkSharedOutputs();

    std::vector<std::uint8_t> state (nodes.size(), 0);
    const auto order = visitUpstream (output, state);
    for (size_t i = 0; i < nodes.size(); ++i)
        if (state[i] == 0)
            result.idleNodes.add (nodes[i].id);
    // Skipped when the walk from the output already found a loop, so that the same one is not
    // reported twice.
    if (!result.hasCycle)
        checkWholeGraphForLoops();

    // Only nodes that reach the output need their inputs connected; idle ones may stay loose. A
    // mixer is content with one of its two inputs.
    for (auto index : order)
    {
        if (index == input)
            continue;
        const auto& node = nodes[(size_t)index];
        if (node.type == "mix")
        {
            if (edgeInto (node.id, "a") == nullptr && edgeInto (node.id, "b") == nullptr)
                raise (node.id, "Nothing is connected to this mixer");
        }
        else if (edgeInto (node.id, "in") == nullptr)
            raise (node.id, "The input of this node is not connected");
    }
    // Raised only when nothing else failed, since an earlier issue may be what breaks the path.
    if (state[(size_t)input] == 0 && !failed)
        raise (nodes[(size_t)output].id, "No path leads from the input to the output");
    if (failed)
        return std::move (result);

    result.plan = std::make_unique<RoutingPlan>();
    // Pushed from the highest down, so bus 1 is handed out first. The loop stops at 0, before the
    // unsigned counter could wrap.
    for (std::uint8_t bus = scratchBusCount; bus >= 1; --bus)
        freeBuses.push_back (bus);
    for (auto index : order)
    {
        planNode (index, state);
        // Planning itself can run out of buses, delay lines or steps; the partly filled plan is
        // dropped so that no caller receives it.
        if (failed)
        {
            result.plan.reset();
            return std::move (result);
        }
    }
    return std::move (result);
}
} // namespace

CompileResult compile (const GraphDocument& document, const ModuleAccess& access)
{
    return Planner (document, access).run();
}
} // namespace nq::ampsim::routing
