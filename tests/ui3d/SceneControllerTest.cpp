/*
 * Drives the scene controller and the pick ranges directly, with made-up rays and mouse events,
 * and needs no renderer. A recording scene stands behind the controller and notes the calls it
 * gets, so a test can tell which gestures went to a control and which were left to the camera.
 * Gestures and wheel turns only request a camera; getCamera keeps its value until the caller
 * applies the request. Flights take their time from the caller, so no test has to wait.
 */
#include "Expectations.h"

#include "nq/plugins/ui3d/SceneController.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nq::plugins::ui3d
{
using test::expectNear;

namespace
{
juce::Component& eventTarget()
{
    // A mouse event keeps pointers to its component, so the component is static and outlives every
    // event made here.
    static juce::Component component;
    return component;
}

juce::MouseEvent mouseAt (juce::Point<float> at, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    auto& c = eventTarget();
    // The mouse-down position equals the current one, so the event itself reports no movement. The
    // drag distances in the tests come from positions the controller remembers between press and
    // drag.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, at, now, 1, false);
}

const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
const juce::ModifierKeys shiftLeft (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);

// Rays into the right half (x > 0) hit control 7; the rest is empty space.
struct Recorder : SceneInteraction
{
    // A direction with x exactly 0 counts as empty space and gives -1, the value for no control.
    int controlAt (const Ray& ray) override { return ray.direction.x > 0.0f ? 7 : -1; }
    void controlPressed (int id, const juce::MouseEvent&) override { calls << "press" << id << " "; }
    void controlDragged (int id, const juce::MouseEvent&) override { calls << "drag" << id << " "; }
    void controlReleased (int id, const juce::MouseEvent&) override { calls << "release" << id << " "; }
    void controlDoubleClicked (int id) override { calls << "double" << id << " "; }
    void controlWheel (int id, float) override { calls << "wheel" << id << " "; }
    bool controlTakesWheel (int) override { return takesWheel; }
    bool backgroundDoubleClicked() override { return handlesBackground; }

    // Calls are appended in order, each with its id and a space, so one string comparison checks
    // the order, the ids and that nothing else was called.
    juce::String calls;
    bool takesWheel = true, handlesBackground = false;
};

// A camera looking down -Z at the origin, so screen x follows world x.
SceneController frontController()
{
    SceneController c;
    c.setCamera ({ {}, 0.0f, 0.0f, 2.0f, 0.6f });
    return c;
}

// Both rays start at the eye of frontController. They are passed apart from the mouse position, so
// a test can press on a control at any pixel it likes.
const Ray rightRay { { 0.0f, 0.0f, 2.0f }, { 0.3f, 0.0f, -1.0f } };
const Ray leftRay { { 0.0f, 0.0f, 2.0f }, { -0.3f, 0.0f, -1.0f } };
} // namespace

TEST (SceneController, KeepsEveryCameraInsideItsLimits)
{
    SceneController c;
    CameraLimits limits;
    limits.minDistance = 1.0f;
    limits.maxDistance = 4.0f;
    limits.minPitch = 0.0f;
    limits.maxPitch = 1.0f;
    limits.minYaw = -0.5f;
    limits.maxYaw = 0.5f;
    limits.minTarget = { -1.0f, 0.0f, -1.0f };
    limits.maxTarget = { 1.0f, 2.0f, 1.0f };
    c.setLimits (limits);

    struct Case
    {
        OrbitCamera asked;
        OrbitCamera kept;
    };
    // The first camera is within the limits and must come back unchanged. The other two break them
    // on opposite sides: yaw 2 becomes 0.5, distance 0.1 becomes 1, and 50 becomes 4.
    const Case cases[] = {
        { { { 0.5f, 1.0f, 0.0f }, 0.2f, 0.5f, 2.0f, 0.6f }, { { 0.5f, 1.0f, 0.0f }, 0.2f, 0.5f, 2.0f, 0.6f } },
        { { { 5.0f, -3.0f, -9.0f }, 2.0f, -1.0f, 0.1f, 0.6f }, { { 1.0f, 0.0f, -1.0f }, 0.5f, 0.0f, 1.0f, 0.6f } },
        { { { -5.0f, 9.0f, 9.0f }, -2.0f, 3.0f, 50.0f, 1.2f }, { { -1.0f, 2.0f, 1.0f }, -0.5f, 1.0f, 4.0f, 1.2f } },
    };
    for (const auto& k : cases)
    {
        c.setCamera (k.asked);
        const auto& got = c.getCamera();
        expectNear (got.target, k.kept.target, 1.0e-6f);
        EXPECT_FLOAT_EQ (got.yaw, k.kept.yaw);
        EXPECT_FLOAT_EQ (got.pitch, k.kept.pitch);
        EXPECT_FLOAT_EQ (got.distance, k.kept.distance);
        EXPECT_FLOAT_EQ (got.fieldOfView, k.kept.fieldOfView) << "the field of view is never clamped";
    }

    // A flight lands inside the limits too, and so do drags and wheel turns once applied.
    c.setCamera ({ {}, 0.0f, 0.5f, 2.0f, 0.6f });
    // Asks for yaw 3 and distance 100. The call at the full flight time still returns true because
    // it moves the camera to its end, which is yaw 0.5 and distance 4.
    c.startFlight ({ {}, 3.0f, 0.5f, 100.0f, 0.6f }, 0.0);
    EXPECT_TRUE (c.advanceFlight (SceneController::flightMilliseconds));
    EXPECT_FALSE (c.isFlying());
    EXPECT_FLOAT_EQ (c.getCamera().yaw, 0.5f);
    EXPECT_FLOAT_EQ (c.getCamera().distance, 4.0f);
    // Works on a returned copy, which applyLimits then clamps in place; the controller's own
    // camera is not touched. A negative amount zooms out.
    auto zoomed = c.zoomed (-10.0f);
    c.applyLimits (zoomed);
    EXPECT_FLOAT_EQ (zoomed.distance, 4.0f);
}

TEST (SceneController, FramesABoxWholeAtAnyAspect)
{
    Framing f;
    f.centre = { 1.0f, 0.5f, 0.0f };
    f.width = 2.0f;
    f.height = 1.0f;
    f.fieldOfView = 0.6f;
    f.margin = 1.0f;
    f.yaw = 0.3f;
    f.pitch = 0.2f;
    // Half the field of view is 0.3, so at distance d the view reaches d * t above and below its
    // centre.
    const auto t = std::tan (0.3f);
    struct Case
    {
        int width, height;
        float distance;
    };
    // Wide views are limited by the box's height, narrow ones by its width.
    const Case cases[] = { { 800, 200, 0.5f / t }, { 200, 200, 1.0f / t }, { 100, 400, 4.0f / t } };
    for (const auto& k : cases)
    {
        const auto camera = SceneController::cameraFor (f, k.width, k.height);
        EXPECT_NEAR (camera.distance, k.distance, 1.0e-4f) << k.width << " x " << k.height;
        expectNear (camera.target, f.centre, 1.0e-6f);
        EXPECT_FLOAT_EQ (camera.yaw, 0.3f);
        EXPECT_FLOAT_EQ (camera.pitch, 0.2f);
    }
    f.margin = 1.5f;
    EXPECT_NEAR (SceneController::cameraFor (f, 200, 200).distance, 1.5f / t, 1.0e-4f);

    // Following a framing ends with the first camera set by hand.
    SceneController c;
    c.followFraming (f);
    EXPECT_TRUE (c.followsFraming());
    // Sets the camera it already has, which shows that the call itself ends the following, even
    // when nothing moves.
    c.setCamera (c.getCamera());
    EXPECT_FALSE (c.followsFraming());
}

TEST (SceneController, FliesSmoothlyAndProjectsWhatItsRaysHit)
{
    auto c = frontController();
    const OrbitCamera to { { 1.0f, 0.0f, 0.0f }, 0.4f, 0.0f, 3.0f, 0.6f };
    c.startFlight (to, 1000.0);
    ASSERT_TRUE (c.advanceFlight (1000.0 + SceneController::flightMilliseconds / 2));
    EXPECT_TRUE (c.isFlying());
    EXPECT_NEAR (c.getCamera().distance, 2.5f, 1.0e-5f) << "half way in time is half way in a smoothstep";
    EXPECT_NEAR (c.getCamera().yaw, 0.2f, 1.0e-5f);
    // At 0.9 the smoothstep is 0.81 * (3 - 1.8) = 0.972, and 0.972 * 0.4 gives a yaw of 0.3888.
    ASSERT_TRUE (c.advanceFlight (1000.0 + SceneController::flightMilliseconds * 0.9));
    EXPECT_NEAR (c.getCamera().yaw, 0.3888f, 1.0e-4f) << "the flight slows into its end (linear would be at 0.36)";
    // A time long past the end lands exactly on the target and still counts as a move; only the
    // call after it returns false.
    ASSERT_TRUE (c.advanceFlight (5000.0));
    EXPECT_FALSE (c.advanceFlight (6000.0)) << "a landed flight moves nothing";
    EXPECT_FLOAT_EQ (c.getCamera().yaw, 0.4f);

    // A point on a ray through a pixel projects back onto that pixel.
    for (const auto pixel :
         { juce::Point<float> (10.0f, 20.0f), juce::Point<float> (320.0f, 90.0f), juce::Point<float> (630.0f, 470.0f) })
    {
        // The camera is turned and off the origin after the flight, and the pixels lie away from
        // the centre, so a flipped axis or a wrong aspect in either direction would break the
        // round trip.
        const auto ray = c.rayAt (pixel, 640, 480);
        juce::Point<float> back;
        ASSERT_TRUE (c.project (ray.origin + 2.0f * ray.direction, 640, 480, back));
        EXPECT_NEAR (back.x, pixel.x, 1.0e-2f);
        EXPECT_NEAR (back.y, pixel.y, 1.0e-2f);
    }
    juce::Point<float> untouched { -1.0f, -1.0f };
    EXPECT_FALSE (
        c.project (c.getCamera().eye() - 1.0f * c.rayAt ({ 320.0f, 240.0f }, 640, 480).direction, 640, 480, untouched));
    EXPECT_EQ (untouched, juce::Point<float> (-1.0f, -1.0f)) << "a point behind the eye leaves the output alone";
}

TEST (SceneController, KeepsPickRangesApart)
{
    PickRanges ranges;
    // A range covers base to base + count - 1, so item ends at 0x1FFFFF and jack may begin at
    // 0x200000.
    ASSERT_TRUE (ranges.add ("item", 0x100000, 0x100000));
    ASSERT_TRUE (ranges.add ("jack", 0x200000, 0x100000));
    ASSERT_TRUE (ranges.add ("sign", 0x600000, 1));

    struct Refused
    {
        const char* name;
        int base, count;
    };
    // Each entry breaks one rule: no shared ids, no repeated name even where the ids are free, no
    // negative base and no empty range.
    const Refused refused[] = {
        { "inside", 0x180000, 4 }, // within item
        { "across", 0x1FFFFF, 2 }, // the last item id and the first jack id
        { "around", 0x0FFFFF, 0x300000 }, // both
        { "sign", 0x700000, 1 }, // a name taken
        { "negative", -4, 2 },
        { "empty", 0x800000, 0 },
    };
    for (const auto& r : refused)
        EXPECT_FALSE (ranges.add (r.name, r.base, r.count)) << r.name;
    // A refused range leaves nothing behind, so the next one accepted gets index 3.
    EXPECT_EQ (ranges.size(), 3);
    EXPECT_TRUE (ranges.add ("below", 0, 0x100000)) << "a range may end right before the next";

    struct Lookup
    {
        int id, range, index;
    };
    // Range numbers follow the order of adding, not the ids: id 5 lies in the range added last and
    // gives 3. An id in no range gives -1 for both the range and the index.
    const Lookup lookups[] = { { 0x100000, 0, 0 }, { 0x1FFFFF, 0, 0xFFFFF }, { 0x200003, 1, 3 },
                               { 0x600000, 2, 0 }, { 0x600001, -1, -1 },     { 5, 3, 5 },
                               { -1, -1, -1 } };
    for (const auto& l : lookups)
    {
        EXPECT_EQ (ranges.rangeOf (l.id), l.range) << l.id;
        EXPECT_EQ (ranges.indexIn (l.id), l.index) << l.id;
    }
    // The reverse of rangeOf and indexIn: 0x200000 + 3. An index past the end gives -1 instead of
    // an id that could belong to a neighbour.
    EXPECT_EQ (ranges.idFor ("jack", 3), 0x200003);
    EXPECT_EQ (ranges.idFor ("sign", 1), -1) << "past the end of its range";
    EXPECT_EQ (ranges.idFor ("nothing", 0), -1);
    EXPECT_TRUE (ranges.contains ("item", 0x100005));
    EXPECT_FALSE (ranges.contains ("item", 0x200005));
}

TEST (SceneController, HandsControlGesturesToTheSceneAndTheRestToTheCamera)
{
    // Declared before the controller, which calls it through a pointer, so it is destroyed after
    // the controller.
    Recorder scene;
    auto c = frontController();
    c.setInteraction (&scene);

    // A press on a control: drags and the release go to it, whatever the pointer then hits.
    EXPECT_EQ (c.press (rightRay, mouseAt ({ 300.0f, 100.0f }, left)), SceneController::Outcome::control);
    EXPECT_EQ (c.getPressedControl(), 7);
    // The pointer has moved far to the left by now, but no new pick is made: the press decides who
    // owns the gesture until its release.
    EXPECT_EQ (c.drag (mouseAt ({ 10.0f, 100.0f }, left), 200), SceneController::Outcome::control);
    EXPECT_EQ (c.release (mouseAt ({ 10.0f, 100.0f }, left)), SceneController::Outcome::control);
    EXPECT_EQ (scene.calls, "press7 drag7 release7 ");
    EXPECT_EQ (c.getPressedControl(), -1);

    // Empty space, a right button or shift: the drag turns or pans the camera.
    struct Case
    {
        const Ray* ray;
        juce::ModifierKeys mods;
        bool pans;
    };
    // The last two cases press on the control's ray, so they show that the right button and shift
    // win over a control under the pointer.
    const Case cases[] = { { &leftRay, left, false }, { &rightRay, right, true }, { &rightRay, shiftLeft, true } };
    for (const auto& k : cases)
    {
        scene.calls.clear();
        const auto before = c.getCamera();
        EXPECT_EQ (c.press (*k.ray, mouseAt ({ 100.0f, 100.0f }, k.mods)), SceneController::Outcome::none);
        EXPECT_TRUE (c.isDraggingCamera());
        ASSERT_EQ (c.drag (mouseAt ({ 110.0f, 95.0f }, k.mods), 200), SceneController::Outcome::camera);
        // The drag leaves getCamera alone and offers this camera instead, so each case starts from
        // the same view.
        const auto asked = c.getRequestedCamera();
        if (k.pans)
        {
            EXPECT_FLOAT_EQ (asked.yaw, before.yaw);
            EXPECT_LT (asked.target.x, before.target.x) << "the scene follows the pointer to the right";
        }
        else
        {
            // The pointer went 10 pixels right and 5 up, and both angles change by 0.008 per
            // pixel: 0.08 and 0.04.
            EXPECT_NEAR (asked.yaw, before.yaw - 0.08f, 1.0e-6f);
            EXPECT_NEAR (asked.pitch, before.pitch - 0.04f, 1.0e-6f);
            expectNear (asked.target, before.target, 1.0e-6f);
        }
        EXPECT_EQ (c.release (mouseAt ({ 110.0f, 95.0f }, k.mods)), SceneController::Outcome::none);
        EXPECT_FALSE (c.isDraggingCamera());
        EXPECT_EQ (scene.calls, "");
    }

    // Double-clicks: a control's, else the scene's background, else a flight home.
    scene.calls.clear();
    EXPECT_EQ (c.doubleClick (rightRay), SceneController::Outcome::control);
    // Only reports that the camera should go home; starting the flight is left to the caller.
    EXPECT_EQ (c.doubleClick (leftRay), SceneController::Outcome::flyHome);
    scene.handlesBackground = true;
    EXPECT_EQ (c.doubleClick (leftRay), SceneController::Outcome::none);

    // The wheel turns a control that takes it, else zooms.
    EXPECT_EQ (c.wheel (rightRay, 0.5f), SceneController::Outcome::control);
    // The same ray now zooms, because a control under the pointer keeps the wheel only if it says
    // it takes it.
    scene.takesWheel = false;
    EXPECT_EQ (c.wheel (rightRay, 0.5f), SceneController::Outcome::camera);
    EXPECT_LT (c.getRequestedCamera().distance, c.getCamera().distance);
    EXPECT_EQ (c.wheel (leftRay, -0.5f), SceneController::Outcome::camera);
    EXPECT_GT (c.getRequestedCamera().distance, c.getCamera().distance);
    // The turns that zoomed and the double-clicks on empty space are missing here, as they never
    // reach a control.
    EXPECT_EQ (scene.calls, "double7 wheel7 ");

    // Hovering reports changes only; a new scene forgets what was pressed.
    EXPECT_TRUE (c.hover (rightRay));
    EXPECT_FALSE (c.hover (rightRay));
    EXPECT_EQ (c.getHoveredControl(), 7);
    // Leaves a press unfinished on purpose, so that removing the scene has both a pressed and a
    // hovered control to forget.
    c.press (rightRay, mouseAt ({ 300.0f, 100.0f }, left));
    c.setInteraction (nullptr);
    EXPECT_EQ (c.getPressedControl(), -1);
    EXPECT_EQ (c.getHoveredControl(), -1);
    EXPECT_EQ (c.press (rightRay, mouseAt ({ 300.0f, 100.0f }, left)), SceneController::Outcome::none)
        << "no scene, nothing to pick";
}
} // namespace nq::plugins::ui3d
