/*
 * Detects a message thread that no longer answers and writes a report with the stacks of its
 * threads. The timer callback stores the current time in the atomic lastHeartbeat, which is the
 * only value the two threads exchange after construction. The loop in run() compares that time
 * with the clock and calls writeReport() once the gap is too long. The report is written on the
 * watchdog thread, so checks pause until it is done.
 */
#include "nq/app/HangWatchdog.h"

#include "nq/app/DebuggerProcess.h"
#include "nq/app/HangReport.h"

#include "nq/files/FileWrite.h"

#include <unistd.h>

namespace nq::app
{
HangWatchdog::HangWatchdog (juce::File folder, AudioProbe audioProbe)
    : HangWatchdog (std::move (folder), std::move (audioProbe), Debugger {})
{
}

// Members are initialised in declaration order, so clock must stay declared before lastHeartbeat,
// whose first value comes from calling it. That first value counts as a heartbeat, so the stall
// time starts at construction.
HangWatchdog::HangWatchdog (juce::File folder, AudioProbe audioProbe, Debugger debuggerToRun, Clock clockToUse)
    : juce::Thread ("NQ Hang Watchdog"), reportFolder (std::move (folder)), probe (std::move (audioProbe)),
      debugger (std::move (debuggerToRun)),
      clock (clockToUse ? std::move (clockToUse) : Clock ([] { return juce::Time::getMillisecondCounterHiRes(); })),
      lastHeartbeat (clock())
{
    startTimer (heartbeatPeriodMs);
    startThread (juce::Thread::Priority::low);
}

HangWatchdog::~HangWatchdog()
{
    stopTimer();
    stopThread (stopTimeoutMs);
}

void HangWatchdog::timerCallback() { lastHeartbeat.store (clock()); }

void HangWatchdog::run()
{
    bool reportedThisStall = false;

    while (!threadShouldExit())
    {
        wait (checkPeriodMs);
        if (threadShouldExit())
            break;

        // The last heartbeat is read before the time, so one that lands in between cannot hide a stall.
        const auto heartbeat = lastHeartbeat.load();
        // The clock counts milliseconds. With a check every 500 ms, a stall is noticed roughly 4.0
        // to 4.5 s after the last heartbeat.
        const auto stallSeconds = (clock() - heartbeat) * 0.001;
        if (stallSeconds < stallThresholdSeconds)
        {
            // A fresh heartbeat ends the stall, so the next one gets its own report.
            reportedThisStall = false;
        }
        else if (!reportedThisStall)
        {
            writeReport (stallSeconds);
            reportedThisStall = true;
        }
    }
}

void HangWatchdog::writeReport (double stallSeconds)
{
    reportFolder.createDirectory();

    const auto now = juce::Time::getCurrentTime();
    const auto report = reportFolder.getChildFile (hangReportFileName (now));

    // Two samples show whether audio still runs: 12.0 then 12.5 means yes, 12.0 twice means no.
    // Without a callback both are 0.0, which also reads as no.
    const auto firstStreamTime = probe.streamTime ? probe.streamTime() : 0.0;
    wait (streamSamplePauseMs);
    const auto secondStreamTime = probe.streamTime ? probe.streamTime() : 0.0;
    const auto cpuLoad = probe.cpuLoad ? probe.cpuLoad() : 0.0f;

    auto text = hangReportHeader (stallSeconds, now, cpuLoad, secondStreamTime > firstStreamTime);

    const auto debuggerLog = debuggerLogFileFor (report);
    // The log file, overwrite and redirect settings must come before logging is enabled, because
    // gdb applies them when it opens the log. Each thread's trace is limited to its 40 innermost
    // frames.
    const juce::StringArray arguments { "-p",
                                        juce::String ((int)::getpid()),
                                        "-batch",
                                        "-ex",
                                        "set pagination off",
                                        "-ex",
                                        "set logging file " + debuggerLog.getFullPathName(),
                                        "-ex",
                                        "set logging overwrite on",
                                        "-ex",
                                        "set logging redirect on",
                                        "-ex",
                                        "set logging enabled on",
                                        "-ex",
                                        "thread apply all bt 40" };

    const auto outcome =
        runDebugger (debugger.program, arguments, debugger.timeoutMs, [this] { return threadShouldExit(); });
    // Every other outcome, a timeout included, keeps whatever the debugger had logged by then.
    if (outcome == DebuggerOutcome::notStarted)
    {
        text << noDebuggerLine() << "\n";
    }
    else
    {
        text << debuggerLog.loadFileAsString();
        debuggerLog.deleteFile();
    }

    if (auto written = files::writeText (report, text, files::LineEnds::windows); !written)
    {
        juce::Logger::writeToLog (juce::String::fromUTF8 ("Hänger erkannt, Bericht nicht geschrieben: ") +
                                  report.getFullPathName() + " (" +
                                  juce::String::fromUTF8 (written.error().message.c_str()) + ")");
        return;
    }
    juce::Logger::writeToLog (juce::String::fromUTF8 ("Hänger erkannt, Bericht: ") + report.getFullPathName());
}
} // namespace nq::app
