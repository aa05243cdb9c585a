#include "nq/drums/room/RoomConvolver.h"
#include "nq/drums/room/RoomStage.h"

#include "nq/test/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>

namespace
{
using namespace nq::drums;

std::vector<float> noise (std::size_t n, unsigned seed, std::size_t silentStart)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<float> out (n, 0.0f);
    for (std::size_t i = silentStart; i < n; ++i)
        out[i] = uniform (random) * std::exp (-static_cast<float> (i) / 9000.0f);
    return out;
}

/** Direct convolution of a sparse input, where only the listed stretches are non-zero. */
std::vector<float> direct (const std::vector<float>& input, const std::vector<float>& response)
{
    std::vector<double> out (input.size(), 0.0);
    for (std::size_t i = 0; i < input.size(); ++i)
        if (input[i] != 0.0f)
            for (std::size_t k = 0; k < response.size() && i + k < out.size(); ++k)
                out[i + k] += static_cast<double> (input[i]) * response[k];
    return { out.begin(), out.end() };
}

void expectDirectConvolution (const StereoImpulse& a, const StereoImpulse& b, std::size_t frames)
{
    std::vector<float> feedA (frames, 0.0f), feedB (frames, 0.0f);
    for (std::size_t i = 0; i < 150; ++i)
    {
        feedA[3000 + i] = std::sin (0.1f * static_cast<float> (i));
        feedB[20 + i] = std::cos (0.07f * static_cast<float> (i));
    }
    feedA[0] = 1.0f;
    feedA[33001] = -0.5f;
    feedB[9000] = 0.75f;

    RoomConvolver convolver (a, b);
    std::array<std::vector<float>, 4> out;
    for (auto& o : out)
        o.assign (frames, 0.0f);
    // Chunks of every size, as the kit cuts blocks at MIDI events.
    std::mt19937 random (7);
    for (std::size_t done = 0; done < frames;)
    {
        const auto n = std::min<std::size_t> (frames - done, 1 + random() % 300);
        convolver.process (feedA.data() + done, feedB.data() + done,
                           { out[0].data() + done, out[1].data() + done, out[2].data() + done, out[3].data() + done },
                           static_cast<int> (n));
        done += n;
    }
    const std::array<std::vector<float>, 4> expected { direct (feedA, a.left), direct (feedA, a.right),
                                                       direct (feedB, b.left), direct (feedB, b.right) };
    for (std::size_t c = 0; c < 4; ++c)
    {
        double worst = 0.0;
        std::size_t at = 0;
        for (std::size_t i = 0; i < frames; ++i)
            if (const double e = std::abs (out[c][i] - expected[c][i]); e > worst)
                worst = e, at = i;
        EXPECT_LT (worst, 2e-5) << "output " << c << " at " << at;
    }

    // A reset forgets the inputs: silence in, silence out.
    convolver.reset();
    std::vector<float> silence (512, 0.0f);
    convolver.process (silence.data(), silence.data(), { out[0].data(), out[1].data(), out[2].data(), out[3].data() },
                       512);
    for (const auto& o : out)
        for (std::size_t i = 0; i < 512; ++i)
            ASSERT_EQ (o[i], 0.0f);
}

TEST (RoomConvolver, MatchesDirectConvolutionAcrossEveryPartitionSize)
{
    // Long enough for the largest partitions of a short room and of a long one (which takes
    // larger partitions); the first taps used on one output, silent on another.
    for (const std::size_t length : { 41000u, 100000u })
    {
        SCOPED_TRACE (length);
        const StereoImpulse a { noise (length, 1, 0), noise (length - 3000, 2, 70) };
        const StereoImpulse b { noise (length - 100, 3, 5), noise (500, 4, 0) };
        RoomConvolver convolver (a, b);
        EXPECT_EQ (convolver.responseLength(), static_cast<int> (length));
        expectDirectConvolution (a, b, length + 6000);
    }
}

TEST (RoomConvolver, ResponsesStartingLateSkipTheSmallPartitions)
{
    for (const std::size_t silent : { 128u, 700u, 1500u, 9000u })
    {
        SCOPED_TRACE (silent);
        const StereoImpulse a { noise (20000, 5, silent), noise (18000, 6, silent + 31) };
        const StereoImpulse b { noise (21000, 7, silent + 2), noise (20000, 8, silent) };
        expectDirectConvolution (a, b, 36000);
    }
}

