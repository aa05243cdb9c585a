/*
 * Times the 3D kit view at three levels: refilling the renderer's scene, posing it for a frame,
 * and drawing real images. The first two set NQ_UI3D to 0 and work on scene data without opening a
 * window; the third clears the variable, needs a display, and puts the view on the desktop. Each
 * starts JUCE before it creates the processor and the view, and the view uses the processor's
 * parameter state, so the order of those declarations matters for destruction too.
 */
#include "nq/drums/DrumsProcessor.h"
#include "nq/drums/ui3d/Kit3DView.h"
#include "nq/test/XDisplaySupport.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <cstdlib>

namespace
{
using namespace nq::drums;
using nq::drums::ui3d::Kit3DView;

bool isCymbal (Piece piece)
{
    const auto family = pieceInfo (piece).family;
    return family == Family::cymbal || family == Family::hihat;
}

/** The renderer's scene refilled from the default kit scene, as after a look change. */
void fillShared (benchmark::State& state)
{
    // Declared first so that it is destroyed last: JUCE's message manager has to outlive the
    // processor and the view.
    juce::ScopedJuceInitialiser_GUI framework;
    ::setenv ("NQ_UI3D", "0", 1);
    DrumsProcessor processor;
    Kit3DView view (processor.getParameterState(), {});
    const auto kit = view.getKitScene();
    for (auto _ : state)
    {
        // A new scene for each pass, so the time includes growing its storage from empty and
        // freeing it.
        nq::plugins::ui3d::Scene shared;
        view.fillShared (*kit, shared);
        benchmark::DoNotOptimize (shared.nodes.data());
    }
    state.counters["nodes"] = static_cast<double> (kit->nodes.size());
}
BENCHMARK (fillShared)->Unit (benchmark::kMicrosecond);

/** One frame step with every cymbal struck again each frame, so every pose changes. */
void poseSharedSwinging (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    ::setenv ("NQ_UI3D", "0", 1);
    DrumsProcessor processor;
    // The callback answers 0.7 for every cymbal and hi-hat and 0 for the other pieces, whenever
    // the view asks.
    Kit3DView view (processor.getParameterState(), [] (Piece piece) { return isCymbal (piece) ? 0.7f : 0.0f; });
    view.advance (1.0 / 30.0);
    auto shared = view.getSharedScene();
    const auto kit = view.getKitScene();
    for (auto _ : state)
    {
        // Both the step of a thirtieth of a second and the posing that follows are timed.
        view.advance (1.0 / 30.0);
        benchmark::DoNotOptimize (view.poseShared (*kit, shared, false));
    }
}
BENCHMARK (poseSharedSwinging)->Unit (benchmark::kMicrosecond);

/** On llvmpipe or the machine's GL: one thumbnail from request to image, and the live view's own
    frame figures. Skipped without a display. */
void thumbnailAndFrame (benchmark::State& state)
{
    nq::test::prepareXDisplay();
    if (!nq::test::hasXDisplay())
    {
        state.SkipWithError ("needs an X display");
        return;
    }
    juce::ScopedJuceInitialiser_GUI framework;
    ::unsetenv ("NQ_UI3D");
    DrumsProcessor processor;
    Kit3DView view (processor.getParameterState(), {});
    view.setSize (1180, 400);
    view.addToDesktop (0);
    view.setVisible (true);
    const auto waitFor = [] (auto condition)
    {
        // Runs the message loop in 2 ms slices instead of sleeping, so that work queued for this
        // thread can go on. It gives up after 60 seconds, and the final check still accepts a
        // condition met in the last slice.
        const double until = juce::Time::getMillisecondCounterHiRes() + 60000.0;
        while (!condition() && juce::Time::getMillisecondCounterHiRes() < until)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        return condition();
    };
    // The wait ends on success or on failure, so hasFailed is asked again to tell them apart.
    if (!waitFor ([&view] { return view.getSceneView().isReady() || view.getSceneView().hasFailed(); }) ||
        view.getSceneView().hasFailed())
    {
        state.SkipWithError ("the 3D view does not render here");
        return;
    }
    int index = 0;
    double thumbnailMs = 0.0;
    for (auto _ : state)
    {
        ++index;
        // The running number at the end makes every key new, for example model|snare|1|bench1, so
        // an image kept from an earlier iteration cannot answer the request.
        const auto key = "model|snare|" + juce::String (index % 6) + "|bench" + juce::String (index);
        const double start = juce::Time::getMillisecondCounterHiRes();
        view.makeThumbnail (key);
        waitFor ([&key] { return nq::plugins::ui::GearBrowser::getThumbnail (key).isValid(); });
        thumbnailMs = juce::Time::getMillisecondCounterHiRes() - start;
        // UseManualTime takes this value, in seconds, as the iteration's time: 45 ms is passed as
        // 0.045.
        state.SetIterationTime (thumbnailMs / 1000.0);
    }
    for (int frame = 0; frame < 10; ++frame)
    {
        // Read before the request; read afterwards, it could already include the new frame, and
        // the wait would then look for one more.
        const int frames = view.getSceneView().getFrameCount();
        view.requestRender();
        waitFor ([&view, frames] { return view.getSceneView().getFrameCount() > frames; });
    }
    // The time of the last of the three thumbnails, not their average.
    state.counters["thumbnail_ms"] = thumbnailMs;
    state.counters["frame_ms"] = view.getSceneView().getLastFrameMilliseconds();
    state.counters["frame_cpu_ms"] = view.getSceneView().getLastFrameCpuMilliseconds();
    state.counters["draw_calls"] = view.getSceneView().getLastDrawCalls();
    state.SetLabel (view.getSceneView().getDeviceDescription().toStdString());
}
BENCHMARK (thumbnailAndFrame)->UseManualTime()->Iterations (3)->Unit (benchmark::kMillisecond);
} // namespace
