/*
 * Drives the equaliser's and the multiband compressor's views with made-up mouse events and checks
 * the parameters, selection and layout that result. Handlers and timerCallback() are called
 * directly, so the outcome does not depend on a running message loop. The views work on a
 * processor that is declared before them and outlives them. The equaliser's curve view and band
 * strip meet only through that processor, which holds the selected band and the parameters.
 */
#include "EffectTesting.h"

#include "nq/plugins/effects/filters/EqBandStrip.h"
#include "nq/plugins/effects/filters/EqProcessor.h"
#include "nq/plugins/effects/filters/EqView.h"
#include "nq/plugins/effects/dynamics/MultibandCompressorProcessor.h"
#include "nq/plugins/effects/dynamics/MultibandView.h"
#include "nq/plugins/ui/Knob.h"
#include "nq/plugins/ui/Switch.h"
#include "nq/plugins/ui/Theme.h"

#include <gtest/gtest.h>

using namespace nq::test::effects;
using nq::plugins::EqBandStrip;
using nq::plugins::EqProcessor;
using nq::plugins::EqView;
using nq::plugins::MultibandCompressorProcessor;
using nq::plugins::MultibandView;

namespace
{

// Builds a left-button event in the component's own coordinates. For a dragged event the press
// point is set 40 px to the right, whatever the real start was, so that the event counts as moved;
// a handler that measures distance from the press would see those 40 px.
juce::MouseEvent mouseAt (juce::Component& component, float x, float y, int clicks = 1, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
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
             now,
             dragged ? juce::Point<float> { x + 40.0f, y } : juce::Point<float> { x, y },
             now,
             clicks,
             dragged };
}

void click (juce::Component& component, float x, float y)
{
    component.mouseDown (mouseAt (component, x, y));
    component.mouseUp (mouseAt (component, x, y));
}

// The release carries the dragged flag too, so a view can tell it from the end of a click.
void drag (juce::Component& component, juce::Point<float> from, juce::Point<float> to)
{
    component.mouseDown (mouseAt (component, from.x, from.y));
    component.mouseDrag (mouseAt (component, to.x, to.y, 1, true));
    component.mouseUp (mouseAt (component, to.x, to.y, 1, true));
}

// Normalised values in parameter order, so two snapshots of one plugin can be compared as a whole.
std::vector<float> allValues (nq::plugins::InternalPlugin& plugin)
{
    std::vector<float> values;
    for (auto* parameter : rangedParameters (plugin))
        values.push_back (parameter->getValue());
    return values;
}

/** The value of the strip's control that shows a knob, in creation order among the knobs. */
double knobValue (const EqBandStrip& strip, int knobIndex)
{
    // The index counts down on knobs alone, because && skips the decrement for other controls.
    // When there are too few knobs the result is NaN, which equals nothing and so fails the
    // comparison.
    for (const auto& control : strip.getControls())
        if (auto* knob = dynamic_cast<nq::plugins::ui::Knob*> (control.get()); knob != nullptr && knobIndex-- == 0)
            return knob->getSlider().getValue();
    return std::nan ("");
}

} // namespace

