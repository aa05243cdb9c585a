#include "PlaybackTestSupport.h"
#include "PrivateBus.h"
#include "RealtimeScopes.h"

#include "nq/core/RealtimePriority.h"
#include "nq/sfz/StreamPool.h"
#include "nq/te/playback/PlanWorkers.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/test/WaitUntil.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <mutex>
#include <optional>
#include <thread>
#include <time.h>

namespace nq::te
{
namespace
{
using core::RealtimePriority;
using nq::test::FakeRealtimeKit;
using test::DirectRealtimeRefused;
using test::RealtimeKitScope;
using test::serviceRtTimeUs;

/** What one request on a fresh thread came to. */
struct Asked
{
    RealtimePriority::Outcome outcome;
    pid_t tid;
    int policy, priority; // the thread's scheduling after the request
};

// The request runs on a thread of its own, because a granted priority stays with the thread that
// asked; the test thread keeps its scheduling. The join makes sure the thread has filled in the
// result before it is returned.
Asked askOnNewThread (int priority)
{
    Asked asked {};
    std::thread (
        [&]
        {
            asked.tid = gettid();
            asked.outcome = RealtimePriority::makeCurrentThreadRealtime (priority);
            sched_param param {};
            pthread_getschedparam (pthread_self(), &asked.policy, &param);
            asked.priority = param.sched_priority;
        })
        .join();
    return asked;
}

/** True when the text's last UTF-8 character has all its bytes. */
bool endsOnAWholeCharacter (const std::string& text)
{
    // Steps back over the bytes of the form 10xxxxxx, then lets the byte before them say how many
    // should follow. An ä is C3 A4: one following byte, and C3 wants one. Cut after C3 there are
    // none, so the answer is false.
    std::size_t end = text.size(), following = 0;
    while (end > 0 && ((unsigned char)text[end - 1] & 0xc0) == 0x80)
    {
        --end;
        ++following;
    }
    // An empty text counts as whole; one made up of following bytes alone does not.
    if (end == 0)
        return following == 0;
    const auto lead = (unsigned char)text[end - 1];
    const std::size_t wanted = lead < 0x80             ? 0
                               : (lead & 0xe0) == 0xc0 ? 1
                               : (lead & 0xf0) == 0xe0 ? 2
                               : (lead & 0xf8) == 0xf0 ? 3
                                                       : 99;
    return following == wanted;
}

class RealtimePriorityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE (scope.bus.getAddress().empty()) << "dbus-daemon (Debian dbus-daemon) did not start a private bus";
    }

    RealtimeKitScope scope;
};

TEST_F (RealtimePriorityTest, RealtimeKitMakesTheCallingThreadRealtimeAtAClampedPriority)
{
    struct Row
    {
        int asked, serviceMax, expected;
    };
    const Row rows[] = { { 30, 20, 20 }, { 5, 20, 5 }, { 99, 1, 1 } };
    DirectRealtimeRefused refused;
    ASSERT_EQ (askOnNewThread (1).outcome, RealtimePriority::Outcome::normal) << "without a service nothing is granted";

    for (const auto& row : rows)
    {
        SCOPED_TRACE ("asked " + std::to_string (row.asked) + ", service allows " + std::to_string (row.serviceMax));
        FakeRealtimeKit service (scope.bus.getAddress(), FakeRealtimeKit::Answer::grant, row.serviceMax,
                                 serviceRtTimeUs);
        ASSERT_TRUE (service.isRunning());
        const auto asked = askOnNewThread (row.asked);
        EXPECT_EQ (asked.outcome, RealtimePriority::Outcome::realtimeKit);
        const auto calls = service.getCalls();
        ASSERT_EQ (calls.size(), 1u);
        EXPECT_EQ (calls[0].thread, (std::uint64_t)asked.tid) << "the kernel's id of the asking thread";
        EXPECT_EQ (calls[0].priority, (std::uint32_t)row.expected);
        EXPECT_EQ (calls[0].rtTimeSoft, scope.expectedRtTime()) << "the limit is set before the service is asked";
        EXPECT_EQ (calls[0].rtTimeHard, scope.expectedRtTime());
    }
}

/** Voluntary context switches (sleeps) of a thread that, after asking, stays busy for `cpuMs`
    of CPU time and offers a pause every tenth of a millisecond. */
