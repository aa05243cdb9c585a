// The circuit pedal as a rig module: parameters, faces, latency, hostile input, handovers, edits.
#include "PedalTestSupport.h"

#include "nq/test/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

using namespace nq::ampsim;
using namespace nq::ampsim::test;

TEST (CircuitPedalModule, BothCopiesHaveTheirModelKnobParametersFaceAndPanel)
{
    ModuleTestHost host (makeModules (std::make_unique<CircuitPedalModule> (CircuitPedalModule::overdriveSetup(), 0),
                                      std::make_unique<CircuitPedalModule> (CircuitPedalModule::overdriveSetup(), 1)));
    for (const juce::String id : { "overdrive", "overdrive2" })
    {
        auto* model = dynamic_cast<juce::AudioParameterChoice*> (host.parameter (id + ".model"));
        ASSERT_NE (model, nullptr) << id;
        EXPECT_EQ (model->choices[0], "Green Drive");
        EXPECT_EQ (model->getIndex(), 0);
        for (const juce::String knob : { "drive", "tone", "level" })
        {
            auto* p = dynamic_cast<juce::AudioParameterFloat*> (host.parameter (id + "." + knob));
            ASSERT_NE (p, nullptr) << knob;
            EXPECT_EQ (p->range.start, 0.0f);
            EXPECT_EQ (p->range.end, 10.0f);
            EXPECT_FLOAT_EQ (p->range.interval, 0.1f);
            EXPECT_EQ (p->get(), 5.0f);
        }
    }
    auto& pedal = host.module<CircuitPedalModule>();
    EXPECT_EQ (pedal.getModelParameterId(), "overdrive.model");
    EXPECT_EQ (host.module<CircuitPedalModule> (1).getModelParameterId(), "overdrive2.model");
    EXPECT_EQ (pedal.getFaceAssetId(), "pedal-face/green-drive");

    const auto panel = pedal.describe();
    ASSERT_EQ (panel.sections.size(), 1u);
    const auto& controls = panel.sections[0].controls;
    ASSERT_EQ (controls.size(), 4u);
    EXPECT_EQ (controls[0].parameterId, "overdrive.model");
    EXPECT_EQ (controls[1].parameterId, "overdrive.drive");
    EXPECT_EQ (controls[1].text, "Drive");
    EXPECT_EQ (controls[3].parameterId, "overdrive.level");
}

TEST (CircuitPedalModule, LatencyFollowsTheOversamplingAndABypassedImpulseArrivesThere)
{
    struct Row
    {
        int quality;
        bool offline;
        int latency;
    };
    // A drive oversamples by the quality, and from four times on its stages next to the host rate
    // are the narrow ones; the bucket-brigade pedals, which clip only in their bucket brigade, play
    // at the host rate whatever the quality.
    const std::vector<Row> byQuality { { 1, false, 30 }, { 2, false, 78 }, { 1, true, 81 }, { 1, false, 30 } };
    const std::vector<Row> atHostRate { { 1, false, 0 }, { 2, false, 0 }, { 1, true, 0 }, { 0, false, 0 } };
    const std::pair<CircuitPedalModule::Setup (*)(), const std::vector<Row>*> pedals[] = {
        { &CircuitPedalModule::overdriveSetup, &byQuality },
        { &CircuitPedalModule::vintageChorusSetup, &atHostRate },
        { &CircuitPedalModule::vintageFlangerSetup, &atHostRate },
        { &CircuitPedalModule::vintageDelaySetup, &atHostRate },
    };
    for (const auto& [setup, rows] : pedals)
        for (const auto& row : *rows)
        {
            PedalHost host (setup());
            auto& pedal = host.pedal();
            host.tree().raw ("amp.quality").store (static_cast<float> (row.quality));
            pedal.setNonRealtime (row.offline);
            host.settle();
            const auto where = pedal.getInfo().id + " " + juce::String (row.quality) + (row.offline ? " offline" : "");
            EXPECT_EQ (pedal.getLatencySamples(), row.latency) << where;

            std::vector<float> impulse (1024, 0.0f);
            impulse[0] = 1.0f;
            float* channels[] = { impulse.data() };
            pedal.processBypassed (juce::dsp::AudioBlock<float> (channels, 1, 512));
            channels[0] = impulse.data() + 512;
            pedal.processBypassed (juce::dsp::AudioBlock<float> (channels, 1, 512));
            const auto peak = std::max_element (impulse.begin(), impulse.end(),
                                                [] (float a, float b) { return std::abs (a) < std::abs (b); });
            EXPECT_EQ (peak - impulse.begin(), row.latency) << where;
        }
}

