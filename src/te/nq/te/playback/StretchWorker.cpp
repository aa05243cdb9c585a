#include "nq/te/playback/StretchWorker.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace nq::te
{
StretchWorker::StretchWorker (Decoder d) : decode (std::move (d))
{
    thread = std::thread ([this] { threadLoop(); });
}

StretchWorker::~StretchWorker()
{
    {
        std::lock_guard guard (lock);
        quitting = true;
        waiting.clear();
    }
    wake.notify_all();
    if (thread.joinable())
        thread.join();
}

void StretchWorker::setOnFinished (std::function<void()> callback)
{
    std::lock_guard guard (lock);
    onFinished = std::move (callback);
}

void StretchWorker::add (Job job)
{
    {
        std::lock_guard guard (lock);
        std::erase_if (waiting, [&] (const Job& j) { return j.clip == job.clip; });
        waiting.push_back (std::move (job));
    }
    wake.notify_one();
}

std::vector<StretchWorker::Result> StretchWorker::takeFinished()
{
    std::lock_guard guard (lock);
    return std::exchange (finished, {});
}

bool StretchWorker::waitUntilIdle (int timeoutMs)
{
    std::unique_lock guard (lock);
    return idle.wait_for (guard, std::chrono::milliseconds (timeoutMs),
                          [this] { return waiting.empty() && running == 0; });
}

bool StretchWorker::isBusy() const
{
    std::lock_guard guard (lock);
    return !waiting.empty() || running > 0;
}

void StretchWorker::threadLoop()
{
    juce::Thread::setCurrentThreadName ("Stretch worker");
    std::unique_lock guard (lock);
    while (!quitting)
    {
        if (!runOne (guard))
            wake.wait (guard, [this] { return quitting || !waiting.empty(); });
    }
}

bool StretchWorker::runOne (std::unique_lock<std::mutex>& guard)
{
    if (waiting.empty() || quitting)
        return false;
    auto job = std::move (waiting.front());
    waiting.pop_front();
    ++running;
    guard.unlock();

    Result result;
    result.decoded = job.decoded != nullptr ? job.decoded : decode (job.file, job.outputRate, job.reversed);
    if (result.decoded != nullptr)
        result.stretched = stretch (job.map, *result.decoded, job.outputRate);
    result.job = std::move (job);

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
    return true;
}

StretchWorker::Audio StretchWorker::stretch (const StretchMap& map, const juce::AudioBuffer<float>& source,
                                             double outputRate)
{
    constexpr juce::int64 maxOutput = (juce::int64)1 << 30;
    if (map.isEmpty() || map.sourceStart < 0 || map.sourceStart + map.sourceLength > source.getNumSamples() ||
        map.sourceLength > std::numeric_limits<int>::max() || map.outputLength > maxOutput)
        return {};
    return std::make_shared<const juce::AudioBuffer<float>> (
        TimeStretcher::stretch (source, (int)map.sourceStart, (int)map.sourceLength, (int)map.outputLength,
                                map.keyFrames, map.pitchSemitones, outputRate));
}
} // namespace nq::te
