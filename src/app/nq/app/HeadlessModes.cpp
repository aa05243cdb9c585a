// The application's modes without a window: the plug-in scan and the two benchmarks.
#include "nq/app/Application.h"

#include "nq/app/ApplicationServices.h"
#include "nq/app/BakeBenchmark.h"
#include "nq/app/HeadlessOutput.h"
#include "nq/app/PlaybackBenchmark.h"

#include "nq/engine/EngineContext.h"

namespace nq::app
{
// The engine context must exist before the services, which are created from a reference to it; the
// same order holds in the two benchmark modes.
void Application::runHeadlessPluginScan()
{
    createEngineContext();
    auto& project = create (projectService, "ProjectService", *engineContext);
    auto& plugins = create (pluginService, "PluginService", *engineContext, project);

    const auto result = plugins.scanAllFormats ([] (const juce::String& text) { printLine ("  scan: " + text); });
    printLine ("Plugins vorher: " + juce::String (result.typesBefore) +
               ", nachher: " + juce::String (result.typesAfter));
    for (const auto& file : result.failedFiles)
        printLine ("  fehlgeschlagen: " + file);
    for (const auto& info : plugins.getAvailableEffects())
        printLine ("  " + info.format + " | " + info.manufacturer + " | " + info.name);
}

// The parameter is unnamed because the benchmark reads the command line itself in start().
void Application::runHeadlessPlaybackBenchmark (const juce::String&)
{
    createEngineContext();
    engineContext->enableAllAudioInputs();
    auto& project = create (projectService, "ProjectService", *engineContext);
    auto& transport = create (transportService, "TransportService", project);
    // start() returns while playback is still running, and the benchmark's timer does the
    // measuring. The application therefore has to stay alive until this callback quits it.
    create (playbackBenchmark, "PlaybackBenchmark", *engineContext, project, transport,
            [] { juce::JUCEApplicationBase::quit(); });

    // After a failed start no timer runs, so the callback would never come and the application has
    // to quit here.
    if (!playbackBenchmark->start())
    {
        setApplicationReturnValue (1); // a script must see that nothing was measured
        quit();
    }
}

void Application::runHeadlessBakeBenchmark()
{
    createEngineContext();
    auto& project = create (projectService, "ProjectService", *engineContext);
    auto& tracks = create (trackService, "TrackService", project);
    auto& bakes = create (bakeService, "BakeService", project, tracks);
    // The result is known as soon as the call returns, so unlike playback this mode needs no
    // callback.
    if (!runBakeBenchmark (project, bakes, getCommandLineParameterArray()))
        setApplicationReturnValue (1); // a script must see that nothing was measured
}
} // namespace nq::app
