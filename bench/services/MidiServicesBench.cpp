// Prints how long the MIDI and library services take on large inputs: a clip snapshot and one
// update of 10,000 notes, the playback sequence of 10,000 notes in 16 articulations, and a
// library search (per keystroke in the browser) over 5,000 SFZ files in 500 folders.

#include <nq/engine/EngineContext.h>
#include <nq/engine/ExpressionMap.h>
#include <nq/services/ContentService.h>
#include <nq/services/ExpressionMapService.h>
#include <nq/services/LibraryService.h>
#include <nq/services/MidiClipService.h>
#include <nq/services/PluginService.h>
#include <nq/services/ProjectService.h>
#include <nq/services/SamplerService.h>
#include <nq/services/TrackService.h>
#include <nq/te/AudioTrack.h>
#include <nq/te/Edit.h>
#include <nq/te/MidiClip.h>
#include <nq/te/TrackUtilities.h>

#include <chrono>
#include <cstdio>

namespace
{
using Clock = std::chrono::steady_clock;

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

void benchClips (nq::services::ProjectService& project)
{
    nq::services::MidiClipService clips (project);
    auto& edit = *project.getEdit();
    edit.ensureNumberOfAudioTracks (1);
    auto* track = nq::te::getAudioTracks (edit).getFirst();
    const auto clipId = *clips.createEmptyClip (*track, 0.0, 1250.0); // 2,500 beats
    std::vector<nq::services::EditableNote> notes;
    for (int i = 0; i < 10'000; ++i)
        notes.push_back ({ 0, 36 + i % 48, i * 0.25, 0.2, 100, {} });
    clips.addNotes (clipId, notes, "Bench");

    auto start = Clock::now();
    auto info = clips.getClip (clipId);
    std::printf ("getClip (%d Noten): %.3f ms\n", (int)info->notes.size(), millisecondsSince (start));

    for (auto& n : info->notes)
        n.pitch += 1;
    start = Clock::now();
    clips.updateNotes (clipId, info->notes, "Bench");
    std::printf ("updateNotes (10000 Noten): %.3f ms\n", millisecondsSince (start));

    auto* clip = clips.findClip (clipId);
    const auto strings = nq::services::ExpressionMapService::orchestraStrings();
    track->state.setProperty (nq::engine::expressionMapProperty, strings.toJson(), nullptr);
    int i = 0;
    for (auto* note : clip->getSequence().getNotes())
        note->state.setProperty (nq::engine::noteArticulationProperty, strings.articulations[(size_t)(i++ % 16)].id, nullptr);
    start = Clock::now();
    const auto sequence = nq::engine::createSequenceWithArticulations (clip->getSequence(), *clip, nq::te::MidiList::TimeBase::seconds, false);
    std::printf ("createSequenceWithArticulations (10000 Noten, 16 Artikulationen, %d Ereignisse): %.3f ms\n",
                 sequence.getNumEvents(), millisecondsSince (start));
}

void benchSearch (nq::engine::EngineContext& context, nq::services::ProjectService& project, const juce::File& folder)
{
    const auto library = folder.getChildFile ("SFZ");
    for (int f = 0; f < 500; ++f)
        for (int s = 0; s < 10; ++s)
        {
            auto file = library.getChildFile ("Folder " + juce::String (f)).getChildFile ("Instrument " + juce::String (f * 10 + s) + ".sfz");
            file.getParentDirectory().createDirectory();
            file.replaceWithText ("<region> sample=a.wav");
        }

    nq::services::TrackService tracks (project);
    nq::services::PluginService plugins (context, project);
    nq::services::SamplerService sampler (project, tracks, plugins);
    nq::services::ContentService content (folder.getChildFile ("Content"), {});
    content.addUserFolder (library);
    nq::services::LibraryService libraryService (plugins, content, sampler, tracks, folder.getChildFile ("Bibliothek.json"));

    for (auto* text : { "instrument", "\"instrument 4\"", "folder 49" })
    {
        const auto start = Clock::now();
        const auto found = libraryService.search (text, {}, false);
        std::printf ("search \"%s\" ueber 5000 SFZ-Dateien in 500 Ordnern (%d Treffer): %.3f ms\n", text, (int)found.size(), millisecondsSince (start));
    }
}

void run()
{
    nq::engine::EngineContext context ("Tolvane");
    nq::services::ProjectService project (context);
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("nq-midi-services-bench", "");
    folder.createDirectory();
    if (!project.createProject (folder, "Bench"))
    {
        std::printf ("Projekt konnte nicht angelegt werden\n");
        return;
    }
    benchClips (project);
    benchSearch (context, project, folder);
    project.closeProject();
    folder.deleteRecursively();
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    run();
    return 0;
}
