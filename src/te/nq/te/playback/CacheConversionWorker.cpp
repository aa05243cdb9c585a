#include "nq/te/playback/CacheConversionWorker.h"

#include "nq/te/playback/StreamedClipSource.h"

namespace nq::te
{
CacheConversionWorker::CacheConversionWorker (Step s)
    : step (std::move (s)), jobs (
                                "Cache conversion", [this] (Queued queued) { return convert (std::move (queued.job)); },
                                [this] (const Queued& queued)
                                {
                                    runningName = queued.fileName;
                                    runningDone = 0.0;
                                    cancelRunning = false;
                                })
{
}

CacheConversionWorker::~CacheConversionWorker()
{
    jobs.stop ([this] { cancelRunning = true; });
}

void CacheConversionWorker::add (Job job, const juce::String& fileName) { jobs.add ({ std::move (job), fileName }); }

void CacheConversionWorker::cancelAll()
{
    jobs.finishWaiting ([] (Queued&& queued) { return Result { std::move (queued.job), false, true }; });
    jobs.inspect (
        [this] (const std::deque<Queued>&, int running)
        {
            if (running > 0)
                cancelRunning = true;
            return 0;
        });
}

CacheConversionWorker::Progress CacheConversionWorker::getProgress() const
{
    return jobs.inspect (
        [this] (const std::deque<Queued>& waiting, int running)
        {
            const auto name = running > 0 ? runningName : waiting.empty() ? juce::String() : waiting.front().fileName;
            return Progress { (int)waiting.size() + running, running > 0 ? runningDone.load() : 0.0, name };
        });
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
