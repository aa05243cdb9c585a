/*
 * Checks that SnapshotSwap hands the newest published value from one writer to one reader without
 * either touching the other's slot. The writer fills slotToWrite() in place and then calls
 * publish(); the reader keeps the reference from read() until its next read. Reading ties its
 * fields to its generation, so mixed and outdated values can both be recognised, first on a single
 * thread and then with two threads running at once.
 */
#include "nq/core/SnapshotSwap.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <latch>
#include <thread>

namespace
{
using nq::core::SnapshotSwap;

/** A value whose fields all follow from its generation, so a torn copy shows. */
struct Reading
{
    // Generation 0 is kept for the default value, so the tests count their publishes from 1.
    std::uint64_t generation = 0;
    std::array<std::uint64_t, 12> fields {};

    void fill (std::uint64_t g)
    {
        generation = g;
        for (std::size_t i = 0; i < fields.size(); ++i)
            fields[i] = g * 40503u + i;
    }
    bool isWhole() const
    {
        // With generation 2, field 3 must hold 2 * 40503 + 3 = 81009; with generation 0 every
        // field must be 0, without the index added.
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i] != (generation == 0 ? 0 : generation * 40503u + i))
                return false;
        return true;
    }
};

TEST (SnapshotSwapTest, ReadGivesADefaultValueBeforeThePublishAndTheNewestAfter)
{
    SnapshotSwap<Reading> swap;
    EXPECT_EQ (swap.read().generation, 0u);
    EXPECT_TRUE (swap.read().isWhole());

    for (std::uint64_t g = 1; g <= 5; ++g)
    {
        swap.slotToWrite().fill (g);
        swap.publish();
    }
    EXPECT_EQ (swap.read().generation, 5u) << "many publishes before a read: the newest wins";
    EXPECT_EQ (swap.read().generation, 5u) << "nothing newer: the value read last";
}

TEST (SnapshotSwapTest, TheSlotBeingReadIsNeverWrittenUntilTheNextRead)
{
    SnapshotSwap<Reading> swap;
    swap.slotToWrite().fill (1);
    swap.publish();
    const Reading& held = swap.read();
    for (std::uint64_t g = 2; g <= 6; ++g)
    {
        swap.slotToWrite().fill (g);
        EXPECT_NE (&swap.slotToWrite(), &held);
        swap.publish();
    }
    EXPECT_EQ (held.generation, 1u);
    EXPECT_EQ (swap.read().generation, 6u);
}

// A writer and a reader against each other for fixed counts; under ThreadSanitizer a slot shared
// by both at once shows as a race, and in any build as a torn or older value.
TEST (SnapshotSwapTest, AWriterAndAReaderNeverShareASlot)
{
    constexpr std::uint64_t publishes = 50000;
    constexpr int reads = 200000;
    SnapshotSwap<Reading> swap;
    std::latch start (2);
    // Plain ints are enough: only the reader thread changes them, and this thread looks at them
    // after join().
    int torn = 0, older = 0;

    std::thread reader (
        [&]
        {
            start.arrive_and_wait();
            std::uint64_t last = 0;
            for (int i = 0; i < reads; ++i)
            {
                const Reading& r = swap.read();
                if (!r.isWhole())
                    ++torn;
                // An equal generation is fine, since the reader may come round again before the
                // next publish.
                if (r.generation < last)
                    ++older;
                last = r.generation;
            }
        });

    start.arrive_and_wait();
    for (std::uint64_t g = 1; g <= publishes; ++g)
    {
        swap.slotToWrite().fill (g);
        swap.publish();
    }
    reader.join();

    EXPECT_EQ (torn, 0);
    EXPECT_EQ (older, 0);
    EXPECT_EQ (swap.read().generation, publishes);
}
} // namespace
