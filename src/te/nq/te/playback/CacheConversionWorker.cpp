#include "nq/te/playback/CacheConversionWorker.h"

#include "nq/te/playback/StreamedClipSource.h"

#include <chrono>

namespace nq::te
{
CacheConversionWorker::CacheConversionWorker (Step s) : step (std::move (s))
{
    thread = std::thread ([this] { threadLoop(); });
}

CacheConversionWorker::~CacheConversionWorker()
{
    {
        std::lock_guard guard (lock);
        quitting = true;
        waiting.clear();
    }
    cancelRunning = true;
    wake.notify_all();
    if (thread.joinable())
        thread.join();
}

void CacheConversionWorker::setOnFinished (std::function<void()> callback)
{
    std::lock_guard guard (lock);
    onFinished = std::move (callback);
}

void CacheConversionWorker::add (Job job, const juce::String& fileName)
{
    {
        std::lock_guard guard (lock);
        waiting.push_back ({ std::move (job), fileName });
    }
    wake.notify_one();
}

std::vector<CacheConversionWorker::Result> CacheConversionWorker::takeFinished()
{
    std::lock_guard guard (lock);
    return std::exchange (finished, {});
}

void CacheConversionWorker::cancelAll()
{
    {
        std::lock_guard guard (lock);
        for (auto& queued : waiting)
            finished.push_back ({ std::move (queued.job), false, true });
        waiting.clear();
        if (running > 0)
            cancelRunning = true;
    }
    std::function<void()> callback;
    {
        std::lock_guard guard (lock);
        callback = onFinished;
    }
    if (callback)
        callback();
}

CacheConversionWorker::Progress CacheConversionWorker::getProgress() const
{
    std::lock_guard guard (lock);
    const auto& name = running > 0 || waiting.empty() ? runningName : waiting.front().fileName;
    return { (int)waiting.size() + running, running > 0 ? runningDone.load() : 0.0, name };
}

bool CacheConversionWorker::waitUntilIdle (int timeoutMs)
{
    std::unique_lock guard (lock);
    return idle.wait_for (guard, std::chrono::milliseconds (timeoutMs),
                          [this] { return waiting.empty() && running == 0; });
}

void CacheConversionWorker::threadLoop()
{
    juce::Thread::setCurrentThreadName ("Cache conversion");
    std::unique_lock guard (lock);
    while (!quitting)
    {
        if (waiting.empty())
        {
            wake.wait (guard, [this] { return quitting || !waiting.empty(); });
            continue;
        }
        auto queued = std::move (waiting.front());
        waiting.pop_front();
        ++running;
        runningName = queued.fileName;
        runningDone = 0.0;
        cancelRunning = false;
        guard.unlock();

        auto result = convert (std::move (queued.job));

        guard.lock();
        finished.push_back (std::move (result));
        --running;
        runningName.clear();
        auto callback = onFinished;
        if (waiting.empty() && running == 0)
            idle.notify_all();
        guard.unlock();
        if (callback)
            callback();
        guard.lock();
    }
}

CacheConversionWorker::Result CacheConversionWorker::convert (Job job)
{
    Result result;
    const auto keepGoing = [this, &result] (double done)
    {
        runningDone = done;
        result.cancelled = cancelRunning || (step && !step (done));
        return !result.cancelled;
    };
    const auto written = job.reader != nullptr
                             ? writeConvertedCacheFile (*job.reader, job.ratio, job.destination, keepGoing)
                             : juce::int64 { 0 };
    result.written = written > 0 && written == job.length;
    if (!result.written)
        job.destination.deleteFile();
    job.reader.reset(); // the file is closed on the thread that read it
    result.job = std::move (job);
    return result;
}
} // namespace nq::te
