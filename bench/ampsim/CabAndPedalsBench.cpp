// Cabinet render times per quality and rate (the two close microphones, and the room pair of each
// room), the cabinet's audio cost with and without room at blocks of 64 and 512, and the cost per
// sample of the compressor, wah, chorus and phaser pedals. Figures only; nothing is judged.
#include "nq/dsp/acoustics/CabinetAcoustics.h"
#include "nq/ampsim/amp/AmpModule.h"
#include "nq/ampsim/cab/CabModule.h"
#include "nq/ampsim/effects/CompressorModule.h"
#include "nq/ampsim/effects/ModulationModule.h"
#include "nq/ampsim/effects/PhaserModule.h"
#include "nq/ampsim/effects/WahModule.h"
#include "nq/test/BareProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <memory>

namespace
{
using namespace nq::ampsim;
namespace acoustics = nq::dsp::acoustics;

// Times cabinet rendering and the playing of modules, which are set up in two different ways.
// Render cases turn a quality index and a rate into RenderSettings, take a cabinet from
// standardCab and call its render methods directly. Playing cases put a module in a Host, which
// gives it a parameter tree, then prepare it and pass it to runBlocks for the timed loop. There
// the order matters: JUCE is initialised first, the module is attached to the tree, parameters are
// set, and prepare comes last before processing.
acoustics::RenderSettings settingsFor (int quality, double rate)
{
    // Quality is an index into five parallel tables and must lie in 0 to 3. Quality 2, for
    // example, yields 0.085, 14 rings, 28 segments, order 3 and 0.6.
    const double close[] { 0.021, 0.043, 0.085, 0.17 };
    const int rings[] { 6, 10, 14, 18 }, segments[] { 12, 20, 28, 36 }, orders[] { 1, 2, 3, 4 };
    const double room[] { 0.25, 0.35, 0.6, 1.5 };
    return { rate, close[quality], rings[quality], segments[quality], orders[quality], room[quality], 0.0 };
}

// Every render case uses the first bundled speaker in the second bundled cabinet, so figures
// differ by settings, microphone and room alone. The lists load once, and at() throws if an index,
// room included, is out of range.
acoustics::CabinetAcoustics standardCab (int room)
{
    static const auto speakers = SpeakerModel::loadBundled();
    static const auto cabs = CabModel::loadBundled();
    return { toSpec (speakers.at (0)), toSpec (cabs.at (1)), RoomModel::all().at ((size_t)room).room };
}

/** Arguments: quality, rate. */
void closeMicrophones (benchmark::State& state)
{
    static const auto mics = MicModel::loadBundled();
    const auto cab = standardCab (0);
    const auto settings = settingsFor ((int)state.range (0), (double)state.range (1));
    for (auto _ : state)
    {
        // The two renders share an iteration, so the figure is for the pair; converting the
        // microphones to specs is timed with them.
        benchmark::DoNotOptimize (cab.renderCloseMic (toSpec (mics.at (0)), { 0, 0.025, 0.03, 0.0 }, settings));
        benchmark::DoNotOptimize (cab.renderCloseMic (toSpec (mics.at (2)), { 0, -0.075, 0.2, 0.0 }, settings));
    }
}
BENCHMARK (closeMicrophones)->ArgsProduct ({ { 0, 1, 2, 3 }, { 44100, 48000, 96000 } })->Unit (benchmark::kMillisecond);

/** Arguments: quality, rate, room 1..4. */
void roomPair (benchmark::State& state)
{
    static const auto mics = MicModel::loadBundled();
    const auto cab = standardCab ((int)state.range (2));
    const auto settings = settingsFor ((int)state.range (0), (double)state.range (1));
    for (auto _ : state)
        benchmark::DoNotOptimize (cab.renderRoomPair (toSpec (mics.at (1)), 2.0, 0.6, settings));
}
BENCHMARK (roomPair)
    ->ArgsProduct ({ { 0, 1, 2, 3 }, { 44100, 48000, 96000 }, { 1, 2, 3, 4 } })
    ->Unit (benchmark::kMillisecond);

/** Owns modules and their parameter tree, as the rig does. */
class Host final : public nq::test::BareProcessor<>
{
public:
    explicit Host (std::unique_ptr<Module> owned) : module (std::move (owned))
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        // The host adds the quality choice itself, under the amp's id and with index 1 as its
        // default, next to whatever the module registers. All parameters must be in the layout
        // before it is moved into the tree.
        layout.add (
            std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { AmpModule::qualityParameterId(), 1 },
                                                          "Quality", juce::StringArray { "0", "1", "2" }, 1));
        module->addParameters (layout);
        tree = std::make_unique<juce::AudioProcessorValueTreeState> (*this, nullptr, "bench", std::move (layout));
        module->attach (*tree);
    }
    const juce::String getName() const override { return "bench"; }

    // Members are destroyed in reverse order, so the tree goes before the module. A module's
    // destructor must therefore not reach into the tree it was attached to.
    std::unique_ptr<Module> module;
    std::unique_ptr<juce::AudioProcessorValueTreeState> tree;
};

void runBlocks (benchmark::State& state, Module& module, int blockSize, int channels)
{
    juce::AudioBuffer<float> buffer (channels, blockSize);
    // At the 48 kHz both callers prepare for, 0.03 radians per sample is a sine of about 229 Hz,
    // here with a peak of 0.3.
    for (int i = 0; i < blockSize; ++i)
        buffer.setSample (0, i, 0.3f * std::sin (0.03f * (float)i));
    for (auto _ : state)
    {
        module.process (juce::dsp::AudioBlock<float> (buffer));
        benchmark::ClobberMemory();
    }
    // Counts sample positions, not values per channel: a stereo block of 512 counts as 512, so the
    // cabinet's figure covers both channels together.
    state.counters["ns_per_sample"] = benchmark::Counter ((double)state.iterations() * blockSize,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** Arguments: block size, room (0 none, 2 the dry studio). */
void cabinet (benchmark::State& state)
{
    // Declared before the host so that it is destroyed after it: the parameter tree runs a timer,
    // which needs JUCE's message manager.
    const juce::ScopedJuceInitialiser_GUI juce;
    Host host (std::make_unique<CabModule> (0));
    *host.tree->getRawParameterValue ("cab.room") = (float)state.range (1);
    auto& cab = static_cast<CabModule&> (*host.module);
    cab.setNonRealtime (true); // renders inside prepare
    cab.prepare (48000.0, (int)state.range (0));
    runBlocks (state, cab, (int)state.range (0), 2);
}
BENCHMARK (cabinet)->ArgsProduct ({ { 64, 512 }, { 0, 2 } });

// Fits any Module that can be constructed from a single int; it plays one channel with its
// parameters at their defaults.
template <typename Pedal>
void pedal (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    Host host (std::make_unique<Pedal> (0));
    host.module->prepare (48000.0, 512);
    runBlocks (state, *host.module, 512, 1);
}
BENCHMARK_TEMPLATE (pedal, CompressorModule);
BENCHMARK_TEMPLATE (pedal, WahModule);
BENCHMARK_TEMPLATE (pedal, ModulationModule);
BENCHMARK_TEMPLATE (pedal, PhaserModule);
} // namespace
