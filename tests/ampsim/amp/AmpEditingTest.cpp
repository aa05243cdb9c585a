/*
 * Tests editing single circuit parts of an amp model, comparing the edits with the factory
 * circuit, and reading back what the circuit does. An edit names a part by a path such as
 * ch0.s0.ra; it changes the playing copy of the model while getModels() keeps the factory values,
 * and a serial rises with the change. AmpModuleProbe gives the tests that serial and the active
 * engine. The later tests send blocks through the amp and check the measurements, in one case from
 * a second thread while audio runs.
 */
#include "AmpModuleProbe.h"
#include "AmpTestHost.h"

#include "nq/ampsim/amp/AmpCircuitActivity.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <random>
#include <thread>

using nq::ampsim::activityLevel;
using nq::ampsim::AmpModel;
using nq::ampsim::AmpModule;
using nq::ampsim::AmpModuleProbe;
using nq::ampsim::test::AmpTestHost;
using nq::ampsim::test::modelIndexOf;
using nq::ampsim::powerStageDrive;
using nq::ampsim::test::processBlock;

TEST (AmpEditing, AnEditChangesThePlayingModelAndReturningToFactoryLeavesNoEdit)
{
    AmpTestHost host;
    auto& amp = host.amp();
    host.raw ("amp.model") = (float)modelIndexOf (amp, "nq-studio-clean-40");
    amp.prepare (48000.0, 128);
    const int m = amp.requestedModelIndex();
    const int serial = AmpModuleProbe (amp).circuitModels().getCompareSerial();

    // The path leads to channel 0, stage 0, plate resistor: the playing model goes from 100 kΩ to
    // 220 kΩ, the factory list stays at 100 kΩ.
    ASSERT_TRUE (amp.setCircuitValue ("ch0.s0.ra", 220000.0));
    EXPECT_TRUE (amp.hasCircuitEdits());
    EXPECT_EQ (amp.getPlayingModel (m).channels[0].stages[0].design.plateResistorOhms, 220000.0);
    EXPECT_EQ (amp.getModels()[(size_t)m].channels[0].stages[0].design.plateResistorOhms, 100000.0);
    EXPECT_GT (AmpModuleProbe (amp).circuitModels().getCompareSerial(), serial);

    // The upkeep hears the edit: a new engine replaces the old one.
    const int before = AmpModuleProbe (amp).engines().getActive()->id;
    amp.applyCircuitNow();
    EXPECT_GT (AmpModuleProbe (amp).engines().getActive()->id, before);
    EXPECT_TRUE (AmpModuleProbe (amp).engines().getActive()->key.playsEdits);

    const auto description = amp.describeCircuit();
    EXPECT_EQ (description.title, "NQ Studio Clean 40");
    EXPECT_EQ (description.subtitle, "Clean");
    const auto part = std::find_if (description.components.begin(), description.components.end(),
                                    [] (const auto& p) { return p.id == "ch0.s0.ra"; });
    ASSERT_NE (part, description.components.end());
    EXPECT_EQ (part->value, 220000.0);
    EXPECT_EQ (part->factoryValue, 100000.0);
    EXPECT_TRUE (part->changed);

    // Setting the factory value removes the stored edit instead of keeping one that equals it, so
    // the edit list ends up empty.
    ASSERT_TRUE (amp.setCircuitValue ("ch0.s0.ra", 100000.0));
    EXPECT_FALSE (amp.hasCircuitEdits());
    EXPECT_TRUE (amp.getCircuitEdits().isEmpty());
}

