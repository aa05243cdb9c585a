/*
 * Shows a 3D scene as an ordinary painted component: an OpenGL context renders, and paint draws
 * the last finished picture. Scene, camera and render size are stored under one lock, then
 * requestFrame asks the context for a repaint, no more often than the frame interval allows. One
 * timer serves the delayed context start, postponed frames, flights and the wait for the first
 * picture. Stills wait in a queue with its own lock. A failure answers the queued stills with an
 * empty image and reaches the owner through the async update.
 */
#include "nq/plugins/ui3d/SceneView.h"

#include "nq/plugins/ui3d/GlxProbe.h"

#include <cmath>
#include <cstdlib>
#include <exception>

namespace nq::plugins::ui3d
{
namespace
{
// Milliseconds a showing view may wait for its first picture before the timer declares it failed.
constexpr double firstFrameTimeout = 6000.0;
constexpr int maximumRenderPixels = 3686400; // 2560 x 1440

double now() { return juce::Time::getMillisecondCounterHiRes(); }

// Shared by all views. Only the first-frame wait reads it; flights and frame spacing stay on
// now().
SceneView::WatchClock watchClock = nullptr;

double watchNow() { return watchClock != nullptr ? watchClock() : now(); }

} // namespace

SceneView::SceneView (GlxCheck check)
{
    contextHolder.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (contextHolder);
    setOpaque (true);
    if (!isAllowedByEnvironment())
    {
        // Set directly rather than through fail(), so no async update is queued and no status
        // callback follows from here.
        failed = true;
        failureMessage = "NQ_UI3D=0";
        return;
    }
    if (check == GlxCheck::afterShowing)
    {
        // The first probe loads the GL driver (a tenth of a second and more): the timer's first
        // tick asks, once the window around the view is up. Not on a thread of its own: the
        // driver loaded beside the framework's X connection corrupts the heap at exit.
        glxPending = true;
        startTimerHz (60);
        return;
    }
    startContext();
}

void SceneView::startContext()
{
    if (!displayOffersGlx())
    {
        // Told through the state callback like any other failure, once the owner has set it.
        fail (juce::String::fromUTF8 ("OpenGL fehlt (das X-Display bietet kein GLX)"));
        return;
    }
    context.setRenderer (this);
    context.setContinuousRepainting (false);
    context.setComponentPaintingEnabled (false);
    context.setMultisamplingEnabled (false);
    context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    // Attached last, because the renderer, the painting flag and the version request have to be in
    // place before the context is created.
    context.attachTo (contextHolder);
}

SceneView::~SceneView()
{
    stopTimer();
    cancelPendingUpdate();
    // The context calls back into this object as its renderer, so it has to go while the members
    // are still alive.
    context.detach();
}

void SceneView::setFirstFrameWatchClock (WatchClock clock) noexcept { watchClock = clock; }

bool SceneView::isAllowedByEnvironment()
{
    const auto* value = std::getenv ("NQ_UI3D");
    return value == nullptr || std::string_view (value) != "0";
}

void SceneView::setScene (const Scene& scene, bool shadowsChanged)
{
    {
        const juce::ScopedLock sl (lock);
        // A caller may pass pendingScene itself; the copy is then skipped, but the revision still
        // moves on.
        if (&scene != &pendingScene)
            pendingScene = scene;
        ++sceneRevision;
        if (shadowsChanged)
            ++shadowRevision;
    }
    requestFrame();
}

void SceneView::setQuality (Quality newQuality)
{
    {
        const juce::ScopedLock sl (lock);
        quality = newQuality;
    }
    updateRenderSize();
}

Quality SceneView::getQuality() const
{
    const juce::ScopedLock sl (lock);
    return quality;
}

void SceneView::setMaximumFrameRate (int framesPerSecond)
{
    minimumFrameInterval = 1000.0 / double (juce::jlimit (5, 60, framesPerSecond));
}

void SceneView::applyLimits (OrbitCamera& c) const noexcept { controller.applyLimits (c); }

OrbitCamera SceneView::cameraFor (const Framing& f) const noexcept
{
    return SceneController::cameraFor (f, getWidth(), getHeight());
}

void SceneView::pushCamera()
{
    {
        const juce::ScopedLock sl (lock);
        pendingCamera = controller.getCamera();
    }
    requestFrame();
}

void SceneView::setCamera (const OrbitCamera& requested, bool animate)
{
    // Only a showing view flies; otherwise the camera jumps. During a flight timerCallback pushes
    // the camera, so nothing is pushed here.
    if (animate && isShowing())
    {
        controller.startFlight (requested, now());
        startTimerHz (60);
        return;
    }
    controller.setCamera (requested);
    pushCamera();
}

void SceneView::showFraming (const Framing& framing, bool animate)
{
    setCamera (cameraFor (framing), animate);
    // Has to come after setCamera, which ends the following when it moves the camera at once.
    controller.followFraming (framing);
}

void SceneView::setHomeFraming (const Framing& framing, const CameraLimits& limits, bool moveNow)
{
    controller.setHomeFraming (framing, limits);
    if (moveNow)
        showFraming (framing, false);
}

bool SceneView::project (Vec3 point, juce::Point<float>& out) const noexcept
{
    return controller.project (point, getWidth(), getHeight(), out);
}

Ray SceneView::rayAt (juce::Point<float> position) const noexcept
{
    return controller.rayAt (position, getWidth(), getHeight());
}

int SceneView::pick (juce::Point<float> position) const { return controller.pick (rayAt (position)); }

void SceneView::setInteraction (SceneInteraction* newInteraction) { controller.setInteraction (newInteraction); }

void SceneView::renderStill (const Scene& scene, const OrbitCamera& stillCamera, int width, int height,
                             std::function<void (juce::Image)> callback)
{
    if (failed)
    {
        deliverStill (std::move (callback), {});
        return;
    }
    {
        const juce::ScopedLock sl (stillsLock);
        stills.push_back ({ scene, stillCamera, width, height, std::move (callback) });
    }
    context.triggerRepaint();
}

void SceneView::deliverStill (std::function<void (juce::Image)> callback, juce::Image image)
{
    // The callback runs later on the message thread, and not at all when the view has been deleted
    // by then.
    juce::Component::SafePointer<SceneView> self (this);
    juce::MessageManager::callAsync (
        [self, callback = std::move (callback), image]
        {
            if (self != nullptr && callback)
                callback (image);
        });
}

void SceneView::answerStillsWithoutPicture()
{
    std::deque<Still> waiting;
    {
        const juce::ScopedLock sl (stillsLock);
        // Takes the whole queue in one step, so the lock is not held while the answers are posted.
        waiting.swap (stills);
    }
    for (auto& still : waiting)
        deliverStill (std::move (still.callback), {});
}

int SceneView::getNumPendingStills() const
{
    const juce::ScopedLock sl (stillsLock);
    return static_cast<int> (stills.size());
}

juce::String SceneView::getFailureMessage() const
{
    const juce::ScopedLock sl (lock);
    return failureMessage;
}

juce::String SceneView::getDeviceDescription() const
{
    const juce::ScopedLock sl (lock);
    return deviceDescription;
}

juce::Image SceneView::getImage() const
{
    const juce::ScopedLock sl (lock);
    return lastPicture;
}

void SceneView::requestFrame()
{
    if (failed || !context.isAttached())
        return;
    const auto t = now();
    // At 30 frames a second the interval is 33.3 ms. Of requests at 0, 10 and 20 ms the first
    // repaints at once; the other two merge into framePending, which the first timer tick past the
    // interval turns into one repaint.
    if (t - lastRequestTime >= minimumFrameInterval)
    {
        framePending = false;
        lastRequestTime = t;
        context.triggerRepaint();
    }
    else
    {
        framePending = true;
        if (!isTimerRunning())
            startTimerHz (60);
    }
}

void SceneView::updateRenderSize()
{
    auto scale = juce::Component::getApproximateScaleFactorForComponent (this);
    if (getPeer() != nullptr)
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
            scale *= float (display->scale);
    {
        const juce::ScopedLock sl (lock);
        if (quality == Quality::high)
            scale *= 1.5f;
        auto width = juce::roundToInt (float (getWidth()) * scale),
             height = juce::roundToInt (float (getHeight()) * scale);
        if (width > 0 && height > 0 && double (width) * double (height) > double (maximumRenderPixels))
        {
            // The square root shrinks both sides alike and so keeps the aspect: 3200 x 1800 is
            // 5760000 pixels, the ratio 0.64, the factor 0.8, and the result 2560 x 1440.
            const auto shrink = std::sqrt (double (maximumRenderPixels) / (double (width) * double (height)));
            width = juce::roundToInt (double (width) * shrink);
            height = juce::roundToInt (double (height) * shrink);
        }
        renderWidth = width;
        renderHeight = height;
    }
    requestFrame();
}

void SceneView::fail (const juce::String& message)
{
    {
        const juce::ScopedLock sl (lock);
        failureMessage = message;
    }
    // Raised after the message is stored, so code that sees the flag finds the text already there.
    failed.exchange (true);
    // A failed view renders nothing more: what waits for a still hears now that none comes.
    answerStillsWithoutPicture();
    triggerAsyncUpdate();
}

void SceneView::resized()
{
    // The holder stays one pixel large whatever the view's size, since the visible picture comes
    // from paint and the resolution from updateRenderSize.
    contextHolder.setBounds (0, 0, 1, 1);
    // A followed framing is fitted again to the new shape. This sets the camera at once and so
    // ends a flight under way.
    if (controller.followsFraming())
        showFraming (controller.getCurrentFraming(), false);
    updateRenderSize();
}

void SceneView::visibilityChanged()
{
    // Starts the wait afresh, so time spent hidden does not count towards the timeout.
    firstFrameWaitStart = 0.0;
    if (isShowing() && !ready && !failed)
        startTimerHz (30);
}

void SceneView::parentHierarchyChanged()
{
    // A change further up can make the view show without touching its own visible flag, and a new
    // window may bring another display scale.
    visibilityChanged();
    updateRenderSize();
}

void SceneView::timerCallback()
{
    if (glxPending)
    {
        glxPending = false;
        startContext();
        if (failed)
        {
            stopTimer();
            return;
        }
        // requestFrame drops requests while no context is attached, so size and frame are asked
        // for again now.
        updateRenderSize();
    }
    const auto t = now();
    if (framePending && t - lastRequestTime >= minimumFrameInterval && !failed && context.isAttached())
        requestFrame();

    if (controller.advanceFlight (t))
        pushCamera();
    // Read after the flight has advanced, so the tick that lands it can also stop the timer.
    const auto flying = controller.isFlying();

    if (!isShowing() || getWidth() <= 8 || getHeight() <= 8 || ready || failed)
    {
        if (!flying && !framePending)
            stopTimer();
        return;
    }

    const auto watched = watchNow();
    if (firstFrameWaitStart <= 0.0)
        firstFrameWaitStart = watched;
    else if (watched - firstFrameWaitStart > firstFrameTimeout)
    {
        fail (juce::String::fromUTF8 ("Kein Bild vom OpenGL-Kontext (Zeitüberschreitung)"));
        return;
    }
    if (!failed && context.isAttached())
        requestFrame();
}

// Triggers that pile up are merged, so onFrame may run less often than pictures arrive. The first
// outcome, ready or failed, is reported once. A failure after a reported success is reported a
// second time, and clearing ready keeps later updates from repeating it. onFrame must not delete
// the view, as members are read after it.
void SceneView::handleAsyncUpdate()
{
    repaint();
    if (onFrame)
        onFrame();
    if ((ready || failed) && !statusReported)
    {
        statusReported = true;
        if (onStatusChanged)
            onStatusChanged();
    }
    else if (failed && ready && onStatusChanged)
    {
        ready = false;
        onStatusChanged();
    }
}

void SceneView::paint (juce::Graphics& g)
{
    const auto start = now();
    juce::Image picture;
    {
        const juce::ScopedLock sl (lock);
        // Copying a juce::Image shares its pixels, so the lock is held briefly and the drawing
        // happens outside it.
        picture = lastPicture;
    }
    // Only a picture of exactly the view's size is drawn pixel for pixel; one rendered at another
    // scale, or before a resize, is stretched to fit.
    if (picture.isValid() && picture.getWidth() == getWidth() && picture.getHeight() == getHeight())
        g.drawImageAt (picture, 0, 0);
    else if (picture.isValid())
    {
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImage (picture, getLocalBounds().toFloat());
    }
    else
        g.fillAll (juce::Colour (0xff0b0b0c));
    lastPaintMilliseconds = now() - start;

    const auto pressedControl = controller.getPressedControl();
    auto* interaction = controller.getInteraction();
    if (pressedControl >= 0 && interaction != nullptr)
    {
        const auto text =
            interaction->controlName (pressedControl) + ": " + interaction->controlValueText (pressedControl);
        const juce::Font font (13.0f, juce::Font::bold);
        const auto boxWidth = juce::roundToInt (font.getStringWidthFloat (text)) + 20;
        // Centred, with 10 pixels free below (34 - 24) and 10 on each side of the text.
        const juce::Rectangle<int> box (getWidth() / 2 - boxWidth / 2, getHeight() - 34, boxWidth, 24);
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.fillRoundedRectangle (box.toFloat(), 5.0f);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText (text, box, juce::Justification::centred, true);
    }
}
} // namespace nq::plugins::ui3d
