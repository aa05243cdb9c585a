/*
 * Checks the 3D wave panel from the outside: how a ray becomes a control id, how the button row is
 * laid out, how a section is selected and lit, and where the camera framings sit. The fixture
 * builds a play view and a 1270 x 516 panel on one processor. Tests send in rays, mouse events or
 * button clicks and read the results back from the scene, the play view and the button bounds. The
 * button positions checked below follow from that panel size.
 */
#include "WaveUiFixture.h"

#include "nq/wave/ui/PlayView.h"
#include "nq/wave/ui3d/WavePanel.h"

#include <gtest/gtest.h>

namespace
{
using nq::wave::ui::PlayView;
using nq::wave::ui3d::WavePanel;
using nq::wave::ui3d::WaveScene;
using nq::wave::ui3d::WavePicks;
using nq::wave::engine::ModSource;

class WavePanelTest : public nq::test::WaveUiFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because the play view and the panel are both built on its
        // processor.
        WaveUiFixture::SetUp();
        view = std::make_unique<PlayView> (*processor);
        panel = std::make_unique<WavePanel> (*processor, *view);
        panel->setSize (1270, 516);
    }
    void TearDown() override
    {
        // The reverse of SetUp(): the panel was built on the view and both on the processor, so
        // each goes before what it was given by reference.
        panel.reset();
        view.reset();
        WaveUiFixture::TearDown();
    }

    std::unique_ptr<PlayView> view;
    std::unique_ptr<WavePanel> panel;
};

TEST_F (WavePanelTest, PicksAreReadThroughTheViewsRangesOneKindOfThingEach)
{
    auto& scene = panel->getScene();
    const auto& ranges = panel->getView().getController().getPickRanges();
    // Compares addresses, not contents: two equal tables would pass a comparison of values and
    // could still drift apart later.
    ASSERT_EQ (&scene.getPicks().getRanges(), &ranges) << "the scene decodes through its own ranges, not the view's";

    const auto cutoff = scene.findControl ("vcf1.cutoff");
    ASSERT_GE (cutoff, 0);
    struct Case
    {
        const char* range;
        int id;
        nq::plugins::ui3d::Vec3 at;
    };
    const Case cases[] = {
        { "control", cutoff, scene.getControlCentre (cutoff) },
        { "key", WavePicks::keyIdBase + 61, scene.getKeyCentre (61) },
        { "jack", WavePicks::jackIdBase + static_cast<int> (ModSource::Lfo1), scene.getJackCentre (ModSource::Lfo1) },
        { "matrix button", WavePicks::matrixButtonId, scene.pointOnPlate (89.0f, 488.0f, 0.0016f) },
    };
    const char* names[] = { "control", "key", "jack", "matrix button", "cable" };
    for (const auto& c : cases)
    {
        EXPECT_EQ (scene.controlAt (WaveScene::rayOnto (c.at)), c.id) << c.range;
        // Each id must lie in its own range and in none of the other four, so an id alone tells
        // what kind of thing was hit.
        for (const auto* name : names)
            EXPECT_EQ (ranges.contains (name, c.id), std::string (name) == c.range) << c.range << " in " << name;
    }
    // No cable is patched in this test, so the cable range is asked about an id directly instead
    // of through a ray.
    EXPECT_TRUE (ranges.contains ("cable", WavePicks::cableIdBase + 15));
    // A drag from the matrix button pulls no cable, as one from a jack would.
    const auto event =
        juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 50.0f, 0.0f }, {}, 0.0f, 0.0f, 0.0f,
                          0.0f, 0.0f, panel.get(), panel.get(), juce::Time(), {}, juce::Time(), 1, true);
    // The event lies 50 px from where the button went down, well past the few pixels a cable drag
    // needs, so it is the id that keeps a cable from starting. The release still opens the matrix
    // page although the mouse moved.
    scene.controlPressed (WavePicks::matrixButtonId, event);
    scene.controlDragged (WavePicks::matrixButtonId, event);
    EXPECT_FALSE (scene.getCables().isDragging());
    scene.controlReleased (WavePicks::matrixButtonId, event);
    EXPECT_EQ (view->getTab(), PlayView::Tab::matrix);
}

TEST_F (WavePanelTest, ButtonsNameTheViewsAndEveryPanelAlongTheBottom)
{
    const auto& panels = panel->getScene().getLayout().panels;
    ASSERT_EQ (panel->getNumPanelButtons(), static_cast<int> (panels.size()));
    EXPECT_EQ (panel->getViewButton (0).getButtonText(), "Whole device");
    EXPECT_EQ (panel->getViewButton (1).getTooltip(), "Look straight down at the panel");
    EXPECT_EQ (panel->getPanelButton (2).getButtonText(), panels[2].title);
    EXPECT_TRUE (panel->getPanelButton (2).getTooltip().startsWith ("Move close to this section"));
    EXPECT_EQ (panel->getViewButton (2).findColour (juce::TextButton::buttonColourId),
               juce::Colours::black.withAlpha (0.45f));
    EXPECT_TRUE (panel->isRefreshing());

    // Left to right on one row 6 px above the bottom, 3 px apart, 10 px between the groups.
    const auto first = panel->getViewButton (0).getBounds();
    EXPECT_EQ (first.getX(), 6);
    EXPECT_EQ (first.getBottom(), 510);
    EXPECT_EQ (first.getHeight(), 20);
    EXPECT_EQ (panel->getViewButton (1).getX(), first.getRight() + 3);
    // 13 px is the usual 3 px gap plus the 10 px between the two groups.
    EXPECT_EQ (panel->getPanelButton (0).getX(), panel->getViewButton (2).getRight() + 13);
    EXPECT_GT (first.getWidth(), 22);

    // Too narrow: the last buttons get no width, nothing wraps.
    panel->setSize (300, 100);
    EXPECT_EQ (panel->getPanelButton (panel->getNumPanelButtons() - 1).getWidth(), 0);
    // 300 - 6 = 294: the margin of 6 px holds at the right end as well.
    EXPECT_LE (panel->getViewButton (2).getRight(), 294);
    for (int i = 0; i < panel->getNumPanelButtons(); ++i)
        EXPECT_EQ (panel->getPanelButton (i).getY(), panel->getViewButton (0).getY());
}

