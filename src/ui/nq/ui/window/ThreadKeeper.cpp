#include "nq/ui/window/ThreadKeeper.h"

namespace nq::ui
{
namespace
{
constexpr int checkIntervalMs = 100;
}

ThreadKeeper::~ThreadKeeper()
{
    stopTimer();
    // what the threads use goes after this: wait for each, however long its read takes
    for (auto& thread : kept)
        thread->waitForThreadToExit (-1);
    kept.clear();
}

void ThreadKeeper::keep (std::unique_ptr<juce::Thread> thread)
{
    if (thread == nullptr)
        return;
    thread->signalThreadShouldExit();
    kept.push_back (std::move (thread));
    deleteEnded();
}

void ThreadKeeper::deleteEnded()
{
    std::erase_if (kept, [] (const auto& thread) { return !thread->isThreadRunning(); });
    if (kept.empty())
        stopTimer();
    else if (!isTimerRunning())
        startTimer (checkIntervalMs);
}
} // namespace nq::ui