TEST (CircuitPedalModule, OnlyRecordsThatClipInTheirBucketBrigadeAloneSkipTheOversampling)
{
    for (auto* setup :
         { &CircuitPedalModule::overdriveSetup, &CircuitPedalModule::distortionSetup, &CircuitPedalModule::fuzzSetup,
           &CircuitPedalModule::muffSetup, &CircuitPedalModule::vintagePhaserSetup, &CircuitPedalModule::tremoloSetup,
           &CircuitPedalModule::vintageCompSetup, &CircuitPedalModule::vintageChorusSetup,
           &CircuitPedalModule::vintageFlangerSetup, &CircuitPedalModule::vintageDelaySetup,
           &CircuitPedalModule::vintageOctaveSetup, &CircuitPedalModule::vintageVibeSetup })
    {
        const auto family = setup();
        const bool bucketBrigade =
            family.kind == "vintage-chorus" || family.kind == "vintage-flanger" || family.kind == "vintage-delay";
        for (const auto& id : family.records)
        {
            const auto record = bundledCircuitPedal (id);
            ASSERT_TRUE (record.has_value()) << id;
            EXPECT_EQ (clipsOnlyInTheBucketBrigade (*record), bucketBrigade) << id;
        }
    }

    // A diode anywhere on the signal's way brings the quality's oversampling back.
    auto delay = *bundledCircuitPedal ("vintage-delay");
    auto clipped = delay;
    clipped.delay.post.elements.push_back ({ nq::dsp::circuit::diode, 3, 0 });
    EXPECT_FALSE (clipsOnlyInTheBucketBrigade (clipped));
    EXPECT_EQ (CircuitPedalModule::oversamplingFor (clipped, 1, 48000.0), 2);

    // The record's minimum inner rate still raises the factor, as for any record (quality 0 never).
    delay.minimumInnerRate = 96000.0;
    struct Row
    {
        int quality;
        double rate;
        int factor;
    };
    for (const auto& row : { Row { 1, 48000.0, 2 }, Row { 3, 48000.0, 2 }, Row { 1, 44100.0, 4 }, Row { 1, 96000.0, 1 },
                             Row { 0, 48000.0, 1 } })
        EXPECT_EQ (CircuitPedalModule::oversamplingFor (delay, row.quality, row.rate), row.factor)
            << row.quality << " " << row.rate;
    delay.minimumInnerRate = 0.0;
    EXPECT_EQ (CircuitPedalModule::oversamplingFor (delay, 3, 44100.0), 1);
    const auto drive = *bundledCircuitPedal ("green-drive");
    EXPECT_EQ (CircuitPedalModule::oversamplingFor (drive, 1, 48000.0), 2);
    EXPECT_EQ (CircuitPedalModule::oversamplingFor (drive, 3, 48000.0), 8);
}

TEST (CircuitPedalModule, HostileInputGivesFiniteOutputAndTheToneComesBack)
{
    for (const float bad :
         { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f, -1e30f })
    {
        PedalHost host (CircuitPedalModule::overdriveSetup());
        auto signal = sine (0.3, 440.0, 0.1);
        for (std::size_t i = 4800; i < 4800 + 64; ++i)
            signal[i] = bad;
        const auto out = host.process (signal);
        for (const float y : out)
            ASSERT_TRUE (std::isfinite (y)) << bad;
        // 50 ms after the burst the tone is there as before it.
        const double before = rms (out, 2400, 4800), after = rms (out, 4800 + 64 + 2400, 4800 + 64 + 4800);
        EXPECT_NEAR (after / before, 1.0, 0.1) << bad;
    }
    PedalHost host (CircuitPedalModule::overdriveSetup());
    host.setAllKnobs (10.0f);
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    float peak = 0.0f;
    for (int second = 0; second < 10; ++second)
    {
        std::vector<float> block (48000);
        for (auto& x : block)
            x = noise (random);
        for (const float y : host.process (block))
        {
            ASSERT_TRUE (std::isfinite (y));
            peak = std::max (peak, std::abs (y));
        }
    }
    EXPECT_LT (peak, 10.0f);
}

