// A musician's 10-track mix played on a private JACK server (dummy backend, 48 kHz, real-time
// where the system grants it) at 128, 256, 512 and 1,024 frames: the dropouts (xruns) JACK
// counts and the callback's mean and peak load per block size.
// The mix: Brasko on a WAV guitar track; Ondrel, Kettavo and Sostavo (this tree's VST3 bundles,
// loaded by path from the build folder) and the built-in NQ Synth as instruments on MIDI clips;
// NQ EQ on the guitar and two more WAV tracks, and a send from every track to a return with NQ Reverb.
// The home folder is a private one, so that nothing installed or stored on the machine counts.
// Arguments: [seconds per block size, default 10] [block sizes...] ["nonrealtime": server without
// real-time scheduling] ["threads=N": the audio threads, the device's included, instead of the
// engine's choice] ["trace": where the time of the slowest blocks went] ["null" or "null=P": no mix but a
// callback that is busy for P % of each block, 0 by default: the dropouts the machine makes by itself].
// On a virtual machine, the time its host keeps the cores from running ("steal") delays blocks
// whatever the program does: the line gives it.
// The server's own messages tell its dropouts apart: the server woke late for a cycle (nothing of
// this program's could have helped), or this program's client had not finished its block.

#include "nq/core/CpuSteal.h"
#include "nq/engine/EngineContext.h"
#include "nq/plugins/PluginCatalog.h"
#include "nq/te/engine/Engine.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/te/hosting/ExternalPlugin.h"
#include "nq/te/hosting/PluginManager.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/AuxSendPlugin.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/model/MidiList.h"
#include "nq/te/model/MissingItems.h"
#include "nq/te/model/PluginCache.h"
#include "nq/te/model/PluginList.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/model/WaveAudioClip.h"
#include "nq/te/playback/EditPlaybackContext.h"
#include "nq/te/playback/TransportControl.h"
#include "nq/te/playback/WorkerTrace.h"
#include "nq/test/JackDummyServer.h"

#include "ProcessFigures.h"
#include "WorkerTraceReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr double rate = 48000.0;
constexpr double clipSeconds = 600.0; // longer than any measurement: the MIDI parts never run out

void runMessagesFor (double milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

juce::File writeGuitar (const juce::File& folder, const juce::String& name, double pitch)
{
    auto file = folder.getChildFile (name + ".wav");
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 24, {}, 0));
    juce::AudioBuffer<float> buffer (2, (int)(30 * rate));
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            // plucked notes: a decaying tone restarted every half second, for 30 s; the clips run on past
            // the end of their takes, where they are silent
            const double t = std::fmod (i / rate, 0.5);
            buffer.setSample (
                ch, i,
                0.3f * (float)(std::exp (-6.0 * t) * std::sin (juce::MathConstants<double>::twoPi * pitch * i / rate)));
        }
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    return file;
}

juce::PluginDescription builtIn (const juce::String& name)
{
    for (const auto& d : nq::plugins::PluginCatalog::getDescriptions())
        if (d.name == name)
            return d;
    std::printf ("no built-in plug-in \"%s\"\n", name.toRawUTF8());
    std::exit (1);
}

juce::PluginDescription bundle (nq::te::PluginManager& manager, const juce::String& name)
{
    const auto path = juce::File (NQ_VST3_BUILD_DIR).getChildFile (name + ".vst3").getFullPathName();
    for (auto* format : manager.pluginFormatManager.getFormats())
        if (format->getName() == "VST3")
        {
            juce::OwnedArray<juce::PluginDescription> found;
            format->findAllTypesForFile (found, path);
            if (!found.isEmpty())
            {
                manager.knownPluginList.addType (*found[0]); // the edit finds its plug-ins there
                return *found[0];
            }
        }
    std::printf ("no VST3 bundle %s (build the target %s_VST3)\n", path.toRawUTF8(), name.toRawUTF8());
    std::exit (1);
}

/** A bar-long pattern of the given notes every beat (120 BPM), for the whole clip. */
void fillMidi (nq::te::AudioTrack& track, std::initializer_list<int> pitches, double lengthBeats)
{
    auto* clip = track.insertMIDIClip ("notes", { 0.0, clipSeconds }, nullptr);
    auto& list = clip->getSequence();
    const int beats = (int)(clipSeconds * 2.0);
    for (int beat = 0; beat < beats; ++beat)
        for (int p : pitches)
            list.addNote (p + (beat % 4 == 2 ? 5 : 0), beat, lengthBeats, 90, 0, nullptr);
}

