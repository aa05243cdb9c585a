/*
 * Checks how a call handed to the message thread ends, both when its poster is told to exit and
 * when it is not. The tests occupy the message thread themselves, so a posted call can run only
 * while they pump the dispatch loop. The poster leaves its outcome in an atomic, which is read
 * once its thread has ended.
 */
#include "nq/te/core/MessageThreadCall.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>

namespace
{
using nq::te::CallOutcome;
using nq::te::IfAbandoned;

/** Posts one call to the message thread from its own thread and keeps the outcome. */
class PostingThread : public juce::Thread
{
public:
    PostingThread (IfAbandoned mode, std::atomic<bool>& ranFlag)
        : juce::Thread ("posting"), ifAbandoned (mode), ran (ranFlag)
    {
    }
    // Waits without a limit, because run() writes to members that are destroyed straight after
    // this body.
    ~PostingThread() override { stopThread (-1); }

    void run() override
    {
        outcome = nq::te::callOnMessageThread ([this] { ran = true; }, ifAbandoned, nq::te::stopWhenThisThreadExits());
    }

    const IfAbandoned ifAbandoned;
    std::atomic<bool>& ran;
    std::atomic<CallOutcome> outcome { CallOutcome::notPosted };
};

void deliverPending()
{
    // Messages are delivered in the order they were posted, so once this flag is set any call
    // posted earlier has had its turn.
    auto delivered = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    while (!*delivered)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}
} // namespace

// The message thread waits for the poster to end, as a progress window's cancel does, and
// runs no messages meanwhile: the poster must stop waiting on its own.
TEST (MessageThreadCall, APosterAskedToExitStopsWaitingAndItsCallIsSkippedOrRunLater)
{
    const std::pair<IfAbandoned, bool> cases[] = { { IfAbandoned::skip, false }, { IfAbandoned::runLater, true } };
    for (auto [mode, runsLater] : cases)
    {
        SCOPED_TRACE (mode == IfAbandoned::skip ? "skip" : "run later");
        std::atomic<bool> ran { false };
        PostingThread poster (mode, ran);
        poster.startThread();
        // The signal must follow startThread(), which clears the exit flag.
        poster.signalThreadShouldExit();
        ASSERT_TRUE (poster.waitForThreadToExit (-1));
        EXPECT_EQ (poster.outcome.load(), CallOutcome::abandoned);
        EXPECT_FALSE (ran.load()) << "nothing ran while the message thread waited";
        deliverPending();
        EXPECT_EQ (ran.load(), runsLater);
    }
}

TEST (MessageThreadCall, APosterNotAskedToExitWaitsForItsCall)
{
    std::atomic<bool> ran { false };
    PostingThread poster (IfAbandoned::skip, ran);
    poster.startThread();
    // Waiting without pumping would hang here, as the poster itself waits for this thread.
    while (poster.isThreadRunning())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    EXPECT_EQ (poster.outcome.load(), CallOutcome::ran);
    EXPECT_TRUE (ran.load());

    bool direct = false;
    EXPECT_EQ (nq::te::callOnMessageThread ([&direct] { direct = true; }, IfAbandoned::skip, [] { return true; }),
               CallOutcome::ran)
        << "on the message thread it runs at once";
    EXPECT_TRUE (direct);
}
