#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace nq::te
{
/** A thread of its own that runs queued jobs oldest first, for work too long for the message thread
    (decoding, stretching, converting). The message thread queues jobs and later takes the results;
    `onFinished` is heard on the thread after each job. The owner says how a job runs and keeps what
    it needs beside (progress, cancelling); it holds this as its last member and stops it first. */
template <typename Job, typename Result>
class JobThread
{
public:
    /** Runs a job on the thread, without the queue's lock. */
    using Run = std::function<Result (Job)>;
    /** Heard on the thread under the queue's lock as a job leaves the queue, before it runs. */
    using Starting = std::function<void (const Job&)>;

    JobThread (juce::String threadName, Run runJob, Starting startingJob = {})
        : name (std::move (threadName)), run (std::move (runJob)), starting (std::move (startingJob))
    {
        thread = std::thread ([this] { threadLoop(); });
    }
    ~JobThread() { stop(); }

    /** Drops the waiting jobs, then calls `beforeJoin` (to stop the running job where it can) and
        waits for the running one to end. Once stopped, nothing runs any more. */
    void stop (const std::function<void()>& beforeJoin = {})
    {
        {
            std::lock_guard guard (lock);
            quitting = true;
            waiting.clear();
        }
        if (beforeJoin)
            beforeJoin();
        wake.notify_all();
        if (thread.joinable())
            thread.join();
    }

    /** Message thread: queues a job, first dropping the waiting ones it replaces. */
    template <typename Replaces>
    void add (Job job, Replaces replaces)
    {
        {
            std::lock_guard guard (lock);
            std::erase_if (waiting, replaces);
            waiting.push_back (std::move (job));
        }
        wake.notify_one();
    }
    void add (Job job)
    {
        add (std::move (job), [] (const Job&) { return false; });
    }

    void setOnFinished (std::function<void()> callback)
    {
        std::lock_guard guard (lock);
        onFinished = std::move (callback);
    }

    /** Message thread: the finished jobs' results, oldest first. */
    std::vector<Result> takeFinished()
    {
        std::lock_guard guard (lock);
        return std::exchange (finished, {});
    }

    /** Any thread: every waiting job becomes a finished one, as `asResult` makes it; then onFinished. */
    template <typename AsResult>
    void finishWaiting (AsResult asResult)
    {
        std::function<void()> callback;
        {
            std::lock_guard guard (lock);
            for (auto& job : waiting)
                finished.push_back (asResult (std::move (job)));
            waiting.clear();
            callback = onFinished;
        }
        if (callback)
            callback();
    }

    /** Any thread: `look (waiting, running)` under the queue's lock. */
    template <typename Look>
    auto inspect (Look look) const
    {
        std::lock_guard guard (lock);
        return look (std::as_const (waiting), running);
    }

    /** Any thread: waits until no job waits or runs; false when the time ran out first. */
    bool waitUntilIdle (int timeoutMs)
    {
        std::unique_lock guard (lock);
        return idle.wait_for (guard, std::chrono::milliseconds (timeoutMs),
                              [this] { return waiting.empty() && running == 0; });
    }

    /** Any thread: true while a job waits or runs. */
    bool isBusy() const
    {
        std::lock_guard guard (lock);
        return !waiting.empty() || running > 0;
    }

private:
    void threadLoop()
    {
        juce::Thread::setCurrentThreadName (name);
        std::unique_lock guard (lock);
        while (!quitting)
        {
            if (waiting.empty())
            {
                wake.wait (guard, [this] { return quitting || !waiting.empty(); });
                continue;
            }
            auto job = std::move (waiting.front());
            waiting.pop_front();
            ++running;
            if (starting)
                starting (job);
            guard.unlock();

            auto result = run (std::move (job));

            guard.lock();
            finished.push_back (std::move (result));
            --running;
            auto callback = onFinished;
            if (waiting.empty() && running == 0)
                idle.notify_all();
            guard.unlock();
            if (callback)
                callback();
            guard.lock();
        }
    }

    const juce::String name;
    const Run run;
    const Starting starting;
    std::function<void()> onFinished;
    mutable std::mutex lock;
    std::condition_variable wake, idle;
    std::deque<Job> waiting;
    std::vector<Result> finished;
    int running = 0;
    bool quitting = false;
    std::thread thread; // last: it starts once everything above is made

    JUCE_DECLARE_NON_COPYABLE (JobThread)
};
} // namespace nq::te
