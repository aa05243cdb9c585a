#pragma once

#include "nq/ampsim/chain/RigModules.h"
#include "nq/ampsim/routing/PlanExecutor.h"
#include "nq/ampsim/routing/RoutingCompiler.h"

#include <atomic>
#include <set>
#include <utility>
#include <vector>

namespace nq::ampsim
{
/**
    Compiles the rig's routing into the plans the audio thread runs: prepares the modules a plan needs
    before it plays, keeps what the last compile found (issues, idle nodes, a cycle, which amp feeds
    which cab) and hands plans to the executor. Message thread, except process and the executor's
    audio-thread and any-thread calls.
*/
class RigPlans
{
public:
    RigPlans (const RigModules& modules, const plugins::graph::GraphDocument& document);

    /** Host not processing: buses for the block size and the live plan's modules prepared again; a rate
        not above 0 counts as 48000. The caller rebuilds the plan after. */
    void prepare (double sampleRate, int blockSize);
    void prepareModule (Module& module);
    /** Host not processing: resets the prepared modules and the delay rings. */
    void reset();
    /** Compiles the routing and publishes the plan, or keeps the playing one when it does not compile. */
    void rebuild();
    /** 10 Hz upkeep: module upkeep and retired plans freed; true when a module's latency changed and
        the plan wants rebuilding. */
    bool updateOnMessageThread();
    void setNonRealtime (bool nonRealtime);

    /** Audio thread. */
    void process (juce::AudioBuffer<float>& buffer) noexcept { executor.process (buffer); }
    /** Audio thread: clears the running modules and delay rings after they went non-finite. */
    void resetRunningModules() noexcept { executor.resetRunningModules(); }
    bool isPausedForSilence() const noexcept { return executor.isPausedForSilence(); }
    void setSilencePauseEnabled (bool enabled) noexcept { executor.setSilencePauseEnabled (enabled); }
    /** Any thread. */
    void wakeFromSilence() noexcept { executor.wake(); }
    const routing::RoutingPlan* getLivePlan() const noexcept { return executor.getLivePlan(); }
    size_t getRetiredPlanCount() const noexcept { return executor.getRetiredPlanCount(); }

    /** The live plan's latency, 0 without one. */
    int getLatencySamples() const noexcept;
    /** How long the rig keeps sounding after its input falls silent: the tails of the live plan's
        modules that are not bypassed, added up as for a chain in series, at most maxTailSeconds. */
    double getTailSeconds() const;
    static constexpr double maxTailSeconds = 30.0;

    Module* getAmpFor (const Module& cab) const;
    std::vector<Module*> getCabsFor (const Module& amp) const;
    const std::vector<plugins::graph::Issue>& getIssues() const noexcept { return issues; }
    const juce::StringArray& getIdleNodes() const noexcept { return idleNodes; }
    bool hasCycle() const noexcept { return cycle; }

private:
    const RigModules& modules;
    const plugins::graph::GraphDocument& document;
    std::vector<plugins::graph::Issue> issues;
    juce::StringArray idleNodes;
    bool cycle = false;
    std::vector<std::pair<Module*, Module*>> cabinetPairs;
    std::vector<std::pair<Module*, int>> latencySnapshot;
    routing::PlanExecutor executor;
    std::set<const Module*> prepared;
    double sampleRate = 0.0;
    int blockSize = 0;
    std::atomic<bool> nonRealtime { false };
};
} // namespace nq::ampsim
