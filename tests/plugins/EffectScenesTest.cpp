/*
 * Tests the drawn effect scenes in two layers: the plain functions behind them, which turn
 * parameter values into fractions, gains, texts and angles, and the scenes themselves. Scenes with
 * controls are bound by parameter id to the state of a SceneHost, a processor that does no audio.
 * Drags and double-clicks are sent as hand-made mouse events, and the tests read back which host
 * parameters changed. Painting goes through paintInto, and the tests look at the resulting pixels.
 */
#include "Painting.h"

#include "nq/plugins/InternalPlugin.h"
#include "nq/plugins/ui/EffectScenes.h"
#include "nq/plugins/ui/Theme.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace nq::plugins::ui;
using nq::test::paintInto;

namespace
{
constexpr auto pi = juce::MathConstants<float>::pi;

// Owns the parameters the scenes are bound to. The scenes are given its parameter state, so the
// host has to outlive them; the tests therefore declare it first.
class SceneHost : public nq::plugins::InternalPlugin
{
public:
    SceneHost() : InternalPlugin ({ "SceneHost", "Test", 1, false, false, 1, false }, layout()) {}

    // Static because the constructor calls it to build the argument for the base class, before any
    // part of this object exists.
    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout params;
        const auto add = [&params] (const char* id, float lo, float hi, float def)
        {
            params.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, id,
                                                                     juce::NormalisableRange<float> (lo, hi), def));
        };
        // Some ranges are wider than what the scenes draw, so tests can push a value past the
        // limit: width reaches 300 although the fan stops at 200 percent, and bits runs from 0 to
        // 32 although the level count holds it to 1 to 24.
        add ("width", -50.0f, 300.0f, 100.0f);
        add ("bits", 0.0f, 32.0f, 8.0f);
        add ("rate", 100.0f, 48000.0f, 48000.0f);
        add ("attack", -100.0f, 100.0f, 0.0f);
        add ("sustain", -100.0f, 100.0f, 0.0f);
        add ("semitones", -24.0f, 24.0f, 0.0f);
        add ("cents", -100.0f, 100.0f, 0.0f);
        add ("frequency", 20.0f, 20000.0f, 1000.0f);
        add ("level", -120.0f, 0.0f, -18.0f);
        params.add (std::make_unique<juce::AudioParameterChoice> (
            juce::ParameterID { "type", 1 }, "Type", juce::StringArray { "Sine", "White Noise", "Pink Noise", "Sweep" },
            0));
        params.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "on", 1 }, "On", true));
        return params;
    }

    juce::RangedAudioParameter& p (const char* id) { return *getParameterState().getParameter (id); }
    // Takes a plain value, since JUCE wants 0 to 1 here: 7 semitones in the range -24 to 24 become
    // 31/48, about 0.646.
    void set (const char* id, float plain) { p (id).setValueNotifyingHost (p (id).convertTo0to1 (plain)); }

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
};

// Builds an event whose coordinates are relative to the component c, which is both its target and
// its origin. The distance from down to at is what a drag handler sees as movement; with both
// points equal it is a press or a click.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> at, juce::Point<float> down, int clicks = 1)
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
             clicks,
             false };
}

/** Drags 10 px right and 10 px up from a point; reports how far every host parameter moved (normalised). */
std::map<juce::String, float> dragFrom (ParamScene& scene, SceneHost& host, juce::Point<float> from)
{
    std::map<juce::String, float> before;
    for (auto* parameter : host.getParameters())
        before[dynamic_cast<juce::RangedAudioParameter*> (parameter)->paramID] = parameter->getValue();

    const auto to = from + juce::Point<float> (10.0f, -10.0f);
    scene.mouseDown (mouseAt (scene, from, from));
    scene.mouseDrag (mouseAt (scene, to, from));
    scene.mouseUp (mouseAt (scene, to, from));

    std::map<juce::String, float> moved;
    for (auto* parameter : host.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->paramID;
        // Untouched parameters compare exactly equal and stay out of the result. So does one that
        // already sits at its limit in the drag's direction. Nothing is put back afterwards, so a
        // second drag starts from the moved values.
        if (parameter->getValue() != before[id])
            moved[id] = parameter->getValue() - before[id];
    }
    return moved;
}

