#include "nq/plugins/ui3d/SceneView.h"

#include <exception>

// The scene view's GL thread: context set-up, live frames, stills and clean-up.
namespace nq::plugins::ui3d
{
using namespace juce::gl;

void SceneView::newOpenGLContextCreated()
{
    try
    {
        context.setSwapInterval (0);
        juce::String error;
        if (renderer.initialise (error))
        {
            const juce::ScopedLock sl (lock);
            deviceDescription = renderer.getDescription();
            return;
        }
        fail (error.isNotEmpty() ? error : juce::String::fromUTF8 ("OpenGL ließ sich nicht einrichten"));
    }
    catch (const std::exception& e)
    {
        fail (e.what());
    }
}

void SceneView::openGLContextClosing()
{
    renderer.release();
    stillRenderer.release();
}

void SceneView::renderOpenGL()
{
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
    Still still;
    {
        const juce::ScopedLock sl (stillsLock);
        if (stills.empty())
            return;
        still = std::move (stills.front());
        stills.pop_front();
    }
    if (!stillRenderer.isReady())
    {
        juce::String error;
        if (!stillRenderer.initialise (error))
        {
            deliverStill (std::move (still.callback), {});
            return;
        }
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