TEST (CircuitPedalModule, AudioCallsKnobMovesAndHandoversAllocateNothing)
{
    // Each way a circuit is solved: a drive's lone junction in one pass (green-drive, and beside two
    // op-amps in their mixed forms: gold-drive), an LFO's comparator at its rail and the photocells folded into the
    // linear model (tremolo, vintage-vibe), OTAs beside linear op-amps (phase-stone), and a record whose
    // circuit runs below the oversampled rate, its latency made up by a delay (vintage-comp); small
    // linear circuits in one pass beside an LFO (vintage-delay), an octave's divider loop with
    // its two-unknown detector (brown-octave), transistors alone in one pass (round-fuzz, and a lone
    // one in its own: treble-booster), and an op-amp clipping through the form of its output stage and
    // its full model (opamp-distortion).
    struct Case
    {
        CircuitPedalModule::Setup (*setup)();
        int model;
    };
    for (const auto& c :
         { Case { &CircuitPedalModule::overdriveSetup, 0 }, Case { &CircuitPedalModule::overdriveSetup, 2 },
           Case { &CircuitPedalModule::tremoloSetup, 0 }, Case { &CircuitPedalModule::vintageVibeSetup, 0 },
           Case { &CircuitPedalModule::vintagePhaserSetup, 1 }, Case { &CircuitPedalModule::vintageCompSetup, 0 },
           Case { &CircuitPedalModule::vintageDelaySetup, 0 }, Case { &CircuitPedalModule::vintageOctaveSetup, 1 },
           Case { &CircuitPedalModule::fuzzSetup, 0 }, Case { &CircuitPedalModule::fuzzSetup, 2 },
           Case { &CircuitPedalModule::distortionSetup, 0 } })
    {
        PedalHost host (c.setup(), 48000.0, c.model);
        auto& pedal = host.pedal();
        SCOPED_TRACE (pedal.getSetup().records[(std::size_t)c.model]);
        auto signal = sine (256.0 / 48000.0, 440.0, 0.3);
        float* channels[] = { signal.data() };
        const juce::dsp::AudioBlock<float> block (channels, 1, signal.size());
        // The knobs' values, looked up before the count (a lookup by name builds its id).
        std::vector<std::atomic<float>*> knobs;
        for (int k = 0; k < static_cast<int> (pedal.getSetup().knobs.size()); ++k)
            knobs.push_back (&host.tree().raw (pedal.getKnobParameterId (k)));
        for (int round = 0; round < 4; ++round)
        {
            // A new engine for the audio thread to take over, built outside the count.
            host.tree().raw ("amp.quality").store (round % 2 == 0 ? 2.0f : 1.0f);
            pedal.updateOnMessageThread();
            ASSERT_TRUE (pedal.getHandover().hasRetired());
            nq::test::AllocationCounter counter;
            // A third of a second, every knob sweeping end to end: the LFOs run through their snaps,
            // from their first turn on out of their cycle tables, and the op-amps in and out of their forms.
            for (int i = 0; i < 64; ++i)
            {
                for (std::size_t k = 0; k < knobs.size(); ++k)
                    knobs[k]->store (static_cast<float> ((i + 3 * (int)k) % 11));
                pedal.process (block);
            }
            pedal.processBypassed (block);
            pedal.process (block);
            EXPECT_EQ (counter.count(), 0u) << round;
        }
    }
}

TEST (CircuitPedalModule, ThousandChangesAgainstAnAudioThreadFreeNoEngineInReach)
{
    PedalHost host (CircuitPedalModule::overdriveSetup());
    auto& pedal = host.pedal();
    std::atomic<int> freedInReach { 0 }, freed { 0 };
    pedal.getHandover().onFree = [&] (const CircuitPedalEngine& engine)
    {
        ++freed;
        if (pedal.getHandover().isInReach (&engine))
            ++freedInReach;
    };
    std::atomic<bool> running { true };
    std::thread audio (
        [&]
        {
            std::vector<float> buffer (64, 0.01f);
            float* channels[] = { buffer.data() };
            while (running.load())
                pedal.process (juce::dsp::AudioBlock<float> (channels, 1, buffer.size()));
        });
    int changes = 0;
    for (long i = 0; changes < 1000 && i < 500'000'000L; ++i)
    {
        if (!pedal.getHandover().hasRetired())
        {
            host.tree().raw ("amp.quality").store (changes % 2 == 0 ? 0.0f : 1.0f);
            ++changes;
        }
        pedal.updateOnMessageThread();
        std::this_thread::yield();
    }
    running = false;
    audio.join();
    EXPECT_EQ (changes, 1000);
    EXPECT_GT (freed.load(), 900);
    EXPECT_EQ (freedInReach.load(), 0);
}