TEST (AmpEditing, RejectedValuesChangeNothing)
{
    AmpTestHost host;
    auto& amp = host.amp();
    // One valid edit goes in first, so the comparison below would also notice a rejected call that
    // dropped or replaced earlier edits.
    ASSERT_TRUE (amp.setCircuitValue ("ot.nfb", 3.0));
    const auto edits = amp.getCircuitEdits();

    struct Case
    {
        const char* part;
        double value;
        nq::core::ErrorCode code;
        const char* message;
    };
    // Each case fails for its own reason: 5 Ω lies below the 10 kΩ limit, NAN is no number at all,
    // and a stage 9 does not exist, which is notFound and not invalidRequest.
    for (const auto& c :
         { Case { "ch0.s0.ra", 5.0, nq::core::ErrorCode::invalidRequest, "Ra must be between 10 kΩ and 1 MΩ" },
           Case { "psu.sag", NAN, nq::core::ErrorCode::invalidRequest, "Not a number" },
           Case { "ch0.s9.ra", 1.0e5, nq::core::ErrorCode::notFound, "This circuit has no such part" } })
    {
        const auto result = amp.setCircuitValue (c.part, c.value);
        ASSERT_FALSE (result.has_value()) << c.part;
        EXPECT_EQ (result.error().code, c.code);
        EXPECT_EQ (result.error().message, c.message);
        EXPECT_EQ (amp.getCircuitEdits(), edits);
    }
}

TEST (AmpEditing, CompareAndChannelScopedEdits)
{
    AmpTestHost host;
    auto& amp = host.amp();
    const int studio = modelIndexOf (amp, "nq-studio-clean-40");
    host.raw ("amp.model") = (float)studio;
    amp.prepare (48000.0, 128);

    // A part of channel 1 on a one-channel model is stored but not applied; a shared part is applied.
    nq::ampsim::CircuitEdits edits;
    edits.set ("nq-studio-clean-40", "ch1.s0.ra", 47000.0);
    edits.set ("nq-studio-clean-40", "psu.sag", 0.5);
    amp.setCircuitEdits (edits);
    EXPECT_EQ (amp.getCircuitEdits(), edits);
    const auto& playing = amp.getPlayingModel (studio);
    EXPECT_EQ (playing.powerAmp.sagAmount, 0.5);
    EXPECT_EQ (playing.channels[0].stages[0].design.plateResistorOhms, 100000.0);

    const int serial = AmpModuleProbe (amp).circuitModels().getCompareSerial();
    amp.setCircuitEdits (edits);
    EXPECT_EQ (AmpModuleProbe (amp).circuitModels().getCompareSerial(), serial) << "equal edits change nothing";

    amp.setCircuitCompare (true);
    // The repeated call must be a no-op: two calls raise the serial by one.
    amp.setCircuitCompare (true);
    EXPECT_EQ (AmpModuleProbe (amp).circuitModels().getCompareSerial(), serial + 1);
    // While comparing, the playing model has the factory sag of 0.08 although the edit of 0.5
    // stays stored.
    EXPECT_EQ (amp.getPlayingModel (studio).powerAmp.sagAmount, 0.08);
    amp.applyCircuitNow();
    EXPECT_FALSE (AmpModuleProbe (amp).engines().getActive()->key.playsEdits);
    // Comparing still describes the edited circuit beside its factory values.
    const auto description = amp.describeCircuit();
    const auto sag = std::find_if (description.components.begin(), description.components.end(),
                                   [] (const auto& p) { return p.id == "psu.sag"; });
    ASSERT_NE (sag, description.components.end());
    EXPECT_EQ (sag->value, 0.5);
    EXPECT_EQ (sag->factoryValue, 0.08);
    amp.setCircuitCompare (false);
    EXPECT_EQ (AmpModuleProbe (amp).circuitModels().getCompareSerial(), serial + 2);

    // A new custom model drops only the custom slot's edits.
    edits.set ("custom", "psu.sag", 0.2);
    amp.setCircuitEdits (edits);
    AmpModel custom = amp.getModels().front();
    custom.name = "Built";
    amp.setCustomModel (custom);
    EXPECT_TRUE (amp.getCircuitEdits().forModel ("custom").empty());
    EXPECT_EQ (amp.getCircuitEdits().forModel ("nq-studio-clean-40").size(), 2u);
    EXPECT_EQ (amp.getModels().back().id, "custom");
    EXPECT_EQ (amp.getModels().back().name, "Built");
}

