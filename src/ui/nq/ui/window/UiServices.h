/*
 * Bundles references to the engine context, the services and the thread keeper, so that a dialog
 * or window function takes one argument instead of a long list. The struct creates and destroys
 * nothing; a function such as `showAudioSettings` picks out the members it needs and passes them
 * on. Declarations are enough for references, so code that calls a service includes that service's
 * own header.
 */
#pragma once

#include "nq/services/ServicesFwd.h"

namespace nq::engine
{
class EngineContext;
}

namespace nq::ui
{
class ThreadKeeper;

/** What the views work with: the engine context, every service and the thread keeper, owned by the application. */
struct UiServices
{
    // The members are references: the struct cannot be default-constructed or assigned, and each
    // object must outlive it. Initialisers without names are matched by position, so a member
    // added or moved here has to be added or moved in them too.
    engine::EngineContext& engineContext;
    services::ProjectService& projectService;
    services::TransportService& transportService;
    services::TimelineService& timelineService;
    services::TrackService& trackService;
    services::ClipService& clipService;
    services::WaveformService& waveformService;
    services::PluginService& pluginService;
    services::MixerService& mixerService;
    services::MidiService& midiService;
    services::MidiClipService& midiClipService;
    services::MidiControllerService& midiControllerService;
    services::NotePreviewService& notePreviewService;
    services::BakeService& bakeService;
    services::ExportService& exportService;
    services::SendService& sendService;
    services::AutomationService& automationService;
    services::SignatureService& signatureService;
    services::PreviewService& previewService;
    services::MidiLearnService& midiLearnService;
    services::AutosaveService& autosaveService;
    services::ProjectSettingsService& projectSettingsService;
    services::TemplateService& templateService;
    services::DiagnosticsService& diagnosticsService;
    services::MarkerService& markerService;
    services::RackService& rackService;
    services::ExternalMidiService& externalMidiService;
    services::DrumMapService& drumMapService;
    services::SamplerService& samplerService;
    services::ExpressionMapService& expressionMapService;
    services::ContentService& contentService;
    services::LibraryService& libraryService;
    services::UpdateService& updateService;
    services::AudioEditService& audioEditService;
    /** Workers that would not stop when their view closed (a blocked download) end here. */
    ThreadKeeper& threadKeeper;
};
} // namespace nq::ui
