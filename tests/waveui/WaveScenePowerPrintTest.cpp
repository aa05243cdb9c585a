/*
 * Checks two parts of the scene that follow the processor's state: the output stage behind the
 * case and the image printed on the front panel. A mode change shows another stage and redraws the
 * print at once, whereas tube glow, macro captions and the LFO page are picked up by refresh. The
 * print is judged by comparing image pointers and by reading the alpha of single pixels.
 */
#include "WaveSceneFixture.h"

#include <gtest/gtest.h>

namespace
{
using nq::wave::ui::PlayView;

class WaveScenePowerPrintTest : public nq::test::WaveSceneFixture
{
protected:
    void setMode (float mode)
    {
        auto* parameter = processor->getParameterState().getParameter ("power.mode");
        // setValueNotifyingHost wants a value from 0 to 1, so the plain mode number is converted
        // by the parameter's own range first.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (mode));
    }
    bool groupShown (int group, bool shown) const
    {
        const auto [first, count] = scene->getPowerStage().getGroup (group);
        for (int n = first; n < first + count; ++n)
            if (scene->getScene().nodes[static_cast<size_t> (n)].visible != shown)
                return false;
        // An empty group would pass the loop for either value of shown, so it counts as a failure.
        // A group with mixed visibility fails for both values too.
        return count > 0;
    }
    /** Alpha of the printed panel at a layout point. */
    int printAlpha (juce::Point<float> at) const
    {
        const auto& image = *scene->getPrint().getPrintImage();
        // The print has two pixels per layout unit and four bytes per pixel, alpha last. Point
        // (10, 20) is pixel (20, 40), byte 4 * (40 * 2540 + 20) + 3 = 406483. The point must lie
        // inside the print, as nothing checks the range.
        const auto x = static_cast<size_t> (std::lround (2.0f * at.x));
        const auto y = static_cast<size_t> (std::lround (2.0f * at.y));
        return image.pixels[4 * (y * static_cast<size_t> (image.width) + x) + 3];
    }
    /** The top of a knob's printed scale. */
    juce::Point<float> scaleTop (const juce::String& id, float radius) const
    {
        const auto* placed = scene->getLayout().find (id);
        EXPECT_NE (placed, nullptr) << id;
        // Layout y grows downwards, so taking the radius away goes up from the knob's centre.
        return { placed->centre().x, placed->centre().y - radius };
    }
};

TEST_F (WaveScenePowerPrintTest, OnlyTheChosenOutputStageIsShown)
{
    makeScene();
    struct Case
    {
        float mode;
        int group;
    };
    // The last case returns to mode 0, so a group that was hidden before must come back. No
    // refresh is called in between.
    for (const auto c : { Case { 0.0f, 0 }, Case { 1.0f, 1 }, Case { 2.0f, 2 }, Case { 0.0f, 0 } })
    {
        setMode (c.mode);
        EXPECT_EQ (scene->getPowerStage().getShownMode(), c.group);
        for (int g = 0; g < 3; ++g)
            EXPECT_TRUE (groupShown (g, g == c.group)) << "mode " << c.mode << ", group " << g;
    }

    // Behind the power amp panel, in the strip behind the front panel.
    const auto& nodes = scene->getScene().nodes;
    const auto& r = scene->getLayout().panels[static_cast<size_t> (scene->getLayout().panelIndex ("power"))].bounds;
    const auto cover = nodes[static_cast<size_t> (scene->getPowerStage().getGroup (0).first)].world.translationPart();
    EXPECT_NEAR (cover.x, scene->pointOnPlate (r.toFloat().getCentreX(), 0.0f, 0.0f).x, 1e-5f);
    // With a body depth of 0.5186 this is 0.025 - 0.2593 = -0.2343.
    EXPECT_NEAR (cover.z, 0.025f - scene->getPlate().getBodyDepth() / 2.0f, 1e-5f);
    const auto glow = scene->getPowerStage().getGlowNodes();
    EXPECT_NEAR (nodes[static_cast<size_t> (glow[1])].world.translationPart().x -
                     nodes[static_cast<size_t> (glow[0])].world.translationPart().x,
                 0.056f, 1e-5f);
}

TEST_F (WaveScenePowerPrintTest, TubesGlowWithTheLoadAndAreSetOnce)
{
    struct Case
    {
        float load;
        int level;
    };
    // The load is scaled by 8 and rounded, then held within 0 to 8: 0.06 gives 0.48 and so level
    // 0, 0.07 gives 0.56 and so level 1, and 3.0 stops at 8.
    for (const auto c : { Case { 0.0f, 0 }, Case { 0.06f, 0 }, Case { 0.07f, 1 }, Case { 0.5f, 4 }, Case { 1.0f, 8 },
                          Case { 3.0f, 8 }, Case { -1.0f, 0 } })
        EXPECT_EQ (WavePowerStage::glowLevelFor (c.load), c.level) << c.load;

    // Set before the scene is built, so the scene has to take its first mode from the parameter
    // rather than from a change.
    setMode (2.0f);
    makeScene();
    scene->refresh();
    notifications.clear();
    const auto& anode = scene->getScene().nodes[static_cast<size_t> (scene->getPowerStage().getGlowNodes()[0])];
    // Silent: the faint rest glow; the stage is set once and then left alone.
    ASSERT_EQ (processor->getOutputStageLoad(), 0.0f);
    EXPECT_NEAR (anode.material.emissive.x, 0.04f, 1e-6f);
    EXPECT_NEAR (anode.material.emissive.y, 0.0088f, 1e-6f);
    scene->refresh();
    EXPECT_TRUE (notifications.empty());

    // Back from another mode the glow is applied again at the next refresh.
    setMode (0.0f);
    setMode (2.0f);
    // Clears what the two mode changes reported, so the one notice left comes from the refresh. It
    // is false because the glow alters a material, not geometry.
    notifications.clear();
    scene->refresh();
    EXPECT_EQ (notifications, std::vector<bool> { false });
}

TEST_F (WaveScenePowerPrintTest, ThePrintFollowsPageMacroNamesAndTheDriveKnob)
{
    makeScene();
    scene->refresh();
    const auto first = scene->getPrint().getPrintImage();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->width, 2540);
    EXPECT_EQ (first->height, 1032);
    scene->refresh();
    // A redraw yields a new image object, so an equal pointer proves that nothing was drawn.
    EXPECT_EQ (scene->getPrint().getPrintImage(), first) << "nothing changed, nothing drawn";