TEST (RoomConvolver, RestsThroughLongSilenceAndAnswersTheNextStrokeAlike)
{
    // A stroke, silence far longer than the response (the convolver rests), then two more strokes
    // in one feed and one in the other, which must sound as if it had never rested.
    const StereoImpulse a { noise (12000, 9, 0), noise (11000, 10, 40) };
    const StereoImpulse b { noise (9000, 11, 3), noise (12000, 12, 0) };
    const std::size_t frames = 90000;
    std::vector<float> feedA (frames, 0.0f), feedB (frames, 0.0f);
    feedA[10] = 1.0f;
    feedA[60001] = 0.8f;
    feedA[60500] = -0.3f;
    feedB[61234] = 0.6f;
    RoomConvolver convolver (a, b);
    std::array<std::vector<float>, 4> out;
    for (auto& o : out)
        o.assign (frames, 1.0f);
    for (std::size_t done = 0; done < frames; done += 256)
        convolver.process (feedA.data() + done, feedB.data() + done,
                           { out[0].data() + done, out[1].data() + done, out[2].data() + done, out[3].data() + done },
                           static_cast<int> (std::min<std::size_t> (256, frames - done)));
    const std::array<std::vector<float>, 4> expected { direct (feedA, a.left), direct (feedA, a.right),
                                                       direct (feedB, b.left), direct (feedB, b.right) };
    for (std::size_t c = 0; c < 4; ++c)
    {
        double worst = 0.0;
        for (std::size_t i = 0; i < frames; ++i)
            worst = std::max (worst, static_cast<double> (std::abs (out[c][i] - expected[c][i])));
        EXPECT_LT (worst, 2e-5) << "output " << c;
        for (std::size_t i = 30000; i < 60000; ++i)
            ASSERT_EQ (out[c][i], 0.0f) << "output " << c << " at " << i;
    }
}

TEST (RoomStage, NewResponsesArriveWithoutAllocationAndFadeIn)
{
    RoomStage stage;
    constexpr int block = 1024; // past the first reflections, inside the 2400-sample fade
    stage.prepare (48000.0, block);
    std::vector<float> feed (block, 0.0f);
    std::array<std::vector<float>, 4> outputs; // overheads left and right, room left and right
    feed[0] = 1.0f;
    const RoomStage::Mix mix { 1.0f, 0.0f, 4.0f };
    auto run = [&]
    {
        for (auto& o : outputs)
            o.assign (block, 0.0f);
        nq::test::AllocationCounter counter;
        stage.process (feed.data(), feed.data(), outputs[0].data(), outputs[1].data(), outputs[2].data(),
                       outputs[3].data(), block, mix);
        EXPECT_EQ (counter.count(), 0u);
        double energy = 0.0;
        for (const auto& o : outputs)
            for (float x : o)
                energy += x * x;
        return energy;
    };
    EXPECT_EQ (run(), 0.0) << "no room before a response arrived";
    EXPECT_EQ (stage.currentResponseSize(), 0);

    stage.updateResponses (RoomShape(), MicSetup());
    // The responses are built on another thread: they arrive with some later block.
    double fadingIn = 0.0;
    for (int wait = 0; wait < 1000000 && stage.currentResponseSize() == 0; ++wait)
    {
        fadingIn = run();
        std::this_thread::yield();
    }
    EXPECT_GT (stage.currentResponseSize(), 1);
    for (int b = 0; b < 3; ++b)
        run();
    stage.reset();
    const double faded = run();
    EXPECT_GT (faded, 0.0);
    EXPECT_LT (fadingIn, 0.5 * faded) << "the first response fades in from silence";

    // A second response replaces the first with a fade; the first is freed on the message thread.
    MicSetup moved;
    moved.roomDistance = 7.0;
    stage.updateResponses (RoomShape(), moved);
    for (int b = 0; b < 4; ++b)
        EXPECT_TRUE (std::isfinite (run()));
    stage.updateResponses (RoomShape(), moved);
    EXPECT_EQ (stage.rebuildCount(), 2);
}
} // namespace
