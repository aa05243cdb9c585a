// The circuit pedals inside the rig: the default overdrive sounds, presets choose models, the state keeps them.
#include "RigProcessorSupport.h"

#include "nq/ampsim/pedals/CircuitPedalModule.h"

#include <gtest/gtest.h>

namespace
{
using namespace nq::ampsim;
using namespace nq::ampsim::test;

// Stands in for the message loop, which does not run here: fires the processor's timer by hand and
// plays four blocks after it, several times over, so that work handed between the timer and the
// audio side can finish. Tests call it after a change of model, preset or state and before they
// look at the engine or listen.
void upkeep (AmpSimProcessor& processor, int rounds = 4)
{
    for (int i = 0; i < rounds; ++i)
    {
        // Called through the base class, where timerCallback is public whatever access the
        // processor gives its override.
        static_cast<juce::Timer&> (processor).timerCallback();
        runBlocks (processor, 4, 256, 48000.0, false);
    }
}

// Plays 40 blocks of 256 samples, 10240 in all or about 0.21 s, and returns them joined.
juce::AudioBuffer<float> played (AmpSimProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, 256), all (2, 256 * 40);
    juce::MidiBuffer midi;
    for (int b = 0; b < 40; ++b)
    {
        // The block is processed in place, so the tone is written anew each time; the offset b *
        // 256 carries its phase on, without a step between blocks.
        fillTone (buffer, b * 256, 48000.0, 0.3f);
        processor.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            all.copyFrom (ch, b * 256, buffer, ch, 0, 256);
    }
    return all;
}

// The id must name a module that is in the chain. One that is no circuit pedal throws
// std::bad_cast, which fails the test.
CircuitPedalModule& pedalIn (AmpSimProcessor& processor, const char* id)
{
    return dynamic_cast<CircuitPedalModule&> (*processor.getChain()->findModule (id));
}
} // namespace

// Two processors play the same tone and differ in the overdrive's bypass alone, so what separates
// their outputs is the pedal.
TEST (RigPedals, TheDefaultOverdriveChangesTheSoundUntilBypassed)
{
    AmpSimProcessor on, off;
    for (auto* p : { &on, &off })
        p->prepareToPlay (48000.0, 256);
    setPlain (off, "overdrive.bypass", 1.0f);
    upkeep (on);
    upkeep (off);
    const auto a = played (on), b = played (off);
    ASSERT_TRUE (allFinite (a));
    double difference = 0.0;
    // The first half, 5120 samples, is skipped so that the difference is not one of the start.
    for (int i = a.getNumSamples() / 2; i < a.getNumSamples(); ++i)
        difference = std::max (difference, (double)std::abs (a.getSample (0, i) - b.getSample (0, i)));
    EXPECT_GT (difference, 1.0e-3);
}

// One processor loads the presets in turn, so a model left from an earlier one would show: the
// overdrive has to go from blues-drive to clear-drive.
TEST (RigPedals, PresetsWithAnOverdriveOrFuzzChooseItsModel)
{
    AmpSimProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    const auto& presets = processor.getPresetManager()->getPresets();
    // Looks presets up by name, so this table does not depend on their order.
    const auto indexOf = [&] (const char* name)
    {
        for (size_t i = 0; i < presets.size(); ++i)
            if (presets[i].name == name)
                return (int)i;
        return -1;
    };
    struct Row
    {
        const char* preset;
        const char* module;
        const char* record;
    };
    for (const auto& row :
         { Row { "Blues Drive", "overdrive", "blues-drive" }, Row { "Fuzz Lead", "fuzz", "round-fuzz" },
           Row { "NQ Doom", "fuzz", "mk-fuzz" }, Row { "Dual Crystal Clean", "overdrive", "clear-drive" } })
    {
        ASSERT_TRUE (processor.getPresetManager()->load (indexOf (row.preset)).has_value()) << row.preset;
        // The engine is asked for only after these rounds, which give the load time to reach it.
        upkeep (processor);
        const auto* engine = pedalIn (processor, row.module).getCurrentEngine();
        ASSERT_NE (engine, nullptr) << row.preset;
        EXPECT_EQ (engine->getRecordId(), row.record) << row.preset;
        EXPECT_TRUE (runBlocks (processor, 20, 256, 48000.0)) << row.preset;
    }
}

// Changes a model, a knob and a component's value, saves, and restores into a second processor
// that has seen none of it.
TEST (RigPedals, AStateRoundTripKeepsModelKnobsAndEdits)
{
    AmpSimProcessor first;
    first.prepareToPlay (48000.0, 256);
    setPlain (first, "overdrive.model", 2.0f);
    setPlain (first, "overdrive.drive", 7.3f);
    upkeep (first);
    auto& overdrive = pedalIn (first, "overdrive");
    const auto part = overdrive.describeCircuit().components.at (0);
    // Twice the factory value, so that the edit can be told from an untouched part.
    ASSERT_TRUE (overdrive.setCircuitValue (part.id.toStdString(), part.factoryValue * 2.0).has_value());
    const auto edits = overdrive.getCircuitEdits();
    // Edits are filed under the record's id as well as the part's; finding this one under
    // gold-drive also shows that model 2 was in place when it was made.
    ASSERT_TRUE (edits.has ("gold-drive", part.id.toStdString()));
    first.storeCircuitEdits(); // as the circuit views do after an edit
    const auto state = savedState (first);

    AmpSimProcessor second;
    second.prepareToPlay (48000.0, 256);
    // Restored after prepareToPlay, so the state has to replace the pedals already set up at the
    // defaults.
    restore (second, state);
    upkeep (second);
    EXPECT_FLOAT_EQ (plainValue (second, "overdrive.model"), 2.0f);
    EXPECT_NEAR (plainValue (second, "overdrive.drive"), 7.3f, 1e-4f);
    auto& restored = pedalIn (second, "overdrive");
    EXPECT_EQ (restored.getCircuitEdits(), edits);
    ASSERT_NE (restored.getCurrentEngine(), nullptr);
    EXPECT_EQ (restored.getCurrentEngine()->getRecordId(), "gold-drive");
    // The edits could be restored as data and still not be heard; a key that is not factory shows
    // that the running engine was made with them.
    EXPECT_FALSE (restored.getCurrentEngine()->key.factory);
}
