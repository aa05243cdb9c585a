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
        juce::String error;
        switch (renderer.startUpStep (error))
        {
            case Renderer::StartUp::ready:
            {
                const juce::ScopedLock sl (lock);
                deviceDescription = renderer.getDescription();
                return true;
            }
            case Renderer::StartUp::going: context.triggerRepaint(); return false;
            case Renderer::StartUp::failed:
                fail (error.isNotEmpty() ? error : juce::String::fromUTF8 ("OpenGL ließ sich nicht einrichten"));
                return false;
        }
    }
    catch (const std::exception& e)
    {
        fail (e.what());
    }
    return false;
}

void SceneView::openGLContextClosing()
{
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

    renderNextStill();

    OrbitCamera frameCamera;
    int width = 0, height = 0;
    Quality frameQuality = Quality::medium;
    {
        const juce::ScopedLock sl (lock);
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
        juce::String error;
        const bool ok = renderer.render (renderScene, renderShadowRevision, frameCamera, width, height, frameQuality,
                                         picture, error);
        publishLiveFrame (ok, picture, error);
    }
    catch (const std::exception& e)
    {
        fail (e.what());
    }
}

void SceneView::publishLiveFrame (bool ok, const juce::Image& picture, const juce::String& error)
{
    if (ok)
    {
        {
            const juce::ScopedLock sl (lock);
            lastPicture = picture;
        }
        lastFrameMilliseconds = renderer.getLastFrameMilliseconds();
        lastFrameCpuMilliseconds = renderer.getLastFrameCpuMilliseconds();
        lastDrawCalls = renderer.getLastDrawCalls();
        ++frameCount;
        ready = true;
        triggerAsyncUpdate();
    }
    else if (error.isNotEmpty())
        fail (error);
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
        juce::String error;
        const auto step = stillRenderer.startUpStep (error);
        if (step == Renderer::StartUp::going)
        {
            context.triggerRepaint();
            return;
        }
        stillRendererFailed = step == Renderer::StartUp::failed;
    }
    Still still;
    {
        const juce::ScopedLock sl (stillsLock);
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
    const auto revision = ++stillCounter;
    juce::Image picture;
    juce::String error;
    if (!stillRenderer.render (still.scene, revision, still.camera, still.width, still.height, Quality::medium, picture,
                               error))
        picture = {};

    deliverStill (std::move (still.callback), picture.isValid() ? picture.createCopy() : juce::Image());

    const juce::ScopedLock sl (stillsLock);
    if (!stills.empty())
        context.triggerRepaint();
}
} // namespace nq::plugins::ui3d
