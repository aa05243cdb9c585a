/*
 * Tests the graphic equaliser in its sizes of 10 and 30 bands, first the processor and then its
 * view. The processor tests check names, labels, the sound of a boosted band and the Flat button.
 * The view tests call the mouse methods directly and read the result back from the processor's
 * parameters, which are the state both share. Bands are counted from 0 in function arguments but
 * from 1 in parameter ids, so index 5 belongs to "band6".
 */
#include "EffectTesting.h"

#include "nq/plugins/effects/filters/GraphicEqProcessor.h"
#include "nq/plugins/effects/filters/GraphicEqView.h"
#include "nq/plugins/i18n/FoundationTranslations.h"
#include "nq/plugins/i18n/Translator.h"

#include <gtest/gtest.h>

using namespace nq::test::effects;
using nq::plugins::GraphicEqProcessor;
using nq::plugins::GraphicEqView;

namespace
{

// The mouse-down position equals the current one even for drags, so the view has to work from the
// pointer's position and not from a distance dragged.
juce::MouseEvent mouseAt (juce::Component& component, float x, float y, int clicks = 1)
{
    return { juce::Desktop::getInstance().getMainMouseSource(),
             { x, y },
             juce::ModifierKeys::leftButtonModifier,
             juce::MouseInputSource::defaultPressure,
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             &component,
             &component,
             juce::Time::getCurrentTime(),
             { x, y },
             juce::Time::getCurrentTime(),
             clicks,
             false };
}

} // namespace

TEST (GraphicEqProcessor, SizesNamesAndLabels)
{
    EXPECT_EQ (GraphicEqProcessor::info (10).name, "NQ Graphic EQ 10");
    EXPECT_EQ (GraphicEqProcessor::info (30).uniqueId, 0x4E51000E);
    // A size that is not offered, such as 7, falls back to 30 bands.
    EXPECT_EQ (GraphicEqProcessor::info (7).name, "NQ Graphic EQ 30");

    struct Case
    {
        std::size_t bands, index;
        const char* label;
    };
    // In the labels the k takes the place of the decimal point: 1k25 is 1.25 kHz.
    const Case cases[] = { { 10, 0, "31" },   { 10, 5, "1k" },    { 10, 9, "16k" },  { 30, 17, "1k25" },
                           { 30, 18, "1k6" }, { 30, 21, "3k15" }, { 30, 24, "6k3" }, { 30, 27, "12k5" },
                           { 30, 29, "20k" }, { 30, 0, "25" } };
    for (const auto& c : cases)
        EXPECT_EQ (GraphicEqProcessor::bandLabel (c.bands, c.index), c.label) << c.bands << " " << c.index;

    EXPECT_EQ (GraphicEqProcessor::bandParameterId (0), "band1");
    EXPECT_EQ (GraphicEqProcessor::bandParameterId (29), "band30");

    // The language is global, so it is switched to German just for the constructor and then set
    // back for later tests. The names checked below were therefore fixed when the object was
    // built.
    nq::plugins::i18n::Translator::apply (nq::plugins::i18n::Language::German,
                                          nq::plugins::i18n::foundationTranslations());
    GraphicEqProcessor thirty (30);
    nq::plugins::i18n::Translator::apply (nq::plugins::i18n::Language::English, {});
    EXPECT_EQ (parameterOf (thirty, "band18").getName (100), "1k25 Hz");
    EXPECT_EQ (parameterOf (thirty, "output").getName (100), "Ausgang");

    auto& output = parameterOf (thirty, "output");
    EXPECT_EQ (output.getNormalisableRange().start, -24.0f);
    EXPECT_EQ (output.getNormalisableRange().end, 12.0f);
}

TEST (GraphicEqProcessor, BandsShapeTheSoundAndOutputSilencesAtItsFloor)
{
    GraphicEqProcessor eq (10);
    // "band6" is index 5, the 1 kHz band, and so matches the sine below.
    setPlain (eq, "band6", 12.0f);
    prepare (eq, 48000.0, 512);

    auto audio = sine (2, 9600, 1000.0, 48000.0, 0.1f);
    runInBlocks (eq, audio, 512);
    // Measures the second half only, after the filters have settled. +12 dB turns 0.1 into about
    // 0.398.
    EXPECT_NEAR (audio.getMagnitude (0, 4800, 4800), 0.1f * std::pow (10.0f, 12.0f / 20.0f), 0.03f);

    setPlain (eq, "output", -24.0f);
    auto quiet = sine (2, 9600, 1000.0, 48000.0, 0.1f);
    runInBlocks (eq, quiet, 512);
    // The lowest output setting is an ordinary gain: +12 - 24 = -12 dB, a peak of about 0.025.
    // Complete silence would miss the tolerance of 0.01.
    EXPECT_NEAR (quiet.getMagnitude (0, 4800, 4800), 0.1f * std::pow (10.0f, -12.0f / 20.0f), 0.01f);
}

