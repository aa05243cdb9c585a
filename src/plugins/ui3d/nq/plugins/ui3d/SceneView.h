#pragma once

#include "nq/plugins/ui3d/Renderer.h"
#include "nq/plugins/ui3d/SceneController.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <deque>
#include <functional>

namespace nq::plugins::ui3d
{
/** Shows a Scene in a product editor. An OpenGL 3.2 context attached to a 1 x 1 child renders
    off-screen on its own thread (the GL thread) on demand; the picture comes back as an image
    that `paint` draws. Its SceneController keeps the orbit camera with flights, framing and
    limits and forwards picking and control gestures to a SceneInteraction; the view renders
    stills for callbacks.
    Every public member is for the message thread unless it says otherwise. */
class SceneView
    : public juce::Component
    , public juce::SettableTooltipClient
    , public juce::OpenGLRenderer
    , public juce::AsyncUpdater
    , public juce::Timer
{
public:
    /** When the view asks the display for GLX: in the constructor, or at its timer's first tick,
        once the window around it is up (it starts its context then, or fails), so that a first
        window of the process shows before the GL driver loads. */
    enum class GlxCheck
    {
        atOnce,
        afterShowing
    };
    explicit SceneView (GlxCheck check = GlxCheck::atOnce);
    ~SceneView() override;

    /** Called the first time the view is ready or has failed, and again when a ready view fails. */
    std::function<void()> onStatusChanged;
    /** Called after each new picture has been taken over for painting. */
    std::function<void()> onFrame;

    /** Hands a copy of the scene to the GL thread. `shadowsChanged` redraws the shadow maps;
        pass it when shadow-casting geometry, the key light or the shadow box changed. */
    void setScene (const Scene& scene, bool shadowsChanged);
    void setQuality (Quality);
    Quality getQuality() const;
    /** Clamped to 5 to 60 frames per second. */
    void setMaximumFrameRate (int framesPerSecond);

    /** Clamped to the limits; animated as a 320 ms flight while the view is showing. An
        immediate set stops following the framing. */
    void setCamera (const OrbitCamera&, bool animate);
    OrbitCamera getCamera() const noexcept { return controller.getCamera(); }
    void showFraming (const Framing&, bool animate);
    void setHomeFraming (const Framing&, const CameraLimits&, bool moveNow);
    void setCameraLimits (const CameraLimits& limits) noexcept { controller.setLimits (limits); }
    void applyLimits (OrbitCamera&) const noexcept;
    /** The camera that shows the framing's box whole at the view's current size. */
    OrbitCamera cameraFor (const Framing&) const noexcept;
    /** True while a resize re-fits the current framing (until the user orbits, pans or zooms). */
    bool followsFraming() const noexcept { return controller.followsFraming(); }

    Ray rayAt (juce::Point<float>) const noexcept;
    /** False (and `out` untouched) for points 0.0001 or less in front of the eye. */
    bool project (Vec3 point, juce::Point<float>& out) const noexcept;
    int pick (juce::Point<float>) const;
    /** Not owned; it must outlive the view or be reset first. */
    void setInteraction (SceneInteraction*);
    /** The camera, framing and gesture state; the view moves its camera through setCamera. */
    const SceneController& getController() const noexcept { return controller; }
    PickRanges& getPickRanges() noexcept { return controller.getPickRanges(); }

    /** Queues an off-screen picture (quality medium, the camera as given); the callback gets the
        image on the message thread, or a null image when none can be made (the render or the still
        renderer failed, the view has failed); it is not called when the view goes away first. */
    void renderStill (const Scene&, const OrbitCamera&, int width, int height,
                      std::function<void (juce::Image)> callback);
    int getNumPendingStills() const;

    bool isReady() const noexcept { return ready.load(); }
    bool hasFailed() const noexcept { return failed.load(); }
    juce::String getFailureMessage() const;
    juce::String getDeviceDescription() const;
    juce::Image getImage() const;
    double getLastFrameMilliseconds() const noexcept { return lastFrameMilliseconds.load(); }
    double getLastFrameCpuMilliseconds() const noexcept { return lastFrameCpuMilliseconds.load(); }
    int getLastDrawCalls() const noexcept { return lastDrawCalls.load(); }
    int getFrameCount() const noexcept { return frameCount.load(); }
    double getLastPaintMilliseconds() const noexcept { return lastPaintMilliseconds; }

    /** False when the environment variable "NQ_UI3D" is exactly "0". */
    static bool isAllowedByEnvironment();

    /** Milliseconds, always above 0. */
    using WatchClock = double (*)();
    /** The clock the first-frame watch reads, for every view of the process; null (the default)
        is the high-resolution counter. A test holds it still, so that a first frame however slow
        is waited for, or moves it itself to see the watch expire. Message thread. */
    static void setFirstFrameWatchClock (WatchClock) noexcept;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;
    void handleAsyncUpdate() override;
    void timerCallback() override;

    struct Still
    {
        Scene scene;
        OrbitCamera camera;
        int width = 0, height = 0;
        std::function<void (juce::Image)> callback;
    };

private:
    /** Any thread: posts the callback with the image to the message thread, unless the view goes first. */
    void deliverStill (std::function<void (juce::Image)> callback, juce::Image image);
    /** Any thread: answers every queued still with a null image. */
    void answerStillsWithoutPicture();
    void pushCamera();
    void applyOutcome (SceneController::Outcome);
    void requestFrame();
    void startContext();
    void updateRenderSize();
    void fail (const juce::String& message);
    void renderNextStill();
    /** GL thread: one step of the renderer's start-up; true once it is ready. */
    bool startRenderer();
    void publishLiveFrame (const core::Result<Renderer::Frame>& frame, const juce::Image& picture);

    juce::Component contextHolder;
    juce::OpenGLContext context;
    Renderer renderer;

    juce::CriticalSection lock;
    Scene pendingScene;
    OrbitCamera pendingCamera;
    int renderWidth = 0, renderHeight = 0;
    Quality quality = Quality::medium;
    std::uint64_t sceneRevision = 0, shadowRevision = 0;
    juce::Image lastPicture;
    juce::String failureMessage, deviceDescription;

    juce::CriticalSection stillsLock;
    std::deque<Still> stills;
    Renderer stillRenderer;
    std::uint64_t stillCounter = 0;

    Scene renderScene;
    std::uint64_t renderSceneRevision = 0, renderShadowRevision = 0;

    // Written by the GL thread (failed also here and by the first-frame watch), read anywhere.
    std::atomic<bool> ready { false }, failed { false };
    std::atomic<int> frameCount { 0 };
    std::atomic<double> lastFrameMilliseconds { 0.0 }, lastFrameCpuMilliseconds { 0.0 };
    std::atomic<int> lastDrawCalls { 0 };

    SceneController controller;
    double firstFrameWaitStart = 0.0, lastPaintMilliseconds = 0.0;
    double lastRequestTime = 0.0;
    bool framePending = false;
    double minimumFrameInterval = 33.0;
    bool statusReported = false;
    bool glxPending = false;

    JUCE_DECLARE_NON_COPYABLE (SceneView)
};
} // namespace nq::plugins::ui3d
