/*
 * Runs the program from start to end: initialise picks a worker, headless or normal start, and
 * startNormally builds the log, language, engine, services and window in that order. Later objects
 * take references to earlier ones, so releaseAll takes them down largely in reverse. Problems met
 * before the window exists gather in startNotices and are shown once it does. Both shutdown and
 * the destructor call releaseAll, which is why it has to cope with objects that are already gone
 * or were never made.
 */
#include "nq/app/Application.h"

#include "nq/app/AppDataFolder.h"
#include "nq/app/ApplicationServices.h"
#include "nq/app/HangWatchdog.h"
#include "nq/app/LogFiles.h"
#include "nq/app/PlaybackBenchmark.h"
#include "nq/app/ReleaseManifestAddress.h"
#include "nq/app/VersionInfo.h"

#include <NqDawTranslations.h>
#include "nq/BuildInfo.h"
#include "nq/engine/EngineContext.h"
#include "nq/plugins/i18n/FoundationTranslations.h"
#include "nq/plugins/i18n/LanguageSetting.h"
#include "nq/plugins/i18n/Translator.h"
#include "nq/services/plugins/BundledPlugins.h"
#include "nq/te/engine/Engine.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/te/hosting/PluginManager.h"
#include "nq/ui/dialogs/ContentManagerDialog.h"
#include "nq/ui/look/NqLookAndFeel.h"
#include "nq/ui/window/ProjectWindow.h"
#include "nq/ui/window/QueuedWindowEvents.h"
#include "nq/ui/dialogs/TaskProgressWindow.h"
#include "nq/ui/window/ThreadKeeper.h"

#include "nq/app/StartNotices.h"
#include "nq/core/AtomicWrite.h"
#include "nq/te/core/PropertyStorage.h"

namespace nq::app
{
Application::Application (juce::File program) : programFile (std::move (program))
{
    // A write beyond the file-size limit then fails like one on a full disk and is told, not a death.
    core::treatFileSizeLimitAsWriteError();
}

Application::~Application()
{
    // Whatever a start left behind, when the framework never called shutdown.
    releaseAll();
    // JUCE holds the current logger as a plain pointer, so it is cleared before the object goes.
    // After a regular shutdown the logger is already null and this is skipped.
    if (logger != nullptr)
        juce::Logger::setCurrentLogger (nullptr);
    logger.reset();
}

const juce::String Application::getApplicationVersion() { return versionText(); }

void Application::initialise (const juce::String& commandLine)
{
    // Comes before everything else, so a process started as a plugin scan worker sets up no log,
    // services or window.
    if (engine::EngineContext::handlePluginScanWorkerStartup (commandLine))
        return;

    // Plain substring tests: a switch inside a longer argument still selects its mode.
    if (commandLine.contains ("--scan-plugins"))
    {
        runHeadlessPluginScan();
        quit();
        return;
    }
    // The first matching switch wins: with both --scan-plugins and --bench-bake given, only the
    // scan runs. This mode alone returns without calling quit() here, so the message loop goes on
    // after initialise; releaseAll drops playbackBenchmark.
    if (commandLine.contains ("--bench-playback"))
    {
        runHeadlessPlaybackBenchmark (commandLine);
        return;
    }
    if (commandLine.contains ("--bench-bake"))
    {
        runHeadlessBakeBenchmark();
        quit();
        return;
    }

    startNormally();
}

void Application::createEngineContext()
{
    create (engineContext, "EngineContext", "Tolvane");
    engineContext->registerInternalPlugins();
    // The scan worker is started from programFile, and its command line is answered by the first
    // check in initialise.
    engineContext->getEngine().getPluginManager().setScanWorkerExecutable (programFile);
}

void Application::startLogging()
{
    logger = startRunLogging (appDataFolder(), versionText());
    // Entered by hand because the logger comes from startRunLogging and not through create.
    creationOrder.add ("Log");
}

// Needs the log to be running, since it records the chosen language, and runs before the look and
// feel, services and window are made. German gets a further table of the program's own after the
// foundation's tables.
void Application::applyLanguage()
{
    using namespace plugins::i18n;
    const auto language = LanguageSetting (SharedSettings (SharedSettings::defaultFile())).resolve();

    auto tables = foundationTranslations();
    tables.push_back ({ Language::German, NqDawTranslations::de_txtSize, NqDawTranslations::de_txt });
    Translator::apply (language, tables);

    juce::Logger::writeToLog ("Sprache: " + toCode (language) + " (System " + juce::SystemStats::getUserLanguage() +
                              ")");
}

// Needs pluginService, which takes in the installed files. A failed install does not stop the
// start: the message goes to the log and to startNotices, and the program carries on without
// adding any files.
void Application::installBundledPlugins()
{
    services::BundledPlugins installer (services::BundledPlugins::defaultFolders (programFile), versionTag());
    auto installed = installer.install();
    if (!installed)
    {
        // The message is a UTF-8 std::string; fromUTF8 keeps umlauts intact, which juce::String's
        // plain char constructor does not promise.
        juce::Logger::writeToLog ("Mitgelieferte Plugins: " +
                                  juce::String::fromUTF8 (installed.error().message.c_str()));
        startNotices.add (juce::String::fromUTF8 (installed.error().message.c_str()));
        return;
    }

    if (const int added = pluginService->addPluginFiles (*installed); added > 0)
        juce::Logger::writeToLog ("Mitgelieferte Plugins neu bekannt: " + juce::String (added));
}

// The order of the create calls is the dependency order: a service can only be handed to those
// below it. A new service goes after everything its constructor takes, and releaseAll needs a
// matching reset.
void Application::startNormally()
{
    using namespace services;

    startLogging();
    applyLanguage();

    create (lookAndFeel, "LookAndFeel");
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());