TEST (AmpEditing, OutputImpedanceFollowsFeedbackAndTheTubes)
{
    AmpTestHost host;
    auto& amp = host.amp();
    AmpModel model = amp.getModels().front();
    // With a ratio of 0 the amp works the value out itself; the result below is 3.0, not 0.
    model.outputImpedanceRatio = 0.0;
    model.powerAmp.feedbackDb = 0.0;
    // With -1 in every channel the power amp's own feedback counts, as the change to 6 dB further
    // down shows.
    for (auto& channel : model.channels)
        channel.feedbackDb = -1.0;
    amp.setCustomModel (model);
    host.raw ("amp.model") = (float)amp.getCustomModelIndex();
    EXPECT_DOUBLE_EQ (amp.getOutputImpedanceRatio(), 3.0);

    model.powerAmp.feedbackDb = 6.0;
    amp.setCustomModel (model);
    // 6 dB of feedback is a factor of 10^(6/20) = 1.995, so the ratio is 3 / (4 * 0.995 + 1) =
    // 0.602. The two bounds below check the formula itself against plain numbers.
    const double expected = 3.0 / (4.0 * (std::pow (10.0, 0.3) - 1.0) + 1.0);
    EXPECT_DOUBLE_EQ (amp.getOutputImpedanceRatio(), expected);
    EXPECT_GT (expected, 0.6);
    EXPECT_LT (expected, 0.61);
}

TEST (AmpEditing, ActivityReadsOneMeasuringWindowPerRead)
{
    AmpTestHost host;
    auto& amp = host.amp();
    host.raw ("amp.model") = (float)modelIndexOf (amp, "nq-studio-clean-40");
    amp.prepare (48000.0, 256);
    amp.setCircuitActivityEnabled (true);
    EXPECT_TRUE (amp.readCircuitActivity().sections.empty()) << "nothing measured yet";

    std::mt19937 random (3);
    std::uniform_real_distribution<float> sample (-0.5f, 0.5f);
    std::vector<float> block (256);
    for (auto& x : block)
        x = sample (random);
    processBlock (amp, block);

    const auto activity = amp.readCircuitActivity();
    for (const char* key :
         { "ch0.s0", "ch0.s1", "in", "ch0.tone", "ch0.gain", "master", "pi", "pa", "ot", "load", "psu" })
        EXPECT_EQ (activity.sections.count (key), 1u) << key;
    EXPECT_EQ (activity.sections.size(), 11u);
    // The gain control shows the same level as the stage ch0.s0, not one of its own.
    EXPECT_EQ (activity.sections.at ("ch0.gain"), activity.sections.at ("ch0.s0"));
    EXPECT_TRUE (amp.readCircuitActivity().sections.empty()) << "a read opens the next window";

    const auto diagnostics = amp.readDiagnostics();
    EXPECT_EQ (diagnostics.stageCount, 2);
    EXPECT_GT (diagnostics.samples, 0);
}

