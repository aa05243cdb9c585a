#include "nq/te/playback/PlanWorkers.h"

#include "nq/core/RealtimePriority.h"

#include <algorithm>
#include <sched.h>

namespace nq::te
{
PlanWorkers::PlanWorkers (int numThreads)
{
    sem_init (&wake, 0, 0);
    for (int i = 1; i < juce::jmax (1, numThreads); ++i)
        helpers.emplace_back (
            [this, i]
            {
                juce::Thread::setCurrentThreadName ("Audio helper " + juce::String (i));
                core::RealtimePriority::makeCurrentThreadRealtime (helperPriority);
                int applied = 0;
                for (;;)
                {
                    core::RealtimePriority::pauseWhenRunLong();
                    while (sem_wait (&wake) != 0)
                    {
                    }
                    if (quit.load())
                        return;
                    note (WorkerTrace::Event::wake, i);
                    followAudioThreadPriority (audioThreadPriority.load (std::memory_order_acquire), applied);
                    work (i);
                    note (WorkerTrace::Event::idle, i);
                }
            });
}

PlanWorkers::~PlanWorkers()
{
    quit.store (true);
    for (size_t i = 0; i < helpers.size(); ++i)
        sem_post (&wake);
    for (auto& t : helpers)
        t.join();
    sem_destroy (&wake);
}

void PlanWorkers::run (int n, Job j, void* c, int maxThreads) noexcept
{
    if (n <= 0)
        return;
    // Decaying tails in a plug-in or a mix would otherwise run through denormals, which
    // cost many times a normal sample; the caller's setting comes back on return.
    juce::ScopedNoDenormals noDenormals;
    if (helpers.empty() || n == 1 || maxThreads <= 1)
    {
        for (int i = 0; i < n; ++i)
            j (c, i);
        return;
    }
    noteAudioThreadPriority();
    note (WorkerTrace::Event::handOut, 0);
    job.store (j);
    context.store (c);
    done.store (0);
    next.store (static_cast<std::uint64_t> (n) << 32, std::memory_order_release);
    const auto toWake = juce::jmin ((int)helpers.size(), n - 1, maxThreads - 1);
    for (int i = 0; i < toWake; ++i)
        sem_post (&wake);
    note (WorkerTrace::Event::woken, 0, toWake);
    work (0);
    while (done.load (std::memory_order_acquire) < n)
        std::this_thread::yield();
    note (WorkerTrace::Event::allDone, 0);
    // a helper woken late finds nothing to take until the next run hands out jobs
    next.store (0);
}

void PlanWorkers::noteAudioThreadPriority() noexcept
{
    const auto self = pthread_self();
    if (audioThreadSeen && pthread_equal (self, lastAudioThread))
        return;
    audioThreadSeen = true;
    lastAudioThread = self;
    // once per audio thread: no lock, no allocation
    int policy = 0;
    sched_param param {};
    const bool realtime =
        pthread_getschedparam (self, &policy, &param) == 0 && (policy == SCHED_FIFO || policy == SCHED_RR);
    audioThreadPriority.store (realtime ? param.sched_priority : 0, std::memory_order_release);
}

void PlanWorkers::followAudioThreadPriority (int wanted, int& applied) noexcept
{
    // Same priority as the audio thread: a helper woken on its core neither takes the core from it
    // in the middle of a block nor, holding a job, is kept off the core while it waits there.
    if (wanted <= 0 || wanted == applied)
        return;
    const sched_param param { wanted };
    if (pthread_setschedparam (pthread_self(), SCHED_FIFO, &param) != 0)
    {
        // the system grants no such priority: one below what the helper has is as close as it gets
        int policy = 0;
        sched_param own {};
        pthread_getschedparam (pthread_self(), &policy, &own);
        if (own.sched_priority > wanted)
        {
            const sched_param lower { std::max (1, wanted) };
            pthread_setschedparam (pthread_self(), policy, &lower);
        }
    }
    applied = wanted;
}

void PlanWorkers::work (int thread) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    for (;;)
    {
        const auto taken = next.fetch_add (1, std::memory_order_acq_rel);
        const auto i = static_cast<int> (taken & 0xffffffffu);
        if (auto* pause = windowPause.load (std::memory_order_acquire))
            pause (windowContext, thread, i);
        if (i >= static_cast<int> (taken >> 32))
            return;
        note (WorkerTrace::Event::jobStart, thread, i);
        job.load() (context.load(), i);
        note (WorkerTrace::Event::jobEnd, thread, i);
        done.fetch_add (1, std::memory_order_acq_rel);
    }
}
} // namespace nq::te