TEST (EqBandStrip, ShowsTheSelectedBandLaidOutInItsRows)
{
    EqProcessor eq;
    // The bands' order on screen is not that of their ids: the first button shows "band5" and the
    // second "low". The two distinct frequencies tell them apart.
    setPlain (eq, "band5Freq", 123.0f);
    setPlain (eq, "lowFreq", 77.0f);

    EqBandStrip strip (eq);
    strip.setBounds (0, 0, 700, EqBandStrip::preferredHeight);

    EXPECT_EQ (strip.getSelectedBand(), 0);
    EXPECT_TRUE (strip.getBandButton (0).getToggleState());
    EXPECT_FALSE (strip.getBandButton (1).getToggleState());
    ASSERT_EQ (strip.getControls().size(), 6u);
    EXPECT_DOUBLE_EQ (knobValue (strip, 0), 123.0) << "band 1 is \"band5\"";

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (strip.getBandButton (i).getBounds(), juce::Rectangle<int> (i * 40 + 2, 0, 36, 24)) << i;

    const auto& controls = strip.getControls();
    auto* onSwitch = dynamic_cast<nq::plugins::ui::Switch*> (controls[0].get());
    ASSERT_NE (onSwitch, nullptr);
    EXPECT_EQ (onSwitch->getButton().getButtonText(), "On");
    const auto switchWidth = onSwitch->getPreferredWidth();
    // Controls stand 8 px apart, below the button row: the second starts at switchWidth + 8, the
    // third at switchWidth + 8 + 104 + 8.
    const int widths[] = { switchWidth, 104, 72, 72, 72, 104 };
    int x = 0;
    for (size_t i = 0; i < controls.size(); ++i)
    {
        EXPECT_EQ (controls[i]->getBounds(), juce::Rectangle<int> (x, 32, widths[i], 94)) << i;
        x += widths[i] + 8;
    }

    // Narrow: later controls shrink to nothing, the row keeps its height.
    strip.setBounds (0, 0, switchWidth + 120, 60);
    EXPECT_EQ (controls[1]->getWidth(), 104);
    EXPECT_EQ (controls[2]->getWidth(), 0);
    EXPECT_EQ (controls[5]->getWidth(), 0);
    EXPECT_EQ (controls[3]->getHeight(), 94);

    // A click on button 2 shows band 2.
    strip.getBandButton (1).onClick();
    EXPECT_EQ (strip.getSelectedBand(), 1);
    EXPECT_TRUE (strip.getBandButton (1).getToggleState());
    EXPECT_FALSE (strip.getBandButton (0).getToggleState());
    EXPECT_DOUBLE_EQ (knobValue (strip, 0), 77.0);
}

TEST (EqView, HandlesSelectBandsAndDragTheirParametersAndTheStripFollows)
{
    EqProcessor eq;
    prepare (eq, 48000.0, 256);
    EqView view (eq);
    view.setBounds (0, 0, 600, 240);
    EqBandStrip strip (eq);
    strip.setBounds (0, 0, 700, EqBandStrip::preferredHeight);

    auto& handles = view.getHandles();
    // The high-pass and low-pass handles enclose the eight bands, so handle n stands for band
    // index n - 1: handle 2 selects band 1 and moves the "low" parameters.
    ASSERT_EQ (handles.getNumHandles(), 10);
    EXPECT_EQ (handles.getHandle (0).name, "HP");
    EXPECT_EQ (handles.getHandle (0).gainParameter, nullptr);
    EXPECT_EQ (handles.getHandle (2).name, "2");
    EXPECT_EQ (handles.getHandle (2).colour, nq::plugins::ui::theme::meterLow);
    EXPECT_EQ (handles.getHandle (9).colour, nq::plugins::ui::theme::meterHigh);

    // "HP" and "LP" keep the selection.
    for (const int handle : { 0, 9 })
    {
        const auto at = handles.getHandleCentre (handle);
        click (handles, at.x, at.y);
        EXPECT_EQ (strip.getSelectedBand(), 0) << handle;
    }

    const auto at = handles.getHandleCentre (2);
    // 60 px to the right raises the frequency; 40 px up, a smaller y, raises the gain.
    const auto target = at + juce::Point<float> (60.0f, -40.0f);
    drag (handles, at, target);
    EXPECT_EQ (strip.getSelectedBand(), 1);
    EXPECT_TRUE (strip.getBandButton (1).getToggleState());

    const auto& scale = handles.getScale();
    // The expected values come from the view's own scale at the drop point, so the check holds for
    // whatever axis ranges it uses.
    EXPECT_NEAR (plain (eq, "lowFreq"), scale.frequencyForX (target.x), 1.0f);
    EXPECT_NEAR (plain (eq, "lowGain"), scale.dbForY (target.y), 0.1f);
    // The strip's knobs have to match the parameters exactly, although the drag took place in the
    // other view.
    EXPECT_DOUBLE_EQ (knobValue (strip, 0), plain (eq, "lowFreq"));
    EXPECT_DOUBLE_EQ (knobValue (strip, 1), plain (eq, "lowGain"));

    // The selection lives in the processor: a new strip shows it.
    strip.setVisible (false);
    EqBandStrip reopened (eq);
    EXPECT_EQ (reopened.getSelectedBand(), 1);
    EXPECT_TRUE (reopened.getBandButton (1).getToggleState());
}