long sleepsWhileBusy (int priority, std::int64_t cpuMs)
{
    long sleeps = -1;
    std::thread (
        [&]
        {
            RealtimePriority::makeCurrentThreadRealtime (priority);
            // The thread's own CPU time: it stands still while the thread sleeps or waits for a
            // core, so a loaded machine does not shorten the busy stretch.
            const auto cpuNow = []
            {
                timespec t {};
                clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
                return (std::int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
            };
            rusage before {}, after {};
            getrusage (RUSAGE_THREAD, &before);
            const auto start = cpuNow();
            // next begins at start, so a pause is offered at once and then again after each 100000
            // ns of CPU time.
            for (auto next = start; cpuNow() - start < cpuMs * 1000000;)
                if (cpuNow() >= next)
                {
                    RealtimePriority::pauseWhenRunLong();
                    next = cpuNow() + 100000;
                }
            getrusage (RUSAGE_THREAD, &after);
            // ru_nvcsw counts the switches where the thread gave up the core by itself; being
            // pushed off by another thread is counted elsewhere and does not disturb the result.
            sleeps = after.ru_nvcsw - before.ru_nvcsw;
        })
        .join();
    return sleeps;
}

TEST_F (RealtimePriorityTest, ThreadsUnderRealtimeKitsLimitPauseWhenTheyRunLongOthersNever)
{
    DirectRealtimeRefused refused;
    // Three full stretches and 10 ms to spare, so the third pause still falls within the measured
    // time.
    const auto busyMs = 3 * RealtimePriority::pauseAfter.count() + 10;
    {
        FakeRealtimeKit service (scope.bus.getAddress(), FakeRealtimeKit::Answer::grant, 20, serviceRtTimeUs);
        ASSERT_TRUE (service.isRunning());
        EXPECT_GE (sleepsWhileBusy (5, busyMs), 3) << "a pause after each stretch of CPU time";
    }
    EXPECT_EQ (sleepsWhileBusy (5, busyMs), 0) << "refused: nothing to pause for";
}

TEST_F (RealtimePriorityTest, WithoutAGrantTheThreadRunsOnNormallyAndOneLineIsLogged)
{
    using Answer = FakeRealtimeKit::Answer;
    struct Row
    {
        const char* name;
        std::optional<Answer> service; // none: nobody owns the service's name
        std::int32_t serviceMax;
        bool busThere;
        // Two threads ask per row. The limits are read first, so the count is 2 where the call
        // itself is refused and 0 where the limits already end the attempt.
        std::size_t callsReceived;
        const char* reason; // a part of the logged line
    };
    const Row rows[] = {
        { "no bus", std::nullopt, 20, false, 0, "no connection to the bus" },
        { "no service on the bus", std::nullopt, 20, true, 0, "Get failed" },
        { "a refusing service", Answer::refuse, 20, true, 2, "MakeThreadRealtime failed: refused by the test" },
        { "a service that never answers", Answer::silent, 20, true, 0, "Get failed" },
        { "limits that are no numbers", Answer::textLimits, 20, true, 0, "is not a number" },
        { "a service that allows no real-time priority", Answer::grant, 0, true, 0, "grants no real-time priority" },
    };
    DirectRealtimeRefused refused;
    // Keeps the row with the silent service short: its requests wait this long for an answer that
    // never comes.
    RealtimePriority::setReplyTimeout (std::chrono::milliseconds (300));
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto before = scope.logLines().size();
        const auto address = row.busThere
                                 ? scope.bus.getAddress()
                                 : "unix:path=" + (std::filesystem::temp_directory_path() / "nq-no-bus-here").string();
        std::optional<FakeRealtimeKit> service;
        if (row.service)
        {
            service.emplace (scope.bus.getAddress(), *row.service, row.serviceMax, serviceRtTimeUs);
            ASSERT_TRUE (service->isRunning());
        }
        RealtimePriority::setBusAddress (address);

        for (int thread = 0; thread < 2; ++thread)
        {
            const auto asked = askOnNewThread (10);
            EXPECT_EQ (asked.outcome, RealtimePriority::Outcome::normal);
            EXPECT_EQ (asked.policy, SCHED_OTHER);
        }
        if (service)
        {
            EXPECT_EQ (service->getCalls().size(), row.callsReceived);
        }
        const auto lines = scope.logLines();
        // An ASSERT, because the checks below read the last entry, which has to be this row's.
        ASSERT_EQ (lines.size(), before + 1) << "one line for both threads";
        EXPECT_NE (lines.back().find ("normaler Priorität"), std::string::npos) << lines.back();
        EXPECT_NE (lines.back().find (row.reason), std::string::npos) << lines.back();
        EXPECT_LT (lines.back().size(), 600u) << "the other side's text is cut short";
        // A line break in the service's error text would be such a character and would split the
        // entry in two.
        EXPECT_TRUE (std::none_of (lines.back().begin(), lines.back().end(), [] (unsigned char c) { return c < 0x20; }))
            << "one line";
        EXPECT_TRUE (endsOnAWholeCharacter (lines.back())) << "no character cut in half";
    }
}