TEST_F (WavePanelTest, PanelsAreSelectedByClickOrButtonAndLightTheirOutline)
{
    auto& scene = panel->getScene();
    const auto& panels = scene.getLayout().panels;
    // Returns a copy of the node, so it has to be called again after every change to see the new
    // visibility or glow.
    const auto outlineOf = [&scene] (int i)
    {
        return scene.getScene()
            .nodes[static_cast<size_t> (scene.getOutlines().getOutlineNodes()[static_cast<size_t> (i)])];
    };
    // The first panel without an accent, or -1. The test needs such a panel because its outline is
    // hidden until it is selected.
    const auto plain = [&panels]
    {
        for (size_t i = 0; i < panels.size(); ++i)
            if (!panels[i].accent)
                return static_cast<int> (i);
        return -1;
    }();
    ASSERT_GE (plain, 0);
    EXPECT_FALSE (outlineOf (plain).visible);

    panel->getPanelButton (plain).triggerClick();
    // triggerClick() only posts a message, so the message loop has to run before the click takes
    // effect.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    EXPECT_EQ (scene.getOutlines().getSelected(), plain);
    EXPECT_TRUE (outlineOf (plain).visible);
    // The other panel is 0, or 1 when plain is itself 0: 1 - min(3, 1) = 0 and 1 - min(0, 1) = 1.
    EXPECT_GT (outlineOf (plain).material.emissive.y, outlineOf (1 - std::min (plain, 1)).material.emissive.y * 4.0f);

    // Indices outside the list are kept as the selection, light nothing and are framed like the
    // whole device. A real panel is lit first so that there is an outline to switch off.
    for (const auto index : { -1, 99 })
    {
        panel->showPanel (plain, false);
        panel->showPanel (index, false);
        EXPECT_EQ (scene.getOutlines().getSelected(), index) << "no panel is lit";
        EXPECT_FALSE (outlineOf (plain).visible);
        const auto whole = scene.getFraming (WaveScene::View::wholeDevice);
        EXPECT_EQ (scene.getPanelFraming (index).pitch, whole.pitch);
        EXPECT_EQ (scene.getPanelFraming (index).width, whole.width);
    }

    // A click straight down onto a panel's middle selects it; one beside the case clears it.
    const auto& r = panels[3].bounds;
    panel->clickAt (WaveScene::rayOnto (scene.pointOnPlate (r.getCentreX(), r.getCentreY(), 0.0016f)));
    EXPECT_EQ (scene.getOutlines().getSelected(), 3);
    panel->clickAt (WaveScene::rayOnto ({ 2.0f, 0.0616f, 0.0f }));
    EXPECT_EQ (scene.getOutlines().getSelected(), -1);
    panel->showView (WaveScene::View::keyboard, false);
    EXPECT_EQ (scene.getOutlines().getSelected(), -1);
}

TEST_F (WavePanelTest, FramingsFitTheDeviceAtTheirDistances)
{
    const auto& scene = panel->getScene();
    struct Case
    {
        WaveScene::View view;
        float distance;
    };
    // The scene is measured in metres, so the tolerance of 5e-4 is half a millimetre.
    for (const auto c : { Case { WaveScene::View::wholeDevice, 1.0099f }, Case { WaveScene::View::fromAbove, 1.0885f },
                          Case { WaveScene::View::keyboard, 0.4752f } })
        EXPECT_NEAR (panel->getView().cameraFor (scene.getFraming (c.view)).distance, c.distance, 5e-4f)
            << static_cast<int> (c.view);
    EXPECT_NEAR (scene.getFraming (WaveScene::View::keyboard).centre.z, 0.1798f, 1e-4f);

    const auto& layout = scene.getLayout();
    const auto filter = layout.panelIndex ("filter");
    ASSERT_GE (filter, 0);
    const auto& r = layout.panels[static_cast<size_t> (filter)].bounds;
    const auto centre = scene.pointOnPlate (r.getX() + r.getWidth() / 2.0f, r.getY() + r.getHeight() / 2.0f, 0.0016f);
    const auto framing = scene.getPanelFraming (filter);
    EXPECT_NEAR (framing.centre.x, centre.x, 1e-6f);
    EXPECT_NEAR (framing.centre.y, 0.0616f, 1e-6f);
    EXPECT_NEAR (framing.centre.z, centre.z, 1e-6f);

    const auto limits = scene.getCameraLimits();
    EXPECT_FLOAT_EQ (limits.maxTarget.x, 0.6f * 0.806f);
    EXPECT_FLOAT_EQ (limits.minDistance, 0.09f);
}
} // namespace
