/*
 * Drives the play view as a user would, with synthetic mouse events, drops and parameter changes,
 * and checks both the view and the processor behind it. Page switches and edits made through the
 * view act at once, while changes made directly on the processor reach the captions, selectors and
 * meters only when tick runs, so many tests change something, call tick and then look. Modulations
 * live in numbered slots on the processor, and the knobs show them as chips. The last test counts
 * repaint requests to prove that a view with nothing new to show stays quiet.
 */
#include "WaveUiFixture.h"

#include "nq/wave/ui/PlayView.h"

namespace
{
using namespace nq::wave::ui;
using nq::test::mouseAt;
using nq::wave::engine::ModSource;
using nq::wave::engine::ModTarget;

class PlayViewTest : public nq::test::WaveUiFixture
{
protected:
    void SetUp() override
    {
        WaveUiFixture::SetUp();
        view = std::make_unique<PlayView> (*processor);
    }
    void TearDown() override
    {
        // The view goes before the fixture takes down the processor it was built on.
        view.reset();
        WaveUiFixture::TearDown();
    }

    // Presses at (5, 5) and releases that many pixels further right. With no travel there is no
    // drag event at all, as with a still mouse. The down position is passed along each time
    // because the target measures the distance from it.
    void click (juce::Component& target, float travel = 0.0f)
    {
        const juce::Point<float> down { 5.0f, 5.0f };
        target.mouseDown (mouseAt (target, down, down));
        if (travel > 0.0f)
            target.mouseDrag (mouseAt (target, down + juce::Point<float> (travel, 0.0f), down));
        target.mouseUp (mouseAt (target, down + juce::Point<float> (travel, 0.0f), down));
    }

