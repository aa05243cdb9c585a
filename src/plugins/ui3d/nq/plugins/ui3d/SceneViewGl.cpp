/*
 * Each GL frame advances the renderer's start-up by a step or, once it is ready, renders at most
 * one queued still and then the live picture. Scene, camera, size and quality are copied under
 * `lock` and rendered after it is released, so the message thread waits only for the copy. The
 * finished picture goes back under the same lock, followed by an async update. Stills have their
 * own lock and renderer, and stay queued until that renderer has started.
 */
#include "nq/plugins/ui3d/SceneView.h"

#include <exception>

// The scene view's GL thread: context set-up, live frames, stills and clean-up.
namespace nq::plugins::ui3d
{
using namespace juce::gl;

void SceneView::newOpenGLContextCreated()
{
    // The renderer starts up in steps, one per frame (see startRenderer): a teardown waits for the
    // GL thread's current frame, and so never for a whole shader build.
    context.setSwapInterval (0);
}

bool SceneView::startRenderer()
{
    try
    {
        const auto step = renderer.startUpStep();
        if (!step)
        {
            const auto& message = step.error().message;
            fail (message.empty() ? juce::String::fromUTF8 ("OpenGL ließ sich nicht einrichten")
                                  : juce::String::fromUTF8 (message.c_str()));
            return false;
        }
        if (*step == Renderer::StartUp::going)
        {
            // Frames come on demand, so the next step needs its own request.
            context.triggerRepaint();
            return false;
        }
        const juce::ScopedLock sl (lock);
        deviceDescription = renderer.getDescription();
        return true;
    }
    catch (const std::exception& e)
    {
        fail (e.what());
    }
    return false;
}

void SceneView::openGLContextClosing()
{
    // JUCE calls this with the context still current, which deleting GL objects requires.
    renderer.release();
    stillRenderer.release();
}

void SceneView::renderOpenGL()
{
    if (!failed && !renderer.isReady() && !startRenderer())
        return;
    if (renderer.isReady())
        glBindFramebuffer (GL_FRAMEBUFFER, 0);
    glClearColor (0.04f, 0.04f, 0.045f, 1.0f);
    glClear (GL_COLOR_BUFFER_BIT);
    if (failed || !renderer.isReady())
        return;

    // Stills come before the size check below, so they are made even when the view is too small
    // for a live picture.
    renderNextStill();

    OrbitCamera frameCamera;
    int width = 0, height = 0;
    Quality frameQuality = Quality::medium;
    {
        const juce::ScopedLock sl (lock);
        // The scene is copied only when its revision moved; a frame that only turns the camera
        // skips the copy.
        if (renderSceneRevision != sceneRevision)
        {
            renderScene = pendingScene;
            renderSceneRevision = sceneRevision;
            renderShadowRevision = shadowRevision;
        }
        width = renderWidth;
        height = renderHeight;
        frameQuality = quality;
        frameCamera = pendingCamera;
    }
    if (width <= 7 || height <= 7)
        return;

    try
    {
        juce::Image picture;
        const auto frame =
            renderer.render (renderScene, renderShadowRevision, frameCamera, width, height, frameQuality, picture);
        publishLiveFrame (frame, picture);
    }
    catch (const std::exception& e)
    {
        fail (e.what());
    }
}

void SceneView::publishLiveFrame (const core::Result<Renderer::Frame>& frame, const juce::Image& picture)
{
    // A result that is neither an error nor `drawn` publishes nothing: the last picture and the
    // counters stay.
    if (!frame)
        fail (juce::String::fromUTF8 (frame.error().message.c_str()));
    else if (*frame == Renderer::Frame::drawn)
    {
        {
            const juce::ScopedLock sl (lock);
            lastPicture = picture;
        }
        lastFrameMilliseconds = renderer.getLastFrameMilliseconds();
        lastFrameCpuMilliseconds = renderer.getLastFrameCpuMilliseconds();
        lastDrawCalls = renderer.getLastDrawCalls();
        ++frameCount;
        // Set after the picture is stored, so whoever sees `ready` also finds a picture.
        ready = true;
        triggerAsyncUpdate();
    }
}

void SceneView::renderNextStill()
{
    {
        const juce::ScopedLock sl (stillsLock);
        if (stills.empty())
            return;
    }
    // the still renderer starts up in steps too, the still waiting in its queue meanwhile
    bool stillRendererFailed = false;
    if (!stillRenderer.isReady())
    {
        const auto step = stillRenderer.startUpStep();
        if (step && *step == Renderer::StartUp::going)
        {
            context.triggerRepaint();
            return;
        }
        stillRendererFailed = !step;
    }
    Still still;
    {
        const juce::ScopedLock sl (stillsLock);
        // The queue was unlocked during start-up and may have been emptied since the first check.
        if (stills.empty())
            return;
        still = std::move (stills.front());
        stills.pop_front();
    }
    if (stillRendererFailed)
    {
        deliverStill (std::move (still.callback), {});
        return;
    }
    // A new revision per still keeps the renderer from reusing the previous still's shadow maps.
    const auto revision = ++stillCounter;
    juce::Image picture;
    if (const auto frame = stillRenderer.render (still.scene, revision, still.camera, still.width, still.height,
                                                 Quality::medium, picture);
        !frame || *frame != Renderer::Frame::drawn)
        picture = {};

    // juce::Image is a shared handle; the copy gives the callback pixels of its own.
    deliverStill (std::move (still.callback), picture.isValid() ? picture.createCopy() : juce::Image());

    // One still per frame: if more wait, another frame is requested.
    const juce::ScopedLock sl (stillsLock);
    if (!stills.empty())
        context.triggerRepaint();
}
} // namespace nq::plugins::ui3d