// The map keeps its keys sorted, so the ids come out in alphabetical order and not in the order
// given to the scene.
std::vector<juce::String> keysOf (const std::map<juce::String, float>& moved)
{
    std::vector<juce::String> keys;
    for (const auto& [key, value] : moved)
        keys.push_back (key);
    return keys;
}

} // namespace

TEST (StereoScene, WidthIsHeldToTwiceAndTheFanNeverVanishes)
{
    EXPECT_FLOAT_EQ (stereoscene::widthFraction (250.0f), 2.0f);
    EXPECT_FLOAT_EQ (stereoscene::widthFraction (-30.0f), 0.0f);
    EXPECT_FLOAT_EQ (stereoscene::widthFraction (50.0f), 0.5f);
    EXPECT_FLOAT_EQ (stereoscene::halfAngle (2.0f), pi / 2.0f) << "the whole half circle";
    EXPECT_FLOAT_EQ (stereoscene::halfAngle (1.0f), pi / 4.0f);
    EXPECT_FLOAT_EQ (stereoscene::halfAngle (0.0f), 0.02f);
    EXPECT_EQ (stereoscene::widthText (2.0f), "200 %");
    EXPECT_EQ (stereoscene::widthText (0.0f), "0 %");
    EXPECT_EQ (stereoscene::widthText (0.125f), "12 %") << "halves round to even";
}

TEST (StereoScene, TheCorrelationBarRunsFromTheMiddleInItsColour)
{
    SceneHost host;
    // 400 px wide: bar from 48 to 352, middle 200; the hint box covers its right end from about 280.
    const auto barColourAt = [&host] (float correlation, int px)
    {
        auto scene = makeStereoScene (host.getParameterState(), "width", [correlation] { return correlation; });
        scene->setSize (400, 170);
        return paintInto (*scene).getPixelAt (px, 155);
    };

    const auto isClip = [] (juce::Colour c) { return c.getRed() > 150 && c.getGreen() < 120; };
    const auto isLow = [] (juce::Colour c) { return c.getGreen() > 150 && c.getRed() < 120; };

    // -0.5: a quarter of the bar to the left, red; nothing right of the middle
    EXPECT_TRUE (isClip (barColourAt (-0.5f, 150)));
    // Half of the bar is 152 px, so -0.5 fills 76 px leftwards from 200 to 124: x 150 is inside
    // and x 110 is outside.
    EXPECT_FALSE (isClip (barColourAt (-0.5f, 110))) << "beyond a quarter of the bar";
    EXPECT_FALSE (isClip (barColourAt (-0.5f, 250)));
    // +1.7 is drawn as +1: green right of the middle (the hint box hides the far end)
    EXPECT_TRUE (isLow (barColourAt (1.7f, 260)));
    EXPECT_FALSE (isLow (barColourAt (1.7f, 150)));
}

