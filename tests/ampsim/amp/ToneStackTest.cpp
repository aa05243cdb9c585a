/*
 * Checks a tone stack at two levels: the analogue transfer function computed from the components,
 * and the digital filter that has to follow it. The first test compares the two curves, the second
 * covers control limits and filter memory, and the last runs a real sine to confirm that
 * magnitudeDb describes what processSample does.
 */
#include "nq/dsp/filters/ToneStack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using nq::dsp::filters::ToneStack;
using nq::dsp::filters::ToneStackComponents;

TEST (ToneStack, TweedAtNoonMatchesItsAnalogueAndDigitalCurve)
{
    const auto h = ToneStack::makeAnalog (ToneStackComponents::tweed(), 0.5, 0.5, 0.5);
    EXPECT_DOUBLE_EQ (h.b0, 0.0);
    EXPECT_DOUBLE_EQ (h.a0, 1.0);
    // With b0 at 0 nothing passes at 0 Hz, where the logarithm would be minus infinity; the result
    // stops at -120 dB instead.
    EXPECT_EQ (ToneStack::analogMagnitudeDb (h, 0.0), -120.0);

    ToneStack stack;
    // No setControls call follows, so the match with the analogue curve at 0.5 also shows that
    // prepare leaves the controls at noon.
    stack.prepare (44100.0, ToneStackComponents::tweed());
    struct Case
    {
        double hz, analogDb, digitalTolerance;
    };
    // NaN marks a frequency without a published figure, where only the digital curve is compared
    // with the analogue one.
    for (const auto& c : { Case { 50, -1.6, 0.01 }, Case { 400, -10.3, 0.01 }, Case { 1000, -11.8, 0.01 },
                           Case { 10000, -4.6, 0.1 }, Case { 20000, std::numeric_limits<double>::quiet_NaN(), 0.1 } })
    {
        const double analog = ToneStack::analogMagnitudeDb (h, c.hz);
        // The published figures are rounded to 0.1 dB (1 kHz is -11.75 dB).
        if (!std::isnan (c.analogDb))
        {
            EXPECT_NEAR (analog, c.analogDb, 0.06) << c.hz << " Hz";
        }
        EXPECT_NEAR (stack.magnitudeDb (c.hz), analog, c.digitalTolerance) << c.hz << " Hz";
    }
    for (double hz = 20.0; hz <= 1000.0; hz *= 1.25)
        EXPECT_NEAR (stack.magnitudeDb (hz), ToneStack::analogMagnitudeDb (h, hz), 0.01) << hz << " Hz";
}

TEST (ToneStack, ControlsClampAndKeepTheState)
{
    ToneStack stack;
    stack.prepare (48000.0, ToneStackComponents::british());
    // NaN needs its own handling, since it fails both comparisons of an ordinary clamp; here it
    // ends at 0.
    stack.setControls (-1.0f, 2.0f, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (stack.getBass(), 0.0);
    EXPECT_EQ (stack.getMiddle(), 1.0);
    EXPECT_EQ (stack.getTreble(), 0.0);

    // All controls at 0 still pass signal.
    stack.setControls (0.0f, 0.0f, 0.0f);
    EXPECT_GT (stack.magnitudeDb (1000.0), -60.0);

    // A control change keeps the filter's memory: the impulse tail goes on.
    ToneStack a, b;
    a.prepare (48000.0, ToneStackComponents::tweed());
    b.prepare (48000.0, ToneStackComponents::tweed());
    a.processSample (1.0f);
    b.processSample (1.0f);
    a.setControls (0.5f, 0.5f, 0.5f);
    // Had setControls cleared the memory, a would differ from b, which was left alone.
    EXPECT_EQ (a.processSample (0.0f), b.processSample (0.0f));
    EXPECT_NE (a.processSample (0.0f), 0.0f);
    a.reset();
    EXPECT_EQ (a.processSample (0.0f), 0.0f);
}

TEST (ToneStack, SineThroughTheFilterHasTheDigitalMagnitude)
{
    ToneStack stack;
    stack.prepare (48000.0, ToneStackComponents::boutique());
    stack.setControls (0.2f, 0.7f, 0.9f);
    const double hz = 700.0;
    double peak = 0.0;
    for (int i = 0; i < 48000; ++i)
    {
        const auto y = stack.processSample (static_cast<float> (std::sin (2.0 * M_PI * hz * i / 48000.0)));
        // The first half second is skipped so that the start-up transient does not count as the
        // peak. At 700 Hz, 480 samples hold exactly 7 cycles, so the sampled phases lie 0.75
        // degrees apart and the largest sample comes well within 0.02 dB of the true peak.
        if (i > 24000)
            peak = std::max (peak, static_cast<double> (std::abs (y)));
    }
    EXPECT_NEAR (20.0 * std::log10 (peak), stack.magnitudeDb (hz), 0.02);
}
