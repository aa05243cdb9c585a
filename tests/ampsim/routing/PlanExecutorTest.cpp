/*
 * Drives a PlanExecutor with hand-written routing plans and reads the result from the samples it
 * leaves in the buffer and from the call counters of the test devices. The usual order is prepare,
 * publish, process: publishing hands a plan over, and the next processed block takes it up. The
 * cases cover the fade between plans, bypass, the pause after long silence, delay steps, the
 * splitting of long blocks, the release of replaced plans and processing without allocation. A
 * Runner owns the devices and the executor together, because plans refer to devices by raw
 * pointer.
 */
#include "RigTestSupport.h"

#include "nq/ampsim/routing/PlanExecutor.h"
#include "nq/test/AllocationCounter.h"

#include <gtest/gtest.h>

using namespace nq::ampsim;
using namespace nq::ampsim::test;
using namespace nq::ampsim::routing;

namespace
{
/** Test devices and an executor; plans are written by hand so each case shows one rule of execution. */
struct Runner
{
    // The devices are declared before the executor, so they are destroyed after it: the plans it
    // holds carry raw pointers to them.
    std::unique_ptr<Module> input = makeTestModule ("input", 0), amp = makeTestModule ("amp", 0),
                            cab = makeTestModule ("cab", 0), effect = makeTestModule ("delay", 0),
                            output = makeTestModule ("output", 0), mixer = makeTestModule ("mix", 0);
    PlanExecutor executor;

    // The cast to a reference throws std::bad_cast for a device that is not a TestModule, so the
    // mixer, a TestMixer, cannot be read through this.
    TestModule& device (std::unique_ptr<Module>& m) { return dynamic_cast<TestModule&> (*m); }

    static PlanStep process (Module& module, std::uint8_t channels = 2, std::uint8_t bus = 0)
    {
        PlanStep step;
        step.kind = StepKind::process;
        step.module = &module;
        step.bus = bus;
        step.channels = channels;
        return step;
    }

    static std::unique_ptr<RoutingPlan> plan (std::initializer_list<PlanStep> steps,
                                              std::initializer_list<Module*> modules)
    {
        auto p = std::make_unique<RoutingPlan>();
        // The count doubles as the write index, so the steps keep the order of the list and the
        // count ends at its length.
        for (auto& step : steps)
            p->steps[(size_t)p->stepCount++] = step;
        for (auto* module : modules)
            p->modules[(size_t)p->moduleCount++] = module;
        return p;
    }

    /** input, amp, output: one step each. */
    std::unique_ptr<RoutingPlan> simplePlan()
    {
        return plan ({ process (*input, 1), process (*amp, 1), process (*output) },
                     { input.get(), amp.get(), output.get() });
    }
};

juce::AudioBuffer<float> constant (int numSamples, float value)
{
    // An AudioBuffer does not clear the memory it allocates, so both channels are filled in full,
    // even for a value of 0.
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, numSamples);
    return buffer;
}
} // namespace

TEST (PlanExecution, WithoutAPlanTheBufferPassesUnchanged)
{
    Runner r;
    r.executor.prepare (48000.0, 512);
    auto buffer = constant (512, 0.25f);
    r.executor.process (buffer);
    EXPECT_EQ (buffer.getSample (0, 0), 0.25f);
    EXPECT_EQ (buffer.getSample (1, 511), 0.25f);
}

TEST (PlanExecution, BeforePrepareOrWithOneChannelNothingRuns)
{
    Runner r;
    r.executor.publish (r.simplePlan());
    auto buffer = constant (64, 0.5f);
    r.executor.process (buffer);
    EXPECT_EQ (r.device (r.amp).processes, 0);

    // Plan and preparation are both in place from here on, so only the single channel can keep the
    // amp from running. The samples of the mono buffer are left unset, as only the call count is
    // read.
    r.executor.prepare (48000.0, 64);
    juce::AudioBuffer<float> mono (1, 64);
    r.executor.process (mono);
    EXPECT_EQ (r.device (r.amp).processes, 0);
}

