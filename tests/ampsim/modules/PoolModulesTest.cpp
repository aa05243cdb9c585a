/*
 * Builds the rig's modules through the factory, the pool builder or their own constructors, and
 * checks their identities, stored values and sound. The table at the top lists the expected pool;
 * the factory test walks through it and the circuit pedal test indexes into it, so its row order
 * counts. The audio tests share one path: host a module, prepare it, write raw parameter values,
 * run a signal through it in place and measure the stretch of the result that matters. Several of
 * them play one module repeatedly, so a later step starts from the state the earlier one left.
 */
#include "../cab/ModuleTestHost.h"

#include "nq/ampsim/ModuleFactory.h"
#include "nq/ampsim/chain/ModulePool.h"
#include "nq/ampsim/routing/RoutingNodes.h"
#include "nq/ampsim/pedals/CircuitPedalModule.h"
#include "nq/ampsim/pedals/CustomPedalModule.h"
#include "nq/ampsim/pedals/DelayModule.h"
#include "nq/ampsim/pedals/GraphicEqModule.h"
#include "nq/ampsim/pedals/NoiseGateModule.h"
#include "nq/ampsim/pedals/ReverbModule.h"
#include "nq/test/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <tuple>

using namespace nq::ampsim;
using namespace nq::ampsim::test;

namespace
{
using Type = ModuleInfo::Type;

// What getInfo has to report for one module. Further copies carry a number in the id and a letter
// in the name: "gate2" is "Gate B".
struct PoolRow
{
    const char* id;
    const char* name;
    Type type;
    bool stereo;
};

// The rig's pool in its order, as the chain asks for it.
const PoolRow pool[] {
    { "input", "Input", Type::input, false },
    { "gate", "Gate", Type::effect, false },
    { "compressor", "Compressor", Type::effect, false },
    { "wah", "Wah", Type::effect, false },
    { "overdrive", "Overdrive", Type::effect, false },
    { "distortion", "Distortion", Type::effect, false },
    { "fuzz", "Fuzz", Type::effect, false },
    { "muff", "Sustain Fuzz", Type::effect, false },
    { "vintage-phaser", "Vintage Phaser", Type::effect, false },
    { "tremolo", "Tremolo", Type::effect, false },
    { "vintage-comp", "Vintage Comp", Type::effect, false },
    { "vintage-chorus", "Vintage Chorus", Type::effect, false },
    { "vintage-flanger", "Vintage Flanger", Type::effect, false },
    { "vintage-delay", "Vintage Delay", Type::effect, false },
    { "vintage-octave", "Vintage Octave", Type::effect, false },
    { "vintage-vibe", "Vintage Vibe", Type::effect, false },
    { "eq", "EQ", Type::effect, true },
    { "custom-pedal", "Custom pedal", Type::effect, false },
    { "chorus", "Chorus", Type::effect, true },
    { "phaser", "Phaser", Type::effect, true },
    { "delay", "Delay", Type::effect, true },
    { "reverb", "Reverb", Type::effect, true },
    { "amp", "Amp", Type::amp, false },
    { "cab", "Cab", Type::cab, false },
    { "output", "Output", Type::output, false },
    { "gate2", "Gate B", Type::effect, false },
    { "compressor2", "Compressor B", Type::effect, false },
    { "wah2", "Wah B", Type::effect, false },
    { "overdrive2", "Overdrive B", Type::effect, false },
    { "distortion2", "Distortion B", Type::effect, false },
    { "fuzz2", "Fuzz B", Type::effect, false },
    { "muff2", "Sustain Fuzz B", Type::effect, false },
    { "vintage-phaser2", "Vintage Phaser B", Type::effect, false },
    { "tremolo2", "Tremolo B", Type::effect, false },
    { "vintage-comp2", "Vintage Comp B", Type::effect, false },
    { "vintage-chorus2", "Vintage Chorus B", Type::effect, false },
    { "vintage-flanger2", "Vintage Flanger B", Type::effect, false },
    { "vintage-delay2", "Vintage Delay B", Type::effect, false },
    { "vintage-octave2", "Vintage Octave B", Type::effect, false },
    { "vintage-vibe2", "Vintage Vibe B", Type::effect, false },
    { "eq2", "EQ B", Type::effect, true },
    { "chorus2", "Chorus B", Type::effect, true },
    { "phaser2", "Phaser B", Type::effect, true },
    { "delay2", "Delay B", Type::effect, true },
    { "reverb2", "Reverb B", Type::effect, true },
    { "amp2", "Amp B", Type::amp, false },
    { "cab2", "Cab B", Type::cab, false },
    { "mix", "Mixer", Type::routing, true },
    { "mix2", "Mixer B", Type::routing, true },
    { "mix3", "Mixer C", Type::routing, true },
    { "pan", "Pan", Type::routing, true },
    { "pan2", "Pan B", Type::routing, true },
    { "pan3", "Pan C", Type::routing, true },
    { "pan4", "Pan D", Type::routing, true },
};

// The phase comes from the sample index in double precision, not from a running sum, so long
// signals don't drift. Sample 0 is 0.
std::vector<float> tone (size_t length, float hz, float amplitude, double rate = 48000.0)
{
    std::vector<float> v (length);
    for (size_t i = 0; i < length; ++i)
        v[i] = amplitude * (float)std::sin (2.0 * std::numbers::pi * hz * (double)i / rate);
    return v;
}

// An empty range gives 0, which would satisfy a "less than" check, so the caller has to pass a
// range that holds samples.
float peakOf (const std::vector<float>& v, size_t from = 0)
{
    float peak = 0.0f;
    for (size_t i = from; i < v.size(); ++i)
        peak = std::max (peak, std::abs (v[i]));
    return peak;
}

// Needs from to be below v.size(): at the size itself it would divide 0 by 0. The sum is kept in
// double so that thousands of small squares don't lose precision.
float rmsOf (const std::vector<float>& v, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < v.size(); ++i)
        sum += (double)v[i] * v[i];
    return (float)std::sqrt (sum / (double)(v.size() - from));
}

