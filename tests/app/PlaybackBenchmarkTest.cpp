/*
 * Tests the parts of the playback benchmark that work without playing: reading its argument,
 * measuring CPU time per thread and wording the report. The calculations get fixed numbers, so
 * their text can be compared exactly; values read from the running machine are checked merely for
 * presence or sign.
 */
#include "nq/app/PlaybackBenchmark.h"
#include "nq/core/CpuSteal.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

using nq::app::PlaybackBenchmark;

TEST (PlaybackBenchmark, MeasuringTimeIsAtLeastOneSecond)
{
    // Text without a number, such as "abc", ends at the minimum of 1 s like a value that is too
    // small. The 20 s default belongs to the missing argument alone, passed as a null pointer.
    const std::pair<const char*, double> cases[] { { "0.5", 1.0 }, { "abc", 1.0 }, { "1", 1.0 }, { "7.5", 7.5 } };
    for (auto [text, seconds] : cases)
    {
        const juce::String argument (text);
        EXPECT_DOUBLE_EQ (PlaybackBenchmark::measureSecondsFromArgument (&argument), seconds) << text;
    }
    EXPECT_DOUBLE_EQ (PlaybackBenchmark::measureSecondsFromArgument (nullptr), 20.0);
}

TEST (PlaybackBenchmark, ThreadsOfThisProcessAreReadAndDescribed)
{
    // The table is keyed by the kernel's thread id, which differs from the process id on all
    // threads but the first.
    const int self = static_cast<int> (::syscall (SYS_gettid));
    // Linux encloses the thread name in parentheses in its stat line, so a name with parentheses
    // and spaces tests that the fields after it are still found.
    juce::Thread::setCurrentThreadName ("nq (bench) x");
    const auto seconds = PlaybackBenchmark::readThreadSeconds();
    ASSERT_TRUE (seconds.contains (self));
    EXPECT_GE (seconds.at (self), 0.0);
    EXPECT_EQ (PlaybackBenchmark::describeThread (self), "nq (bench) x [" + juce::String (self) + ", normal]");
}

TEST (PlaybackBenchmark, ThreadTableListsSharesAboveHalfAPercentLargestFirst)
{
    const auto describe = [] (int id) { return "t" + juce::String (id); };
    // 20 s measured: 0.1 s is exactly 0.5 % and left out, 0.11 s is listed; a new thread counts whole.
    const std::map<int, double> start { { 1, 0.0 }, { 2, 5.0 }, { 3, 0.0 }, { 4, 2.0 }, { 5, 1.0 } };
    // Thread 3 used 4 s of 20 s, so 20.0 %; thread 2 used 0.11 s, 0.55 %, shown as 0.6. Thread 9
    // has no start value and counts from 0. The total also includes thread 1, which is not listed:
    // 43.05 + 0.5 = 43.55, shown as 44.
    const std::map<int, double> end { { 1, 0.1 }, { 2, 5.11 }, { 3, 4.0 }, { 4, 4.0 }, { 5, 3.0 }, { 9, 0.5 } };
    const auto lines = PlaybackBenchmark::threadTable (start, end, 20.0, describe);
    // Equal shares: the larger thread id first.
    const juce::StringArray expected { "Last je Thread (% eines Kerns), gesamt 44 %:",
                                       "    20.0  t3",
                                       "    10.0  t5",
                                       "    10.0  t4",
                                       "     2.5  t9",
                                       "     0.6  t2" };
    EXPECT_EQ (lines, expected) << lines.joinIntoString ("|");

    // A share of 0.25 % lists no thread, and then the heading is dropped too.
    EXPECT_TRUE (PlaybackBenchmark::threadTable ({ { 1, 1.0 } }, { { 1, 1.05 } }, 20.0, describe).isEmpty());
    EXPECT_TRUE (PlaybackBenchmark::threadTable ({}, {}, 20.0, describe).isEmpty());
}

TEST (PlaybackBenchmark, StealIsReadFromTheProgramsOwnCoresOnly)
{
    // steal is the eighth number after the name; the "cpu" line sums all cores and is not a core
    const std::string stat = "cpu  100 0 50 9000 0 0 0 900 0 0\n"
                             "cpu0 10 0 5 3000 0 0 0 300 0 0\n"
                             "cpu1 10 0 5 3000 0 0 0 500 0 0\n"
                             "cpu2 10 0 5 3000 0 0 0 100 0 0\n"
                             "cpu3 10 0 5 3000\n"
                             "cpufreq 1 2 3 4 5 6 7 8\n"
                             "intr 12345 0 0 0 0 0 0 0 0\n";
    // Counters are ticks, 100 to the second here. Cores 0 and 2 give 400 ticks, 4 s, and per core
    // 2 s. A core without the column, or no core at all, gives 0 and no division by zero.
    const struct
    {
        const char* what;
        std::function<bool (int)> allowed;
        double seconds;
    } cases[] {
        { "cores 0 and 2", [] (int core) { return core == 0 || core == 2; }, (300.0 + 100.0) / 100.0 / 2 },
        { "core 1", [] (int core) { return core == 1; }, 5.0 },
        { "a core without a steal column", [] (int core) { return core == 3; }, 0.0 },
        { "no core of the machine", [] (int) { return false; }, 0.0 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (nq::core::stolenSecondsPerCore (stat, c.allowed, 100.0), c.seconds) << c.what;

    // Reads the real machine, where just the sign is predictable.
    EXPECT_GE (nq::core::stolenSecondsPerCore(), 0.0);
    EXPECT_EQ (PlaybackBenchmark::stealLine (0.3, 60.0),
               juce::String::fromUTF8 ("Steal (dem Programm vom Host genommene Kernzeit): 0.5 %"));
    // A negative difference is shown as 0.0 instead of about -0.2.
    EXPECT_EQ (PlaybackBenchmark::stealLine (-0.1, 60.0),
               juce::String::fromUTF8 ("Steal (dem Programm vom Host genommene Kernzeit): 0.0 %"));
}
