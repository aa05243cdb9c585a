/*
 * Keeps one OpenGL window for the whole test run and gives the tests frames drawn by its shared
 * renderer. The test environment creates the host before the first test and destroys it after the
 * last. Renderer work goes through run(), which hands a job to the GL thread and waits, while
 * available() turns a failed start into a message. Two free functions repeat the shading and
 * projection on the CPU to give expected values.
 */
#include "GlHost.h"

#include "nq/test/WaitUntil.h"
#include "nq/test/XDisplaySupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <optional>

namespace nq::plugins::ui3d::test
{
namespace
{
std::unique_ptr<GlHost>& hostSlot()
{
    static std::unique_ptr<GlHost> host;
    return host;
}

// Starts the GL host before the first test and prints what the machine renders with.
class GlEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (!nq::test::hasXDisplay())
        {
            std::cout << "3D renderer: no X display, GL tests fail" << std::endl;
            return;
        }
        hostSlot() = std::make_unique<GlHost>();
        if (GlHost::get() == nullptr)
        {
            std::cout << "3D renderer: no usable context: " << hostSlot()->initialiseError << std::endl;
            return;
        }
        std::cout << "3D renderer: " << GlHost::get()->renderer().getDescription() << std::endl;
    }

    // Destroys the host here rather than leaving it to static destruction after main.
    void TearDown() override { hostSlot().reset(); }
};

// GoogleTest takes ownership of the environment, so nothing here deletes it.
[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment (new GlEnvironment);
} // namespace

GlHost::GlHost()
{
    setSize (64, 64);
    context.setRenderer (this);
    context.setContinuousRepainting (false);
    context.setComponentPaintingEnabled (false);
    // The renderer and version have to be set before attachTo, which starts creating the context.
    context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    addToDesktop (0);
    setVisible (true);
    context.attachTo (*this);
    context.triggerRepaint();
    nq::test::waitUntil ([this] { return created.load(); });
    // The wait can end without a context, and then the renderer is left unstarted and get()
    // returns null.
    if (created)
        run (
            [this]
            {
                if (auto started = sharedRenderer.initialise(); !started)
                    initialiseError = juce::String::fromUTF8 (started.error().message.c_str());
            });
}

// Detaching closes the context, which calls openGLContextClosing and releases the renderer's GL
// objects. It must happen in the body, while sharedRenderer still exists.
GlHost::~GlHost() { context.detach(); }

testing::AssertionResult GlHost::available()
{
    if (get() != nullptr)
        return testing::AssertionSuccess();
    const auto* host = hostSlot().get();
    if (host == nullptr)
        return testing::AssertionFailure()
               << "no OpenGL 3.2 context: no X display (run the tests with tools/test.sh, or under xvfb-run -a)";
    if (!host->created)
        return testing::AssertionFailure() << "no OpenGL 3.2 context: the display made none";
    return testing::AssertionFailure() << "no OpenGL 3.2 context: the renderer did not start: "
                                       << host->initialiseError;
}

GlHost* GlHost::get()
{
    auto* host = hostSlot().get();
    return host != nullptr && host->created && host->sharedRenderer.isReady() ? host : nullptr;
}

void GlHost::run (const std::function<void()>& job)
{
    // The final true blocks until the job has finished, which is what lets callers capture locals
    // by reference.
    context.executeOnGLThread ([&job] (juce::OpenGLContext&) { job(); }, true);
}

testing::AssertionResult GlHost::draw (const Scene& scene, std::uint64_t shadowRevision, const OrbitCamera& camera,
                                       int width, int height, Quality quality, juce::Image& image)
{
    std::optional<core::Result<Renderer::Frame>> frame;
    run ([&] { frame = sharedRenderer.render (scene, shadowRevision, camera, width, height, quality, image); });
    // Three layers are unwrapped in turn: whether the job ran at all, whether render returned an
    // error, and whether the frame was really drawn.
    if (!frame.has_value())
        return testing::AssertionFailure() << "the GL thread ran no frame";
    if (!*frame)
        return testing::AssertionFailure() << "the frame failed: " << (*frame).error().message;
    if (**frame != Renderer::Frame::drawn)
        return testing::AssertionFailure() << "the frame was passed over";
    return testing::AssertionSuccess();
}

juce::Colour expectedComposite (Vec3 linear, int x, int y, int width, int height)
{
    // Sampling at the pixel centre gives offsets within -0.5 to 0.5. In the middle of an odd-sized
    // picture the vignette is 1, so a channel of 1 becomes 2.54 / 3.16 = 0.804 and, after gamma,
    // 231.
    const auto u = (float (x) + 0.5f) / float (width) - 0.5f, v = (float (y) + 0.5f) / float (height) - 0.5f;
    const auto vignette = 1.0f - 0.35f * (u * u + v * v);
    auto channel = [vignette] (float c)
    {
        c *= vignette;
        c = std::clamp (c * (2.51f * c + 0.03f) / (c * (2.43f * c + 0.59f) + 0.14f), 0.0f, 1.0f);
        return juce::uint8 (juce::roundToInt (std::pow (c, 1.0f / 2.2f) * 255.0f));
    };
    return juce::Colour (channel (linear.x), channel (linear.y), channel (linear.z));
}

juce::Point<float> projectToImage (const OrbitCamera& camera, Vec3 point, int width, int height)
{
    const auto view = Mat4::lookAt (camera.eye(), camera.target, { 0, 1, 0 });
    const auto projection = Mat4::perspective (camera.fieldOfView, float (width) / float (height), 0.1f, 100.0f);
    const auto p = view.transformPoint (point);
    // The camera looks along -Z in view space, so the point must lie in front of the eye for clipW
    // to be positive. Image rows run downwards, hence the flipped y below.
    const auto clipW = -p.z;
    const auto ndcX = projection.m[0] * p.x / clipW, ndcY = projection.m[5] * p.y / clipW;
    return { (ndcX * 0.5f + 0.5f) * float (width), (0.5f - 0.5f * ndcY) * float (height) };
}
} // namespace nq::plugins::ui3d::test
