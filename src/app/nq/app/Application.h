#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "nq/services/ServicesFwd.h"

#include <memory>

namespace nq::engine
{
class EngineContext;
}

namespace nq::ui
{
class NqLookAndFeel;
class ProjectWindow;
class QueuedWindowEvents;
class TaskProgressWindow;
class ThreadKeeper;
} // namespace nq::ui

namespace nq::app
{
class HangWatchdog;
class PlaybackBenchmark;

/** The Tolvane program: chooses its mode from the command line (the engine's plug-in scan
    worker, the headless scan and benchmarks, or the normal start), owns everything it creates
    and tears it down in the reverse order. */
class Application : public juce::JUCEApplication
{
public:
    /** `programFile` is this program as it lies in its installation: the shipped plug-ins are
        looked up beside it and it is started to scan plug-ins (a test gives a layout of its own). */
    explicit Application (juce::File programFile = juce::File::getSpecialLocation (juce::File::currentExecutableFile));
    ~Application() override;

    const juce::String getApplicationName() override { return "Tolvane"; }
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    /** With a window, it closes the project first (asking about unsaved changes); else quits at once. */
    void systemRequestedQuit() override;

    /** The names of what the last start created, in creation order. */
    const juce::StringArray& getCreationOrder() const noexcept { return creationOrder; }

private:
    /** Destroys the window, the watchdog, the services in reverse order of
        creation, the engine context and the look and feel. */
    void releaseAll();
    void startNormally();
    void startLogging();
    void applyLanguage();
    void installBundledPlugins();
    void createEngineContext();
    void runHeadlessPluginScan();
    void runHeadlessPlaybackBenchmark (const juce::String& commandLine);
    void runHeadlessBakeBenchmark();

    /** Fills the member and notes its name in the creation order. */
    template <typename T, typename... Args>
    T& create (std::unique_ptr<T>& member, const char* name, Args&&... args)
    {
        member = std::make_unique<T> (std::forward<Args> (args)...);
        creationOrder.add (name);
        return *member;
    }

    juce::StringArray creationOrder;
    const juce::File programFile;
    juce::StringArray startNotices; // failures of the start that the window tells once it is there

    std::unique_ptr<juce::FileLogger> logger;
    std::unique_ptr<ui::NqLookAndFeel> lookAndFeel;
    std::unique_ptr<engine::EngineContext> engineContext;
    std::unique_ptr<ui::TaskProgressWindow> taskProgress; // how the engine shows long jobs
    std::unique_ptr<HangWatchdog> hangWatchdog;

    std::unique_ptr<services::ProjectService> projectService;
    std::unique_ptr<services::AutosaveService> autosaveService;
    std::unique_ptr<services::TransportService> transportService;
    std::unique_ptr<services::TimelineService> timelineService;
    std::unique_ptr<services::TrackService> trackService;
    std::unique_ptr<services::ClipService> clipService;
    std::unique_ptr<services::WaveformService> waveformService;
    std::unique_ptr<services::AudioEditService> audioEditService;
    std::unique_ptr<services::PluginService> pluginService;
    std::unique_ptr<services::MixerService> mixerService;
    std::unique_ptr<services::MidiService> midiService;
    std::unique_ptr<services::MidiClipService> midiClipService;
    std::unique_ptr<services::MidiControllerService> midiControllerService;
    std::unique_ptr<services::NotePreviewService> notePreviewService;
    std::unique_ptr<services::BakeService> bakeService;
    std::unique_ptr<services::ExportService> exportService;
    std::unique_ptr<services::SendService> sendService;
    std::unique_ptr<services::AutomationService> automationService;
    std::unique_ptr<services::SignatureService> signatureService;
    std::unique_ptr<services::PreviewService> previewService;
    std::unique_ptr<services::MidiLearnService> midiLearnService;
    std::unique_ptr<services::ProjectSettingsService> projectSettingsService;
    std::unique_ptr<services::TemplateService> templateService;
    std::unique_ptr<services::DiagnosticsService> diagnosticsService;
    std::unique_ptr<services::MarkerService> markerService;
    std::unique_ptr<services::RackService> rackService;
    std::unique_ptr<services::ExternalMidiService> externalMidiService;
    std::unique_ptr<services::DrumMapService> drumMapService;
    std::unique_ptr<services::SamplerService> samplerService;
    std::unique_ptr<services::ExpressionMapService> expressionMapService;
    std::unique_ptr<services::ContentService> contentService;
    std::unique_ptr<services::LibraryService> libraryService;
    std::unique_ptr<services::UpdateService> updateService;
    std::unique_ptr<ui::ThreadKeeper> threadKeeper; // outlives the views, goes before the services its workers use

    std::unique_ptr<ui::QueuedWindowEvents> queuedWindowEvents;
    std::unique_ptr<ui::ProjectWindow> projectWindow;
    std::unique_ptr<PlaybackBenchmark> playbackBenchmark;
};
} // namespace nq::app
