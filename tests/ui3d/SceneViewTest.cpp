/*
 * Tests the parts of a view that need no OpenGL: camera fitting and limits, projection, picking,
 * gestures, framing and flights. Most run with the setting at 0, so the view fails at once and no
 * context is involved, while its camera and mouse handling keep working. Mouse events are built by
 * hand and passed straight to the view's handlers, and RecordingInteraction writes down which
 * control calls come out. The camera is then compared with values worked out from the gesture.
 * Only the flight test puts a window on screen.
 */
#include "Expectations.h"
#include "SceneViewTestSupport.h"

#include "nq/test/WaitUntil.h"
#include "nq/test/XDisplayAvailable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nq::plugins::ui3d
{
using test::expectNear;

namespace
{
// Builds an event as if it came from the main mouse. Each event gives its own position as the
// mouse-down position, so the event itself reports no drag distance; the view has to work out
// movement from one call to the next.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, at, now, clicks, false);
}

const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
const juce::ModifierKeys shiftLeft (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);

// Only the vertical delta is set, and the event is neither reversed, smooth nor inertial.
juce::MouseWheelDetails wheelBy (float delta) { return { 0.0f, delta, false, false, false }; }

// A control fills the right half of the view.
struct RecordingInteraction : SceneInteraction
{
    // This matches the right half only while the camera's yaw is 0, when +X points to the right on
    // screen. Tests that rely on it set such a camera first. The exact middle has x = 0 and counts
    // as background.
    int controlAt (const Ray& ray) override { return ray.direction.x > 0.0f ? 3 : -1; }
    void controlPressed (int id, const juce::MouseEvent&) override { calls += "press" + juce::String (id) + " "; }
    void controlDragged (int id, const juce::MouseEvent&) override { calls += "drag" + juce::String (id) + " "; }
    void controlReleased (int id, const juce::MouseEvent&) override { calls += "release" + juce::String (id) + " "; }
    void controlDoubleClicked (int id) override { calls += "double" + juce::String (id) + " "; }
    void controlWheel (int id, float delta) override
    {
        calls += "wheel" + juce::String (id) + ":" + juce::String (delta) + " ";
    }
    bool controlTakesWheel (int) override { return takesWheel; }
    bool backgroundDoubleClicked() override
    {
        calls += "background ";
        return handlesBackground;
    }
    juce::String controlName (int id) override { return "Gain" + juce::String (id); }

    // Each call adds its name, the control's id and a space, so one string comparison checks kind,
    // order and number of calls.
    juce::String calls;
    bool takesWheel = true, handlesBackground = false;
};

// Counts wheel events that reach the parent. A juce component that does not use a wheel event
// passes it to its parent, and this override ends the journey there.
struct WheelParent : juce::Component
{
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
    int wheels = 0;
};

// Switches 3D off for the length of each test, so these tests need no driver.
class SceneViewOff : public ::testing::Test
{
protected:
    test::ScopedUi3dSetting off { "0" };
};

// Compares exactly, without tolerance. That suits cameras that were copied, clamped to a limit or
// computed by the same function; results of separate arithmetic are compared with a tolerance
// instead.
bool sameCamera (const OrbitCamera& a, const OrbitCamera& b)
{
    return a.target == b.target && a.yaw == b.yaw && a.pitch == b.pitch && a.distance == b.distance &&
           a.fieldOfView == b.fieldOfView;
}
} // namespace

