#include "nq/te/playback/JobOrder.h"

#include "nq/test/AllocationCounter.h"

#include <gtest/gtest.h>

using nq::te::JobOrder;

namespace
{
std::vector<int> orderOf (const JobOrder& order)
{
    std::vector<int> jobs;
    for (int i = 0; i < order.size(); ++i)
        jobs.push_back (order[i]);
    return jobs;
}

/** Records one block: each job's time, looked up by where it stands now. */
void runBlock (JobOrder& order, const std::vector<double>& secondsOfJob)
{
    for (int position = 0; position < order.size(); ++position)
        order.record (position, secondsOfJob[(size_t)order[position]]);
    order.reorder();
}
} // namespace

TEST (JobOrder, TheCostliestJobsAreHandedOutFirstAndABurstKeepsItsPlace)
{
    JobOrder order ({ 4, 5, 6, 7 });
    EXPECT_EQ (orderOf (order), (std::vector<int> { 4, 5, 6, 7 })) << "the given order before any block ran";

    // jobs 4..7 indexed from 0 here: job 7 costs most, job 4 least; job 5 and 6 cost the same and keep their order
    std::vector<double> seconds (8, 0.0);
    seconds[4] = 0.1e-3;
    seconds[5] = 0.3e-3;
    seconds[6] = 0.3e-3;
    seconds[7] = 0.5e-3;
    runBlock (order, seconds);
    EXPECT_EQ (orderOf (order), (std::vector<int> { 7, 5, 6, 4 }));

    // job 4 takes 2 ms once (a long convolution every few blocks), then little again
    seconds[4] = 2e-3;
    runBlock (order, seconds);
    EXPECT_EQ (orderOf (order), (std::vector<int> { 4, 7, 5, 6 }));
    seconds[4] = 0.1e-3;
    for (int block = 0; block < 16; ++block)
        runBlock (order, seconds);
    EXPECT_EQ (order[0], 4) << "a burst keeps its job ahead until the next one";
    EXPECT_EQ (orderOf (order), (std::vector<int> { 4, 7, 5, 6 }));
}

TEST (JobOrder, AStepIsWorthAsManyThreadsAsItsCostOverItsCostliestJobAndOneMore)
{
    struct Case
    {
        std::vector<double> seconds;
        int threads;
    };
    const Case cases[] {
        { { 0.0, 0.0, 0.0, 0.0 }, 4 }, // nothing timed yet: every job
        { { 1.0e-3, 0.01e-3, 0.01e-3, 0.01e-3, 0.01e-3 }, 3 }, // one instrument and some light tracks
        { { 0.35e-3, 0.3e-3, 0.25e-3, 0.25e-3, 0.05e-3, 0.05e-3, 0.01e-3, 0.01e-3, 0.01e-3 }, 5 },
        { { 0.2e-3, 0.2e-3, 0.2e-3 }, 3 }, // equal jobs: one each
        { { 0.2e-3 }, 1 },
    };
    for (const auto& c : cases)
    {
        std::vector<int> jobs;
        for (size_t i = 0; i < c.seconds.size(); ++i)
            jobs.push_back ((int)i);
        JobOrder order (jobs);
        if (c.seconds[0] > 0.0)
            runBlock (order, c.seconds);
        EXPECT_EQ (order.threadsWorthWaking(), c.threads)
            << c.seconds.size() << " jobs, the costliest " << c.seconds[0];
    }
}

TEST (JobOrder, RecordingAndReorderingAllocateNothing)
{
    std::vector<int> jobs;
    std::vector<double> seconds;
    for (int i = 0; i < 100; ++i)
    {
        jobs.push_back (i);
        seconds.push_back (1e-6 * (double)((i * 37) % 100));
    }
    JobOrder order (jobs);
    nq::test::AllocationCounter counter;
    for (int block = 0; block < 10; ++block)
        runBlock (order, seconds);
    EXPECT_EQ (counter.count(), 0u);
    EXPECT_EQ (order[0], 27) << "the job of the highest cost leads"; // 27 * 37 % 100 == 99
}
