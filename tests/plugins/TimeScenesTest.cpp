/*
 * Checks the echo, decay and LFO scenes at two levels. The pure functions behind the drawings are
 * compared with known numbers, and the components themselves are driven with made-up mouse events
 * and painted. TimeHost supplies only the parameters; a scene is given their ids, and dragFrom
 * reports how far two of them moved. The parameters live in one host shared by the scenes of a
 * test, so a change made through one scene is still there for the next.
 */
#include "Painting.h"

#include "nq/plugins/InternalPlugin.h"
#include "nq/plugins/ui/TimeScenes.h"

#include <gtest/gtest.h>

using namespace nq::plugins::ui;
using nq::test::paintInto;
using echoscene::Tap;

namespace
{
class TimeHost : public nq::plugins::InternalPlugin
{
public:
    // The identity is filled in by position, so reordering the members of Info would silently
    // change what these values mean.
    TimeHost() : InternalPlugin ({ "TimeHost", "Test", 1, false, false, 1, false }, layout()) {}

    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout params;
        // The id also serves as the parameter's name.
        const auto add = [&params] (const char* id, float lo, float hi, float def)
        {
            params.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, id,
                                                                     juce::NormalisableRange<float> (lo, hi), def));
        };
        add ("time", 1.0f, 2000.0f, 300.0f);
        add ("feedback", 0.0f, 120.0f, 40.0f);
        add ("mix", 0.0f, 100.0f, 30.0f);
        add ("predelay", 0.0f, 200.0f, 20.0f);
        add ("decay", 0.1f, 10.0f, 2.0f);
        add ("damping", 500.0f, 20000.0f, 6000.0f);
        add ("early", 0.0f, 100.0f, 50.0f);
        add ("rate", 0.0f, 10.0f, 1.0f);
        add ("depth", 0.0f, 100.0f, 50.0f);
        add ("width", 0.0f, 100.0f, 100.0f);
        params.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "sync", 1 }, "Sync", false));
        params.add (std::make_unique<juce::AudioParameterChoice> (
            juce::ParameterID { "note", 1 }, "Note",
            juce::StringArray { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12" }, 0));
        params.add (
            std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "pingpong", 1 }, "Ping-pong", true));
        params.add (std::make_unique<juce::AudioParameterChoice> (
            juce::ParameterID { "shape", 1 }, "Shape", juce::StringArray { "Sine", "Triangle", "Square" }, 2));
        return params;
    }

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
};

// The press position is passed apart from the current one, because a drag handler measures its
// distance from where the button went down.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> at, juce::Point<float> down)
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

/** Drags 10 px right and 10 px up from a point and reports which parameters moved. */
std::pair<float, float> dragFrom (ParamScene& scene, juce::Point<float> from, juce::RangedAudioParameter& x,
                                  juce::RangedAudioParameter& y)
{
    // Values are compared in the 0 to 1 form, so the results are fractions of each range. Screen y
    // grows downwards, hence the -10 for an upward move, which should raise the y parameter.
    const auto x0 = x.getValue(), y0 = y.getValue();
    scene.mouseDown (mouseAt (scene, from, from));
    scene.mouseDrag (mouseAt (scene, from + juce::Point<float> (10.0f, -10.0f), from));
    scene.mouseUp (mouseAt (scene, from + juce::Point<float> (10.0f, -10.0f), from));
    return { x.getValue() - x0, y.getValue() - y0 };
}

} // namespace

TEST (EchoScene, RepeatsFollowFeedbackMixSpanAndPingPong)
{
    // The span is 7.5 times the delay, kept within 0.4 to 8 s: 0.3 gives 2.25, 2.0 would give 15
    // and is cut to 8, and 0.01 would give 0.075 and is raised to 0.4.
    EXPECT_FLOAT_EQ (echoscene::spanSeconds (0.3f), 2.25f);
    EXPECT_FLOAT_EQ (echoscene::spanSeconds (2.0f), 8.0f);
    EXPECT_FLOAT_EQ (echoscene::spanSeconds (0.01f), 0.4f);

    EXPECT_EQ (echoscene::taps (0.3f, 0.3f, 0.0f, 1.0f, false),
               (std::vector<Tap> { { 0.3f, 1.0f, true }, { 0.3f, 1.0f, false } }))
        << "feedback 0: one repeat";
    EXPECT_TRUE (echoscene::taps (0.3f, 0.3f, 0.5f, 0.0f, false).empty()) << "mix 0: only the dry bar";

    // 2 s, feedback 50 %: the span is clamped to 8 s, so four left repeats, the last at its end
    const auto long2s = echoscene::taps (2.0f, 2.0f, 0.5f, 1.0f, false);
    ASSERT_EQ (long2s.size(), 8u);
    EXPECT_EQ (long2s.back().seconds, 8.0f);

    // ping-pong with the right time at half: left at T, 3T, 5T; right at 2R, 4R
    const auto pp = echoscene::taps (0.2f, 0.1f, 0.9f, 1.0f, true);
    std::vector<float> left, right;
    for (const auto& tap : pp)
        (tap.left ? left : right).push_back (tap.seconds);
    // The sides are split first because taps of both arrive in one list; the size is asserted
    // before the second left tap is read.
    ASSERT_GE (left.size(), 3u);
    EXPECT_FLOAT_EQ (left[1], 0.6f);
    EXPECT_FLOAT_EQ (right[0], 0.2f);
    EXPECT_FLOAT_EQ (right[1], 0.4f);

    // feedback 120 %: levels keep growing but stop at 40 rounds and the span
    const auto loud = echoscene::taps (0.01f, 0.01f, 1.2f, 1.0f, false);
    EXPECT_LE (loud.size(), 80u);
    for (const auto& tap : loud)
        EXPECT_LE (tap.seconds, 0.4f);
}