TEST (EqView, TheCurveAlsoFollowsParametersThatNoHandleCarries)
{
    EqProcessor eq;
    setPlain (eq, "band7Gain", 12.0f);
    EqView view (eq);
    view.setBounds (0, 0, 600, 240);
    const auto boosted = view.getCurveView().getCurvePath().getBounds();

    setPlain (eq, "band7On", 0.0f);
    // Stands in for a timer tick, on which the view picks up changes made outside its handles.
    view.timerCallback();
    const auto flat = view.getCurveView().getCurvePath().getBounds();
    // Pixel y grows downwards, so a curve without the boost has its top at a larger y.
    EXPECT_GT (flat.getY(), boosted.getY() + 20.0f) << "the switched-off band no longer lifts the curve";
}

// At 20 by 20 px there is hardly any room to plot in, so turning a position into a frequency or
// level could give wild or non-finite values.
TEST (EqAndMultibandViews, PressesOnATinyViewChangeNoParameter)
{
    EqProcessor eq;
    MultibandCompressorProcessor multiband;
    EqView eqView (eq);
    MultibandView multibandView (multiband);
    eqView.setBounds (0, 0, 20, 20);
    multibandView.setBounds (0, 0, 20, 20);

    // Taken after the views are built, so the comparison covers the presses alone.
    const auto eqBefore = allValues (eq);
    for (juce::Component* view :
         { static_cast<juce::Component*> (&eqView.getHandles()), static_cast<juce::Component*> (&multibandView) })
        for (const auto& p : { juce::Point<float> { 0.0f, 0.0f }, { 10.0f, 10.0f }, { 19.0f, 19.0f } })
        {
            drag (*view, p, { 5.0f, 15.0f });
            view->mouseDoubleClick (mouseAt (*view, p.x, p.y, 2));
        }

    EXPECT_EQ (allValues (eq), eqBefore);
    // Solo and bypass may flip from a click on a title strip; no level or frequency moves.
    for (const auto* id :
         { "xover1", "xover2", "xover3", "lowThreshold", "lowMidThreshold", "highMidThreshold", "highThreshold" })
        EXPECT_EQ (parameterOf (multiband, id).getValue(), parameterOf (multiband, id).getDefaultValue()) << id;
    // Covers the parameters not named above as well: they may have changed, but must still be
    // finite.
    for (const auto value : allValues (multiband))
        EXPECT_TRUE (std::isfinite (value));
}

