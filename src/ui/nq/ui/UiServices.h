/*
 * Carries references to the engine context and the services through the views as one argument. It
 * owns nothing and includes nothing: whoever calls a service includes that service's header. The
 * objects have to outlive each holder of the struct, copies included, since a copy refers to the
 * same objects.
 */
#pragma once

namespace nq::engine
{
// Forward declarations are enough because the struct below holds references only; a change in a
// service header then does not recompile a file merely for including this one.
class EngineContext;
}

namespace nq::services
{
// A new service needs a declaration here and a reference in the struct.
class ProjectService;
class TransportService;
class TimelineService;
class TrackService;
class ClipService;
class WaveformService;
class PluginService;
class MixerService;
class MidiService;
class MidiClipService;
class MidiControllerService;
class NotePreviewService;
class BakeService;
class ExportService;
class SendService;
class AutomationService;
class SignatureService;
class PreviewService;
class MidiLearnService;
class AutosaveService;
class ProjectSettingsService;
class TemplateService;
class DiagnosticsService;
class MarkerService;
class RackService;
class ExternalMidiService;
class DrumMapService;
class SamplerService;
class ExpressionMapService;
class ContentService;
class LibraryService;
class UpdateService;
class AudioEditService;
} // namespace nq::services

namespace nq::ui
{
/** What the views work with: the engine context and every service, owned by the application. */
struct UiServices
{
    // References cannot be left unset or bound anew, so each member must be given when the struct
    // is created, and the struct cannot be assigned to afterwards. Without a constructor the
    // values are matched by position: a member inserted in the middle shifts those after it in a
    // positional initialiser.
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
};
} // namespace nq::ui