TEST_F (SceneViewOff, FailsAtOnceWithoutNotifying)
{
    test::ViewOwner owner (320, 240);
    EXPECT_FALSE (SceneView::isAllowedByEnvironment());
    EXPECT_TRUE (owner.view->hasFailed());
    EXPECT_FALSE (owner.view->isReady());
    EXPECT_EQ (owner.view->getFailureMessage(), "NQ_UI3D=0");
    EXPECT_TRUE (owner.showsPlaceholder());
    EXPECT_FALSE (owner.view->isUpdatePending());

    // A still asked of a view that is off is answered with no picture, so nobody waits for it.
    bool delivered = false;
    juce::Image still (juce::Image::RGB, 1, 1, true);
    // The callback must come even though nothing can be rendered, or a caller waiting for its
    // picture would hang.
    owner.view->renderStill ({}, {}, 64, 64,
                             [&] (juce::Image image)
                             {
                                 delivered = true;
                                 still = image;
                             });
    owner.view->setScene ({}, true);
    EXPECT_EQ (owner.view->getNumPendingStills(), 0);
    EXPECT_TRUE (nq::test::waitUntil ([&] { return delivered; }));
    EXPECT_FALSE (still.isValid());
    // Checked after the wait above, which gave a posted notification time to arrive. The owner
    // learns of this failure by asking the view, not through a call.
    EXPECT_EQ (owner.statusCalls, 0);
    EXPECT_FALSE (owner.view->getImage().isValid());
}

TEST (SceneViewSetting, OnlyZeroSwitchesViewsOff)
{
    // Only the exact text 0 switches views off, so 00 and no leave them on.
    for (const auto* value : { "1", "", "00", "no" })
    {
        test::ScopedUi3dSetting setting (value);
        EXPECT_TRUE (SceneView::isAllowedByEnvironment()) << value;
    }
    test::ScopedUi3dSetting unset (nullptr);
    EXPECT_TRUE (SceneView::isAllowedByEnvironment());
}

TEST_F (SceneViewOff, CameraForFitsTheFramingAndLimitsClamp)
{
    SceneView view;
    view.setSize (400, 200);
    const Framing wide { { 1, 2, 3 }, 4, 1, 0.3f, 0.2f, 0.5f, 1.1f };
    // Half the field of view, 0.5 / 2 = 0.25, gives the visible half height per unit of distance.
    const auto t = std::tan (0.25f);
    auto c = view.cameraFor (wide);
    // The view is twice as wide as high, so the width of 4 needs 0.5 * 4 / (t * 2) = 3.92 and the
    // height of 1 only 0.5 / t = 1.96. The larger one wins, and the margin of 1.1 makes it about
    // 4.31.
    EXPECT_FLOAT_EQ (c.distance, 0.5f * 4 / (t * 2) * 1.1f);
    expectNear (c.target, { 1, 2, 3 });
    EXPECT_FLOAT_EQ (c.yaw, 0.3f);
    EXPECT_FLOAT_EQ (c.fieldOfView, 0.5f);
    const Framing tall { {}, 1, 4, 0, 0, 0.5f, 1.0f };
    // Here the height decides: 0.5 * 4 / t = 7.83, against 0.98 for the width.
    EXPECT_FLOAT_EQ (view.cameraFor (tall).distance, 0.5f * 4 / t);

    // The order is distance, pitch, yaw, then the corners of the target's box. A camera lists yaw
    // before pitch, so the two are easily swapped.
    view.setCameraLimits ({ 1, 3, -0.5f, 0.5f, -1, 1, { -1, -1, -1 }, { 1, 1, 1 } });
    struct Case
    {
        OrbitCamera in, out;
    };
    // In the first case target x 5 becomes 1, yaw 2 becomes 1, pitch -2 becomes -0.5 and distance
    // 0.1 becomes 1. The field of view has no limit and passes unchanged, and the last case lies
    // inside all ranges.
    const Case cases[] = {
        { { { 5, -5, 0.5f }, 2, -2, 0.1f, 3 }, { { 1, -1, 0.5f }, 1, -0.5f, 1, 3 } },
        { { { 0, 0, 0 }, -2, 2, 9, 0.2f }, { { 0, 0, 0 }, -1, 0.5f, 3, 0.2f } },
        { { { 0.2f, 0.3f, 0.4f }, 0.5f, 0.1f, 2, 1 }, { { 0.2f, 0.3f, 0.4f }, 0.5f, 0.1f, 2, 1 } },
    };
    for (const auto& k : cases)
    {
        auto camera = k.in;
        view.applyLimits (camera);
        EXPECT_TRUE (sameCamera (camera, k.out));
        // setCamera must clamp in the same way, so that the view never holds a camera outside its
        // limits.
        view.setCamera (k.in, false);
        EXPECT_TRUE (sameCamera (view.getCamera(), k.out));
    }
}

