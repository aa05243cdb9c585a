/*
 * Tests the hang watchdog, which writes a report when the message thread stops responding, and the
 * debugger process behind its stack traces. The watchdog reads its time from a stepped clock,
 * which tells heartbeats from checks by the calling thread. A test pumps the message loop so that
 * heartbeats arrive, moves the clock on without pumping to create a stall, then pumps again until
 * the report is there. Reports are read back from a scratch folder, and log lines from a capturing
 * logger. Only the stall is simulated: debugger runs and the timeouts of the pumping take real
 * time.
 */
#include "nq/test/ScratchFolder.h"

#include "nq/app/DebuggerProcess.h"
#include "nq/app/HangWatchdog.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <condition_variable>
#include <mutex>
#include <unistd.h>

namespace
{
class CapturingLogger : public juce::Logger
{
public:
    void logMessage (const juce::String& message) override
    {
        // Lines can arrive from another thread while the test reads them, so both methods take the
        // lock.
        const std::scoped_lock lock (mutex);
        lines.add (message);
    }

    juce::StringArray getLines()
    {
        const std::scoped_lock lock (mutex);
        // Returns a copy, which the test can go through without holding the lock.
        return lines;
    }

private:
    std::mutex mutex;
    juce::StringArray lines;
};

/** The watchdog's clock, stepped by the test. A stall is the clock moving on while the
    message thread sends no heartbeat; the test then waits for the watchdog's next check
    instead of sleeping through seconds of real time. */
class SteppedClock
{
public:
    double now()
    {
        const std::scoped_lock lock (mutex);
        // The test runs on the message thread, so a call from there is a heartbeat and a call from
        // any other thread counts as a check by the watchdog.
        if (juce::MessageManager::existsAndIsCurrentThread())
        {
            ++heartbeats;
        }
        else
        {
            ++checks;
            // Notes how many heartbeats had arrived by this check; respondedAgain() uses it to
            // tell what the watchdog can have seen.
            heartbeatsAtLastCheck = heartbeats;
        }
        changed.notify_all();
        return ms;
    }

    /** Moves the time on without a heartbeat, then waits until the watchdog has looked. */
    void stall (double milliseconds)
    {
        // The time is moved and the check count read under one lock, so the next counted check
        // must have read the new time. The wait has no time limit and needs a running watchdog
        // that uses this clock. It also blocks the message thread, which is what keeps heartbeats
        // away.
        std::unique_lock lock (mutex);
        ms += milliseconds;
        const auto seen = checks;
        changed.wait (lock, [&] { return checks > seen; });
    }

    /** True once the watchdog has looked after two more heartbeats than now: it has seen the
        message thread respond again. */
    std::function<bool()> respondedAgain()
    {
        // With 10 heartbeats so far, the returned function gives true once a check has run with at
        // least 12 counted. A heartbeat alone is not enough, since the watchdog must have looked
        // after it. The function refers to this clock, which has to outlive it.
        const std::scoped_lock lock (mutex);
        const auto from = heartbeats;
        return [this, from]
        {
            const std::scoped_lock innerLock (mutex);
            return heartbeatsAtLastCheck >= from + 2;
        };
    }

    nq::app::HangWatchdog::Clock function()
    {
        return [this] { return now(); };
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    // Changed by stall() alone; real time passing has no effect on it.
    double ms = 1000.0;
    int checks = 0, heartbeats = 0, heartbeatsAtLastCheck = 0;
};

class HangWatchdogTest : public testing::Test
{
protected:
    // The clock and the logger are fixture members, while each watchdog is local to a test body,
    // so both outlive the watchdog that uses them.
    SteppedClock clock;

    nq::test::ScratchFolder temporary;
    // Built from the scratch folder, so it must stay declared after it: members are initialised in
    // the order of declaration.
    juce::File reportFolder = temporary / "Haenger";
    CapturingLogger logger;

    void SetUp() override { juce::Logger::setCurrentLogger (&logger); }
    // JUCE does not own the current logger, so it is unset before the member is destroyed.
    void TearDown() override { juce::Logger::setCurrentLogger (nullptr); }

    // Runs the message loop (and so the heartbeat) until the condition holds or the time is up.
    static bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
        // The condition is tested before the time, so one that already holds returns true without
        // running the loop. Otherwise the loop runs in slices of 50 ms, and the timeout can be
        // overrun by about one slice.
        while (!condition())
        {
            if (juce::Time::getMillisecondCounter() >= end)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        }
        return true;
    }

    // Lets the heartbeat run (one period at least) at the clock's current time.
    static void pump (int ms)
    {
        // The condition never holds, so this always runs for the full time.
        pumpUntil ([] { return false; }, ms);
    }

    // No heartbeat arrives while the clock moves on this far.
    void stallMessageThread (int ms) { clock.stall (ms); }

    juce::Array<juce::File> reports() const
    {
        auto files = reportFolder.findChildFiles (juce::File::findFiles, false, "haenger-*.txt");
        // The debugger's logs also match the pattern above, as in "haenger-1.gdb.txt", and are not
        // reports.
        files.removeIf ([] (const juce::File& f) { return f.getFileName().endsWith (".gdb.txt"); });
        files.sort();
        return files;
    }