TEST (PlanExecution, TheFirstPlanDoesNotFadeAndResetsOnlyEffects)
{
    Runner r;
    r.executor.prepare (48000.0, 256);
    r.executor.publish (
        Runner::plan ({ Runner::process (*r.input, 1), Runner::process (*r.amp, 1), Runner::process (*r.effect) },
                      { r.input.get(), r.amp.get(), r.effect.get() }));
    auto buffer = constant (256, 0.5f);
    r.executor.process (buffer);
    // A fade would start at gain 0, so an unchanged first sample shows that there was none.
    EXPECT_EQ (buffer.getSample (0, 0), 0.5f);
    EXPECT_EQ (r.device (r.effect).resets, 1);
    EXPECT_EQ (r.device (r.amp).resets, 0);
    EXPECT_EQ (r.device (r.input).resets, 0);

    // A later plan resets only the devices that enter the signal path.
    r.executor.publish (
        Runner::plan ({ Runner::process (*r.amp, 1), Runner::process (*r.cab), Runner::process (*r.effect) },
                      { r.amp.get(), r.cab.get(), r.effect.get() }));
    r.executor.process (buffer);
    // The cab is new to the path and gets its one reset. The effect was in the plan before, so its
    // count stays at the 1 it got from the first plan.
    EXPECT_EQ (r.device (r.cab).resets, 1);
    EXPECT_EQ (r.device (r.effect).resets, 1);
    EXPECT_EQ (r.device (r.amp).resets, 0);
}

TEST (PlanExecution, AChangedPlanFadesInOverTenMilliseconds)
{
    // Ten milliseconds are a hundredth of the rate: 441 samples at 44.1 kHz and 480 at 48 kHz.
    for (const auto& [rate, length] : { std::pair { 44100.0, 441 }, std::pair { 48000.0, 480 } })
    {
        Runner r;
        r.executor.prepare (rate, 256);
        r.executor.publish (r.simplePlan());
        auto first = constant (256, 1.0f);
        // This block takes up the first plan, which is exempt from fading; without it the next
        // plan would not be a change to a running one.
        r.executor.process (first);

        r.executor.publish (Runner::plan ({ Runner::process (*r.input, 1), Runner::process (*r.output) },
                                          { r.input.get(), r.output.get() }));
        // With 256 samples prepared, this buffer runs as four chunks and the fade ends inside the
        // second, so the ramp has to carry on across a chunk boundary.
        auto buffer = constant (1024, 1.0f);
        r.executor.process (buffer);
        EXPECT_EQ (buffer.getSample (0, 0), 0.0f) << rate;
        // On a constant input of 1 each sample shows the gain itself, which is n / length: sample
        // 100 reads about 0.227 at 44.1 kHz and 0.208 at 48 kHz. The last faded sample is one step
        // short of 1.
        EXPECT_NEAR (buffer.getSample (1, 100), 100.0f / (float)length, 1e-5f) << rate;
        EXPECT_NEAR (buffer.getSample (0, length - 1), 1.0f - 1.0f / (float)length, 1e-5f) << rate;
        EXPECT_EQ (buffer.getSample (0, length), 1.0f) << rate;
        EXPECT_EQ (buffer.getSample (1, 1023), 1.0f) << rate;
    }
}

TEST (PlanExecution, EqualStepsSwapWithoutFade)
{
    Runner r;
    r.executor.prepare (48000.0, 256);
    r.executor.publish (r.simplePlan());
    auto buffer = constant (256, 1.0f);
    r.executor.process (buffer);

    auto same = r.simplePlan();
    std::atomic<float> bypass { 0.0f };
    same->steps[1].bypass = { &bypass, 0.0f, 1.0f, 0.0f }; // only the bypass differs
    r.executor.publish (std::move (same));
    // The flag is read before a block has run; the first sample below then confirms it in the
    // audio, where a fade would give 0.
    EXPECT_FALSE (r.executor.getLivePlan()->fadeIn);
    buffer = constant (256, 1.0f);
    r.executor.process (buffer);
    EXPECT_EQ (buffer.getSample (0, 0), 1.0f);
}

TEST (PlanExecution, BypassAboveOneHalfRunsBypassedProcessing)
{
    Runner r;
    r.executor.prepare (48000.0, 64);
    std::atomic<float> bypass { 1.0f };
    auto p = r.simplePlan();
    p->steps[1].bypass = { &bypass, 0.0f, 1.0f, 0.0f };
    r.executor.publish (std::move (p));
    auto buffer = constant (64, 1.0f);
    r.executor.process (buffer);
    EXPECT_EQ (r.device (r.amp).bypassedBlocks, 1);
    EXPECT_EQ (r.device (r.amp).processes, 0);
    // Exactly one half is not above the limit, so the device processes normally again. The plan is
    // not published anew: the step points at the atomic, and the new value counts from the next
    // block.
    bypass = 0.5f;
    r.executor.process (buffer);
    EXPECT_EQ (r.device (r.amp).processes, 1);
}

