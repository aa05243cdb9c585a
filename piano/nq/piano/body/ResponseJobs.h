#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace nq::piano
{
/**
    Where the instrument body's responses are built and freed: neither on the message thread, whose timer
    and prepareToPlay must return at once, nor on the audio thread. Jobs run one after the other in the
    order posted; a test hands in its own to decide when each one runs.
*/
class ResponseJobs
{
public:
    virtual ~ResponseJobs() = default;
    /** Queues a job (message thread). */
    virtual void post (std::function<void()> job) = 0;
};

/**
    Runs the posted jobs on a thread of its own. Destruction drops the jobs not yet started and waits only
    for the running one, which gives up at its next step once its owner has cancelled it.
*/
class ResponseWorker final : public ResponseJobs
{
public:
    ResponseWorker();
    ~ResponseWorker() override;

    void post (std::function<void()> job) override;

private:
    void run();

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> queue; // under mutex
    bool stopping = false; // under mutex
    std::thread thread;
};
} // namespace nq::piano
