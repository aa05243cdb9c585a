/*
 * Turns the routing document into plans and hands them to the executor while the previous plan may
 * still be playing. A rebuild compiles, prepares the modules that are not yet prepared for the
 * current rate and block size, compiles again if it prepared one, and publishes. The cab pairs and
 * recorded latencies describe the published plan and change only with it, whereas issues, idle
 * nodes and the cycle flag follow each compile, even a failed one. The periodic upkeep compares
 * latencies with the recorded ones to tell when another rebuild is wanted.
 */
#include "nq/ampsim/chain/RigPlans.h"

#include "nq/ampsim/TailingModule.h"
#include "nq/ampsim/routing/RoutingNodes.h"

#include <cmath>

namespace nq::ampsim
{
namespace
{
/** Mix and pan steps call their modules through the routing interfaces: refuse any other module. */
bool stepsNameRoutingModules (const routing::RoutingPlan& plan)
{
    for (int i = 0; i < plan.stepCount; ++i)
    {
        const auto& step = plan.steps[(size_t)i];
        if (step.kind == routing::StepKind::mix && dynamic_cast<routing::MixingModule*> (step.module) == nullptr)
            return false;
        if (step.kind == routing::StepKind::pan && dynamic_cast<routing::PanningModule*> (step.module) == nullptr)
            return false;
    }
    return true;
}
} // namespace

RigPlans::RigPlans (const RigModules& pool, const plugins::graph::GraphDocument& routing)
    : modules (pool), document (routing)
{
}

void RigPlans::prepare (double rate, int maximumBlockSize)
{
    // A host that reports no rate would make the modules' filters compute tan(0/0): play at 48 kHz.
    sampleRate = rate > 0.0 && std::isfinite (rate) ? rate : 48000.0;
    blockSize = std::max (1, maximumBlockSize);
    executor.prepare (sampleRate, blockSize);
    // Earlier preparation was for the old rate and block size. The live plan's modules are
    // prepared here because that plan stays in place until the next publish; the others wait until
    // rebuild meets them in a plan.
    prepared.clear();
    if (const auto* plan = executor.getLivePlan())
        for (int i = 0; i < plan->moduleCount; ++i)
            prepareModule (*plan->modules[(size_t)i]);
}

void RigPlans::prepareModule (Module& module)
{
    module.prepare (sampleRate, blockSize);
    prepared.insert (&module);
}

void RigPlans::reset()
{
    // The prepared set holds const pointers, so the pool is walked to reach modules that can be
    // reset.
    for (auto& module : modules.getModules())
        if (prepared.contains (module.get()))
            module->reset();
    executor.reset();
}

void RigPlans::rebuild()
{
    const auto& access = modules.moduleAccess();
    auto result = routing::compile (document, access);
    // Before the first prepare the rate is 0 and a plan is published with its modules unprepared;
    // prepare then catches up on the live plan.
    if (result.plan != nullptr && sampleRate > 0.0)
    {
        bool preparedAny = false;
        for (int i = 0; i < result.plan->moduleCount; ++i)
            if (auto* module = result.plan->modules[(size_t)i]; !prepared.contains (module))
            {
                prepareModule (*module);
                preparedAny = true;
            }
        // A module's latency may depend on its preparation, and the alignment on the latencies.
        if (preparedAny)
            result = routing::compile (document, access);
    }
    if (result.plan != nullptr && !stepsNameRoutingModules (*result.plan))
    {
        result.issues.push_back ({ {}, juce::translate ("This device is not available") });
        result.plan.reset();
    }

    issues = std::move (result.issues);
    idleNodes = std::move (result.idleNodes);
    cycle = result.hasCycle;
    if (result.plan != nullptr)
    {
        cabinetPairs = std::move (result.cabinetAmps);
        latencySnapshot.clear();
        for (int i = 0; i < result.plan->moduleCount; ++i)
        {
            auto* module = result.plan->modules[(size_t)i];
            latencySnapshot.emplace_back (module, module->getLatencySamples());
        }
        executor.publish (std::move (result.plan));
    }
}

bool RigPlans::updateOnMessageThread()
{
    if (const auto* plan = executor.getLivePlan())
        for (int i = 0; i < plan->moduleCount; ++i)
            plan->modules[(size_t)i]->updateOnMessageThread();
    executor.freeAcknowledgedPlans();
    // The snapshot is refreshed only by a publish, so a lasting change returns true on each call
    // until then.
    for (auto& [module, latency] : latencySnapshot)
        if (module->getLatencySamples() != latency)
            return true;
    return false;
}

void RigPlans::setNonRealtime (bool isNonRealtime)
{
    // Only a real change wakes the executor, while the modules are told on each call.
    if (nonRealtime.exchange (isNonRealtime) != isNonRealtime)
        executor.wake();
    for (auto& module : modules.getModules())
        module->setNonRealtime (isNonRealtime);
}

double RigPlans::getTailSeconds() const
{
    const auto* plan = executor.getLivePlan();
    if (plan == nullptr)
        return 0.0;
    double seconds = 0.0;
    for (int i = 0; i < plan->moduleCount; ++i)
    {
        const auto* module = plan->modules[(size_t)i];
        const auto* tailing = dynamic_cast<const TailingModule*> (module);
        const auto bypass = modules.bypassFor (*module);
        // A module with an empty bypass value counts as active.
        if (tailing == nullptr || (bypass && bypass.load() > 0.5f))
            continue;
        // NaN, infinite and negative tails add nothing. Tails of 20 and 15 seconds sum to 35 and
        // come back as 30.
        if (const auto tail = tailing->getTailSeconds(); std::isfinite (tail) && tail > 0.0)
            seconds += tail;
    }
    return std::min (seconds, maxTailSeconds);
}

int RigPlans::getLatencySamples() const noexcept
{
    const auto* plan = executor.getLivePlan();
    return plan != nullptr ? plan->latencySamples : 0;
}

Module* RigPlans::getAmpFor (const Module& cab) const
{
    // Pairs are (cab, amp). The first pair with this cab answers here, while getCabsFor collects a
    // list because one amp may drive several cabs.
    for (auto& [cabinet, amp] : cabinetPairs)
        if (cabinet == &cab)
            return amp;
    return nullptr;
}

std::vector<Module*> RigPlans::getCabsFor (const Module& amp) const
{
    std::vector<Module*> cabs;
    for (auto& [cabinet, driver] : cabinetPairs)
        if (driver == &amp)
            cabs.push_back (cabinet);
    return cabs;
}
} // namespace nq::ampsim