    createEngineContext();
    auto& context = *engineContext;
    // No window exists yet to show these, so they wait in startNotices until the end of this
    // method.
    startNotices.addArray (settingsNotices (context.getEngine().getPropertyStorage()));
    context.enableAllAudioInputs();
    taskProgress = std::make_unique<ui::TaskProgressWindow>();
    context.setProgressPresenter (taskProgress.get());

    // Both probe functions hold a reference to the engine context, so the watchdog must not
    // outlive it; releaseAll drops it long before engineContext.
    HangWatchdog::AudioProbe probe;
    probe.cpuLoad = [&context] { return static_cast<float> (context.getDeviceManager().getCpuUsage()); };
    probe.streamTime = [&context] { return context.getDeviceManager().getCurrentStreamTime(); };
    const auto appData = appDataFolder();
    create (hangWatchdog, "HangWatchdog", appData.getChildFile ("Haenger"), std::move (probe));

    auto& project = create (projectService, "ProjectService", context);
    // A save, autosave or export killed in the last run left its partial files in these folders.
    for (const auto& recent : project.getRecentProjects())
        services::ProjectService::removeLeftovers (recent);
    create (autosaveService, "AutosaveService", project, context);
    auto& transport = create (transportService, "TransportService", project);
    create (timelineService, "TimelineService", project);
    auto& tracks = create (trackService, "TrackService", project);
    create (clipService, "ClipService", project);
    create (waveformService, "WaveformService", project);
    create (audioEditService, "AudioEditService", project);
    auto& plugins = create (pluginService, "PluginService", context, project);
    // Placed here because it uses pluginService, and because a failure must reach startNotices
    // before the window shows them.
    installBundledPlugins();
    creationOrder.add ("BundledPlugins");
    create (mixerService, "MixerService", project);
    create (midiService, "MidiService", context).ensureVirtualKeyboardExists();
    create (midiClipService, "MidiClipService", project);
    create (midiControllerService, "MidiControllerService", project);
    create (notePreviewService, "NotePreviewService", project);
    create (bakeService, "BakeService", project, tracks);
    create (exportService, "ExportService", project);
    create (sendService, "SendService", project, tracks);
    create (automationService, "AutomationService", project);
    create (signatureService, "SignatureService", project);
    create (previewService, "PreviewService", context);
    create (midiLearnService, "MidiLearnService", context, project);
    create (projectSettingsService, "ProjectSettingsService", context, project);
    create (templateService, "TemplateService", project, appData.getChildFile ("Vorlagen"));
    // The Haenger folder is the same one the watchdog was given above; the two paths have to stay
    // equal for diagnostics to look where the watchdog was pointed.
    create (diagnosticsService, "DiagnosticsService", context, project,
            DiagnosticsFolders { appData.getChildFile ("Logs"), appData.getChildFile ("Haenger"),
                                 appData.getChildFile ("Absturz") });
    create (markerService, "MarkerService", project);
    create (rackService, "RackService", project, tracks);
    create (externalMidiService, "ExternalMidiService", project, tracks, transport);
    create (drumMapService, "DrumMapService", project, tracks, appData.getChildFile ("DrumMaps"));
    auto& sampler = create (samplerService, "SamplerService", project, tracks, plugins);
    create (expressionMapService, "ExpressionMapService", project, tracks, appData.getChildFile ("ExpressionMaps"));
    auto& content =
        create (contentService, "ContentService", appData.getChildFile ("Content"), ContentService::defaultCatalog());
    create (updateService, "UpdateService", releaseManifestAddress(), juce::String (nq::versionNumber()),
            appData.getChildFile ("Updates.txt"), juce::String ("linux-x64"));
    create (libraryService, "LibraryService", plugins, content, sampler, tracks,
            appData.getChildFile ("Bibliothek.json"));
    threadKeeper = std::make_unique<ui::ThreadKeeper>();