/** Sets a parameter through its normalised value, as a preset does, and reads the plain value back. */
float storeAndRead (ModuleTestHost& host, const juce::String& id, float value)
{
    auto* parameter = host.parameter (id);
    // NaN is near no number, so an unknown id shows up as a failed EXPECT_NEAR instead of a null
    // dereference.
    if (parameter == nullptr)
        return std::nanf ("");
    // The value goes through the parameter's range on its way to 0..1, so one that lies outside
    // the range or between its steps reads back changed.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    return host.raw (id).load();
}
} // namespace

TEST (PoolModules, FactoryBuildsTheWholePoolWithItsIdentities)
{
    // The loop below checks just the rows that exist, so the count is what notices a row that was
    // dropped.
    ASSERT_EQ (std::size (pool), 54u);
    std::set<juce::String> ids;
    for (const auto& row : pool)
    {
        SCOPED_TRACE (row.id);
        const auto module = createModule (row.id);
        ASSERT_NE (module, nullptr);
        const auto& info = module->getInfo();
        EXPECT_EQ (info.id, row.id);
        EXPECT_EQ (info.name, row.name);
        EXPECT_EQ (info.type, row.type);
        EXPECT_EQ (info.stereo, row.stereo);
        // insert returns false in second when the id is already in the set, which catches two
        // modules with the same id.
        EXPECT_TRUE (ids.insert (info.id).second);
    }
    // The index starts at 0 while the number in the id starts at 2: "delay2" has index 1 and
    // "pan4" has index 3.
    EXPECT_EQ (createModule ("delay2")->getInfo().index, 1);
    EXPECT_EQ (createModule ("pan4")->getInfo().index, 3);
    EXPECT_EQ (bypassParameter (createModule ("delay2")->getInfo())->getName (100), "Delay B bypass");
}

