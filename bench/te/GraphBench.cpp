// The playback graph's cost: the CPU of one audio block for 100 tracks (a clip, three built-in
// effects, the fader, the meter and a send to one of two returns each; 48 kHz, blocks of 256) on 1, 2 and 4 threads,
// and how long a rebuild takes after an insert, a clip move and a re-route for 10, 100 and 500 tracks, with the worst
// audio block a thread playing at the device's pace saw meanwhile.
// Arguments: "graph" measures only the graph's CPU; "effects" adds what each built-in effect costs on its own;
// "profile" plays one second on one thread only (for a profiler); "realtime" measures the graph on threads of
// real-time priority (SCHED_FIFO, as a device's audio thread has; the helpers inherit it) where the system allows,
// one block per block period as a device asks for them.

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/AuxSendPlugin.h"
#include "nq/te/model/Edit.h"
#include "nq/te/playback/EditPlaybackContext.h"
#include "nq/te/engine/Engine.h"
#include "nq/te/model/EngineBehaviour.h"
#include "nq/te/hosting/ExternalPlugin.h"
#include "nq/te/hosting/PluginManager.h"
#include "nq/te/model/PluginCache.h"
#include "nq/te/model/PluginList.h"
#include "nq/te/model/TrackInsertPoint.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/model/WaveAudioClip.h"

#include "nq/plugins/PluginCatalog.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;
constexpr double blockSeconds = block / rate;

struct NoDevices : nq::te::EngineBehaviour
{
    bool autoInitialiseDeviceManager() override { return false; }
};

using Clock = std::chrono::steady_clock;
bool useRealtime = false;
double secondsSince (Clock::time_point t) { return std::chrono::duration<double> (Clock::now() - t).count(); }

juce::File writeSource (const juce::File& folder)
{
    auto file = folder.getChildFile ("source.wav");
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 24, {}, 0));
    juce::AudioBuffer<float> buffer (2, (int)(20 * rate));
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, 0.01f * (float)std::sin (juce::MathConstants<double>::twoPi * 220.0 * i / rate));
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    return file;
}

/** Lets the engine make the catalogue's built-in effects and returns three of them for every track. */
std::vector<juce::PluginDescription> useBuiltInEffects (nq::te::Engine& engine)
{
    auto& manager = engine.getPluginManager();
    manager.createPluginInstance = [] (const juce::PluginDescription& d, double, int, juce::String& error)
    {
        auto instance = nq::plugins::PluginCatalog::createInstance (d);
        if (instance == nullptr)
            error = "not a built-in: " + d.name;
        return instance;
    };
    std::vector<juce::PluginDescription> chosen;
    for (auto& d : nq::plugins::PluginCatalog::getDescriptions())
    {
        manager.knownPluginList.addType (d);
        for (auto* wanted : { "EQ", "Compressor", "Reverb" })
            if (d.name.containsIgnoreCase (wanted) && !d.isInstrument && chosen.size() < 3 &&
                std::none_of (chosen.begin(), chosen.end(),
                              [&] (auto& c) { return c.name.containsIgnoreCase (wanted); }))
                chosen.push_back (d);
    }
    for (auto& d : chosen)
        std::printf ("built-in effect on every track: %s\n", d.name.toRawUTF8());
    return chosen;
}

/** An edit of `numTracks` tracks, each a 20 s clip and a send to one of two returns, and the given effects ahead of the
    fader. */
std::unique_ptr<nq::te::Edit> makeEdit (nq::te::Engine& engine, const juce::File& folder, const juce::File& source,
                                        int numTracks, const std::vector<juce::PluginDescription>& effects = {})
{
    using namespace nq::te;
    auto edit = createEmptyEdit (engine, folder.getChildFile ("Bench" + juce::String (numTracks) + ".tracktionedit"));
    edit->ensureNumberOfAudioTracks (numTracks + 2);
    auto tracks = getAudioTracks (*edit);
    for (int bus = 0; bus < 2; ++bus)
    {
        auto& ret = *tracks[numTracks + bus];
        auto node = ret.getPluginList().insertPlugin (AuxReturnPlugin::create(), 0);
        dynamic_cast<AuxReturnPlugin&> (*edit->getPluginCache().getPluginFor (node)).setBusNumber (bus);
    }
    for (int i = 0; i < numTracks; ++i)
    {
        auto& t = *tracks[i];
        t.insertWaveClip ("clip", source, ClipPosition { { 0.0, 20.0 }, 0.0 }, false);
        for (size_t k = 0; k < effects.size(); ++k)
            t.getPluginList().insertPlugin (ExternalPlugin::create (engine, effects[k]), (int)k);
        auto node = t.getPluginList().insertPlugin (AuxSendPlugin::create(), -1);
        dynamic_cast<AuxSendPlugin&> (*edit->getPluginCache().getPluginFor (node)).setBusNumber (i % 2);
    }
    return edit;
}

