// Builds a project of 200 tracks and 10,000 clips and prints how long the track list,
// the clip summaries, one coalesced notification after 10,000 changes and the grid
// lines of an hour take.

#include "nq/engine/EngineContext.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/timeline/TimelineService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/TrackUtilities.h"

#include <chrono>
#include <cstdio>

namespace
{
constexpr int numTracks = 200;
// 200 x 50 gives the 10,000 clips.
constexpr int clipsPerTrack = 50;

using Clock = std::chrono::steady_clock;

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

struct Counter : nq::services::TrackService::Listener
{
    int calls = 0;
    void tracksChanged() override { ++calls; }
};

// Posts a marker message and runs the dispatch loop until it comes back. Messages queued earlier
// are handled first, so on return the notifications posted before the call have been delivered.
// Must be called on the message thread.
void deliverPending()
{
    // The callback captures this local by reference, which holds because the function does not
    // return before the callback has run.
    bool delivered = false;
    juce::MessageManager::callAsync ([&delivered] { delivered = true; });
    while (!delivered)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}

void run()
{
    nq::engine::EngineContext context ("Tolvane");
    nq::services::ProjectService project (context);
    const auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("nq-services-bench", "");
    folder.createDirectory();
    if (!project.createProject (folder, "Bench"))
    {
        std::printf ("Projekt konnte nicht angelegt werden\n");
        return;
    }

    nq::services::TrackService tracks (project);
    nq::services::TimelineService timeline (project);
    auto& edit = *project.getEdit();
    edit.ensureNumberOfAudioTracks (numTracks);
    // Clip i covers 4i to 4i + 3, so clip 1 runs from 4 to 7 and the last from 196 to 199. The gap
    // of 1 keeps neighbours from overlapping.
    for (auto* track : nq::te::getAudioTracks (edit))
        for (int i = 0; i < clipsPerTrack; ++i)
            track->insertMIDIClip ("C", { i * 4.0, i * 4.0 + 3.0 }, nullptr);
    // Building the project queues notifications of its own; they are worked off here so that they
    // do not fall into the measurements below.
    deliverPending();

    auto start = Clock::now();
    const auto rows = tracks.getTrackList();
    std::printf ("getTrackList (%d Zeilen): %.3f ms\n", rows.size(), millisecondsSince (start));

    start = Clock::now();
    int clipCount = 0;
    for (auto* track : tracks.getAudioTracks())
        clipCount += tracks.getClips (*track).size();
    std::printf ("getClips aller Spuren (%d Clips): %.3f ms\n", clipCount, millisecondsSince (start));

    Counter counter;
    tracks.addListener (counter);
    const auto all = tracks.getAudioTracks();
    start = Clock::now();
    // Spreads the changes over the tracks, 50 for each of 200. The name contains i, so no call
    // sets a name the track already has.
    for (int i = 0; i < 10'000; ++i)
        all[i % all.size()]->setName ("T" + juce::String (i));
    // The cost of making the changes is taken apart from the cost of delivering the notification,
    // so the clock restarts before the queue is run.
    const double changes = millisecondsSince (start);
    start = Clock::now();
    deliverPending();
    std::printf ("10000 Aenderungen: %.3f ms, eine Benachrichtigung (%d): %.3f ms\n", changes, counter.calls,
                 millisecondsSince (start));
    // The counter is destroyed before the track service, being declared later, so it has to be
    // unregistered here.
    tracks.removeListener (counter);

    // Both resolutions cover the same 3,600 seconds; the beat grid divides the bars further and
    // yields the longer list.
    for (auto type : { nq::services::GridResolution::Type::bar, nq::services::GridResolution::Type::beat })
    {
        start = Clock::now();
        const auto lines = timeline.getGridLines (0.0, 3600.0, { type, {} }, 0.0);
        std::printf ("getGridLines ueber eine Stunde (%d Linien): %.3f ms\n", lines.size(), millisecondsSince (start));
    }

    project.closeProject();
    folder.deleteRecursively();
}
} // namespace

int main()
{
    // Has to be alive before run() builds the engine and until its locals are gone, since they
    // rely on the message manager.
    juce::ScopedJuceInitialiser_GUI juce;
    run();
    return 0;
}
