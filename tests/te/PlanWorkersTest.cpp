#include "nq/te/playback/PlanWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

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
                ASSERT_EQ (runs.times[(size_t)i].load(), 1) << c.threads << " threads, job " << i << ", round " << round;
            ASSERT_EQ (runs.withoutFlushToZero.load(), 0) << c.threads << " threads, round " << round;
            ASSERT_EQ (_mm_getcsr() & 0x8040u, 0u) << "the caller's mode is restored";
        }
        _mm_setcsr (callersMode);
    }
}