    std::unique_ptr<PlayView> view;
};

TEST_F (PlayViewTest, StartsOnTheAmpEnvelopePageAndHandlesSwitchPages)
{
    EXPECT_EQ (view->getTab(), PlayView::Tab::envelope1);
    EXPECT_TRUE (view->getKnob ("env1.attack")->isVisible());
    EXPECT_FALSE (view->getKnob ("env2.attack")->isVisible());
    EXPECT_FALSE (view->getKnob ("lfo1.rate")->isVisible());
    EXPECT_TRUE (view->getSourceHandle (ModSource::Envelope1)->isSelected());
    EXPECT_FALSE (view->getMatrixButton().getToggleState());

    // Four pixels is the largest travel that still counts as a click, so this tests the limit from
    // inside and the 6 pixels below test it from outside.
    click (*view->getSourceHandle (ModSource::Lfo2), 4.0f);
    EXPECT_EQ (view->getTab(), PlayView::Tab::lfo2);
    EXPECT_TRUE (view->getKnob ("lfo2.rate")->isVisible());
    EXPECT_TRUE (view->getControl ("lfo2.shape")->isVisible());
    EXPECT_FALSE (view->getKnob ("env1.attack")->isVisible());
    EXPECT_TRUE (view->getSourceHandle (ModSource::Lfo2)->isSelected());
    EXPECT_FALSE (view->getSourceHandle (ModSource::Envelope1)->isSelected());

    // More than 4 pixels is a drag (which needs a window to start), not a click.
    click (*view->getSourceHandle (ModSource::Envelope2), 6.0f);
    EXPECT_EQ (view->getTab(), PlayView::Tab::lfo2);

    view->getMatrixButton().triggerClick();
    // triggerClick only posts a message, so the message loop has to run briefly before the tab can
    // change.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (view->getTab(), PlayView::Tab::matrix);
    EXPECT_TRUE (view->getMatrixButton().getToggleState());
}

TEST_F (PlayViewTest, MatrixCountFollowsAssignmentsAtTheNextTick)
{
    EXPECT_EQ (view->getMatrixButton().getButtonText(), "MATRIX  0 of 16");
    processor->addModulation (ModSource::Lfo1, ModTarget::Cutoff, 0.5f);
    // The text is still old here on purpose: the view does not listen for assignments but compares
    // at each tick.
    EXPECT_EQ (view->getMatrixButton().getButtonText(), "MATRIX  0 of 16");
    view->tick();
    EXPECT_EQ (view->getMatrixButton().getButtonText(), "MATRIX  1 of 16");
}

TEST_F (PlayViewTest, MacroCaptionsFollowThePreset)
{
    view->tick();
    EXPECT_EQ (view->getKnob ("macro2.value")->getTitle(), "Macro 2");
    auto& state = processor->getParameterState().state;
    // The names are one comma-separated text, matched by position. Spaces around a name are
    // dropped, and the empty third entry falls back to "Macro 3" without shifting "Space" away
    // from the fourth knob.
    state.setProperty ("presetMacros", "Bright, Wobble, , Space", nullptr);
    view->tick();
    EXPECT_EQ (view->getKnob ("macro1.value")->getTitle(), "Bright");
    EXPECT_EQ (view->getKnob ("macro2.value")->getTitle(), "Wobble");
    EXPECT_EQ (view->getKnob ("macro3.value")->getTitle(), "Macro 3");
    EXPECT_EQ (view->getKnob ("macro4.value")->getTitle(), "Space");
}

TEST_F (PlayViewTest, BindingsAndLookups)
{
    const auto ids = view->getBoundParameterIds();
    EXPECT_EQ (ids[ids.size() - 1], "delay.pingpong");
    EXPECT_TRUE (ids.contains ("dizo.amount"));
    // A bound parameter need not have a knob: this one has its own kind of control, so the knob
    // lookup gives null. Code that walks the ids has to expect that.
    EXPECT_EQ (view->getKnob ("dizo.amount"), nullptr);
    EXPECT_EQ (view->getKnob ("osc1.table"), nullptr);
    EXPECT_NE (view->getKnob ("vcf1.cutoff"), nullptr);
    EXPECT_EQ (view->getKnob ("vcf1.cutoff")->getWidth(), 84);
    // The knob component is wider than its slider: 84 against 62. The sliders here match the
    // diameters the layout gives for the same controls, 62 and 40.
    EXPECT_EQ (view->getKnob ("vcf1.cutoff")->getSlider().getWidth(), 62);
    EXPECT_EQ (view->getKnob ("osc1.pos")->getSlider().getWidth(), 40);
}

TEST (SourceDescriptions, OnlyNumberedSourcesAreAccepted)
{
    // The cases surround the accepted range of 1 to 12: zero, one too many, no number, a missing
    // prefix and a prefix that does not start the text. All of these give None and raise no error,
    // because any drag in the window may offer its text here.
    const std::pair<const char*, ModSource> cases[] {
        { "ondrel-source:2", ModSource::Lfo1 },  { "ondrel-source:12", ModSource::Macro4 },
        { "ondrel-source:0", ModSource::None },  { "ondrel-source:13", ModSource::None },
        { "ondrel-source:", ModSource::None },   { "source:2", ModSource::None },
        { "xondrel-source:2", ModSource::None },
    };
    for (const auto& [text, source] : cases)
        EXPECT_EQ (sourceFromDrag (juce::var (text)), source) << text;
    // The reverse direction writes the enum number, so renumbering the sources changes the drag
    // text too.
    EXPECT_EQ (sourceDescription (ModSource::Random), "ondrel-source:7");
}

TEST_F (PlayViewTest, DroppingASourceAddsAQuarterAndShowsAChip)
{
    auto& knob = *view->getKnob ("vcf1.cutoff");
    ASSERT_TRUE (view->dropSource (ModSource::Lfo1, "vcf1.cutoff"));
    // The slot number is looked up after the drop because dropSource reports only success, not
    // where the modulation went.
    const int slot = processor->findModulation (ModSource::Lfo1, ModTarget::Cutoff);
    ASSERT_GE (slot, 0);
    EXPECT_FLOAT_EQ (processor->getModulation (slot).amount, 0.25f);

    const auto chip = knob.getChipBounds (slot);
    ASSERT_FALSE (chip.isEmpty());
    // Moving over the chip with no button down switches the knob's label from its own text to the
    // source and amount.
    knob.mouseMove (mouseAt (knob, chip.getCentre().toFloat(), chip.getCentre().toFloat(), {}));
    EXPECT_EQ (knob.labelText(), "L1 +25 %");

    // LFO 1 sweeps both ways, Envelope 2 one way.
    const auto range = knob.getRange (slot);
    EXPECT_GT (range.high, range.base);
    EXPECT_LT (range.low, range.base);
    ASSERT_TRUE (view->dropSource (ModSource::Envelope2, "vcf1.cutoff"));
    // Envelope 2 only adds, so with a positive amount the low end of its range stays on the base
    // value.
    const auto oneSided = knob.getRange (processor->findModulation (ModSource::Envelope2, ModTarget::Cutoff));
    EXPECT_FLOAT_EQ (oneSided.low, oneSided.base);

    // A second drop of the same source leaves the amount alone.
    processor->setModulationAmount (slot, 0.6f);
    // The repeated drop still counts as accepted, but the existing slot is kept: 0.6 does not fall
    // back to the starting 0.25.
    EXPECT_TRUE (view->dropSource (ModSource::Lfo1, "vcf1.cutoff"));
    EXPECT_FLOAT_EQ (processor->getModulation (slot).amount, 0.6f);
}

TEST_F (PlayViewTest, ChipDragsSetTheAmount)
{
    struct Case
    {
        float dy;
        bool shift;
        float expected;
    };
    // Each case starts from the dropped 0.25. Up is positive and 150 pixels are worth 1.0, so 75
    // up gives 0.25 + 0.5 = 0.75. Shift makes the drag four times finer: 0.25 + 0.125 = 0.375. 75
    // down gives -0.25, and 150 up would give 1.25 but stops at 1.0.
    const Case cases[] {
        { -75.0f, false, 0.75f }, { -75.0f, true, 0.375f }, { 75.0f, false, -0.25f }, { -150.0f, false, 1.0f }
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.dy << (c.shift ? " shift" : ""));
        auto& knob = *view->getKnob ("vcf1.resonance");
        ASSERT_TRUE (view->dropSource (ModSource::Envelope2, "vcf1.resonance"));
        const int slot = processor->findModulation (ModSource::Envelope2, ModTarget::Resonance);
        const auto centre = knob.getChipBounds (slot).getCentre().toFloat();
        const juce::ModifierKeys mods (juce::ModifierKeys::leftButtonModifier |
                                       (c.shift ? juce::ModifierKeys::shiftModifier : 0));
        knob.mouseDown (mouseAt (knob, centre, centre, mods));
        knob.mouseDrag (mouseAt (knob, centre + juce::Point<float> (0.0f, c.dy), centre, mods));
        knob.mouseUp (mouseAt (knob, centre + juce::Point<float> (0.0f, c.dy), centre, mods));
        EXPECT_NEAR (processor->getModulation (slot).amount, c.expected, 1.0e-4f);
        // The slot must be freed here: dropping onto an existing assignment keeps its amount, so
        // the next case would otherwise start from the last result instead of 0.25.
        processor->removeModulation (slot);
    }
}