TEST (CrushScene, LevelsStepsAndText)
{
    // The count is 2 to the power of bits - 1, with bits held to 1 to 24: 8 bits give 128, and 30
    // give the same 2^23 as 24.
    EXPECT_EQ (crushscene::levels (0.5f), 1.0);
    EXPECT_EQ (crushscene::levels (1.0f), 1.0);
    EXPECT_EQ (crushscene::levels (8.0f), 128.0);
    EXPECT_EQ (crushscene::levels (24.0f), std::exp2 (23.0));
    EXPECT_EQ (crushscene::levels (30.0f), std::exp2 (23.0));
    EXPECT_DOUBLE_EQ (crushscene::levels (8.5f), std::exp2 (7.5)) << "fractional bits give fractional powers";

    // One step for every 250 Hz: 48000 gives 192 and 1000 gives 4, while 400 would give 1.6 and is
    // raised to the minimum of 2.
    EXPECT_FLOAT_EQ (crushscene::steps (400.0f), 2.0f) << "1.6 is below 2";
    EXPECT_FLOAT_EQ (crushscene::steps (48000.0f), 192.0f);
    EXPECT_FLOAT_EQ (crushscene::steps (1000.0f), 4.0f);

    // one level: only -1, 0 and +1; each held value is a multiple of 1/q and constant within a step
    for (int i = 0; i <= 400; ++i)
    {
        const auto v = crushscene::heldValue (i / 400.0, 12.0f, 1.0);
        EXPECT_TRUE (v == -1.0f || v == 0.0f || v == 1.0f) << v;
        const auto q = crushscene::heldValue (i / 400.0, 192.0f, 128.0) * 128.0f;
        EXPECT_NEAR (q, std::round (q), 1.0e-4f);
    }
    // 0.30 x 4 = 1.2 and 0.49 x 4 = 1.96 both fall into step 1, so the two positions hold the same
    // value.
    EXPECT_EQ (crushscene::heldValue (0.30, 4.0f, 128.0), crushscene::heldValue (0.49, 4.0f, 128.0));
    EXPECT_NEAR (crushscene::heldValue (0.125, 8.0f, 8.0), 1.0f, 1.0e-6f) << "step 1 of 8 holds sin(pi/2)";
    EXPECT_NEAR (crushscene::heldValue (0.125, 8.0f, 1.0e6), 1.0f, 1.0e-6f);

    EXPECT_EQ (crushscene::caption (8.0f, 48000.0f), "8.0 bit   48000 Hz");
    EXPECT_EQ (crushscene::caption (4.0f, 22050.5f), "4.0 bit   22050 Hz");
    EXPECT_EQ (crushscene::caption (4.0f, 22051.5f), "4.0 bit   22052 Hz");
}

TEST (TransientScene, EnvelopeGainsAndTheSplitOfPresses)
{
    // The gain is 2 to the power of amount / 100, so equal amounts up and down cancel: 2 x 0.5 =
    // 1.
    EXPECT_FLOAT_EQ (transientscene::gain (100.0f), 2.0f);
    EXPECT_FLOAT_EQ (transientscene::gain (-100.0f), 0.5f);
    EXPECT_FLOAT_EQ (transientscene::gain (0.0f), 1.0f);

    EXPECT_EQ (transientscene::envelope (0.0f, 1.0f, 1.0f), 0.0f) << "the hit rises from silence";
    // At 0.01 the hit is still rising, hence the factor 0.5 before the two decays. The fast decay
    // (0.035) carries the attack gain and the slow one (0.35) the sustain gain; here the result is
    // about 0.425.
    EXPECT_NEAR (transientscene::envelope (0.01f, 1.0f, 1.0f),
                 0.5f * (0.55f * std::exp (-0.01f / 0.035f) + 0.45f * std::exp (-0.01f / 0.35f)), 1.0e-6f);
    EXPECT_NEAR (transientscene::envelope (0.5f, 1.0f, 1.0f),
                 0.55f * std::exp (-0.5f / 0.035f) + 0.45f * std::exp (-0.5f / 0.35f), 1.0e-6f);
    EXPECT_EQ (transientscene::envelope (0.02f, 2.0f, 2.0f), 1.0f) << "limited to 1";
    EXPECT_GT (transientscene::envelope (0.5f, 1.0f, 2.0f), transientscene::envelope (0.5f, 1.0f, 1.0f))
        << "sustain lifts the tail";
    // By 0.5 the fast part has shrunk to 0.55 x exp(-14.3), about 3.4e-7, so doubling its gain
    // stays inside the tolerance.
    EXPECT_NEAR (transientscene::envelope (0.5f, 2.0f, 1.0f), transientscene::envelope (0.5f, 1.0f, 1.0f), 1.0e-6f)
        << "attack has died away there";

    EXPECT_TRUE (transientscene::grabsAttack (0.299f));
    EXPECT_FALSE (transientscene::grabsAttack (0.3f));
}

