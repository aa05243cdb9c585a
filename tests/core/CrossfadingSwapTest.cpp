#include "TrackedObject.h"

#include "nq/core/CrossfadingSwap.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <latch>
#include <thread>
#include <vector>

namespace
{
using nq::core::CrossfadingSwap;

std::atomic<std::thread::id> audioThreadId {};
std::atomic<int> freedOnAudioThread { 0 };

/** A source of one constant level; poisoned when freed, and it notes a free on the audio thread. */
struct Source : nq::test::TrackedObject
{
    Source (std::uint64_t generation, std::atomic<int>& alive, float levelToPlay)
        : TrackedObject (generation, alive), level (levelToPlay)
    {
    }
    ~Source()
    {
        if (std::this_thread::get_id() == audioThreadId.load())
            freedOnAudioThread.fetch_add (1);
    }
    void render (std::span<float> samples) const noexcept { std::fill (samples.begin(), samples.end(), level); }

    const float level;
};

class CrossfadingSwapTest : public ::testing::Test
{
protected:
    std::unique_ptr<Source> make (std::uint64_t generation, float level = 0.0f)
    {
        return std::make_unique<Source> (generation, alive, level);
    }

    /** One audio block as a user renders it: playing over the block, fading over its copy. */
    static CrossfadingSwap<Source>::Block play (CrossfadingSwap<Source>& swap, std::vector<float>& block)
    {
        std::fill (block.begin(), block.end(), 0.5f);
        const auto turn = swap.beginBlock (block);
        if (turn.playing != nullptr)
            turn.playing->render (block);
        if (turn.fading != nullptr)
            turn.fading->render (turn.fadeSamples);
        swap.endBlock (block);
        return turn;
    }

