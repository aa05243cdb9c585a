/*
 * Pins down how the scene is built from the view's layout and when it reports changes. Node
 * indices run in one fixed order, from the case through panels, print, controls, screens, jacks
 * and keys to the power stage, with cables last, so a node added early shifts the indices after
 * it. Further tests cover how the case grows with the view, how refresh gathers changes into one
 * notice, and how images are turned into texture pixels.
 */
#include "WaveUiFixture.h"

#include "nq/wave/ui/PlayView.h"
#include "nq/wave/ui3d/ScenePictures.h"
#include "nq/wave/ui3d/WaveScene.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using nq::wave::engine::ModSource;
using nq::wave::engine::ModTarget;
using nq::wave::ui::PlayView;
using nq::wave::ui3d::WaveScene;
using nq::wave::ui3d::WaveKeyboard;
using nq::wave::ui3d::toImageData;

class WaveSceneTest : public nq::test::WaveUiFixture
{
protected:
    void SetUp() override
    {
        WaveUiFixture::SetUp();
        view = std::make_unique<PlayView> (*processor);
    }
    void TearDown() override
    {
        scene.reset();
        view.reset();
        WaveUiFixture::TearDown();
    }

    void makeScene()
    {
        // Tests call this themselves, as some need no scene or build one at another size. The
        // callback is set after construction, so notices sent while building are not recorded.
        scene = std::make_unique<WaveScene> (*processor, *view);
        scene->onChanged = [this] (bool geometry) { notifications.push_back (geometry); };
    }

    std::unique_ptr<PlayView> view;
    std::unique_ptr<WaveScene> scene;
    std::vector<bool> notifications;
};

