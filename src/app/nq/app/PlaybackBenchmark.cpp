#include "nq/app/PlaybackBenchmark.h"

#include "nq/app/HeadlessOutput.h"

#include <nq/engine/EngineContext.h>
#include <nq/services/ProjectService.h>
#include <nq/te/DeviceManager.h>

namespace nq::app
{
PlaybackBenchmark::PlaybackBenchmark (engine::EngineContext& context, services::ProjectService& projectService,
                                      services::TransportService& transportService, std::function<void()> finished)
    : engineContext (context), project (projectService), transport (transportService), onFinished (std::move (finished))
{
}

PlaybackBenchmark::~PlaybackBenchmark()
{
    stopTimer();
}

double PlaybackBenchmark::measureSecondsFromArgument (const juce::String* argument)
{
    if (argument == nullptr)
        return 20.0;
    const double seconds = argument->getDoubleValue();
    return seconds > 1.0 ? seconds : 1.0;
}

bool PlaybackBenchmark::start()
{
    const auto arguments = juce::JUCEApplicationBase::getCommandLineParameterArray();
    const int index = arguments.indexOf ("--bench-playback");
    if (index < 0 || index + 1 >= arguments.size())
    {
        printLine ("Aufruf: --bench-playback <Projekt.tracktionedit> [Sekunden] [Startsekunde]");
        return false;
    }

    const auto projectFile = fileFromArgument (arguments[index + 1]);
    measureSeconds = measureSecondsFromArgument (index + 2 < arguments.size() ? &arguments.getReference (index + 2) : nullptr);
    startSeconds = index + 3 < arguments.size() ? arguments[index + 3].getDoubleValue() : 0.0;

    if (auto opened = project.openProject (projectFile); ! opened)
    {
        printLine (juce::String::fromUTF8 ("Projekt nicht geöffnet: ") + juce::String::fromUTF8 (opened.error().message.c_str()));
        return false;
    }

    printLine ("Projekt: " + projectFile.getFullPathName());

    auto& devices = engineContext.getDeviceManager();
    printLine ("Audio: " + juce::String (devices.getSampleRate()) + " Hz, Block " + juce::String (devices.getBlockSize())
               + ", Kerne im System: " + juce::String (juce::SystemStats::getNumCpus()) + juce::String::fromUTF8 (", Kerne für Audio: ")
               + juce::String (engineContext.getEngine().getEngineBehaviour().getNumberOfCPUsToUseForAudio()));

    printLine (juce::String::fromUTF8 ("Wiedergabe nicht verfügbar: Engine ohne Audiowiedergabe."));
    return false;
}
} // namespace nq::app
