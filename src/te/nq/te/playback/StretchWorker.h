#pragma once

#include "nq/te/playback/JobThread.h"
#include "nq/te/playback/StretchMap.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>
#include <vector>

namespace nq::te
{
/** Decodes and stretches clip sources on a thread of its own, so a long clip's pitch, speed,
    marker or tempo change never holds up the message thread.

    The message thread queues jobs and later takes the finished ones; the thread only runs the
    job it is given (decoding through `decode` when no decoded source came with the job). A job
    queued for a clip replaces that clip's job still waiting: only its latest map matters. */
class StretchWorker
{
public:
    using Audio = std::shared_ptr<const juce::AudioBuffer<float>>;
    /** Decodes a file at the output rate, reversed when asked; null when unreadable. Called on the
        worker's thread. */
    using Decoder = std::function<Audio (const juce::File&, double outputRate, bool reversed)>;

    struct Job
    {
        juce::String clip; // who asked: a newer job of the same clip replaces this one while it waits
        juce::File file;
        juce::int64 fileModified = 0; // the file's time when asked: audio of a file written since is dropped
        double outputRate = 0.0;
        bool reversed = false;
        StretchMap map;
        Audio decoded; // null: the worker decodes the file
    };

    struct Result
    {
        Job job;
        Audio decoded, stretched; // stretched is null when the source cannot be read or is too short
    };

    explicit StretchWorker (Decoder);
    /** Waits for the job being run, drops those waiting. */
    ~StretchWorker();

    /** Message thread: queues a job; `onFinished` is called on the worker's thread after each one. */
    void add (Job);
    void setOnFinished (std::function<void()> callback) { jobs.setOnFinished (std::move (callback)); }

    /** Message thread: the finished jobs, oldest first. */
    std::vector<Result> takeFinished() { return jobs.takeFinished(); }

    /** Any thread: waits until no job waits or runs; false when the time ran out first. */
    bool waitUntilIdle (int timeoutMs) { return jobs.waitUntilIdle (timeoutMs); }
    /** Any thread: true while a job waits or runs. */
    bool isBusy() const { return jobs.isBusy(); }

    /** The work of a job, on whatever thread calls it. */
    static Audio stretch (const StretchMap&, const juce::AudioBuffer<float>& source, double outputRate);

private:
    Decoder decode;
    JobThread<Job, Result> jobs; // last: its thread runs jobs with the members above

    Result runJob (Job);

    JUCE_DECLARE_NON_COPYABLE (StretchWorker)
};
} // namespace nq::te
