// Cost of the 3D studio: a scene build per model (the first one makes the model's meshes), the motion
// of a tick, a tick of a microphone drag (which rebuilds the scene) and, under a display, the frame
// time of the live view. Prints figures, judges nothing.
#include "nq/piano/ui/GrandPanel.h"
#include "nq/piano/PianoProcessor.h"
#include "nq/test/XDisplaySupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
using namespace nq::piano;

ui3d::GrandState stateOf (int model)
{
    ui3d::GrandState state;
    state.model = (ModelKind)model;
    state.lettering = "SOSTAVO";
    return state;
}

/** Run once per model before the warm builds: the first build of a model makes its meshes. */
void buildCold (benchmark::State& state)
{
    for (auto _ : state)
    {
        ui3d::GrandScene scene;
        scene.build (stateOf ((int)state.range (0)));
        benchmark::DoNotOptimize (scene.scene.nodes.data());
    }
}

void buildWarm (benchmark::State& state)
{
    ui3d::GrandScene scene;
    scene.build (stateOf ((int)state.range (0)));
    for (auto _ : state)
        scene.build (stateOf ((int)state.range (0)));
    state.counters["nodes"] = (double)scene.scene.nodes.size();
}

void applyMotion (benchmark::State& state)
{
    ui3d::GrandScene scene;
    scene.build (stateOf ((int)state.range (0)));
    ui3d::GrandMotion motion;
    motion.lid = 1.0f;
    for (int k = 0; k < 88; k += 4)
    {
        motion.stringLevel[(std::size_t)k] = 0.6f;
        motion.strike[(std::size_t)k] = 0.5f;
        motion.keyDown[(std::size_t)k] = 0.7f;
        motion.boardLevel[(std::size_t)k] = 0.5f;
    }
    for (auto _ : state)
    {
        motion.lid = motion.lid > 0.99f ? 0.98f : 1.0f;
        benchmark::DoNotOptimize (scene.setMotion (motion));
    }
}

/** The panel over a prepared piano whose view does not run: each tick moves the microphone and rebuilds. */
void microphoneDragTick (benchmark::State& state)
{
    ::setenv ("NQ_UI3D", "0", 1);
    PianoProcessor processor;
    processor.setPlayConfigDetails (0, 2, 48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    auto* model = processor.getParameterState().getParameter ("model");
    model->setValueNotifyingHost (model->convertTo0to1 ((float)state.range (0)));
    ui3d::GrandPanel panel (processor);
    panel.setSize (900, 440);
    auto* position = processor.getParameterState().getParameter ("micPosition");
    float value = 0.3f;
    for (auto _ : state)
    {
        value = value > 0.6f ? 0.3f : value + 0.01f;
        position->setValueNotifyingHost (value);
        panel.refresh (false);
    }
    ::unsetenv ("NQ_UI3D");
}

/** Frames of the live view on screen under the machine's OpenGL (llvmpipe here). */
void liveFrame (benchmark::State& state)
{
    if (!nq::test::hasXDisplay())
    {
        state.SkipWithError ("needs an X display");
        return;
    }
    PianoProcessor processor;
    processor.setPlayConfigDetails (0, 2, 48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    ui3d::GrandPanel panel (processor);
    panel.setSize (900, 440);
    panel.addToDesktop (0);
    panel.setVisible (true);
    auto& view = panel.getView();
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 30000.0;
    while (!view.isReady() && !view.hasFailed() && juce::Time::getMillisecondCounterHiRes() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    if (!view.isReady())
    {
        state.SkipWithError (view.getFailureMessage().toRawUTF8());
        return;
    }
    double total = 0.0;
    int frames = 0;
    for (auto _ : state)
    {
        const int before = view.getFrameCount();
        auto camera = view.getCamera();
        camera.yaw += 0.01f;
        view.setCamera (camera, false);
        while (view.getFrameCount() == before && juce::Time::getMillisecondCounterHiRes() < deadline + 60000.0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        total += view.getLastFrameMilliseconds();
        ++frames;
    }
    state.counters["frame_ms"] = frames > 0 ? total / frames : 0.0;
}
} // namespace

BENCHMARK (buildCold)->DenseRange (0, 2)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (buildWarm)->DenseRange (0, 2)->Unit (benchmark::kMillisecond);
BENCHMARK (applyMotion)->DenseRange (0, 2)->Unit (benchmark::kMicrosecond);
BENCHMARK (microphoneDragTick)->DenseRange (0, 2)->Unit (benchmark::kMillisecond);
BENCHMARK (liveFrame)->Iterations (20)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    nq::test::prepareXDisplay();
    benchmark::Initialize (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
