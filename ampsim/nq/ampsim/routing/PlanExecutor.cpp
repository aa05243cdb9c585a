/*
 * Runs a routing plan, a list of steps over the main bus and some scratch buses, on each audio
 * block. `publish` hands over a plan; `process` picks it up at the start of a block, resets the
 * modules that were not yet running, and cuts the block into chunks of the prepared size for the
 * steps. When input and output have been silent long enough, `process` skips the steps until sound
 * or a wake arrives. `prepare` must run first, since it sizes the scratch buses and delay rings.
 */
#include "nq/ampsim/routing/PlanExecutor.h"

#include "nq/ampsim/Module.h"
#include "nq/ampsim/routing/RoutingNodes.h"

#include <cmath>

namespace nq::ampsim::routing
{
namespace
{
constexpr float silenceThreshold = 1.0e-6f;
constexpr int ringMask = delayRingLength - 1;
static_assert ((delayRingLength & ringMask) == 0, "the ring index wraps by masking");

// Input must be exactly zero to count as silent, whereas output may lie below a small threshold,
// because decaying tails can take very long to reach zero.
bool isZero (const float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        if (!(samples[i] == 0.0f)) // a NaN is not silence
            return false;
    return true;
}

bool isBelowThreshold (const float* samples, int numSamples) noexcept
{
    // Written as a negation so that a NaN fails the test and counts as sound.
    for (int i = 0; i < numSamples; ++i)
        if (!(std::abs (samples[i]) <= silenceThreshold))
            return false;
    return true;
}

bool isResetOnFirstPlan (const ModuleInfo& info) noexcept
{
    return info.type == ModuleInfo::Type::effect || info.type == ModuleInfo::Type::postEffect;
}
} // namespace

void PlanExecutor::prepare (double rate, int maximumBlockSize)
{
    sampleRate = rate;
    // At least 1, because `runChunks` advances by this amount and would never end with 0.
    blockSize = std::max (1, maximumBlockSize);
    // A fade of 10 ms, 480 samples at 48000.
    plans.setFade (std::max (1, static_cast<int> (rate * 0.01)), { .fadeFromNone = true, .letGoAtOnce = true });
    silenceHold = static_cast<int> (2.0 * rate);
    wake();

    // Two channels per scratch bus; the main bus is the caller's own buffer. Sizing them here
    // means the steps need no allocation.
    if (work.getNumChannels() != 2 * scratchBusCount || work.getNumSamples() != blockSize)
        work.setSize (2 * scratchBusCount, blockSize, false, true, false);
    for (auto& ring : rings)
        if (ring.getNumChannels() != 2 || ring.getNumSamples() != delayRingLength)
        {
            ring.setSize (2, delayRingLength, false, true, false);
            ring.clear();
        }
    ringPositions.fill (0);
    plans.freeAllButPublished();
}

// Leaves the modules' own state alone; `resetRunningModules` is the one that clears devices.
void PlanExecutor::reset() noexcept
{
    clearRings();
    plans.stopFade();
    wake();
}

void PlanExecutor::resetRunningModules() noexcept
{
    // Slots beyond the running plan's modules hold null.
    for (auto* module : runningModules)
        if (module != nullptr)
            module->reset();
    clearRings();
}

void PlanExecutor::clearRings() noexcept
{
    for (auto& ring : rings)
        ring.clear();
    ringPositions.fill (0);
}

void PlanExecutor::publish (std::unique_ptr<RoutingPlan> plan)
{
    jassert (plan != nullptr);
    const auto* current = plans.getPublished();
    // Has to be decided before the handover, while the published plan is still the previous one.
    // The first plan and one with the same steps get no fade.
    plan->fadeIn = current != nullptr && !sameSteps (*plan, *current);
    plans.publish (std::move (plan)); // one never taken is freed here
    plans.freeAcknowledged();
    wake();
}

void PlanExecutor::setSilencePauseEnabled (bool enabled) noexcept
{
    silencePauseEnabled = enabled;
    wake();
}

// Modules that also ran in the previous plan keep their state, so their tails carry on across a
// routing change. Newcomers are reset, so that they don't bring back sound from an earlier use.
void PlanExecutor::startNewModules (const RoutingPlan& plan) noexcept
{
    const bool firstPlan = !anyPlanStarted;
    for (int i = 0; i < plan.moduleCount; ++i)
    {
        auto* module = plan.modules[(size_t)i];
        const auto& info = module->getInfo();
        if (info.type == ModuleInfo::Type::input || info.type == ModuleInfo::Type::output)
            continue;
        if (firstPlan)
        {
            // A host starts the first plan right after prepare, which already cleared the devices.
            if (isResetOnFirstPlan (info))
                module->reset();
        }
        else if (std::find (runningModules.begin(), runningModules.end(), module) == runningModules.end())
            module->reset();
    }
    // Replaced only after the search above, which needs the old list. Nulling it first drops
    // leftovers when the new plan has fewer modules.
    runningModules.fill (nullptr);
    std::copy_n (plan.modules.begin(), plan.moduleCount, runningModules.begin());
    clearRings();
    // A plan of the same steps plays on without a fade, and the first has nothing to fade from.
    if (!plan.fadeIn || firstPlan)
        plans.stopFade();
    anyPlanStarted = true;
}

void PlanExecutor::process (juce::AudioBuffer<float>& buffer) noexcept
{
    if (buffer.getNumChannels() < 2 || blockSize < 1)
        return;
    const auto block = plans.beginMixedBlock();
    const auto* plan = block.playing;
    if (plan == nullptr)
        return;

    const bool started = block.changed;
    // Comes before the silence test, so a new plan's modules are reset even if the input is
    // silent.
    if (started)
        startNewModules (*plan);

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    const auto numSamples = buffer.getNumSamples();

    // Any sound in the input runs the plan at once and restarts the silence count.
    if (!silencePauseEnabled || !isZero (left, numSamples) || !isZero (right, numSamples))
    {
        wakeFlag.exchange (0, std::memory_order_acq_rel);
        paused.store (false, std::memory_order_relaxed);
        runChunks (*plan, left, right, numSamples);
        silentSamples = 0;
    }
    else
    {
        // A wake or a new plan restarts the hold, giving the modules another two seconds of
        // running on silent input.
        if (wakeFlag.exchange (0, std::memory_order_acq_rel) != 0 || started)
            silentSamples = 0;
        // At 48000 with blocks of 512 the hold is 96000 samples, so 188 silent blocks run and the
        // next one pauses. A paused block needs no clearing, as its input is already all zeros.
        if (silentSamples >= silenceHold)
            paused.store (true, std::memory_order_relaxed);
        else
        {
            paused.store (false, std::memory_order_relaxed);
            runChunks (*plan, left, right, numSamples);
            // Only blocks with silent output count, so a reverb or delay tail rings out before the
            // pause. The sum is made in 64 bits and capped so that it cannot overflow.
            if (isBelowThreshold (left, numSamples) && isBelowThreshold (right, numSamples))
                silentSamples = (int)std::min<juce::int64> ((juce::int64)silentSamples + numSamples, 1 << 30);
            else
                silentSamples = 0;
        }
    }
    plans.endMixedBlock (0); // the fade moved on as the chunks ran
}

// The scratch buses hold only `blockSize` samples, so a larger block is split: 1200 samples with a
// size of 512 run as 512, 512 and 176.
void PlanExecutor::runChunks (const RoutingPlan& plan, float* left, float* right, int numSamples) noexcept
{
    for (int offset = 0; offset < numSamples; offset += blockSize)
        runSteps (plan, left + offset, right + offset, std::min (blockSize, numSamples - offset));
}

void PlanExecutor::runSteps (const RoutingPlan& plan, float* mainLeft, float* mainRight, int numSamples) noexcept
{
    // Scratch buses count from 1: bus 1 is work channels 0 and 1, bus 2 is channels 2 and 3.
    const auto leftOf = [&] (std::uint8_t bus) noexcept
    { return bus == mainBus ? mainLeft : work.getWritePointer (2 * bus - 2); };
    const auto rightOf = [&] (std::uint8_t bus) noexcept
    { return bus == mainBus ? mainRight : work.getWritePointer (2 * bus - 1); };
    const auto validBus = [] (std::uint8_t bus) noexcept { return bus <= scratchBusCount; };

    for (int s = 0; s < plan.stepCount; ++s)
    {
        const auto& step = plan.steps[(size_t)s];
        // A mix step is let through because either of its sources may be absent; it checks its
        // buses itself.
        if (!validBus (step.bus) && step.kind != StepKind::mix)
            continue;
        switch (step.kind)
        {
            case StepKind::inputFold:
            case StepKind::monoFold:
            {
                // Only the left channel gets the average, so 0.8 and 0.2 give 0.5 there while the
                // right keeps its old samples. A later step has to fill the right if it is needed.
                auto* l = leftOf (step.bus);
                const auto* r = rightOf (step.bus);
                for (int i = 0; i < numSamples; ++i)
                    l[i] = (l[i] + r[i]) * 0.5f;
                break;
            }
            case StepKind::process:
            {
                if (step.module == nullptr)
                    break;
                float* channels[] = { leftOf (step.bus), rightOf (step.bus) };
                juce::dsp::AudioBlock<float> block (channels, step.channels >= 2 ? 2u : 1u, (size_t)numSamples);
                // The handle may be empty, so it is tested before it is read. A bypassed module is
                // still called, which lets it handle the bypass itself.
                if (step.bypass && step.bypass.load() > 0.5f)
                    step.module->processBypassed (block);
                else
                    step.module->process (block);
                break;
            }
            case StepKind::copyLeftToRight: std::copy_n (leftOf (step.bus), numSamples, rightOf (step.bus)); break;
            case StepKind::copyBus:
                if (!validBus (step.bus2))
                    break;
                if (step.channels >= 1)
                    std::copy_n (leftOf (step.bus), numSamples, leftOf (step.bus2));
                if (step.channels >= 2)
                    std::copy_n (rightOf (step.bus), numSamples, rightOf (step.bus2));
                break;
            case StepKind::mix:
            {
                if (step.module == nullptr || !validBus (step.outBus))
                    break;
                const auto sourceOf = [&] (std::uint8_t bus, std::uint8_t channels) noexcept
                {
                    // An invalid bus becomes an empty source, and a mono one has a null right
                    // pointer.
                    if (!validBus (bus))
                        return MixSource {};
                    return MixSource { leftOf (bus), channels == 2 ? rightOf (bus) : nullptr };
                };
                // The chain publishes only plans whose mix steps name mixing modules.
                static_cast<MixingModule*> (step.module)
                    ->mix (sourceOf (step.bus, step.channels), sourceOf (step.bus2, step.channels2),
                           leftOf (step.outBus), rightOf (step.outBus), numSamples);
                break;
            }
            case StepKind::pan:
                // The cast is unchecked, so a pan step must name a module that really is a
                // `PanningModule`.
                if (step.module != nullptr)
                    static_cast<PanningModule*> (step.module)
                        ->pan (leftOf (step.bus), rightOf (step.bus), step.channels == 2, numSamples);
                break;
            case StepKind::delay:
            {
                if (step.delayLine >= delayLineCount)
                    break;
                auto& ring = rings[step.delayLine];
                // Both channels start from the same position, which moves on only after both are
                // done; moving it per channel would shift left against right.
                const auto start = ringPositions[step.delayLine];
                for (int c = 0; c < std::min<int> (step.channels, 2); ++c)
                {
                    auto* samples = c == 0 ? leftOf (step.bus) : rightOf (step.bus);
                    auto* data = ring.getWritePointer (c);
                    auto p = start;
                    for (int i = 0; i < numSamples; ++i)
                    {
                        // Read before the write, since both can fall on the same slot. The mask
                        // also wraps negative indices: in a ring of 8, position 2 with a delay of
                        // 5 gives -3, which masks to 5.
                        const auto delayed = data[(p - step.delaySamples) & ringMask];
                        data[p] = samples[i];
                        samples[i] = delayed;
                        p = (p + 1) & ringMask;
                    }
                }
                ringPositions[step.delayLine] = (start + numSamples) & ringMask;
                break;
            }
            default: break;
        }
    }

    // Fades the main bus after each chunk's steps, which is why `process` ends its block with a
    // count of 0.
    float* const main[] { mainLeft, mainRight };
    plans.fadeIn (main, numSamples);
}
} // namespace nq::ampsim::routing
