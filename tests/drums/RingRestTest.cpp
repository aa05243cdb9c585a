/*
 * Checks when a decayed sound may stop being rendered, and that stopping changes nothing audible.
 * The first two tests step the rest rules by hand; each call builds on the state the earlier ones
 * left, so their order matters. The third drives a StickResonance and finds its rest by looking
 * for samples that are exactly zero.
 */
#include "nq/drums/model/PartRest.h"
#include "nq/drums/model/RingRest.h"
#include "nq/drums/model/StickContact.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using namespace nq::drums;

TEST (RingRest, RestsOnlyOnceTheRingFellAHundredDecibelsWithNoForce)
{
    RingRest rest;
    EXPECT_FALSE (rest.mustRender (false)) << "a ring never struck rests";
    EXPECT_TRUE (rest.mustRender (true));
    EXPECT_FALSE (rest.settle (1.0f, true));
    EXPECT_FALSE (rest.settle (1e-9f, true)) << "force keeps it going";
    // The levels here act as powers: 100 dB under 1.0 is 1e-10. So 2e-10, about 97 dB under, keeps
    // ringing and 1e-10 rests.
    EXPECT_FALSE (rest.settle (2e-10f, false));
    EXPECT_TRUE (rest.mustRender (false));
    EXPECT_TRUE (rest.settle (1e-10f, false));
    EXPECT_FALSE (rest.mustRender (false));
    EXPECT_TRUE (rest.mustRender (true)) << "the next force wakes it";
    EXPECT_FALSE (rest.settle (std::nanf (""), false)) << "a broken ring is never taken for silent";
}

TEST (PartRest, RestsOnlyOnceThePartStayedAHundredDecibelsUnderThePieceForLongerThanItHolds)
{
    // Three chunks of 32 make 96 samples, still within the hold; the fourth makes 128 and may
    // rest.
    constexpr unsigned hold = 100;
    PartRest rest;
    EXPECT_FALSE (rest.settle (1.0f, 0.5f, true, 32, hold)) << "fed";
    // Here levels are peaks, so 100 dB is a factor of 1e-5, taken from the earlier 1.0 and not
    // from the current 0.1.
    EXPECT_FALSE (rest.settle (0.1f, 1.1e-5f, false, 32, hold)) << "under the piece's loudest, not 100 dB under";
    for (int chunk = 0; chunk < 3; ++chunk)
        EXPECT_FALSE (rest.settle (0.1f, 1e-5f, false, 32, hold)) << "quiet for " << 32 * (chunk + 1);
    EXPECT_FALSE (rest.settle (0.1f, 1e-5f, true, 32, hold)) << "input starts the count again";
    for (int chunk = 0; chunk < 3; ++chunk)
        EXPECT_FALSE (rest.settle (0.1f, 1e-5f, false, 32, hold));
    // NaN also restarts the count; otherwise the next quiet chunk would already rest.
    EXPECT_FALSE (rest.settle (0.1f, std::nanf (""), false, 32, hold)) << "a broken part is never taken for silent";
    for (int chunk = 0; chunk < 3; ++chunk)
        EXPECT_FALSE (rest.settle (0.1f, 0.0f, false, 32, hold));
    EXPECT_TRUE (rest.settle (0.1f, 0.0f, false, 32, hold)) << "quiet for 128 samples, longer than it holds";

    // A soft stroke after a loud one: its part rests by the soft stroke's peak.
    EXPECT_FALSE (rest.settle (1.0f, 0.5f, true, 32, hold));
    EXPECT_FALSE (rest.settle (0.5f, 0.1f, false, 32, hold));
    // New input at 1e-3 lowers the limit from 1e-5 to 1e-8, so four chunks at 0.9e-5 no longer
    // count as quiet.
    EXPECT_FALSE (rest.settle (1e-3f, 1e-3f, true, 32, hold));
    EXPECT_FALSE (rest.settle (1e-3f, 0.9e-5f, false, 32, hold));
    for (int chunk = 0; chunk < 3; ++chunk)
        EXPECT_FALSE (rest.settle (1e-3f, 0.9e-5f, false, 32, hold))
            << "100 dB under the loud stroke, not under the soft one";
    for (int chunk = 0; chunk < 3; ++chunk)
        EXPECT_FALSE (rest.settle (1e-3f, 1e-8f, false, 32, hold));
    EXPECT_TRUE (rest.settle (1e-3f, 1e-8f, false, 32, hold)) << "100 dB under the soft stroke";
}

std::vector<float> ring (StickResonance& resonance, int blocks, bool struck)
{
    std::vector<float> out, force (32, 0.0f), chunk (32);
    for (int b = 0; b < blocks; ++b)
    {
        // Only the first sample of the first block carries the stroke.
        force[0] = struck && b == 0 ? 1.0f : 0.0f;
        resonance.processBlock (force.data(), chunk.data(), 32);
        out.insert (out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

TEST (RingRest, AStickRingRestsBetweenStrokesAndAnswersTheNextAsAFreshOne)
{
    StickResonance fresh, rested;
    for (auto* r : { &fresh, &rested })
    {
        r->prepare (48000.0);
        r->setStick (Stick::woodTip);
    }
    const auto first = ring (rested, 3000, true); // two seconds
    const float loudest =
        *std::max_element (first.begin(), first.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
    ASSERT_GT (std::abs (loudest), 0.0f);
    EXPECT_TRUE (std::all_of (first.end() - 32 * 100, first.end(), [] (float x) { return x == 0.0f; }))
        << "resting by the end";
    // Finds each step from sound to exact zero; the last sample before it must lie 80 dB under the
    // peak.
    for (std::size_t i = 32; i < first.size(); ++i)
        if (first[i] == 0.0f && first[i - 1] != 0.0f)
        {
            EXPECT_LT (std::abs (first[i - 1]), std::abs (loudest) * 1e-4f)
                << "the ring stopped while audible at " << i;
        }

    const auto again = ring (rested, 200, true), expected = ring (fresh, 200, true);
    // Equality is exact, so any state left over from the first stroke would show.
    EXPECT_EQ (again, expected);
}
} // namespace