TEST (AmpEditing, AReaderOnAnotherThreadGetsWholeMeasuringWindowsOnly)
{
    AmpTestHost host;
    auto& amp = host.amp();
    host.raw ("amp.model") = (float)modelIndexOf (amp, "nq-studio-clean-40");
    amp.prepare (48000.0, 64);
    amp.setDiagnosticsEnabled (true);

    // One period per block: once settled, every block measures the same, so does every window of whole blocks.
    std::vector<float> tone (64);
    // One sine period fills the 64 samples, 750 Hz at 48 kHz, so blocks join without a jump.
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.4f * (float)std::sin (2.0 * std::numbers::pi * (double)i / 64.0);
    auto block = tone;
    // 3000 blocks are four seconds of audio, time for the slow parts of the circuit to settle; the
    // block is refilled each time because processing overwrites it.
    for (int b = 0; b < 3000; ++b)
    {
        block = tone;
        processBlock (amp, block);
    }
    // Clears what was gathered while settling, so that the reference holds exactly one block.
    amp.resetDiagnostics();
    block = tone;
    processBlock (amp, block);
    const auto one = amp.readDiagnostics();
    ASSERT_GT (one.samples, 0);
    ASSERT_GT (one.stageCount, 0);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio (
        [&]
        {
            std::vector<float> samples (64);
            while (!stop.load())
            {
                samples = tone;
                processBlock (amp, samples);
                ++blocks;
            }
        });
    // A relative comparison with a floor: for a reference near zero the allowed difference stays
    // 0.02 * 0.001 = 0.00002 instead of shrinking to nothing.
    const auto near = [] (float a, float b, float tolerance)
    { return std::abs (a - b) <= tolerance * std::max (std::abs (b), 1.0e-3f); };
    // Reads all through a few hundred blocks, so that many of them land while a block is merged.
    int seen = 0, torn = 0;
    for (int read = 0; blocks.load() < 400; ++read)
    {
        if (read % 4 == 0)
            amp.resetDiagnostics(); // the measuring window starts again, as the circuit view's reads do
        const auto d = amp.readDiagnostics();
        if (d.samples == 0)
            continue;
        ++seen;
        // A reading is whole if its sample count is a multiple of one block's and its levels match
        // the reference; a half-merged block should show in one or the other.
        bool whole = d.samples % one.samples == 0 && d.stageCount == one.stageCount;
        for (size_t k = 0; whole && k < (size_t)one.stageCount; ++k)
        {
            const auto &s = d.stages[k], &o = one.stages[k];
            whole = near (s.rmsOutput, o.rmsOutput, 0.02f) && near (s.peakOutput, o.peakOutput, 0.02f) &&
                    near (s.maxGridVolts, o.maxGridVolts, 0.02f) && near (s.minGridVolts, o.minGridVolts, 0.02f) &&
                    std::abs (s.gridConductionShare - o.gridConductionShare) <= 0.02f &&
                    std::abs (s.cutoffShare - o.cutoffShare) <= 0.02f;
        }
        torn += whole ? 0 : 1;
    }
    // The thread loops until it sees the flag, so the flag must be set before the join.
    stop.store (true);
    audio.join();
    // Without this the test would pass when no reading had any samples.
    EXPECT_GT (seen, 0);
    EXPECT_EQ (torn, 0) << "of " << seen << " readings";
}

TEST (AmpEditing, ActivityLevelsAndPowerDrive)
{
    struct Case
    {
        float peak;
        float level;
    };
    // The points lie on 0.2 + 0.4 * log10(peak), held between 0 and 1: a peak of 10 gives 0.6,
    // 1000 would give 1.4 and is held at 1, 0.3 would give -0.009 and is held at 0.
    for (const auto& c : { Case { 1.0f, 0.2f }, Case { 10.0f, 0.6f }, Case { 100.0f, 1.0f }, Case { 1000.0f, 1.0f },
                           Case { 0.3f, 0.0f }, Case { 0.0f, 0.0f } })
        EXPECT_NEAR (activityLevel (c.peak), c.level, 1e-6f) << c.peak;

    struct DriveCase
    {
        float peak;
        float drive;
    };
    // Drive starts at a peak of 0.75 and grows by 4 per unit: (0.875 - 0.75) * 4 = 0.5; 1.5 would
    // give 3 and is held at 1.
    for (const auto& c :
         { DriveCase { 0.875f, 0.5f }, DriveCase { 0.75f, 0.0f }, DriveCase { 0.2f, 0.0f }, DriveCase { 1.5f, 1.0f } })
        EXPECT_FLOAT_EQ (powerStageDrive (c.peak), c.drive) << c.peak;
}
