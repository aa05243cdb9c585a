/*
 * Renders scenes through one shared GL host and checks the pixels, the draw-call counts, the cache
 * sizes and the reported errors. Most tests go through the fixture's draw, which expects a
 * finished picture; frame is for the cases that may end otherwise. The revision passed with a
 * scene decides whether shadow maps are drawn again, so a test raises it when the shadows must be
 * renewed and repeats it when they may be reused. Since the renderer outlives a single test, what
 * one test leaves cached is still there for the next.
 */
#include "GlHost.h"
#include "ReferenceScene.h"

#include "nq/test/Snapshots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace nq::plugins::ui3d
{
using test::GlHost;
using test::ReferenceScene;

namespace
{
class RendererGl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so the tests can use host
        // without checking it for null.
        ASSERT_TRUE (GlHost::available());
        host = GlHost::get();
    }

    // One frame on the shared renderer into `image`, drawn.
    testing::AssertionResult draw (const Scene& scene, std::uint64_t revision, const OrbitCamera& camera, int width,
                                   int height, Quality quality)
    {
        return host->draw (scene, revision, camera, width, height, quality, image);
    }

    // One frame on the shared renderer into `image`, however it ends.
    core::Result<Renderer::Frame> frame (const Scene& scene, std::uint64_t revision, const OrbitCamera& camera,
                                         int width, int height, Quality quality)
    {
        // Stays empty if the callback never runs, which is how a host that did not execute it is
        // told apart from a render that failed. The callback captures locals by reference, so run
        // has to finish it before returning.
        std::optional<core::Result<Renderer::Frame>> outcome;
        host->run ([&] { outcome = host->renderer().render (scene, revision, camera, width, height, quality, image); });
        if (!outcome.has_value())
            return core::fail (core::ErrorCode::failed, "the GL thread ran no frame");
        return *outcome;
    }

    GlHost* host = nullptr;
    juce::Image image;
    std::uint64_t revision = 1000; // above what earlier tests used, so maps start fresh
};

bool allChannelsWithin (juce::Colour a, juce::Colour b, int codes)
{
    // The 8-bit channels are promoted to int before the subtraction, so a difference may be
    // negative and cannot wrap around.
    return std::abs (a.getRed() - b.getRed()) <= codes && std::abs (a.getGreen() - b.getGreen()) <= codes &&
           std::abs (a.getBlue() - b.getBlue()) <= codes;
}
} // namespace

TEST_F (RendererGl, InitialisesOnThisMachinesDriver)
{
    // Ties the suite to Mesa's llvmpipe software rasteriser with OpenGL 4.5. On another driver
    // this test fails even if the pictures are right, which warns that the pixel tolerances below
    // were met on a different renderer.
    const auto description = host->renderer().getDescription();
    EXPECT_TRUE (description.contains ("llvmpipe")) << description;
    EXPECT_TRUE (description.contains ("OpenGL 4.5")) << description;
    EXPECT_TRUE (host->initialiseError.isEmpty()) << host->initialiseError;
}

