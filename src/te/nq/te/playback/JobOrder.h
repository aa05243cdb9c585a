#pragma once

#include <vector>

namespace nq::te
{
/** The order in which the jobs of one step (the tracks of a level) are handed out: the costliest
    first. A job taken last may start only once its thread has finished others; the costliest one
    started first ends the step soonest. A job's cost is the peak of its times per block, decaying
    slowly, so a job whose cost comes in bursts (a long convolution every few blocks) keeps its
    place between them. After construction the audio thread and its helpers use it: no lock, no
    allocation. */
class JobOrder
{
public:
    JobOrder() = default;
    /** Message thread: the jobs in their first order. */
    explicit JobOrder (const std::vector<int>& jobs);

    int size() const noexcept { return (int)entries.size(); }
    /** The job handed out at `position`. */
    int operator[] (int position) const noexcept { return entries[(size_t)position].job; }

    /** The thread that ran the job at `position` in this step: how long it took. */
    void record (int position, double seconds) noexcept;
    /** Audio thread, once every job of the step has run: the costliest jobs move ahead. */
    void reorder() noexcept;

    /** How many threads the step is worth: with more than its cost over its costliest job's, the
        costliest job alone takes longer than each thread's share, so further threads only wake to
        find nothing left. One more covers a thread that wakes late. Every job before any was
        timed. */
    int threadsWorthWaking() const noexcept;

    /** Share of its peak a job's cost keeps from one block to the next. */
    static constexpr float decayPerBlock = 0.995f;

private:
    struct Entry
    {
        int job = 0;
        float cost = 0.0f;
    };
    std::vector<Entry> entries;
};
} // namespace nq::te