    std::atomic<int> alive { 0 };
};

// The old source plays 1, the new one 0: the output falls as a straight line from exactly where the
// old one stood, over exactly the fade length, whatever the blocks are cut into; the old source is
// freed only after the block in which the fade ends.
TEST_F (CrossfadingSwapTest, FadesOverItsLengthWithoutAStepAndFreesTheOldOneOnlyAfterTheFade)
{
    struct Case
    {
        int fadeLength, blockSize;
    };
    for (const auto c : { Case { 5, 2 }, Case { 8, 8 }, Case { 1, 4 }, Case { 480, 64 }, Case { 7, 1 } })
    {
        SCOPED_TRACE (testing::Message() << "fade " << c.fadeLength << ", blocks of " << c.blockSize);
        CrossfadingSwap<Source> swap;
        swap.install (make (1, 1.0f), c.blockSize, c.fadeLength);
        std::vector<float> block ((std::size_t)c.blockSize);
        play (swap, block);
        ASSERT_EQ (block.back(), 1.0f);

        swap.publish (make (2, 0.0f));
        const auto newVersion = swap.getPublishedVersion();
        std::vector<float> heard { block.back() };
        int fadingBlocks = 0;
        bool first = true;
        while ((int)heard.size() <= c.fadeLength + 2 * c.blockSize)
        {
            const auto turn = play (swap, block);
            EXPECT_EQ (turn.changed, first);
            first = false;
            if (turn.fading != nullptr)
            {
                ++fadingBlocks;
                if ((int)heard.size() - 1 + c.blockSize < c.fadeLength)
                {
                    EXPECT_LT (swap.getAcknowledged(), newVersion) << "acknowledged while the old one fades";
                    EXPECT_EQ (swap.freeAcknowledged(), 0u);
                    EXPECT_EQ (alive.load(), 2) << "the old source went before its fade ended";
                }
            }
            heard.insert (heard.end(), block.begin(), block.end());
        }
        EXPECT_EQ (fadingBlocks, (c.fadeLength + c.blockSize - 1) / c.blockSize);
        EXPECT_EQ (swap.getAcknowledged(), newVersion);

        const float step = 1.0f / (float)c.fadeLength;
        for (std::size_t i = 1; i < heard.size(); ++i)
        {
            const auto k = (int)i - 1; // samples since the change
            const float expected = k < c.fadeLength ? (float)(c.fadeLength - k) * step : 0.0f;
            ASSERT_NEAR (heard[i], expected, 1.0e-6f) << "sample " << k << " of the fade";
            ASSERT_LE (std::abs (heard[i] - heard[i - 1]), step * 1.0001f) << "a step at sample " << k;
        }
        EXPECT_EQ (swap.freeAcknowledged(), 1u);
        EXPECT_EQ (alive.load(), 1);
    }
}

TEST_F (CrossfadingSwapTest, ABlockLongerThanTheBufferOrABypassedOneSwitchesAtOnce)
{
    struct Case
    {
        const char* what;
        bool bypass;
        std::size_t blockSize;
    };
    for (const auto c : { Case { "a block longer than the buffer", false, 65 }, Case { "a bypassed block", true, 16 } })
    {
        SCOPED_TRACE (c.what);
        CrossfadingSwap<Source> swap;
        swap.install (make (1, 1.0f), 64, 32);
        std::vector<float> block (16);
        play (swap, block);
        swap.publish (make (2, 0.0f));
        block.assign (c.blockSize, 0.0f);
        if (c.bypass)
        {
            EXPECT_EQ (swap.playAlone(), swap.getPublished());
        }
        else
        {
            const auto turn = play (swap, block);
            EXPECT_TRUE (turn.changed);
            EXPECT_EQ (turn.fading, nullptr);
            EXPECT_EQ (block.front(), 0.0f);
        }
        EXPECT_EQ (swap.getAcknowledged(), swap.getPublishedVersion());
        EXPECT_EQ (swap.freeAcknowledged(), 1u);
        block.assign (16, 0.0f);
        EXPECT_EQ (play (swap, block).fading, nullptr) << "no fade starts after the switch";
    }
}

TEST_F (CrossfadingSwapTest, ABypassInTheMiddleOfAFadeEndsItAndANewSourceFadesFromTheOneHeardLast)
{
    CrossfadingSwap<Source> swap;
    swap.install (make (1, 1.0f), 8, 16);
    std::vector<float> block (4);
    play (swap, block);
    swap.publish (make (2, 0.0f));
    ASSERT_NE (play (swap, block).fading, nullptr);
    // The third arrives mid-fade: it fades in from the second, the first stops where it stands.
    swap.publish (make (3, 0.25f));
    const auto turn = play (swap, block);
    EXPECT_EQ (turn.fading->generation, 2u);
    EXPECT_EQ (turn.playing->generation, 3u);
    EXPECT_EQ (block.front(), 0.0f) << "the second one at full weight, the new one not yet heard";
    EXPECT_NEAR (block[1], 0.25f / 16.0f, 1.0e-7f);
    EXPECT_EQ (swap.getAcknowledged(), 2u) << "only the first may go";
    EXPECT_EQ (swap.freeAcknowledged(), 1u);

    EXPECT_EQ (swap.playAlone()->generation, 3u);
    EXPECT_EQ (swap.freeAcknowledged(), 1u);
    EXPECT_EQ (alive.load(), 1);
    EXPECT_EQ (play (swap, block).fading, nullptr);
    EXPECT_EQ (block.front(), 0.25f);
}

// Engines that mix their own fades: a source of 1 replaces what played before (a source of 0, or
// none, heard as 0), published once before the first block and once more during the fade. What is
// heard per sample follows the engine's rules: when the fade starts, where its gain starts, and
// whether a source published mid-fade cuts in or waits for the end.
TEST_F (CrossfadingSwapTest, AMixedFadeFollowsItsEnginesRules)
{
    using Rules = CrossfadingSwap<Source>::Rules;
    struct Case
    {
        const char* what;
        bool installFirst; // a source of 0 plays before the new one, else none
        bool firstBeforeAnyBlock; // the source of 1 is published before the first block
        Rules rules;
        std::vector<float> heard; // 12 samples in blocks of 3; a source of 0.5 follows after the first block
    };
    const float q = 0.25f; // gain step of a fade of 4
    const Case cases[] {
        { "from a source, gain from 0, a later one cuts in",
          true,
          false,
          {},
          { 0, q, 2 * q, 1, 1 - 0.5f * q, 1 - q, 1 - 1.5f * q, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f } },
        { "from none without fadeFromNone: at once",
          false,
          false,
          {},
          { 1, 1, 1, 1, 1 - 0.5f * q, 1 - q, 1 - 1.5f * q, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f } },
        { "from none, one fade at a time, gain lead 1",
          false,
          false,
          { .fadeFromNone = true, .oneFadeAtATime = true, .gainLead = 1 },
          { q, 2 * q, 3 * q, 1, 1, 1, 1 - 0.5f * q, 1 - q, 1 - 1.5f * q, 0.5f, 0.5f, 0.5f } },
        { "before the first block it plays at once",
          false,
          true,
          { .fadeFromNone = true, .oneFadeAtATime = true, .firstPlaysAtOnce = true },
          { 1, 1, 1, 1, 1 - 0.5f * q, 1 - q, 1 - 1.5f * q, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f } },
        { "before the first block without firstPlaysAtOnce it fades",
          false,
          true,
          { .fadeFromNone = true, .oneFadeAtATime = true },
          { 0, q, 2 * q, 3 * q, 1, 1, 1, 1 - 0.5f * q, 1 - q, 1 - 1.5f * q, 0.5f, 0.5f } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CrossfadingSwap<Source> swap;
        swap.install (c.installFirst ? make (1, 0.0f) : nullptr, 0, 1);
        swap.setFade (4, c.rules);
        std::vector<float> heard;
        const auto playMixed = [&]
        {
            const auto turn = swap.beginMixedBlock();
            std::vector<float> now (3, 0.0f), before (3, 0.0f);
            if (turn.playing != nullptr)
                turn.playing->render (now);
            if (turn.fading != nullptr)
                turn.fading->render (before);
            if (turn.fades)
                swap.mixFade (now, before);
            swap.endMixedBlock (3);
            heard.insert (heard.end(), now.begin(), now.end());
        };
        if (c.firstBeforeAnyBlock)
            swap.publish (make (2, 1.0f));
        else
        {
            playMixed();
            heard.clear();
            swap.publish (make (2, 1.0f));
        }
        playMixed();
        swap.publish (make (3, 0.5f));
        for (int b = 0; b < 3; ++b)
            playMixed();
        ASSERT_EQ (heard.size(), c.heard.size());
        for (std::size_t i = 0; i < heard.size(); ++i)
            EXPECT_FLOAT_EQ (heard[i], c.heard[i]) << "sample " << i;
        EXPECT_EQ (swap.getAcknowledged(), swap.getPublishedVersion()) << "the last one plays alone";
    }
}

// A fade through silence in blocks of 3: out by 1 / 2.5 and in by 1 / 4 per sample. Each row is one block:
// what is published before it, the level heard (source × gain) and whether it took a new source. The newest
// of two published wins; one published while a fade in runs waits for its end; one taken back during the fade
// out leaves the source playing, faded out and in again; the source let go is freed only after the block that
// took the next.
TEST_F (CrossfadingSwapTest, AFadeThroughSilenceTakesTheNewestOnceSilentAndFadesItIn)
{
    using Passage = CrossfadingSwap<Source>::Passage;
    enum Before
    {
        nothing,
        twoSources, // of 0.5 (overtaken at once) and of level
        oneSource, // of level
        takeBack // the one waiting
    };
    struct Row
    {
        Before before;
        float level;
        std::array<float, 3> heard;
        bool changed;
        Passage after;
        int alive; // after freeing what was acknowledged
    };
    const Row rows[] {
        { nothing, 0, { 1, 1, 1 }, false, Passage::none, 1 },
        { twoSources, 2, { 0.6f, 0.2f, 0 }, false, Passage::fadingOut, 2 },
        { nothing, 0, { 0.5f, 1, 1.5f }, true, Passage::fadingIn, 1 },
        { oneSource, 4, { 2, 2, 2 }, false, Passage::none, 2 },
        { nothing, 0, { 1.2f, 0.4f, 0 }, false, Passage::fadingOut, 2 },
        { nothing, 0, { 1, 2, 3 }, true, Passage::fadingIn, 1 },
        { nothing, 0, { 4, 4, 4 }, false, Passage::none, 1 },
        { oneSource, 8, { 2.4f, 0.8f, 0 }, false, Passage::fadingOut, 2 },
        { takeBack, 0, { 1, 2, 3 }, false, Passage::fadingIn, 1 },
        { nothing, 0, { 4, 4, 4 }, false, Passage::none, 1 },
    };
    CrossfadingSwap<Source> swap;
    swap.install (make (1, 1.0f), 3, 1);
    swap.setFadeThroughSilence (2.5, 4.0);
    std::uint64_t generation = 1;
    for (std::size_t b = 0; b < std::size (rows); ++b)
    {
        SCOPED_TRACE (testing::Message() << "block " << b);
        const auto& row = rows[b];
        if (row.before == twoSources)
            swap.publish (make (++generation, 0.5f));
        if (row.before == twoSources || row.before == oneSource)
        {
            EXPECT_EQ (swap.publish (make (++generation, row.level)) != nullptr, row.before == twoSources);
        }
        if (row.before == takeBack)
        {
            EXPECT_NE (swap.withdraw(), nullptr);
        }
        const auto block = swap.beginSilentBlock();
        ASSERT_NE (block.playing, nullptr);
        EXPECT_EQ (block.fading, nullptr);
        EXPECT_EQ (block.changed, row.changed);
        std::vector<float> samples (3);
        block.playing->render (samples);
        for (std::size_t i = 0; i < samples.size(); ++i)
            EXPECT_FLOAT_EQ (samples[i] * swap.nextSilenceGain(), row.heard[i]) << "sample " << i;
        EXPECT_EQ (swap.getPassage(), row.after);
        swap.freeAcknowledged();
        EXPECT_EQ (alive.load(), row.alive);
    }

    // A reset ends the fade at full gain.
    swap.stopFade();
    EXPECT_EQ (swap.getPassage(), Passage::none);
    EXPECT_EQ (swap.nextSilenceGain(), 1.0f);
}

// The audio thread fades through a stream of new sources in blocks of changing length (some too
// long to fade), checking that what it renders is whole and of the version it took; the publisher
// frees what was acknowledged and checks that nothing freed was still in reach. Freed sources are
// poisoned, so a free a step too early shows in any build; ThreadSanitizer's run adds the order.
TEST_F (CrossfadingSwapTest, APublisherAndAFadingAudioThreadNeverMeetAFreedSource)
{
    constexpr std::uint64_t leastPublishes = 100000;
    constexpr int leastChanges = 20000;
    freedOnAudioThread = 0;
    {
        CrossfadingSwap<Source> swap;
        swap.install (make (1), 48, 40); // generations are the versions
        std::latch start (2);
        std::atomic<bool> publishing { true };
        std::atomic<int> changes { 0 };
        int readerFaults = 0, freedTooEarly = 0;

        std::thread audio (
            [&]
            {
                audioThreadId = std::this_thread::get_id();
                start.arrive_and_wait();
                std::vector<float> block (80);
                std::uint64_t lastTaken = 1;
                for (std::size_t n = 1; publishing.load (std::memory_order_relaxed); n = n % 64 + 7)
                {
                    const auto turn = swap.beginBlock (std::span<const float> (block.data(), n));
                    for (const auto* held : { turn.playing, turn.fading })
                        if (held != nullptr && !held->isWhole())
                            ++readerFaults;
                    if (turn.changed)
                    {
                        if (turn.playing == nullptr || turn.playing->generation <= lastTaken)
                            ++readerFaults;
                        lastTaken = turn.playing != nullptr ? turn.playing->generation : lastTaken;
                        changes.fetch_add (1, std::memory_order_relaxed);
                    }
                    swap.endBlock (std::span<float> (block.data(), n));
                    std::this_thread::yield();
                }
            });

        start.arrive_and_wait();
        const auto checkFreed = [&] (const Source& source)
        {
            if (!source.isWhole() || source.generation >= swap.getAcknowledged())
                ++freedTooEarly;
        };
        for (std::uint64_t g = 2; g <= leastPublishes || changes.load (std::memory_order_relaxed) < leastChanges; ++g)
        {
            if (auto overtaken = swap.publish (make (g)); overtaken != nullptr && !overtaken->isWhole())
                ++freedTooEarly;
            swap.freeAcknowledged (checkFreed);
            std::this_thread::yield();
        }
        publishing.store (false, std::memory_order_relaxed);
        audio.join();

        EXPECT_EQ (readerFaults, 0) << "the audio thread met a freed, half-made or older source";
        EXPECT_EQ (freedTooEarly, 0);
        EXPECT_EQ (freedOnAudioThread.load(), 0);
    }
    EXPECT_EQ (alive.load(), 0);
    audioThreadId = std::thread::id {};
}
} // namespace