TEST_F (WaveSceneTest, CaseAndPanelsFollowTheLayoutInNodeOrder)
{
    makeScene();
    // One layout unit is 0.0006 in the scene. A layout of 1270 by 516 gives 0.762 + 0.044 = 0.806
    // for the width and 0.3096 + 0.209 = 0.5186 for the depth.
    EXPECT_NEAR (scene->getPlate().getBodyWidth(), 0.806f, 1e-5f);
    EXPECT_NEAR (scene->getPlate().getBodyHeight(), 0.064f, 1e-6f);
    EXPECT_NEAR (scene->getPlate().getBodyDepth(), 0.5186f, 1e-5f);
    EXPECT_NEAR (scene->getPlate().getPlateCentreZ(), -0.0545f, 1e-5f);

    const auto& layout = scene->getLayout();
    ASSERT_EQ (layout.panels.size(), 13u);
    const auto& nodes = scene->getScene().nodes;

    // Ten case nodes, then an outline and a plate per panel, then the printed panel.
    ASSERT_EQ (scene->getOutlines().getOutlineNodes().size(), 13u);
    for (size_t i = 0; i < layout.panels.size(); ++i)
    {
        const auto outline = scene->getOutlines().getOutlineNodes()[i];
        // Outline and plate take turns after the ten case nodes: panel 3 has its outline at 16 and
        // its plate at 17. Thirteen panels end at 35, which puts the print at 36.
        EXPECT_EQ (outline, 10 + 2 * static_cast<int> (i));
        // The outline node exists for plain panels too and is merely hidden, so the numbering does
        // not depend on which panels are accented.
        EXPECT_EQ (nodes[static_cast<size_t> (outline)].visible, layout.panels[i].accent) << i;
        const auto& plate = nodes[static_cast<size_t> (outline + 1)];
        const auto& r = layout.panels[i].bounds;
        const auto centre = scene->pointOnPlate (r.getCentreX(), r.getCentreY(), 0.0008f);
        EXPECT_NEAR (plate.world.translationPart().x, centre.x, 1e-3f) << i;
        EXPECT_NEAR (plate.world.translationPart().y, 0.0608f, 1e-6f) << i;
        EXPECT_TRUE (plate.visible);
    }
    EXPECT_EQ (scene->getPrint().getPrintNode(), 36);
    ASSERT_NE (nodes[36].material.image, nullptr);
    EXPECT_EQ (nodes[36].material.image, scene->getPrint().getPrintImage());
    EXPECT_EQ (nodes[36].material.image->width, 2540);
    EXPECT_EQ (nodes[36].material.image->height, 1032);
    EXPECT_TRUE (nodes[36].visible);
    EXPECT_FLOAT_EQ (nodes[36].material.baseColour.x, 1.5f);

    // Then the controls, the screens, the jacks and the matrix button, the keys, the power stage's
    // three groups; the cables lie behind the static nodes.
    ASSERT_EQ (scene->getNumControls(), 76);
    EXPECT_EQ (scene->getControl (0).firstNode, 37);
    for (int i = 1; i < scene->getNumControls(); ++i)
        EXPECT_EQ (scene->getControl (i).firstNode,
                   scene->getControl (i - 1).firstNode + scene->getControl (i - 1).nodeCount)
            << i;
    const auto& last = scene->getControl (75);
    const auto& displays = scene->getPrint().getDisplayNodes();
    ASSERT_EQ (displays.size(), 12u);
    EXPECT_EQ (displays[0].node, last.firstNode + last.nodeCount);
    EXPECT_EQ (displays[11].node, displays[0].node + 11);
    ASSERT_EQ (scene->getCables().getJacks().size(), 12u);
    EXPECT_EQ (scene->getCables().getJacks()[0].firstNode, displays[11].node + 1);
    // Only the first node of the last jack is known here, so the button is checked to come later,
    // not at an exact index.
    EXPECT_GT (scene->getPrint().getMatrixButtonNode(), scene->getCables().getJacks()[11].firstNode);
    const auto firstKey = scene->getKeyboard().getKeyNode (WaveKeyboard::lowestKey);
    EXPECT_EQ (firstKey, scene->getPrint().getMatrixButtonNode() + 1);
    EXPECT_EQ (scene->getKeyboard().getKeyNode (WaveKeyboard::highestKey), firstKey + 60);
    // Each pair is first node and count. The keys take 61 nodes, then the groups take 5, 3 and 11:
    // the second starts at 61 + 5 = 66, the third at 66 + 3 = 69, and all end at 61 + 19 = 80 past
    // the first key.
    const std::pair<int, int> groups[] { { firstKey + 61, 5 }, { firstKey + 66, 3 }, { firstKey + 69, 11 } };
    for (int g = 0; g < 3; ++g)
        EXPECT_EQ (scene->getPowerStage().getGroup (g), groups[g]) << g;
    EXPECT_EQ (scene->getCables().getStaticNodeCount(), firstKey + 61 + 19);
    EXPECT_EQ (static_cast<int> (nodes.size()), scene->getCables().getStaticNodeCount()) << "no modulation, no cables";

    // The cheeks stand outside the plate on both sides, their accent lines on top.
    EXPECT_NEAR (nodes[5].world.translationPart().x, -(0.762f + 0.024f) / 2.0f, 1e-5f);
    EXPECT_NEAR (nodes[7].world.translationPart().x, (0.762f + 0.024f) / 2.0f, 1e-5f);
    EXPECT_NEAR (nodes[6].world.translationPart().y, 0.0642f, 1e-6f);
    EXPECT_GT (nodes[6].material.emissive.y, nodes[6].material.emissive.x);

    // A layout point lands at (x s - Pw/2, 0.06 + h, plate's back edge + y s).
    const auto corner = scene->pointOnPlate (0.0f, 0.0f, 0.0f);
    // With s = 0.0006 the plate is 0.762 by 0.3096 and centred at z = -0.0545. Its back edge is at
    // -0.0545 - 0.1548 = -0.2093 and its front edge at 0.1003; the height argument adds straight
    // onto 0.06.
    EXPECT_NEAR (corner.x, -0.381f, 1e-5f);
    EXPECT_NEAR (corner.y, 0.06f, 1e-6f);
    EXPECT_NEAR (corner.z, -0.0545f - 0.1548f, 1e-5f);
    const auto far = scene->pointOnPlate (1270.0f, 516.0f, 0.01f);
    EXPECT_NEAR (far.x, 0.381f, 1e-5f);
    EXPECT_NEAR (far.y, 0.07f, 1e-6f);
    EXPECT_NEAR (far.z, -0.0545f + 0.1548f, 1e-5f);
}

TEST_F (WaveSceneTest, ABiggerLayoutMovesTheCaseWithIt)
{
    struct Case
    {
        int width, height;
    };
    for (const auto c : { Case { 1270, 516 }, Case { 1500, 600 } })
    {
        view->setSize (c.width, c.height);
        // A new scene is built after each resize, so this covers the size taken at construction.
        // At 1500 by 600 the body is 0.944 wide and 0.569 deep, and the shadow radius is 0.62 *
        // 1.102 = 0.683. The height stays the same.
        WaveScene sized (*processor, *view);
        EXPECT_NEAR (sized.getPlate().getBodyWidth(), c.width * 0.0006f + 0.044f, 1e-5f) << c.width;
        EXPECT_NEAR (sized.getPlate().getBodyDepth(), c.height * 0.0006f + 0.209f, 1e-5f) << c.height;
        EXPECT_NEAR (sized.getPlate().getBodyHeight(), 0.064f, 1e-6f);
        EXPECT_NEAR (sized.getScene().shadowRadius,
                     0.62f * std::hypot (sized.getPlate().getBodyWidth(), sized.getPlate().getBodyDepth()), 1e-5f);
    }
}

