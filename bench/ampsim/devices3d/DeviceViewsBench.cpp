// The rig's 3D device views: buildAmp per built-in model (the first, cold build of each with the
// mesh cache still empty, then warm ones), repainting an amp's printed face, the largest cabinet's
// studio in the hall, the largest amplifier description's open chassis, and the last frame time of
// the device, studio and circuit panels at 1000 x 360, medium quality. Prints figures; judges nothing.
#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/amp/AmpModule.h"
#include "nq/ampsim/artwork/RigAssets.h"
#include "nq/ampsim/artwork/RigFaces.h"
#include "nq/ampsim/cab/CabModule.h"
#include "nq/ampsim/chain/RigChain.h"
#include "nq/ampsim/ui3d/CircuitPanel.h"
#include "nq/ampsim/ui3d/DevicePanel.h"
#include "nq/ampsim/ui3d/StudioPanel.h"
#include "nq/test/XDisplaySupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <iostream>

namespace
{
using namespace nq::ampsim;

// Times scene building without a window, and real panel frames where an X display exists. The
// benchmarks and main share one rig through bench(), which holds the processor with its amp and
// cab modules and the asset store. The order in main matters: the cold builds come first, because
// an earlier buildAmp could fill the cache they need empty, then the panel frames, then the
// registered benchmarks. A parameter changed by one benchmark stays changed for whatever runs
// after it.
struct Bench
{
    AmpSimProcessor processor;
    RigAssetStore assets;
    AmpModule& amp() { return *dynamic_cast<AmpModule*> (processor.getChain()->findModule ("amp")); }
    CabModule& cab() { return *dynamic_cast<CabModule*> (processor.getChain()->findModule ("cab")); }
};

Bench& bench()
{
    // Built on the first call, not at program start, so that call must come after main has
    // initialised JUCE.
    static Bench instance;
    return instance;
}

double millisecondsOf (const std::function<void()>& job)
{
    const auto start = std::chrono::steady_clock::now();
    job();
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

// The argument is an index into the amp's model list. Scene and face are made outside the loop, so
// only buildAmp is timed.
void buildAmpWarm (benchmark::State& state)
{
    const auto& model = bench().amp().getModels()[static_cast<size_t> (state.range (0))];
    const auto face = ampFace (model, "amp");
    ui3d::DeviceScene device (bench().processor.getParameterState(), bench().assets);
    for (auto _ : state)
        device.buildAmp (model, face);
    state.SetLabel (model.id.toStdString());
}

void rebuildPrint (benchmark::State& state)
{
    const auto& model = bench().amp().getModels().front();
    ui3d::DeviceScene device (bench().processor.getParameterState(), bench().assets);
    device.buildAmp (model, ampFace (model, "amp"));
    for (auto _ : state)
    {
        // Model and face stay the same between iterations, so the key is dropped each time; that
        // call is part of the measured time.
        device.forgetPrintKey();
        device.rebuildPrint();
    }
}
BENCHMARK (rebuildPrint)->Unit (benchmark::kMillisecond);

void studioInTheHall (benchmark::State& state)
{
    auto& cab = bench().cab();
    auto& parameters = bench().processor.getParameterState();
    int largest = 0;
    // Compares width times height. The strict comparison keeps the first of equals: areas 40, 60,
    // 60 give index 1.
    for (size_t i = 0; i < cab.getModels().size(); ++i)
        if (cab.getModels()[i].width * cab.getModels()[i].height >
            cab.getModels()[static_cast<size_t> (largest)].width *
                cab.getModels()[static_cast<size_t> (largest)].height)
            largest = static_cast<int> (i);
    auto* room = parameters.getParameter ("cab.room");
    // setValueNotifyingHost takes a normalised value, hence the conversion of 4. It must precede
    // readStudioState, which reads these parameters.
    room->setValueNotifyingHost (room->convertTo0to1 (4.0f));
    const auto studio = ui3d::readStudioState (parameters, cab, bench().assets, largest);
    ui3d::StudioScene scene;
    for (auto _ : state)
        scene.build (studio);
    state.SetLabel (studio.cabId.toStdString());
}
BENCHMARK (studioInTheHall)->Unit (benchmark::kMicrosecond);

schematic::Description largestDescription()
{
    schematic::Description largest;
    for (const auto& model : bench().amp().getModels())
        for (int channel = 0; channel < static_cast<int> (model.channels.size()); ++channel)
        {
            auto d = schematic::describe (model, channel, true);
            // Size is components plus sections: 30 + 5 replaces 33 + 1. The first of equals stays,
            // and with no models the result is the empty description.
            if (d.components.size() + d.sections.size() > largest.components.size() + largest.sections.size())
                largest = std::move (d);
        }
    return largest;
}

void openChassis (benchmark::State& state)
{
    const auto description = largestDescription();
    ui3d::CircuitScene scene;
    for (auto _ : state)
        scene.build (description);
    state.SetLabel (std::to_string (description.components.size()) + " parts, " +
                    std::to_string (description.sections.size()) + " sections");
}
BENCHMARK (openChassis)->Unit (benchmark::kMicrosecond);

/** Shows the panel in a window until its view has drawn a few frames; its last frame time. */
template <typename Panel>
double lastFrameOf (Panel& panel)
{
    panel.setSize (1000, 360);
    panel.addToDesktop (0);
    panel.setVisible (true);
    auto& view = panel.getView();
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 30000.0;
    // Ends at three frames, on failure or after 30 seconds, whichever comes first. After a timeout
    // the returned figure may rest on fewer than three frames.
    while ((view.getFrameCount() < 3 && !view.hasFailed()) && juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        view.repaint();
        // Runs the message loop for 20 ms per round, as this thread would otherwise block the
        // window's messages while waiting.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    // A printed -1 ms means that the view failed, not a measured time.
    return view.hasFailed() ? -1.0 : view.getLastFrameMilliseconds();
}

// Each panel lives in its own block, so it is destroyed before the next one opens and two never
// draw together.
void printPanelFrames()
{
    auto& b = bench();
    const auto& model = b.amp().getModels().front();
    {
        ui3d::DevicePanel device (b.processor.getParameterState(), b.assets, &model, ampFace (model, "amp"));
        std::cout << "device panel last frame: " << lastFrameOf (device) << " ms" << std::endl;
    }
    {
        ui3d::StudioPanel studio (b.processor.getParameterState(), b.assets, b.cab());
        std::cout << "studio panel last frame: " << lastFrameOf (studio) << " ms" << std::endl;
    }
    {
        ui3d::CircuitPanel circuit;
        circuit.setDescription (largestDescription());
        std::cout << "circuit panel last frame: " << lastFrameOf (circuit) << " ms" << std::endl;
    }
}
} // namespace

int main (int argc, char** argv)
{
    nq::test::prepareXDisplay();
    benchmark::Initialize (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    {
        auto& b = bench();
        ui3d::DeviceScene device (b.processor.getParameterState(), b.assets);
        const auto& models = b.amp().getModels();
        for (size_t i = 0; i < models.size(); ++i)
        {
            const auto face = ampFace (models[i], "amp");
            std::cout << "buildAmp cold " << models[i].id << ": "
                      << millisecondsOf ([&] { device.buildAmp (models[i], face); }) << " ms" << std::endl;
            // Registered at run time because the model ids are known only once the rig exists,
            // whereas BENCHMARK registers before main starts.
            benchmark::RegisterBenchmark (("buildAmpWarm/" + models[i].id).toRawUTF8(), buildAmpWarm)
                ->Arg (static_cast<int> (i))
                ->Unit (benchmark::kMillisecond);
        }
    }
    // Without a display only the panel figures are left out; the benchmarks still run.
    if (nq::test::hasXDisplay())
        printPanelFrames();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
