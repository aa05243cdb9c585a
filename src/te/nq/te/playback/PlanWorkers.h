#pragma once

#include "nq/te/playback/WorkerTrace.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

#include <pthread.h>
#include <semaphore.h>

namespace nq::te
{
/** Helper threads that share the audio thread's work in a block: the audio thread hands out
    a number of jobs and takes part itself; it returns once every job is done. Handing out takes
    no lock and allocates nothing (a semaphore wakes the helpers). With one thread the audio
    thread runs every job itself. */
class PlanWorkers
{
public:
    /** `numThreads` counts the audio thread: 1 makes no helper. */
    explicit PlanWorkers (int numThreads);
    ~PlanWorkers();

    int getNumThreads() const noexcept { return (int)helpers.size() + 1; }

    /** The real-time priority the helpers ask for at their start, before any block ran: above
        every ordinary thread. Once the audio thread hands out jobs, a real-time audio thread's
        priority replaces it (JACK's client thread, for one, runs a few steps below its server). */
    static constexpr int helperPriority = 9;

    using Job = void (*) (void* context, int index);
    /** Audio thread: runs job (context, i) for every i below count, spread over at most
        `maxThreads` threads (the audio thread one of them), each with denormals flushed to zero.
        Waking a helper costs the audio thread a system call, and the helper a wake-up that may
        come late: a step worth fewer threads wakes fewer. */
    void run (int count, Job job, void* context, int maxThreads = std::numeric_limits<int>::max()) noexcept;

    /** Records the threads' wake-ups and jobs into this trace (null: none), from the next run on. */
    void setTrace (WorkerTrace* t) noexcept { trace.store (t, std::memory_order_release); }
    WorkerTrace* getTrace() const noexcept { return trace.load (std::memory_order_acquire); }

    /** Tests: called on the thread that took a job, between taking it and checking it against the
        step's count, so a test can hold a thread in that window while the next step is handed out.
        Null (the default): nothing is called. Set while no step runs. */
    using WindowPause = void (*) (void* context, int thread, int jobIndex);
    void setWindowPause (WindowPause pause, void* pauseContext) noexcept
    {
        windowPause.store (nullptr, std::memory_order_release);
        windowContext = pauseContext;
        windowPause.store (pause, std::memory_order_release); // publishes the context with it
    }

private:
    std::vector<std::thread> helpers;
    sem_t wake;
    std::atomic<Job> job { nullptr };
    std::atomic<void*> context { nullptr };
    std::atomic<int> done { 0 };
    /** The step's job count (high half) and the next job to take (low half), in one word: a helper
        that takes a job reads both at once, so one woken late for a step that has ended cannot
        pair its index with the next step's count (and run a job that step hands out too). */
    std::atomic<std::uint64_t> next { 0 };
    std::atomic<bool> quit { false };
    std::atomic<WorkerTrace*> trace { nullptr };
    std::atomic<WindowPause> windowPause { nullptr };
    void* windowContext = nullptr;

    /** Takes jobs until none is left; `thread` is 0 for the audio thread, else the helper's number. */
    void work (int thread) noexcept;
    void note (WorkerTrace::Event event, int thread, int jobIndex = -1) const noexcept
    {
        if (auto* t = trace.load (std::memory_order_relaxed))
            t->add (event, thread, jobIndex);
    }

    /** Audio thread: notes its own real-time priority for the helpers when it is a thread it has
        not seen before (a device that starts again runs on a new thread). */
    void noteAudioThreadPriority() noexcept;
    /** Helper: takes on the audio thread's priority when that changed since it last looked. */
    static void followAudioThreadPriority (int wanted, int& applied) noexcept;

    pthread_t lastAudioThread {};
    bool audioThreadSeen = false;
    // 0 until a real-time audio thread handed out jobs; helpers of an ordinary one keep their own
    std::atomic<int> audioThreadPriority { 0 };

    JUCE_DECLARE_NON_COPYABLE (PlanWorkers)
};
} // namespace nq::te
