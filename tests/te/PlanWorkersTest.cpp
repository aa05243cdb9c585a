#include "RealtimeScopes.h"

#include "nq/core/RealtimePriority.h"
#include "nq/te/playback/PlanWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <xmmintrin.h>

using nq::te::PlanWorkers;

namespace
{
struct Runs
{
    std::vector<std::atomic<int>> times;
    std::atomic<int> withoutFlushToZero { 0 };
    explicit Runs (int n) : times ((size_t)n) {}

    static void job (void* context, int index)
    {
        auto& runs = *static_cast<Runs*> (context);
        runs.times[(size_t)index].fetch_add (1);
        // flush-to-zero (bit 15) and denormals-are-zero (bit 6)
        if ((_mm_getcsr() & 0x8040u) != 0x8040u)
            runs.withoutFlushToZero.fetch_add (1);
    }
};
} // namespace

TEST (PlanWorkers, EveryJobRunsOnceWithDenormalsFlushedAndTheCallersModeComesBack)
{
    struct Case
    {
        int threads, jobs;
    };
    for (auto c : { Case { 1, 5 }, Case { 2, 1 }, Case { 2, 3 }, Case { 2, 100 }, Case { 4, 2 }, Case { 4, 100 } })
    {
        PlanWorkers workers (c.threads);
        ASSERT_EQ (workers.getNumThreads(), c.threads);
        const auto callersMode = _mm_getcsr();
        _mm_setcsr (callersMode & ~0x8040u);
        for (int round = 0; round < 200; ++round)
        {
            Runs runs (c.jobs);
            workers.run (c.jobs, &Runs::job, &runs);
            for (int i = 0; i < c.jobs; ++i)
                ASSERT_EQ (runs.times[(size_t)i].load(), 1)
                    << c.threads << " threads, job " << i << ", round " << round;
            ASSERT_EQ (runs.withoutFlushToZero.load(), 0) << c.threads << " threads, round " << round;
            ASSERT_EQ (_mm_getcsr() & 0x8040u, 0u) << "the caller's mode is restored";
        }
        _mm_setcsr (callersMode);
    }
}

// A block runs its levels as steps of different sizes one after another: a helper that finishes its
// last job of one step as the next is handed out must take its next job from that step, never a job
// of it that another thread takes too (nor one past its end).
TEST (PlanWorkers, EveryJobOfEachStepRunsOnceAsTheNumberOfJobsChangesFromStepToStep)
{
    constexpr int mostJobs = 9;
    PlanWorkers workers (4);
    for (int step = 0; step < 5000; ++step)
    {
        const int jobs = step % 2 == 0 ? 2 : mostJobs;
        Runs runs (mostJobs);
        workers.run (jobs, &Runs::job, &runs);
        for (int i = 0; i < mostJobs; ++i)
            ASSERT_EQ (runs.times[(size_t)i].load(), i < jobs ? 1 : 0) << "job " << i << " of step " << step;
    }
}