std::unique_ptr<nq::te::Edit> makeMix (nq::te::Engine& engine, const juce::File& folder)
{
    using namespace nq::te;
    auto& manager = engine.getPluginManager();
    const auto eq = builtIn ("NQ EQ"), synth = builtIn ("NQ Synth"), reverb = builtIn ("NQ Reverb");
    const auto brasko = bundle (manager, "Brasko"), ondrel = bundle (manager, "Ondrel"),
               kettavo = bundle (manager, "Kettavo"), sostavo = bundle (manager, "Sostavo");

    auto edit = createEmptyEdit (engine, folder.getChildFile ("Mix.tracktionedit"));
    edit->ensureNumberOfAudioTracks (10);
    auto tracks = getAudioTracks (*edit);
    auto insert = [&] (AudioTrack& t, const juce::PluginDescription& d)
    { t.getPluginList().insertPlugin (ExternalPlugin::create (engine, d), -1); };

    for (int i : { 0, 5, 6, 7 })
    {
        const double pitch = 110.0 * (1 + i);
        tracks[i]->insertWaveClip ("guitar", writeGuitar (folder, "take" + juce::String (i), pitch),
                                   ClipPosition { { 0.0, clipSeconds }, 0.0 }, false);
    }
    insert (*tracks[0], brasko);
    insert (*tracks[0], eq);
    fillMidi (*tracks[1], { 48, 55, 60 }, 0.9);
    insert (*tracks[1], ondrel);
    fillMidi (*tracks[2], { 36, 42 }, 0.25);
    insert (*tracks[2], kettavo);
    fillMidi (*tracks[3], { 60, 64, 67, 72 }, 1.5);
    insert (*tracks[3], sostavo);
    fillMidi (*tracks[4], { 57, 64 }, 0.5);
    insert (*tracks[4], synth);
    insert (*tracks[5], eq);
    insert (*tracks[6], eq);
    fillMidi (*tracks[8], { 43, 50 }, 2.0);
    insert (*tracks[8], synth);

    auto& ret = *tracks[9];
    auto returnNode = ret.getPluginList().insertPlugin (AuxReturnPlugin::create(), 0);
    dynamic_cast<AuxReturnPlugin&> (*edit->getPluginCache().getPluginFor (returnNode)).setBusNumber (0);
    insert (ret, reverb);
    for (int i = 0; i < 9; ++i)
    {
        auto node = tracks[i]->getPluginList().insertPlugin (AuxSendPlugin::create(), -1);
        dynamic_cast<AuxSendPlugin&> (*edit->getPluginCache().getPluginFor (node)).setBusNumber (0);
    }
    return edit;
}

struct Options
{
    double seconds = 10.0;
    bool realtime = true, trace = false;
    int threads = 0; // the engine's choice
    double nullShare = -1.0; // from 0 on: no mix, a callback busy for this share of each block
};

/** The server's messages about its dropouts: its own late wake-ups and clients that had not finished. */
juce::String describeServerXruns (const juce::String& messages)
{
    const auto lines = juce::StringArray::fromLines (messages);
    int serverLate = 0, clientLate = 0;
    for (const auto& line : lines)
    {
        serverLate += line.contains ("JackTimedDriver::Process XRun");
        clientLate += line.contains ("was not finished");
    }
    return "server woke late " + juce::String (serverLate) + ", client not finished " + juce::String (clientLate);
}

/** A device callback that plays nothing: silence, after spinning for a share of the block's time.
    What it counts is the machine's own: the server's and the device thread's wake-ups. */
class NullCallback : public juce::AudioIODeviceCallback
{
public:
    explicit NullCallback (double share) : busyShare (share) {}

    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext&) override
    {
        const auto until = juce::Time::getMillisecondCounterHiRes() + busyShare * 1000.0 * numSamples / rate;
        while (juce::Time::getMillisecondCounterHiRes() < until)
        {
        }
        for (int ch = 0; ch < numOutputs; ++ch)
            if (outputs[ch] != nullptr)
                juce::FloatVectorOperations::clear (outputs[ch], numSamples);
    }
    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

private:
    double busyShare;
};

/** Runs the message loop for the measurement while the device plays, then prints one line of figures. */
void measureRunning (nq::te::DeviceManager& devices, const juce::File& serverLog, int frames, const Options& options,
                     const juce::String& what)
{
    const auto seconds = options.seconds;
    // the first plan and the plug-ins' first blocks are not counted
    runMessagesFor (3000.0);
    const int xrunsAtStart = devices.getXRunCount();
    const auto serverLogAtStart = serverLog.getSize();
    const auto stolenAtStart = nq::core::stolenSecondsPerCore();
    const auto costAtStart = RealtimeThreadCost::now();
    const auto cpuAtStart = processCpuSeconds();
    double loadSum = 0.0, loadPeak = 0.0;
    int samples = 0;
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        runMessagesFor (100.0);
        const double load = devices.getCpuUsage();
        loadSum += load;
        loadPeak = std::max (loadPeak, load);
        ++samples;
    }
    const int xruns = devices.getXRunCount() - xrunsAtStart;
    const auto cost = RealtimeThreadCost::now();
    const auto cpu = processCpuSeconds() - cpuAtStart;
    const auto stolen = nq::core::stolenSecondsPerCore() - stolenAtStart;
    // the server's messages of the measurement only (they are plain ASCII)
    const auto serverMessages = serverLog.loadFileAsString().substring ((int)serverLogAtStart);
    std::printf (
        "%5d frames (%.2f ms), %.0f s, %s: xruns %d (%s), load mean %.0f %%, peak %.0f %%; "
        "page faults on real-time threads %ld; CPU time per second: real-time threads %.2f s, whole process %.2f s; "
        "time the host took from this program's cores %.1f %%\n",
        frames, 1000.0 * frames / rate, seconds, what.toRawUTF8(), xruns,
        describeServerXruns (serverMessages).toRawUTF8(), 100.0 * loadSum / std::max (1, samples), 100.0 * loadPeak,
        cost.faults - costAtStart.faults, (cost.cpuSeconds - costAtStart.cpuSeconds) / seconds, cpu / seconds,
        100.0 * stolen / seconds);
    std::fflush (stdout);
}

