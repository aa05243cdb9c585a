/*
 * Makes the window's services as members of one object, from a context, a project service and a
 * data folder. The constructor stores just these three; the default member initialisers then build
 * the services from top to bottom, several of them out of services further up. `ui()` gathers the
 * finished members into the bundle that a window is constructed with. The object therefore has to
 * outlive that window, and the context and project have to outlive the object.
 */
#pragma once

#include "nq/services/clips/AudioEditService.h"
#include "nq/services/mixing/AutomationService.h"
#include "nq/services/project/AutosaveService.h"
#include "nq/services/mixing/BakeService.h"
#include "nq/services/clips/ClipService.h"
#include "nq/services/content/ContentService.h"
#include "nq/services/DiagnosticsService.h"
#include "nq/services/midi/DrumMapService.h"
#include "nq/services/export/ExportService.h"
#include "nq/services/midi/ExpressionMapService.h"
#include "nq/services/midi/ExternalMidiService.h"
#include "nq/services/content/LibraryService.h"
#include "nq/services/timeline/MarkerService.h"
#include "nq/services/midi/MidiClipService.h"
#include "nq/services/midi/MidiControllerService.h"
#include "nq/services/midi/MidiLearnService.h"
#include "nq/services/midi/MidiService.h"
#include "nq/services/mixing/MixerService.h"
#include "nq/services/midi/NotePreviewService.h"
#include "nq/services/plugins/PluginService.h"
#include "nq/services/clips/PreviewService.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/project/ProjectSettingsService.h"
#include "nq/services/mixing/RackService.h"
#include "nq/services/tracks/SamplerService.h"
#include "nq/services/mixing/SendService.h"
#include "nq/services/timeline/SignatureService.h"
#include "nq/services/project/TemplateService.h"
#include "nq/services/timeline/TimelineService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/services/timeline/TransportService.h"
#include "nq/services/content/UpdateService.h"
#include "nq/services/clips/WaveformService.h"
#include "nq/ui/window/ThreadKeeper.h"
#include "nq/ui/window/UiServices.h"

namespace nq::test
{
/** Every service the main window is given, made the way the program makes them, over an engine
    context and a project service that the caller owns; data folders under `appData`. */
struct WindowServices
{
    // The body stays empty because the initialisers at the members do the rest, once the three
    // values here are set.
    WindowServices (engine::EngineContext& c, services::ProjectService& p, const juce::File& data)
        : appData (data), context (c), project (p)
    {
    }

    // This and the two references below have to stay the first members, since the initialisers
    // further down read them. The folder is a copy, so the caller's `File` may go away.
    juce::File appData;
    // Held by reference: the caller destroys this object first, and the context and project after
    // it.
    engine::EngineContext& context;
    services::ProjectService& project;
    services::AutosaveService autosave { project, context };
    // Needed by `externalMidi` below, so it has to be declared above it.
    services::TransportService transport { project };
    services::TimelineService timeline { project };
    // Handed to eight services further down, from `bakes` to `library`. Moving it below one of
    // them would pass on an object whose constructor has not run yet.
    services::TrackService tracks { project };
    services::ClipService clips { project };
    services::WaveformService waveforms { project };
    services::AudioEditService audioEdits { project };
    // Above `sampler` and `library`, which are both built with it.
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
    // `getChildFile` only joins the path: with `/tmp/a` as `appData` this is `/tmp/a/Vorlagen`,
    // and nothing is created here.
    services::TemplateService templates { project, appData.getChildFile ("Vorlagen") };
    // The inner braces make one argument out of three folders, matched by position, so their order
    // matters.
    services::DiagnosticsService diagnostics { context,
                                               project,
                                               { appData.getChildFile ("Logs"), appData.getChildFile ("Haenger"),
                                                 appData.getChildFile ("Absturz") } };
    services::MarkerService markers { project };
    services::RackService racks { project, tracks };
    services::ExternalMidiService externalMidi { project, tracks, transport };
    services::DrumMapService drumMaps { project, tracks, appData.getChildFile ("DrumMaps") };
    // Takes part in a chain: it needs `tracks` and `plugins`, and `library` needs it in turn.
    services::SamplerService sampler { project, tracks, plugins };
    services::ExpressionMapService expressionMaps { project, tracks, appData.getChildFile ("ExpressionMaps") };
    services::ContentService content { appData.getChildFile ("Content"), services::ContentService::defaultCatalog() };
    services::UpdateService updates { {}, "0.1.0", appData.getChildFile ("Updates.txt"), "linux-x64" };
    // Depends on four other services, so it comes after them all; members are destroyed in
    // reverse, so it is also gone before them.
    services::LibraryService library { plugins, content, sampler, tracks, appData.getChildFile ("Bibliothek.json") };
    // The last member, so it is destroyed before the services.
    ui::ThreadKeeper threadKeeper;

    // Matched to the fields of `UiServices` by position, not by name. The order differs from the
    // declarations above: `autosave` is declared first but follows `midiLearn` here, and
    // `audioEdits` comes next to last. A new field there needs its entry at the same place here.
    ui::UiServices ui()
    {
        return { context,  project,        transport,   timeline,   tracks,      clips,        waveforms,
                 plugins,  mixer,          midi,        midiClips,  controllers, notePreview,  bakes,
                 exports,  sends,          automation,  signatures, preview,     midiLearn,    autosave,
                 settings, templates,      diagnostics, markers,    racks,       externalMidi, drumMaps,
                 sampler,  expressionMaps, content,     library,    updates,     audioEdits,   threadKeeper };
    }
};
} // namespace nq::test
