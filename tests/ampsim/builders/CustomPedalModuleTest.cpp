/*
 * Runs the custom pedal module in a small host and checks its panel, its knobs, its latency and
 * the handover from one engine to the next. A new model gets a new engine, while the replaced one
 * is kept until the audio side has moved on and updateOnMessageThread destroys it. The tests
 * follow this through engine serial numbers and through DC levels that tell which engine plays.
 * The last test repeats the handover against a real audio thread.
 */
#include "../cab/ModuleTestHost.h"
#include "BuilderTestSupport.h"

#include "nq/ampsim/pedals/CircuitBuilders.h"
#include "nq/ampsim/pedals/CustomPedalModule.h"
#include "nq/test/AllocationCounter.h"

#include <gtest/gtest.h>

#include <thread>

namespace custompedalmoduletest
{
using namespace nq::ampsim;
using test::ModuleTestHost;

/** A pedal of one output level, with its level as knob when asked. */
PedalModel levelPedal (double levelDb, bool withKnob = false, int extraKnobs = 0)
{
    PedalModel model;
    model.name = "Level " + juce::String (levelDb);
    model.blocks = { { "output", { { "levelDb", levelDb } } } };
    // The knob spans -30 to 12 dB, and its default is the place of levelDb in that range: -9 dB
    // gives 21 / 42 = 0.5.
    if (withKnob)
        model.knobs.push_back ({ "Level", 0, "levelDb", -30.0, 12.0, false, (levelDb + 30.0) / 42.0 });
    for (int k = 0; k < extraKnobs; ++k)
        model.knobs.push_back ({ "Spare " + juce::String (k), 0, "colour", 0.0, 7.0, false, 0.0 });
    return model;
}

struct Host
{
    Host() : host (test::makeModules (std::make_unique<CustomPedalModule>())) {}
    CustomPedalModule& pedal() { return host.module<CustomPedalModule>(); }

    /** One block of DC through the pedal; the last output sample. */
    float dcThrough (int samples = 256, bool bypassed = false)
    {
        // The block only refers to this vector, so the pedal writes its output back into it.
        std::vector<float> x ((size_t)samples, 0.5f);
        float* channels[] = { x.data() };
        juce::dsp::AudioBlock<float> block (channels, 1, x.size());
        if (bypassed)
            pedal().processBypassed (block);
        else
            pedal().process (block);
        return x.back();
    }

