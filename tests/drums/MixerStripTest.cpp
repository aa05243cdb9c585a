/*
 * Checks the level bar's ballistics and colours, then the layout, buttons and mouse gestures of
 * the mixer's strips. The bar tests call advance by hand with a fixed step of a thirtieth of a
 * second, so no timer is involved and each tick has an exact expected level. The strip tests build
 * a mixer on the fixture's processor parameters and feed it constant meter readings. Clicks are
 * delivered by calling the handlers directly, and their effect is read back from the parameter or
 * from the list the callback fills.
 */
#include "EditorFixtures.h"

#include "nq/drums/processor/ParameterIds.h"
#include "nq/drums/ui/ChannelStrip.h"
#include "nq/drums/ui/LevelBar.h"
#include "nq/drums/ui/MixerView.h"

#include "nq/plugins/ui/Theme.h"
#include "nq/test/Snapshots.h"

namespace
{
using namespace nq::drums;
using nq::drums::test::mouseAt;

TEST (DrumLevelBar, FallsHoldsAndNeverDropsTheMarkerBelowTheBar)
{
    // The bar's source captures this variable by reference, so assigning to it later changes what
    // the next advance reads.
    float input = -6.0f;
    LevelBar bar ([&input] { return input; });
    // The first advance jumps straight up to the input: a rise is not smoothed, and the marker
    // goes with it.
    bar.advance (1.0f / 30.0f);
    EXPECT_FLOAT_EQ (bar.getLevel(), -6.0f);
    EXPECT_FLOAT_EQ (bar.getPeak(), -6.0f);

    input = -100.0f;
    // The fall is 0.8 dB per tick, 24 dB in a second, so the bar stands at -30 dB after tick 30
    // although the input is already at -100.
    for (int tick = 1; tick <= 30; ++tick)
    {
        bar.advance (1.0f / 30.0f);
        ASSERT_NEAR (bar.getLevel(), -6.0f - 0.8f * static_cast<float> (tick), 1e-3f) << tick;
        if (tick < 30)
        {
            ASSERT_FLOAT_EQ (bar.getPeak(), -6.0f) << tick;
        }
    }
    // The hold ends on the 30th tick: from there the marker falls 1.2 dB per tick, never below the bar.
    EXPECT_NEAR (bar.getPeak(), -7.2f, 1e-3f);
    // Unchecked, the marker would pass the bar within this loop: it starts 22.8 dB above and
    // closes in by 0.4 dB per tick, so they meet at tick 57. Fewer than 57 ticks would never test
    // the lower limit.
    float previous = bar.getPeak();
    for (int tick = 0; tick < 60; ++tick)
    {
        bar.advance (1.0f / 30.0f);
        EXPECT_GE (bar.getPeak(), bar.getLevel());
        EXPECT_LE (bar.getPeak(), previous);
        previous = bar.getPeak();
    }
}

TEST (DrumLevelBar, PaintsClipAboveSixAndOnlyTheMarkForSilence)
{
    float input = 9.0f;
    LevelBar bar ([&input] { return input; });
    bar.setSize (10, 132);
    bar.advance (1.0f / 30.0f);
    auto image = bar.createComponentSnapshot (bar.getLocalBounds(), true, 1.0f);
    // The rows lie near the top, the middle and the bottom of the 132 pixels: above 6 dB the whole
    // bar takes the clip colour, not just its upper end.
    for (const int y : { 2, 66, 129 })
        EXPECT_EQ (image.getPixelAt (5, y), nq::plugins::ui::theme::meterClip) << y;

    LevelBar silent ([] { return -100.0f; });
    silent.setSize (10, 132);
    silent.advance (1.0f / 30.0f);
    image = silent.createComponentSnapshot (silent.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (image.getPixelAt (5, 100), nq::plugins::ui::theme::backgroundInput);
    // The mark sits 120 pixels above the bottom edge, which is row 12, and stays visible with no
    // level behind it.
    EXPECT_NE (image.getPixelAt (5, 132 - 120), nq::plugins::ui::theme::backgroundInput); // the 0 dB mark
}

// Owns the list that the mixer's effects callback writes to. The callback captures the fixture, so
// a mixer must not outlive the test that made it.
class MixerStripTest : public nq::drums::test::PreparedProcessor
{
protected:
    // Without effects the mixer receives an empty function, which is how it learns to leave the
    // buttons out. The last function reports effects as active on strip 2 alone, giving the tests
    // one lit button to look for.
    std::unique_ptr<MixerView> makeMixer (bool withEffects)
    {
        auto mixer = std::make_unique<MixerView> (
            processor->getParameterState(), [] (Channel) { return -20.0f; }, [] { return -10.0f; },
            withEffects ? MixerView::ShowEffects ([this] (std::size_t strip) { shown.push_back (strip); })
                        : MixerView::ShowEffects(),
            [] (std::size_t strip) { return strip == 2; });
        mixer->setSize (1180, 400);
        return mixer;
    }

    std::vector<std::size_t> shown;
};

TEST_F (MixerStripTest, StripsLayOutFaderMeterAndButtons)
{
    auto mixer = makeMixer (true);
    ASSERT_EQ (mixer->getNumStrips(), 17u);
    auto& kickIn = mixer->getStrip (0);
    EXPECT_EQ (kickIn.getWidth(), 66);
    EXPECT_EQ (kickIn.getFader().getWidth(), 48);
    EXPECT_EQ (kickIn.getMeter().getWidth(), 10);
    EXPECT_EQ (kickIn.getNameLabel().getText(), "Kick In");
    EXPECT_TRUE (kickIn.getPanKnob().isVisible());
    EXPECT_TRUE (kickIn.getMuteButton().isVisible());

    // The master has no pan and no buttons: its fader reaches the bottom margin.
    auto& master = mixer->getStrip (40);
    // An index past the end is held to the last strip, so 40 and 16 yield the same object.
    EXPECT_EQ (&master, &mixer->getStrip (16));
    EXPECT_EQ (master.getNameLabel().getText(), "Master");
    EXPECT_FALSE (master.getPanKnob().isVisible());
    EXPECT_FALSE (master.getMuteButton().isVisible());
    EXPECT_EQ (master.getFader().getBottom(), master.getHeight() - 3);

    // Strip 8 and 14 begin after an extra gap.
    EXPECT_EQ (mixer->getStrip (8).getX(), 8 + 8 * 68 + 2);
    // Strips repeat every 68 pixels from a margin of 8, and the extra gaps add up along the row:
    // strip 16 starts at 8 + 1088 + 6 = 1102.
    EXPECT_EQ (mixer->getStrip (16).getX(), 8 + 16 * 68 + 6);

    mixer->setEffectsShown (3);
    for (std::size_t i = 0; i < 17; ++i)
        EXPECT_EQ (mixer->getStrip (i).isEffectsShown(), i == 3) << i;

    // The "FX" button opens that strip's effects and is lit by the effects-active function.
    mixer->getStrip (16).getEffectsButton().onClick();
    EXPECT_EQ (shown, std::vector<std::size_t> { 16 });
    EXPECT_TRUE (mixer->getStrip (2).getEffectsButton().getToggleState());
    EXPECT_FALSE (mixer->getStrip (3).getEffectsButton().getToggleState());

    // Narrow: the last strips shrink to nothing instead of overlapping.
    mixer->setSize (300, 400);
    // Strip 3 ends near 8 + 3 * 68 + 66 = 278, inside the limit of 292, while nothing is left for
    // the master.
    EXPECT_EQ (mixer->getStrip (16).getWidth(), 0);
    EXPECT_LE (mixer->getStrip (3).getRight(), 300 - 8);

    {
        // The full width must come back before the snapshot, as strips of zero width would show no
        // name.
        mixer->setSize (1180, 400);
        const auto image = nq::drums::test::snapshot (*mixer, "kettavo_mixer_view");
        EXPECT_GT (nq::drums::test::distinctColours (image), 8);
        for (std::size_t i = 0; i < mixer->getNumStrips(); ++i)
        {
            auto& name = mixer->getStrip (i).getNameLabel();
            // The image covers the whole mixer, so the label's bounds are converted to mixer
            // coordinates before its ink is measured.
            EXPECT_GT (nq::test::inkShare (image, mixer->getLocalArea (&name, name.getLocalBounds())), 0.02)
                << i << ": each strip writes its name";
        }
    }
}

TEST_F (MixerStripTest, WithoutShowEffectsNoStripHasAnFxButton)
{
    auto mixer = makeMixer (false);
    for (std::size_t i = 0; i < mixer->getNumStrips(); ++i)
        EXPECT_FALSE (mixer->getStrip (i).hasEffectsButton()) << i;
}

TEST_F (MixerStripTest, DoubleClickAndAltClickRestoreTheFactoryLevel)
{
    auto mixer = makeMixer (true);
    auto& strip = mixer->getStrip (2);
    auto& fader = strip.getFader();
    auto* level = processor->getParameterState().getParameter (parameterIds::channel (Channel::snareTop, "level"));
    ASSERT_NE (level, nullptr);
    // This is the normalised default, on the same 0 to 1 scale as getValue, so the two compare
    // directly.
    const float factory = level->getDefaultValue();

    struct Case
    {
        int clicks;
        juce::ModifierKeys mods;
    };
    const Case cases[] = { { 2, juce::ModifierKeys::leftButtonModifier },
                           { 1, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier |
                                                    juce::ModifierKeys::altModifier) } };
    for (const auto& c : cases)
    {
        // Moving the level away first, and asserting that it moved, keeps the test from passing
        // when a gesture does nothing.
        level->setValueNotifyingHost (0.1f);
        ASSERT_NE (level->getValue(), factory);
        const auto centre = fader.getLocalBounds().getCentre().toFloat();
        if (c.clicks == 2)
            fader.mouseDoubleClick (mouseAt (fader, centre, c.mods, 2));
        else
        {
            fader.mouseDown (mouseAt (fader, centre, c.mods));
            fader.mouseUp (mouseAt (fader, centre, c.mods));
        }
        EXPECT_NEAR (level->getValue(), factory, 1e-4f) << c.clicks;
    }
}
} // namespace