// The same, with a helper held in the window between taking a job and checking it against the
// step's count until the next, larger step has been handed out: a helper that took its job and the
// count at two moments would pair the old step's index with the new count there, every time.
TEST (PlanWorkers, AHelperHeldBetweenTakingAJobAndCheckingItRunsNoJobOfTheNextStep)
{
    struct Window
    {
        pthread_t caller = pthread_self();
        std::atomic<int> helperTakes { 0 };
        // 0 first step, 1 a helper held in the window, 2 let go, 3 gone on
        std::atomic<int> phase { 0 };
        Runs* runs = nullptr;

        static void pause (void* context, int thread, int)
        {
            auto& w = *static_cast<Window*> (context);
            if (thread == 0)
                return;
            // its first take is a job of the first step; the one after it is held
            if (w.helperTakes.fetch_add (1) == 0 || w.phase.load() != 0)
                return;
            w.phase.store (1);
            while (w.phase.load() != 2)
                std::this_thread::yield();
            w.phase.store (3);
        }
        static void firstStep (void* context, int index)
        {
            auto& w = *static_cast<Window*> (context);
            // the caller keeps its job until the helper has taken one, so the helper takes part
            if (pthread_equal (pthread_self(), w.caller))
                while (w.helperTakes.load() == 0)
                    std::this_thread::yield();
            Runs::job (w.runs, index);
        }
        static void nextStep (void* context, int index)
        {
            auto& w = *static_cast<Window*> (context);
            if (pthread_equal (pthread_self(), w.caller) && w.phase.load() == 1)
            {
                w.phase.store (2);
                while (w.phase.load() != 3)
                    std::this_thread::yield();
            }
            Runs::job (w.runs, index);
        }
    };
    constexpr int firstJobs = 2, nextJobs = 9;
    PlanWorkers workers (2);
    Window window;
    workers.setWindowPause (&Window::pause, &window);
    Runs first (firstJobs), next (nextJobs);
    window.runs = &first;
    workers.run (firstJobs, &Window::firstStep, &window);
    while (window.phase.load() != 1)
        std::this_thread::yield();
    window.runs = &next;
    workers.run (nextJobs, &Window::nextStep, &window);
    workers.setWindowPause (nullptr, nullptr);
    EXPECT_EQ (window.phase.load(), 3) << "the helper was held and let go while the next step ran";
    for (int i = 0; i < firstJobs; ++i)
        EXPECT_EQ (first.times[(size_t)i].load(), 1) << "job " << i << " of the first step";
    for (int i = 0; i < nextJobs; ++i)
        EXPECT_EQ (next.times[(size_t)i].load(), 1) << "job " << i << " of the next step";
}

// Waking a helper costs the device's thread a system call: a step worth fewer threads wakes fewer.
TEST (PlanWorkers, AStepRunsOnNoMoreThreadsThanItIsWorth)
{
    struct Threads
    {
        std::mutex lock;
        std::set<pthread_t> seen;
        static void job (void* context, int)
        {
            auto& t = *static_cast<Threads*> (context);
            // long enough that a woken helper takes some of the jobs
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds (200);
            while (std::chrono::steady_clock::now() < until)
            {
            }
            const std::lock_guard<std::mutex> hold (t.lock);
            t.seen.insert (pthread_self());
        }
    };
    for (int maxThreads : { 1, 2 })
    {
        PlanWorkers workers (4); // new helpers: none is still awake from an earlier step
        Threads threads;
        workers.run (12, &Threads::job, &threads, maxThreads);
        EXPECT_LE ((int)threads.seen.size(), maxThreads);
        if (maxThreads == 1)
        {
            EXPECT_EQ (threads.seen, std::set<pthread_t> { pthread_self() }) << "the caller runs every job";
        }
    }
}

namespace
{
/** Which scheduling the threads other than the caller ran their jobs at. */
struct HelperScheduling
{
    pthread_t caller;
    std::atomic<int> onHelpers { 0 }, notFifo { 0 }, highestPriority { -1 }, lowestPriority { 1000 };

    static void job (void* context, int)
    {
        auto& s = *static_cast<HelperScheduling*> (context);
        if (pthread_equal (pthread_self(), s.caller))
        {
            // The caller holds its first job until a helper has finished one, so the helpers take
            // part however long a busy machine keeps them from a core.
            while (s.onHelpers.load() == 0)
                std::this_thread::yield();
            return;
        }
        int policy = 0;
        sched_param param {};
        pthread_getschedparam (pthread_self(), &policy, &param);
        s.onHelpers.fetch_add (1);
        if (policy != SCHED_FIFO)
            s.notFifo.fetch_add (1);
        int seen = s.highestPriority.load();
        while (param.sched_priority > seen && !s.highestPriority.compare_exchange_weak (seen, param.sched_priority))
        {
        }
        seen = s.lowestPriority.load();
        while (param.sched_priority < seen && !s.lowestPriority.compare_exchange_weak (seen, param.sched_priority))
        {
        }
    }
};
} // namespace