TEST_F (RendererGl, ReferenceSceneLooksRightAtEveryQuality)
{
    const auto scene = ReferenceScene::make();
    const auto camera = ReferenceScene::camera();
    const int width = 320, height = 240;
    for (const auto quality : { Quality::low, Quality::medium, Quality::high })
    {
        // Adds the quality to any failure message in this pass, since the same checks run three
        // times.
        SCOPED_TRACE (int (quality));
        ASSERT_TRUE (draw (scene, ++revision, camera, width, height, quality));
        ASSERT_EQ (image.getWidth(), width);
        ASSERT_EQ (image.getHeight(), height);
        ASSERT_EQ (image.getFormat(), juce::Image::RGB);
        nq::test::saveSnapshot (image, "reference-quality-" + juce::String (int (quality)));

        // Sums a brightness of 0 to 1 per pixel; the mean over 76800 pixels has to pass 0.05,
        // which a black or nearly black picture does not.
        double sum = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                sum += image.getPixelAt (x, y).getBrightness();
        EXPECT_GT (sum / (width * height), 0.05);

        // The top corners show background only: the composite of the clear colour.
        for (const auto& [x, y] : { std::pair { 1, 1 }, std::pair { width - 2, 1 }, std::pair { width / 2, 2 } })
        {
            // The expected colour is worked out per pixel, because the composite takes the
            // position in the picture as well as the colour. Two codes of tolerance leave room for
            // rounding.
            const auto expected = test::expectedComposite (scene.background, x, y, width, height);
            EXPECT_TRUE (allChannelsWithin (image.getPixelAt (x, y), expected, 2))
                << x << "," << y << ": " << image.getPixelAt (x, y).toDisplayString (false) << " vs "
                << expected.toDisplayString (false);
        }

        // Both patches are 5 x 5 pixels of the same floor material, so the gap between them comes
        // from the lighting. The shadowed one must be at least a fifth darker.
        const auto shadowed =
            test::meanAround (image, test::projectToImage (camera, ReferenceScene::shadowedFloor, width, height), 2);
        const auto open =
            test::meanAround (image, test::projectToImage (camera, ReferenceScene::openFloor, width, height), 2);
        EXPECT_LT (test::brightness (shadowed), 0.8f * test::brightness (open));

        // Upright: the light, placed high, lands in the top part of the picture where it is projected.
        const auto light = test::projectToImage (camera, ReferenceScene::lightPosition, width, height);
        // Row 96 of 240 is the limit. This checks the projection itself first, so that the
        // brightness checks below look at a place that really is high in the picture.
        ASSERT_LT (light.y, height * 0.4f);
        EXPECT_GT (test::brightness (test::meanAround (image, light, 1)), 240.0f);
        // The same column reflected top to bottom: a light projected to row 30 gives row 210. In a
        // picture stored upside down the light would be found here, and the comparison would fail.
        const juce::Point<float> mirrored (light.x, float (height) - light.y);
        EXPECT_GT (test::brightness (test::meanAround (image, light, 1)),
                   test::brightness (test::meanAround (image, mirrored, 1)) + 30.0f);
    }
}

TEST_F (RendererGl, BloomBrightensOnlyBesideTheLight)
{
    const auto camera = ReferenceScene::camera();
    const int width = 320, height = 240;
    ASSERT_TRUE (draw (ReferenceScene::make (0.0f), ++revision, camera, width, height, Quality::medium));
    // A juce::Image is a shared handle, so plain assignment would leave both names on the same
    // pixels, and the next draw could write over the picture kept for comparison.
    const auto without = image.createCopy();
    ASSERT_TRUE (draw (ReferenceScene::make (1.5f), ++revision, camera, width, height, Quality::medium));
    const auto with = image.createCopy();
    nq::test::saveSnapshot (with, "reference-strong-bloom");

    const auto light = test::projectToImage (camera, ReferenceScene::lightPosition, width, height);
    // The light's radius of 0.05 covers about eight pixels at this size, so nine pixels to the
    // side is just past its edge. There, extra brightness has to come from bloom and not from the
    // light's own surface.
    const juce::Point<float> beside (light.x + 9, light.y);
    EXPECT_GT (test::brightness (test::meanAround (with, beside, 1)),
               test::brightness (test::meanAround (without, beside, 1)) + 8.0f);
    // The bottom right corner is far from the light, so a stronger bloom must leave it within 1.5
    // codes. This catches a bloom that lifts the whole picture.
    const juce::Point<float> far (float (width) - 10, float (height) - 10);
    EXPECT_NEAR (test::brightness (test::meanAround (with, far, 2)),
                 test::brightness (test::meanAround (without, far, 2)), 1.5f);

    // At low quality there is no bloom at all, whatever its strength.
    ASSERT_TRUE (draw (ReferenceScene::make (0.0f), revision, camera, width, height, Quality::low));
    const auto lowWithout = image.createCopy();
    ASSERT_TRUE (draw (ReferenceScene::make (1.5f), revision, camera, width, height, Quality::low));
    EXPECT_NEAR (test::brightness (test::meanAround (image, beside, 1)),
                 test::brightness (test::meanAround (lowWithout, beside, 1)), 1.5f);
}