TEST (PitchScene, ShiftTextAndMarks)
{
    // The factor is 2^(st / 12): 7 semitones give 1.498 and -12 give 0.5. A plus sign is written
    // for positive shifts, and zero has no sign.
    EXPECT_EQ (pitchscene::caption (7.0f), "+7.00 st   x 1.498");
    EXPECT_EQ (pitchscene::caption (-12.0f), "-12.00 st   x 0.500");
    EXPECT_EQ (pitchscene::caption (0.0f), "0.00 st   x 1.000");
    EXPECT_EQ (pitchscene::caption (-5.5f), "-5.50 st   x 0.728");
    EXPECT_EQ (pitchscene::markText (0), "0");
    EXPECT_EQ (pitchscene::markText (12), "+12");
    EXPECT_EQ (pitchscene::markText (-24), "-24");
}

TEST (SignalScene, KindGainSeedAndTones)
{
    using signalscene::Kind;
    EXPECT_EQ (signalscene::kindOf (0.0f), Kind::sine);
    EXPECT_EQ (signalscene::kindOf (1.0f), Kind::whiteNoise);
    EXPECT_EQ (signalscene::kindOf (2.4f), Kind::pinkNoise);
    EXPECT_EQ (signalscene::kindOf (3.0f), Kind::sweep);
    EXPECT_EQ (signalscene::kindOf (7.0f), Kind::whiteNoise);

    // At -100 dB and below the gain is exactly 0, not a tiny number; above that it is 10^(dB /
    // 20), so -6.0206 dB gives 0.5.
    EXPECT_EQ (signalscene::gainOf (-100.0f), 0.0f);
    EXPECT_EQ (signalscene::gainOf (-130.0f), 0.0f);
    EXPECT_FLOAT_EQ (signalscene::gainOf (0.0f), 1.0f);
    EXPECT_NEAR (signalscene::gainOf (-6.0206f), 0.5f, 1.0e-5f);
    EXPECT_EQ (signalscene::amplitude (100.0f, 0.0f), 0.0f) << "-100 dB draws a flat line";
    EXPECT_FLOAT_EQ (signalscene::amplitude (100.0f, 1.0f), 42.0f);
    // Height does not follow gain in proportion: a quarter of the gain still draws 0.6 of the full
    // 42 px, which is 25.2 px.
    EXPECT_FLOAT_EQ (signalscene::amplitude (100.0f, 0.25f), 42.0f * 0.6f);

    EXPECT_EQ (signalscene::seed (0.0, false), 7);
    EXPECT_EQ (signalscene::seed (12.3, false), 7) << "off: the noise stands still";
    EXPECT_EQ (signalscene::seed (1.0, true), 30);
    EXPECT_EQ (signalscene::seed (1.05, true), 31);

    EXPECT_NEAR (signalscene::toneValue (Kind::sine, 0.25, 100.0f), 1.0f, 1.0e-6f) << "100 Hz: one period across";
    EXPECT_NEAR (signalscene::toneValue (Kind::sine, 0.05, 1000.0f), 0.0f, 1.0e-5f) << "1 kHz: ten periods across";
    EXPECT_NEAR (signalscene::toneValue (Kind::sine, 0.125, 1000.0f), 1.0f, 1.0e-5f);
    EXPECT_NEAR (signalscene::toneValue (Kind::sweep, 0.0, 1000.0f), 0.0f, 1.0e-6f);
    // The position is solved backwards from the sweep's curve: 40 to this power is 13/12, so it
    // minus 1 is 1/12, a point where the tone must stand at 1.
    EXPECT_NEAR (signalscene::toneValue (Kind::sweep, std::log (1.0 + 1.0 / 12.0) / std::log (40.0), 1000.0f), 1.0f,
                 1.0e-5f);
}

