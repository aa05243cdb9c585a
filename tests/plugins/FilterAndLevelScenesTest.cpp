/*
 * Checks the filter scene and the level-history scene of the plug-in UI. Plain functions behind
 * the drawing are compared with worked numbers, while whole scenes are built on SceneHost's
 * parameter tree, then painted, ticked and dragged. A drag test reads the normalised parameter
 * first, sends mouseDown, mouseDrag and mouseUp built by pressAt, and compares the difference, so
 * the result does not depend on the start value as long as the drag stays inside the range.
 */
#include "Painting.h"

#include "nq/plugins/InternalPlugin.h"
#include "nq/plugins/ui/FilterScene.h"
#include "nq/plugins/ui/LevelHistoryScene.h"
#include "nq/plugins/ui/Theme.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace nq::plugins::ui;
using nq::test::paintInto;

namespace
{
// Exists for its parameter tree: the scenes look parameters up by id in it, and the audio
// callbacks stay empty because no sound is processed here.
class SceneHost : public nq::plugins::InternalPlugin
{
public:
    SceneHost() : InternalPlugin ({ "SceneHost", "Test", 1, false, false, 1, false }, layout()) {}

    // Static because it runs as an argument of the base constructor, before the SceneHost object
    // exists.
    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout params;
        params.add (std::make_unique<juce::AudioParameterChoice> (
            juce::ParameterID { "type", 1 }, "Type", juce::StringArray { "Low-pass", "Band-pass", "High-pass" }, 0));
        // The skew of 0.3 gives low frequencies more of the travel: 1000 Hz sits at ((1000 - 20) /
        // 19980)^0.3, about 0.40, so a drag of +0.1 is not clipped.
        params.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "cutoff", 1 }, "Cutoff", juce::NormalisableRange<float> (20.0f, 20000.0f, 0.0f, 0.3f),
            1000.0f));
        params.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "resonance", 1 }, "Resonance",
                                                                 juce::NormalisableRange<float> (0.0f, 100.0f), 20.0f));
        params.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "lfodepth", 1 }, "Depth",
                                                                 juce::NormalisableRange<float> (-4.0f, 4.0f), 2.0f));
        params.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "threshold", 1 }, "Threshold", juce::NormalisableRange<float> (-60.0f, 0.0f), -20.0f));
        params.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "amount", 1 }, "Amount",
                                                                 juce::NormalisableRange<float> (0.0f, 100.0f), 50.0f));
        return params;
    }

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
};

// Builds an event for a direct call to a component's mouse methods. `at` is the pointer now and
// `down` is where the button went down, so a drag passes two different points and a press passes
// the same one twice.
juce::MouseEvent pressAt (juce::Component& c, juce::Point<float> at, juce::Point<float> down)
{
    const auto t = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             at,
             {},
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             &c,
             &c,
             t,
             down,
             t,
             1,
             false };
}

} // namespace

TEST (FilterScene, ResonanceTypeAndCutoffNumbers)
{
    // The curve is 0.5 + 11.5 * (r / 100)^2: 50 gives 0.5 + 11.5 * 0.25 = 3.375. Negative input is
    // clamped before squaring, since -5 would otherwise give about 0.53.
    EXPECT_FLOAT_EQ (nq::plugins::ui::qFor (0.0f), 0.5f);
    EXPECT_FLOAT_EQ (nq::plugins::ui::qFor (100.0f), 12.0f);
    EXPECT_FLOAT_EQ (nq::plugins::ui::qFor (-5.0f), 0.5f);
    EXPECT_FLOAT_EQ (nq::plugins::ui::qFor (50.0f), 0.5f + 11.5f * 0.25f);

    // at the cutoff the low- and high-pass peak at 20 log10 Q (+21.6 dB for Q 12); the band-pass at 0 dB
    EXPECT_NEAR (*nq::plugins::ui::responseDb (0, 1000.0f, 1000.0f, 12.0f), 21.58f, 0.01f);
    EXPECT_NEAR (*nq::plugins::ui::responseDb (2, 1000.0f, 1000.0f, 12.0f), 21.58f, 0.01f);
    EXPECT_NEAR (*nq::plugins::ui::responseDb (7, 1000.0f, 1000.0f, 12.0f), 21.58f, 0.01f)
        << "unknown types draw the high-pass";
    EXPECT_NEAR (*nq::plugins::ui::responseDb (1, 1000.0f, 1000.0f, 12.0f), 0.0f, 1.0e-4f);
    // Far below the cutoff a low-pass leaves the level alone: 20 Hz is a fiftieth of 1000 Hz.
    EXPECT_NEAR (*nq::plugins::ui::responseDb (0, 20.0f, 1000.0f, 0.707f), 0.0f, 0.01f);
    // A high-pass lets nothing through at 0 Hz, and zero gain has no finite decibel value, so the
    // optional comes back empty.
    EXPECT_FALSE (nq::plugins::ui::responseDb (2, 0.0f, 1000.0f, 1.0f).has_value()) << "no level: the bottom edge";

    // Low values are rounded to whole hertz (850.4 becomes 850), high ones are shown in kHz with
    // two decimals.
    const std::pair<float, const char*> texts[] = {
        { 20.0f, "20 Hz" }, { 850.4f, "850 Hz" }, { 1500.0f, "1.50 kHz" }, { 20000.0f, "20.00 kHz" }
    };
    for (const auto& [hz, text] : texts)
        EXPECT_EQ (nq::plugins::ui::cutoffText (hz), text);
}