TEST_F (RendererGl, OddWidthPictureHasNoRowShear)
{
    // A bright quad over the left half: the edge must stand in the same column on every row.
    Scene scene;
    // Ten RGB pixels take 30 bytes, while OpenGL's default pack alignment of 4 pads a row to 32. A
    // readback that mixed the two would slip by two bytes on each row, moving the edge and
    // swapping the channels.
    scene.bloomStrength = 0;
    scene.background = {};
    auto glow = materials::light ({ 1, 0.02f, 0.02f }, 4);
    scene.nodes.push_back (
        { std::make_shared<const MeshData> (mesh::plane (1, 4)), glow, Mat4::translation (-0.5f, 0, 0), true, 0, 0 });
    // From distance 1 the view is about 1.5 units wide, and the quad covers x from -1 to 0, so its
    // edge falls between columns 4 and 5. The checks below leave those two columns out, because
    // the edge may blend there.
    const OrbitCamera camera { {}, 0, 0, 1, 1.2f };
    ASSERT_TRUE (draw (scene, ++revision, camera, 10, 9, Quality::low));
    ASSERT_EQ (image.getWidth(), 10);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 10; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (x < 4)
            {
                EXPECT_GT (c.getRed(), 200) << x << "," << y;
                EXPECT_LT (c.getBlue(), c.getRed() - 50) << x << "," << y; // channels stay in place
            }
            if (x > 5)
            {
                EXPECT_LT (c.getRed(), 40) << x << "," << y;
            }
        }
}

TEST_F (RendererGl, ShadowMapsFollowTheShadowRevisionAndQuality)
{
    const auto scene = ReferenceScene::make();
    auto camera = ReferenceScene::camera();
    ASSERT_TRUE (draw (scene, ++revision, camera, 64, 48, Quality::low));
    const auto withShadows = host->renderer().getLastDrawCalls();
    // Turning the camera changes the view but not what the light sees, so with the same revision
    // the casters are not drawn a second time.
    camera.yaw = 0.3f;
    ASSERT_TRUE (draw (scene, revision, camera, 64, 48, Quality::low));
    const auto reused = host->renderer().getLastDrawCalls();
    // Worked through, a frame costs 5 calls with reused maps and 5 + 3 = 8 when the map is
    // redrawn. The light and the glass quad are drawn but cast nothing.
    EXPECT_EQ (reused, 5); // every node once
    EXPECT_EQ (withShadows, reused + 3); // floor, box and sphere cast shadows
    ASSERT_TRUE (draw (scene, ++revision, camera, 64, 48, Quality::low));
    EXPECT_EQ (host->renderer().getLastDrawCalls(), withShadows);
    ASSERT_TRUE (draw (scene, revision, camera, 64, 48, Quality::medium));
    EXPECT_EQ (host->renderer().getLastDrawCalls(), withShadows); // new targets, new maps
    ASSERT_TRUE (draw (scene, revision, camera, 64, 48, Quality::medium));
    EXPECT_EQ (host->renderer().getLastDrawCalls(), reused);

    // A top shadow box adds its own pass.
    auto withTop = scene;
    withTop.topExtent = 1;
    ASSERT_TRUE (draw (withTop, ++revision, camera, 64, 48, Quality::medium));
    // Three casters go into the key light's map and the same three into the top map, so this frame
    // makes 5 + 6 = 11 calls.
    EXPECT_EQ (host->renderer().getLastDrawCalls(), reused + 6);
}

TEST_F (RendererGl, TooSmallIsRefusedSilentlyAndEightRenders)
{
    const auto scene = ReferenceScene::make();
    for (const auto& [w, h] : { std::pair { 7, 100 }, std::pair { 100, 7 }, std::pair { 0, 0 } })
    {
        // Cleared before each size, so that an image still invalid afterwards proves that the
        // refused frame wrote nothing.
        image = {};
        // A refusal is a successful result with the value passedOver, not an error, which is why
        // this goes through frame and not draw.
        const auto outcome = frame (scene, revision, ReferenceScene::camera(), w, h, Quality::medium);
        ASSERT_TRUE (outcome.has_value()) << outcome.error().message;
        EXPECT_EQ (*outcome, Renderer::Frame::passedOver);
        EXPECT_FALSE (image.isValid());
    }
    EXPECT_TRUE (draw (scene, revision, ReferenceScene::camera(), 8, 8, Quality::medium));
    EXPECT_EQ (image.getWidth(), 8);
}

