// Prints how long the mixer views take on a large project: the console's rebuildStrips and one
// refreshStrips for 200 tracks with 8 inserts and 4 sends each, one 30 Hz tick with 12 strips
// showing, Inspector::refresh on such a track, and over a catalogue of 2,000 plug-ins the
// plug-in menu and one search keystroke of the plug-in library panel, and the media browser's
// handling of a selection of 1,000 files. Figures only.

#include "nq/bench/Timing.h"
#include "nq/engine/EngineContext.h"
#include "nq/services/midi/ExternalMidiService.h"
#include "nq/services/mixing/MixerService.h"
#include "nq/services/plugins/PluginService.h"
#include "nq/services/clips/PreviewService.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/mixing/RackService.h"
#include "nq/services/mixing/SendService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/services/timeline/TransportService.h"
#include "nq/services/clips/WaveformService.h"
#include "nq/te/engine/Engine.h"
#include "nq/te/hosting/PluginManager.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/ui/mixer/Inspector.h"
#include "nq/ui/window/MediaBrowser.h"
#include "nq/ui/mixer/MixConsole.h"
#include "nq/ui/plugins/PluginLibraryPanel.h"
#include "nq/ui/plugins/PluginMenu.h"

#include <chrono>
#include <cstdio>

namespace
{
using nq::bench::microsecondsPerCall;

using nq::bench::deliverPendingMessages;

/** Adds made-up descriptions until the catalogue lists 2,000 plug-ins. */
void fillCatalogue (nq::engine::EngineContext& context, int listed)
{
    // The list is bound by reference, so addType changes the plugin manager's own catalogue and
    // not a copy.
    auto& known = context.getEngine().getPluginManager().knownPluginList;
    // The argument is the number of entries already there: with 30 listed the loop adds 1,970, and
    // with 2,000 or more it adds none.
    for (int i = 0; i < 2000 - listed; ++i)
    {
        juce::PluginDescription d;
        d.name = "Plugin " + juce::String (i);
        // The remainder spreads the entries over 37 makers, so entries 1 and 38 both belong to
        // "Maker 1".
        d.manufacturerName = "Maker " + juce::String (i % 37);
        // Category and isInstrument hang on the same remainder: 0 gives "Fx|Delay", 1 gives "Fx"
        // and 2 gives a "Synth" that is flagged as an instrument. Change the two together.
        d.category = i % 3 == 0 ? "Fx|Delay" : (i % 3 == 1 ? "Fx" : "Synth");
        d.isInstrument = i % 3 == 2;
        d.pluginFormatName = "VST3";
        d.fileOrIdentifier = "/bench/" + d.name + ".vst3";
        // The list treats a description with the same file and unique id as a duplicate and
        // replaces the old entry. Distinct values keep the count growing by one per pass.
        d.uniqueId = 100000 + i;
        known.addType (d);
    }
}

// Returns the identifier of the first available effect that matches both name and format. The
// format test keeps out a plug-in of another format with the same name. An empty string means that
// nothing matched.
juce::String effectNamed (nq::services::PluginService& plugins, const juce::String& name)
{
    for (const auto& info : plugins.getAvailableEffects())
        if (info.name == name && info.format == "NQ")
            return info.identifier;
    return {};
}

void run()
{
    // The services below are built on the context and on each other, so the order of these
    // declarations matters: they are destroyed in reverse, and the context goes last.
    nq::engine::EngineContext context ("Tolvane");
    context.registerInternalPlugins();
    nq::services::ProjectService project (context);
    nq::services::TrackService tracks (project);
    nq::services::PluginService plugins (context, project);
    nq::services::MixerService mixer (project);
    nq::services::SendService sends (project, tracks);
    nq::services::TransportService transport (project);
    nq::services::RackService racks (project, tracks);
    nq::services::ExternalMidiService externalMidi (project, tracks, transport);

    // A name that does not exist yet is chosen, so the recursive delete at the end removes nothing
    // but what this run has put there.
    const auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("nq-mixer-views-bench", "");
    if (!project.createProject (folder, "Bench"))
    {
        std::printf ("Projekt konnte nicht angelegt werden\n");
        return;
    }

    const auto gain = effectNamed (plugins, "NQ Gain");
    const auto compressor = effectNamed (plugins, "NQ Compressor");
    for (int fx = 0; fx < 4; ++fx)
        (void)sends.createFxTrack ("FX " + juce::String (fx));
    // The FX tracks are made and listed before the audio tracks, so each audio track can get a
    // send to every one of them as soon as it exists.
    const auto fxTracks = sends.getFxTracks();
    juce::Array<nq::te::AudioTrack*> sources;
    for (int t = 0; t < 200; ++t)
    {
        // A track that could not be created is skipped, so sources may hold fewer than 200
        // entries. The code below therefore asks for its size instead of assuming the number.
        auto created = tracks.createAudioTrack ("Track " + juce::String (t), 2);
        if (!created)
            continue;
        sources.add (*created);
        // Slot 0 gets the compressor and slots 1 to 7 get the gain.
        for (int i = 0; i < 8; ++i)
            (void)plugins.insertPlugin (**created, i == 0 ? compressor : gain);
        for (const auto& fx : fxTracks)
            (void)sends.setSendLevel (**created, fx.id, -12.0f);
    }
    // Messages queued while the project was being built are handled here, so that they do not fall
    // into the first timed call.
    deliverPendingMessages();
    // The counts are read back from the project, not taken from the loop limits, so the line shows
    // what was really built. The first source track stands for the others in the insert and send
    // counts.
    std::printf ("Projekt: %d Spuren (%d mit je %d Inserts und %d Sends)\n", tracks.getAudioTracks().size(),
                 sources.size(), sources.isEmpty() ? 0 : plugins.getInserts (*sources[0]).size(),
                 sources.isEmpty() ? 0 : sends.getSends (*sources[0]).size());

    {
        // The block ends the console's life before the inspector is measured, so the two views
        // never exist side by side.
        nq::ui::MixConsole console (project, tracks, mixer, plugins, sends);
        // The width is exactly twelve strips plus the master, which matches the twelve strips
        // polled in the tick below.
        console.setBounds (0, 0, 12 * nq::ui::MixConsole::stripWidth + nq::ui::MixConsole::masterWidth, 700);
        deliverPendingMessages();
        // The helper returns microseconds, so dividing by 1000 gives the milliseconds that are
        // printed.
        std::printf ("MixConsole::rebuildStrips (%d Streifen): %.1f ms\n", console.getNumStrips(),
                     microsecondsPerCall (5, [&] (int) { console.rebuildStrips(); }) / 1000.0);
        std::printf ("MixConsole::refreshStrips: %.1f ms\n",
                     microsecondsPerCall (5, [&] (int) { console.refreshStrips(); }) / 1000.0);

        // the work of one tick: the master meter and the strips in view (the others do not poll)
        const auto visible = juce::jmin (12, console.getNumStrips());
        // The callback is called directly, without waiting for a timer, so the figure holds just
        // the work. 300 ticks stand for ten seconds at 30 Hz. The limit of twelve is lowered when
        // the console has fewer strips, which keeps getStrip within range.
        std::printf ("30-Hz-Takt mit %d sichtbaren Streifen: %.0f µs\n", visible,
                     microsecondsPerCall (300,
                                          [&] (int)
                                          {
                                              console.timerCallback();
                                              for (int s = 0; s < visible; ++s)
                                                  console.getStrip (s).poll();
                                          }));
    }

    if (!sources.isEmpty())
    {
        nq::ui::Inspector inspector (tracks, mixer, plugins, sends, racks, externalMidi);
        inspector.setSize (260, 900);
        inspector.setTrack (sources[0]);
        std::printf ("Inspector::refresh (8 Inserts, 4 Sends): %.0f µs\n",
                     microsecondsPerCall (100, [&] (int) { inspector.refresh(); }));
        // The inspector lets go of the track while both still exist, before it is destroyed at the
        // end of the block.
        inspector.setTrack (nullptr);
    }

    // The catalogue grows only now, so the console and inspector figures above are taken without
    // the 2,000 entries. The list is fetched again afterwards, because the count passed here
    // predates the additions.
    fillCatalogue (context, plugins.getAllPlugins().size());
    const auto all = plugins.getAllPlugins();
    std::printf ("buildPluginMenu über %d Einträge: %.0f µs\n", all.size(),
                 microsecondsPerCall (20, [&] (int) { (void)nq::ui::buildPluginMenu (all, 1); }));

    {
        nq::ui::PluginLibraryPanel panel (plugins);
        panel.setSize (820, 480);
        // a keystroke changes the search text and the panel filters the catalogue anew
        const juce::String typed = "Plugin 12";
        // One call per character: i = 0 searches for "P" and i = 8 for the whole "Plugin 12". The
        // result is the mean over these nine searches, from the broadest to the narrowest.
        const auto perKey = microsecondsPerCall (typed.length(),
                                                 [&] (int i)
                                                 {
                                                     // With false the text box sends no change message,
                                                     // so the explicit refresh is the one filter pass
                                                     // that this step asks for.
                                                     panel.getSearchBox().setText (typed.substring (0, i + 1), false);
                                                     panel.refresh();
                                                 });
        // The timing was finished in its own statement, so the rows counted here belong to the
        // complete search text.
        std::printf ("Bibliothek: Suche je Tastendruck über %d Einträge: %.0f µs (zuletzt %d Treffer)\n", all.size(),
                     perKey, panel.getRows().size());
    }

    {
        // 1,000 short WAV files, all selected at once (as a Shift-click does): one selection change
        const auto media = folder.getChildFile ("Media");
        // The folder lies inside the project folder and disappears with it at the end.
        media.createDirectory();
        juce::WavAudioFormat wav;
        juce::AudioBuffer<float> tone (1, 480);
        // A new AudioBuffer holds undefined samples, so it is cleared before it is written. Its
        // 480 samples are 10 ms of silence at 48 kHz.
        tone.clear();
        for (int i = 0; i < 1000; ++i)
        {
            // Padding to four digits, as in "take 0007.wav", makes the order by name the same as
            // the order by number.
            const auto file = media.getChildFile ("take " + juce::String (i).paddedLeft ('0', 4) + ".wav");
            // The writer lives for one pass of the loop. Its destructor completes the WAV header
            // and closes the file, so the files are finished before the browser lists them.
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 16, {}, 0));
            if (writer != nullptr)
                writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
        }
        nq::services::PreviewService preview (context);
        nq::services::WaveformService waveforms (project);
        nq::ui::MediaBrowser browser (preview, waveforms);
        browser.setSize (800, 400);
        browser.setRoot (media);
        // The directory is scanned on a background thread and the tree takes up the result through
        // messages. Both conditions are needed, and the message loop must run in between or the
        // rows would not appear.
        while (browser.getDirectoryList().isStillLoading() || browser.getTree().getNumRowsInTree() < 1000)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        auto& tree = browser.getTree();
        // The first flag selects the item and the second leaves the others selected, so the
        // selection grows row by row. No notification is sent, which keeps selectionChanged for
        // the timed calls below.
        for (int row = 0; row < tree.getNumRowsInTree(); ++row)
            if (auto* item = tree.getItemOnRow (row))
                item->setSelected (true, false, juce::dontSendNotification);
        std::printf ("Medien-Browser: Auswahl von %d Dateien: %.1f ms\n", browser.getSelectedAudioFiles().size(),
                     microsecondsPerCall (5, [&] (int) { browser.selectionChanged(); }) / 1000.0);
    }

    // The project is closed before its folder is deleted, so nothing is removed from under an open
    // project.
    project.closeProject();
    folder.deleteRecursively();
}
} // namespace

int main()
{
    // The initialiser must outlive the components and the message loop used in run. All of those
    // are locals there and are gone when it returns.
    juce::ScopedJuceInitialiser_GUI juce;
    run();
    return 0;
}