// Where targets overlap, a crossover line goes before the title strip and the title strip before a
// threshold line. The presses also show how far from a line it can still be grabbed.
TEST (MultibandView, CrossoversAreHitFirstAndDragsStayInTheirRanges)
{
    MultibandCompressorProcessor multiband;
    MultibandView view (multiband);
    view.setBounds (0, 0, 634, 254);
    const auto area = view.getSpectrumView().getScale().area;
    ASSERT_GT (area.getWidth(), 0.0f);

    // The x axis is logarithmic from 20 Hz to 20 kHz, a ratio of 1000: 1 kHz lies at log(50) /
    // log(1000), about 57 % of the width.
    const auto xOf = [&] (float hz)
    { return area.getX() + std::log (hz / 20.0f) / std::log (1000.0f) * area.getWidth(); };

    // Crossover 1 inside the title strip and within 5 px wins over the band.
    using Target = MultibandView::Target;
    EXPECT_EQ (view.targetAt ({ xOf (1000.0f) + 5.0f, area.getY() + 4.0f }), (Target { Target::crossover, 1 }));
    // 7 px off the line is too far to grab it, and to its right the strip belongs to the band
    // above 1 kHz, index 2.
    EXPECT_EQ (view.targetAt ({ xOf (1000.0f) + 7.0f, area.getY() + 4.0f }), (Target { Target::titleStrip, 2 }));
    const auto thresholdY = area.getY() + area.getHeight() * 20.0f / 72.0f; // -20 dB on -72..0
    EXPECT_EQ (view.targetAt ({ xOf (300.0f), thresholdY + 5.0f }), (Target { Target::threshold, 1 }));
    // A spot away from the lines and the strip gives the empty target.
    EXPECT_EQ (view.targetAt ({ xOf (300.0f), thresholdY + 30.0f }), Target {});

    struct Drag
    {
        int crossover;
        float toX;
        const char* id;
        float expected;
    };
    // Neighbouring crossovers keep a ratio of at least 1.3. With the middle one at 1000 Hz, the
    // lowest stops at 769.2 Hz and the highest at 1300 Hz; upwards the highest ends at 16000 Hz.
    const Drag drags[] = {
        { 0, 10000.0f, "xover1", 1000.0f / 1.3f },
        { 2, 10000.0f, "xover3", 16000.0f },
        { 2, -1000.0f, "xover3", 1000.0f * 1.3f },
    };
    for (const auto& d : drags)
    {
        const auto from = xOf (plain (multiband, d.id));
        drag (view, { from, area.getCentreY() }, { d.toX, area.getCentreY() });
        EXPECT_NEAR (plain (multiband, d.id), d.expected, 1.0f) << d.id;
        // Back to the default, so that the next drag meets its neighbours where the table expects
        // them. The default is stored normalised and setPlain() takes plain units, hence the
        // conversion.
        setPlain (multiband, d.id,
                  parameterOf (multiband, d.id).convertFrom0to1 (parameterOf (multiband, d.id).getDefaultValue()));
    }

    // An empty allowed range: crossover 3 set by its knob below 1.69 times crossover 1.
    setPlain (multiband, "xover3", 150.0f);
    // With crossover 3 at 150 Hz, crossover 2 may go no higher than 150 / 1.3 = 115.4 Hz, which is
    // below 1.3 times crossover 1. No value fits, so the drag must leave it alone.
    const auto before = plain (multiband, "xover2");
    drag (view, { xOf (before), area.getCentreY() }, { xOf (before) + 50.0f, area.getCentreY() });
    EXPECT_EQ (plain (multiband, "xover2"), before);
    setPlain (multiband, "xover3", 6000.0f);

    // Thresholds: the bottom of the plot is -60 dB, above it 0 dB.
    drag (view, { xOf (300.0f), thresholdY }, { xOf (300.0f), area.getBottom() + 50.0f });
    EXPECT_EQ (plain (multiband, "lowMidThreshold"), -60.0f);
    // The line now sits at -60 dB, 60/72 of the way down, and has to be grabbed there. The plot
    // reaches down to -72 dB, further than the threshold can go.
    drag (view, { xOf (300.0f), area.getY() + area.getHeight() * 60.0f / 72.0f }, { xOf (300.0f), -50.0f });
    EXPECT_EQ (plain (multiband, "lowMidThreshold"), 0.0f);
    // A line inside the title strip belongs to the strip: a double click there bypasses instead.
    view.mouseDoubleClick (mouseAt (view, xOf (300.0f), area.getY() + 1.0f, 2));
    EXPECT_EQ (plain (multiband, "lowMidBypass"), 1.0f);
    EXPECT_EQ (plain (multiband, "lowMidThreshold"), 0.0f);

    const auto minus30 = area.getY() + area.getHeight() * 30.0f / 72.0f;
    setPlain (multiband, "lowMidThreshold", -30.0f);
    // 3 px off is near enough to hit the line, and the double click puts the threshold back to -20
    // dB.
    view.mouseDoubleClick (mouseAt (view, xOf (300.0f), minus30 + 3.0f, 2));
    EXPECT_NEAR (plain (multiband, "lowMidThreshold"), -20.0f, 1.0e-4f);
}