    // Panel titles carry their dot; the dial gets a scale.
    const auto& filter =
        scene->getLayout().panels[static_cast<size_t> (scene->getLayout().panelIndex ("filter"))].bounds;
    EXPECT_EQ (printAlpha ({ filter.getX() + 11.5f, filter.getY() + 11.0f }), 255);
    EXPECT_GT (printAlpha (scaleTop ("dizo.amount", 33.5f)), 0);

    // The LFO's rate knob prints its scale only on its own page.
    const auto rate = scaleTop (nq::wave::WaveProcessor::lfoId (0, "rate"), 19.5f);
    EXPECT_EQ (printAlpha (rate), 0);
    view->showTab (PlayView::Tab::lfo1);
    scene->refresh();
    EXPECT_NE (scene->getPrint().getPrintImage(), first);
    EXPECT_GT (printAlpha (rate), 0);

    const auto beforeNames = scene->getPrint().getPrintImage();
    processor->getParameterState().state.setProperty ("presetMacros", "Bright, , , ", nullptr);
    scene->refresh();
    EXPECT_NE (scene->getPrint().getPrintImage(), beforeNames) << "new macro captions are printed";

    // The drive knob's scale is dimmed while the knob is (Digital) and brightens with it.
    const auto drive = scaleTop ("power.drive", 19.5f);
    const auto dim = printAlpha (drive);
    // The print is read again without a refresh, so the mode change itself must have redrawn it.
    // The margin of 20 alpha steps keeps a rounding difference from passing as brightening.
    setMode (1.0f);
    const auto bright = printAlpha (drive);
    EXPECT_GT (dim, 0);
    EXPECT_GT (bright, dim + 20);
}
} // namespace
