#include "PianoTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace nq::piano;
using namespace nq::piano::test;

// The release knock's delay no longer fits the standard pulse rings at these rates.
TEST (PianoBoard, VeryHighRatesRenderFinitely)
{
    for (const double rate : { 352800.0, 384000.0 })
    {
        auto engine = preparedEngine (rate);
        engine->setActionNoise (4.0f);
        engine->noteOn (40, 1.0f);
        engine->noteOff (40, 1.0f); // short note: the release knock follows
        const auto out = renderMono (*engine, (std::size_t) (0.1 * rate));
        EXPECT_TRUE (allFinite (out)) << rate;
        EXPECT_GT (peakOf (out), 0.0f) << rate;
    }
}