TEST (TimeScenes, DecayAndLfoNumbers)
{
    // The fraction has a floor of 0.25, met at 1 kHz and below, and a ceiling of 1.
    EXPECT_FLOAT_EQ (decayscene::highsFraction (500.0f), 0.25f);
    EXPECT_FLOAT_EQ (decayscene::highsFraction (1000.0f), 0.25f);
    EXPECT_FLOAT_EQ (decayscene::highsFraction (25000.0f), 1.0f);

    EXPECT_EQ (lfoscene::rateText (0.5f), "0.50 Hz");
    EXPECT_EQ (lfoscene::rateText (2.0f), "2.0 Hz");
    // The phase is counted in cycles and wraps. The square is high in the first half and low from
    // 0.5 on, so 1.5 gives -1. The triangle starts at -1 and peaks at 0.5, and the sine peaks at a
    // quarter cycle.
    EXPECT_EQ (lfoscene::waveValue (2, 0.49), 1.0f);
    EXPECT_EQ (lfoscene::waveValue (2, 1.5), -1.0f);
    EXPECT_FLOAT_EQ (lfoscene::waveValue (1, 0.5), 1.0f);
    EXPECT_FLOAT_EQ (lfoscene::waveValue (1, 2.0), -1.0f);
    EXPECT_NEAR (lfoscene::waveValue (0, 0.25), 1.0f, 1.0e-6f);
}

TEST (TimeScenes, PressesGrabTheListedParametersAndEveryScenePaints)
{
    TimeHost host;
    auto& state = host.getParameterState();
    // The pointer is dereferenced unchecked, so the id must be one from TimeHost's layout.
    const auto p = [&state] (const char* id) -> juce::RangedAudioParameter& { return *state.getParameter (id); };

    auto echo =
        makeEchoScene (state, { [] { return 0.25f; }, "time", "sync", "note", "feedback", "pingpong", "", "mix" });
    // A new component has no area, so it needs a size before positions inside it mean anything.
    echo->setSize (216, 112);
    const auto [dt, dfb] = dragFrom (*echo, { 100.0f, 50.0f }, p ("time"), p ("feedback"));
    // 10 px across move the time by 0.05, so 200 px cover its whole range; 10 px up move the
    // feedback by 0.1, or 100 px for all of it.
    EXPECT_NEAR (dt, 0.05f, 1.0e-5f);
    EXPECT_NEAR (dfb, 0.1f, 1.0e-5f);
    p ("sync").setValueNotifyingHost (1.0f);
    // The note starts at its first entry, so a drag to the right has room to move. It changes in
    // steps of 1/11, so only the direction is checked.
    const auto [dnote, unused] = dragFrom (*echo, { 100.0f, 50.0f }, p ("note"), p ("feedback"));
    juce::ignoreUnused (unused);
    EXPECT_GT (dnote, 0.0f) << "synced: the note value is dragged";
    paintInto (*echo);

    auto decay = makeDecayScene (state, { "predelay", "decay", "damping", "early", "mix" });
    decay->setSize (216, 112);
    // Where the press lands decides what the horizontal drag changes: near the left edge the
    // pre-delay, further right the decay. Moving up raises the mix.
    const auto [dpre, dmix] = dragFrom (*decay, { 8.0f + 20.0f, 50.0f }, p ("predelay"), p ("mix"));
    EXPECT_GT (dpre, 0.0f) << "a press at 10 % of the width drags the pre-delay";
    EXPECT_GT (dmix, 0.0f);
    const auto [ddecay, dmix2] = dragFrom (*decay, { 150.0f, 50.0f }, p ("decay"), p ("mix"));
    juce::ignoreUnused (dmix2);
    EXPECT_GT (ddecay, 0.0f);
    paintInto (*decay);

    auto lfo = makeLfoScene (state, { {}, "rate", "depth", "shape", "width", "Volume" });
    lfo->setSize (216, 112);
    const auto [drate, ddepth] = dragFrom (*lfo, { 50.0f, 50.0f }, p ("rate"), p ("depth"));
    EXPECT_GT (drate, 0.0f);
    EXPECT_GT (ddepth, 0.0f);
    paintInto (*lfo);

    // Empty ids bind no parameter, and 30 by 20 leaves little room to draw, so this run and the
    // two after it check that painting copes with both at once.
    auto bare = makeLfoScene (state, { {}, "", "", "", "", "" });
    bare->setSize (30, 20);
    paintInto (*bare);
    auto bareEcho = makeEchoScene (state, {});
    bareEcho->setSize (30, 20);
    paintInto (*bareEcho);
    auto bareDecay = makeDecayScene (state, {});
    bareDecay->setSize (30, 20);
    paintInto (*bareDecay);
}