TEST (FilterScene, DragsCutoffAndResonanceAndPaints)
{
    SceneHost host;
    auto& state = host.getParameterState();
    auto scene = makeFilterScene (state, { "type", "cutoff", "resonance", "lfodepth" });
    scene->setSize (216, 112);
    paintInto (*scene);

    auto* cutoff = state.getParameter ("cutoff");
    auto* resonance = state.getParameter ("resonance");
    const auto cutoffBefore = cutoff->getValue(), resonanceBefore = resonance->getValue();
    // The pointer moves 20 px right and 10 px up, and each parameter gains 0.1. At this size 200
    // px across span the whole cutoff range and 100 px upwards the whole resonance range.
    scene->mouseDown (pressAt (*scene, { 50.0f, 50.0f }, { 50.0f, 50.0f }));
    scene->mouseDrag (pressAt (*scene, { 70.0f, 40.0f }, { 50.0f, 50.0f }));
    scene->mouseUp (pressAt (*scene, { 70.0f, 40.0f }, { 50.0f, 50.0f }));
    // Compared in normalised units, where the drag is linear in spite of the skewed cutoff range.
    EXPECT_NEAR (cutoff->getValue() - cutoffBefore, 0.1f, 1.0e-5f);
    EXPECT_NEAR (resonance->getValue() - resonanceBefore, 0.1f, 1.0e-5f);

    // "nope" is not an id of the host. The scene must still be built and painted without its
    // parameters; getting through the paint is the whole check.
    auto bare = makeFilterScene (state, { "", "nope", "", "" });
    bare->setSize (60, 30);
    paintInto (*bare);
}

TEST (LevelHistoryScene, KeepsTheLast300TicksNewestLast)
{
    nq::plugins::ui::History history;
    // Slots that were never filled read as -100 dB level and 0 dB gain change.
    EXPECT_EQ (history.levelAt (0), -100.0f);
    EXPECT_EQ (history.gainChangeAt (299), 0.0f);

    // Ticks 0 to 309 are added and 300 are kept, so index 0 holds tick 310 - 300 = 10 and index
    // 299 holds tick 309.
    for (int i = 0; i < 310; ++i)
        history.add ((float)i, -(float)i);
    EXPECT_EQ (history.levelAt (299), 309.0f);
    EXPECT_EQ (history.levelAt (0), 10.0f) << "the first ten ticks have left at the left edge";
    EXPECT_EQ (history.gainChangeAt (0), -10.0f);
}

TEST (LevelHistoryScene, ReadoutsColoursAndThresholdText)
{
    EXPECT_EQ (nq::plugins::ui::gainChangeText (-3.0f), "-3.0 dB");
    EXPECT_EQ (nq::plugins::ui::gainChangeText (2.0f), "+2.0 dB");
    EXPECT_EQ (nq::plugins::ui::gainChangeText (0.0f), "0.0 dB");
    EXPECT_EQ (nq::plugins::ui::gainChangeColour (2.0f), theme::meterLow.withAlpha (0.75f));
    EXPECT_EQ (nq::plugins::ui::gainChangeColour (0.0f), theme::meterHigh.withAlpha (0.75f));
    // The text normally starts 15 px above the line: 24 - 15 = 9. For a line at 20 that would be
    // 5, less than the limit of 6, so it goes 3 px below the line, at 23.
    EXPECT_EQ (nq::plugins::ui::thresholdTextTop (20.0f, 6.0f), 23.0f) << "near the top: below the line";
    EXPECT_EQ (nq::plugins::ui::thresholdTextTop (24.0f, 6.0f), 9.0f);
}

TEST (LevelHistoryScene, TicksSampleTheEffectAndDragTheThresholdOrAmount)
{
    SceneHost host;
    auto& state = host.getParameterState();
    // Captured by reference in the level function, so it has to be declared before the scene and
    // outlive it.
    int levelCalls = 0;
    auto scene = makeLevelHistoryScene (state, { [&]
                                                 {
                                                     ++levelCalls;
                                                     return -6.0f;
                                                 },
                                                 [] { return -3.0f; }, "threshold", "Threshold", "", -60.0f });
    scene->setSize (316, 112);
    // Called by hand instead of waiting for a running timer. Two ticks give exactly two level
    // readings, which also shows that building and sizing the scene take none.
    scene->timerCallback();
    scene->timerCallback();
    EXPECT_EQ (levelCalls, 2);
    paintInto (*scene);

    auto* threshold = state.getParameter ("threshold");
    const auto before = threshold->getValue();
    scene->mouseDown (pressAt (*scene, { 100.0f, 50.0f }, { 100.0f, 50.0f }));
    // 10 px up is a tenth of the range of 60 dB, so the threshold goes from -20 to -14 dB; x plays
    // no part.
    scene->mouseDrag (pressAt (*scene, { 100.0f, 40.0f }, { 100.0f, 50.0f }));
    scene->mouseUp (pressAt (*scene, { 100.0f, 40.0f }, { 100.0f, 50.0f }));
    EXPECT_NEAR (threshold->getValue() - before, 0.1f, 1.0e-5f);

    // no threshold: the amount is dragged; nothing at all: no function is needed to tick or paint
    auto* amount = state.getParameter ("amount");
    auto mass = makeLevelHistoryScene (state, { {}, {}, "", "", "amount", -60.0f });
    mass->setSize (316, 112);
    const auto amountBefore = amount->getValue();
    mass->mouseDown (pressAt (*mass, { 10.0f, 50.0f }, { 10.0f, 50.0f }));
    // 10 px down lowers the amount by a tenth of its range, from 50 to 40.
    mass->mouseDrag (pressAt (*mass, { 10.0f, 60.0f }, { 10.0f, 50.0f }));
    mass->mouseUp (pressAt (*mass, { 10.0f, 60.0f }, { 10.0f, 50.0f }));
    EXPECT_NEAR (amount->getValue() - amountBefore, -0.1f, 1.0e-5f);
    mass->timerCallback();
    paintInto (*mass);
}