    int loggedReports()
    {
        int count = 0;
        for (const auto& line : logger.getLines())
            if (line.startsWith (juce::String::fromUTF8 ("Hänger erkannt, Bericht: ")))
                ++count;
        return count;
    }

    bool debuggerLogsLeft() const
    {
        // The debugger's log is a temporary file whose content goes into the report; a finished
        // report should leave none behind.
        return reportFolder.findChildFiles (juce::File::findFiles, false, "*.gdb.txt").size() > 0;
    }

    static juce::String readRaw (const juce::File& file)
    {
        // The bytes are decoded without touching the line ends, since the tests check those.
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int)bytes.getSize());
    }

    // A stand-in debugger: writes a partial trace into the log gdb would write, notes its
    // process id, then hangs and ignores the polite request to end.
    juce::File writeHungDebugger (const juce::File& pidFile)
    {
        const auto script = temporary / "hung-gdb";
        // The script finds the log path in the argument that starts with "set logging file ". It
        // writes its process id after the trace, so once the id is there the trace is too. Because
        // exec keeps both the process id and the ignored TERM signal, the noted id is that of the
        // sleeping process, which only a stronger signal such as KILL ends early.
        script.replaceWithText (
            "#!/bin/sh\n"
            "for a in \"$@\"; do case \"$a\" in \"set logging file \"*) log=\"${a#set logging file }\";; esac; done\n"
            "printf 'Thread 1 (stand-in)\\n#0  partial frame\\n' > \"$log\"\n"
            "echo $$ > '" +
                pidFile.getFullPathName() +
                "'\n"
                "trap '' TERM\n"
                "exec sleep 60\n",
            false, false, "\n");
        script.setExecutePermission (true);
        return script;
    }

    static bool processIsGone (const juce::File& pidFile)
    {
        // Signal 0 only asks whether the process exists. A killed child that nobody has waited for
        // still exists, so ESRCH means it was reaped as well. A missing or empty file gives 0,
        // which must not reach kill(), where it stands for the whole process group.
        const auto pid = pidFile.loadFileAsString().trim().getIntValue();
        return pid > 0 && ::kill (pid, 0) != 0 && errno == ESRCH;
    }
};

TEST_F (HangWatchdogTest, StallWritesOneReportWithTheStackTracesOfAllThreads)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    nq::app::HangWatchdog::AudioProbe probe;
    // Appears in the report as "37 %", without the decimals.
    probe.cpuLoad = [] { return 0.374f; };
    probe.streamTime = [start] { return (juce::Time::getMillisecondCounterHiRes() - start) * 0.001; };

    nq::app::HangWatchdog watchdog (reportFolder, std::move (probe), {}, clock.function());
    // Lets heartbeats arrive at the clock's starting time, so the stall is measured from there.
    pump (600);
    stallMessageThread (4600);
    ASSERT_TRUE (pumpUntil ([this] { return loggedReports() > 0; }, 60000));
    // Goes on pumping after the report, so that a second report for the same stall would show up
    // in the counts below.
    pump (1000);

    const auto files = reports();
    ASSERT_EQ (files.size(), 1);
    EXPECT_EQ (loggedReports(), 1);
    EXPECT_TRUE (
        logger.getLines().contains (juce::String::fromUTF8 ("Hänger erkannt, Bericht: ") + files[0].getFullPathName()));
    EXPECT_FALSE (debuggerLogsLeft());

    const auto text = readRaw (files[0]);
    // With every CR LF pair removed, any CR or LF that is left stood alone.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1) << "a line end other than CR LF";
    const auto lines = juce::StringArray::fromLines (text);
    // Asserted because the lines up to index 5 are read below.
    ASSERT_GE (lines.size(), 6);
    EXPECT_TRUE (lines[0].startsWith (juce::String::fromUTF8 ("Tolvane: Oberfläche reagiert seit "))) << lines[0];
    EXPECT_TRUE (lines[0].endsWith (" s nicht"));
    const auto stall =
        lines[0].fromFirstOccurrenceOf ("seit ", false, false).upToFirstOccurrenceOf (" s", false, false);
    // Exact, because the clock moved by 4600 ms in one step and by nothing else.
    EXPECT_EQ (stall, "4.6");
    EXPECT_TRUE (lines[1].startsWith ("Zeit: "));
    EXPECT_EQ (lines[2], "Audio-Last: 37 %");
    EXPECT_EQ (lines[3], juce::String::fromUTF8 ("Audio-Strom: läuft"));
    EXPECT_EQ (lines[4], "");

    if (nq::app::findExecutable ("gdb") == juce::File())
    {
        EXPECT_EQ (lines[5], juce::String::fromUTF8 ("gdb nicht verfügbar: keine Stack-Traces."));
    }
    else
    {
        // A trace of every thread (this program runs at least the message, timer and watchdog threads).
        int threadTraces = 0;
        // Counts gdb's thread headings, which look like "Thread 1 (...):".
        for (const auto& line : lines)
            if (line.startsWith ("Thread ") && line.endsWith ("):"))
                ++threadTraces;
        EXPECT_GE (threadTraces, 3) << text;
        EXPECT_TRUE (text.contains ("\r\n#0 ")) << text;
    }
}

