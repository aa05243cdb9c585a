// Prints what the main window costs standing still: the process's CPU time and its message
// thread's over a span with a 20-track project open (an audio clip and a compressor on every
// track, the mixer in the lower zone), once stopped and once playing, on a private JACK server.
// The busiest threads follow each figure, as top -H shows them. The first figure is taken with the
// start card still open under the pointer. Runs under a display (xvfb-run).
// NQ_BENCH_IDLE_SECONDS sets the span (default 10 s).
#include "WindowServices.h"

#include "nq/engine/EngineContext.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/test/JackDummyServer.h"
#include "nq/test/TemporaryHome.h"
#include "nq/test/XDisplaySupport.h"
#include "nq/ui/window/LowerZone.h"
#include "nq/ui/window/ProjectWindow.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace juce
{
// The framework's own message loop step (juce_events): with false it waits for the next event,
// as the program's loop does; runDispatchLoopUntil would poll every millisecond instead.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
constexpr int trackCount = 20;

/** Runs the message loop as the program does, waiting for events, for that many seconds. */
void runMessageLoop (double seconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    bool woken = false;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        // a message at the end, so that a loop standing still wakes in time
        if (!woken)
        {
            juce::Timer::callAfterDelay ((int)(seconds * 1000.0) + 1, [] {});
            woken = true;
        }
        juce::dispatchNextMessageOnSystemQueue (false);
    }
}

double cpuSeconds (int who)
{
    rusage usage {};
    getrusage (who, &usage);
    auto seconds = [] (const timeval& t) { return (double)t.tv_sec + 1.0e-6 * (double)t.tv_usec; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

void writeTone (const juce::File& file, double seconds)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 2, 24, {}, 0));
    juce::AudioBuffer<float> block (2, 48000);
    for (int i = 0; i < block.getNumSamples(); ++i)
        block.setSample (0, i, 0.25f * std::sin (2.0f * juce::MathConstants<float>::pi * 220.0f * (float)i / 48000.0f));
    block.copyFrom (1, 0, block, 0, 0, block.getNumSamples());
    for (int s = 0; s < (int)seconds; ++s)
        writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
}

/** CPU seconds of each thread of this process so far, by thread id, with its name. */
std::map<juce::String, std::pair<juce::String, double>> threadCpuSeconds()
{
    std::map<juce::String, std::pair<juce::String, double>> threads;
    const auto ticksPerSecond = (double)sysconf (_SC_CLK_TCK);
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        const auto text = task.getChildFile ("stat").loadFileAsString();
        const auto name = text.fromFirstOccurrenceOf ("(", false, false).upToLastOccurrenceOf (")", false, false);
        const auto fields =
            juce::StringArray::fromTokens (text.fromLastOccurrenceOf (")", false, false).trim(), " ", {});
        if (fields.size() > 12)
            threads[task.getFileName()] = {
                name, (double)(fields[11].getLargeIntValue() + fields[12].getLargeIntValue()) / ticksPerSecond
            };
    }
    return threads;
}

/** Runs the message loop for the span; prints the process's and the message thread's share of one core. */
void measure (const char* what, double seconds, double settleSeconds)
{
    // a moment for what the last step started (repaints, the device, falling meters) to settle
    runMessageLoop (settleSeconds);
    const auto threadsBefore = threadCpuSeconds();
    const auto processBefore = cpuSeconds (RUSAGE_SELF);
    const auto threadBefore = cpuSeconds (RUSAGE_THREAD);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    runMessageLoop (seconds);
    const auto span = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    std::printf ("%s: Prozess %.1f %% eines Kerns, Nachrichten-Thread %.1f %% (%.1f s)\n", what,
                 100.0 * (cpuSeconds (RUSAGE_SELF) - processBefore) / span,
                 100.0 * (cpuSeconds (RUSAGE_THREAD) - threadBefore) / span, span);
    // the threads that cost most, as top -H shows them
    std::vector<std::pair<double, juce::String>> costs;
    for (const auto& [id, thread] : threadCpuSeconds())
    {
        const auto before = threadsBefore.find (id);
        costs.emplace_back (thread.second - (before != threadsBefore.end() ? before->second.second : 0.0),
                            thread.first);
    }
    std::sort (costs.rbegin(), costs.rend());
    for (size_t i = 0; i < costs.size() && i < 4 && costs[i].first > 0.0; ++i)
        std::printf ("    %-16s %.1f %%\n", costs[i].second.toRawUTF8(), 100.0 * costs[i].first / span);
    std::fflush (stdout);
}

void run()
{
    const auto seconds =
        juce::jmax (1.0, juce::SystemStats::getEnvironmentVariable ("NQ_BENCH_IDLE_SECONDS", "10").getDoubleValue());
    nq::engine::EngineContext context ("Tolvane");
    context.registerInternalPlugins();
    nq::test::JackDummyServer server (2, 2, 256);
    if (auto problem = server.openIn (context.getDeviceManager().getAudioDeviceManager()); problem.isNotEmpty())
        std::printf ("ohne JACK: %s\n", problem.toRawUTF8());
    context.getDeviceManager().rescanWaveDeviceList();

    nq::services::ProjectService project (context);
    const auto work = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("bench");
    work.createDirectory();
    if (!project.createProject (work, "Idle"))
        return;
    nq::test::WindowServices services (context, project, work.getChildFile ("data"));

    const auto tone = work.getChildFile ("tone.wav");
    writeTone (tone, 30.0);
    juce::String compressor;
    for (const auto& type : services.plugins.getAvailableEffects())
        if (type.name == "NQ Compressor")
            compressor = type.identifier;
    for (int i = 0; i < trackCount; ++i)
        if (auto track = services.tracks.createAudioTrack ("Track " + juce::String (i + 1), 2))
        {
            (void)services.clips.importAudioFile (**track, tone, 2.0 * i);
            if (compressor.isNotEmpty())
                (void)services.plugins.insertPlugin (**track, compressor);
        }

    nq::ui::ProjectWindow window ("Tolvane", services.ui());
    window.setBounds (0, 0, 1920, 1080);

    // The start card as it opens under a pointer that rests there: past its loading bar it waits.
    auto& card = window.getStartCard();
    runMessageLoop (0.2);
    // The pointer's move as the window's peer hears it from the X server.
    if (auto* peer = window.getPeer())
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                window.getLocalPoint (&card, card.getCardBounds().getCentre()).toFloat(), {},
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    measure ("Startkarte unter dem Zeiger", seconds, 3.0);
    std::printf ("    Startkarte %s\n", card.isOpen() ? "offen" : "geschlossen");
    card.close();
    window.getContent().getLowerZone().showMixer();

    measure ("Stillstand, 20 Spuren", seconds, 1.0);
    services.transport.play();
    measure ("Wiedergabe, 20 Spuren", seconds, 1.0);
    services.transport.stop();
    // the meters' peak marks take five seconds to fall out of sight
    measure ("Wieder gestoppt, 20 Spuren", seconds, 6.0);
    context.getDeviceManager().closeDevices();
    project.closeProject();
}
} // namespace

int main()
{
    nq::test::useTemporaryHome();
    nq::test::prepareXDisplay();
    juce::ScopedJuceInitialiser_GUI juce;
    run();
    return 0;
}
