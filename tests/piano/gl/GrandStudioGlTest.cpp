/*
 * Renders the 3D piano with real OpenGL and judges the pictures by coarse pixel statistics instead
 * of stored reference images. The first test draws still pictures of built scenes through a shared
 * host, with a camera worked out from each view's framing. The other two put a live panel and a
 * whole editor on the desktop, wait until the view is ready and has a picture, and then look at
 * the pixels. Snapshots are saved along the way for a person to look at.
 */
#include "../PianoViewSupport.h"

#include "nq/piano/ui/GrandPanel.h"
#include "nq/piano/ui/PianoEditor.h"

#include "nq/test/Snapshots.h"
#include "../../ui3d/SceneViewTestSupport.h"
#include "GlHost.h"
#include "nq/test/WaitUntil.h"

#include <cmath>
#include <set>

using namespace nq::piano;
using namespace nq::piano::ui3d;
namespace kit = nq::plugins::ui3d;

namespace
{
constexpr int stillWidth = 640, stillHeight = 400;

/** The camera a view of the still's size makes of a framing. */
kit::OrbitCamera cameraFor (const kit::Framing& f)
{
    const float aspect = (float)stillWidth / (float)stillHeight;
    const float t = std::tan (0.5f * f.fieldOfView);
    kit::OrbitCamera camera;
    camera.target = f.centre;
    camera.yaw = f.yaw;
    camera.pitch = f.pitch;
    camera.fieldOfView = f.fieldOfView;
    // At distance d the view reaches d * t up and down and d * t * aspect to each side, so the
    // larger of the two distances fits both. With t 0.5 and aspect 1.6, a framing 3.2 wide and 1
    // high needs 2 for the width and 1 for the height: the camera stands at 2 times the margin.
    camera.distance = f.margin * std::max ((0.5f * f.width) / (t * aspect), (0.5f * f.height) / t);
    return camera;
}

struct Statistics
{
    double meanLuminance = 0.0;
    int distinct = 0;
    int lightNeutral = 0; ///< near-white pixels of little saturation: ivory keys
};

// The mean divides by the number of pixels, so the image must not be empty.
Statistics measure (const juce::Image& image)
{
    Statistics s;
    std::set<std::uint32_t> colours;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            s.meanLuminance += c.getPerceivedBrightness();
            // Drops alpha and the low four bits of each channel: 0xFF123456 counts as 0x103050, so
            // slight noise does not pass for many colours.
            colours.insert (c.getARGB() & 0xF0F0F0u);
            if (c.getBrightness() > 0.7f && c.getSaturation() < 0.25f)
                ++s.lightNeutral;
        }
    s.meanLuminance /= image.getWidth() * image.getHeight();
    s.distinct = (int)colours.size();
    return s;
}

class GrandStudioGl : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running with a null host.
        ASSERT_TRUE (kit::test::GlHost::available());
        host = kit::test::GlHost::get();
    }

    juce::Image still (const GrandScene& scene, GrandScene::View view)
    {
        juce::Image image;
        // Each draw gets a revision of its own, 7001 first, as the scene's motion changes between
        // draws. A failed draw does not end the test here, so the caller has to check the image.
        EXPECT_TRUE (host->draw (scene.scene, ++revision, cameraFor (scene.getFraming (view)), stillWidth, stillHeight,
                                 kit::Quality::medium, image));
        return image;
    }

    kit::test::GlHost* host = nullptr;
    std::uint64_t revision = 7000;
};

const char* modelName (ModelKind model)
{
    return model == ModelKind::Upright ? "upright" : model == ModelKind::ConcertGrand ? "concert" : "small";
}
} // namespace

TEST_F (GrandStudioGl, EveryModelShowsItsFiveViews)
{
    const std::pair<GrandScene::View, const char*> views[] { { GrandScene::View::Overview, "overview" },
                                                             { GrandScene::View::Keyboard, "keyboard" },
                                                             { GrandScene::View::Inside, "inside" },
                                                             { GrandScene::View::Above, "above" },
                                                             { GrandScene::View::Microphone, "microphone" } };
    for (const auto model : { ModelKind::SmallGrand, ModelKind::Upright, ModelKind::ConcertGrand })
    {
        GrandState state;
        state.model = model;
        state.lettering = "SOSTAVO";
        GrandScene scene;
        scene.build (state);
        for (const float lid : { 1.0f, 0.0f })
        {
            // The scene is built once per model, and a fresh motion is set once per lid position;
            // the views that follow differ only in the camera.
            GrandMotion motion;
            motion.lid = lid;
            // Some sounding strings, a struck hammer and a moving board, so the inside shows its colours.
            for (int k = 30; k < 50; k += 3)
            {
                motion.stringLevel[(std::size_t)k] = 0.7f;
                motion.boardLevel[(std::size_t)k] = 0.6f;
            }
            motion.resonance[60] = 0.8f;
            motion.strike[39] = 1.0f;
            motion.keyDown[39] = 0.8f;
            scene.setMotion (motion);
            for (const auto& [view, name] : views)
            {
                // With the lid closed only two views are drawn, which makes 5 + 2 pictures for
                // each model and 21 in all.
                if (lid == 0.0f && view != GrandScene::View::Overview && view != GrandScene::View::Inside)
                    continue;
                const auto label =
                    juce::String ("sostavo-3d-") + modelName (model) + "-" + name + (lid > 0.0f ? "" : "-closed");
                SCOPED_TRACE (label.toStdString());
                const auto image = still (scene, view);
                ASSERT_TRUE (image.isValid());
                nq::test::saveSnapshot (image, label);
                const auto stats = measure (image);
                EXPECT_GT (stats.distinct, 40) << "not a uniform picture";
                EXPECT_GT (stats.meanLuminance, 0.03);
                EXPECT_LT (stats.meanLuminance, 0.7);
                std::cout << label << ": mean luminance " << stats.meanLuminance << ", light keys "
                          << stats.lightNeutral << std::endl;
                if (view == GrandScene::View::Keyboard)
                {
                    // 640 * 400 / 50 = 5120 pixels, 2 % of the picture.
                    EXPECT_GT (stats.lightNeutral, stillWidth * stillHeight / 50) << "the ivory keys show";
                }
            }
        }
    }
}