// A helper above the device's thread would take that thread's core in the middle of a block; below
// it, the device's thread, waiting on its core for a job the helper holds, would keep it from
// running. At the same priority neither happens, whatever priority the audio system gave its thread.
// Where the system grants no real-time scheduling (always so in the second round, which takes the
// right away), the helpers keep what their own request at their start got: a refused request falls
// back to normal scheduling, and one line says so. RealtimeKit is a refusing stand-in on a bus of the
// test's own, so the system's service is never asked.
TEST (PlanWorkers, HelpersRunAtTheRealTimePriorityOfTheThreadThatHandsOutTheJobs)
{
    using nq::test::FakeRealtimeKit;
    nq::te::test::RealtimeKitScope scope;
    ASSERT_FALSE (scope.bus.getAddress().empty()) << "dbus-daemon (Debian dbus-daemon) did not start a private bus";
    FakeRealtimeKit service (scope.bus.getAddress(), FakeRealtimeKit::Answer::refuse, 20,
                             nq::te::test::serviceRtTimeUs);
    ASSERT_TRUE (service.isRunning());
    constexpr int helpers = 3;
    for (const bool refused : { false, true })
        for (int devicePriority : { 5, 20 })
        {
            SCOPED_TRACE (testing::Message() << (refused ? "real-time refused" : "as the system allows")
                                             << ", device priority " << devicePriority);
            std::optional<nq::te::test::DirectRealtimeRefused> noDirectRealtime;
            if (refused)
                noDirectRealtime.emplace();
            nq::core::RealtimePriority::setBusAddress (
                scope.bus.getAddress()); // a refusal of this round is logged again
            const auto callsBefore = service.getCalls().size();
            const auto linesBefore = scope.logLines().size();
            HelperScheduling seen;
            bool permitted = true;
            {
                PlanWorkers workers (1 + helpers);
                std::thread device (
                    [&]
                    {
                        const sched_param param { devicePriority };
                        permitted = pthread_setschedparam (pthread_self(), SCHED_FIFO, &param) == 0;
                        seen.caller = pthread_self();
                        for (int round = 0; round < 50; ++round)
                            workers.run (16, &HelperScheduling::job, &seen);
                    });
                device.join();
            } // the helpers are joined: each has made its request
            ASSERT_GT (seen.onHelpers.load(), 0) << "the helpers took part";
            const auto calls = service.getCalls();
            const auto asked = calls.size() - callsBefore;
            const auto lines = scope.logLines().size() - linesBefore;
            if (refused)
            {
                EXPECT_FALSE (permitted) << "the device's thread is refused too";
            }
            EXPECT_EQ (seen.highestPriority.load(), seen.lowestPriority.load()) << "every helper alike";
            if (permitted)
            {
                EXPECT_EQ (seen.notFifo.load(), 0);
                EXPECT_EQ (seen.highestPriority.load(), devicePriority);
            }
            else if (seen.notFifo.load() == 0)
            {
                // not at the device's priority, but at the one the helpers could set themselves
                EXPECT_EQ (seen.highestPriority.load(), PlanWorkers::helperPriority);
            }
            else
            {
                EXPECT_EQ (seen.notFifo.load(), seen.onHelpers.load()) << "no helper real-time";
                EXPECT_EQ (seen.highestPriority.load(), 0) << "normal scheduling";
                EXPECT_EQ (asked, (std::size_t)helpers) << "each helper asked the service once";
                for (auto call = calls.begin() + (std::ptrdiff_t)callsBefore; call != calls.end(); ++call)
                    EXPECT_EQ (call->priority, (std::uint32_t)PlanWorkers::helperPriority);
                EXPECT_EQ (lines, 1u) << "one line for all the helpers";
            }
            if (seen.notFifo.load() == 0)
            {
                EXPECT_EQ (asked, 0u) << "set directly, the service is not asked";
                EXPECT_EQ (lines, 0u);
            }
        }
}