TEST (PoolModules, TheChainsPoolOrderIsMadeWholeAndItsMixersAndPansAreWhatThePlanCalls)
{
    // The pool builder settles the order and asks this callback for a module by kind and copy
    // index.
    const auto modules =
        buildModulePool ([] (const juce::String& kind, int index) { return createModule (kind, index); });
    // Asserted, because the loop uses one index for both lists.
    ASSERT_EQ (modules.size(), rigPoolOrder().size());
    for (size_t i = 0; i < modules.size(); ++i)
    {
        const auto& entry = rigPoolOrder()[i];
        const auto& info = modules[i]->getInfo();
        SCOPED_TRACE (info.id);
        EXPECT_EQ (info.index, entry.index);
        // The kind carries no copy number: "mix2" is kind "mix" with index 1, so the two
        // comparisons below hold for each copy.
        const auto kind = juce::String (entry.kind);
        // Checked in both directions: a "mix" must offer the mixing interface, and a module of
        // another kind must not.
        EXPECT_EQ (dynamic_cast<routing::MixingModule*> (modules[i].get()) != nullptr, kind == "mix");
        EXPECT_EQ (dynamic_cast<routing::PanningModule*> (modules[i].get()) != nullptr, kind == "pan");
    }
}

TEST (PoolModules, FactoryRefusesIdsOutsideThePool)
{
    // The first copy has no number, so "gate1" is refused, and the number must be written plainly,
    // which rules out "gate02" and "gate2x". "gate3", "mix4" and "pan5" lie one past the last
    // copy, and the input, output and custom pedal exist once. Case counts too, as "Gate" shows.
    for (const char* id : { "", "gate3", "gate1", "gate02", "gate2x", "mix4", "pan5", "input2", "custom-pedal2",
                            "output2", "phaser-vintage", "vintage", "amp 2", "Gate" })
        EXPECT_EQ (createModule (id), nullptr) << id;

    // By kind and copy index, as the chain's pool order names them.
    const std::tuple<const char*, int, const char*> kinds[] {
        { "gate", 1, "gate2" },   { "mix", 2, "mix3" },
        { "pan", 3, "pan4" },     { "custom-pedal", 0, "custom-pedal" },
        { "input", 0, "input" },  { "vintage-vibe", 1, "vintage-vibe2" },
        { "gate", 2, nullptr },   { "custom-pedal", 1, nullptr },
        { "output", 1, nullptr }, { "mix", -1, nullptr },
        { "gate2", 0, nullptr }
    };
    for (const auto& [kind, index, id] : kinds)
    {
        const auto module = createModule (juce::String (kind), index);
        // A refused module and a null id both turn into an empty juce::String, so one comparison
        // serves both outcomes.
        EXPECT_EQ (module != nullptr ? module->getInfo().id : juce::String(), juce::String (id))
            << kind << " " << index;
    }
}