TEST_F (RendererGl, UnusedMeshesAreFreedAfterTheirTime)
{
    Scene scene;
    auto keep = std::make_shared<const MeshData> (mesh::box (0.2f, 0.2f, 0.2f));
    auto drop = std::make_shared<const MeshData> (mesh::sphere (0.1f, 12));
    scene.nodes.push_back ({ keep, materials::rubber(), {}, true, 0, 0 });
    // The copy shares the `keep` mesh by pointer, so drawing both scenes caches two meshes in
    // total and not three. The test also holds on to `drop` and its image to the end, so their
    // release below comes from disuse and not from the last owner letting go.
    auto withDrop = scene;
    auto imageData = std::make_shared<ImageData>();
    imageData->width = imageData->height = 1;
    imageData->pixels = { 255, 0, 0, 255 };
    auto labelled = materials::plastic ({ 1, 1, 1 }, 0.5f);
    labelled.image = imageData;
    withDrop.nodes.push_back ({ drop, labelled, {}, true, 0, 0 });
    const auto camera = ReferenceScene::camera();

    // First let everything earlier tests left go stale and be collected.
    std::size_t meshesBefore = 0, imagesBefore = 0, meshesAfterWarmUp = 0;
    // Holds the number of frames between the last use of `drop` and its release, or -1 while that
    // has not happened.
    int phase = -1;
    host->run (
        [&]
        {
            auto& r = host->renderer();
            juce::Image picture;
            // 320 frames are more than the 240 + 64 = 304 within which an unused entry has to go,
            // so only `keep` is left when the counting starts.
            for (int i = 0; i < 320; ++i)
                (void)r.render (scene, 1, camera, 8, 8, Quality::low, picture);
            meshesAfterWarmUp = r.getNumCachedMeshes();
            (void)r.render (withDrop, 1, camera, 8, 8, Quality::low, picture); // the last frame using `drop`
            meshesBefore = r.getNumCachedMeshes();
            imagesBefore = r.getNumCachedImages();
            // Draws without `drop` and stops at the first frame after which the mesh count has
            // fallen. An entry must outlive 240 unused frames and be gone by frame 304.
            for (int i = 1; i <= 320 && phase < 0; ++i)
            {
                (void)r.render (scene, 1, camera, 8, 8, Quality::low, picture);
                if (r.getNumCachedMeshes() < meshesBefore)
                    phase = i;
            }
        });
    EXPECT_EQ (meshesAfterWarmUp, 1u);
    EXPECT_EQ (meshesBefore, 2u);
    EXPECT_EQ (imagesBefore, 1u);
    ASSERT_GT (phase, 0) << "the mesh was never freed";
    EXPECT_GT (phase, 240);
    EXPECT_LE (phase, 240 + 64);
    EXPECT_EQ (host->renderer().getNumCachedImages(), 0u);
    EXPECT_EQ (host->renderer().getNumCachedMeshes(), 1u); // the mesh in use stays
}

TEST_F (RendererGl, ProductShaderColourAndFailures)
{
    auto constant = std::make_shared<ShaderSource>();
    // The offset along the normal is largest where aExtra is 0, three quarters of that at 0.5, and
    // none from 1 onwards.
    constant->vertex = R"(#version 150 core
in vec3 aPosition; in vec3 aNormal; in float aExtra;
uniform mat4 uModel; uniform mat4 uViewProjection; uniform float uFlex;
invariant gl_Position;
void main() {
    vec3 local = aPosition + aNormal * (uFlex * max (0.0, 1.0 - aExtra * aExtra));
    vec4 world = uModel * vec4 (local, 1.0);
    gl_Position = uViewProjection * world;
})";
    // Reads the second array element, so an upload that filled only the first would not give the
    // expected colour.
    constant->fragment = R"(#version 150 core
