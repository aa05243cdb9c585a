#pragma once

#include "nq/services/AudioEditService.h"
#include "nq/services/AutomationService.h"
#include "nq/services/AutosaveService.h"
#include "nq/services/BakeService.h"
#include "nq/services/ClipService.h"
#include "nq/services/ContentService.h"
#include "nq/services/DiagnosticsService.h"
#include "nq/services/DrumMapService.h"
#include "nq/services/ExportService.h"
#include "nq/services/ExpressionMapService.h"
#include "nq/services/ExternalMidiService.h"
#include "nq/services/LibraryService.h"
#include "nq/services/MarkerService.h"
#include "nq/services/MidiClipService.h"
#include "nq/services/MidiControllerService.h"
#include "nq/services/MidiLearnService.h"
#include "nq/services/MidiService.h"
#include "nq/services/MixerService.h"
#include "nq/services/NotePreviewService.h"
#include "nq/services/PluginService.h"
#include "nq/services/PreviewService.h"
#include "nq/services/ProjectService.h"
#include "nq/services/ProjectSettingsService.h"
#include "nq/services/RackService.h"
#include "nq/services/SamplerService.h"
#include "nq/services/SendService.h"
#include "nq/services/SignatureService.h"
#include "nq/services/TemplateService.h"
#include "nq/services/TimelineService.h"
#include "nq/services/TrackService.h"
#include "nq/services/TransportService.h"
#include "nq/services/UpdateService.h"
#include "nq/services/WaveformService.h"
#include "nq/ui/ThreadKeeper.h"
#include "nq/ui/UiServices.h"

namespace nq::test
{
/** Every service the main window is given, made the way the program makes them, over an engine
    context and a project service that the caller owns; data folders under `appData`. */
struct WindowServices
{
    WindowServices (engine::EngineContext& c, services::ProjectService& p, const juce::File& data)
        : appData (data), context (c), project (p)
    {
    }

    juce::File appData;
    engine::EngineContext& context;
    services::ProjectService& project;
    services::AutosaveService autosave { project, context };
    services::TransportService transport { project };
    services::TimelineService timeline { project };
    services::TrackService tracks { project };
    services::ClipService clips { project };
    services::WaveformService waveforms { project };
    services::AudioEditService audioEdits { project };
    services::PluginService plugins { context, project };
    services::MixerService mixer { project };
    services::MidiService midi { context };
    services::MidiClipService midiClips { project };
    services::MidiControllerService controllers { project };
    services::NotePreviewService notePreview { project };
    services::BakeService bakes { project, tracks };
    services::ExportService exports { project };
    services::SendService sends { project, tracks };
    services::AutomationService automation { project };
    services::SignatureService signatures { project };
    services::PreviewService preview { context };
    services::MidiLearnService midiLearn { context, project };
    services::ProjectSettingsService settings { context, project };
    services::TemplateService templates { project, appData.getChildFile ("Vorlagen") };
    services::DiagnosticsService diagnostics { context, project, { appData.getChildFile ("Logs"), appData.getChildFile ("Haenger"), appData.getChildFile ("Absturz") } };
    services::MarkerService markers { project };
    services::RackService racks { project, tracks };
    services::ExternalMidiService externalMidi { project, tracks, transport };
    services::DrumMapService drumMaps { project, tracks, appData.getChildFile ("DrumMaps") };
    services::SamplerService sampler { project, tracks, plugins };
    services::ExpressionMapService expressionMaps { project, tracks, appData.getChildFile ("ExpressionMaps") };
    services::ContentService content { appData.getChildFile ("Content"), services::ContentService::defaultCatalog() };
    services::UpdateService updates { {}, "0.1.0", appData.getChildFile ("Updates.txt"), "linux-x64" };
    services::LibraryService library { plugins, content, sampler, tracks, appData.getChildFile ("Bibliothek.json") };
    ui::ThreadKeeper threadKeeper;

    ui::UiServices ui()
    {
        return { context, project, transport, timeline, tracks, clips, waveforms, plugins, mixer, midi, midiClips,
                 controllers, notePreview, bakes, exports, sends, automation, signatures, preview, midiLearn, autosave,
                 settings, templates, diagnostics, markers, racks, externalMidi, drumMaps, sampler, expressionMaps,
                 content, library, updates, audioEdits, threadKeeper };
    }
};
} // namespace nq::test
