/*
 * Runs the interactive 3D drum studio from a 30 Hz timer and the mouse. Each tick rebuilds the kit
 * scene if the look read from the parameters changed, then moves pieces and camera, refreshes the
 * browser and publishes a frame if something needs it. The mouse turns or pans the camera, drags a
 * microphone's parameter, or selects and plays pieces; most of these changes reach the renderer
 * through needsPublish or a direct push of the camera. The scene must exist before the camera is
 * placed or a frame is published. The shared scene is kept between frames and refilled only after
 * a rebuild, otherwise just posed anew.
 */
#include "nq/drums/ui3d/Kit3DView.h"

#include "nq/drums/ui/RoomIcon.h"
#include "nq/drums/ui3d/KitShader.h"

#include "nq/plugins/ui/Theme.h"

#include <cmath>

namespace nq::drums::ui3d
{
namespace
{
// The icon paths here stay inside a unit square with y pointing down, so they can be scaled to a
// button. The four tiles span 0.12 to 0.44 and 0.56 to 0.88, which leaves equal margins on both
// sides.
juce::Path overviewIcon()
{
    juce::Path p;
    for (const float x : { 0.12f, 0.56f })
        for (const float y : { 0.12f, 0.56f })
            p.addRoundedRectangle (x, y, 0.32f, 0.32f, 0.05f);
    return p;
}

juce::Path drummerIcon()
{
    juce::Path p;
    p.addEllipse (0.36f, 0.08f, 0.28f, 0.28f);
    p.startNewSubPath (0.14f, 0.92f);
    p.cubicTo (0.14f, 0.5f, 0.86f, 0.5f, 0.86f, 0.92f);
    return p;
}

juce::Path frontIcon()
{
    juce::Path p;
    p.startNewSubPath (0.06f, 0.5f);
    p.cubicTo (0.28f, 0.16f, 0.72f, 0.16f, 0.94f, 0.5f);
    p.cubicTo (0.72f, 0.84f, 0.28f, 0.84f, 0.06f, 0.5f);
    p.addEllipse (0.38f, 0.38f, 0.24f, 0.24f);
    return p;
}

juce::Path topIcon()
{
    juce::Path p;
    p.startNewSubPath (0.5f, 0.08f);
    p.lineTo (0.5f, 0.5f);
    p.startNewSubPath (0.34f, 0.36f);
    p.lineTo (0.5f, 0.52f);
    p.lineTo (0.66f, 0.36f);
    p.startNewSubPath (0.5f, 0.64f);
    p.lineTo (0.9f, 0.76f);
    p.lineTo (0.5f, 0.9f);
    p.lineTo (0.1f, 0.76f);
    p.closeSubPath();
    return p;
}

juce::Path detailIcon()
{
    juce::Path p;
    p.addEllipse (0.12f, 0.12f, 0.52f, 0.52f);
    p.startNewSubPath (0.58f, 0.58f);
    p.lineTo (0.88f, 0.88f);
    return p;
}

// A hexagon with three edges meeting at (0.5, 0.48), which reads as a cube.
juce::Path modelIcon()
{
    juce::Path p;
    p.startNewSubPath (0.5f, 0.08f);
    // Only the first corner spells out std::pair; the element type of the list is deduced from it
    // and the other corners convert to it.
    for (const auto& [x, y] :
         { std::pair { 0.88f, 0.28f }, { 0.88f, 0.72f }, { 0.5f, 0.92f }, { 0.12f, 0.72f }, { 0.12f, 0.28f } })
        p.lineTo (x, y);
    p.closeSubPath();
    p.startNewSubPath (0.12f, 0.28f);
    p.lineTo (0.5f, 0.48f);
    p.lineTo (0.88f, 0.28f);
    p.startNewSubPath (0.5f, 0.48f);
    p.lineTo (0.5f, 0.92f);
    return p;
}

juce::Path microphoneIcon()
{
    juce::Path p;
    p.addRoundedRectangle (0.38f, 0.08f, 0.24f, 0.46f, 0.12f);
    p.startNewSubPath (0.26f, 0.42f);
    p.cubicTo (0.26f, 0.72f, 0.74f, 0.72f, 0.74f, 0.42f);
    p.startNewSubPath (0.5f, 0.66f);
    p.lineTo (0.5f, 0.88f);
    p.startNewSubPath (0.34f, 0.88f);
    p.lineTo (0.66f, 0.88f);
    return p;
}

bool benchmarkRequested()
{
    // Read once per process, on the first tick of any view.
    static const bool requested = juce::SystemStats::getEnvironmentVariable ("KETTAVO_3D_BENCH", {}).isNotEmpty();
    return requested;
}
} // namespace

Kit3DView::Kit3DView (juce::AudioProcessorValueTreeState& parameters, HitLevel levels)
    : state (parameters), hitLevel (std::move (levels))
{
    setOpaque (true);
    // Clicks fall through the renderer's component to this view, whose mouse handlers do all the
    // picking and dragging.
    sceneView.setInterceptsMouseClicks (false, false);
    sceneView.setMaximumFrameRate (40);
    sceneView.setCameraLimits ({ 0.05f,
                                 100.0f,
                                 -1.6f,
                                 1.6f,
                                 -1000000.0f,
                                 1000000.0f,
                                 { -100.0f, -100.0f, -100.0f },
                                 { 100.0f, 100.0f, 100.0f } });
    addAndMakeVisible (sceneView);

    // texts, tips, icons and the CameraPreset values are matched by index, so a new preset needs
    // an entry at the same place in each, and presetCount must not exceed the length of the
    // arrays.
    const char* texts[] = { "Overview", "Drummer", "Front", "Top", "Detail", "Room" };
    const char* tips[] = { "Camera position",
                           "Camera position",
                           "Camera position",
                           "Camera position",
                           "Close-up of the selected piece (or double-click a piece)",
                           "The whole room with overheads and room microphones" };
    const juce::Path icons[] = { overviewIcon(), drummerIcon(), frontIcon(), topIcon(), detailIcon(), roomIcon() };
    for (int i = 0; i < StudioButtons::presetCount; ++i)
    {
        auto& button = buttons.getCameraButton (i);
        button.setButtonText (juce::translate (texts[i]));
        button.setIcon (icons[i]);
        button.setTooltip (juce::translate (tips[i]));
        // The button is cached as an image, so repaints around it need not draw its path and text
        // again.
        button.setBufferedToImage (true);
        button.onClick = [this, i] { setCameraPreset (static_cast<CameraPreset> (i), true); };
        addAndMakeVisible (button);
    }

    buttons.getQualityButton().setTooltip (
        juce::translate ("Graphics quality: anti-aliasing, shadow resolution, frame rate"));
    buttons.getQualityButton().onClick = [this] { setQuality (plugins::ui3d::Quality::medium); };
    buttons.getQualityButton().setBufferedToImage (true);
    // Added without being made visible, unlike the other buttons.
    addChildComponent (buttons.getQualityButton());

    buttons.getTwoDButton().setTooltip (juce::translate ("Show the drawn 2D kit instead of the 3D studio"));
    buttons.getTwoDButton().onClick = [this]
    {
        if (onShow2D)
            onShow2D();
    };
    buttons.getTwoDButton().setBufferedToImage (true);
    addAndMakeVisible (buttons.getTwoDButton());

    // The order is fixed by use elsewhere: mouseUp() opens category 0 for a clicked piece, and the
    // snapshot strips name categories by number.
    browser.setCategories ({ juce::translate ("Model"), juce::translate ("Microphone"), juce::translate ("Overheads"),
                             juce::translate ("Room") },
                           { modelIcon(), microphoneIcon(), topIcon(), roomIcon() });
    browser.onCategoryChanged = [this] (int)
    {
        // The stored signature belongs to the category just left, so it is dropped before the
        // rebuild.
        browserSignature.clear();
        rebuildBrowser();
    };
    browser.onChoose = [this] (const KitBrowser::Entry& entry) { choose (entry); };
    // Only queued here; advance() renders thumbnails one by one when the renderer has no still
    // pending.
    browser.onThumbnailNeeded = [this] (const KitBrowser::Entry& entry) { stills.queueThumbnail (entry.key); };

    // Has to come before the camera setup, which aims at the centre of the built kit.
    rebuildSceneIfNeeded();

    const Vec3 centre = kitScene != nullptr ? kitScene->boundsCentre : Vec3 { 0.0f, 0.78f, 0.3f };
    // The angles are in radians: 27, 15 and 30 degrees. The target height is fixed at 0.78
    // whatever the kit's bounds are.
    Orbit start { { centre.x, 0.78f, centre.z }, 0.4712389f, 0.2617994f, 3.0f, 0.5235988f };
    constrain (start);
    camera.place (start);

    updateButtons();
    rebuildBrowser();

    const auto shots = juce::SystemStats::getEnvironmentVariable ("KETTAVO_3D_SHOT_DIR", {});
    if (shots.isNotEmpty())
    {
        // This only arms the run; its steps are taken from advance(), once the timer ticks and the
        // view is showing.
        stills.startRun (juce::File (shots));
    }

    sceneView.setQuality (quality);
    startTimerHz (30);
}

Kit3DView::~Kit3DView()
{
    stopTimer();
    // A host window can close in the middle of a microphone drag: end the gesture, or the host
    // keeps the parameter touched.
    finishDrag();
    docked.close();
}

void Kit3DView::finishDrag() { pointer.letGo(); }

KitLook Kit3DView::readLook() const { return readKitLook (state); }

void Kit3DView::fillShared (const Scene& kit, plugins::ui3d::Scene& out) const { fillSharedScene (kit, out, quality); }

void Kit3DView::timerCallback()
{
    if (benchmarkRequested() && onAudition)
    {
        // At 30 ticks per second this strikes the five pieces together about 3.75 times a second.
        if (++benchTicks % 8 == 0)
            for (const Piece piece : { Piece::crash1, Piece::ride, Piece::kick, Piece::hihat, Piece::snare })
                onAudition (auditionNote (piece), 0.9f);
    }
    if (sceneView.hasFailed())
    {
        // The flag is set before onFailed is called, so the failure is logged and reported once.
        // While it is set, ticks no longer advance the view, even if hasFailed() turned false
        // again.
        if (!failureReported)
        {
            juce::Logger::writeToLog ("Kettavo 3D: " + sceneView.getFailureMessage());
            failureReported = true;
            if (onFailed)
                onFailed();
        }
        else
            lastTickSeconds = 0.0;
        return;
    }
    if (!failureReported && isShowing())
    {
        const double now = juce::Time::getMillisecondCounterHiRes() / 1000.0;
        // lastTickSeconds of 0 means there is no previous tick to measure from. After five hidden
        // seconds the first step is therefore 1/60 s and not 5 s; between visible ticks a stall of
        // 0.4 s is cut to 0.1 s, so the motion does not leap.
        double dt = 1.0 / 60.0;
        if (lastTickSeconds > 0.0)
        {
            const double elapsed = now - lastTickSeconds;
            dt = elapsed < 0.0 ? 0.0 : std::min (elapsed, 0.1);
        }
        lastTickSeconds = now;
        advance (dt);
    }
    else
        lastTickSeconds = 0.0;
}

// The order matters: the scene is rebuilt before microphone poses are read from it, and snapshots
// run before the browser and the publishing step, because they change the selection, the category
// and needsPublish.
void Kit3DView::advance (double seconds)
{
    rebuildSceneIfNeeded();
    if (kitScene != nullptr)
    {
        // Reduces all valid microphone positions to one number, to notice moves that leave the
        // look unchanged. The axes weigh differently, so moving one unit from x to y changes the
        // sum from 1.3 to 2.1.
        float signature = 0.0f;
        for (int slot = 0; slot < 18; ++slot)
        {
            const auto pose = micPose (slot, *kitScene);
            if (pose.valid)
                signature += 1.3f * pose.position.x + 2.1f * pose.position.y + 3.7f * pose.position.z;
        }
        // Written as a negated equality so that a NaN counts as a change.
        if (!(signature == micSignature))
        {
            micSignature = signature;
            needsPublish = true;
        }
    }
    bool moved = advanceMotion (seconds);
    // A separate statement and not an || with the line above, so the camera also steps while
    // pieces are moving.
    if (camera.step (seconds))
        moved = true;
    if (stills.getShotIndex() >= 0)
        runSnapshots();
    rebuildBrowser();
    if (!stills.getThumbnailQueue().isEmpty() && sceneView.getNumPendingStills() == 0)
        makeThumbnail (stills.takeThumbnail());
    if (moved || needsPublish)
    {
        needsPublish = false;
        publishFrame();
    }
}

// lookValid forces the first build, when there is no earlier look to compare with. The scene is
// replaced as a whole and never edited, and clearing sharedValid makes the next publishFrame()
// refill the renderer's copy, whose nodes may no longer match.
void Kit3DView::rebuildSceneIfNeeded()
{
    const auto next = readLook();
    if (lookValid && next == look)
        return;
    look = next;
    kitScene = std::make_shared<const Scene> (buildKitScene (look));
    lookValid = true;
    sharedValid = false;
    needsPublish = true;
}

void Kit3DView::publishFrame()
{
    if (kitScene == nullptr)
        return;
    // After a rebuild the whole scene is filled, posed and sent, whatever poseShared() returns.
    // Otherwise it is sent only if a node changed. The camera goes out in both cases, since it can
    // move while the kit rests.
    if (!sharedValid)
    {
        shared = {};
        fillShared (*kitScene, shared);
        poseShared (*kitScene, shared, false);
        sceneView.setScene (shared, true);
        sharedValid = true;
    }
    else if (poseShared (*kitScene, shared, false))
        sceneView.setScene (shared, false);
    pushCamera();
}

void Kit3DView::pushCamera() { sceneView.setCamera (toCamera (camera.getOrbit()), false); }

void Kit3DView::mouseDrag (const juce::MouseEvent& event)
{
    const auto d = event.position - pointer.getPressPosition();
    if (!pointer.isDragging())
    {
        // Movement under 4 pixels still counts as a click, so a slightly unsteady press selects
        // instead of dragging.
        if (d.getDistanceFromOrigin() < 4.0f)
            return;
        pointer.startDragging();
        if (pointer.getPressMic() >= 0)
        {
            auto* parameter = micDragParameter (pointer.getPressMic());
            if (parameter == nullptr)
                return;
            pointer.grab (*parameter);
        }
        else
        {
            camera.takeOver();
            updateButtons();
        }
    }
    if (pointer.getPressMic() >= 0)
    {
        // d is the whole way since the press, not since the last event: 55 pixels down pass 0.25,
        // 220 pixels pass 1. Publishing at once lets the microphone follow without waiting for the
        // next tick.
        pointer.moveGrabbed (d.y / 220.0f);
        needsPublish = true;
        publishFrame();
        return;
    }

    const auto& pressOrbit = camera.getPressOrbit();
    // Each event starts again from the orbit at the press, so rounding does not add up and
    // returning the pointer to its start restores the view.
    Orbit next = pressOrbit;
    if (event.mods.isLeftButtonDown() && !event.mods.isRightButtonDown())
    {
        // 100 pixels to the right turn the yaw by -0.7 radians, about 40 degrees.
        next.yaw = pressOrbit.yaw - 0.007f * d.x;
        next.pitch = pressOrbit.pitch + 0.006f * d.y;
    }
    else
    {
        const Vec3 eye = pressOrbit.eye();
        const Vec3 f = plugins::ui3d::normalise (pressOrbit.target - eye);
        const Vec3 r = plugins::ui3d::normalise (plugins::ui3d::cross (f, { 0.0f, 1.0f, 0.0f }));
        const Vec3 u = plugins::ui3d::cross (r, f);
        // World units per pixel at the target's distance, so the point under the pointer keeps up
        // with it. Distance 3, 30 degrees and a height of 600 give about 0.0027, or 0.27 for 100
        // pixels. The lower bound of 1 avoids dividing by a height of zero.
        const float k = pressOrbit.distance * 2.0f * std::tan (pressOrbit.fieldOfView / 2.0f) /
                        std::max (1.0f, static_cast<float> (getHeight()));
        next.target = pressOrbit.target - r * (k * d.x) + u * (k * d.y);
    }
    constrain (next);
    camera.setOrbit (next);
    pushCamera();
}

void Kit3DView::mouseUp (const juce::MouseEvent& event)
{
    // Ends the parameter gesture before the press is released, for drags and clicks alike.
    finishDrag();
    bool wasDrag = false;
    const int mic = pointer.release (wasDrag);
    if (wasDrag)
        return;
    if (mic >= 0)
    {
        // Slots up to 13 belong to a piece, with 12 on the kick and 13 on the snare, so that piece
        // is selected too. Higher slots leave the selection alone.
        if (mic <= 13)
        {
            selected = mic == 12 ? Piece::kick : mic == 13 ? Piece::snare : static_cast<Piece> (mic);
            if (onPieceSelected)
                onPieceSelected (selected);
        }
        openDock (mic);
        return;
    }
    const auto hit = hitAt (event.position);
    if (!hit)
    {
        const auto& mods = event.mods;
        const bool noButtons = !mods.isLeftButtonDown() && !mods.isRightButtonDown() && !mods.isMiddleButtonDown();
        // A click on empty space toggles the dock with target 1000, which is no microphone slot. A
        // release that names no button counts as a left click; right and middle clicks do nothing
        // here.
        if (mods.isLeftButtonDown() || noButtons)
            openDock (docked.getTarget() != 1000 ? 1000 : -1);
        return;
    }
    docked.close();
    browser.setCategory (0);
    needsPublish = true;
    selected = hit->piece;
    if (onPieceSelected)
        onPieceSelected (hit->piece);
    if (const auto zone = zoneFor (*hit, event.mods); zone && onAudition)
        onAudition (zone->note, event.mods.isAltDown() ? 0.35f : 0.8f);
    // In the detail preset the camera goes on to the newly selected piece, unless it is free.
    if (cameraPreset == CameraPreset::detail && !camera.isFree())
        setCameraPreset (CameraPreset::detail, true);
}

void Kit3DView::paintOverChildren (juce::Graphics& g)
{
    if (failureReported)
        return;
    const juce::Font font (12.0f, juce::Font::bold);
    g.setFont (font);
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const auto label = [&] (juce::Point<float> at, const juce::String& text, bool piece, bool emphasised)
    {
        // Piece labels are centred above their point, microphone labels sit to its right, and both
        // are then pushed inside the view. In a view 300 wide, a label 116 wide wanting to start
        // at 304 moves to 180. The upper 34 pixels stay clear. In a view too small for all limits,
        // the left and top ones win.
        float width = std::min (font.getStringWidthFloat (text) + 16.0f, w - 8.0f);
        const float height = std::max (0.0f, std::min (18.0f, h - 38.0f));
        float left = piece ? at.x - width / 2.0f : at.x + 14.0f;
        float top = piece ? at.y - 34.0f : at.y - 9.0f;
        width = std::max (0.0f, width);
        left = std::max (4.0f, std::min (left, w - 4.0f - width));
        top = std::max (34.0f, std::min (top, h - 22.0f));
        const juce::Rectangle<float> box (left, top, width, height);
        g.setColour (juce::Colours::black.withAlpha (piece ? 0.55f : 0.6f));
        g.fillRoundedRectangle (box, 9.0f);
        const auto colour = juce::Colour (emphasised ? plugins::ui::theme::accent : plugins::ui::theme::textSecondary);
        g.setColour (colour);
        g.drawRoundedRectangle (box, 9.0f, 1.0f);
        g.drawText (text, box, juce::Justification::centred, true);
    };
    if (const auto at = getPiecePosition (selected))
        label (*at, juce::translate (pieceInfo (selected).name), true, true);
    if (const auto hovered = pointer.getHoverPiece(); hovered && *hovered != selected)
        if (const auto at = getPiecePosition (*hovered))
            label (*at, juce::translate (pieceInfo (*hovered).name), true, false);
    const int hoverMic = pointer.getHoverMic();
    // A docked microphone that is also hovered gets one label, not two. The range check drops -1
    // and the dock target 1000.
    for (const int slot : { hoverMic, docked.getTarget() != hoverMic ? docked.getTarget() : -1 })
        if (slot >= 0 && slot < 18)
            if (const auto at = getMicPosition (slot))
                label (*at, micName (slot), false, true);
}
} // namespace nq::drums::ui3d