TEST_F (SceneViewOff, ProjectAndRayAgree)
{
    SceneView view;
    view.setSize (300, 200);
    view.setCamera ({ { 0, 0, 0 }, 0.4f, 0.3f, 2, 0.6f }, false);
    const auto eye = view.getCamera().eye();

    const Vec3 point { 0.2f, -0.1f, 0.3f };
    juce::Point<float> at;
    // Goes from a point to the screen and back: the ray through the projected position has to
    // start at the eye and pass through the point.
    ASSERT_TRUE (view.project (point, at));
    const auto ray = view.rayAt (at);
    expectNear (ray.origin, eye);
    EXPECT_NEAR (length (ray.direction), 1.0f, 1e-5f);
    // The cross product of parallel vectors is zero, so this checks the line without needing the
    // distance to the point.
    EXPECT_NEAR (length (cross (ray.direction, point - eye)), 0.0f, 1e-4f);

    juce::Point<float> centre;
    // The target always lies in the middle of the view: 300 / 2 = 150 and 200 / 2 = 100.
    ASSERT_TRUE (view.project ({ 0, 0, 0 }, centre));
    EXPECT_NEAR (centre.x, 150.0f, 1e-3f);
    EXPECT_NEAR (centre.y, 100.0f, 1e-3f);

    juce::Point<float> untouched (-7, -7);
    // The target is the origin, so this point lies behind the camera, half the eye's distance
    // further out. There and at the eye itself no position exists; project returns false and must
    // leave the output as it was.
    EXPECT_FALSE (view.project (eye + (eye - Vec3 {}) * 0.5f, untouched));
    EXPECT_FALSE (view.project (eye, untouched));
    EXPECT_EQ (untouched, juce::Point<float> (-7, -7));
}

TEST_F (SceneViewOff, ControlsTakeGesturesAndTheBackgroundMovesTheCamera)
{
    SceneView view;
    view.setSize (200, 100);
    RecordingInteraction scene;
    view.setInteraction (&scene);
    view.setCamera ({ {}, 0, 0.2f, 2, 0.6f }, false);
    const auto start = view.getCamera();

    // x = 150 is in the right half, so the press lands on control 3. The control then keeps the
    // gesture until release, and the camera must not move.
    view.mouseDown (mouseAt (view, { 150, 50 }, left));
    view.mouseDrag (mouseAt (view, { 170, 60 }, left));
    view.mouseUp (mouseAt (view, { 170, 60 }, left));
    EXPECT_EQ (scene.calls, "press3 drag3 release3 ");
    EXPECT_TRUE (sameCamera (view.getCamera(), start));
    EXPECT_EQ (view.pick ({ 150, 50 }), 3);
    EXPECT_EQ (view.pick ({ 50, 50 }), -1);

    // Left on the background orbits.
    view.mouseDown (mouseAt (view, { 50, 50 }, left));
    view.mouseDrag (mouseAt (view, { 60, 45 }, left));
    view.mouseUp (mouseAt (view, { 60, 45 }, left));
    // Orbiting turns 0.008 radians per pixel: 10 pixels to the right give a yaw of -0.08, and 5
    // pixels up lower the pitch by 0.04.
    EXPECT_FLOAT_EQ (view.getCamera().yaw, -0.08f);
    EXPECT_FLOAT_EQ (view.getCamera().pitch, 0.2f - 0.04f);
    expectNear (view.getCamera().target, {});
    EXPECT_FALSE (view.followsFraming());

    // Shift with the left button, over a control too, and the right button pan.
    for (const auto& mods : { shiftLeft, right })
    {
        // Back to the starting camera for each pass, since the earlier gesture has moved it.
        view.setCamera (start, false);
        scene.calls.clear();
        view.mouseDown (mouseAt (view, { 150, 50 }, mods));
        view.mouseDrag (mouseAt (view, { 140, 50 }, mods));
        view.mouseUp (mouseAt (view, { 140, 50 }, mods));
        EXPECT_EQ (scene.calls, "");
        EXPECT_FLOAT_EQ (view.getCamera().yaw, 0.0f);
        // World units per pixel at the target's distance: 2 * 2 * tan (0.3) / 100 = 0.0124 for a
        // view 100 pixels high, so 10 pixels move the target by about 0.124.
        const auto w = 2 * start.distance * std::tan (0.3f) / 100.0f;
        EXPECT_NEAR (view.getCamera().target.x, 10 * w, 1e-5f); // dragging left moves the target right
    }
}

