/*
 * Tests the hand-over of objects from a publisher to an audio thread that must never meet a freed
 * one. A published object waits until read takes it; acknowledge then reports the oldest version
 * the reader still holds, and the publisher may free or collect what is older. Most tests play
 * both roles on one thread, step by step, and the last one runs a real reader against the
 * publisher. Objects come from the fixture's make and are counted in alive, so a count too high
 * shows a leak and one too low an early free.
 */
#include "TrackedObject.h"

#include "nq/core/RetiringSwap.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

namespace
{
using nq::core::RetiringSwap;
using nq::test::TrackedObject;

class RetiringSwapTest : public ::testing::Test
{
protected:
    std::unique_ptr<TrackedObject> make (std::uint64_t generation)
    {
        return std::make_unique<TrackedObject> (generation, alive);
    }

    // The objects hold on to this counter, so it has to outlive them. Each test keeps its swap and
    // pointers as locals, which are gone before the fixture is.
    std::atomic<int> alive { 0 };
};

TEST_F (RetiringSwapTest, ReadsNothingBeforeThePublishAndThePublishedObjectAfter)
{
    RetiringSwap<TrackedObject> swap;
    EXPECT_EQ (swap.read().object, nullptr);
    // Version 0 means that nothing was published yet. Versions count the publishes and are
    // independent of the object's own number: generation 7 below becomes version 1.
    EXPECT_EQ (swap.read().version, 0u);
    EXPECT_FALSE (swap.hasWaiting());

    EXPECT_EQ (swap.publish (make (7)), nullptr);
    EXPECT_EQ (swap.getPublishedVersion(), 1u);
    EXPECT_TRUE (swap.hasWaiting());
    const auto live = swap.read();
    ASSERT_NE (live.object, nullptr);
    EXPECT_EQ (live.object->generation, 7u);
    EXPECT_EQ (live.version, 1u);
    EXPECT_FALSE (swap.hasWaiting());
    EXPECT_EQ (swap.getPublished(), live.object);
    EXPECT_EQ (swap.read().object, live.object) << "nothing newer: the audio thread keeps what it took";
    EXPECT_FALSE (swap.hasRetired());
}

TEST_F (RetiringSwapTest, ManyPublishesBeforeTheAudioThreadLooksHandBackEveryOneNeverTaken)
{
    RetiringSwap<TrackedObject> swap;
    std::vector<std::uint64_t> handedBack;
    // No read comes between the publishes, so each one pushes out the object still waiting: 2
    // hands back 1, and so on until 5 hands back 4. Each returned object dies at the end of its
    // if, which leaves one alive.
    for (std::uint64_t g = 1; g <= 5; ++g)
        if (auto overtaken = swap.publish (make (g)))
            handedBack.push_back (overtaken->generation);
    EXPECT_EQ (handedBack, (std::vector<std::uint64_t> { 1, 2, 3, 4 }));
    EXPECT_EQ (alive.load(), 1);
    EXPECT_FALSE (swap.hasRetired());

    const auto live = swap.read();
    EXPECT_EQ (live.object->generation, 5u);
    // Publishes that were overtaken use up a version too, so the first object the reader sees
    // already has version 5.
    EXPECT_EQ (live.version, 5u);
    EXPECT_TRUE (live.object->isWhole());
}

TEST_F (RetiringSwapTest, ATakenObjectIsFreedOnlyOnceTheAudioThreadHoldsNothingAsOld)
{
    RetiringSwap<TrackedObject> swap;
    swap.publish (make (1));
    const auto first = swap.read();
    // Acknowledging version 1 says that nothing older than 1 is held. The object of version 1
    // itself must stay until a higher version is acknowledged.
    swap.acknowledge (first.version);
    EXPECT_EQ (swap.publish (make (2)), nullptr) << "the first was taken: it is not the publisher's any more";

    std::vector<std::uint64_t> freed;
    const auto noteFreed = [&freed] (const TrackedObject& object) { freed.push_back (object.generation); };
    EXPECT_EQ (swap.freeAcknowledged (noteFreed), 0u) << "the audio thread acknowledged the first only";
    EXPECT_TRUE (swap.hasRetired());

    // The next block plays the second while it still fades out of the first.
    const auto second = swap.read();
    EXPECT_EQ (second.version, 2u);
    // During a fade two objects are in use, so the older version counts: the smaller of 1 and 2 is
    // 1, and the first object stays. Acknowledging 2 here would let it be freed while it is still
    // heard.
    swap.acknowledge (std::min (first.version, second.version));
    EXPECT_EQ (swap.freeAcknowledged (noteFreed), 0u);
    EXPECT_TRUE (first.object->isWhole());

    swap.acknowledge (second.version);
    EXPECT_EQ (swap.freeAcknowledged (noteFreed), 1u);
    EXPECT_EQ (freed, std::vector<std::uint64_t> { 1 });
    EXPECT_EQ (alive.load(), 1);
    EXPECT_FALSE (swap.hasRetired());
    EXPECT_EQ (swap.getAcknowledged(), 2u);
}

TEST_F (RetiringSwapTest, WithdrawingTakesBackOnlyWhatTheAudioThreadHasNotTaken)
{
    RetiringSwap<TrackedObject> swap;
    EXPECT_EQ (swap.withdraw(), nullptr);
    swap.publish (make (1));
    const auto first = swap.read();
    EXPECT_EQ (swap.withdraw(), nullptr) << "taken already";

    swap.publish (make (2));
    // The second object was never read, so it still belongs to the publisher and can be taken
    // back. The published object is then the first one again, as if the second publish had not
    // happened.
    auto back = swap.withdraw();
    ASSERT_NE (back, nullptr);
    EXPECT_EQ (back->generation, 2u);
    EXPECT_FALSE (swap.hasWaiting());
    EXPECT_EQ (swap.getPublished(), first.object);
    EXPECT_EQ (swap.read().object, first.object);
    back.reset();
    EXPECT_EQ (alive.load(), 1);
}

TEST_F (RetiringSwapTest, TakingTheAcknowledgedHandsThemOverInsteadOfFreeing)
{
    RetiringSwap<TrackedObject> swap;
    for (std::uint64_t g = 1; g <= 3; ++g)
    {
        swap.publish (make (g));
        swap.read();
    }
    // Versions 1 and 2 were replaced and 3 is playing. Acknowledging 3 releases the two below it,
    // and they come out oldest first.
    swap.acknowledge (3);
    auto done = swap.takeAcknowledged();
    ASSERT_EQ (done.size(), 2u);
    EXPECT_EQ (done[0]->generation, 1u);
    EXPECT_EQ (done[1]->generation, 2u);
    EXPECT_EQ (alive.load(), 3) << "handed over, not freed";
    EXPECT_FALSE (swap.hasRetired());
    EXPECT_TRUE (swap.takeAcknowledged().empty());
}

TEST_F (RetiringSwapTest, NoneCanBePublishedAndRetiresWhatPlayedBefore)
{
    RetiringSwap<TrackedObject> swap;
    swap.publish (make (1));
    swap.acknowledge (swap.read().version);
    // Publishing null uses up a version like any object. The reader can therefore acknowledge
    // version 2, and that is what releases the first object.
    swap.publish (nullptr);
    const auto live = swap.read();
    EXPECT_EQ (live.object, nullptr);
    EXPECT_EQ (live.version, 2u);
    swap.acknowledge (live.version);
    EXPECT_EQ (swap.freeAcknowledged(), 1u);
    EXPECT_EQ (alive.load(), 0);

    swap.publish (make (3));
    EXPECT_EQ (swap.read().object->generation, 3u);
}

TEST_F (RetiringSwapTest, InstallPlaysAtOnceAndFreesEverythingElse)
{
    RetiringSwap<TrackedObject> swap;
    swap.publish (make (1));
    swap.read();
    swap.publish (make (2));
    // Object 1 was taken but not acknowledged and object 2 is waiting; install frees both without
    // asking the reader. A reader still using object 1 would be left with a dangling pointer, so
    // none may be running.
    swap.install (make (3));
    EXPECT_EQ (alive.load(), 1);
    EXPECT_FALSE (swap.hasRetired());
    EXPECT_FALSE (swap.hasWaiting());
    EXPECT_EQ (swap.read().object->generation, 3u);
    EXPECT_EQ (swap.getAcknowledged(), swap.getPublishedVersion()) << "an installed object counts as taken";

    swap.install (nullptr);
    EXPECT_EQ (alive.load(), 0);
    EXPECT_EQ (swap.read().object, nullptr);
}

TEST_F (RetiringSwapTest, FreeingAllButThePublishedKeepsTheNewestForTheNextBlock)
{
    RetiringSwap<TrackedObject> swap;
    // The call must also work before anything was published, and then it leaves the swap empty.
    swap.freeAllButPublished();
    EXPECT_EQ (swap.read().object, nullptr);

    swap.publish (make (1));
    swap.read();
    swap.publish (make (2));
    swap.read();
    swap.publish (make (3));
    // Objects 1 and 2 go although the reader acknowledged neither, so it must not be using them at
    // this point. Object 3 counts as taken and acknowledged from here on, yet the next read still
    // returns it.
    swap.freeAllButPublished();
    EXPECT_EQ (alive.load(), 1);
    EXPECT_FALSE (swap.hasRetired());
    EXPECT_FALSE (swap.hasWaiting());
    const auto live = swap.read();
    EXPECT_EQ (live.object->generation, 3u);
    EXPECT_EQ (live.version, 3u);
    EXPECT_EQ (swap.getAcknowledged(), 3u);
}

TEST_F (RetiringSwapTest, TakeAllHandsOverThePlayedTheWaitingAndTheUnfreedObjects)
{
    RetiringSwap<TrackedObject> swap;
    swap.publish (make (1));
    swap.read();
    swap.publish (make (2));
    swap.read();
    swap.publish (make (3));
    // Ownership of all three moves to the vector whatever their state, and the swap is left empty.
    // They die only when the vector is cleared.
    auto all = swap.takeAll();
    ASSERT_EQ (all.size(), 3u);
    EXPECT_EQ (alive.load(), 3) << "handed over, not freed";
    EXPECT_EQ (swap.read().object, nullptr);
    EXPECT_FALSE (swap.hasRetired());
    all.clear();
    EXPECT_EQ (alive.load(), 0);
}

TEST_F (RetiringSwapTest, DestructionFreesThePlayedTheWaitingAndTheUnfreedObjects)
{
    {
        // At the end of this scope 1 and 2 are replaced, 3 is playing and 4 is waiting, with
        // nothing acknowledged. The destructor has to free them all without waiting for a reader.
        RetiringSwap<TrackedObject> swap;
        for (std::uint64_t g = 1; g <= 3; ++g)
        {
            swap.publish (make (g));
            swap.read();
        }
        swap.publish (make (4));
        EXPECT_EQ (alive.load(), 4);
    }
    EXPECT_EQ (alive.load(), 0);
}

// The publisher and the audio thread run against each other until the reader has taken many
// objects; the reader plays like a cross-fading engine: each new object is heard beside the one
// before for a few blocks, and it acknowledges the older. Every block checks each object it holds
// against its version: a freed object is poisoned (TrackedObject), so one freed a step too early
// fails here in any build. The publisher frees, hands over and takes back. ThreadSanitizer's run
// (tools/tsan.sh) adds the memory order.
TEST_F (RetiringSwapTest, APublisherAndAFadingReaderNeverMeetAFreedOrHalfMadeObject)
{
    // The run goes on until both minimums are reached, so a slow reader makes it longer instead of
    // leaving the race hardly tried.
    constexpr std::uint64_t leastPublishes = 200000;
    constexpr int leastTaken = 50000;
    constexpr int fadeBlocks = 3;

    {
        RetiringSwap<TrackedObject> swap;
        std::latch start (2);
        std::atomic<bool> publishing { true };
        // This counter and the flag above are accessed relaxed, so they add no memory ordering of
        // their own that could cover for ordering missing in the swap.
        std::atomic<int> taken { 0 };
        // Plain ints are enough: the reader thread alone writes the first two, the publisher alone
        // writes the third, and they are compared after the join.
        int readerFaults = 0, orderFaults = 0, freedTooEarly = 0;

        std::thread audio (
            [&]
            {
                start.arrive_and_wait();
                RetiringSwap<TrackedObject>::Live playing, fading;
                int fadeLeft = 0;
                const auto isIntact = [] (const RetiringSwap<TrackedObject>::Live& held) {
                    // Every pass of the publisher's loop publishes once, with generation g as
                    // publish number g, so the two numbers must agree. A difference means that the
                    // object and the version do not belong together.
                    return held.object == nullptr ||
                           (held.object->isWhole() && held.object->generation == held.version);
                };
                while (publishing.load (std::memory_order_relaxed))
                {
                    // A fade under way finishes before the next object is taken.
                    if (fadeLeft == 0)
                        if (const auto live = swap.read(); live.version != playing.version)
                        {
                            if (live.version < playing.version)
                                ++orderFaults;
                            fading = playing;
                            playing = live;
                            fadeLeft = fadeBlocks;
                            taken.fetch_add (1, std::memory_order_relaxed);
                        }
                    if (!isIntact (playing) || (fadeLeft > 0 && !isIntact (fading)))
                        ++readerFaults;
                    // A fade lasts three blocks. As fadeLeft drops from 3 to 2 and then 1, the
                    // fading version is acknowledged; when it reaches 0, the playing one is. This
                    // has to follow the check above, because the old object may be freed as soon
                    // as the newer version is acknowledged.
                    if (fadeLeft > 0 && --fadeLeft > 0 && fading.object != nullptr)
                        swap.acknowledge (fading.version);
                    else
                        swap.acknowledge (playing.version);
                    std::this_thread::yield();
                }
            });

        start.arrive_and_wait();
        const auto checkFreed = [&] (const TrackedObject& object)
        {
            // Generation equals version here, so an object may go only if its generation is below
            // the acknowledged version. One that is equal may still be playing.
            if (!object.isWhole() || object.generation >= swap.getAcknowledged())
                ++freedTooEarly;
        };
        std::uint64_t published = 0;
        for (std::uint64_t g = 1; g <= leastPublishes || taken.load (std::memory_order_relaxed) < leastTaken; ++g)
        {
            // Now and then the publisher takes back one still waiting, racing the reader for it.
            if (g % 5 == 0)
                if (auto back = swap.withdraw(); back != nullptr && !back->isWhole())
                    ++freedTooEarly;
            // An overtaken object never reached the reader, so it is only checked for being whole
            // and not against the acknowledged version.
            if (auto overtaken = swap.publish (make (g)); overtaken != nullptr && !overtaken->isWhole())
                ++freedTooEarly;
            // Every third pass takes the released objects over, and they die when the loop over
            // them ends. The other passes let the swap free them and show each one to checkFreed.
            if (g % 3 == 0)
                for (const auto& done : swap.takeAcknowledged())
                    checkFreed (*done);
            else
                swap.freeAcknowledged (checkFreed);
            published = g;
            // Both sides give way after each step, so that on a machine with fewer free cores than
            // threads the two still take turns often.
            std::this_thread::yield();
        }
        // The reader leaves its loop only when it sees this flag, so it must be cleared before the
        // join.
        publishing.store (false, std::memory_order_relaxed);
        audio.join();

        EXPECT_EQ (readerFaults, 0) << "the reader met a freed or half-made object";
        EXPECT_EQ (orderFaults, 0);
        EXPECT_EQ (freedTooEarly, 0);
        // The 1 is the newest object, whether waiting or playing. The one before it counts as
        // retired from the moment it is replaced, even if the reader still plays it.
        EXPECT_EQ ((std::size_t)alive.load(), 1 + swap.getRetiredCount())
            << "every object freed is gone, every other one kept";

        // With the reader done, one more block takes the last publish and lets everything older go.
        const auto last = swap.read();
        EXPECT_TRUE (last.object->isWhole());
        EXPECT_EQ (last.version, published);
        swap.acknowledge (last.version);
        swap.freeAcknowledged();
        EXPECT_EQ (alive.load(), 1);
    }
    EXPECT_EQ (alive.load(), 0);
}
} // namespace
