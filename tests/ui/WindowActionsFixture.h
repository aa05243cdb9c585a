/*
 * Puts the services and an arrangement view on top of the engine and project that `ServicesTest`
 * opens, without a main window. `SetUp` runs the base fixture, builds `Rest` on the open project
 * and then gives some of its services to the view; `TearDown` goes the other way round. The view
 * and `ui()` are filled from the same `Rest`, so an action under test and the checks after it work
 * on one project. What an action reports through `showError` lands in `errors`.
 */
#pragma once

#include "ServicesFixture.h"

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
#include "nq/services/project/ProjectSettingsService.h"
#include "nq/services/mixing/RackService.h"
#include "nq/services/tracks/SamplerService.h"
#include "nq/services/mixing/SendService.h"
#include "nq/services/ShortcutService.h"
#include "nq/services/timeline/SignatureService.h"
#include "nq/services/project/TemplateService.h"
#include "nq/services/timeline/TimelineService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/services/timeline/TransportService.h"
#include "nq/services/content/UpdateService.h"
#include "nq/services/clips/WaveformService.h"
#include "nq/te/core/PropertyStorage.h"
#include "nq/test/XDisplayAvailable.h"
#include "nq/ui/arrange/ArrangeView.h"
#include "nq/ui/window/Commands.h"
#include "nq/ui/window/ThreadKeeper.h"
#include "nq/ui/lanes/TrackActions.h"
#include "nq/ui/window/UiServices.h"

namespace nq::test
{
/** Every service the window is given, over the fixture's engine and open project, and an
    arrangement view on them; failures meant for the error box are collected in `errors`. */
class WindowActionsTest : public ServicesTest
{
protected:
    // Groups the services so that they can be made in one step, after the base `SetUp` has run:
    // the constructor needs an engine context and a project service, which the fixture does not
    // have yet when it is constructed itself.
    struct Rest
    {
        // Members are made in the order of their declarations below, whatever the order of this
        // list, so keep both the same. `getChildFile` only joins a path and creates nothing on
        // disk.
        Rest (engine::EngineContext& context, services::ProjectService& project, const juce::File& data)
            : autosave (project, context), transport (project), timeline (project), tracks (project), clips (project),
              waveforms (project), audioEdits (project), plugins (context, project), mixer (project), midi (context),
              midiClips (project), controllers (project), notePreview (project), bakes (project, tracks),
              exports (project), sends (project, tracks), automation (project), signatures (project), preview (context),
              midiLearn (context, project), settings (context, project),
              templates (project, data.getChildFile ("Vorlagen")),
              diagnostics (
                  context, project,
                  { data.getChildFile ("Logs"), data.getChildFile ("Haenger"), data.getChildFile ("Absturz") }),
              markers (project), racks (project, tracks), externalMidi (project, tracks, transport),
              drumMaps (project, tracks, data.getChildFile ("DrumMaps")), sampler (project, tracks, plugins),
              expressionMaps (project, tracks, data.getChildFile ("ExpressionMaps")),
              content (data.getChildFile ("Content"), services::ContentService::defaultCatalog()),
              updates ({}, "0.1.0", data.getChildFile ("Updates.txt"), "linux-x64"),
              library (plugins, content, sampler, tracks, data.getChildFile ("Bibliothek.json"))
        {
        }

