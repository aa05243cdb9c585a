#pragma once

#include "nq/plugins/ui3d/Renderer.h"

#include <juce_opengl/juce_opengl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace nq::plugins::ui3d::test
{
/** One small on-screen window with an OpenGL 3.2 context, shared by the GL tests, which run their
    renderer work on its GL thread. Exists only where an X display is available. */
class GlHost
    : private juce::Component
    , private juce::OpenGLRenderer
{
public:
    GlHost();
    ~GlHost() override;

    /** The host of this test run, or null without a display or a working context. */
    static GlHost* get();

    /** For ASSERT_TRUE in the GL tests: the test command always provides a display whose
        software renderer gives the context, so a test fails without one, saying why. */
    static testing::AssertionResult available();

    /** Runs the job on the GL thread with the context current and waits for it. */
    void run (const std::function<void()>& job);

    /** A renderer living on the host's GL thread, initialised once; released when the run ends. */
    Renderer& renderer() { return sharedRenderer; }

    /** For ASSERT_TRUE: a frame of the shared renderer, run on the GL thread, that was drawn; else says
        whether it was passed over or why it failed. */
    testing::AssertionResult draw (const Scene& scene, std::uint64_t shadowRevision, const OrbitCamera& camera,
                                   int width, int height, Quality quality, juce::Image& image);
    juce::String initialiseError;

private:
    void newOpenGLContextCreated() override { created = true; }
    void renderOpenGL() override {}
    void openGLContextClosing() override { sharedRenderer.release(); }

    juce::OpenGLContext context;
    std::atomic<bool> created { false };
    Renderer sharedRenderer;
};

/** Composite of a flat linear colour as the final pass computes it, before dithering: vignette at
    the image pixel (x, y) of a width x height picture, ACES fit, gamma 1/2.2; 0 to 255 per channel. */
juce::Colour expectedComposite (Vec3 linear, int x, int y, int width, int height);

/** The image pixel a world point lands on for this camera. */
juce::Point<float> projectToImage (const OrbitCamera& camera, Vec3 point, int width, int height);
} // namespace nq::plugins::ui3d::test
