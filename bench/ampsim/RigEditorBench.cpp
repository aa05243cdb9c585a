// Cost of the rig editor's views: painting and hit-testing the routing view and the graph canvas with
// 40 and 200 nodes, the recorder strip's refresh while recording over full tapes, and building the
// editor with a cold and a warm asset store. Prints figures, judges nothing.
#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/artwork/RigAssets.h"
#include "nq/ampsim/chain/RigChain.h"
#include "nq/ampsim/editor/AmpSimEditor.h"
#include "nq/ampsim/editor/RecorderPanel.h"
#include "nq/ampsim/editor/RoutingView.h"
#include "nq/plugins/graph/GraphCanvas.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
const juce::Identifier idKey ("id"), xKey ("x"), yKey ("y");

/** Adds copies of a split node until the routing holds `count` nodes, joined into one line; the
    routing's own limits are passed by copying trees, as only a benchmark may. */
void growRouting (nq::ampsim::RigChain& chain, int count)
{
    auto& document = chain.getRoutingDocument();
    // Stays alive until the function returns, so it spans every edit below.
    nq::ampsim::RigChain::Batch batch (chain);
    const auto seed = chain.addRoutingNode ("split", { 0.0f, 0.0f });
    const auto tree = document.findNodeTree (seed);
    juce::String previous = seed;
    // Counting starts at the nodes already there, the seed included: with 5 present and a count of
    // 40, 35 copies are added. A routing that already holds `count` nodes gets no copies.
    for (int i = (int)document.getNodes().size(); i < count; ++i)
    {
        auto copy = tree.createCopy();
        const auto id = "bench-" + juce::String (i);
        // The copy carries the seed's id along with its other properties, so it needs its own
        // before it joins the document. The running index keeps the ids distinct.
        copy.setProperty (idKey, id, nullptr);
        // Twenty nodes to a row: node 45 lands in column 5 of row 2, at x 870 and y 232.
        copy.setProperty (xKey, 40.0 + 166.0 * (i % 20), nullptr);
        copy.setProperty (yKey, 40.0 + 96.0 * (i / 20), nullptr);
        document.nodes().appendChild (copy, nullptr);
        // The copy is appended first, so both ends of the edge are in the document when it is
        // joined. Only output "a" of each split is used, which keeps the graph a single line.
        document.connect ({ previous, "a", id, "in" });
        previous = id;
    }
}

struct Rig
{
    Rig()
    {
        ::setenv ("NQ_UI3D", "0", 1);
        processor.prepareToPlay (48000.0, 256);
    }
    // Declared before the processor, so JUCE is initialised before the processor is built and shut
    // down only after it is gone.
    const juce::ScopedJuceInitialiser_GUI gui;
    nq::ampsim::AmpSimProcessor processor;
};

void routingViewPaint (benchmark::State& state)
{
    Rig rig;
    growRouting (*rig.processor.getChain(), (int)state.range (0));
    nq::ampsim::RoutingView view (*rig.processor.getChain());
    view.setSize (1200, 600);
    // Brings the whole routing into the view, so that the larger graph is not simply painted
    // outside the visible area.
    view.zoomToFit();
    juce::Image image (juce::Image::ARGB, 1200, 600, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        // Calls the view's own paint directly; child components and JUCE's repaint handling are
        // not part of the figure.
        view.paint (g);
    }
    // Read back from the document, since a routing that began with more nodes than asked for keeps
    // them.
    state.counters["nodes"] = (double)rig.processor.getChain()->getRoutingDocument().getNodes().size();
}
BENCHMARK (routingViewPaint)->Arg (40)->Arg (200)->Unit (benchmark::kMillisecond);

void routingViewHitTest (benchmark::State& state)
{
    Rig rig;
    growRouting (*rig.processor.getChain(), (int)state.range (0));
    nq::ampsim::RoutingView view (*rig.processor.getChain());
    view.setSize (1200, 600);
    // A fixed seed gives the same sequence of points in each run, so the 40 and 200 node figures
    // come from the same probes.
    juce::Random random (1);
    for (auto _ : state)
    {
        // The area spans the grid from growRouting: with 200 nodes the last column starts at x
        // 3194 and the last row at y 904. Points therefore fall on nodes as well as between them.
        // Drawing the two random numbers is part of the time.
        const juce::Point<float> p (random.nextFloat() * 3400.0f, random.nextFloat() * 1000.0f);
        benchmark::DoNotOptimize (view.portAt (p));
        benchmark::DoNotOptimize (view.nodeAt (p));
        benchmark::DoNotOptimize (view.edgeAt (p));
    }
}
BENCHMARK (routingViewHitTest)->Arg (40)->Arg (200)->Unit (benchmark::kMicrosecond);