TEST_F (SceneViewOff, WheelZoomsWithinLimitsOrGoesToControlsOrParent)
{
    WheelParent parent;
    SceneView view;
    parent.addAndMakeVisible (view);
    parent.setSize (200, 100);
    view.setSize (200, 100);
    RecordingInteraction scene;
    view.setInteraction (&scene);
    view.setCamera ({ {}, 0, 0.2f, 2, 0.6f }, false);

    view.mouseWheelMove (mouseAt (view, { 50, 50 }, {}), wheelBy (1));
    // The distance is multiplied by exp (-0.9 * delta): 2 * 0.407 = 0.81 after one step. The next
    // event, with delta 3, would give 0.055 and so stops at the minimum.
    EXPECT_NEAR (view.getCamera().distance, 2 * std::exp (-0.9f), 1e-5f);
    view.mouseWheelMove (mouseAt (view, { 50, 50 }, {}), wheelBy (3));
    EXPECT_FLOAT_EQ (view.getCamera().distance, 0.2f); // the default minimum
    view.mouseWheelMove (mouseAt (view, { 150, 50 }, {}), wheelBy (0.5f));
    EXPECT_EQ (scene.calls, "wheel3:0.5 ");
    EXPECT_FLOAT_EQ (view.getCamera().distance, 0.2f);
    // A control that declines the wheel lets it through to the camera, although the pointer is
    // still over the control.
    scene.takesWheel = false;
    view.mouseWheelMove (mouseAt (view, { 150, 50 }, {}), wheelBy (-1));
    EXPECT_NEAR (view.getCamera().distance, 0.2f * std::exp (0.9f), 1e-5f);
    view.mouseWheelMove (mouseAt (view, { 50, 50 }, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier)),
                         wheelBy (1));
    // With Ctrl held the event goes to the parent and the zoom stays as it is. A count of 1 also
    // shows that none of the four earlier events was passed on.
    EXPECT_EQ (parent.wheels, 1);
    EXPECT_NEAR (view.getCamera().distance, 0.2f * std::exp (0.9f), 1e-5f);
}

