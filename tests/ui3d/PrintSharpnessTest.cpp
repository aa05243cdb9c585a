#include "GlHost.h"

#include "nq/plugins/ui3d/Materials.h"
#include "nq/plugins/ui3d/MeshGenerators.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nq::plugins::ui3d
{
namespace
{
/** Black and white columns five texels wide: print-sized detail that does not line up with the
    texture's mip levels, as text does not. */
std::shared_ptr<ImageData> columns()
{
    auto image = std::make_shared<ImageData>();
    image->width = image->height = 512;
    image->pixels.resize (512 * 512 * 4);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
        {
            const std::uint8_t v = (x / 5) % 2 == 0 ? 255 : 0;
            auto* p = &image->pixels[static_cast<std::size_t> ((y * 512 + x) * 4)];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    return image;
}

/** Luminance spread across the middle rows of the picture, where only the quad shows. */
double contrastOf (const juce::Image& image)
{
    double sum = 0.0, squares = 0.0;
    int n = 0;
    for (int y = image.getHeight() / 2 - 4; y < image.getHeight() / 2 + 4; ++y)
        for (int x = image.getWidth() / 2 - 30; x < image.getWidth() / 2 + 30; ++x, ++n)
        {
            const double v = image.getPixelAt (x, y).getPerceivedBrightness();
            sum += v;
            squares += v * v;
        }
    const double mean = sum / n;
    return std::sqrt (std::max (0.0, squares / n - mean * mean));
}
} // namespace

// Printed faces and panels are seen smaller than they are drawn; their small print stays readable:
// at three texels to a pixel, the columns keep a third of the contrast they show at full size (the
// plain mip choice blurs them to about a quarter, where small text turns grey).
TEST (ImagePrintGl, SmallPrintKeepsItsContrastWhenSeenSmaller)
{
    auto* host = test::GlHost::get();
    ASSERT_NE (host, nullptr) << "the test command provides a display with OpenGL 3.2";

    Scene scene;
    scene.keyDirection = { 0.0f, 0.3f, 1.0f };
    scene.background = { 0.0f, 0.0f, 0.0f };
    auto material = materials::paint ({ 1.0f, 1.0f, 1.0f }, 0.9f);
    material.image = columns();
    scene.nodes.push_back (
        { std::make_shared<const MeshData> (mesh::decalQuad (0.35f, 0.35f)), material, {}, true, 0, 0 });

    // 240 x 180 pixels with a vertical field of 0.75: the quad spans 512 pixels at `full` and a third of that at
    // `small`.
    const float perUnitAtOne = 180.0f / (2.0f * std::tan (0.375f));
    const auto distanceFor = [&] (float pixels) { return perUnitAtOne * 0.35f / pixels; };
    const auto contrastAt = [&] (float quadPixels, std::uint64_t revision)
    {
        juce::Image image;
        const auto drawn = host->draw (scene, revision, { {}, 0.0f, 0.0f, distanceFor (quadPixels), 0.75f }, 240, 180,
                                       Quality::low, image);
        EXPECT_TRUE (drawn);
        return drawn ? contrastOf (image) : 0.0;
    };
    const double full = contrastAt (512.0f, 5001);
    const double small = contrastAt (512.0f / 3.0f, 5002);
    std::cout << "contrast at full size " << full << ", at a third " << small << std::endl;
    ASSERT_GT (full, 0.2) << "the columns show at full size";
    EXPECT_GT (small, full / 3.0);
}
} // namespace nq::plugins::ui3d
