/*
 * Checks the tuner's display by feeding sine waves through the real processor and calling the
 * view's timer callback by hand. Audio goes into the tuner first, timerCallback then fetches the
 * reading, and the shown note, cents and status line are read from the view. Calling the callback
 * directly makes each smoothing step countable, with no waiting for a timer.
 */
#include "EffectTesting.h"

#include "nq/plugins/effects/tools/TunerView.h"

#include <gtest/gtest.h>

using namespace nq::test::effects;
using nq::plugins::TunerProcessor;
using nq::plugins::TunerView;

namespace
{
constexpr double rate = 48000.0;

/** Plays a steady sine into the tuner long enough for a fresh estimate. */
void play (TunerProcessor& tuner, double hz)
{
    // 24000 samples are half a second at 48 kHz.
    auto audio = sine (2, 24000, hz, rate, 0.5f);
    runInBlocks (tuner, audio, 512);
}

// Distance in cents to the nearest semitone: 445 Hz against 440 Hz gives 12 * log2 (445 / 440) =
// 0.196 semitones, thus about +19.6 cents.
double centsOf (double hz, double reference)
{
    const auto m = 69.0 + 12.0 * std::log2 (hz / reference);
    return 100.0 * (m - std::round (m));
}
}

TEST (TunerView, ShowsADashAndAskForANoteUntilAReadingComes)
{
    TunerProcessor tuner;
    prepare (tuner, rate, 512);
    TunerView view (tuner);
    view.timerCallback();
    EXPECT_FALSE (view.hasReading());
    EXPECT_EQ (view.getStatusLine(), "Play a single note");

    // Painting works at any size, also with no room at all.
    for (const auto& size : { juce::Point { 400, 170 }, juce::Point { 30, 20 }, juce::Point { 0, 0 } })
    {
        view.setSize (size.x, size.y);
        // An image needs at least one pixel each way, even when the view itself is 0 x 0.
        juce::Image image (juce::Image::ARGB, juce::jmax (1, size.x), juce::jmax (1, size.y), true);
        juce::Graphics g (image);
        view.paint (g);
    }
}

TEST (TunerView, TheNeedleApproachesByAThirdWithinANoteAndJumpsToANewOne)
{
    TunerProcessor tuner;
    prepare (tuner, rate, 512);
    TunerView view (tuner);

    play (tuner, 440.0);
    view.timerCallback();
    ASSERT_TRUE (view.hasReading());
    EXPECT_EQ (view.getShownNote(), "A3");
    const auto first = view.getShownCents();
    EXPECT_NEAR (first, 0.0f, 0.5f);

    play (tuner, 445.0);
    // Read before the callback because the view moves only part of the way towards it: 35 % on the
    // first call, and after two calls 0.65 * 0.65 = 42 % of the distance is left.
    const auto target = tuner.getReading().cents;
    EXPECT_NEAR (target, centsOf (445.0, 440.0), 0.5);
    view.timerCallback();
    EXPECT_NEAR (view.getShownCents(), first + (target - first) * 0.35f, 1.0e-4f);
    view.timerCallback();
    EXPECT_NEAR (view.getShownCents(), first + (target - first) * (1.0f - 0.65f * 0.65f), 1.0e-4f);

    play (tuner, 493.88); // B above the A of 440 Hz
    view.timerCallback();
    EXPECT_EQ (view.getShownNote(), "B3");
    EXPECT_NEAR (view.getShownCents(), tuner.getReading().cents, 1.0e-6f);

    // Silence is no reading: the note is kept in memory, the line asks for a note again.
    auto silence = juce::AudioBuffer<float> (2, 24000);
    silence.clear();
    runInBlocks (tuner, silence, 512);
    view.timerCallback();
    EXPECT_FALSE (view.hasReading());
    EXPECT_EQ (view.getShownNote(), "B3");
    EXPECT_EQ (view.getStatusLine(), "Play a single note");
}

TEST (TunerView, TheLineReadsSignedWholeCentsAndTheFrequency)
{
    TunerProcessor tuner;
    // 1200 * log2 (441 / 440.5) is about 1.96 cents, which rounds to the +2 expected below.
    setPlain (tuner, "reference", 440.5f);
    prepare (tuner, rate, 512);
    TunerView view (tuner);

    play (tuner, 441.0);
    view.timerCallback();
    const auto reading = tuner.getReading();
    ASSERT_TRUE (reading.valid);
    EXPECT_NEAR (reading.frequency, 441.0f, 0.05f);
    EXPECT_EQ (view.getStatusLine(), "+2 ct   " + juce::String (reading.frequency, 1) + " Hz");

    setPlain (tuner, "reference", 442.0f);
    play (tuner, 441.0);
    view.timerCallback(); // same note: smoothed from +2 towards about -4
    // The new target is about -3.9 cents, so one step gives 1.96 - 0.35 * 5.88 = -0.1. That rounds
    // to 0 and prints without a sign, which is why the last check accepts a leading "0".
    const auto shown = view.getShownCents();
    ASSERT_LT (shown, 0.0f);
    EXPECT_EQ (view.getStatusLine(), juce::String (static_cast<int> (std::nearbyint (shown))) + " ct   " +
                                         juce::String (reading.frequency, 1) + " Hz");
    EXPECT_TRUE (view.getStatusLine().startsWith ("-") || view.getStatusLine().startsWith ("0"));
}

TEST (TunerView, GreenWithinThreeCents)
{
    EXPECT_TRUE (TunerView::inTune (3.0f));
    EXPECT_TRUE (TunerView::inTune (-3.0f));
    EXPECT_FALSE (TunerView::inTune (3.01f));
    EXPECT_FALSE (TunerView::inTune (-3.01f));
}

TEST (TunerView, ThePanelShowsTheViewAboveTheSettings)
{
    TunerProcessor tuner;
    const auto panel = tuner.describePanel();
    ASSERT_EQ (panel.sections.size(), 2u);
    EXPECT_EQ (panel.sections[0].title, "Tuner");
    EXPECT_EQ (panel.sections[0].customViewHeight, 170);
    ASSERT_TRUE (panel.sections[0].customView != nullptr);
    // customView is a factory: calling it builds the component, which the caller then owns.
    auto view = panel.sections[0].customView();
    EXPECT_NE (dynamic_cast<TunerView*> (view.get()), nullptr);
}