uniform vec3 uTint[2];
out vec4 fragColour;
void main() { fragColour = vec4 (uTint[1], 1.0); })";

    Scene scene;
    scene.shader = constant;
    // Seven floats at three per element make two whole vec3 values and one left over. The shader
    // shows the second, 0.5, 0.25, 0.1; the stray 7 must not disturb it.
    scene.uniforms.push_back ({ "uTint", 3, { 9, 9, 9, 0.5f, 0.25f, 0.1f, 7 } });
    scene.nodes.push_back (
        { std::make_shared<const MeshData> (mesh::plane (10, 10)), materials::rubber(), {}, true, 0, 0 });
    // At distance 1 the 10 x 10 plane fills the view, so the centre and the corner pixel must both
    // show the shader's colour.
    const OrbitCamera camera { {}, 0, 0, 1, 1.0f };
    ASSERT_TRUE (draw (scene, ++revision, camera, 40, 30, Quality::low));
    for (const auto& [x, y] : { std::pair { 20, 15 }, std::pair { 2, 2 } })
    {
        const auto expected = test::expectedComposite ({ 0.5f, 0.25f, 0.1f }, x, y, 40, 30);
        EXPECT_TRUE (allChannelsWithin (image.getPixelAt (x, y), expected, 2))
            << image.getPixelAt (x, y).toDisplayString (false);
    }

    auto broken = std::make_shared<ShaderSource>();
    // The vertex stage is the one that just worked, so the failure can only come from the fragment
    // stage.
    broken->vertex = constant->vertex;
    broken->fragment = "#version 150 core\nvoid main() { this is not glsl; }";
    scene.shader = broken;
    for (int attempt = 0; attempt < 2; ++attempt) // rebuilt, and failing, on every frame
    {
        const auto outcome = frame (scene, revision, camera, 40, 30, Quality::low);
        ASSERT_FALSE (outcome.has_value());
        EXPECT_EQ (outcome.error().code, core::ErrorCode::notAvailable);
        EXPECT_TRUE (outcome.error().message.starts_with ("Shader: ")) << outcome.error().message;
    }
    // Going back to the working shader shows that a failed build leaves the renderer usable.
    scene.shader = constant;
    EXPECT_TRUE (draw (scene, revision, camera, 40, 30, Quality::low));
}
} // namespace nq::plugins::ui3d

namespace nq::plugins::ui3d
{
// Textures uploaded on first use in the middle of a pass must not replace what the pass has bound.
TEST_F (RendererGl, FirstFrameMatchesTheNextWhileTexturesUpload)
{
    auto scene = ReferenceScene::make();
    auto label = std::make_shared<ImageData>();
    label->width = label->height = 2;
    label->pixels.assign (16, 200);
    scene.nodes[2].material.image = label;
    juce::Image first, second;
    bool ok = false;
    host->run (
        [&]
        {
            // A new renderer has uploaded nothing yet, which the shared one cannot promise. It is
            // created, used and released inside the callback, so all its GL calls run on the
            // host's thread.
            Renderer fresh;
            const auto drawn = [&] (juce::Image& picture)
            {
                const auto outcome = fresh.render (scene, 1, ReferenceScene::camera(), 96, 72, Quality::low, picture);
                return outcome && *outcome == Renderer::Frame::drawn;
            };
            // The order matters: initialise, then a frame that uploads the textures, then one that
            // finds them ready. Either failure skips the rest, but release still runs.
            ok = fresh.initialise().has_value() && drawn (first) && drawn (second);
            fresh.release();
        });
    ASSERT_TRUE (ok);
    int differing = 0;
    for (int y = 0; y < 72; ++y)
        for (int x = 0; x < 96; ++x)
            differing += first.getPixelAt (x, y) != second.getPixelAt (x, y) ? 1 : 0;
    // Not one pixel may differ, as both frames have the same scene, camera and revision.
    EXPECT_EQ (differing, 0);
}
} // namespace nq::plugins::ui3d

namespace nq::plugins::ui3d
{
// Values outside the surface kinds draw as a plain surface does (which kinds index the surface
// slots is checked on its own, since reading past them need not change a pixel).
TEST_F (RendererGl, UnknownSurfaceValuesDrawAsPlain)
{
    auto scene = ReferenceScene::make();
    scene.nodes[1].material.surface = Surface::none;
    ASSERT_TRUE (draw (scene, ++revision, ReferenceScene::camera(), 96, 72, Quality::low));
    const auto plain = image.createCopy();
    for (const int value : { 12, 13, -1, 1000 })
    {
        // Only the box's material changes, not its shape, so the revision and its shadow maps are
        // kept and any difference comes from the surface value.
        scene.nodes[1].material.surface = static_cast<Surface> (value);
        ASSERT_TRUE (draw (scene, revision, ReferenceScene::camera(), 96, 72, Quality::low));
        int differing = 0;
        for (int y = 0; y < 72; ++y)
            for (int x = 0; x < 96; ++x)
                differing += image.getPixelAt (x, y) != plain.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0) << value;
    }
}
} // namespace nq::plugins::ui3d