TEST (PoolModules, CircuitPedalsPassAudioAndKeepTheirEdits)
{
    using Setup = CircuitPedalModule::Setup;
    // The order has to follow the pool table, where rows 4 to 15 are these twelve pedals.
    Setup (*const setups[])() { &CircuitPedalModule::overdriveSetup,      &CircuitPedalModule::distortionSetup,
                                &CircuitPedalModule::fuzzSetup,           &CircuitPedalModule::muffSetup,
                                &CircuitPedalModule::vintagePhaserSetup,  &CircuitPedalModule::tremoloSetup,
                                &CircuitPedalModule::vintageCompSetup,    &CircuitPedalModule::vintageChorusSetup,
                                &CircuitPedalModule::vintageFlangerSetup, &CircuitPedalModule::vintageDelaySetup,
                                &CircuitPedalModule::vintageOctaveSetup,  &CircuitPedalModule::vintageVibeSetup };
    for (size_t i = 0; i < std::size (setups); ++i)
    {
        CircuitPedalModule second (setups[i](), 1);
        // From pool[4], "overdrive2", at i = 0 to pool[15], "vintage-vibe2", at i = 11. Index 1 in
        // the constructor is what adds the 2.
        EXPECT_EQ (second.getInfo().id, juce::String (pool[4 + i].id) + "2");
        EXPECT_EQ (second.getModelParameterId(), juce::String (pool[4 + i].id) + "2.model");
    }

    {
        // A family with records: its model and knobs, the face and latency of its first record,
        // a circuit that changes the sound, edits under the record's id.
        ModuleTestHost host (makeModules (std::make_unique<CircuitPedalModule> (CircuitPedalModule::fuzzSetup(), 0)));
        auto& pedal = host.module<CircuitPedalModule>();
        EXPECT_NE (host.parameter (pedal.getModelParameterId()), nullptr);
        // One of the five is the host's own, the rig's quality choice; the other four come from
        // the pedal.
        EXPECT_EQ (host.getParameters().size(), 5);
        EXPECT_EQ (pedal.getFaceAssetId(), "pedal-face/round-fuzz");
        pedal.prepare (48000.0, 256);
        // 30 samples are 0.625 ms at 48 kHz.
        EXPECT_EQ (pedal.getLatencySamples(), 30);
        EXPECT_FALSE (pedal.describeCircuit().components.empty());
        auto block = tone (256, 200.0f, 0.5f);
        // run overwrites the block, so the comparison needs a copy of the input.
        const auto input = block;
        run (pedal, block);
        EXPECT_NE (block, input);
        CircuitEdits edits;
        edits.set ("round-fuzz", "e3", 470.0);
        pedal.setCircuitEdits (edits);
        EXPECT_TRUE (pedal.hasCircuitEdits());
        EXPECT_EQ (pedal.getCircuitEdits(), edits);
    }

    // A family without records: no model to choose, so no parameters; it passes its input and
    // keeps edits as given for the state.
    auto withoutRecords = CircuitPedalModule::tremoloSetup();
    // Cleared before the pedal is built from this setup. The rest of the setup stays as the
    // tremolo has it.
    withoutRecords.records.clear();
    ModuleTestHost host (makeModules (std::make_unique<CircuitPedalModule> (withoutRecords, 0)));
    auto& pedal = host.module<CircuitPedalModule>();
    EXPECT_EQ (host.parameter (pedal.getModelParameterId()), nullptr);
    // The one parameter left is the host's quality choice, not the pedal's.
    EXPECT_EQ (host.getParameters().size(), 1);
    EXPECT_TRUE (pedal.getFaceAssetId().isEmpty());
    EXPECT_EQ (pedal.getLatencySamples(), 0);
    EXPECT_TRUE (pedal.describeCircuit().components.empty());

    pedal.prepare (48000.0, 256);
    auto block = tone (256, 200.0f, 0.5f);
    const auto input = block;
    run (pedal, block);
    // Equal to the last bit: without a circuit not even a gain close to 1 may touch the samples.
    EXPECT_EQ (block, input);
    // The AudioBlock refers to the vector's memory through these pointers and copies nothing, so
    // the vector itself shows what processBypassed did.
    float* channels[] = { block.data() };
    pedal.processBypassed (juce::dsp::AudioBlock<float> (channels, 1, block.size()));
    EXPECT_EQ (block, input);

    const auto failed = pedal.setCircuitValue ("R1", 1000.0);
    // Asserted, because the error is there to read only if the call failed.
    ASSERT_FALSE (failed.has_value());
    EXPECT_EQ (failed.error().code, nq::core::ErrorCode::notFound);
    EXPECT_EQ (failed.error().message, "This circuit has no such part");

    CircuitEdits edits;
    edits.set ("tremolo", "R1", 470.0);
    // Filling the edits object alone changes nothing; the pedal has edits once setCircuitEdits has
    // handed them over.
    EXPECT_FALSE (pedal.hasCircuitEdits());
    pedal.setCircuitEdits (edits);
    EXPECT_TRUE (pedal.hasCircuitEdits());
    EXPECT_EQ (pedal.getCircuitEdits(), edits);
    pedal.resetCircuit(); // no circuit selected: the edits stay for the state
    EXPECT_EQ (pedal.getCircuitEdits(), edits);
    // An empty set takes the edits away even with no circuit selected, where resetCircuit above
    // left them in place.
    pedal.setCircuitEdits ({});
    EXPECT_FALSE (pedal.hasCircuitEdits());
}

TEST (PoolModules, CustomPedalKeepsItsModel)
{
    // Built without a host or a tree, so the pedal itself has to hold its model.
    CustomPedalModule pedal;
    EXPECT_EQ (pedal.getInfo().id, "custom-pedal");
    EXPECT_EQ (pedal.getModel().name, "Custom pedal");
    PedalModel model;
    model.name = "Kept";
    pedal.setModel (model, true);
    // Compares the whole model, including the fields left at their defaults.
    EXPECT_EQ (pedal.getModel(), model);
}

