/*
 * Plays a project and measures what playback costs. start() reads the arguments, opens the project
 * and starts a 250 ms timer; everything after that happens in timerCallback(). Its first ticks are
 * warm-up, then it stores starting values for dropouts, steal and thread times, and afterwards it
 * samples the load on each tick. When the measuring time is over, report() prints the differences
 * from those starting values and the finish callback runs.
 */
#include "nq/app/PlaybackBenchmark.h"

#include "nq/app/HeadlessOutput.h"

#include "nq/core/CpuSteal.h"
#include "nq/engine/EngineContext.h"
#include "nq/services/project/ProjectService.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/te/model/MissingItems.h"

#include "nq/services/timeline/TransportService.h"

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace nq::app
{
// The context and both services are kept as references, so they must outlive the benchmark.
PlaybackBenchmark::PlaybackBenchmark (engine::EngineContext& context, services::ProjectService& projectService,
                                      services::TransportService& transportService, std::function<void()> finished)
    : engineContext (context), project (projectService), transport (transportService), onFinished (std::move (finished))
{
}

PlaybackBenchmark::~PlaybackBenchmark() { stopTimer(); }

double PlaybackBenchmark::measureSecondsFromArgument (const juce::String* argument)
{
    if (argument == nullptr)
        return 20.0;
    const double seconds = argument->getDoubleValue();
    // Text that is not a number reads as 0 and so becomes 1 s as well.
    return seconds > 1.0 ? seconds : 1.0;
}

namespace
{
// The fields of a thread's "stat" file after its name, counted from 0; the name may hold spaces and brackets.
juce::StringArray statFieldsAfterName (int threadId)
{
    const auto text = juce::File ("/proc/self/task/" + juce::String (threadId) + "/stat").loadFileAsString();
    if (!text.contains (")"))
        return {};
    // Cutting at the last bracket is safe for names like "a) b". Field 0 is then the thread's
    // state, the third field of the stat line, so an index here is the documented field number
    // minus 3.
    return juce::StringArray::fromTokens (text.fromLastOccurrenceOf (")", false, false).trim(), " ", {});
}
} // namespace

std::map<int, double> PlaybackBenchmark::readThreadSeconds()
{
    static const double ticksPerSecond = static_cast<double> (::sysconf (_SC_CLK_TCK));
    std::map<int, double> seconds;
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        const int id = task.getFileName().getIntValue();
        const auto fields = statFieldsAfterName (id);
        // Fields 11 and 12 are user and system time in clock ticks. A thread that ended after the
        // folder was listed yields no fields and is left out.
        if (fields.size() > 12 && ticksPerSecond > 0.0)
            seconds[id] = (fields[11].getDoubleValue() + fields[12].getDoubleValue()) / ticksPerSecond;
    }
    return seconds;
}

juce::String PlaybackBenchmark::describeThread (int threadId)
{
    const auto fields = statFieldsAfterName (threadId);
    // Field 38 is the scheduling policy, 0 being the normal one, and field 37 the realtime
    // priority.
    const bool realtime = fields.size() >= 40 && fields[38].getIntValue() != 0;
    const auto scheduling = realtime ? "Echtzeit " + fields[37] : juce::String ("normal");
    const auto name = juce::File ("/proc/self/task/" + juce::String (threadId) + "/comm").loadFileAsString().trim();
    return name + " [" + juce::String (threadId) + ", " + scheduling + "]";
}

juce::StringArray PlaybackBenchmark::threadTable (const std::map<int, double>& atStart,
                                                  const std::map<int, double>& atEnd, double measuredSeconds,
                                                  const std::function<juce::String (int)>& describe)
{
    std::vector<std::pair<int, double>> shares;
    double total = 0.0;
    for (const auto& [id, now] : atEnd)
    {
        const auto before = atStart.find (id);
        // A thread that started during the measurement has no earlier value and counts from 0. One
        // that ended before the second reading is missing from the table and the total.
        const double share = now - (before != atStart.end() ? before->second : 0.0);
        total += share;
        // Over 20 s a thread needs more than 0.1 s to be listed, but smaller shares still count in
        // the total.
        if (share > measuredSeconds * 0.005)
            shares.emplace_back (id, share);
    }
    if (shares.empty() || measuredSeconds <= 0.0)
        return {};

    // Equal shares are ordered by thread id, which keeps the order definite.
    std::sort (shares.begin(), shares.end(),
               [] (const auto& a, const auto& b)
               { return a.second != b.second ? a.second > b.second : a.first > b.first; });

    // 100 % is one core, so the total can exceed it: 30 s of CPU time in 20 s gives 150 %.
    juce::StringArray lines { "Last je Thread (% eines Kerns), gesamt " +
                              juce::String (juce::roundToInt (100.0 * total / measuredSeconds)) + " %:" };
    for (const auto& [id, share] : shares)
        lines.add ("  " + juce::String (100.0 * share / measuredSeconds, 1).paddedLeft (' ', 6) + "  " + describe (id));
    return lines;
}

