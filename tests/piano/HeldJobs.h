#pragma once

#include "nq/piano/body/ResponseJobs.h"

#include <deque>
#include <functional>

namespace nq::piano::test
{
/** Response jobs that wait until the test runs them, on the test's own thread, so a test decides where in
    the sound each build lands. */
class HeldJobs final : public ResponseJobs
{
public:
    void post (std::function<void()> job) override { waiting.push_back (std::move (job)); }

    /** Runs what waits, and what those jobs post, in order; returns how many ran. */
    int runAll()
    {
        int ran = 0;
        while (!waiting.empty())
        {
            auto job = std::move (waiting.front());
            waiting.pop_front();
            job();
            ++ran;
        }
        return ran;
    }

    std::size_t waitingCount() const noexcept { return waiting.size(); }

private:
    std::deque<std::function<void()>> waiting;
};
} // namespace nq::piano::test