/** A graph of `count` stages in one line on an unlimited catalogue. */
struct Board
{
    explicit Board (int count)
    {
        nq::plugins::graph::NodeType stage;
        stage.id = "stage";
        stage.name = "Stage";
        stage.category = "Stages";
        stage.ports = { { "in", "In", true }, { "out", "Out", false } };
        // The type has to be in the catalogue before the loop adds nodes of it.
        catalog.add (stage);
        juce::String previous;
        for (int i = 0; i < count; ++i)
        {
            const auto id =
                document.addNode ("stage", { 40.0f + 190.0f * (float)(i % 20), 40.0f + 120.0f * (float)(i / 20) });
            // The first node has no predecessor, so `count` nodes get `count` - 1 edges.
            if (previous.isNotEmpty())
                document.connect ({ previous, "out", id, "in" });
            previous = id;
        }
    }
    const juce::ScopedJuceInitialiser_GUI gui;
    nq::plugins::graph::NodeCatalog catalog;
    juce::UndoManager undo;
    // Takes the catalogue and the undo manager, so both are declared above it: they are
    // constructed earlier and destroyed later.
    nq::plugins::graph::GraphDocument document { "bench", catalog, &undo };
    juce::SharedResourcePointer<nq::ampsim::RigAssetStore> assets;
};

void graphCanvasPaint (benchmark::State& state)
{
    Board board ((int)state.range (0));
    nq::plugins::graph::GraphCanvas canvas (board.document, *board.assets, {});
    // Large enough for the whole board: with 200 stages the last one starts at x 3650, y 1120. The
    // image is only 1200 by 600, so drawing beyond its top left part is clipped, while the canvas
    // still has all its nodes to go through.
    canvas.setSize (4000, 2000);
    juce::Image image (juce::Image::ARGB, 1200, 600, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        canvas.paint (g);
    }
}
BENCHMARK (graphCanvasPaint)->Arg (40)->Arg (200)->Unit (benchmark::kMillisecond);

void graphCanvasHitTest (benchmark::State& state)
{
    Board board ((int)state.range (0));
    nq::plugins::graph::GraphCanvas canvas (board.document, *board.assets, {});
    canvas.setSize (4000, 2000);
    juce::Random random (1);
    for (auto _ : state)
    {
        // Covers the positions Board hands out, up to x 3650 and y 1120, with some margin.
        const juce::Point<float> p (random.nextFloat() * 3800.0f, random.nextFloat() * 1300.0f);
        benchmark::DoNotOptimize (canvas.portAt (p));
        benchmark::DoNotOptimize (canvas.nodeAt (p));
        benchmark::DoNotOptimize (canvas.edgeAt (p));
    }
}
BENCHMARK (graphCanvasHitTest)->Arg (40)->Arg (200)->Unit (benchmark::kMicrosecond);

void recorderRefreshWhileRecordingFullTapes (benchmark::State& state)
{
    Rig rig;
    auto& recorder = rig.processor.getRecorder();
    // One second at the 48 kHz the rig was prepared with, so one process call per second of tape
    // fills it.
    juce::AudioBuffer<float> block (2, 48000);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (block.getWritePointer (ch), 0.3f, 48000);
    for (int tape = 0; tape < 2; ++tape)
    {
        recorder.record (tape, 0);
        for (int s = 0; s < nq::ampsim::TapeRecorder::maximumSeconds; ++s)
            recorder.process (block);
        recorder.stop();
    }
    // Starts a take on tape 0 again and gives it one second, so the panel finds a recording in
    // progress. Nothing is processed inside the loop, so each refresh meets the same recorder
    // state.
    recorder.record (0, 0);
    recorder.process (block);
    nq::ampsim::RecorderPanel panel (recorder, rig.processor.getMetronome());
    panel.setSize (1200, nq::ampsim::RecorderPanel::openHeight);
    panel.setOpen (true);
    for (auto _ : state)
        panel.refresh();
    recorder.stop();
}
BENCHMARK (recorderRefreshWhileRecordingFullTapes)->Unit (benchmark::kMillisecond);

/** The editor built (paint:0) or built and painted once as a host's window first shows it (paint:1),
    with the asset store cold (warm:0) or kept from an earlier editor (warm:1). */
void editorConstruction (benchmark::State& state)
{
    Rig rig;
    const bool warm = state.range (0) != 0, paint = state.range (1) != 0;
    // While this holds a reference, the shared store outlives the editors built in the loop. Left
    // empty, it adds no reference of its own, so the store may go with each editor.
    std::optional<juce::SharedResourcePointer<nq::ampsim::RigAssetStore>> held;
    if (warm)
        held.emplace();
    for (auto _ : state)
    {
        // Destroyed at the end of each iteration, so taking the editor down is timed too.
        nq::ampsim::AmpSimEditor editor (rig.processor);
        // The snapshot draws the editor with its children into an image; only the width is used,
        // to keep the result alive.
        if (paint)
            benchmark::DoNotOptimize (editor.createComponentSnapshot (editor.getLocalBounds()).getWidth());
        benchmark::DoNotOptimize (editor.getWidth());
    }
}
BENCHMARK (editorConstruction)
    ->ArgsProduct ({ { 0, 1 }, { 0, 1 } })
    ->ArgNames ({ "warm", "paint" })
    ->Unit (benchmark::kMillisecond);
} // namespace