TEST (MultibandView, TitleStripsSoloOnClickAndBypassOnDoubleClick)
{
    MultibandCompressorProcessor multiband;
    MultibandView view (multiband);
    view.setBounds (0, 0, 634, 254);
    const auto band = view.bandArea (1);
    // 8 px below the band's top edge is inside its title strip.
    const auto title = juce::Point<float> (band.getCentreX(), band.getY() + 8.0f);

    click (view, title.x, title.y);
    EXPECT_EQ (plain (multiband, "lowMidSolo"), 1.0f);

    // A press dragged before its release is no click.
    view.mouseDown (mouseAt (view, title.x, title.y));
    view.mouseDrag (mouseAt (view, title.x + 30.0f, title.y, 1, true));
    view.mouseUp (mouseAt (view, title.x + 30.0f, title.y, 1, true));
    EXPECT_EQ (plain (multiband, "lowMidSolo"), 1.0f);

    click (view, title.x, title.y);
    EXPECT_EQ (plain (multiband, "lowMidSolo"), 0.0f);

    // A double click: the first click solos, the second press and release do nothing, the double click bypasses and
    // unsolos.
    click (view, title.x, title.y);
    view.mouseDown (mouseAt (view, title.x, title.y, 2));
    view.mouseUp (mouseAt (view, title.x, title.y, 2));
    view.mouseDoubleClick (mouseAt (view, title.x, title.y, 2));
    EXPECT_EQ (plain (multiband, "lowMidSolo"), 0.0f);
    EXPECT_EQ (plain (multiband, "lowMidBypass"), 1.0f);

    juce::Image image (juce::Image::ARGB, 634, 254, true);
    juce::Graphics g (image);
    // Paints once with a bypassed band; the test looks at no pixels, just at getting through.
    view.paintOverChildren (g);
}

TEST (MultibandView, ShownReductionsJumpUpAndFallByAQuarterPerTick)
{
    MultibandCompressorProcessor multiband;
    // A low threshold and a high ratio make the 50 Hz tone, which falls in the lowest band, cause
    // a large reduction.
    setPlain (multiband, "lowThreshold", -60.0f);
    setPlain (multiband, "lowRatio", 20.0f);
    prepare (multiband, 48000.0, 512);
    MultibandView view (multiband);
    view.setBounds (0, 0, 634, 254);

    auto loud = sine (2, 24000, 50.0, 48000.0, 0.5f);
    runInBlocks (multiband, loud, 512);
    // The processor reports reductions as negative dB and the view shows them as positive, hence
    // the minus sign.
    const auto reduction = -multiband.getBandReductionDb (0);
    ASSERT_GT (reduction, 12.0f);
    view.timerCallback();
    EXPECT_FLOAT_EQ (view.getDisplayedReduction (0), reduction);

    // A tenth of a second of silence lets the band recover in part, so the measured reduction
    // drops below the one shown.
    auto silence = juce::AudioBuffer<float> (2, 4800);
    silence.clear();
    runInBlocks (multiband, silence, 512);
    const auto lower = -multiband.getBandReductionDb (0);
    ASSERT_LT (lower, reduction);
    view.timerCallback();
    // With 20 dB shown and 12 dB measured, one tick gives 20 + (12 - 20) x 0.25 = 18 dB.
    EXPECT_FLOAT_EQ (view.getDisplayedReduction (0), reduction + (lower - reduction) * 0.25f);
    EXPECT_EQ (view.getDisplayedReduction (1), 0.0f);

    // Narrow bands and a tiny view paint without trouble.
    for (const int width : { 634, 120, 30 })
    {
        view.setBounds (0, 0, width, 254);
        juce::Image image (juce::Image::ARGB, width, 254, true);
        juce::Graphics g (image);
        view.paintOverChildren (g);
    }
}