TEST_F (SceneViewOff, DoubleClicksGoToTheControlTheSceneOrHome)
{
    SceneView view;
    view.setSize (200, 100);
    RecordingInteraction scene;
    view.setInteraction (&scene);
    const Framing home { { 0, 0.5f, 0 }, 1, 1, 0.2f, 0.1f, 0.5f, 1.08f };
    view.setHomeFraming (home, {}, false);
    const OrbitCamera away { {}, 0, 0.5f, 3, 0.5f };
    // Moves the camera away from home, so that a return can be told from no movement at all.
    view.setCamera (away, false);

    view.mouseDoubleClick (mouseAt (view, { 150, 50 }, left, 2));
    EXPECT_EQ (scene.calls, "double3 ");
    EXPECT_TRUE (sameCamera (view.getCamera(), away));

    // The scene is asked before the camera goes home, and returning true keeps the camera where it
    // is.
    scene.handlesBackground = true;
    view.mouseDoubleClick (mouseAt (view, { 50, 50 }, left, 2));
    EXPECT_TRUE (sameCamera (view.getCamera(), away));

    scene.handlesBackground = false;
    view.mouseDoubleClick (mouseAt (view, { 50, 50 }, left, 2)); // not showing: no flight, straight home
    EXPECT_TRUE (sameCamera (view.getCamera(), view.cameraFor (home)));
    EXPECT_TRUE (view.followsFraming());
}

TEST_F (SceneViewOff, FramingIsFollowedOnResizeUntilTheUserOrbits)
{
    SceneView view;
    view.setSize (400, 200);
    const Framing home { {}, 2, 1, 0, 0.1f, 0.5f, 1.0f };
    view.setHomeFraming (home, {}, true);
    EXPECT_TRUE (view.followsFraming());
    const auto before = view.getCamera().distance;
    // At 400 x 200 the framing of 2 by 1 fits exactly, at a distance of 0.5 / tan (0.25) = 1.96.
    // In a square view the width decides and the distance doubles to 3.92.
    view.setSize (200, 200);
    EXPECT_FLOAT_EQ (view.getCamera().distance, view.cameraFor (home).distance);
    EXPECT_NE (view.getCamera().distance, before);

    view.mouseDown (mouseAt (view, { 50, 50 }, left));
    view.mouseDrag (mouseAt (view, { 55, 50 }, left));
    view.mouseUp (mouseAt (view, { 55, 50 }, left));
    const auto orbited = view.getCamera();
    // The drag ended the following, so this resize must leave the user's camera alone.
    view.setSize (400, 300);
    EXPECT_FALSE (view.followsFraming());
    EXPECT_TRUE (sameCamera (view.getCamera(), orbited));
}

TEST_F (SceneViewOff, FlightEndsOnItsCameraAndAPressStopsIt)
{
    ASSERT_TRUE (nq::test::xDisplayAvailable()) << "flights need a window";
    test::ViewOwner owner (200, 100);
    owner.putOnScreen();
    auto& view = *owner.view;
    owner.setVisible (true);
    view.setVisible (true); // the owner hid it for its placeholder; flights still run
    ASSERT_TRUE (view.isShowing());
    const OrbitCamera start { {}, 0, 0.1f, 2, 0.5f }, end { { 0.5f, 0, 0 }, 1, 0.4f, 1, 0.5f };
    view.setCamera (start, false);
    view.setCamera (end, true);
    EXPECT_TRUE (sameCamera (view.getCamera(), start)); // a flight starts where the camera is
    // The flight has to end on exactly the requested values, with no rounding left from the steps
    // between.
    ASSERT_TRUE (nq::test::waitUntil ([&] { return sameCamera (view.getCamera(), end); }));

    view.setCamera (start, true);
    // Waits until the way back has begun, so the press falls in mid-flight. It includes no drag,
    // so it cannot turn the camera itself.
    ASSERT_TRUE (nq::test::waitUntil ([&] { return !sameCamera (view.getCamera(), end); }));
    view.mouseDown (mouseAt (view, { 50, 50 }, left));
    view.mouseUp (mouseAt (view, { 50, 50 }, left));
    const auto stopped = view.getCamera();
    // A flight still running would move the camera during these 50 ms.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (sameCamera (view.getCamera(), stopped));
    // The yaw was on its way from 1 to 0. A value strictly between them shows that the press froze
    // the flight where it was and jumped to neither end.
    EXPECT_GT (stopped.yaw, 0.0f);
    EXPECT_LT (stopped.yaw, 1.0f);
}
} // namespace nq::plugins::ui3d