void measure (nq::engine::EngineContext& context, const juce::File& folder, int frames, const Options& options)
{
    const auto serverLog = folder.getChildFile ("jackd" + juce::String (frames) + ".log");
    serverLog.deleteFile();
    nq::test::JackDummyServer server (2, 2, frames, options.realtime, (int)rate, serverLog);
    auto& devices = context.getDeviceManager();
    if (auto problem = server.openIn (devices.getAudioDeviceManager()); problem.isNotEmpty())
    {
        std::printf ("%5d frames: %s\n", frames, problem.toRawUTF8());
        return;
    }
    devices.rescanWaveDeviceList();
    if (options.nullShare >= 0.0)
    {
        NullCallback null (options.nullShare);
        devices.getAudioDeviceManager().addAudioCallback (&null);
        measureRunning (devices, serverLog, frames, options,
                        "no mix, busy " + juce::String (juce::roundToInt (100.0 * options.nullShare)) +
                            " % of each block");
        devices.getAudioDeviceManager().removeAudioCallback (&null);
    }
    else
    {
        auto edit = makeMix (context.getEngine(), folder);
        for (const auto& item : nq::te::findMissingItems (*edit)) // heard as silence: say so
            std::printf ("missing: %s\n", item.describe().toRawUTF8());
        auto& transport = edit->getTransport();
        transport.setPosition (0.0);
        transport.ensureContextAllocated();
        auto& playback = *transport.getCurrentPlaybackContext();
        std::unique_ptr<nq::te::WorkerTrace> trace;
        if (options.threads > 0 || options.trace)
        {
            playback.detachFromDevice();
            if (options.threads > 0)
                playback.setNumThreads (options.threads);
            if (options.trace)
            {
                // room for the measurement and the warm-up: a block records about 40 events
                trace =
                    std::make_unique<nq::te::WorkerTrace> ((size_t)((options.seconds + 4.0) * rate / frames * 64.0));
                playback.setWorkerTrace (trace.get());
            }
            playback.attachToDevice (devices.getAudioDeviceManager());
        }
        transport.play (false);
        measureRunning (devices, serverLog, frames, options,
                        juce::String (playback.getNumThreads()) + " audio threads");
        transport.stop (false, true);
        if (trace != nullptr)
        {
            playback.detachFromDevice();
            printWorkerTraceReport (*trace, frames / rate, stdout);
            std::fflush (stdout);
        }
        transport.freePlaybackContext();
    }
    devices.closeDevices();
}
} // namespace

int main (int argc, char** argv)
{
    const juce::StringArray args (argv + 1, argc - 1);
    Options options;
    std::vector<int> sizes;
    for (int i = 0; i < args.size(); ++i)
    {
        if (args[i] == "nonrealtime")
            options.realtime = false;
        else if (args[i] == "trace")
            options.trace = true;
        else if (args[i] == "null" || args[i].startsWith ("null="))
            options.nullShare =
                juce::jlimit (0.0, 0.95, args[i].fromFirstOccurrenceOf ("=", false, false).getDoubleValue() / 100.0);
        else if (args[i].startsWith ("threads="))
            options.threads = juce::jlimit (1, 64, args[i].fromFirstOccurrenceOf ("=", false, false).getIntValue());
        else if (i == 0)
            options.seconds = juce::jlimit (1.0, 3600.0, args[i].getDoubleValue());
        else
            sizes.push_back (juce::jlimit (16, 4096, args[i].getIntValue()));
    }
    if (sizes.empty())
        sizes = { 128, 256, 512, 1024 };

    auto home = juce::File::createTempFile ("nq_mix_bench");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
    setenv ("VST3_PATH", home.getChildFile (".vst3").getFullPathName().toRawUTF8(), 1);
    std::system ("uptime");
    {
        juce::ScopedJuceInitialiser_GUI gui;
        nq::engine::EngineContext context ("NqMixPlaybackBench");
        context.registerInternalPlugins();
        std::printf ("audio threads: %d (the device's and its helpers); JACK server %s\n",
                     context.getEngine().getEngineBehaviour().getNumberOfCPUsToUseForAudio(),
                     options.realtime ? "real-time" : "without real-time scheduling");
        for (int frames : sizes)
            measure (context, home, frames, options);
    }
    home.deleteRecursively();
    return 0;
}
