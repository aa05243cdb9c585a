/*
 * Tests the plot's coordinate mapping, the response curve and the draggable band handles without
 * opening a window. A small plug-in supplies real parameters, and mouse events are built by hand
 * and passed straight to the handlers. A gesture goes from pixel position through the scale to a
 * parameter value, and the handle's centre is then read back from that parameter. All tests share
 * one plot area, so expected pixels can be worked out from it.
 */
#include "nq/plugins/InternalPlugin.h"
#include "nq/plugins/ui/BandHandles.h"
#include "nq/plugins/ui/CurveView.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace nq::plugins::ui;

namespace
{

/** Two equaliser bands: the first with gain and Q, the second with frequency only. */
class Bands : public nq::plugins::InternalPlugin
{
public:
    // layout is static because it runs before the base class, and thus this object, is
    // constructed.
    Bands() : InternalPlugin ({ "Bands", "EQ", 1, false, false, 1, false }, layout()) {}

    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout params;
        // No step, and a skew of 0.25 that gives low frequencies more travel: half way is 20 +
        // 19980 x 0.5^4 = 1268.75 Hz. The plot is logarithmic instead, so normalised values and x
        // positions do not match.
        const juce::NormalisableRange<float> hz (20.0f, 20000.0f, 0.0f, 0.25f);
        params.add (
            std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "freq1", 1 }, "Freq 1", hz, 1000.0f));
        // The default is 3 rather than 0, so returning to the default can be told from returning
        // to 0 dB.
        params.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain1", 1 }, "Gain 1",
                                                                 juce::NormalisableRange<float> (-24.0f, 24.0f), 3.0f));
        params.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "q1", 1 }, "Q 1",
                                                                 juce::NormalisableRange<float> (0.1f, 10.0f), 0.707f));
        params.add (
            std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "freq2", 1 }, "Freq 2", hz, 100.0f));
        return params;
    }

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

    // Dereferenced without a check, so the id has to be one from layout.
    juce::RangedAudioParameter& p (const char* id) { return *getParameterState().getParameter (id); }
    float plain (const char* id) { return p (id).convertFrom0to1 (p (id).getValue()); }
    // Parameters take normalised values, hence the conversion; the notifying setter also reaches
    // listeners such as the handles.
    void setPlain (const char* id, float v) { p (id).setValueNotifyingHost (p (id).convertTo0to1 (v)); }
};

/** Counts gesture begins and ends of one parameter. */
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    // The parameter has to outlive the counter, which removes itself as a listener on destruction.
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

juce::MouseEvent eventAt (juce::Component& component, juce::Point<float> position, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    // The mouse-down position equals the current one, so a drag distance read from the event is
    // zero. Handlers have to work from the position itself.
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             {},
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             &component,
             &component,
             now,
             position,
             now,
             clicks,
             false };
}

FrequencyScale plotScale()
{
    FrequencyScale scale;
    // x runs from 10 to 310 and y from 0 to 100. With +24 dB at the top and -24 at the bottom, 0
    // dB lies at 50 and one dB is about 2.08 pixels.
    scale.area = { 10.0f, 0.0f, 300.0f, 100.0f };
    return scale;
}

class HandlesFixture : public testing::Test
{
protected:
    // Declared before the handles so that it is destroyed after them, since they refer to its
    // parameters.
    Bands bands;
    BandHandles handles;
    int changes = 0;

    void SetUp() override
    {
        handles.setSize (320, 100);
        handles.setScale (plotScale());
        handles.addHandle (bands.p ("freq1"), &bands.p ("gain1"), &bands.p ("q1"), juce::Colours::orange, "1");
        // The null pointers stand for a band without gain and Q.
        handles.addHandle (bands.p ("freq2"), nullptr, nullptr, juce::Colours::green, "2");
        handles.onChange = [this] { ++changes; };
    }

    void drag (juce::Point<float> from, juce::Point<float> to)
    {
        handles.mouseDown (eventAt (handles, from));
        handles.mouseDrag (eventAt (handles, to));
        handles.mouseUp (eventAt (handles, to));
    }
};

} // namespace

TEST (FrequencyScale, MapsLogFrequencyAndLinearGain)
{
    const auto scale = plotScale();
    // The geometric mean, about 632 Hz, is the middle of a logarithmic axis: 10 + 150 = 160.
    EXPECT_NEAR (scale.xForFrequency (std::sqrt (20.0f * 20000.0f)), 160.0f, 1e-3f);
    EXPECT_NEAR (scale.xForFrequency (20.0f), 10.0f, 1e-4f);
    EXPECT_NEAR (scale.xForFrequency (20000.0f), 310.0f, 1e-3f);
    // Positions outside the area clamp to the ends of the range, for frequency here and for gain
    // below.
    EXPECT_FLOAT_EQ (scale.frequencyForX (-50.0f), 20.0f);
    EXPECT_NEAR (scale.frequencyForX (500.0f), 20000.0f, 1e-2f);
    EXPECT_FLOAT_EQ (scale.yForDb (24.0f), 0.0f);
    EXPECT_FLOAT_EQ (scale.yForDb (0.0f), 50.0f);
    EXPECT_FLOAT_EQ (scale.dbForY (-30.0f), 24.0f);
    EXPECT_FLOAT_EQ (scale.dbForY (130.0f), -24.0f);
    EXPECT_TRUE (FrequencyScale().isEmpty());
}

