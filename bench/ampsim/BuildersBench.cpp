// The amp and effect builders: validating and compiling each built-in amp channel and a 40-node
// chain, allowed positions on it, compiling each pedal template and a 60-node pedal, building
// engines, the cost per sample of every block and template at 96 kHz, and the custom pedal module per
// host sample with its worst block. Figures only; nothing is judged.
#include "nq/ampsim/builders/AmpCircuit.h"
#include "nq/ampsim/builders/PedalCircuit.h"
#include "nq/ampsim/pedals/CircuitBuilders.h"
#include "nq/ampsim/pedals/CustomPedalModule.h"
#include "nq/ampsim/custompedal/PedalEngine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <random>

namespace
{
using namespace nq::ampsim;
using nq::plugins::graph::GraphDocument;

// Times the amp and pedal builders with Google Benchmark. A case fills a GraphDocument before its
// loop and then times calls on it, or compiles it to a PedalModel, prepares an engine with that
// and feeds it seeded noise. One integer argument picks the subject from registration to label, so
// the builders, the labels and the registered ranges have to agree on it. For amps it indexes the
// list returned here, and the index one past the end means the long chain. Being a function
// static, the list is ready when registration asks for it during static initialisation, before
// main.
const std::vector<std::pair<AmpModel, int>>& ampChannels()
{
    static const auto channels = []
    {
        std::vector<std::pair<AmpModel, int>> list;
        for (const auto& model : AmpModel::loadBundled())
            for (int c = 0; c < (int)model.channels.size(); ++c)
                list.emplace_back (model, c);
        return list;
    }();
    return channels;
}

/** An amp document: a built-in channel for an index in range, else a 40-node chain. */
void buildAmp (GraphDocument& document, int index)
{
    if (index < (int)ampChannels().size())
    {
        circuit::buildFromModel (document, ampChannels()[(size_t)index].first, ampChannels()[(size_t)index].second);
        return;
    }
    juce::StringArray ids;
    juce::StringArray types { "input" };
    for (int i = 0; i < 18; ++i)
        types.addArray ({ "triode", "cathode-follower" });
    types.addArray ({ "phase-inverter", "power-amp", "output-transformer", "output" });
    for (const auto& type : types)
    {
        // Each node is wired to the one before it as soon as it is added, so both ends of the edge
        // exist by then. The first node has no predecessor and gets no edge.
        ids.add (document.addNode (type, { 0.0f, 0.0f }));
        if (ids.size() > 1)
            document.connect ({ ids[ids.size() - 2], "out", ids[ids.size() - 1], "in" });
    }
}

juce::String labelFor (int index)
{
    // Uses the same range test as buildAmp, so the label names what was built: a channel reads as
    // model id, slash, channel index, for example "x/1" for the second channel of a model "x".
    return index < (int)ampChannels().size()
               ? ampChannels()[(size_t)index].first.id + "/" + juce::String (ampChannels()[(size_t)index].second)
               : juce::String ("40-node chain");
}

void ampArguments (benchmark::internal::Benchmark* b)
{
    // The bound is inclusive on purpose: with 3 channels the arguments are 0, 1, 2 and 3, and 3
    // falls through to the chain in buildAmp.
    for (int i = 0; i <= (int)ampChannels().size(); ++i)
        b->Arg (i);
}

void validateAndCompile (benchmark::State& state)
{
    GraphDocument document ("nq.amp-circuit", circuit::catalog(), nullptr);
    buildAmp (document, (int)state.range (0));
    for (auto _ : state)
    {
        // Both calls sit in one iteration, so the figure is their sum. DoNotOptimize keeps the
        // compiler from dropping results nobody reads.
        benchmark::DoNotOptimize (circuit::validate (document));
        benchmark::DoNotOptimize (circuit::compile (document));
    }
    state.SetLabel (labelFor ((int)state.range (0)).toStdString());
}
BENCHMARK (validateAndCompile)->Apply (ampArguments)->Unit (benchmark::kMicrosecond);

void compileDraft (benchmark::State& state)
{
    GraphDocument document ("nq.amp-circuit", circuit::catalog(), nullptr);
    buildAmp (document, (int)state.range (0));
    for (auto _ : state)
        benchmark::DoNotOptimize (circuit::compileDraft (document));
    state.SetLabel (labelFor ((int)state.range (0)).toStdString());
}
BENCHMARK (compileDraft)->Apply (ampArguments)->Unit (benchmark::kMicrosecond);

void allowedPositionsOnALongChain (benchmark::State& state)
{
    GraphDocument document ("nq.amp-circuit", circuit::catalog(), nullptr);
    buildAmp (document, (int)ampChannels().size());
    // The argument is a position in the catalog's type list and is not checked here, so the
    // registered range 0 to 11 has to stay within that list.
    const auto& type = circuit::catalog().getTypes()[(size_t)state.range (0)];
    for (auto _ : state)
        benchmark::DoNotOptimize (circuit::allowedPositions (document, type.id));
    state.SetLabel (type.id.toStdString());
}
BENCHMARK (allowedPositionsOnALongChain)->DenseRange (0, 11)->Unit (benchmark::kMicrosecond);

/** A template for 0..9, else a 60-node pedal (10) or a 20000-node one as a file may hold it (11). */
void buildPedal (GraphDocument& document, int index)
{
    if (index < 10)
    {
        pedal::buildTemplate (document, index);
        return;
    }
    const int count = index == 10 ? 60 : 20000;
    const char* middle[] = { "tone", "filter", "opamp", "tremolo" };
    auto* root = new juce::DynamicObject();
    // The var takes shared ownership of the reference-counted object, so the raw root pointer
    // stays usable for as long as parsed lives.
    juce::var parsed (root);
    root->setProperty ("schema", "nq.pedal-circuit");
    root->setProperty ("version", 1);
    juce::Array<juce::var> nodes, edges;
    for (int i = 0; i < count; ++i)
    {
        auto* node = new juce::DynamicObject();
        node->setProperty ("id", "n" + juce::String (i + 1));
        // Node i has the id n(i + 1); the ends are input and output, and the rest cycle through
        // the four middle types. With 60 nodes, i = 1 is a filter, i = 4 a tone and i = 59 the
        // output.
        node->setProperty ("type", i == 0 ? "input" : i == count - 1 ? "output" : middle[i % 4]);
        nodes.add (juce::var (node));
        if (i == 0)
            continue;
        auto* edge = new juce::DynamicObject();
        // The edge made at step i joins the previous node to this one: i = 1 gives n1.out to
        // n2.in. A chain of 60 nodes thus has 59 edges.
        edge->setProperty ("from", "n" + juce::String (i));
        edge->setProperty ("fromPort", "out");
        edge->setProperty ("to", "n" + juce::String (i + 1));
        edge->setProperty ("toPort", "in");
        edges.add (juce::var (edge));
    }
    // The arrays go in after the loop because a var made from an Array holds a copy; nodes
    // appended later would not reach the document.
    root->setProperty ("nodes", nodes);
    root->setProperty ("edges", edges);
    const auto loaded = document.loadJson (juce::JSON::toString (parsed));
    if (!loaded)
        std::fprintf (stderr, "%s\n", loaded.error().message.c_str());
}

// Builds and compiles in one go and dereferences the result unchecked, so the index must name a
// pedal that compiles. Callers here stay within 0 to 10; index 11 is used by pedalCompile alone,
// which tests for an error itself.
PedalModel pedalModel (int index)
{
    GraphDocument document ("nq.pedal-circuit", pedal::catalog(), nullptr);
    buildPedal (document, index);
    return *pedal::compile (document);
}

void pedalCompile (benchmark::State& state)
{
    GraphDocument document ("nq.pedal-circuit", pedal::catalog(), nullptr);
    buildPedal (document, (int)state.range (0));
    // One untimed compile comes first, to report the block count or the error. After SkipWithError
    // the timed loop below runs no iterations.
    if (const auto compiled = pedal::compile (document); !compiled)
        state.SkipWithError (compiled.error().message.c_str());
    else
        state.counters["blocks"] = (double)compiled->blocks.size();
    for (auto _ : state)
        benchmark::DoNotOptimize (pedal::compile (document));
    state.SetLabel (state.range (0) < 10    ? pedal::templateNames()[(int)state.range (0)].toStdString()
                    : state.range (0) == 10 ? "60-node pedal"
                                            : "20000-node pedal");
}
BENCHMARK (pedalCompile)->DenseRange (0, 11)->Unit (benchmark::kMicrosecond);

void enginePrepare (benchmark::State& state)
{
    const auto model = pedalModel ((int)state.range (0));
    for (auto _ : state)
    {
        // The engine is local to the iteration, so its construction and destruction are timed
        // along with prepare, while the model was compiled outside the loop.
        PedalEngine engine;
        engine.prepare (96000.0, 1024, model);
        benchmark::DoNotOptimize (engine);
    }
    // The pedal built from JSON is given no name, so an empty name stands for index 10.
    state.SetLabel (model.name.isNotEmpty() ? model.name.toStdString() : "60-node pedal");
}
BENCHMARK (enginePrepare)->DenseRange (0, 10)->Unit (benchmark::kMillisecond);

// The fixed seed gives the same samples on every call, so runs of one size process the same input.
// Values lie between -0.5 and 0.5.
std::vector<float> noise (size_t n)
{
    std::mt19937 random (1);
    std::uniform_real_distribution<float> full (-0.5f, 0.5f);
    std::vector<float> x (n);
    for (auto& v : x)
        v = full (random);
    return x;
}

/** Arguments: block type index, block size. */
void blockPerSample (benchmark::State& state)
{
    const auto& type = pedal::catalog().getTypes()[(size_t)state.range (0)];
    const auto size = (int)state.range (1);
    auto block = PedalEngine::makeBlock (type.id);
    // A parameter's position in the catalog is also its index in the block, so this loop sets each
    // one to its default, before prepare.
    for (size_t i = 0; i < type.parameters.size(); ++i)
        block->setValue ((int)i, type.parameters[i].defaultValue);
    block->prepare (96000.0, size);
    const auto input = noise ((size_t)size);
    auto x = input;
    for (auto _ : state)
    {
        // x is refilled on every pass so that a block never processes its own earlier output. The
        // copy is inside the timed loop and counts towards the figure.
        std::copy (input.begin(), input.end(), x.begin());
        block->process (x, input);
        benchmark::ClobberMemory();
    }
    // The rate flag divides the sample count by the measured time and the invert flag turns that
    // into seconds per sample: 1000 iterations of 128 samples in 12.8 ms give 100 ns.
    state.counters["s/sample"] = benchmark::Counter ((double)state.iterations() * size,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel (type.id.toStdString());
}
BENCHMARK (blockPerSample)->ArgsProduct ({ benchmark::CreateDenseRange (0, 15, 1), { 128, 1024 } });

/** Arguments: template, block size. */
void templatePerSample (benchmark::State& state)
{
    const auto size = (int)state.range (1);
    const auto model = pedalModel ((int)state.range (0));
    PedalEngine engine;
    engine.prepare (96000.0, size, model);
    const auto input = noise ((size_t)size);
    auto x = input;
    for (auto _ : state)
    {
        std::copy (input.begin(), input.end(), x.begin());
        // The six knobs are set before every block, so the figure includes the cost of passing on
        // their values, though these stay at 0.5.
        for (int k = 0; k < 6; ++k)
            engine.setKnob (k, 0.5f);
        engine.process (x);
        benchmark::ClobberMemory();
    }
    state.counters["s/sample"] = benchmark::Counter ((double)state.iterations() * size,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel (model.name.toStdString());
}
BENCHMARK (templatePerSample)->ArgsProduct ({ benchmark::CreateDenseRange (0, 9, 1), { 128, 1024 } });

/** Arguments: host rate, block size. The custom pedal playing the analog delay, with its worst block. */
void customPedalPerHostSample (benchmark::State& state)
{
    const auto size = (int)state.range (1);
    CustomPedalModule module;
    module.prepare ((double)state.range (0), size);
    module.setModel (pedalModel (5), false);
    const auto input = noise ((size_t)size);
    auto x = input;
    // The pointer stays valid because x is never resized after this; the loop just overwrites its
    // contents.
    float* channels[] = { x.data() };
    double worst = 0.0;
    for (auto _ : state)
    {
        std::copy (input.begin(), input.end(), x.begin());
        // The clock starts after the copy and is read again straight after process, so the worst
        // block covers process alone. It is in microseconds, to be held against the block's own
        // length: 64 samples at 48 kHz last about 1333.
        const auto start = std::chrono::steady_clock::now();
        module.process (juce::dsp::AudioBlock<float> (channels, 1, x.size()));
        worst = std::max (worst,
                          std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count());
        // Runs on the same thread between blocks. It falls outside the worst-block timing but
        // inside the loop, so the cost per sample includes it.
        module.updateOnMessageThread();
    }
    state.counters["s/sample"] = benchmark::Counter ((double)state.iterations() * size,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["worst us"] = worst;
}
BENCHMARK (customPedalPerHostSample)->ArgsProduct ({ { 44100, 48000, 96000 }, { 64, 512 } });
} // namespace
