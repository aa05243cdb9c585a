// Prints how long the MIDI and library services take on large inputs: a clip snapshot and one
// update of 10,000 notes, the playback sequence of 10,000 notes in 16 articulations, a
// library search (per keystroke in the browser) over 5,000 SFZ files in 500 folders, 500
// plug-ins and 1,000 presets, and the installation of a 256 MiB archive from a local server.

#include "nq/engine/EngineContext.h"
#include "nq/engine/ExpressionMap.h"
#include "nq/services/content/ContentService.h"
#include "nq/services/midi/ExpressionMapService.h"
#include "nq/services/content/LibraryService.h"
#include "nq/services/midi/MidiClipService.h"
#include "nq/services/plugins/PluginService.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/tracks/SamplerService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/engine/Engine.h"
#include "nq/te/hosting/PluginManager.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/model/TrackUtilities.h"

#include "nq/test/LocalHttpServer.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace
{
using Clock = std::chrono::steady_clock;

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

// The steps build on each other: the snapshot from getClip, changed, is the input of updateNotes,
// and the updated clip then gets the articulations for the playback sequence.
void benchClips (nq::services::ProjectService& project)
{
    nq::services::MidiClipService clips (project);
    auto& edit = *project.getEdit();
    edit.ensureNumberOfAudioTracks (1);
    auto* track = nq::te::getAudioTracks (edit).getFirst();
    const auto clipId = *clips.createEmptyClip (*track, 0.0, 1250.0); // 2,500 beats
    std::vector<nq::services::EditableNote> notes;
    // 10,000 notes a quarter beat apart fill the 2,500 beats exactly. Pitches stay within 36 to
    // 83, which leaves room for the semitone added later.
    for (int i = 0; i < 10'000; ++i)
        notes.push_back ({ 0, 36 + i % 48, i * 0.25, 0.2, 100, {} });
    clips.addNotes (clipId, notes, "Bench");

    auto start = Clock::now();
    auto info = clips.getClip (clipId);
    std::printf ("getClip (%d Noten): %.3f ms\n", (int)info->notes.size(), millisecondsSince (start));

    // Changes each note, so the update has 10,000 differences to apply; done before the clock
    // starts.
    for (auto& n : info->notes)
        n.pitch += 1;
    start = Clock::now();
    clips.updateNotes (clipId, info->notes, "Bench");
    std::printf ("updateNotes (10000 Noten): %.3f ms\n", millisecondsSince (start));

    auto* clip = clips.findClip (clipId);
    const auto strings = nq::services::ExpressionMapService::orchestraStrings();
    track->state.setProperty (nq::engine::expressionMapProperty, strings.toJson(), nullptr);
    int i = 0;
    // Deals the articulations out in turn, 625 notes to each of the 16, so neighbouring notes
    // always differ. The map must hold at least 16 articulations for the index to be valid.
    for (auto* note : clip->getSequence().getNotes())
        note->state.setProperty (nq::engine::noteArticulationProperty, strings.articulations[(size_t)(i++ % 16)].id,
                                 nullptr);
    start = Clock::now();
    const auto sequence = nq::engine::createSequenceWithArticulations (clip->getSequence(), *clip,
                                                                       nq::te::MidiList::TimeBase::seconds, false);
    std::printf ("createSequenceWithArticulations (10000 Noten, 16 Artikulationen, %d Ereignisse): %.3f ms\n",
                 sequence.getNumEvents(), millisecondsSince (start));
}

// Fills the disk and the engine's plug-in list with made-up entries, times three searches, then
// takes the plug-ins and their presets out again.
void benchSearch (nq::engine::EngineContext& context, nq::services::ProjectService& project, const juce::File& folder)
{
    const auto library = folder.getChildFile ("SFZ");
    for (int f = 0; f < 500; ++f)
        for (int s = 0; s < 10; ++s)
        {
            // f * 10 + s numbers the files from 0 to 4999 without repeats: folder 49 holds
            // instruments 490 to 499.
            auto file = library.getChildFile ("Folder " + juce::String (f))
                            .getChildFile ("Instrument " + juce::String (f * 10 + s) + ".sfz");
            file.getParentDirectory().createDirectory();
            file.replaceWithText ("<region> sample=a.wav");
        }

    nq::services::TrackService tracks (project);
    nq::services::PluginService plugins (context, project);
    auto& known = context.getEngine().getPluginManager().knownPluginList;
    for (int p = 0; p < 500; ++p)
    {
        // Only a list entry: no plug-in file is created at the path given below. p % 25 spreads
        // the 500 over 25 makers, 20 each.
        juce::PluginDescription description;
        description.name = "Synth " + juce::String (p);
        description.manufacturerName = "Maker " + juce::String (p % 25);
        description.pluginFormatName = "VST3";
        description.category = "Instrument";
        description.isInstrument = true;
        description.fileOrIdentifier =
            folder.getChildFile ("Plugins/Synth " + juce::String (p) + ".vst3").getFullPathName();
        // The ids 1000 to 1499 are how the clean-up at the end finds these entries again.
        description.uniqueId = description.deprecatedUid = 1000 + p;
        known.addType (description);
        // The plug-in service picks this folder, not the bench, so it is deleted separately below
        // instead of relying on the bench folder's removal.
        const auto presets = plugins.presetFolderFor (description);
        presets.createDirectory();
        for (int n = 0; n < 2; ++n)
            presets.getChildFile ("Preset " + juce::String (p * 2 + n) + ".nqpreset").replaceWithText ("<NQPRESET/>");
    }

    nq::services::SamplerService sampler (project, tracks, plugins);
    nq::services::ContentService content (folder.getChildFile ("Content"), {});
    // The folder is registered before the library service is built on top of the content service.
    content.addUserFolder (library);
    nq::services::LibraryService libraryService (plugins, content, sampler, tracks,
                                                 folder.getChildFile ("Bibliothek.json"));

    // The texts differ in how much they can match: the first word is in all 5,000 SFZ file names,
    // "Instrument 4" begins 1,111 of them (4, 40 to 49, 400 to 499, 4000 to 4999), and "Folder 49"
    // begins 11 folder names.
    for (auto* text : { "instrument", "\"instrument 4\"", "folder 49" })
    {
        // One search per text, so work the service may put off until its first search would land
        // in the first figure.
        const auto start = Clock::now();
        const auto found = libraryService.search (text, {}, false);
        std::printf (
            "search \"%s\" ueber 5000 SFZ-Dateien in 500 Ordnern, 500 Plugins, 1000 Presets (%d Treffer): %.3f ms\n",
            text, (int)found.size(), millisecondsSince (start));
    }
    for (int p = 0; p < 500; ++p)
        for (auto& type : known.getTypes())
            if (type.uniqueId == 1000 + p)
            {
                plugins.presetFolderFor (type).deleteRecursively();
                known.removeType (type);
                break;
            }
}

/** A line of the process's status in MiB: "VmHWM:" the peak since the last reset, "VmRSS:" now. */
double residentMiB (const std::string& key)
{
    // Linux only: without this file, or without the key, the result is 0. The kernel gives the
    // values in kB, so "VmHWM: 262144 kB" becomes 256.0; stod skips the blanks and stops at the
    // unit.
    std::ifstream status ("/proc/self/status");
    for (std::string line; std::getline (status, line);)
        if (line.rfind (key, 0) == 0)
            return std::stod (line.substr (key.size())) / 1024.0;
    return 0.0;
}

// Linux sets VmHWM back to the current resident size on this write. Without it the peak could come
// from building the archive rather than from the install. The temporary stream is flushed and
// closed at the end of the statement.
void resetPeakResident() { std::ofstream ("/proc/self/clear_refs") << "5"; }

// Builds the archive in memory, serves it from this same process and times download and unpacking
// together.
void benchInstall (const juce::File& folder)
{
    constexpr int entries = 64;
    constexpr size_t entrySize = 4 * 1024 * 1024; // 64 x 4 MiB = 256 MiB
    juce::MemoryOutputStream zip;
    {
        // The inner block ends the builder, and with it the entry streams it owns, before memory
        // is measured.
        juce::ZipFile::Builder builder;
        // A fixed seed keeps the archive's contents the same from run to run.
        juce::Random random (42);
        for (int e = 0; e < entries; ++e)
        {
            juce::MemoryBlock data (entrySize);
            random.fillBitsRandomly (data.getData(), data.getSize());
            // Level 0 stores the data uncompressed, so the archive is slightly larger than the 256
            // MiB it holds.
            builder.addEntry (new juce::MemoryInputStream (std::move (data)), 0,
                              "Lib/Samples/s" + juce::String (e) + ".wav", juce::Time());
        }
        builder.writeToStream (zip, nullptr);
    }

    nq::test::LocalHttpServer server;
    // Read before zip.reset(), which sets the stream's size back to zero.
    const auto archiveBytes = (double)zip.getDataSize();
    server.serve ("/big.zip", { 200, zip.getMemoryBlock(), true });
    zip.reset();
    // The id "big" ties this catalogue entry to the install and remove calls below. The last value
    // is the unpacked size, 268,435,456 bytes.
    nq::services::ContentService content (
        folder.getChildFile ("Content"),
        { { "big", "Big", "d", server.urlFor ("/big.zip"), "CC0", (juce::int64)entries * (juce::int64)entrySize } });

    resetPeakResident();
    // Taken after the reset and before the install, so the printed peak can be read against it.
    const auto before = residentMiB ("VmRSS:");
    const auto start = Clock::now();
    auto installed = content.install ("big", {}, {});
    const auto seconds = millisecondsSince (start) / 1000.0;
    if (!installed)
    {
        std::printf ("install fehlgeschlagen: %s\n", installed.error().message.c_str());
        return;
    }
    // The test server holds the archive and copies it for each request: both copies are in the figures.
    std::printf ("install 256 MiB (lokaler Server): %.2f s, %.1f MB/s, Spitzen-RSS %.0f "
                 "MiB (davor %.0f MiB, Archiv %.0f MiB im Server und je Anfrage "
                 "kopiert)\n",
                 seconds, archiveBytes / 1.0e6 / seconds, residentMiB ("VmHWM:"), before,
                 archiveBytes / (1024.0 * 1024.0));
    content.remove ("big");
}

void run()
{
    nq::engine::EngineContext context ("Tolvane");
    nq::services::ProjectService project (context);
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("nq-midi-services-bench", "");
    folder.createDirectory();
    if (!project.createProject (folder, "Bench"))
    {
        std::printf ("Projekt konnte nicht angelegt werden\n");
        return;
    }
    benchClips (project);
    benchSearch (context, project, folder);
    // Uses the same Content folder as the search bench, whose own content service is already
    // destroyed by then.
    benchInstall (folder);
    project.closeProject();
    folder.deleteRecursively();
}
} // namespace

int main()
{
    // Must outlive everything run() creates, as JUCE's message manager is shut down with it.
    juce::ScopedJuceInitialiser_GUI juce;
    run();
    return 0;
}