TEST (CircuitPedalModule, EditsPlayUnderTheRecordIdAndCompareFallsBackToTheFactory)
{
    PedalHost host (CircuitPedalModule::overdriveSetup());
    auto& pedal = host.pedal();
    const auto* factoryEngine = pedal.getCurrentEngine();
    ASSERT_NE (factoryEngine, nullptr);
    EXPECT_TRUE (factoryEngine->key.factory);

    struct Refused
    {
        const char* id;
        double value;
        nq::core::ErrorCode code;
    };
    for (const auto& r : { Refused { "e7", 1.0, nq::core::ErrorCode::notFound }, // the op-amp: not a value part
                           Refused { "x3", 1.0, nq::core::ErrorCode::notFound },
                           Refused { "e2", std::nan (""), nq::core::ErrorCode::invalidRequest },
                           Refused { "e2", 1e9, nq::core::ErrorCode::invalidRequest } })
    {
        const auto result = pedal.setCircuitValue (r.id, r.value);
        ASSERT_FALSE (result.has_value()) << r.id;
        EXPECT_EQ (result.error().code, r.code) << r.id;
    }
    EXPECT_EQ (pedal.setCircuitValue ("e2", 1e9).error().message, "R1 must be between 200 Ω and 500 kΩ");
    EXPECT_FALSE (pedal.hasCircuitEdits());

    // A smaller gain resistor: more drive, louder and dirtier.
    const auto before = host.process (sine (0.3, 440.0, 0.05));
    ASSERT_TRUE (pedal.setCircuitValue ("e13", 1000.0).has_value());
    host.settle();
    EXPECT_TRUE (pedal.hasCircuitEdits());
    EXPECT_TRUE (pedal.getCircuitEdits().has ("green-drive", "e13"));
    EXPECT_FALSE (pedal.getCurrentEngine()->key.factory);
    const auto edited = host.process (sine (0.3, 440.0, 0.05));
    EXPECT_GT (harmonicDistortion (edited, 440.0, 0.1), 1.2 * harmonicDistortion (before, 440.0, 0.1));

    pedal.setCircuitCompare (true);
    host.settle();
    EXPECT_TRUE (pedal.getCurrentEngine()->key.factory);
    EXPECT_TRUE (pedal.hasCircuitEdits());
    pedal.setCircuitCompare (false);
    host.settle();
    EXPECT_FALSE (pedal.getCurrentEngine()->key.factory);

    const auto description = pedal.describeCircuit();
    EXPECT_EQ (description.title, "Green Drive");
    const auto part = std::find_if (description.components.begin(), description.components.end(),
                                    [] (const auto& p) { return p.id == "e13"; });
    ASSERT_NE (part, description.components.end());
    EXPECT_EQ (part->name, "R5");
    EXPECT_TRUE (part->changed);
    EXPECT_EQ (part->value, 1000.0);
    EXPECT_EQ (part->factoryValue, 4700.0);

    pedal.resetCircuit();
    host.settle();
    EXPECT_FALSE (pedal.hasCircuitEdits());
    EXPECT_TRUE (pedal.getCurrentEngine()->key.factory);
}

TEST (CircuitPedalModule, ActivityIsKeyedBySectionAndItsDriveRisesWithTheInput)
{
    // A drive's lone junction, and transistors solved over their ports.
    for (auto setup : { CircuitPedalModule::overdriveSetup(), CircuitPedalModule::muffSetup() })
    {
        const auto name = setup.name;
        PedalHost host (std::move (setup));
        auto& pedal = host.pedal();
        EXPECT_TRUE (pedal.readCircuitActivity().sections.empty()) << "off until the views ask";
        pedal.setCircuitActivityEnabled (true);
        pedal.readCircuitActivity();
        float drives[2];
        int i = 0;
        for (const double level : { 0.005, 4.0 })
        {
            host.process (sine (0.2, 440.0, level));
            const auto activity = pedal.readCircuitActivity();
            ASSERT_EQ (activity.sections.count ("stage0"), 1u) << name;
            drives[i++] = activity.sections.at ("stage0").drive;
        }
        EXPECT_LT (drives[0], 0.05f) << name;
        EXPECT_GT (drives[1], 0.3f) << name;
    }
}