TEST (CurveView, CurveFollowsTheResponseAndStopsSixDecibelsPastTheScale)
{
    float level = 40.0f;
    // The lambda refers to level, so changing that variable later changes the response the view
    // reads.
    CurveView view ([&] (float) { return level; });
    EXPECT_TRUE (view.getCurvePath().isEmpty()); // nothing before the owner gives an area

    view.setScale (plotScale());
    const auto scale = view.getScale();
    auto bounds = view.getCurvePath().getBounds();
    // 40 dB is cut to 24 + 6 = 30, which lies above the area at 50 - 62.5 = -12.5.
    EXPECT_NEAR (bounds.getY(), scale.yForDb (30.0f), 1e-3f);
    EXPECT_NEAR (bounds.getHeight(), 0.0f, 1e-3f);
    EXPECT_NEAR (bounds.getX(), 10.0f, 1e-3f);
    EXPECT_NEAR (bounds.getRight(), 310.0f, 1e-3f);

    // The fill runs between the curve and the 0 dB line.
    const auto fill = view.getFillPath().getBounds();
    EXPECT_NEAR (fill.getBottom(), scale.yForDb (0.0f), 1e-3f);
    EXPECT_NEAR (fill.getY(), scale.yForDb (30.0f), 1e-3f);

    level = -3.0f;
    // The path is kept between calls, so a new response shows after a refresh. -3 dB lies at
    // 56.25.
    view.refresh();
    EXPECT_NEAR (view.getCurvePath().getBounds().getY(), scale.yForDb (-3.0f), 1e-3f);

    // Both start as true, so a false can only come from the view, which has to let clicks through
    // to the handles.
    bool clicks = true, childClicks = true;
    view.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
}

TEST_F (HandlesFixture, HandlesSitAtTheirParameters)
{
    ASSERT_EQ (handles.getNumHandles(), 2);
    bands.setPlain ("freq1", std::sqrt (20.0f * 20000.0f));
    bands.setPlain ("gain1", 12.0f);
    // One call for each parameter set, and it has arrived by the time the setter returns.
    EXPECT_EQ (changes, 2);

    EXPECT_NEAR (handles.getHandleCentre (0).x, 160.0f, 0.05f);
    // 12 dB is half of the upper range: 50 - 25 = 25.
    EXPECT_NEAR (handles.getHandleCentre (0).y, 25.0f, 1e-3f);
    EXPECT_NEAR (handles.getHandleCentre (1).y, 50.0f, 1e-3f); // no gain parameter: on the 0 dB line
    EXPECT_NEAR (handles.getHandle (1).frequency, 100.0f, 1e-2f);
    EXPECT_EQ (handles.getTooltip(), "Drag band: frequency and gain. Mouse wheel: Q. Double-click: gain to 0 dB");
}

TEST_F (HandlesFixture, DraggingMovesFrequencyAndGainWithinTheScaleInOneGesture)
{
    GestureCounter frequencyGestures (bands.p ("freq1"));
    GestureCounter gainGestures (bands.p ("gain1"));
    int selected = -1;
    handles.onSelect = [&] (int index) { selected = index; };

    const auto start = handles.getHandleCentre (0);
    // The target lies outside the plot on both axes, so the values have to stop at 20 Hz and +24
    // dB.
    drag (start, { -40.0f, -40.0f });
    EXPECT_EQ (selected, 0);
    EXPECT_NEAR (bands.plain ("freq1"), 20.0f, 1e-3f);
    EXPECT_NEAR (bands.plain ("gain1"), 24.0f, 1e-4f);
    // A host records a gesture as one edit, so a drag has to open and close exactly one for each
    // parameter it moves.
    EXPECT_EQ (frequencyGestures.begins, 1);
    EXPECT_EQ (frequencyGestures.ends, 1);
    EXPECT_EQ (gainGestures.begins, 1);
    EXPECT_EQ (gainGestures.ends, 1);

    // Grabs the handle where the first drag left it, in the top left corner, and pulls it past the
    // opposite one.
    drag (handles.getHandleCentre (0), { 400.0f, 300.0f });
    EXPECT_NEAR (bands.plain ("freq1"), 20000.0f, 0.5f);
    EXPECT_NEAR (bands.plain ("gain1"), -24.0f, 1e-4f);
    EXPECT_NEAR (bands.plain ("q1"), 0.707f, 1e-4f); // dragging never touches Q
}