    ModuleTestHost host;
};

// Flattens the panel to one string per title or control, for comparison with literals. The fields
// are joined by single spaces, so an empty one leaves a double or trailing space in the expected
// text.
juce::StringArray describeLines (CustomPedalModule& pedal)
{
    juce::StringArray lines;
    const auto panel = pedal.describe();
    lines.add ("title " + panel.title);
    for (const auto& section : panel.sections)
    {
        lines.add ("section " + section.title);
        for (const auto& control : section.controls)
            lines.add (juce::String ((int)control.kind) + " " + control.parameterId + " " + control.text + " " +
                       control.tooltip);
    }
    return lines;
}

TEST (CustomPedalModule, PanelShowsTheModelsKnobsAndTheRestUnassigned)
{
    EXPECT_EQ (CustomPedalModule::knobParameterId (0), "custom-pedal.knob1");
    EXPECT_EQ (CustomPedalModule::knobParameterId (5), "custom-pedal.knob6");

    CustomPedalModule fresh;
    EXPECT_EQ (fresh.getInfo().name, "Custom pedal");
    EXPECT_EQ (fresh.getModel().knobs.size(), 0u);
    auto lines = describeLines (fresh);
    juce::StringArray expected { "title Custom pedal", "section Controls",
                                 "3  Build a pedal in the Effect Builder; its controls appear here. ",
                                 "4 open-builder Effect Builder... ", "section Unassigned controls" };
    for (int k = 1; k <= 6; ++k)
        expected.add ("0 custom-pedal.knob" + juce::String (k) + "  Not used by this pedal");
    EXPECT_EQ (lines, expected);

    auto two = levelPedal (0.0, true, 1);
    // An empty model name makes the title fall back to the module's own name.
    two.name = {};
    fresh.setModel (two, false);
    lines = describeLines (fresh);
    EXPECT_EQ (lines[0], "title Custom pedal");
    EXPECT_EQ (lines[2], "0 custom-pedal.knob1 Level ");
    EXPECT_EQ (lines[3], "0 custom-pedal.knob2 Spare 0 ");
    EXPECT_EQ (lines[4], "4 open-builder Effect Builder... ");
    EXPECT_EQ (lines[5], "section Unassigned controls");
    // Title, section, two knobs, the builder button, the second section and four unassigned knobs
    // make ten.
    EXPECT_EQ (lines.size(), 10);

    // With six knobs in use nothing is left over, so the second section goes away.
    fresh.setModel (levelPedal (0.0, true, 5), false);
    lines = describeLines (fresh);
    EXPECT_EQ (lines[0], "title Level 0");
    EXPECT_FALSE (lines.contains ("section Unassigned controls"));
    EXPECT_EQ (fresh.describe().sections[0].controls.back().onClick, nullptr) << "the editor gives the click";
}

TEST (CustomPedalModule, KnobParametersDriveTheEngineAndDefaultsAreWritten)
{
    Host a, b;
    for (auto* host : { &a, &b })
    {
        host->pedal().prepare (48000.0, 256);
        host->pedal().setModel (levelPedal (0.0, true), false);
    }
    a.host.raw ("custom-pedal.knob1") = 7.5f; // position 0.75: 1.5 dB
    b.host.raw ("custom-pedal.knob1") = 5.0f; // position 0.5: -9 dB
    float levelA = 0, levelB = 0;
    for (int i = 0; i < 8; ++i)
    {
        levelA = a.dcThrough();
        levelB = b.dcThrough();
    }
    // The two settings are 10.5 dB apart, a ratio of about 3.35. Dividing the levels cancels
    // whatever gain both hosts share.
    EXPECT_NEAR (levelA / levelB, std::pow (10.0f, 10.5f / 20.0f), 1e-3f);

    Host written;
    // With true, the model's default is written to the parameter: -9 dB is position 0.5, which
    // reads 5 on the knob's scale of 0 to 10.
    written.pedal().setModel (levelPedal (-9.0, true), true);
    EXPECT_NEAR (written.host.parameter ("custom-pedal.knob1")
                     ->convertFrom0to1 (written.host.parameter ("custom-pedal.knob1")->getValue()),
                 10.0 * 21.0 / 42.0, 0.05);
    // The default of this model would be 36 / 42, about 0.86. With false the parameter keeps the
    // 0.5 written before.
    written.pedal().setModel (levelPedal (6.0, true), false);
    EXPECT_NEAR (written.host.parameter ("custom-pedal.knob1")->getValue(), 0.5f, 0.01f);
}

// Engines are numbered from 1 in the order they are made, and the callback records which were
// destroyed. Each step moves only the message side or only the audio side, so the list shows which
// of them a handover was waiting for.
TEST (CustomPedalModule, HandoverWaitsForTheAudioThreadToLeaveTheReplacedEngine)
{
    Host h;
    auto& pedal = h.pedal();
    std::vector<std::uint32_t> destroyed;
    pedal.onEngineDestroyed = [&] (std::uint32_t serial) { destroyed.push_back (serial); };
    pedal.prepare (48000.0, 256); // engine 1 plays the default pedal
    h.dcThrough();

    pedal.setModel (levelPedal (-6.0206), false); // engine 2 active at once, 1 retired
    pedal.setModel (levelPedal (-20.0), false); // engine 3 waits
    EXPECT_TRUE (destroyed.empty());
    pedal.updateOnMessageThread();
    EXPECT_TRUE (destroyed.empty()); // the audio thread has not run engine 2 yet

    for (int i = 0; i < 8; ++i)
        h.dcThrough();
    // A level of -6.0206 dB halves the 0.5 input.
    EXPECT_NEAR (h.dcThrough(), 0.25f, 1e-3f); // engine 2 plays
    pedal.updateOnMessageThread(); // 1 destroyed, 3 active, 2 retired
    EXPECT_EQ (destroyed, std::vector<std::uint32_t> { 1 });
    // A second update changes nothing, because no audio block has run since engine 3 became active
    // and engine 2 must stay.
    pedal.updateOnMessageThread();
    EXPECT_EQ (destroyed, std::vector<std::uint32_t> { 1 });
    for (int i = 0; i < 8; ++i)
        h.dcThrough();
    EXPECT_NEAR (h.dcThrough(), 0.05f, 1e-3f);
    pedal.updateOnMessageThread();
    EXPECT_EQ (destroyed, (std::vector<std::uint32_t> { 1, 2 }));

    // While bypassed the engine does not run, yet the handover completes.
    pedal.setModel (levelPedal (0.0), false); // 4 active, 3 retired
    EXPECT_NEAR (h.dcThrough (256, true), 0.5f, 1e-3f);
    pedal.updateOnMessageThread();
    EXPECT_EQ (destroyed, (std::vector<std::uint32_t> { 1, 2, 3 }));

    // A full host block: every oversampled sample passes through the pedal.
    pedal.setModel (levelPedal (-120.0), false);
    h.dcThrough();
    pedal.updateOnMessageThread();
    for (int i = 0; i < 4; ++i)
        h.dcThrough();
    // At -120 dB the input falls to about 5e-7, while a sample that missed the pedal would stay
    // near 0.5, far above the limit.
    std::vector<float> x (256, 0.5f);
    test::run (pedal, x);
    EXPECT_LT (*std::max_element (x.begin(), x.end()), 1e-4f);

    // The vector is declared after the host and so dies before it. Without this line, engines
    // destroyed along with the host could call back into a dead vector.
    pedal.onEngineDestroyed = nullptr;
}

TEST (CustomPedalModule, AnImpulseLandsAtTheReportedLatencyAndAudioCallsDoNotAllocate)
{
    Host h;
    auto& pedal = h.pedal();
    pedal.prepare (48000.0, 512);
    pedal.setModel (levelPedal (0.0), false);
    EXPECT_GT (pedal.getLatencySamples(), 0);
    // Both buffers exist before the counter starts, so their own allocations are not counted. The
    // impulse can be found only if the latency is shorter than these 512 samples.
    std::vector<float> x (512, 0.0f), y (512, 0.0f);
    x[0] = 1.0f;
    float* other[] = { y.data() };
    {
        nq::test::AllocationCounter counter;
        test::run (pedal, x);
        // An AudioBlock is a view without storage of its own, so making one here adds nothing to
        // the count.
        pedal.processBypassed (juce::dsp::AudioBlock<float> (other, 1, y.size()));
        pedal.reset();
        EXPECT_EQ (counter.count(), 0u);
    }
    // Magnitudes are compared, so a negative peak would be found as well.
    const auto peak =
        std::max_element (x.begin(), x.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
    EXPECT_EQ ((int)(peak - x.begin()), pedal.getLatencySamples());
}

TEST (CustomPedalModule, ThousandModelsWhileARealAudioThreadPlays)
{
    Host h;
    auto& pedal = h.pedal();
    pedal.prepare (48000.0, 64);
    std::atomic<bool> stop { false };
    std::atomic<bool> inCall { false };
    std::atomic<int> calls { 0 };
    std::atomic<int> unsafe { 0 };
    // A plain int will do only while the callback runs on the thread that reads it, which here is
    // the test's own.
    int destroyedCount = 0;
    pedal.onEngineDestroyed = [&] (std::uint32_t serial)
    {
        ++destroyedCount;
        // Counts an engine destroyed while the audio thread is inside process and reports that
        // same serial as in use.
        if (inCall.load() && pedal.getSerialInUse() == serial)
            ++unsafe;
    };
    std::thread audio (
        [&]
        {
            std::vector<float> x (64, 0.25f);
            float* channels[] = { x.data() };
            while (!stop.load())
            {
                inCall.store (true);
                pedal.process (juce::dsp::AudioBlock<float> (channels, 1, x.size()));
                inCall.store (false);
                calls.fetch_add (1);
            }
        });
    for (int i = 0; i < 1000; ++i)
    {
        // The loop does not wait for the audio thread, so models arrive both between and during
        // its calls.
        pedal.setModel (levelPedal (-(double)(i % 30)), false);
        pedal.updateOnMessageThread();
    }
    // Let the audio thread take the newest engine, then finish every handover.
    for (int round = 0; round < 1000000 && destroyedCount < 1000; ++round)
    {
        const int seen = calls.load();
        // One call may already be under way when the count is read. Two more finished calls mean
        // that at least one began afterwards and could see the newest engine.
        while (calls.load() < seen + 2)
            std::this_thread::yield();
        pedal.updateOnMessageThread();
    }
    stop.store (true);
    audio.join();
    // Cleared after the join and before the host goes, so the last engine is neither counted nor
    // reported to locals that no longer exist.
    pedal.onEngineDestroyed = nullptr;
    EXPECT_EQ (unsafe.load(), 0);
    // One engine from prepare and a thousand from setModel make 1001, and the last of them still
    // plays.
    EXPECT_EQ (destroyedCount, 1000); // every engine but the active one
}
} // namespace custompedalmoduletest