TEST_F (PlayViewTest, ANegativeAmountShowsItsSignAndFourSlotsShowThreeChips)
{
    auto& knob = *view->getKnob ("vcf1.cutoff");
    // The drop order sets the slot order, which decides the chips: the first three slots get one
    // and the fourth gets an empty rectangle, though it still modulates.
    for (const auto source : { ModSource::Lfo1, ModSource::Lfo2, ModSource::Envelope2, ModSource::Velocity })
        ASSERT_TRUE (view->dropSource (source, "vcf1.cutoff"));
    const auto slots = knob.getSlots();
    ASSERT_EQ (slots.size(), 4u);
    EXPECT_FALSE (knob.getChipBounds (slots[2]).isEmpty());
    EXPECT_TRUE (knob.getChipBounds (slots[3]).isEmpty());
    // The row of chips is 55 pixels wide and centred in the 84 pixel knob; the integer division
    // gives 14.
    EXPECT_EQ (knob.getChipBounds (slots[0]).getX(), (84 - 55) / 2);

    knob.setAmount (slots[0], -0.4f);
    const auto chip = knob.getChipBounds (slots[0]).getCentre().toFloat();
    knob.mouseMove (mouseAt (knob, chip, chip, {}));
    EXPECT_EQ (knob.labelText(), "L1 -40 %");

    // A double-click on a chip removes its slot.
    knob.mouseDoubleClick (mouseAt (knob, chip, chip, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 2));
    EXPECT_EQ (knob.getSlots().size(), 3u);
}

TEST_F (PlayViewTest, UnmodulatableKnobsRefuseSources)
{
    // A hand-made drag of LFO 1, so the knobs can be asked whether they want it without a real
    // drag, which would need a window.
    juce::DragAndDropTarget::SourceDetails details (juce::var ("ondrel-source:2"),
                                                    view->getSourceHandle (ModSource::Lfo1), {});
    for (const char* id : { "voice.glide", "chorus.mix", "env1.attack", "macro1.value" })
    {
        SCOPED_TRACE (id);
        auto& knob = *view->getKnob (id);
        // Both ways in are checked: the knob declines the drag while it hovers, and the view
        // refuses the drop even when called directly.
        EXPECT_FALSE (knob.isInterestedInDragSource (details));
        EXPECT_FALSE (view->dropSource (ModSource::Lfo1, id));
    }
    // The refused drops must leave no slot behind, so the count is still zero.
    EXPECT_EQ (processor->getModulationCount(), 0);
    EXPECT_TRUE (view->getKnob ("vcf1.cutoff")->isInterestedInDragSource (details));
    EXPECT_FALSE (view->dropSource (ModSource::Lfo1, "no.such"));
}