        services::AutosaveService autosave;
        services::TransportService transport;
        services::TimelineService timeline;
        // Has to stay above `bakes`, `sends`, `racks`, `externalMidi`, `drumMaps`, `sampler`,
        // `expressionMaps` and `library`, which are given it when they are made.
        services::TrackService tracks;
        services::ClipService clips;
        services::WaveformService waveforms;
        services::AudioEditService audioEdits;
        services::PluginService plugins;
        services::MixerService mixer;
        services::MidiService midi;
        services::MidiClipService midiClips;
        services::MidiControllerService controllers;
        services::NotePreviewService notePreview;
        services::BakeService bakes;
        services::ExportService exports;
        services::SendService sends;
        services::AutomationService automation;
        services::SignatureService signatures;
        services::PreviewService preview;
        services::MidiLearnService midiLearn;
        services::ProjectSettingsService settings;
        services::TemplateService templates;
        services::DiagnosticsService diagnostics;
        services::MarkerService markers;
        services::RackService racks;
        services::ExternalMidiService externalMidi;
        services::DrumMapService drumMaps;
        services::SamplerService sampler;
        services::ExpressionMapService expressionMaps;
        services::ContentService content;
        services::UpdateService updates;
        // Built from `plugins`, `content`, `sampler` and `tracks`, so it is declared after them
        // and destroyed before them.
        services::LibraryService library;
        // Default-constructed, hence absent from the list above; as the last member it is
        // destroyed first.
        ui::ThreadKeeper threadKeeper;
    };

    void SetUp() override
    {
        // A failure returns from here before the base `SetUp` has run. GoogleTest then skips the
        // test body but still calls `TearDown`, which has to cope with that.
        ASSERT_TRUE (xDisplayAvailable());
        ServicesTest::SetUp();
        // An ASSERT that fails in the base `SetUp` leaves that function alone, not this one.
        // Without this check the next step could dereference a context or project that was never
        // made.
        if (HasFatalFailure())
            return;
        rest = std::make_unique<Rest> (*context, *projectService, folder / "data");
        // Fixes the tempo before the view exists: at 120 BPM a beat lasts 60 / 120 = 0.5 s.
        rest->timeline.setTempoBpm (120.0);
        // The braces fill `ArrangeView::Services` by position, so their order has to follow that
        // struct.
        view = std::make_unique<ui::ArrangeView> (ui::ArrangeView::Services {
            rest->tracks, rest->clips, rest->midiClips, rest->transport, rest->timeline, rest->waveforms, rest->mixer,
            rest->automation, rest->signatures, rest->markers });
        view->setBounds (0, 0, 1200, 700);
        // Comes last, so that messages queued by the steps above are dealt with before the test
        // body starts.
        deliverPendingMessages();
    }

    // The view goes before the services it was given, and these go before the base class takes
    // down the project and context. Resetting an empty pointer does nothing, so this also works
    // after a `SetUp` that stopped early.
    void TearDown() override
    {
        view.reset();
        rest.reset();
        if (projectService != nullptr)
            ServicesTest::TearDown();
    }

    // Needs `rest`, so call it after `SetUp`. The order is that of `UiServices`, not of `Rest`:
    // `audioEdits` is declared seventh there but goes in second to last here.
    ui::UiServices ui()
    {
        auto& r = *rest;
        return { *context,      *projectService, r.transport,    r.timeline,   r.tracks,      r.clips,
                 r.waveforms,   r.plugins,       r.mixer,        r.midi,       r.midiClips,   r.controllers,
                 r.notePreview, r.bakes,         r.exports,      r.sends,      r.automation,  r.signatures,
                 r.preview,     r.midiLearn,     r.autosave,     r.settings,   r.templates,   r.diagnostics,
                 r.markers,     r.racks,         r.externalMidi, r.drumMaps,   r.sampler,     r.expressionMaps,
                 r.content,     r.library,       r.updates,      r.audioEdits, r.threadKeeper };
    }

    // Asks the track service anew on each call, in the order it lists the audio tracks, so a test
    // can compare names and order before and after an action.
    juce::StringArray trackNames()
    {
        juce::StringArray names;
        for (auto* track : rest->tracks.getAudioTracks())
            names.add (rest->tracks.getTrackInfo (*track).name);
        return names;
    }

    // Declared before `view`, so that even without the explicit resets the view would be destroyed
    // first.
    std::unique_ptr<Rest> rest;
    std::unique_ptr<ui::ArrangeView> view;
    juce::StringArray errors;
    // Captures the fixture itself, so a copy of this sink must not be called once the test object
    // is gone. Repeated messages are kept, in the order they came.
    ui::ErrorSink showError = [this] (const juce::String& message) { errors.add (message); };
};
} // namespace nq::test
