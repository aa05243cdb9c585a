// Prints how long the plug-in catalogue and the mixer's polled queries take on a large project:
// the catalogue over 2,000 known descriptions, getLevels, getInserts, getSends and findInsert
// on 200 tracks with 8 inserts each and 16 FX tracks (µs per call, heap calls per meter read),
// and the time to one coalesced notification after 10,000 fader moves.

#include "nq/bench/Timing.h"
#include "nq/engine/EngineContext.h"
#include "nq/services/mixing/MixerService.h"
#include "nq/services/plugins/PluginService.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/mixing/SendService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/engine/Engine.h"
#include "nq/te/hosting/PluginManager.h"
#include "nq/te/model/TrackUtilities.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace
{
// Heap calls of the main thread, counted only while `counting` is set.
thread_local bool counting = false; // this thread only
std::atomic<long> heapCalls { 0 };
} // namespace

// Replaces the global allocator of the whole program, so heap calls made inside the services are
// counted without touching their code. The flag is per thread, so what other threads allocate
// during a measurement stays out of the count.
void* operator new (std::size_t size)
{
    if (counting)
        heapCalls.fetch_add (1, std::memory_order_relaxed);
    // malloc (0) may return null, which would be taken for exhausted memory here, so a request for
    // 0 bytes asks for 1.
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
// Blocks come from malloc above and must go back through free. The sized form below has to be
// replaced as well, since the language may pick either one for the same block.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }

namespace
{
using Clock = std::chrono::steady_clock;
using nq::bench::microsecondsPerCall;

struct Waiter : nq::services::MixerService::Listener
{
    int calls = 0;
    void mixerChanged() override { ++calls; }
};

void run()
{
    // Each service holds on to objects built above it, so the order of these declarations matters:
    // they are destroyed in reverse, users before what they use.
    nq::engine::EngineContext context ("Tolvane");
    context.registerInternalPlugins();
    nq::services::ProjectService project (context);
    nq::services::TrackService tracks (project);
    nq::services::PluginService plugins (context, project);
    nq::services::MixerService mixer (project);
    nq::services::SendService sends (project, tracks);

    auto& known = context.getEngine().getPluginManager().knownPluginList;
    const auto builtIns = known.getTypes();
    // Tops the list up to 2,000 entries. The bound uses the copy taken before the loop and stays
    // fixed while the list grows: with 30 types already there, 1,970 are added.
    for (int i = 0; i < 2000 - builtIns.size(); ++i)
    {
        juce::PluginDescription d;
        d.name = "Plugin " + juce::String (i);
        d.manufacturerName = "Maker " + juce::String (i % 37);
        d.category = i % 3 == 0 ? "Fx|Delay" : (i % 3 == 1 ? "Fx" : "Synth");
        d.isInstrument = i % 3 == 2;
        d.pluginFormatName = "VST3";
        // The path and uniqueId differ for each i. KnownPluginList treats two descriptions that
        // agree in both as duplicates and replaces the old one, so repeated values would leave the
        // list short.
        d.fileOrIdentifier = "/bench/" + d.name + ".vst3";
        d.uniqueId = 100000 + i;
        known.addType (d);
    }
    std::printf ("Katalog mit %d Beschreibungen: getAllPlugins %.0f µs, getAvailableEffects %.0f µs\n",
                 known.getNumTypes(), microsecondsPerCall (20, [&] (int) { (void)plugins.getAllPlugins(); }),
                 microsecondsPerCall (20, [&] (int) { (void)plugins.getAvailableEffects(); }));

    // Picks a name that does not exist yet, so the recursive delete at the end of the run cannot
    // hit a folder that was there before.
    const auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("nq-mixing-bench", "");
    if (!project.createProject (folder, "Bench"))
    {
        std::printf ("Projekt konnte nicht angelegt werden\n");
        return;
    }

    juce::String gain;
    for (const auto& info : plugins.getAvailableEffects())
        if (info.name == "NQ Gain")
            gain = info.identifier;

    juce::Array<nq::te::AudioTrack*> sources;
    juce::StringArray insertIds;
    for (int fx = 0; fx < 16; ++fx)
        (void)sends.createFxTrack ("FX " + juce::String (fx));
    for (int t = 0; t < 200; ++t)
    {
        auto* track = *tracks.createAudioTrack ("Track " + juce::String (t), 2);
        sources.add (track);
        // An id is kept only if the insert succeeded. With all of them that makes 200 x 8 = 1,600
        // ids, and findInsert below looks up nothing but ids that were really handed out.
        for (int i = 0; i < 8; ++i)
            if (auto id = plugins.insertPlugin (*track, gain))
                insertIds.add (*id);
    }
    const auto fxTracks = sends.getFxTracks();
    for (auto* track : sources)
        for (int s = 0; s < 4; ++s)
            (void)sends.setSendLevel (*track, fxTracks[s].id, -12.0f);

    for (auto* track : sources)
        (void)mixer.getLevels (*track); // the first read registers the clients
    // Set after the warm-up pass, so the allocations of a track's first read do not show up in the
    // figure per meter read. It is cleared again before anything is printed.
    counting = true;
    heapCalls = 0;
    const double levels = microsecondsPerCall (200 * 30, [&] (int i) { (void)mixer.getLevels (*sources[i % 200]); });
    counting = false;
    std::printf ("getLevels: %.2f µs je Aufruf, %.2f Heap-Aufrufe je Messung\n", levels,
                 heapCalls.load() / (200.0 * 30.0));
    std::printf ("getInserts: %.1f µs je Aufruf\n",
                 microsecondsPerCall (2000, [&] (int i) { (void)plugins.getInserts (*sources[i % 200]); }));
    std::printf ("getSends: %.1f µs je Aufruf\n",
                 microsecondsPerCall (2000, [&] (int i) { (void)sends.getSends (*sources[i % 200]); }));
    // The factor scatters the lookups over the list instead of walking it in order: with 1,600
    // ids, i = 0, 1, 2 asks for entries 0, 1519 and 1438.
    std::printf ("findInsert (%d Inserts): %.1f µs je Aufruf\n", insertIds.size(),
                 microsecondsPerCall (200, [&] (int i)
                                      { (void)plugins.findInsert (insertIds[(i * 7919) % insertIds.size()]); }));

    Waiter waiter;
    mixer.addListener (waiter);
    auto* first = sources[0];
    const auto start = Clock::now();
    // The level runs from -20 to -1 dB and starts over, so each call sets a value different from
    // the one before and none repeats the current level.
    for (int i = 0; i < 10000; ++i)
        mixer.setVolumeDb (*first, -20.0f + (float)(i % 20));
    // This thread is the message thread, so it has to run the dispatch loop itself for the
    // notification to arrive. The loop ends with the first slice that delivered one; the time
    // printed covers the fader moves as well as this wait.
    while (waiter.calls == 0)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    std::printf ("10.000 Faderbewegungen bis zur Benachrichtigung: %.1f ms, %d Benachrichtigung(en)\n",
                 std::chrono::duration<double, std::milli> (Clock::now() - start).count(), waiter.calls);
    // The waiter is declared after the mixer and so destroyed before it; it must be unregistered
    // while both still exist.
    mixer.removeListener (waiter);

    project.closeProject();
    folder.deleteRecursively();
}
} // namespace

int main()
{
    // JUCE's message manager has to exist before the services are built and outlive them. All of
    // them are locals of run(), gone by the time this object is destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    run();
    return 0;
}
