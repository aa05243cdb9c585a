/*
 * Drives the camera of the 3D kit view through presets, piece selection, mouse and wheel, and
 * checks the resulting orbit against the room and the kit. Most checks read the orbit back from
 * the camera after the view has handled a call, so they cover the view and the camera together.
 * Flights are either skipped by passing false to setCameraPreset or finished with advance. The
 * last tests compute the room fit on hand-made scenes and check the projection and the button
 * layout.
 */
#include "Kit3DFixtures.h"

namespace
{
using namespace nq::drums;
using nq::drums::ui3d::Vec3;
using Camera = nq::drums::test::Kit3DViewTest;
using Preset = ui3d::Kit3DView::CameraPreset;

constexpr float degree = 0.017453293f;

// The eye must keep 0.15 from the side walls, 0.05 from the floor and 0.25 from the ceiling. The
// 1e-4 lets an eye that was clamped exactly onto a limit pass in spite of rounding.
bool insideInnerRoom (const ui3d::Scene& kit, Vec3 p)
{
    return p.x >= kit.roomLow.x + 0.15f - 1e-4f && p.x <= kit.roomHigh.x - 0.15f + 1e-4f &&
           p.y >= kit.roomLow.y + 0.05f - 1e-4f && p.y <= kit.roomHigh.y - 0.25f + 1e-4f &&
           p.z >= kit.roomLow.z + 0.15f - 1e-4f && p.z <= kit.roomHigh.z - 0.15f + 1e-4f;
}

TEST_F (Camera, PresetsFrameWhatTheyNameInsideTheRoom)
{
    const auto& kit = *view->getKitScene();
    struct Row
    {
        Preset preset;
        float pitch, fieldOfView;
    };
    // The drummer's row has a pitch of -1 as a mark that no pitch is compared; that view is
    // checked by its eye position after the loop.
    for (const Row row : { Row { Preset::overview, 15.0f, 30.0f }, Row { Preset::front, 5.0f, 30.0f },
                           Row { Preset::top, 86.0f, 48.0f }, Row { Preset::drummer, -1.0f, 58.0f },
                           Row { Preset::room, 24.0f, 46.0f } })
    {
        SCOPED_TRACE (static_cast<int> (row.preset));
        // With false the camera jumps, so the orbit is final and the transition reads 1 without
        // any advance.
        view->setCameraPreset (row.preset, false);
        const auto& o = view->getCamera().getOrbit();
        if (row.pitch >= 0.0f)
        {
            EXPECT_NEAR (o.pitch, row.pitch * degree, 1e-4f);
        }
        EXPECT_NEAR (o.fieldOfView, row.fieldOfView * degree, 1e-4f);
        EXPECT_TRUE (insideInnerRoom (kit, o.eye()));
        EXPECT_EQ (view->getCamera().getTransition(), 1.0f);
        // The buttons are indexed by the preset's enum value, so exactly the chosen one may be
        // lit; reordering the enum or the buttons breaks this.
        for (int b = 0; b < 6; ++b)
            EXPECT_EQ (view->getButtons().getCameraButton (b).getToggleState(), b == static_cast<int> (row.preset));
    }
    // The drummer's view starts at the drummer's eyes.
    view->setCameraPreset (Preset::drummer, false);
    const auto eye = view->getCamera().getOrbit().eye();
    EXPECT_NEAR (eye.x, kit.drummerEye.x, 1e-3f);
    EXPECT_NEAR (eye.y, kit.drummerEye.y, 1e-3f);
    EXPECT_NEAR (eye.z, kit.drummerEye.z, 1e-3f);
}

TEST_F (Camera, DetailFollowsTheSelectionUntilTheCameraIsDragged)
{
    const auto& kit = *view->getKitScene();
    view->setCameraPreset (Preset::detail, false);
    view->setSelected (Piece::kick);
    EXPECT_LT (view->getCamera().getTransition(), 1.0f) << "flies to the new piece";
    // Half a second is enough to finish the flight; before that the orbit would still lie between
    // the two views.
    view->advance (0.5);
    EXPECT_NEAR (view->getCamera().getOrbit().pitch, 12.0f * degree, 1e-4f);
    // The remainder folds the difference into -pi to pi, so a yaw that is a whole turn away counts
    // as equal.
    EXPECT_NEAR (std::remainder (view->getCamera().getOrbit().yaw - 32.0f * degree, juce::MathConstants<float>::twoPi),
                 0.0f, 1e-4f);

    // A piece on the drummer's left looks from further left, one on the right from further right.
    for (const Piece piece : { Piece::hihat, Piece::ride })
    {
        view->setSelected (piece);
        view->advance (0.5);
        const auto& s = shape (piece);
        // The piece's side decides the sign: at centre.x = -0.5 the shift is -0.35, at 0.5 it is
        // +0.35. It is added to the sideways offset from the piece to the drummer's eye before the
        // angle is taken.
        const float u = s.centre.x >= 0.0f ? 0.35f : -0.35f;
        EXPECT_NEAR (
            std::remainder (view->getCamera().getOrbit().yaw -
                                std::atan2 (kit.drummerEye.x - s.centre.x + u, kit.drummerEye.z - s.centre.z - 0.25f),
                            juce::MathConstants<float>::twoPi),
            0.0f, 1e-4f);
    }
    // Opposite signs prove that the loop went through both choices of the shift.
    EXPECT_LT (shape (Piece::hihat).centre.x * shape (Piece::ride).centre.x, 0.0f) << "the two lie on either side";

    // After a drag the camera stays where the user put it.
    view->mouseDown (nq::drums::test::mouseAt (*view, emptyPoint()));
    view->mouseDrag (nq::drums::test::mouseAt (*view, emptyPoint() + juce::Point<float> (40.0f, 0.0f)));
    view->mouseUp (nq::drums::test::mouseAt (*view, emptyPoint() + juce::Point<float> (40.0f, 0.0f)));
    EXPECT_TRUE (view->getCamera().isFree());
    // Taken as a copy, so it keeps the old orbit whatever the selection does to the camera.
    const auto before = view->getCamera().getOrbit();
    view->setSelected (Piece::tom1);
    view->advance (0.5);
    EXPECT_EQ (view->getCamera().getOrbit().yaw, before.yaw);
    EXPECT_EQ (view->getCamera().getOrbit().distance, before.distance);
    // A free camera matches no preset, so no button may stay lit.
    for (int b = 0; b < 6; ++b)
        EXPECT_FALSE (view->getButtons().getCameraButton (b).getToggleState());
}

TEST_F (Camera, DragsAndWheelStayWithinTheLimits)
{
    view->setCameraPreset (Preset::overview, false);
    const auto start = emptyPoint();
    // Orbit: dragging down raises the pitch, never past 88 degrees; dragging up stops at -4.
    for (const auto& [dy, pitch] : { std::pair { 2000.0f, 88.0f }, std::pair { -2000.0f, -4.0f } })
    {
        // The preset isn't set again between the rounds: the second drag starts at 88 degrees and
        // has to cross 92 degrees to reach -4.
        view->mouseDown (nq::drums::test::mouseAt (*view, start));
        view->mouseDrag (nq::drums::test::mouseAt (*view, start + juce::Point<float> (0.0f, dy)));
        view->mouseUp (nq::drums::test::mouseAt (*view, start + juce::Point<float> (0.0f, dy)));
        EXPECT_NEAR (view->getCamera().getOrbit().pitch, pitch * degree, 1e-5f);
    }

    view->setCameraPreset (Preset::overview, false);
    const float distance = view->getCamera().getOrbit().distance;
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.5f;
    view->mouseWheelMove (nq::drums::test::mouseAt (*view, start), wheel);
    // One wheel step of 0.5 brings the eye to just under half the distance, for example from 4 to
    // about 1.99.
    EXPECT_NEAR (view->getCamera().getOrbit().distance, distance * 0.4965853f, 1e-4f);
    EXPECT_TRUE (view->getCamera().isFree());
    wheel.deltaY = 40.0f;
    view->mouseWheelMove (nq::drums::test::mouseAt (*view, start), wheel);
    // A huge step inward ends at the nearest distance allowed, 0.28, instead of reaching the
    // target.
    EXPECT_FLOAT_EQ (view->getCamera().getOrbit().distance, 0.28f);
    // Far out, the eye still stays inside the room.
    wheel.deltaY = -40.0f;
    view->mouseWheelMove (nq::drums::test::mouseAt (*view, start), wheel);
    EXPECT_TRUE (insideInnerRoom (*view->getKitScene(), view->getCamera().getOrbit().eye()));
}

TEST_F (Camera, PresetChangesTakeTheShortTurn)
{
    auto o = view->getCamera().getOrbit();
    // The overview's yaw is 0.471, which is 5.53 away from 6.0, but the same direction one turn
    // on, 6.754, is only 0.754 away. The camera must take the nearer one, so the stored yaw may
    // exceed a full turn.
    o.yaw = 6.0f;
    view->getCamera().setOrbit (o);
    view->setCameraPreset (Preset::overview, false);
    EXPECT_NEAR (view->getCamera().getOrbit().yaw, 0.4712389f + juce::MathConstants<float>::twoPi, 1e-4f);
    o = view->getCamera().getOrbit();
    // The same from the other side: the front view's yaw of 0 is reached as -6.283, which is 0.283
    // from -6, not 6.
    o.yaw = -6.0f;
    view->getCamera().setOrbit (o);
    view->setCameraPreset (Preset::front, false);
    EXPECT_NEAR (view->getCamera().getOrbit().yaw, -juce::MathConstants<float>::twoPi, 1e-4f);
}

TEST_F (Camera, TheRoomFitShrinksFromItsStartUntilTheEyeIsInside)
{
    struct Row
    {
        float width, depth, height, start;
    };
    // Both starts are 0.95 times the depth: 14 gives 13.3 and 5 gives 4.75.
    for (const Row row : { Row { 20.0f, 14.0f, 9.0f, 13.3f }, Row { 4.0f, 5.0f, 2.7f, 4.75f } })
    {
        ui3d::Scene kit;
        // The room is centred in x and shifted by -1.5 in z, so its extent in z is still the
        // depth: 14 runs from -1.5 to 12.5.
        kit.roomLow = { -row.width / 2.0f, 0.0f, -1.5f };
        kit.roomHigh = { row.width / 2.0f, row.height, row.depth - 1.5f };
        const auto o = ui3d::Kit3DView::roomOrbit (kit);
        // A unit vector, so multiplying it by the distance gives the eye's offset from the target;
        // its y is the sine of 24 degrees, the pitch expected of the room preset.
        const Vec3 direction { 0.48410532f, 0.40673664f, 0.77473044f };
        EXPECT_TRUE (insideInnerRoom (kit, o.target + o.distance * direction)) << row.width;
        // Recovers how often the start was multiplied by 0.97. From 4.75, ten rounds give about
        // 3.50; the check below then fails for any distance that isn't a whole number of rounds.
        const int rounds = juce::roundToInt (std::log (o.distance / row.start) / std::log (0.97f));
        EXPECT_NEAR (o.distance, row.start * std::pow (0.97f, static_cast<float> (rounds)), 1e-3f) << row.width;
        // With no rounds the start itself fits, so there is no earlier, larger distance to test.
        if (rounds > 0)
        {
            EXPECT_FALSE (insideInnerRoom (kit, o.target + (o.distance / 0.97f) * direction))
                << "one round fewer is outside";
        }
    }
}

TEST_F (Camera, QualityStaysMediumAndProjectionSurvivesAnEmptyView)
{
    int changes = 0;
    view->onViewChanged = [&changes] { ++changes; };
    // Asking for high changes nothing, so the listener must not be called either.
    view->setQuality (nq::plugins::ui3d::Quality::high);
    EXPECT_EQ (view->getQuality(), nq::plugins::ui3d::Quality::medium);
    EXPECT_EQ (changes, 0);
    EXPECT_EQ (view->getButtons().getQualityButton().getButtonText(), "Graphics: Medium");
    EXPECT_FALSE (view->getButtons().getQualityButton().isVisible());

    view->setSize (300, 0);
    const auto m = view->projectionMatrix();
    const float f = 1.0f / std::tan (view->getCamera().getOrbit().fieldOfView / 2.0f);
    // A height of 0 is treated as 1, giving an aspect of 300 and finite entries instead of a
    // division by zero.
    EXPECT_FLOAT_EQ (m.m[0], f / 300.0f);
    EXPECT_FLOAT_EQ (m.m[5], f);
    EXPECT_FLOAT_EQ (m.m[11], -1.0f);

    // The button row: six presets from the left, "2D" at the right end.
    view->setSize (1000, 400);
    EXPECT_EQ (view->getButtons().getCameraButton (static_cast<int> (Preset::overview)).getBounds(),
               juce::Rectangle<int> (8, 8, 96, 22));
    // Each button is 96 wide with a gap of 4, so the sixth starts at 8 + 500 = 508.
    EXPECT_EQ (view->getButtons().getCameraButton (static_cast<int> (Preset::room)).getBounds(),
               juce::Rectangle<int> (8 + 5 * 100, 8, 96, 22));
    EXPECT_EQ (view->getButtons().getTwoDButton().getBounds(), juce::Rectangle<int> (1000 - 8 - 40, 8, 40, 22));
    // The quality button keeps its place left of "2D", at x = 824, even though it is hidden.
    EXPECT_EQ (view->getButtons().getQualityButton().getBounds(),
               juce::Rectangle<int> (1000 - 8 - 40 - 4 - 124, 8, 124, 22));
}
} // namespace