TEST (PlanExecution, SilencePausesAfterTwoSecondsAndWakes)
{
    Runner r;
    r.executor.prepare (48000.0, 512);
    r.executor.publish (r.simplePlan());
    auto& amp = r.device (r.amp);
    auto silent = constant (512, 0.0f);

    // 188 blocks reach 96256 silent samples; the 189th is skipped.
    for (int block = 0; block < 188; ++block)
        r.executor.process (silent);
    // The hold of two seconds is 96000 samples. After 187 blocks only 95744 have passed, so block
    // 188 still runs, and the pause shows once a block has been skipped.
    EXPECT_EQ (amp.processes, 188);
    EXPECT_FALSE (r.executor.isPausedForSilence());
    r.executor.process (silent);
    EXPECT_EQ (amp.processes, 188);
    EXPECT_TRUE (r.executor.isPausedForSilence());

    auto one = constant (512, 0.0f);
    // One tiny sample, late in the block and on the right channel only, is enough to wake the rig,
    // so both channels have to be searched to their end.
    one.setSample (1, 300, 1.0e-9f);
    r.executor.process (one);
    EXPECT_EQ (amp.processes, 189);
    EXPECT_FALSE (r.executor.isPausedForSilence());

    // 200 blocks are 102400 samples, again more than the hold, which starts over after the wake.
    for (int block = 0; block < 200; ++block)
        r.executor.process (silent);
    ASSERT_TRUE (r.executor.isPausedForSilence());
    const auto before = amp.processes;
    r.executor.wake(); // a parameter moved
    r.executor.process (silent);
    EXPECT_EQ (amp.processes, before + 1);

    r.executor.setSilencePauseEnabled (false);
    for (int block = 0; block < 200; ++block)
        r.executor.process (silent);
    // One block ran after wake() and all 200 of the loop ran with the pause switched off.
    EXPECT_EQ (amp.processes, before + 201);
    EXPECT_FALSE (r.executor.isPausedForSilence());
}

TEST (PlanExecution, AReverbTailKeepsTheRigRunning)
{
    Runner r;
    r.executor.prepare (48000.0, 512);
    r.executor.publish (r.simplePlan());
    auto& amp = r.device (r.amp);
    // The tail loses 0.001 percent per sample. After 400 blocks, or 204800 samples, it is still
    // near 0.13, while the hold would have ended after 96000.
    float tail = 1.0f;
    amp.onProcess = [&tail] (juce::dsp::AudioBlock<float> block)
    {
        // Decays slowly, staying above the threshold for far longer than the hold.
        for (size_t i = 0; i < block.getNumSamples(); ++i, tail *= 0.99999f)
            block.setSample (0, (int)i, block.getSample (0, (int)i) + tail);
    };
    auto silent = constant (512, 0.0f);
    for (int block = 0; block < 400; ++block)
    {
        // Processing works in place, so the buffer still holds the amp's tail. Clearing it keeps
        // the input silent and leaves the output as the only sign of sound.
        silent.clear();
        r.executor.process (silent);
    }
    EXPECT_EQ (amp.processes, 400);
    EXPECT_FALSE (r.executor.isPausedForSilence());
}

TEST (PlanExecution, ADelayStepOf8191SamplesReturnsTheInputOf8191SamplesEarlier)
{
    Runner r;
    r.executor.prepare (48000.0, 512);
    PlanStep delay;
    delay.kind = StepKind::delay;
    delay.channels = 2;
    delay.delayLine = 5;
    delay.delaySamples = 8191;
    // A delay step names no device, so the module list stays empty.
    r.executor.publish (Runner::plan ({ delay }, {}));

    std::vector<float> left, right;
    // 20 blocks give 10240 samples, enough to reach the later echo at 4 + 8191 = 8195, and stay
    // well below the silence hold.
    for (int block = 0; block < 20; ++block)
    {
        auto buffer = constant (512, 0.0f);
        if (block == 0)
        {
            buffer.setSample (0, 3, 1.0f);
            buffer.setSample (1, 4, -1.0f);
        }
        r.executor.process (buffer);
        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
        right.insert (right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + 512);
    }
    EXPECT_EQ (left[3 + 8191], 1.0f);
    EXPECT_EQ (right[4 + 8191], -1.0f);
    // All samples but one must be exactly 0: neither the undelayed impulse nor a second echo may
    // come through.
    EXPECT_EQ (std::count (left.begin(), left.end(), 0.0f), (long)left.size() - 1);
    EXPECT_EQ (std::count (right.begin(), right.end(), 0.0f), (long)right.size() - 1);
}