TEST (GraphicEqProcessor, FlatResetsTheBandsButNotTheOutput)
{
    GraphicEqProcessor eq (30);
    // Spreads the bands over -3 to +3 dB in a repeating pattern of seven, so a reset that misses
    // some bands shows up.
    for (int i = 1; i <= 30; ++i)
        setPlain (eq, "band" + juce::String (i), static_cast<float> (i % 7) - 3.0f);
    setPlain (eq, "output", -5.0f);

    const auto panel = eq.describePanel();
    // Must hold before the two sections are indexed below.
    ASSERT_EQ (panel.sections.size(), 2u);
    EXPECT_EQ (panel.sections[0].coveredParameterIds.size(), 30);
    const auto& flat = panel.sections[1].controls.at (1);
    EXPECT_EQ (flat.kind, nq::plugins::ui::Control::button);
    EXPECT_EQ (flat.text, "Flat");
    // Runs the button's callback directly; no panel component has to be built.
    flat.onClick();

    for (int i = 1; i <= 30; ++i)
        EXPECT_EQ (plain (eq, "band" + juce::String (i)), 0.0f);
    EXPECT_FLOAT_EQ (plain (eq, "output"), -5.0f);
}

TEST (GraphicEqView, PressesAndSweepsSetTheBandUnderThePointer)
{
    GraphicEqProcessor eq (10);
    GraphicEqView view (eq);
    view.setBounds (0, 0, 328, 228); // fader area: x 28..328 (30 px per band), y 6..206

    EXPECT_EQ (view.faderArea(), juce::Rectangle<float> (28.0f, 6.0f, 300.0f, 200.0f));
    // 24 dB are spread evenly over 200 px, so y 56 is +6 dB, y 106 is 0 dB and y 156 is -6 dB.
    EXPECT_FLOAT_EQ (view.yFor (12.0f), 6.0f);
    EXPECT_FLOAT_EQ (view.yFor (-12.0f), 206.0f);

    struct Press
    {
        float x, y;
        const char* id;
        float dB;
    };
    // Points outside the area are clamped to the nearest band and level. For the last entry, (100
    // - 28) / 30 = 2.4 gives index 2, "band3", and 12 - 24 * (156 - 6) / 200 = -6 dB.
    const Press presses[] = {
        { 30.0f, 0.0f, "band1", 12.0f }, // above the faders
        { 320.0f, 227.0f, "band10", -12.0f }, // below them
        { 2.0f, 106.0f, "band1", 0.0f }, // left of the first fader
        { 500.0f, 56.0f, "band10", 6.0f }, // right of the last
        { 100.0f, 156.0f, "band3", -6.0f },
    };
    for (const auto& p : presses)
    {
        view.mouseDown (mouseAt (view, p.x, p.y));
        view.mouseUp (mouseAt (view, p.x, p.y));
        EXPECT_NEAR (plain (eq, p.id), p.dB, 0.05f) << p.x << " " << p.y;
    }

    // A sweep sets only the bands the pointer visits, each to the pointer's height there.
    view.mouseDown (mouseAt (view, 40.0f, 56.0f));
    // The pointer jumps from band 1 to x 130, where (130 - 28) / 30 = 3.4 is "band4". The bands in
    // between are not filled in, so band 3 keeps the -6 dB from the table.
    view.mouseDrag (mouseAt (view, 130.0f, 106.0f));
    view.mouseDrag (mouseAt (view, 160.0f, 156.0f));
    view.mouseUp (mouseAt (view, 160.0f, 156.0f));
    EXPECT_NEAR (plain (eq, "band1"), 6.0f, 0.05f);
    EXPECT_NEAR (plain (eq, "band4"), 0.0f, 0.05f);
    EXPECT_NEAR (plain (eq, "band5"), -6.0f, 0.05f);
    EXPECT_NEAR (plain (eq, "band3"), -6.0f, 0.05f); // skipped, kept
    EXPECT_NEAR (view.getBandGainDb (0), 6.0f, 0.05f);

    // A double click puts the band under the pointer back to 0 dB, whatever the height of the
    // click.
    view.mouseDoubleClick (mouseAt (view, 40.0f, 56.0f, 2));
    EXPECT_EQ (plain (eq, "band1"), 0.0f);

    setPlain (eq, "band7", 4.5f);
    // A change made outside the view must show up here without a mouse event.
    EXPECT_NEAR (view.getBandGainDb (6), 4.5f, 1.0e-4f);

    juce::Image image (juce::Image::ARGB, 328, 228, true);
    juce::Graphics g (image);
    view.paint (g);
}

TEST (GraphicEqView, AViewWithoutAFaderAreaChangesNothing)
{
    GraphicEqProcessor eq (30);
    setPlain (eq, "band2", 3.0f);
    GraphicEqView view (eq);

    // The margins take 28 px in each direction: 328 leaves 300 and 228 leaves 200. Size 28
    // therefore leaves an area of exactly zero, and the smaller sizes leave less than nothing.
    for (const auto size : { 0, 20, 28 })
    {
        view.setBounds (0, 0, size, size);
        view.mouseDown (mouseAt (view, 10.0f, 10.0f));
        view.mouseDrag (mouseAt (view, 15.0f, 2.0f));
        view.mouseUp (mouseAt (view, 15.0f, 2.0f));
        view.mouseDoubleClick (mouseAt (view, 10.0f, 10.0f, 2));
        // Dividing by an empty width or height could give infinity or NaN, so each parameter is
        // checked for a finite value as well as for being unchanged.
        for (auto* parameter : rangedParameters (eq))
            EXPECT_TRUE (std::isfinite (parameter->getValue()));
        EXPECT_FLOAT_EQ (plain (eq, "band2"), 3.0f) << size;
        EXPECT_EQ (plain (eq, "band1"), 0.0f) << size;
    }
}