    // Entries are matched by position and do not follow the creation order: autosaveService is
    // made right after the project but stands behind midiLearnService here. Each dereferenced
    // pointer must have been created above.
    ui::UiServices services { context,
                              project,
                              transport,
                              *timelineService,
                              tracks,
                              *clipService,
                              *waveformService,
                              plugins,
                              *mixerService,
                              *midiService,
                              *midiClipService,
                              *midiControllerService,
                              *notePreviewService,
                              *bakeService,
                              *exportService,
                              *sendService,
                              *automationService,
                              *signatureService,
                              *previewService,
                              *midiLearnService,
                              *autosaveService,
                              *projectSettingsService,
                              *templateService,
                              *diagnosticsService,
                              *markerService,
                              *rackService,
                              *externalMidiService,
                              *drumMapService,
                              sampler,
                              *expressionMapService,
                              content,
                              *libraryService,
                              *updateService,
                              *audioEditService,
                              *threadKeeper };
    // Made before the window and released after it, so it is there for the window's whole life.
    queuedWindowEvents = std::make_unique<ui::QueuedWindowEvents>();
    create (projectWindow, "ProjectWindow", "Tolvane", services);
    for (const auto& notice : startNotices)
        projectWindow->getContent().showError (notice);
}

// Can run twice, first from shutdown and then from the destructor: resetting an empty pointer does
// nothing, and the steps that use an object check for null. The window goes ahead of the services
// because it was built on references to them, and the watchdog goes early, while the engine its
// probe reads still exists.
void Application::releaseAll()
{
    playbackBenchmark.reset();
    projectWindow.reset();
    queuedWindowEvents.reset();
    hangWatchdog.reset();

    // an open content manager hands its download over to the keeper, which waits for it
    ui::ContentManagerDialog::closeAll();
    threadKeeper.reset();
    libraryService.reset();
    updateService.reset();
    contentService.reset();
    expressionMapService.reset();
    samplerService.reset();
    drumMapService.reset();
    externalMidiService.reset();
    rackService.reset();
    markerService.reset();
    diagnosticsService.reset();
    templateService.reset();
    projectSettingsService.reset();
    midiLearnService.reset();
    previewService.reset();
    signatureService.reset();
    automationService.reset();
    sendService.reset();
    exportService.reset();
    bakeService.reset();
    notePreviewService.reset();
    midiControllerService.reset();
    midiClipService.reset();
    midiService.reset();
    mixerService.reset();
    pluginService.reset();
    audioEditService.reset();
    waveformService.reset();
    clipService.reset();
    trackService.reset();
    timelineService.reset();
    transportService.reset();
    autosaveService.reset();
    projectService.reset();

    // The context was given a plain pointer to the progress window, so it is cleared before that
    // window is destroyed. The context is null when a scan worker start returned early or an
    // earlier call already released it.
    if (engineContext != nullptr)
        engineContext->setProgressPresenter (nullptr);
    taskProgress.reset();
    engineContext.reset();

    // Components fall back to JUCE's own look, so none is left pointing at the deleted one. A run
    // that never set its own look leaves the default alone.
    if (lookAndFeel != nullptr)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    lookAndFeel.reset();
}

// The log closes last, so the services can still write to it while they are released; its final
// entry is written after all of them are gone.
void Application::shutdown()
{
    releaseAll();

    juce::Logger::writeToLog ("Beendet");
    juce::Logger::setCurrentLogger (nullptr);
    logger.reset();
}

// With a window open, quitting is passed on as the step after closing the project, so it happens
// only when closeProjectThen calls back. Without one, as in the headless modes, there is no
// project window to ask and the program quits directly.
void Application::systemRequestedQuit()
{
    if (projectWindow != nullptr)
        projectWindow->closeProjectThen ([] { juce::JUCEApplicationBase::quit(); });
    else
        quit();
}
} // namespace nq::app
