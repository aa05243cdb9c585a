/*
 * Tests the tuner's display from note naming to painted pixels. Readings are mostly handed
 * straight to applyReading, which reports whether the view needs repainting, and the painted image
 * is then probed at single pixels. The last test goes the whole way instead, from samples pushed
 * into the Tuner through the timer callback to the shown note.
 */
#include "nq/ampsim/editor/TunerView.h"

#include "nq/plugins/ui/Theme.h"

#include "nq/test/Snapshots.h"

#include <gtest/gtest.h>

namespace tunerviewtest
{
using nq::ampsim::Tuner;
using nq::ampsim::TunerView;
using nq::dsp::analysis::Pitch;
namespace theme = nq::plugins::ui::theme;

// Three steps per channel allow for rounding and blending in the renderer. Alpha is not compared.
bool sameColour (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) <= 3 && std::abs (a.getGreen() - b.getGreen()) <= 3 &&
           std::abs (a.getBlue() - b.getBlue()) <= 3;
}

// Paints into a cleared image of the view's size, so no window is needed.
juce::Image paintView (TunerView& view)
{
    juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    juce::Graphics g (image);
    view.paintEntireComponent (g, false);
    return image;
}

// The frequency is 440 whatever the note, since the checks using this depend on note and cents
// alone.
Pitch reading (int note, float cents) { return { 440.0f, note, cents }; }

TEST (TunerView, NamesNotesWithSharpsAndOctaves)
{
    struct Case
    {
        int note;
        const char* name;
    };
    // The octave is the note divided by 12, rounded down, minus 2: 60 gives 5 - 2 = 3. Note -1
    // shows why it must round down: -1 - 2 = -3 with B, where truncation towards zero would give
    // octave -2.
    for (const auto& c : { Case { 60, "C3" }, Case { 69, "A3" }, Case { 61, "C#3" }, Case { 23, "B-1" },
                           Case { 127, "G8" }, Case { -1, "B-3" } })
        EXPECT_EQ (TunerView::noteName (c.note), c.name) << c.note;
}

TEST (TunerView, RepaintsOnlyForMoreThanHalfACentOrANewNote)
{
    // Declared first so that JUCE's GUI side is up before the view is built and outlives it.
    juce::ScopedJuceInitialiser_GUI gui;
    Tuner tuner;
    TunerView view (tuner);
    struct Step
    {
        std::optional<Pitch> reading;
        bool repaints;
    };
    // A reading is compared with the last one that caused a repaint, not with the last one passed
    // in. After 3.0 the 3.5 is ignored, and 2.6 is then 0.4 away from 3.0, not 0.9 from 3.5. Slow
    // drift thus still repaints once it adds up.
    const Step steps[] = { { reading (64, 3.0f), true }, { reading (64, 3.5f), false }, { reading (64, 2.6f), false },
                           { reading (64, 3.6f), true }, { reading (65, 3.6f), true },  { std::nullopt, true },
                           { std::nullopt, false } };
    int i = 0;
    for (const auto& step : steps)
        EXPECT_EQ (view.applyReading (step.reading), step.repaints) << "step " << i++;
}

TEST (TunerView, TheNeedleIsGreenInTuneThenYellowThenOrange)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Tuner tuner;
    TunerView view (tuner);
    view.setSize (150, 40);

    // Meter 94 wide from x 52, centre 99, half a swing 45.
    struct Case
    {
        float cents;
        int needleX;
        juce::Colour colour;
    };
    // The needle stands at 99 + 45 x cents / 50, cut to a whole pixel: -15 gives 85.5, so 85.
    // Beyond 50 cents it stops at the end, so 80 gives 144. The colour goes by the distance from
    // 0, and 5 and 15 already belong to the next colour.
    for (const auto& c : { Case { 4.9f, 103, theme::meterLow }, Case { 5.0f, 103, theme::meterMid },
                           Case { -15.0f, 85, theme::meterHigh }, Case { 80.0f, 144, theme::meterHigh } })
    {
        view.applyReading (std::nullopt); // 4.9 to 5 is within half a cent of each other
        view.applyReading (reading (57, c.cents));
        const auto image = paintView (view);
        EXPECT_TRUE (sameColour (image.getPixelAt (c.needleX, 20), c.colour)) << c.cents;
    }
    nq::test::saveSnapshot (paintView (view), "TunerView");

    view.applyReading (std::nullopt);
    const auto silent = paintView (view);
    EXPECT_TRUE (sameColour (silent.getPixelAt (99, 20), theme::textSecondary)) << "the centre line, no needle";
    // The needle for 80 cents stood at this pixel, so the meter's background here shows that it is
    // gone.
    EXPECT_TRUE (sameColour (silent.getPixelAt (144, 20), theme::backgroundInput));

    // At width 150 the meter ends 4 pixels before the right edge. At 55 nothing is left for it
    // after x 52, so its width must stop at 0 and not go negative.
    view.setSize (55, 40);
    EXPECT_TRUE (sameColour (paintView (view).getPixelAt (52, 20), theme::textSecondary)) << "an empty meter at x 52";
}

TEST (TunerView, ShowsTheInputsNote)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Tuner tuner;
    tuner.prepare (48000.0);
    TunerView view (tuner);
    std::vector<float> tone (12000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 277.18f * static_cast<float> (i) / 48000.0f);
    tuner.push (tone.data(), static_cast<int> (tone.size()));
    // Called by hand because no message loop runs here to fire the timer.
    view.timerCallback();
    // Ends the test when there is no reading, since the next line dereferences it.
    ASSERT_TRUE (view.getShown().has_value());
    EXPECT_EQ (TunerView::noteName (view.getShown()->note), "C#3");
}
} // namespace tunerviewtest
