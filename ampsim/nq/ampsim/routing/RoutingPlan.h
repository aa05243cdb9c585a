#pragma once

#include "nq/plugins/PlainValue.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace nq::ampsim
{
class Module;
}

namespace nq::ampsim::routing
{
/** What one plan step does; the numbers are fixed, kinds above `delay` do nothing. */
enum class StepKind : std::uint8_t
{
    inputFold = 0, // left = (left + right) x 0.5, once, first, for the input node
    process = 1, // run the module on the bus (bypassed processing while its bypass is above 0.5)
    monoFold = 2, // left = (left + right) x 0.5 before a device that needs mono
    copyLeftToRight = 3,
    copyBus = 4, // channels 0 .. channels-1 of bus into bus2
    mix = 5, // the mixer: input a (bus, channels), input b (bus2, channels2) into outBus
    pan = 6, // the pan node on bus; channels 2 means a stereo input
    delay = 7 // delay the bus by delaySamples through ring delayLine
};

constexpr std::uint8_t mainBus = 0;
constexpr std::uint8_t noBus = 255;
constexpr int scratchBusCount = 8;
constexpr int maxSteps = 128;
constexpr int maxPlanModules = 48;
constexpr int delayLineCount = 6;
constexpr int delayRingLength = 8192; // per channel; the longest alignment is one sample less
constexpr int maxAlignmentDelay = delayRingLength - 1;

/** One instruction of a plan. */
struct PlanStep
{
    StepKind kind = StepKind::process;
    Module* module = nullptr; // borrowed; process, mix and pan steps
    plugins::PlainValue bypass; // process steps only, may be empty; the parameter outlives the plan
    std::uint8_t bus = mainBus; // for mix: input a's bus (noBus when a carries nothing)
    std::uint8_t bus2 = noBus; // copy target; for mix: input b's bus
    std::uint8_t outBus = mainBus; // mix output
    std::uint8_t channels = 1; // of bus
    std::uint8_t channels2 = 1; // of bus2, mix only
    std::uint8_t delayLine = noBus; // 0 .. 5 for a delay step
    std::int32_t delaySamples = 0; // 1 .. 8191 for a delay step
};

/** A compiled routing: a fixed-size record owning no heap memory, so the audio thread can run it
    without allocation. Created complete by compile; the rig chain sets fadeIn once, before it
    publishes the plan. */
struct RoutingPlan
{
    std::array<PlanStep, maxSteps> steps {};
    std::int32_t stepCount = 0;
    std::array<Module*, maxPlanModules> modules {}; // every module the plan runs, in order of first use
    std::int32_t moduleCount = 0;
    std::int32_t latencySamples = 0; // from the input node to the output node
    bool fadeIn = false;
};

/** Whether two steps do the same work (the bypass is not compared). */
inline bool sameWork (const PlanStep& a, const PlanStep& b) noexcept
{
    return a.kind == b.kind && a.module == b.module && a.bus == b.bus && a.bus2 == b.bus2 && a.outBus == b.outBus &&
           a.channels == b.channels && a.channels2 == b.channels2 && a.delayLine == b.delayLine &&
           a.delaySamples == b.delaySamples;
}

/** Whether a plan's steps equal another's, so that swapping them needs no fade. */
inline bool sameSteps (const RoutingPlan& a, const RoutingPlan& b) noexcept
{
    if (a.stepCount != b.stepCount)
        return false;
    for (int i = 0; i < a.stepCount; ++i)
        if (!sameWork (a.steps[(size_t)i], b.steps[(size_t)i]))
            return false;
    return true;
}
} // namespace nq::ampsim::routing