TEST (RotorScene, AnglesFollowTheRateWithClampedSteps)
{
    constexpr auto twoPi = juce::MathConstants<double>::twoPi;
    rotorscene::Angles angles;

    rotorscene::advance (angles, 0.1, 2.0f);
    EXPECT_NEAR (angles.hornAngle, twoPi * 0.2, 1.0e-12);
    EXPECT_NEAR (angles.drumAngle, -0.85 * twoPi * 0.2, 1.0e-12) << "the drum turns the other way, slower";
    EXPECT_EQ (angles.rateHz, 2.0f);

    const auto horn = angles.hornAngle, drum = angles.drumAngle;
    rotorscene::advance (angles, 0.05, 2.0f);
    EXPECT_EQ (angles.hornAngle, horn) << "time going backwards moves nothing";
    EXPECT_EQ (angles.drumAngle, drum);
    // The earlier time is still stored, so the next step counts from 0.05 and not from 0.1.
    EXPECT_EQ (angles.lastTime, 0.05);

    // From 0.05 to 5.05 are 5 s, held to 0.2 s; at 1 Hz that is 0.2 of a turn. Without the limit,
    // the rotors would jump after a long pause between two calls.
    rotorscene::advance (angles, 5.05, 1.0f);
    EXPECT_NEAR (angles.hornAngle - horn, twoPi * 0.2, 1.0e-12) << "a 5 s gap counts as 0.2 s";
    EXPECT_EQ (angles.rateHz, 1.0f);

    const auto still = angles.hornAngle;
    rotorscene::advance (angles, 5.15, 0.0f);
    EXPECT_EQ (angles.hornAngle, still);
}