TEST_F (GrandStudioGl, TheLiveStudioShowsTheLegendOnlyWithTheLidMoreThanHalfOpen)
{
    test::PreparedPiano piano;
    GrandPanel panel (piano.processor);
    panel.setSize (900, 440);
    panel.addToDesktop (0);
    panel.setVisible (true);
    // Waiting for either outcome lets a failed view end the test at once, with its message,
    // instead of using up the waiting time.
    ASSERT_TRUE (nq::test::waitUntil ([&] { return panel.getView().isReady() || panel.getView().hasFailed(); }));
    ASSERT_TRUE (panel.getView().isReady()) << panel.getView().getFailureMessage();
    // A ready view may not have drawn yet, and the snapshot needs its picture.
    ASSERT_TRUE (nq::test::waitUntil ([&] { return panel.getView().getImage().isValid(); }));
    nq::test::saveSnapshot (panel.createComponentSnapshot (panel.getLocalBounds()), "sostavo-3d-studio");

    const auto dotAt = [&] (float lid)
    {
        piano.set ("lid", lid);
        panel.refresh (true);
        // The image starts fully transparent, so the alpha read back is only what paintOverlay put
        // there. In a panel 440 high the pixel read is (22, 390).
        juce::Image overlay (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
        juce::Graphics g (overlay);
        panel.paintOverlay (g);
        return overlay.getPixelAt (22, panel.getHeight() - 50);
    };
    EXPECT_EQ (dotAt (2.0f).getARGB(), struckColour.getARGB()) << "the first entry's dot, fully shown";
    const auto faint = dotAt (1.0f).getAlpha();
    EXPECT_GT (faint, 0) << "half open (0.55) fades the legend in";
    EXPECT_LT (faint, 64);
    EXPECT_EQ (dotAt (0.0f).getAlpha(), 0);
}

TEST_F (GrandStudioGl, TheEditorOpensWithTheStudioAboveThePanel)
{
    // Declared first, so it is destroyed last and the setting holds for the editor's whole life.
    nq::plugins::ui3d::test::ScopedUi3dSetting allowed { nullptr };
    test::PreparedPiano piano;
    // The caller owns what createEditor returns. An editor of another type would make the cast
    // give null, and the next check stops the test.
    std::unique_ptr<PianoEditor> editor (dynamic_cast<PianoEditor*> (piano.processor.createEditor()));
    ASSERT_NE (editor, nullptr);
    editor->setStudioShown (true, false);
    editor->setMaximumHeight (1000);
    editor->addToDesktop (0);
    editor->setVisible (true);
    ASSERT_NE (editor->getStudioPanel(), nullptr);
    // A failed view gives way to the drawing, which deletes the panel: look it up after waiting.
    nq::test::waitUntil (
        [&]
        {
            auto* panel = editor->getStudioPanel();
            return panel == nullptr || panel->getView().isReady() || panel->getView().hasFailed();
        });
    auto* studio = editor->getStudioPanel();
    ASSERT_NE (studio, nullptr) << "the studio failed and gave way to the drawing";
    ASSERT_TRUE (studio->getView().isReady()) << studio->getView().getFailureMessage();
    ASSERT_TRUE (nq::test::waitUntil ([&] { return studio->getView().getImage().isValid(); }));
    EXPECT_TRUE (editor->isStudioShown());
    EXPECT_TRUE (editor->getStudioButton().getToggleState());
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    nq::test::saveSnapshot (image, "sostavo-3d-editor");
    // Only the studio's own area is measured, so the colours of the controls around it cannot make
    // up for an empty 3D view.
    const auto stats = measure (image.getClippedImage (studio->getBounds()));
    EXPECT_GT (stats.distinct, 40);
}
