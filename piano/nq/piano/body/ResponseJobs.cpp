/*
 * A deque under one mutex feeds a single thread: post appends a job and wakes it, and the loop
 * takes jobs from the front until the stop flag is raised.
 */
#include "nq/piano/body/ResponseJobs.h"

namespace nq::piano
{
ResponseWorker::ResponseWorker()
{
    thread = std::thread ([this] { run(); });
}

ResponseWorker::~ResponseWorker()
{
    std::deque<std::function<void()>> dropped;
    {
        const std::scoped_lock lock (mutex);
        stopping = true;
        dropped.swap (queue);
    }
    wake.notify_one();
    thread.join();
    // What the dropped jobs hold (responses waiting to be freed) goes with them, here.
}

void ResponseWorker::post (std::function<void()> job)
{
    {
        const std::scoped_lock lock (mutex);
        queue.push_back (std::move (job));
    }
    wake.notify_one();
}

void ResponseWorker::run()
{
    for (;;)
    {
        std::function<void()> job;
        {
            std::unique_lock lock (mutex);
            wake.wait (lock, [this] { return stopping || !queue.empty(); });
            // Tested ahead of the queue, so a stop wins over jobs still waiting.
            if (stopping)
                return;
            job = std::move (queue.front());
            queue.pop_front();
        }
        // Runs with the mutex released, so post need not wait for a long job.
        job();
    }
}
} // namespace nq::piano
