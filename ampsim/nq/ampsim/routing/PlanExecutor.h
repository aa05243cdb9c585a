#pragma once

#include "nq/ampsim/routing/RoutingPlan.h"

#include "nq/core/CrossfadingSwap.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace nq::ampsim::routing
{
/**
    Runs the published routing plan over the host buffer: a main bus (the host's first two channels),
    eight preallocated scratch buses and six delay rings. Plans arrive through the core's
    crossfading swap and are freed on the message thread once the audio thread has moved past them.
    Plans share their modules, so the one before stops at once and a changed plan fades in from
    silence; after two seconds of silence in and out it stops running the plan until woken.
*/
class PlanExecutor
{
public:
    PlanExecutor() = default;

    /** Message thread, host not processing: buses and rings for the block size, fade and silence
        lengths for the rate; frees every retired plan and wakes. */
    void prepare (double sampleRate, int blockSize);

    /** Message thread, host not processing: clears the rings, stops a fade and wakes. */
    void reset() noexcept;
    /** Audio thread: resets the modules the live plan runs and clears the delay rings. */
    void resetRunningModules() noexcept;

    /** Message thread: makes the plan live, fading in unless its steps equal the live plan's. The
        replaced plan is kept until the audio thread acknowledges a newer one. */
    void publish (std::unique_ptr<RoutingPlan> plan);

    /** Message thread: the live plan (read only), or none. */
    const RoutingPlan* getLivePlan() const noexcept { return plans.getPublished(); }

    /** Message thread: frees retired plans the audio thread can no longer hold. */
    void freeAcknowledgedPlans() { plans.freeAcknowledged(); }
    /** Message thread, host not processing. */
    void freeAllRetiredPlans() { plans.freeAllButPublished(); }
    size_t getRetiredPlanCount() const noexcept { return plans.getRetiredCount(); }

    /** Audio thread: runs the live plan over channels 0 and 1; other channels are left alone. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    void setSilencePauseEnabled (bool enabled) noexcept;
    /** Any thread: the next block runs the plan even if input and output stay silent. */
    void wake() noexcept { wakeFlag.store (1, std::memory_order_release); }
    /** Any thread: the last block was skipped for silence. */
    bool isPausedForSilence() const noexcept { return paused.load (std::memory_order_relaxed); }

    int getBlockSize() const noexcept { return blockSize; }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    core::CrossfadingSwap<RoutingPlan> plans;

    // Audio thread only.
    std::array<Module*, maxPlanModules> runningModules {};
    bool anyPlanStarted = false;
    int silentSamples = 0;

    // Set in prepare (host not processing), read by the audio thread.
    juce::AudioBuffer<float> work; // scratch bus n is channels 2n-2 and 2n-1
    std::array<juce::AudioBuffer<float>, delayLineCount> rings;
    std::array<int, delayLineCount> ringPositions {};
    double sampleRate = 0.0;
    int blockSize = 0;
    int silenceHold = 0;

    std::atomic<bool> silencePauseEnabled { true }; // message thread writes, the audio thread reads per block
    std::atomic<std::uint8_t> wakeFlag { 1 }; // a single byte any thread may set
    std::atomic<bool> paused { false }; // read from any thread

    void startNewModules (const RoutingPlan& plan) noexcept;
    void runSteps (const RoutingPlan& plan, float* left, float* right, int numSamples) noexcept;
    void runChunks (const RoutingPlan& plan, float* left, float* right, int numSamples) noexcept;
    void clearRings() noexcept;
};
} // namespace nq::ampsim::routing