TEST (EffectScenes, PressesGrabTheListedParameters)
{
    SceneHost host;
    auto& state = host.getParameterState();
    using Ids = std::vector<juce::String>;

    // 216 x 112: the plot is 200 x 100 from (8, 6)
    auto stereo = makeStereoScene (state, "width", {});
    stereo->setSize (216, 112);
    EXPECT_EQ (keysOf (dragFrom (*stereo, host, { 100.0f, 50.0f })), (Ids { "width" })) << "sideways only";

    auto crush = makeCrushScene (state, "bits", "rate");
    crush->setSize (216, 112);
    // The rate starts at 48000, the top of its range, where a drag that raises it could not move
    // it and its id would be missing from the result.
    host.set ("rate", 20000.0f);
    const auto crushed = dragFrom (*crush, host, { 100.0f, 50.0f });
    EXPECT_EQ (keysOf (crushed), (Ids { "bits", "rate" }));
    EXPECT_GT (crushed.at ("rate"), 0.0f);
    EXPECT_GT (crushed.at ("bits"), 0.0f);

    auto transient = makeTransientScene (state, "attack", "sustain");
    transient->setSize (216, 112);
    // The plot starts at x = 8 and is 200 px wide, so 59.8 px into it is 0.299 and 60 px is 0.3,
    // the two sides of the attack limit.
    EXPECT_EQ (keysOf (dragFrom (*transient, host, { 8.0f + 59.8f, 50.0f })), (Ids { "attack" }))
        << "0.299 of the width";
    EXPECT_EQ (keysOf (dragFrom (*transient, host, { 8.0f + 60.0f, 50.0f })), (Ids { "sustain" }))
        << "0.3 of the width";

    auto pitch = makePitchScene (state, "semitones", "cents");
    pitch->setSize (216, 112);
    EXPECT_EQ (keysOf (dragFrom (*pitch, host, { 100.0f, 50.0f })), (Ids { "cents", "semitones" }));

    auto signal = makeSignalScene (state, "type", "frequency", "level", "on");
    signal->setSize (216, 112);
    EXPECT_EQ (keysOf (dragFrom (*signal, host, { 100.0f, 50.0f })), (Ids { "frequency", "level" }));

    // a double-click resets what the press point names
    host.set ("semitones", 7.0f);
    pitch->mouseDoubleClick (mouseAt (*pitch, { 100.0f, 50.0f }, { 100.0f, 50.0f }, 2));
    EXPECT_EQ (host.p ("semitones").convertFrom0to1 (host.p ("semitones").getValue()), 0.0f);

    // the rotor grabs nothing and shows the normal arrow
    auto rotor = makeRotorScene ([] { return 1.0f; });
    rotor->setSize (216, 112);
    // This scene is given no parameter state, yet all host parameters are compared, so an empty
    // result shows that the drag changed nothing.
    EXPECT_TRUE (dragFrom (*rotor, host, { 100.0f, 50.0f }).empty());
    rotor->mouseDoubleClick (mouseAt (*rotor, { 100.0f, 50.0f }, { 100.0f, 50.0f }, 2));
    EXPECT_EQ (rotor->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    EXPECT_NE (stereo->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST (EffectScenes, EveryScenePaintsWithExtremesMissingParametersAndNarrowSizes)
{
    SceneHost host;
    auto& state = host.getParameterState();
    // Several of these values lie past the limits the drawing functions hold: 250 percent, half a
    // bit, 400 Hz (1.6 steps) and -120 dB, whose gain is 0.
    host.set ("width", 250.0f);
    host.set ("bits", 0.5f);
    host.set ("rate", 400.0f);
    host.set ("level", -120.0f);
    host.set ("attack", 100.0f);
    host.set ("semitones", -24.0f);

    // The margins take 16 px of the width and 12 px of the height, so 30 x 20 leaves a plot of 14
    // x 8, and 2 x 2 leaves none at all.
    for (const auto& size : { juce::Point<int> (300, 170), juce::Point<int> (30, 20), juce::Point<int> (2, 2) })
    {
        std::vector<std::unique_ptr<ParamScene>> scenes;
        scenes.push_back (makeStereoScene (state, "width", [] { return -0.5f; }));
        scenes.push_back (makeStereoScene (state, "", {}));
        scenes.push_back (makeCrushScene (state, "bits", "rate"));
        scenes.push_back (makeCrushScene (state, "nope", ""));
        scenes.push_back (makeTransientScene (state, "attack", "sustain"));
        scenes.push_back (makeTransientScene (state, "", ""));
        scenes.push_back (makePitchScene (state, "semitones", "cents"));
        scenes.push_back (makePitchScene (state, "", ""));
        for (const auto type : { 0.0f, 1.0f, 2.0f, 3.0f })
        {
            host.set ("type", type);
            scenes.push_back (makeSignalScene (state, "type", "frequency", "level", "on"));
        }
        scenes.push_back (makeSignalScene (state, "", "", "", ""));
        scenes.push_back (makeRotorScene ([] { return 7.0f; }));
        scenes.push_back (makeRotorScene ({}));

        // A scene with a default configuration gives the picture to compare against; the scenes
        // above must differ from it in at least one pixel, also when a parameter id is unknown to
        // the host.
        ParamScene blank (ParamScene::Config {});
        blank.setSize (size.x, size.y);
        const auto empty = paintInto (blank);

        for (auto& scene : scenes)
        {
            scene->setSize (size.x, size.y);
            const auto image = paintInto (*scene);
            if (size.x < 100)
                continue; // narrow sizes must only paint without harm

            auto differs = false;
            for (int py = 0; py < size.y && !differs; ++py)
                for (int px = 0; px < size.x && !differs; ++px)
                    differs = image.getPixelAt (px, py) != empty.getPixelAt (px, py);
            EXPECT_TRUE (differs) << "scene " << (&scene - scenes.data()) << " drew something";
        }
    }
}