TEST_F (WaveSceneTest, ARefreshReportsEachBurstOfChangesOnce)
{
    makeScene();
    scene->refresh(); // takes the first macro captions
    notifications.clear();

    scene->refresh();
    EXPECT_TRUE (notifications.empty()) << "nothing changed";

    processor->getParameterState().state.setProperty ("presetMacros", "Bright, Wobble, , Space", nullptr);
    scene->refresh();
    // New captions only change the printed image, so the notice says false: no geometry moved.
    EXPECT_EQ (notifications, std::vector<bool> { false });

    notifications.clear();
    const auto slot = processor->addModulation (ModSource::Lfo1, ModTarget::Cutoff, 0.25f);
    processor->getParameterState().state.setProperty ("presetMacros", "Dark", nullptr);
    view->showTab (PlayView::Tab::lfo1);
    scene->refresh();
    // A cable, the captions and the page all changed, yet one notice comes out. It is true as soon
    // as one of the gathered changes touches geometry, whatever the others are.
    EXPECT_EQ (notifications, std::vector<bool> { true });
    EXPECT_EQ (scene->getPage(), 2);

    notifications.clear();
    const auto signature = scene->modulationSignature();
    processor->setModulationAmount (slot, -0.3f);
    // The signature tells refresh whether the cables are out of date. If amounts counted, turning
    // a modulation up or down would rebuild them each time.
    EXPECT_EQ (scene->modulationSignature(), signature) << "amounts take no part";
    scene->refresh();
    EXPECT_TRUE (notifications.empty());
}

TEST_F (WaveSceneTest, ModulationSignatureWeighsSlotSourceAndTarget)
{
    makeScene();
    EXPECT_DOUBLE_EQ (scene->modulationSignature(), 0.0);
    processor->addModulation (ModSource::Lfo1, ModTarget::Cutoff, 0.5f);
    const auto first = processor->getModulation (0);
    ASSERT_TRUE (first.active());
    // In slot 0 a source numbered 2 and a target numbered 3 would give 37 * 2 + 101 * 3 = 377. The
    // different factors keep a swapped source and target from giving the same sum.
    EXPECT_DOUBLE_EQ (scene->modulationSignature(),
                      37.0 * static_cast<int> (first.source) + 101.0 * static_cast<int> (first.target));
    // Drops earlier notices, so the one expected below can only come from the direct call.
    notifications.clear();
    scene->changed (true);
    EXPECT_EQ (notifications, std::vector<bool> { true }) << "outside a refresh a change is told at once";
}

TEST_F (WaveSceneTest, ImagesBecomeStraightAlphaPixels)
{
    // An invalid image still gives a usable picture, a single opaque dark pixel, so callers need
    // not handle null or a zero size.
    const auto invalid = toImageData ({});
    ASSERT_NE (invalid, nullptr);
    EXPECT_EQ (invalid->width, 1);
    EXPECT_EQ (invalid->height, 1);
    EXPECT_EQ (invalid->pixels, (std::vector<std::uint8_t> { 9, 11, 13, 255 }));

    // Premultiplied pixels written as they are stored: half-covered, opaque, empty.
    juce::Image image (juce::Image::ARGB, 3, 1, true);
    {
        // The inner scope ends the bitmap's write access before toImageData reads the image. Raw
        // PixelARGB values are stored because setting a juce::Colour would premultiply it and hide
        // which stored bytes are being tested.
        juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);
        *reinterpret_cast<juce::PixelARGB*> (bitmap.getPixelPointer (0, 0)) = juce::PixelARGB (128, 128, 64, 0);
        *reinterpret_cast<juce::PixelARGB*> (bitmap.getPixelPointer (1, 0)) = juce::PixelARGB (255, 10, 20, 30);
        *reinterpret_cast<juce::PixelARGB*> (bitmap.getPixelPointer (2, 0)) = juce::PixelARGB (0, 0, 0, 0);
    }
    const auto data = toImageData (image);
    // PixelARGB takes alpha first, the result has it last. Colour is divided by alpha: 128 * 255 /
    // 128 = 255, and 64 * 255 / 128 = 127.5, cut to 127. Opaque pixels pass unchanged, and alpha 0
    // gives zeros, with no division by zero.
    EXPECT_EQ (data->pixels, (std::vector<std::uint8_t> { 255, 127, 0, 128, 10, 20, 30, 255, 0, 0, 0, 0 }));

    juce::Image rgb (juce::Image::RGB, 2, 2, true);
    rgb.clear (rgb.getBounds(), juce::Colour (200, 100, 50));
    const auto opaque = toImageData (rgb);
    EXPECT_EQ (opaque->width, 2);
    EXPECT_EQ (opaque->pixels[0], 200);
    // An RGB image stores no alpha, so the conversion has to fill in 255.
    EXPECT_EQ (opaque->pixels[3], 255);
}
} // namespace
