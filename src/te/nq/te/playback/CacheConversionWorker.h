#pragma once

#include "nq/te/playback/JobThread.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace nq::te
{
/** Writes the cache files of long clip sources that need converting (another rate, a speed, a
    compressed format) on a thread of its own, so that an hour of audio imported never holds up the
    message thread. The message thread queues jobs, reads the progress, cancels and takes the finished
    jobs; the thread only converts. */
class CacheConversionWorker
{
public:
    /** Heard on the worker's thread after each chunk with the share of the job done (0..1); false
        cancels the job. Lets a test hold the conversion in step with the message thread. */
    using Step = std::function<bool (double done)>;

    struct Job
    {
        juce::String key; // who asked: the cache's name for the source
        std::shared_ptr<juce::AudioFormatReader> reader; // used on the worker's thread only, from the queue on
        double ratio = 1.0; // output rate / file rate, speed applied
        juce::File destination;
        juce::int64 length = 0; // the frames a whole conversion gives
    };

    struct Result
    {
        Job job;
        bool written = false; // false: the conversion failed or was cancelled
        bool cancelled = false;
    };

    /** What the thread is doing, for a progress bar. */
    struct Progress
    {
        int jobs = 0; // waiting or running
        double done = 0.0; // the share of the running job done
        juce::String fileName; // the running job's source
    };

    explicit CacheConversionWorker (Step = {});
    /** Cancels the job being run, drops those waiting and joins the thread. */
    ~CacheConversionWorker();

    /** Message thread: queues a job; `onFinished` is called on the worker's thread after each one. */
    void add (Job, const juce::String& fileName);
    void setOnFinished (std::function<void()> callback) { jobs.setOnFinished (std::move (callback)); }
    /** Message thread: the finished jobs, oldest first. */
    std::vector<Result> takeFinished() { return jobs.takeFinished(); }

    /** Any thread: stops the running job between two chunks and every waiting one; they finish as cancelled. */
    void cancelAll();
    Progress getProgress() const;
    /** Any thread: waits until no job waits or runs; false when the time ran out first. */
    bool waitUntilIdle (int timeoutMs) { return jobs.waitUntilIdle (timeoutMs); }

private:
    struct Queued
    {
        Job job;
        juce::String fileName;
    };

    Step step;
    juce::String runningName; // under the queue's lock
    std::atomic<bool> cancelRunning { false }; // read between chunks without the lock
    std::atomic<double> runningDone { 0.0 }; // written by the thread, read for the progress bar
    JobThread<Queued, Result> jobs; // last: its thread runs jobs with the members above

    Result convert (Job);

    JUCE_DECLARE_NON_COPYABLE (CacheConversionWorker)
};
} // namespace nq::te