TEST_F (PlayViewTest, PowerModeShowsItsSelectorAndEnablesDriveAtTheNextTick)
{
    auto* transistor = view->getControl ("power.transistor");
    auto* tube = view->getControl ("power.tube");
    auto* drive = view->getKnob ("power.drive");
    setPlain ("power.mode", 0.0f);
    view->tick();
    EXPECT_FALSE (transistor->isVisible());
    EXPECT_FALSE (tube->isVisible());
    EXPECT_FALSE (drive->isEnabled());

    setPlain ("power.mode", 2.0f);
    // The parameter has changed but the knob has not: enabling waits for the tick, like the
    // selectors.
    EXPECT_FALSE (drive->isEnabled());
    view->tick();
    EXPECT_TRUE (tube->isVisible());
    EXPECT_FALSE (transistor->isVisible());
    EXPECT_TRUE (drive->isEnabled());

    setPlain ("power.mode", 0.0f);
    view->tick();
    EXPECT_FALSE (tube->isVisible());
    EXPECT_FALSE (drive->isEnabled());
}

TEST_F (PlayViewTest, OutputMeterHoldsAndDecaysToRest)
{
    setPlain ("master.volume", 0.0f);
    juce::MidiBuffer on;
    on.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    render (on);
    for (int i = 0; i < 4; ++i)
        render();
    view->tick();
    const float held = view->getOutputPeak (0);
    // Confirms that something was heard at this volume setting; with a silent start the decay
    // checks below would prove nothing.
    ASSERT_GT (held, 0.0f);

    juce::MidiBuffer off;
    // All notes off lets the voices release, so the sound fades out instead of stopping at once.
    off.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    render (off);
    // Wait for the engine to fall silent, then each tick keeps 0.82 of the level until it reaches zero.
    for (int i = 0; i < 2000 && processor->getEngine().getOutputPeak (0) > 0.0f; ++i)
        render();
    // The loop above is limited to 2000 blocks, so a sound that does not end fails here instead of
    // hanging the test.
    ASSERT_EQ (processor->getEngine().getOutputPeak (0), 0.0f);
    // No tick ran while the engine faded, so the view still holds its old peak and the next tick
    // shows exactly one decay step.
    const float before = view->getOutputPeak (0);
    view->tick();
    ASSERT_GT (before, 0.0f);
    // One step keeps 82 %, so 0.5 becomes 0.41. Results below 0.00001 become exactly zero, which
    // lets the meter come to rest.
    EXPECT_NEAR (view->getOutputPeak (0), before * 0.82f >= 0.00001f ? before * 0.82f : 0.0f, 1.0e-6f);
    // 200 ticks are plenty: even a level of 1.0 falls under the 0.00001 limit after about 60. The
    // exact comparison with zero works only because of that cut-off.
    for (int i = 0; i < 200; ++i)
        view->tick();
    EXPECT_EQ (view->getOutputPeak (0), 0.0f);
}

TEST_F (PlayViewTest, PanelSnapshot)
{
    ASSERT_TRUE (view->dropSource (ModSource::Lfo1, "vcf1.cutoff"));
    view->tick();
    const auto image = nq::test::paintAlone (*view);
    nq::test::saveSnapshot (image, "ondrel-play-view");
    // The filter panel's accent outline and a panel body away from any control.
    EXPECT_GT (image.getPixelAt (1000, 120).getBrightness(), 0.0f);
    // Full alpha shows that the panel paints its own background and lets nothing behind it
    // through.
    const auto body = image.getPixelAt (300, 236 - 10);
    EXPECT_EQ (body.getAlpha(), 255);
}
} // namespace

namespace
{
/** Counts every repaint asked of a component or any of its children, without a window. */
struct RepaintCounter : juce::CachedComponentImage
{
    int repaints = 0;
    void paint (juce::Graphics&) override {}
    // JUCE asks the cached image first when a component, or a child inside it, wants a repaint.
    // Returning false ends the request here, so it is counted but goes no further up.
    bool invalidateAll() override
    {
        ++repaints;
        return false;
    }
    bool invalidate (const juce::Rectangle<int>&) override
    {
        ++repaints;
        return false;
    }
    void releaseResources() override {}
};

TEST_F (PlayViewTest, APanelAtRestRepaintsNothing)
{
    // JUCE drops repaint requests of an invisible component, so without this the counter would
    // stay at zero and the test would pass for the wrong reason.
    view->setVisible (true);
    auto* counter = new RepaintCounter();
    view->setCachedComponentImage (counter); // the view owns it from here
    // The first ticks may still bring the view up to date with the processor, so their repaints
    // are discarded and counting starts afterwards.
    for (int i = 0; i < 3; ++i)
        view->tick();
    counter->repaints = 0;
    for (int i = 0; i < 30; ++i)
        view->tick();
    EXPECT_EQ (counter->repaints, 0);

    // A change does show: the counter is not stuck.
    setPlain ("osc1.pos", 0.9f);
    view->tick();
    EXPECT_GT (counter->repaints, 0);
    // This deletes the counter, so the pointer must not be read after this line.
    view->setCachedComponentImage (nullptr);
}
} // namespace
