// Prints how long a MIDI file export takes for a project of 100 tracks, each with one clip of
// 1,000 notes (median and worst of five runs), and the size of the file written.

#include "nq/engine/EngineContext.h"
#include "nq/services/export/ExportService.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/MidiClip.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
// Together 100,000 notes per export.
constexpr int numTracks = 100, notesPerClip = 1000;

void run()
{
    nq::engine::EngineContext context ("Tolvane");
    nq::services::ProjectService project (context);
    nq::services::TrackService tracks (project);
    // The services refer to the project, so they are declared after it and destroyed before it.
    nq::services::ExportService exporter (project);

    const auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("nq-midi-export-bench", "");
    if (!project.createProject (folder, "Bench"))
    {
        std::printf ("Projekt konnte nicht angelegt werden\n");
        return;
    }
    for (int t = 0; t < numTracks; ++t)
    {
        auto track = tracks.appendAudioTrack ("MIDI " + juce::String (t + 1), 2);
        if (!track)
            return;
        // 1,000 sixteenth notes over 250 beats, pitches and velocities varied
        auto* clip = (*track)->insertMIDIClip ("Noten", { 0.0, 125.0 }, nullptr);
        auto& sequence = clip->getSequence();
        // Pitches run from 36 to 95; as 7 and 60 share no factor, 60 notes in a row are all
        // different, and t shifts each track's start. Velocities run from 1 to 127 (n = 1 gives
        // 14, n = 10 gives 4), never 0, which MIDI reads as note off. A length of 0.2 in steps of
        // 0.25 keeps notes from overlapping.
        for (int n = 0; n < notesPerClip; ++n)
            sequence.addNote (36 + (n * 7 + t) % 60, n * 0.25, 0.2, 1 + (n * 13) % 127, 0, nullptr);
    }

    const auto target = folder.getChildFile ("Export").getChildFile ("song.mid");
    std::vector<double> millis;
    // The runs share one target, so from the second on the file already exists.
    for (int run = 0; run < 5; ++run)
    {
        const auto start = std::chrono::steady_clock::now();
        auto written = exporter.exportMidi (target);
        // The time is taken before the result is checked, so error handling stays out of it.
        millis.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
        if (!written)
        {
            std::printf ("MIDI-Export fehlgeschlagen: %s\n", written.error().message.c_str());
            folder.deleteRecursively();
            return;
        }
    }
    // Sorting puts the median of the five at index 2 and the slowest run at the end.
    std::sort (millis.begin(), millis.end());
    std::printf ("MIDI-Export, %d Spuren x %d Noten: Median %.1f ms, schlechtester Lauf %.1f ms, Datei %lld Bytes\n",
                 numTracks, notesPerClip, millis[millis.size() / 2], millis.back(), (long long)target.getSize());
    folder.deleteRecursively();
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    run();
    return 0;
}
