#pragma once

// The application's services by name only, for headers that hold references or pointers to them.
namespace nq::services
{
class ProjectService;
class AutosaveService;
class TransportService;
class TimelineService;
class TrackService;
class ClipService;
class WaveformService;
class AudioEditService;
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
} // namespace nq::services