TEST_F (HandlesFixture, HandleWithoutGainOnlyMovesInFrequency)
{
    GestureCounter gainGestures (bands.p ("gain1"));
    // At y = 5 a band with gain would go to about 21.6 dB; this one has to ignore the height.
    drag (handles.getHandleCentre (1), { 160.0f, 5.0f });
    EXPECT_NEAR (bands.plain ("freq2"), std::sqrt (20.0f * 20000.0f), 1.0f);
    EXPECT_NEAR (handles.getHandleCentre (1).y, 50.0f, 1e-3f);
    EXPECT_EQ (gainGestures.begins, 0);

    // 9 differs from the default of 3, so a double-click that reset the wrong band would show.
    bands.setPlain ("gain1", 9.0f);
    handles.mouseDoubleClick (eventAt (handles, handles.getHandleCentre (1)));
    EXPECT_FLOAT_EQ (bands.plain ("gain1"), 9.0f);
}

TEST_F (HandlesFixture, DoubleClickReturnsGainToItsDefault)
{
    bands.setPlain ("gain1", -10.0f);
    GestureCounter gainGestures (bands.p ("gain1"));
    handles.mouseDoubleClick (eventAt (handles, handles.getHandleCentre (0), 2));
    EXPECT_NEAR (bands.plain ("gain1"), 3.0f, 1e-4f);
    EXPECT_EQ (gainGestures.begins, 1);
    EXPECT_EQ (gainGestures.ends, 1);
}

TEST_F (HandlesFixture, WheelTurnsQWithinItsRange)
{
    const juce::MouseWheelDetails notch { 0.0f, 0.1f, false, false, false };
    const auto centre = handles.getHandleCentre (0);

    handles.mouseWheelMove (eventAt (handles, centre), notch);
    // A wheel step of 0.1 multiplies Q by 1.1, so 0.707 becomes about 0.778.
    EXPECT_NEAR (bands.plain ("q1"), 0.707f * 1.1f, 1e-4f);

    // Fewer than 30 further steps reach the top of the range at 10, so the rest of the hundred
    // test the limit.
    for (int i = 0; i < 100; ++i)
        handles.mouseWheelMove (eventAt (handles, centre), notch);
    EXPECT_FLOAT_EQ (bands.plain ("q1"), 10.0f);

    for (int i = 0; i < 100; ++i)
        handles.mouseWheelMove (eventAt (handles, centre), { 0.0f, -0.3f, false, false, false });
    EXPECT_NEAR (bands.plain ("q1"), 0.1f, 1e-5f);

    handles.mouseWheelMove (eventAt (handles, { 300.0f, 95.0f }), notch); // over no handle
    EXPECT_NEAR (bands.plain ("q1"), 0.1f, 1e-5f);
}

TEST_F (HandlesFixture, OverlappingHandlesPickTheOneAddedLast)
{
    bands.setPlain ("gain1", 0.0f);
    // Both handles are now on the 0 dB line, and 1 % in frequency is about 0.43 pixels, so the
    // point between them hits both.
    bands.setPlain ("freq2", bands.plain ("freq1") * 1.01f);
    const auto between = (handles.getHandleCentre (0) + handles.getHandleCentre (1)) * 0.5f;
    EXPECT_EQ (handles.handleAt (between), 1);
    EXPECT_EQ (handles.handleAt ({ 300.0f, 95.0f }), -1);

    // Moves the second handle to the left edge, so the first is tested alone.
    bands.setPlain ("freq2", 20.0f);
    // The reach of a handle ends between 11 and 11.5 pixels from its centre.
    EXPECT_EQ (handles.handleAt (handles.getHandleCentre (0) + juce::Point<float> (0.0f, 11.0f)), 0);
    EXPECT_EQ (handles.handleAt (handles.getHandleCentre (0) + juce::Point<float> (0.0f, 11.5f)), -1);
}

TEST_F (HandlesFixture, PaintsEachHandleInItsColour)
{
    juce::Image image (juce::Image::ARGB, 320, 100, true);
    {
        // The inner scope ends the graphics context before the pixels are read.
        juce::Graphics g (image);
        handles.paintEntireComponent (g, false);
    }
    const auto centre = handles.getHandleCentre (1).toInt();
    const auto pixel = image.getPixelAt (centre.x + 4, centre.y);
    // The image starts out transparent, so the alpha found here is the opacity of the handle
    // itself.
    EXPECT_NEAR (pixel.getFloatAlpha(), 0.85f, 0.01f);
    EXPECT_EQ (pixel.withAlpha (1.0f).getHue(), juce::Colours::green.getHue());
}
