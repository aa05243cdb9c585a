// Cost of the circuit views: describing and writing a part per built-in amp, rebuilding an amp's
// playing model from 50 stored edits, the schematic's measuring and paint passes for the largest
// built-in amp and a 60-part pedal, and one reload of the circuit view that changes nothing.
#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/amp/AmpModule.h"
#include "nq/ampsim/chain/RigChain.h"
#include "nq/ampsim/schematic/CircuitView.h"
#include "nq/ampsim/schematic/PedalDescription.h"
#include "nq/ampsim/schematic/SchematicCanvas.h"
#include "nq/ampsim/ui3d/ViewSettings.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace nq::ampsim;

// First called while the benchmarks are registered below, as DenseRange needs the number of
// models. The function's static makes sure the list is loaded by then, and references into it stay
// valid while the program runs.
const std::vector<AmpModel>& models()
{
    static const auto all = AmpModel::loadBundled();
    return all;
}

void describeModel (benchmark::State& state)
{
    const auto& model = models()[(size_t)state.range (0)];
    state.SetLabel (model.id.toStdString());
    for (auto _ : state)
        benchmark::DoNotOptimize (schematic::describe (model, 0, true));
}

void writePart (benchmark::State& state)
{
    // A copy, because write() works on the model it is given and the shared list is const.
    auto model = models()[(size_t)state.range (0)];
    state.SetLabel (model.id.toStdString());
    double value = 100000.0;
    for (auto _ : state)
    {
        // Switches between two values, starting with 120000, so no write repeats the value written
        // just before it.
        value = value == 100000.0 ? 120000.0 : 100000.0;
        benchmark::DoNotOptimize (schematic::write (model, 0, "ch0.s0.ra", value));
    }
}

void rebuildWithFiftyEdits (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    AmpSimProcessor processor;
    auto* amp = dynamic_cast<AmpModule*> (processor.getChain()->findModule ("amp"));
    const auto id = amp->getModels()[0].id.toStdString();
    CircuitEdits a, b;
    // The parity of i picks the key, so this loop names only two distinct parts in each set.
    for (int i = 0; i < 50; ++i)
    {
        a.set (id, i % 2 == 0 ? "ch0.s0.ra" : "ch0.s0.rk", 100000.0 + i);
        b.set (id, "ch0.s" + std::to_string (i % 2) + ".vb", 250.0 + i);
    }
    // 48 further keys, "x2" to "x49" and "y2" to "y49", bring each set to 50 distinct ones.
    for (int i = 2; i < 50; ++i)
        a.set (id, "x" + std::to_string (i), 1.0), b.set (id, "y" + std::to_string (i), 1.0);
    bool flip = false;
    for (auto _ : state)
    {
        // The first iteration applies `a`, the next `b`, and so on. Applying the same set twice in
        // a row would leave nothing changed to rebuild from.
        amp->setCircuitEdits ((flip = !flip) ? a : b);
        benchmark::DoNotOptimize (amp->getPlayingModel (0));
    }
}

schematic::Description largestAmp()
{
    const AmpModel* largest = &models().front();
    size_t parts = 0;
    // Compares by the number of described components. Only a strictly larger count replaces the
    // choice, so the first of several equal models wins.
    for (const auto& m : models())
        if (const auto n = schematic::describe (m, 0, true).components.size(); n > parts)
            parts = n, largest = &m;
    auto d = schematic::describe (*largest, 0, true);
    // Current and factory value are both read from the model, so no part differs from its factory
    // value.
    for (auto& c : d.components)
        c.value = c.factoryValue = c.get (*largest);
    d.title = largest->name;
    return d;
}

schematic::Description sixtyPartPedal()
{
    namespace dc = nq::dsp::circuit;
    CircuitPedal record;
    record.name = "Sixty";
    const int kinds[] = {
        dc::resistor, dc::capacitor, dc::resistor, dc::bipolarTransistor, dc::diode, dc::potentiometer
    };
    // Ten rounds through the six kinds give 20 resistors and 10 of each other kind. Terminals
    // overlap from part to part: part 0 uses nodes 1, 2 and 3, part 1 nodes 2, 3 and 4, which
    // joins all 60 into one chain.
    for (int i = 0; i < 60; ++i)
    {
        dc::Element e;
        e.kind = kinds[i % 6];
        e.a = i + 1;
        e.b = i + 2;
        e.c = i + 3;
        e.value = e.kind == dc::capacitor ? 1e-8 : 10000.0;
        record.netlist.elements.push_back (e);
        // Keeps one label per element, here empty, so the two lists stay the same length.
        record.partLabels.push_back ({});
    }
    record.netlist.diodes = { {} };
    record.netlist.transistors = { {} };
    return schematic::describe (record, record);
}

void layoutPass (benchmark::State& state, schematic::Description d, bool paint)
{
    // Needed here because the descriptions are made during registration, before any benchmark sets
    // up JUCE.
    const juce::ScopedJuceInitialiser_GUI juce;
    SchematicCanvas canvas;
    canvas.setBounds (0, 0, 1280, 600);
    // The description is set and the zoom chosen before the loop, so only the pass itself is
    // timed.
    canvas.setDescription (std::move (d));
    canvas.zoomToHeight();
    juce::Image image (juce::Image::ARGB, 1280, 600, true);
    for (auto _ : state)
    {
        if (paint)
        {
            juce::Graphics g (image);
            canvas.paintEntireComponent (g, false);
        }
        else
            canvas.layout (nullptr);
    }
}

void unchangedReload (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    nq::ampsim::ui3d::ViewSettings::setCircuitEnabled (false);
    AmpSimProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    CircuitView view (processor, "amp");
    view.setBounds (0, 0, 1280, 600);
    // The first reload is left out of the time, so those in the loop find the circuit as they left
    // it.
    view.reload();
    for (auto _ : state)
        view.reload();
}
} // namespace

// DenseRange includes its upper end, hence the 1 taken off.
BENCHMARK (describeModel)->DenseRange (0, (int)models().size() - 1);
BENCHMARK (writePart)->DenseRange (0, (int)models().size() - 1);
BENCHMARK (rebuildWithFiftyEdits)->Unit (benchmark::kMicrosecond);
// The description is built once at registration and captured; layoutPass gets its own copy, which
// it may move from.
BENCHMARK_CAPTURE (layoutPass, largestAmpMeasure, largestAmp(), false)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (layoutPass, largestAmpPaint, largestAmp(), true)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (layoutPass, sixtyPartPedalMeasure, sixtyPartPedal(), false)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (layoutPass, sixtyPartPedalPaint, sixtyPartPedal(), true)->Unit (benchmark::kMicrosecond);
BENCHMARK (unchangedReload)->Unit (benchmark::kMicrosecond);