TEST (PlanExecution, LongHostBlocksRunInPreparedChunks)
{
    Runner r;
    r.executor.prepare (48000.0, 512);
    r.executor.publish (r.simplePlan());
    auto& amp = r.device (r.amp);
    // TestModule records block sizes only while there is spare capacity, so without this the list
    // would stay empty.
    amp.blockSizes.reserve (8);
    auto buffer = constant (1500, 0.5f);
    r.executor.process (buffer);
    EXPECT_EQ (amp.blockSizes, (std::vector<int> { 512, 512, 476 }));
}

TEST (PlanExecution, RetiredPlansAreFreedOnlyAfterANewerOneWasAcknowledged)
{
    Runner r;
    r.executor.prepare (48000.0, 64);
    r.executor.publish (r.simplePlan());
    auto buffer = constant (64, 0.5f);
    r.executor.process (buffer);

    r.executor.publish (r.simplePlan());
    EXPECT_EQ (r.executor.getRetiredPlanCount(), 1u); // the audio thread may still hold version 1
    // No block has run since the second plan was published, so the first may still be in use and
    // has to stay.
    r.executor.freeAcknowledgedPlans();
    EXPECT_EQ (r.executor.getRetiredPlanCount(), 1u);

    // Taking up the second plan in this block is the acknowledgement that lets the first one go.
    r.executor.process (buffer);
    r.executor.freeAcknowledgedPlans();
    EXPECT_EQ (r.executor.getRetiredPlanCount(), 0u);

    r.executor.publish (r.simplePlan());
    r.executor.prepare (48000.0, 64); // the host stopped: everything retired goes
    EXPECT_EQ (r.executor.getRetiredPlanCount(), 0u);
}

TEST (PlanExecution, ProcessingAndPlanSwapsAllocateNothing)
{
    Runner r;
    r.executor.prepare (48000.0, 256);
    PlanStep copy, mix, fold, delay;
    // The steps form a parallel path: bus 3 gets a copy, runs through the effect and a delay of
    // 100 samples, and is then mixed with bus 0 and folded to mono. One plan thus covers five
    // kinds of step.
    copy.kind = StepKind::copyBus;
    copy.bus2 = 3;
    copy.channels = 2;
    delay.kind = StepKind::delay;
    delay.bus = 3;
    delay.channels = 2;
    delay.delayLine = 0;
    delay.delaySamples = 100;
    mix.kind = StepKind::mix;
    mix.module = r.mixer.get();
    mix.bus = 0;
    mix.bus2 = 3;
    mix.channels = 2;
    mix.channels2 = 2;
    fold.kind = StepKind::monoFold;
    fold.channels = 2;
    const auto makePlan = [&]
    {
        return Runner::plan ({ Runner::process (*r.input, 1), copy, Runner::process (*r.effect, 2, 3), delay, mix, fold,
                               Runner::process (*r.amp, 1) },
                             { r.input.get(), r.effect.get(), r.mixer.get(), r.amp.get() });
    };
    r.executor.publish (makePlan());
    auto buffer = constant (700, 0.25f);
    r.executor.process (buffer);

    for (int swap = 0; swap < 3; ++swap)
    {
        r.executor.publish (swap % 2 == 0 ? r.simplePlan() : makePlan());
        // The counter starts after publish, since building a plan allocates by design. The swaps
        // go simple, parallel, simple, so each differs from the plan before it, and four blocks of
        // 700 samples also cover the whole fade of 480.
        nq::test::AllocationCounter counter;
        for (int block = 0; block < 4; ++block)
            r.executor.process (buffer);
        EXPECT_EQ (counter.count(), 0u);
    }
}