/** What one effect costs for 100 tracks, run alone on the benchmark's clip signal: where the graph's time goes. */
void effectCpu (const juce::PluginDescription& description)
{
    constexpr int instances = 100;
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> effects;
    for (int i = 0; i < instances; ++i)
    {
        effects.push_back (nq::plugins::PluginCatalog::createInstance (description));
        effects.back()->setPlayConfigDetails (2, 2, rate, block);
        effects.back()->prepareToPlay (rate, block);
    }
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    std::int64_t position = 0;
    auto fill = [&]
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
                buffer.setSample (ch, i,
                                  0.01f * (float)std::sin (juce::MathConstants<double>::twoPi * 220.0 *
                                                           (double)(position + i) / rate));
    };
    const int blocks = (int)(5.0 / blockSeconds);
    double sum = 0.0;
    for (int b = 0; b < blocks; ++b, position += block)
    {
        auto start = Clock::now();
        for (auto& e : effects)
        {
            fill();
            e->processBlock (buffer, midi);
        }
        sum += secondsSince (start);
    }
    // the same filling alone, taken off
    double fillOnly = 0.0;
    for (int b = 0; b < blocks; ++b)
    {
        auto start = Clock::now();
        for (int e = 0; e < instances; ++e)
            fill();
        fillOnly += secondsSince (start);
    }
    auto mean = (sum - fillOnly) / blocks;
    std::printf ("effect alone, %d instances, %-14s: mean %.1f us per block (%.1f %% of real time)\n", instances,
                 description.name.toRawUTF8(), mean * 1e6, 100.0 * mean / blockSeconds);
}

void graphCpu (nq::te::Engine& engine, const juce::File& folder, const juce::File& source, int threads,
               const std::vector<juce::PluginDescription>& effects, double seconds = 10.0)
{
    auto edit = makeEdit (engine, folder, source, 100, effects);
    nq::te::EditPlaybackContext context (*edit, rate, block);
    // the helpers start with the scheduling of the thread that makes them
    const sched_param realtimePriority { 10 }, normalPriority { 0 };
    const bool realtime = useRealtime && pthread_setschedparam (pthread_self(), SCHED_FIFO, &realtimePriority) == 0;
    context.setNumThreads (threads);
    context.play();
    juce::AudioBuffer<float> out (2, block);
    for (int i = 0; i < 100; ++i)
        context.process (out, 0, block);

    const int blocks = (int)(seconds / blockSeconds);
    double sum = 0.0, worst = 0.0;
    // Why a block ran late: the process was switched out against its will, or it faulted pages in.
    int late = 0, lateSwitchedOut = 0, lateFaulted = 0;
    std::vector<double> took ((size_t)blocks);
    // On real-time threads the blocks come at the device's pace, as a device would ask for them
    // (back to back they would also run into the kernel's limit on real-time CPU time).
    auto next = Clock::now();
    for (int i = 0; i < blocks; ++i)
    {
        if (realtime)
        {
            next += std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (blockSeconds));
            std::this_thread::sleep_until (next);
        }
        rusage before {}, after {};
        getrusage (RUSAGE_SELF, &before);
        auto start = Clock::now();
        context.process (out, 0, block);
        took[(size_t)i] = secondsSince (start);
        getrusage (RUSAGE_SELF, &after);
        sum += took[(size_t)i];
        worst = std::max (worst, took[(size_t)i]);
        if (took[(size_t)i] > blockSeconds)
        {
            ++late;
            lateSwitchedOut += after.ru_nivcsw > before.ru_nivcsw ? 1 : 0;
            lateFaulted += after.ru_minflt + after.ru_majflt > before.ru_minflt + before.ru_majflt ? 1 : 0;
        }
    }
    if (realtime)
        pthread_setschedparam (pthread_self(), SCHED_OTHER, &normalPriority);
    auto mean = sum / blocks;
    std::sort (took.begin(), took.end());
    auto p99 = took[(size_t)(0.99 * (blocks - 1))];
    std::printf (
        "graph, 100 tracks, %zu effects, %d thread(s)%s: mean %.1f us (%.1f %% of real time), 99th percentile %.1f %%, "
        "worst %.1f us (%.1f %%); %d of %d blocks over 100 %% (%d switched out, %d with page faults)\n",
        effects.size(), threads, realtime ? ", real-time, paced" : "", mean * 1e6, 100.0 * mean / blockSeconds,
        100.0 * p99 / blockSeconds, worst * 1e6, 100.0 * worst / blockSeconds, late, blocks, lateSwitchedOut,
        lateFaulted);
}

