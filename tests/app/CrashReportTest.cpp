#include "nq/test/ScratchFolder.h"

#include "nq/app/CrashReports.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
[[noreturn]] void crashWithSegmentationFault()
{
    volatile int* volatile nowhere = nullptr;
    *nowhere = 42;
    std::abort();
}

// Runs `body` in a forked child and returns the signal that ended it (0 when it exited).
int signalEndingChild (const std::function<void()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        body();
        ::_exit (0);
    }
    int status = 0;
    ::waitpid (pid, &status, 0);
    return WIFSIGNALED (status) ? WTERMSIG (status) : 0;
}

TEST (CrashReport, SegmentationFaultWritesTheReportAndTheLogLine)
{
    nq::test::ScratchFolder temporary;
    const auto reportFolder = (temporary / "Tolvane").getChildFile ("Absturz"); // neither exists yet
    const auto logFile = temporary / "run.log";
    ASSERT_TRUE (logFile.replaceWithText ("\r\nTolvane test\r\n"));

    // The unwinder is loaded before the fork, as the program does at start, so the child never loads it.
    juce::ignoreUnused (juce::SystemStats::getStackBacktrace());

    const auto before = juce::Time::getCurrentTime() - juce::RelativeTime::seconds (1.0);
    const auto endingSignal = signalEndingChild (
        [&]
        {
            nq::app::installCrashHandler (reportFolder, logFile);
            crashWithSegmentationFault();
        });
    const auto after = juce::Time::getCurrentTime() + juce::RelativeTime::seconds (1.0);

    EXPECT_EQ (endingSignal, SIGKILL); // the framework ends the process after the handler

    const auto reports = reportFolder.findChildFiles (juce::File::findFiles, false);
    ASSERT_EQ (reports.size(), 1);
    const auto report = reports.getFirst();

    // The name carries the local time of the crash.
    const auto name = report.getFileName();
    ASSERT_TRUE (name.startsWith ("Absturz ") && name.endsWith (".txt")) << name;
    const auto stamp =
        name.fromFirstOccurrenceOf ("Absturz ", false, false).upToLastOccurrenceOf (".txt", false, false);
    EXPECT_GE (stamp, before.formatted ("%Y-%m-%d %H-%M-%S"));
    EXPECT_LE (stamp, after.formatted ("%Y-%m-%d %H-%M-%S"));

    // One frame per line, CR LF line ends only, and the frames name this program.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (report.loadFileAsData (bytes));
    const juce::String text (static_cast<const char*> (bytes.getData()), bytes.getSize());
    EXPECT_TRUE (text.endsWith ("\r\n"));
    EXPECT_EQ (text.replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1) << "a line end other than CR LF";
    EXPECT_GE (juce::StringArray::fromLines (text.trimEnd()).size(), 3);
    EXPECT_TRUE (text.contains ("nq_app_tests"));

    EXPECT_TRUE (logFile.loadFileAsString().endsWith ("\r\nAbsturz, Bericht: " + report.getFullPathName() + "\r\n"));
}

TEST (CrashReport, AbortIsReportedToo)
{
    nq::test::ScratchFolder temporary;
    const auto reportFolder = temporary / "Absturz";
    const auto logFile = temporary / "run.log";
    ASSERT_TRUE (logFile.create().wasOk());
    juce::ignoreUnused (juce::SystemStats::getStackBacktrace());

    EXPECT_EQ (signalEndingChild (
                   [&]
                   {
                       nq::app::installCrashHandler (reportFolder, logFile);
                       std::abort();
                   }),
               SIGKILL);

    EXPECT_EQ (reportFolder.getNumberOfChildFiles (juce::File::findFiles), 1);
    EXPECT_TRUE (logFile.loadFileAsString().startsWith ("Absturz, Bericht: "));
}
} // namespace
