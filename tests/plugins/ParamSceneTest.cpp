/*
 * Drives a ParamScene with hand-made mouse events and checks how a drag on its plot moves two
 * parameters, how a double click resets them and how painting and the timer reach the callbacks.
 * TwoKnobs supplies the parameters, SceneFixture hands them to the scene through axesAt, and
 * GestureCounter records the gestures a host would see. The handlers are called directly, so
 * neither a window nor a message loop is needed. The drag numbers rest on a plot of 200 x 100
 * pixels and on start values of 0.5.
 */
#include "nq/plugins/InternalPlugin.h"
#include "nq/plugins/ui/ParamScene.h"

#include <gtest/gtest.h>

using nq::plugins::ui::ParamScene;

namespace
{

class TwoKnobs : public nq::plugins::InternalPlugin
{
public:
    // layout() is static because it runs as an argument of the base constructor, before this
    // object's own part exists.
    TwoKnobs() : InternalPlugin ({ "TwoKnobs", "Test", 1, false, false, 1, false }, layout()) {}

    // The ranges differ, but both defaults normalise to 0.5 (50 of 100, and 0.5 of 1), so a drag
    // starts from the middle on either axis.
    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout params;
        params.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "time", 1 }, "Time",
                                                                 juce::NormalisableRange<float> (0.0f, 100.0f), 50.0f));
        params.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "mix", 1 }, "Mix",
                                                                 juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
        return params;
    }

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

    // The id must exist, as the result is dereferenced unchecked.
    juce::RangedAudioParameter& p (const char* id) { return *getParameterState().getParameter (id); }
};

// Listens from construction to destruction, so the parameter must outlive the counter. Changes
// made before it is constructed are not counted.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter (juce::AudioProcessorParameter& parameter) : watched (parameter)
    {
        watched.addListener (this);
    }
    ~GestureCounter() override { watched.removeListener (this); }
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

    juce::AudioProcessorParameter& watched;
    int begins = 0, ends = 0;
};

/** A press at `down` with the pointer now at `now`: the drag distance is their difference. */
juce::MouseEvent eventAt (juce::Component& c, juce::Point<float> now, juce::Point<float> down,
                          juce::ModifierKeys mods = {}, int clicks = 1)
{
    // Event and press share one time, and the last argument says the mouse has not been dragged.
    // The handlers can thus tell a drag just by the two positions.
    const auto t = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             now,
             mods,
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
             clicks,
             false };
}

class SceneFixture : public testing::Test
{
protected:
    TwoKnobs plugin;
    // These references are initialised from plugin, so they have to stay declared after it.
    juce::RangedAudioParameter& time = plugin.p ("time");
    juce::RangedAudioParameter& mix = plugin.p ("mix");
    std::vector<juce::Point<float>> pressedAt;

    std::unique_ptr<ParamScene> makeScene (bool xOnly = false)
    {
        ParamScene::Config config;
        // Records where the scene asks, as proportions of the plot. With xOnly the x axis is null
        // and only mix, on y, can be grabbed. The callback captures the fixture, so the scene must
        // not outlive it.
        config.axesAt = [this, xOnly] (juce::Point<float> where)
        {
            pressedAt.push_back (where);
            return ParamScene::Axes { xOnly ? nullptr : &time, &mix };
        };
        config.hint = "Drag";
        auto scene = std::make_unique<ParamScene> (std::move (config));
        scene->setSize (216, 112); // plot 200 x 100 at (8, 6)
        return scene;
    }
};

} // namespace

TEST (ParamScene, PlotAreaAndProportionsIncludingNarrowComponents)
{
    ParamScene scene ({});
    scene.setSize (216, 112);
    EXPECT_EQ (scene.plotArea(), juce::Rectangle<float> (8.0f, 6.0f, 200.0f, 100.0f));

    struct Case
    {
        juce::Point<float> at, expected;
    };
    // Proportions count from the top left of the plot: (58 - 8) / 200 = 0.25 and (31 - 6) / 100 =
    // 0.25. The other two points lie in the margins and clamp to 0 and 1.
    for (const auto& c : { Case { { 58.0f, 31.0f }, { 0.25f, 0.25f } }, Case { { 2.0f, 1.0f }, { 0.0f, 0.0f } },
                           Case { { 215.0f, 111.0f }, { 1.0f, 1.0f } } })
        EXPECT_EQ (scene.proportionAt (c.at), c.expected) << c.at.toString();

    scene.setSize (12, 10); // too small: raw pixel offsets, clamped
    EXPECT_EQ (scene.plotArea(), juce::Rectangle<float> (8.0f, 6.0f, 0.0f, 0.0f));
    // With a plot size of zero nothing is divided: 8.5 - 8 = 0.5 is used as it is, and 5 - 6 = -1
    // clamps to 0.
    EXPECT_EQ (scene.proportionAt ({ 8.5f, 5.0f }), juce::Point<float> (0.5f, 0.0f));
}