TEST (PoolModules, StudioEffectParametersHoldThePresetValues)
{
    // The equaliser is the second copy, so its ids start with "eq2".
    ModuleTestHost host (makeModules (std::make_unique<NoiseGateModule> (0), std::make_unique<DelayModule> (0),
                                      std::make_unique<ReverbModule> (0), std::make_unique<GraphicEqModule> (1)));
    // reverb.mode stands here twice so that 0 and 1 are both stored, one after the other.
    const std::pair<const char*, float> values[] {
        { "gate.threshold", -55.0f }, { "gate.release", 80.0f },  { "reverb.mode", 0.0f },    { "reverb.mode", 1.0f },
        { "reverb.size", 4.0f },      { "reverb.damping", 5.0f }, { "reverb.mix", 18.0f },    { "delay.time", 120.0f },
        { "delay.feedback", 25.0f },  { "delay.mode", 1.0f },     { "delay.pingPong", 1.0f }, { "eq2.band1", -3.5f },
        { "eq2.band10", 6.0f },
    };
    // The tolerance leaves room for float rounding on the way to 0..1 and back.
    for (const auto& [id, value] : values)
        EXPECT_NEAR (storeAndRead (host, id, value), value, 1.0e-4f) << id;
}

TEST (PoolModules, GateSilencesNoiseBelowTheThreshold)
{
    ModuleTestHost host (makeModules (std::make_unique<NoiseGateModule> (0)));
    auto& gate = host.module<NoiseGateModule>();
    gate.prepare (48000.0, 4800);
    host.raw ("gate.threshold") = -40.0f;
    // Half a second of signal that stays 20 dB under the threshold.
    auto hiss = tone (4800 * 5, 3000.0f, 0.001f); // -60 dB
    run (gate, hiss);
    // Just the last 0.1 s is measured, which gives the gate 0.4 s to close. The limit of 1.0e-5 is
    // -100 dB, 40 dB below the hiss that went in.
    EXPECT_LT (peakOf (hiss, hiss.size() - 4800), 1.0e-5f);
    // The same gate, just closed by the hiss, has to open again for a tone of about -10 dB and, by
    // the last 0.1 s, pass it almost unchanged.
    auto playing = tone (4800 * 5, 200.0f, 0.3f);
    run (gate, playing);
    EXPECT_GT (peakOf (playing, playing.size() - 4800), 0.29f);
}

TEST (PoolModules, DelayRepeatsAfterItsTime)
{
    ModuleTestHost host (makeModules (std::make_unique<DelayModule> (0)));
    auto& delay = host.module<DelayModule>();
    // 100 ms at 48 kHz are 4800 samples, the index where the repeat is due.
    host.raw ("delay.time") = 100.0f;
    // No feedback leaves a single repeat, so the stretch after it must be nearly silent.
    host.raw ("delay.feedback") = 0.0f;
    delay.prepare (48000.0, 512);
    std::vector<float> left (9600, 0.0f), right (9600, 0.0f);
    // After this single sample the input is zero, so whatever sounds later comes from the delay.
    left[0] = right[0] = 1.0f;
    run (delay, left, &right); // 2400 samples a block is more than one piece: the pieces must line up
    EXPECT_EQ (left[0], 1.0f);
    EXPECT_LT (peakOf ({ left.begin() + 1, left.begin() + 4700 }), 1.0e-3f);
    // The window reaches 100 samples to either side of 4800. It asks for a clear repeat near its
    // time, not for an exact level or sample.
    EXPECT_GT (peakOf ({ left.begin() + 4700, left.begin() + 4900 }), 0.1f);
    EXPECT_LT (peakOf ({ left.begin() + 4900, left.end() }), 1.0e-2f);
}

