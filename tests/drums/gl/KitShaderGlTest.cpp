/*
 * Draws the default kit scene on the GL test host at medium and then low quality, refilling the
 * shared scene before each draw. Each picture is saved as a snapshot and then judged by coarse
 * statistics, its number of distinct colours and its mean brightness, not by comparing pixels.
 */
#include "../EditorFixtures.h"

#include "nq/drums/ui3d/KitShader.h"

#include "GlHost.h"

namespace
{
using namespace nq::drums::ui3d;
namespace ui3d = nq::plugins::ui3d;

TEST (KitShaderGl, CompilesAndDrawsTheStudio)
{
    ASSERT_TRUE (ui3d::test::GlHost::available());
    auto* host = ui3d::test::GlHost::get();

    ui3d::Scene shared;
    fillSharedScene (buildKitScene (KitLook {}), shared, ui3d::Quality::medium);
    const ui3d::OrbitCamera camera { { -0.05f, 0.72f, 0.28f }, 0.35f, 0.3f, 2.8f };
    std::uint64_t revision = 5000;
    for (const auto quality : { ui3d::Quality::medium, ui3d::Quality::low })
    {
        fillSharedScene (buildKitScene (KitLook {}), shared, quality);
        juce::Image image;
        // The two draws get revisions 5001 and 5002, so each refilled scene carries its own
        // number.
        ASSERT_TRUE (host->draw (shared, ++revision, camera, 480, 270, quality, image));
        ASSERT_TRUE (image.isValid());
        const auto name = quality == ui3d::Quality::low ? "kettavo_studio_taps5" : "kettavo_studio_taps12";
        EXPECT_TRUE (nq::test::saveSnapshot (image, name)) << name;
        EXPECT_GT (nq::drums::test::distinctColours (image), 60);
        double luminance = 0.0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                luminance += image.getPixelAt (x, y).getPerceivedBrightness();
        luminance /= image.getWidth() * image.getHeight();
        // A picture that is nearly black or washed out fails here.
        EXPECT_GT (luminance, 0.03);
        EXPECT_LT (luminance, 0.8);
    }
}
} // namespace