juce::String PlaybackBenchmark::stealLine (double stolenSecondsPerCore, double measuredSeconds)
{
    // A negative difference counts as 0; 0.08 s stolen in 20 s gives 0.4 %.
    const auto percent = measuredSeconds > 0.0 ? 100.0 * std::max (0.0, stolenSecondsPerCore) / measuredSeconds : 0.0;
    return juce::String::fromUTF8 ("Steal (dem Programm vom Host genommene Kernzeit): ") + juce::String (percent, 1) +
           " %";
}

bool PlaybackBenchmark::start()
{
    const auto arguments = juce::JUCEApplicationBase::getCommandLineParameterArray();
    const int index = arguments.indexOf ("--bench-playback");
    if (index < 0 || index + 1 >= arguments.size())
    {
        printLine ("Aufruf: --bench-playback <Projekt.tracktionedit> [Sekunden] [Startsekunde]");
        return false;
    }

    const auto projectFile = fileFromArgument (arguments[index + 1]);
    measureSeconds =
        measureSecondsFromArgument (index + 2 < arguments.size() ? &arguments.getReference (index + 2) : nullptr);
    startSeconds = index + 3 < arguments.size() ? arguments[index + 3].getDoubleValue() : 0.0;

    // It only plays: a project open in a window meanwhile is measured as it stands on disk.
    if (auto opened = project.openProjectReadOnly (projectFile); !opened)
    {
        printLine (juce::String::fromUTF8 ("Projekt nicht geöffnet: ") +
                   juce::String::fromUTF8 (opened.error().message.c_str()));
        return false;
    }

    printLine ("Projekt: " + projectFile.getFullPathName());

    auto& devices = engineContext.getDeviceManager();
    printLine ("Audio: " + juce::String (devices.getSampleRate()) + " Hz, Block " +
               juce::String (devices.getBlockSize()) + ", Kerne im System: " +
               juce::String (juce::SystemStats::getNumCpus()) + juce::String::fromUTF8 (", Kerne für Audio: ") +
               juce::String (engineContext.getEngine().getEngineBehaviour().getNumberOfCPUsToUseForAudio()));
    for (const auto& item : te::findMissingItems (*project.getEdit())) // heard as silence: say so
        printLine ("Fehlt: " + item.describe());

    transport.setPositionSeconds (startSeconds);
    transport.play();

    // 12 ticks of 250 ms make the 3 s of warm-up.
    warmupTicks = 12;
    startTimer (250);
    return true;
}

void PlaybackBenchmark::timerCallback()
{
    ++ticks;
    auto& devices = engineContext.getDeviceManager();
    if (!measuring)
    {
        if (ticks >= warmupTicks)
        {
            // The tick count restarts here, so it covers only the measurement. Load sampling
            // begins with the next tick.
            measuring = true;
            ticks = 0;
            xrunsAtStart = devices.getXRunCount();
            stolenAtStart = core::stolenSecondsPerCore();
            threadSecondsAtStart = readThreadSeconds();
        }
        return;
    }

    const auto load = static_cast<float> (devices.getCpuUsage());
    loadSum += load;
    loadPeak = std::max (loadPeak, load);
    ++loadSamples;
    // The time is checked in whole ticks, so 1.1 s ends at tick 5, after 1.25 s.
    if (static_cast<juce::int64> (ticks) * 250 >= static_cast<juce::int64> (std::llround (measureSeconds * 1000.0)))
    {
        stopTimer();
        // The report comes before the transport stops, so its closing readings are taken while
        // playback is still on.
        report();
        transport.stop();
        if (onFinished)
            onFinished();
    }
}

void PlaybackBenchmark::report()
{
    // Derived from the ticks that passed, not from the time asked for.
    const double measured = ticks * 250 / 1000.0;
    // a plain number: 20 s prints "20", 2.25 s "2.25"
    auto plain = juce::String (measured, 2);
    // The zeros go first and the point second: "20.00" becomes "20." and then "20". Trimming both
    // at once would leave "2".
    plain = plain.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    printLine ("Gemessen: " + plain + " s Wiedergabe");
    printLine ("DSP-Last (Audio-Callback): Mittel " +
               juce::String (juce::roundToInt (100.0f * loadSum / static_cast<float> (std::max (1, loadSamples)))) +
               " %, Spitze " + juce::String (juce::roundToInt (100.0f * loadPeak)) + " %");
    printLine ("Aussetzer (Xruns): " + juce::String (engineContext.getDeviceManager().getXRunCount() - xrunsAtStart));
    // A dropout while the host took the cores away says nothing about the program.
    printLine (stealLine (core::stolenSecondsPerCore() - stolenAtStart, measured));
    for (const auto& line : threadTable (threadSecondsAtStart, readThreadSeconds(), measured, describeThread))
        printLine (line);
}
} // namespace nq::app