TEST_F (SceneFixture, DragMovesRelativeToThePressWithShiftForFineSteps)
{
    auto scene = makeScene();
    GestureCounter timeGestures (time), mixGestures (mix);
    const juce::Point<float> down { 108.0f, 56.0f };

    scene->mouseDown (eventAt (*scene, down, down));
    ASSERT_EQ (pressedAt.size(), 1u);
    EXPECT_EQ (pressedAt[0], juce::Point<float> (0.5f, 0.5f));
    // One press opens a gesture on both parameters, before either value moves.
    EXPECT_EQ (timeGestures.begins, 1);
    EXPECT_EQ (mixGestures.begins, 1);

    // 25 % of the width to the right with Shift, 10 px down
    scene->mouseDrag (
        eventAt (*scene, down + juce::Point<float> (50.0f, 10.0f), down, juce::ModifierKeys::shiftModifier));
    // Shift quarters the movement: 50 / 200 = 0.25 becomes 0.0625 on x, and 10 / 100 = 0.1 becomes
    // 0.025 on y.
    EXPECT_NEAR (time.getValue(), 0.5625f, 1.0e-6f);
    EXPECT_NEAR (mix.getValue(), 0.5f - 0.025f, 1.0e-6f) << "dragging down lowers y";

    // far past the edge clamps; coming back resumes from the press value
    scene->mouseDrag (eventAt (*scene, down + juce::Point<float> (500.0f, -500.0f), down));
    EXPECT_EQ (time.getValue(), 1.0f);
    EXPECT_EQ (mix.getValue(), 1.0f);
    // The distance counts from the press, not from the clamped value: 0.5 - 20 / 200 = 0.4. With
    // no vertical distance, mix returns to 0.5.
    scene->mouseDrag (eventAt (*scene, down + juce::Point<float> (-20.0f, 0.0f), down));
    EXPECT_NEAR (time.getValue(), 0.4f, 1.0e-6f);
    EXPECT_NEAR (mix.getValue(), 0.5f, 1.0e-6f);

    scene->mouseUp (eventAt (*scene, down, down));
    // Three drags made one gesture: the release closes it once for each parameter.
    EXPECT_EQ (timeGestures.ends, 1);
    EXPECT_EQ (mixGestures.ends, 1);

    // Had the grab survived, 100 / 200 would have taken time from 0.5 to 1.0.
    scene->mouseDrag (eventAt (*scene, down + juce::Point<float> (100.0f, 0.0f), down));
    EXPECT_NEAR (time.getValue(), 0.4f, 1.0e-6f) << "after the release nothing is grabbed";
}

TEST_F (SceneFixture, DoubleClickResetsOnlyTheGrabbedParametersWithoutAGesture)
{
    auto scene = makeScene (true);
    // Both values move off their defaults first, so a reset shows on mix and a wrong one would
    // show on time.
    time.setValueNotifyingHost (0.9f);
    mix.setValueNotifyingHost (0.1f);
    GestureCounter mixGestures (mix);

    // No mouseDown comes first, so the double click has to ask axesAt itself which parameters lie
    // under the pointer.
    scene->mouseDoubleClick (eventAt (*scene, { 20.0f, 20.0f }, { 20.0f, 20.0f }, {}, 2));
    EXPECT_FLOAT_EQ (time.getValue(), 0.9f) << "x was null";
    EXPECT_FLOAT_EQ (mix.getValue(), mix.getDefaultValue());
    EXPECT_EQ (mixGestures.begins, 0);
}

TEST (ParamScene, PaintsTheDrawingWithGrowingTimeAndTicksBeforeRepainting)
{
    int ticks = 0;
    std::vector<double> times;
    juce::Rectangle<float> drawnArea;
    ParamScene::Config config;
    config.draw = [&] (juce::Graphics& g, juce::Rectangle<float> area, double t)
    {
        drawnArea = area;
        times.push_back (t);
        g.fillRect (area);
    };
    config.tick = [&] { ++ticks; };
    config.hint = "Drag: time";
    ParamScene scene (std::move (config));
    scene.setSize (100, 60);

    // Two paints are needed to compare their times. The second time may equal the first, as both
    // can fall on the same clock reading.
    for (int i = 0; i < 2; ++i)
    {
        juce::Image image (juce::Image::ARGB, 100, 60, true);
        juce::Graphics g (image);
        scene.paintEntireComponent (g, false);
    }
    ASSERT_EQ (times.size(), 2u);
    EXPECT_GE (times[0], 0.0);
    EXPECT_GE (times[1], times[0]);
    EXPECT_EQ (drawnArea, scene.plotArea());

    // Called directly, so the tick count does not depend on a running timer.
    scene.timerCallback();
    EXPECT_EQ (ticks, 1);

    ParamScene empty ({}); // nothing set: only the background, a press grabs nothing
    empty.setSize (50, 40);
    // No callback is set, so each handler must check before it calls one. The test passes if all
    // of them return.
    empty.mouseDown (eventAt (empty, { 10.0f, 10.0f }, { 10.0f, 10.0f }));
    empty.mouseDrag (eventAt (empty, { 30.0f, 10.0f }, { 10.0f, 10.0f }));
    empty.mouseUp (eventAt (empty, { 30.0f, 10.0f }, { 10.0f, 10.0f }));
    empty.mouseDoubleClick (eventAt (empty, { 30.0f, 10.0f }, { 30.0f, 10.0f }, {}, 2));
    empty.timerCallback();
}