/** Plays the context at the device's pace on its own thread, keeping the worst block. */
class PacedPlayer
{
public:
    explicit PacedPlayer (nq::te::EditPlaybackContext& c) : context (c)
    {
        thread = std::thread (
            [this]
            {
                juce::AudioBuffer<float> out (2, block);
                auto next = Clock::now();
                while (!quit.load())
                {
                    auto start = Clock::now();
                    context.process (out, 0, block);
                    auto took = secondsSince (start);
                    if (took > worst.load())
                        worst.store (took);
                    if (start > next + std::chrono::duration_cast<Clock::duration> (
                                           std::chrono::duration<double> (blockSeconds)))
                        late.fetch_add (1); // the block began after its deadline
                    next += std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (blockSeconds));
                    blocks.fetch_add (1);
                    std::this_thread::sleep_until (next);
                }
            });
        // the rebuilds are measured while audio plays: a small edit's are over before a thread starts
        while (blocks.load() == 0)
            std::this_thread::yield();
    }
    ~PacedPlayer()
    {
        quit.store (true);
        thread.join();
    }
    std::atomic<double> worst { 0.0 };
    std::atomic<int> late { 0 };
    std::atomic<int> blocks { 0 };

private:
    nq::te::EditPlaybackContext& context;
    std::atomic<bool> quit { false };
    std::thread thread;
};

void rebuilds (nq::te::Engine& engine, const juce::File& folder, const juce::File& source, int numTracks)
{
    using namespace nq::te;
    auto edit = makeEdit (engine, folder, source, numTracks);
    EditPlaybackContext context (*edit, rate, block);
    context.play();
    auto tracks = getAudioTracks (*edit);

    struct Change
    {
        const char* name;
        std::function<void()> apply;
    };
    const Change changes[] = {
        { "insert", [&] { tracks[0]->getPluginList().insertPlugin (AuxSendPlugin::create(), 0); } },
        { "clip move", [&] { tracks[1]->getClips().getFirst()->setStart (1.0, false, true); } },
        { "re-route", [&] { tracks[2]->getOutput().setOutputToTrack (tracks[numTracks]); } },
    };
    for (auto& change : changes)
    {
        double worstRebuild = 0.0;
        PacedPlayer player (context);
        for (int round = 0; round < 5; ++round)
        {
            edit->getUndoManager().beginNewTransaction();
            change.apply();
            auto start = Clock::now();
            context.rebuildNow();
            worstRebuild = std::max (worstRebuild, secondsSince (start));
            edit->getUndoManager().beginNewTransaction();
            edit->getUndoManager().undo();
            context.rebuildNow();
            context.releaseRetiredPlans();
        }
        std::printf (
            "rebuild, %3d tracks, %-9s: worst %6.2f ms; worst audio block meanwhile %6.1f us, late blocks %d\n",
            numTracks, change.name, worstRebuild * 1e3, player.worst.load() * 1e6, player.late.load());
    }
}
} // namespace

// "nq_te_graph_bench rebuild [tracks...]" measures only the rebuilds (by default for 10, 100 and
// 500 tracks), so a case can be the first rebuild of its process; "graph" only the graph's CPU,
// "effects" each built-in effect alone first, "profile" one second on one thread (for a profiler),
// "realtime" runs the audio threads at real-time priority.
int main (int argc, char** argv)
{
    const juce::StringArray args (argv + 1, argc - 1);
    std::system ("uptime");
    useRealtime = args.contains ("realtime");
    juce::ScopedJuceInitialiser_GUI gui;
    auto folder = juce::File::createTempFile ("nq_graph_bench");
    folder.createDirectory();
    {
        nq::te::Engine engine ("NqGraphBench", nullptr, std::make_unique<NoDevices>());
        auto source = writeSource (folder);
        auto rebuildsOnly = args[0] == "rebuild";
        std::vector<int> trackCounts;
        for (int i = 1; rebuildsOnly && i < args.size(); ++i)
            trackCounts.push_back (juce::jlimit (1, 5000, args[i].getIntValue()));
        if (trackCounts.empty())
            trackCounts = { 10, 100, 500 };
        if (!rebuildsOnly)
        {
            auto effects = useBuiltInEffects (engine);
            if (args.contains ("profile"))
            {
                graphCpu (engine, folder, source, 1, effects, 1.0);
                folder.deleteRecursively();
                return 0;
            }
            if (args.contains ("effects"))
            {
                for (auto& e : effects)
                    effectCpu (e);
                graphCpu (engine, folder, source, 1, {});
            }
            for (int threads : { 1, 2, 4 })
                graphCpu (engine, folder, source, threads, effects);
        }
        if (!args.contains ("graph"))
            for (int n : trackCounts)
                rebuilds (engine, folder, source, n);
    }
    folder.deleteRecursively();
    return 0;
}