TEST_F (HangWatchdogTest, WithoutDebuggerEachSeparateStallGetsItsOwnReport)
{
    // No audio probe is given, and the debugger path does not exist, so the report holds its
    // fallback texts.
    nq::app::HangWatchdog watchdog (reportFolder, {}, { "/nonexistent/gdb", 30000 }, clock.function());
    pump (600);

    stallMessageThread (3000);
    EXPECT_EQ (reports().size(), 0) << "a stall below 4 s is no hang";
    // The watchdog must see the message thread respond before the next stall. Otherwise 3000 and
    // 4500 ms would add up to one stall of 7500 ms.
    ASSERT_TRUE (pumpUntil (clock.respondedAgain(), 60000));

    stallMessageThread (4500);
    ASSERT_TRUE (pumpUntil ([this] { return reports().size() == 1; }, 60000));
    ASSERT_TRUE (pumpUntil (clock.respondedAgain(), 60000));

    stallMessageThread (4500);
    // A stall as long as the one before gets a report of its own, because the watchdog saw a
    // recovery in between.
    ASSERT_TRUE (pumpUntil ([this] { return reports().size() == 2; }, 60000));
    ASSERT_TRUE (pumpUntil (clock.respondedAgain(), 60000));

    EXPECT_EQ (reports().size(), 2);
    EXPECT_EQ (loggedReports(), 2);

    const auto text = readRaw (reports()[0]);
    const auto lines = juce::StringArray::fromLines (text.trimEnd());
    // Four header lines, an empty line and the notice about the debugger.
    ASSERT_EQ (lines.size(), 6) << text;
    EXPECT_EQ (lines[2], "Audio-Last: 0 %");
    EXPECT_EQ (lines[3], "Audio-Strom: steht");
    EXPECT_TRUE (
        text.endsWith ("\r\n\r\n" + juce::String::fromUTF8 ("gdb nicht verfügbar: keine Stack-Traces.") + "\r\n"));
}

TEST_F (HangWatchdogTest, HungDebuggerIsKilledAndWhatItWroteIsKept)
{
    const auto pidFile = temporary / "debugger.pid";
    nq::app::HangWatchdog watchdog (reportFolder, {}, { writeHungDebugger (pidFile).getFullPathName(), 1000 },
                                    clock.function());
    pump (600);
    stallMessageThread (4500);
    ASSERT_TRUE (pumpUntil ([this] { return loggedReports() == 1; }, 60000));

    ASSERT_EQ (reports().size(), 1);
    const auto text = readRaw (reports()[0]);
    // The partial trace is kept, and the script's plain LF line ends have become CR LF.
    EXPECT_TRUE (text.endsWith ("\r\n\r\nThread 1 (stand-in)\r\n#0  partial frame\r\n")) << text;
    EXPECT_TRUE (processIsGone (pidFile)) << "the debugger was neither killed nor reaped";
    EXPECT_FALSE (debuggerLogsLeft());
}

TEST_F (HangWatchdogTest, ShutDownDuringAHungDebuggerEndsTheDebugger)
{
    const auto pidFile = temporary / "debugger.pid";
    {
        // The limit of 30 seconds keeps the timeout from ending the debugger first; leaving this
        // scope destroys the watchdog while the debugger still hangs.
        nq::app::HangWatchdog watchdog (reportFolder, {}, { writeHungDebugger (pidFile).getFullPathName(), 30000 },
                                        clock.function());
        pump (600);
        stallMessageThread (4500);
        // The process id shows that the debugger has really started. Without this wait the
        // watchdog could be destroyed before there was a process to end.
        ASSERT_TRUE (pumpUntil ([&] { return pidFile.loadFileAsString().trim().isNotEmpty(); }, 60000));
    }
    // Checked straight after the scope, so the destructor must not return before the debugger is
    // gone.
    EXPECT_TRUE (processIsGone (pidFile));
}

TEST (DebuggerProcess, ProgramNamesAreFoundOnThePathOrTakenAsPaths)
{
    EXPECT_EQ (nq::app::findExecutable ("sh").getFileName(), "sh");
    EXPECT_EQ (nq::app::findExecutable ("/bin/sh"), juce::File ("/bin/sh"));
    EXPECT_EQ (nq::app::findExecutable ("no-such-program-here"), juce::File());
    nq::test::ScratchFolder temporary;
    // An existing file without execute permission must be turned down, even when given by its full
    // path.
    const auto plainFile = temporary / "gdb";
    ASSERT_TRUE (plainFile.replaceWithText ("not a program"));
    EXPECT_EQ (nq::app::findExecutable (plainFile.getFullPathName()), juce::File()) << "not executable";
    EXPECT_EQ (nq::app::runDebugger ("no-such-program-here", {}, 1000, {}), nq::app::DebuggerOutcome::notStarted);
    EXPECT_EQ (nq::app::runDebugger ("/bin/true", {}, 5000, {}), nq::app::DebuggerOutcome::finished);
}
} // namespace