// Where the system lets the thread set SCHED_FIFO itself, the service is never asked; where it
// does not, the service is asked for the same priority instead. Either way nothing is logged.
TEST_F (RealtimePriorityTest, WhereTheSystemAllowsItTheThreadIsRealtimeWithoutTheService)
{
    FakeRealtimeKit service (scope.bus.getAddress(), FakeRealtimeKit::Answer::grant, 20, serviceRtTimeUs);
    ASSERT_TRUE (service.isRunning());
    const auto asked = askOnNewThread (7);
    const auto calls = service.getCalls();
    if (asked.outcome == RealtimePriority::Outcome::direct)
    {
        EXPECT_EQ (asked.policy, SCHED_FIFO);
        EXPECT_EQ (asked.priority, 7);
        EXPECT_TRUE (calls.empty());
    }
    else
    {
        EXPECT_EQ (asked.outcome, RealtimePriority::Outcome::realtimeKit)
            << "refused directly, the service's grant is taken";
        ASSERT_EQ (calls.size(), 1u);
        EXPECT_EQ (calls[0].thread, (std::uint64_t)asked.tid);
        EXPECT_EQ (calls[0].priority, 7u);
    }
    EXPECT_TRUE (scope.logLines().empty());
}

TEST_F (RealtimePriorityTest, StreamWorkersAskForTheLowestRealtimePriority)
{
    FakeRealtimeKit service (scope.bus.getAddress(), FakeRealtimeKit::Answer::grant, 20, serviceRtTimeUs);
    ASSERT_TRUE (service.isRunning());
    DirectRealtimeRefused refused;
    const auto workers = (std::size_t)sfz::StreamPool::workersFor (std::thread::hardware_concurrency());
    {
        sfz::StreamPool pool;
        // The workers ask on their own threads as they start, so their calls may arrive after the
        // pool's constructor has returned.
        ASSERT_TRUE (nq::test::waitUntil ([&] { return service.getCalls().size() >= workers; }));
    }
    // Read again once the pool is gone: exactly one call per worker, none of them repeated.
    const auto calls = service.getCalls();
    ASSERT_EQ (calls.size(), workers);
    for (const auto& call : calls)
        EXPECT_EQ (call.priority, (std::uint32_t)RealtimePriority::lowestPriority());
}

/** An edit of a few sine tracks, rendered with helper threads that RealtimeKit made real-time. */
class RealtimeHelpersTest : public test::PlaybackTest
{
protected:
    void SetUp() override
    {
        PlaybackTest::SetUp();
        scope.emplace();
        ASSERT_FALSE (scope->bus.getAddress().empty())
            << "dbus-daemon (Debian dbus-daemon) did not start a private bus";
    }

    void TearDown() override
    {
        scope.reset();
        PlaybackTest::TearDown();
    }

    // Optional, so that it can be made after the base class has set up and go before the base
    // class clears up.
    std::optional<RealtimeKitScope> scope;
};

TEST_F (RealtimeHelpersTest, HelperThreadsAskJustBelowTheDeviceAndRenderTheSameSamples)
{
    edit->ensureNumberOfAudioTracks (6);
    auto tracks = getAudioTracks (*edit);
    for (int i = 0; i < 6; ++i)
    {
        // Frequencies from 113 to 348 Hz and levels from 0 to -10 dB make the tracks all
        // different, so one lost or mixed at another's level would change the sum.
        const auto hz = 113.0 + 47.0 * i;
        addClip (*tracks[i],
                 writeWav ("sine" + juce::String (i) + ".wav", (int)rate,
                           [hz] (int n)
                           { return 0.1f * (float)std::sin (juce::MathConstants<double>::twoPi * hz * n / rate); }),
                 0.0, 1.0);
        volumeOf (*tracks[i]).setVolumeDb (-2.0f * (float)i);
    }
    FakeRealtimeKit service (scope->bus.getAddress(), FakeRealtimeKit::Answer::grant, 20, serviceRtTimeUs);
    ASSERT_TRUE (service.isRunning());

    auto render = [&] (int threads)
    {
        DirectRealtimeRefused refused;
        const auto before = service.getCalls().size();
        juce::AudioBuffer<float> out;
        {
            EditPlaybackContext context (*edit, rate, blockSize);
            context.setNumThreads (threads);
            // the helpers ask while the first blocks run: the samples must not depend on when they are granted
            context.play();
            out = run (context, (int)rate / 2);
        }
        // each helper asks once as it starts, and the context joins its helpers as it goes
        EXPECT_GE (service.getCalls().size() - before, (std::size_t) (threads - 1)) << threads << " threads";
        return out;
    };
    // One thread renders without helpers and gives the samples to compare with; four mean three
    // helpers besides the thread that calls run.
    const auto one = render (1);
    const auto four = render (4);

    const auto calls = service.getCalls();
    ASSERT_GE (calls.size(), 3u);
    for (const auto& call : calls)
        EXPECT_EQ (call.priority, (std::uint32_t)PlanWorkers::helperPriority);
    expectIdenticalAndAudible (one, four);
}
} // namespace
} // namespace nq::te