TEST (PoolModules, ReverbLeavesATailAndMixZeroIsDry)
{
    ModuleTestHost host (makeModules (std::make_unique<ReverbModule> (0)));
    auto& reverb = host.module<ReverbModule>();
    reverb.prepare (44100.0, 512);
    // One reverb plays both modes with no reset in between, so the second pass also covers a
    // change of mode on a running module.
    for (const float mode : { 0.0f, 1.0f })
    {
        host.raw ("reverb.mode") = mode;
        host.raw ("reverb.mix") = 50.0f;
        std::vector<float> left (44100, 0.0f), right (44100, 0.0f);
        left[0] = right[0] = 1.0f;
        run (reverb, left, &right);
        // The second half starts 0.5 s after the impulse, so what is left there is tail.
        EXPECT_GT (peakOf ({ left.begin() + 22050, left.end() }), 1.0e-4f) << mode;
        // peakOf can't find a NaN, since std::max keeps the old peak when the comparison with NaN
        // is false. Each sample is therefore checked by itself.
        for (const float s : left)
            ASSERT_TRUE (std::isfinite (s));
    }
    host.raw ("reverb.mix") = 0.0f;
    // The loop left a tail in the reverb and the mix at 50. Once the mix is 0 and the reverb is
    // reset, the output must equal the input exactly, with no trace of either.
    reverb.reset();
    auto dry = tone (1000, 440.0f, 0.5f, 44100.0);
    const auto input = dry;
    run (reverb, dry);
    EXPECT_EQ (dry, input);
    // Only the direction is checked, at the two ends 0 and 10: more size means a longer decay, and
    // more damping a lower frequency.
    EXPECT_GT (ReverbModule::decaySecondsFor (10.0f), ReverbModule::decaySecondsFor (0.0f));
    EXPECT_GT (ReverbModule::dampingHzFor (0.0f), ReverbModule::dampingHzFor (10.0f));
}

TEST (PoolModules, EqBandBoostsItsOctave)
{
    ModuleTestHost host (makeModules (std::make_unique<GraphicEqModule> (0)));
    auto& eq = host.module<GraphicEqModule>();
    eq.prepare (48000.0, 4800);
    host.raw ("eq.band6") = 12.0f; // 1 kHz
    // One run measures two things: the left tone sits on the boosted band, and the right one,
    // three octaves above, shows whether the boost spills over. At 0.1 the boosted tone reaches
    // about 0.4, still below full scale.
    auto left = tone (48000, 1000.0f, 0.1f), right = tone (48000, 8000.0f, 0.1f);
    const auto input = left;
    const auto other = right;
    run (eq, left, &right);
    // Output against input over the last half second, after the filter has settled. 12 dB is a
    // ratio of 3.98, and half a decibel either way is allowed.
    EXPECT_NEAR (20.0f * std::log10 (rmsOf (left, 24000) / rmsOf (input, 24000)), 12.0f, 0.5f);
    EXPECT_NEAR (20.0f * std::log10 (rmsOf (right, 24000) / rmsOf (other, 24000)), 0.0f, 0.5f);
}

TEST (PoolModules, StudioEffectsAllocateNothingWhileProcessing)
{
    ModuleTestHost host (makeModules (std::make_unique<NoiseGateModule> (0), std::make_unique<DelayModule> (0),
                                      std::make_unique<ReverbModule> (0), std::make_unique<GraphicEqModule> (0),
                                      std::make_unique<CircuitPedalModule> (CircuitPedalModule::muffSetup(), 0),
                                      std::make_unique<CustomPedalModule>()));
    // The 6 has to match the number of modules above, here and in the counted loop.
    for (size_t i = 0; i < 6; ++i)
        host.module<Module> (i).prepare (48000.0, 512);
    auto left = tone (1500, 220.0f, 0.3f), right = left;
    // Both references are fetched before counting starts, since finding a parameter by its string
    // id inside the loop could itself allocate.
    auto& reverbMode = host.raw ("reverb.mode");
    auto& eqBand = host.raw ("eq.band3");
    nq::test::AllocationCounter counter;
    for (int pass = 0; pass < 4; ++pass)
    {
        // The mode runs 0, 1, 0, 1 and the band climbs from 0 to 3 dB, so the modules meet changed
        // settings while allocations are counted.
        reverbMode = (float)(pass % 2);
        eqBand = (float)pass;
        for (size_t i = 0; i < 6; ++i)
        {
            // Stereo, mono and reset all fall within the count, so neither the modules nor the run
            // helper may allocate.
            run (host.module<Module> (i), left, &right);
            run (host.module<Module> (i), left);
            host.module<Module> (i).reset();
        }
    }
    EXPECT_EQ (counter.count(), 0u);
}
