/*
 * Checks what the view finds under a pixel and what a hit there would play, along with where the
 * microphones stand and which parameters move them. The camera is aimed so that the middle pixel's
 * ray follows a chosen line; hitAt turns it into a piece, a surface and a position, and zoneFor
 * turns that and the modifier keys into a zone. The zone table test skips the camera and passes
 * hand-made hits to zoneFor. Microphone poses are read again after parameter changes, with no
 * clock step in between.
 */
#include "Kit3DFixtures.h"

#include "nq/test/BareProcessor.h"

namespace
{
using namespace nq::drums;
using nq::drums::ui3d::Vec3;
using Picking = nq::drums::test::Kit3DViewTest;
namespace ui3d3 = nq::plugins::ui3d;

// Gives a unit vector at right angles to the axis, for looking at a shell from the side. World up
// serves as the second vector unless the axis is nearly vertical, where the cross product would
// shrink towards zero and could not be normalised reliably. An axis of (0, 1, 0) takes the x axis
// instead and gives (0, 0, -1).
Vec3 sideways (Vec3 axis)
{
    return ui3d3::normalise (
        ui3d3::cross (axis, std::abs (axis.y) < 0.9f ? Vec3 { 0.0f, 1.0f, 0.0f } : Vec3 { 1.0f, 0.0f, 0.0f }));
}

TEST_F (Picking, RaysHitTheFaceOrTheShellAndPlayTheirZones)
{
    // Down the axis through the centre: the top face, radial 0, the centre zone.
    for (const Piece piece : { Piece::snare, Piece::tom2 })
    {
        const auto& s = shape (piece);
        aim (s.centre, s.axis, 0.8f);
        const auto hit = view->hitAt (middle());
        ASSERT_TRUE (hit) << static_cast<int> (piece);
        EXPECT_EQ (hit->piece, piece);
        EXPECT_EQ (hit->surface, 0);
        EXPECT_NEAR (hit->radial, 0.0f, 0.02f);
        const auto zone = view->zoneFor (*hit, {});
        ASSERT_TRUE (zone);
        EXPECT_EQ (zone->articulation, Articulation::hit);
        // The expected note is looked up at radial 0.12 while the hit is near 0: both must fall
        // into the same centre zone.
        EXPECT_EQ (zone->note, findZone (piece, Articulation::hit, 0.12f, -2.0f)->note);
    }

    // Grazing the shell from the side: a rimshot on a tom, a cross-stick on the snare (Shift: hoop).
    struct Row
    {
        Piece piece;
        juce::ModifierKeys mods;
        Articulation articulation;
    };
    for (const Row row :
         { Row { Piece::tom1, {}, Articulation::rimshot }, Row { Piece::snare, {}, Articulation::crossStick },
           Row { Piece::snare, juce::ModifierKeys::shiftModifier, Articulation::hoop } })
    {
        const auto& s = shape (row.piece);
        // The target is half the depth below the top plane, in the middle of the shell, and the
        // eye is only 0.35 m away to the side.
        aim (s.centre - (0.5f * s.depth) * s.axis, sideways (s.axis), 0.35f);
        const auto hit = view->hitAt (middle());
        ASSERT_TRUE (hit) << static_cast<int> (row.piece);
        EXPECT_EQ (hit->piece, row.piece);
        EXPECT_EQ (hit->surface, 1);
        // Axial positions count from the top plane and are negative below it, so the middle of a
        // shell 0.2 m deep would read -0.1.
        EXPECT_NEAR (hit->axial, -0.5f * s.depth, 0.01f);
        EXPECT_EQ (view->zoneFor (*hit, row.mods)->articulation, row.articulation);
    }
}

TEST_F (Picking, ZonesFollowTheModifiersAsInTheFlatView)
{
    using Hit = ui3d::Kit3DView::Hit;
    const float travel = shape (Piece::hihat).travel;
    // The hi-hat edge rows scale with this travel. At zero they would share one axial position and
    // could not tell the pedal from the edge.
    ASSERT_GT (travel, 0.0f);
    const auto right = juce::ModifierKeys::rightButtonModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    struct Row
    {
        Hit hit;
        juce::ModifierKeys mods;
        Articulation articulation;
        // The openness to look up for the open hi-hat; a negative value means the row does not
        // check it.
        float openness;
    };
    // The hi-hat edge rows lie on both sides of a limit: 0.7 of the travel down is the pedal, 0.5
    // is still the edge. Shift opens the hat fully, Shift with Ctrl partly. The right button gives
    // the damped or pressed sound of kick, crash and percussion.
    const Row rows[] = {
        { { Piece::kick, 0, 0.3f, 0.0f, 1.0f }, right, Articulation::press, -1.0f },
        { { Piece::tom3, 0, 0.95f, 0.0f, 1.0f }, {}, Articulation::rimshot, -1.0f },
        { { Piece::hihat, 1, 1.0f, -0.7f * travel, 1.0f }, {}, Articulation::pedal, -1.0f },
        { { Piece::hihat, 1, 1.0f, -0.5f * travel, 1.0f }, {}, Articulation::closedEdge, -1.0f },
        { { Piece::hihat, 1, 1.0f, -0.5f * travel, 1.0f }, shift, Articulation::open, 1.0f },
        { { Piece::hihat, 0, 0.5f, 0.0f, 1.0f },
          juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier),
          Articulation::open,
          0.45f },
        { { Piece::hihat, 0, 0.5f, 0.0f, 1.0f }, {}, Articulation::closedTip, -1.0f },
        { { Piece::crash1, 0, 0.5f, 0.0f, 1.0f }, right, Articulation::choke, -1.0f },
        { { Piece::crash1, 0, 0.1f, 0.0f, 1.0f }, {}, Articulation::bell, -1.0f },
        { { Piece::ride, 1, 1.0f, -0.001f, 1.0f }, {}, Articulation::edge, -1.0f },
        { { Piece::perc, 0, 0.5f, 0.0f, 1.0f }, right, Articulation::muted, -1.0f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (static_cast<int> (row.hit.piece));
        const auto zone = view->zoneFor (row.hit, row.mods);
        ASSERT_TRUE (zone);
        EXPECT_EQ (zone->articulation, row.articulation);
        if (row.openness >= 0.0f)
        {
            // Compares with the openness of the zone that findZone returns for the request, so the
            // test does not demand a zone at exactly 0.45.
            EXPECT_FLOAT_EQ (zone->openness,
                             findZone (Piece::hihat, Articulation::open, -2.0f, row.openness)->openness);
        }
    }
    // The ride's bow zones by the radial position.
    const auto inner = view->zoneFor ({ Piece::ride, 0, 0.36f, 0.0f, 1.0f }, {});
    const auto outer = view->zoneFor ({ Piece::ride, 0, 0.62f, 0.0f, 1.0f }, {});
    ASSERT_TRUE (inner && outer);
    EXPECT_NE (inner->note, outer->note);
}

TEST_F (Picking, TheNearerPieceWins)
{
    // From the far side of the tom, on the line through the tom and the crash: the tom is hit first.
    const auto& tom = shape (Piece::tom1);
    const auto& crash = shape (Piece::crash1);
    // The direction from crash to tom, continued past the tom, puts the eye on the side away from
    // the crash. The ray therefore meets the tom first and the crash behind it.
    aim (tom.centre, tom.centre - crash.centre, 0.15f);
    const auto hit = view->hitAt (middle());
    ASSERT_TRUE (hit);
    EXPECT_EQ (hit->piece, Piece::tom1);
    // From beyond the crash, the same line hits the crash.
    aim (crash.centre, crash.centre - tom.centre, 0.15f);
    EXPECT_EQ (view->pieceAt (middle()), Piece::crash1);
}

TEST_F (Picking, MicrophonesArePickedWithinTheirRadius)
{
    // At 1 m a close microphone is picked within 0.055 + 0.012, an overhead within 0.08 + 0.012.
    struct Row
    {
        int slot;
        float inside, outside;
    };
    // Its length is 1, since 0.64 + 0.36 = 1, so adding it to the microphone's point puts the eye
    // exactly 1 m away.
    const Vec3 towardEye { 0.0f, 0.8f, -0.6f };
    // The values lie 1 mm to either side of the limits 0.067 and 0.092, so a small change of a
    // radius or of the margin is noticed.
    for (const Row row : { Row { 1, 0.066f, 0.068f }, Row { 14, 0.091f, 0.093f } })
    {
        const auto pose = view->micPose (row.slot);
        ASSERT_TRUE (pose.valid);
        // Picking is measured from a point 5 cm along the microphone's direction, not from its
        // position, so the offsets start there too.
        const Vec3 p = pose.position + 0.05f * pose.direction;
        // At right angles to the line of sight, so the offset counts almost in full as the
        // distance between ray and microphone: 0.068 sideways at 1 m passes at 0.0678, still
        // outside 0.067.
        const Vec3 across = ui3d3::normalise (ui3d3::cross (towardEye, { 1.0f, 0.0f, 0.0f }));
        for (const auto& [offset, picked] : { std::pair { row.inside, true }, std::pair { row.outside, false } })
        {
            // The eye 1 m from the microphone; the middle ray passes `offset` beside it.
            const Vec3 target = p + offset * across;
            const Vec3 eye = p + towardEye;
            aim (target, eye - target, ui3d3::length (eye - target));
            // Outside the radius any other answer will do, no microphone or a different one, as
            // long as it is not this slot.
            EXPECT_EQ (view->micAt (middle()) == row.slot, picked) << row.slot << " at " << offset;
        }
    }
}

TEST_F (Picking, MicrophonesFollowTheirParameters)
{
    const auto& kit = *view->getKitScene();
    // The room pair never comes closer than 0.3 m to the far wall.
    setParameter ("room.distance", 1000.0f);
    for (const int slot : { 16, 17 })
        EXPECT_LE (view->micPose (slot).position.z, kit.roomHigh.z - 0.3f + 1e-5f);
    // The close microphone of the snare moves out along the axis with its distance.
    setParameter (parameterIds::piece (Piece::snare, "micDistance"), 5.0f);
    const auto near = view->micPose (static_cast<int> (Piece::snare));
    setParameter (parameterIds::piece (Piece::snare, "micDistance"), 15.0f);
    const auto far = view->micPose (static_cast<int> (Piece::snare));
    // The parameter counts in centimetres: going from 5 to 15 moves the microphone 0.1 m.
    // Projecting onto the snare's axis ignores any sideways shift.
    EXPECT_NEAR (ui3d3::dot (far.position - near.position, shape (Piece::snare).axis), 0.1f, 1e-4f);
    EXPECT_NEAR (ui3d3::length (far.direction), 1.0f, 1e-5f);
    // Slots run from 0 to 17. One past the end gives a pose marked invalid, so check valid before
    // using a pose from an unchecked slot.
    EXPECT_FALSE (view->micPose (18).valid);

    // Names and drag parameters of the slots.
    EXPECT_EQ (view->micName (12), "Kick Out microphone");
    EXPECT_EQ (view->micName (2), "Tom 1 (high) microphone");
    EXPECT_EQ (view->micName (17), "Room microphones");
    EXPECT_EQ (view->micDragParameter (16)->getParameterID(), "room.distance");
    EXPECT_EQ (view->micDragParameter (15)->getParameterID(), "oh.height");
    // The snare-bottom microphone has no parameter to drag. Callers have to expect null for such a
    // slot.
    EXPECT_EQ (view->micDragParameter (13), nullptr);
    EXPECT_EQ (view->micDragParameter (6)->getParameterID(), parameterIds::piece (Piece::hihat, "micDistance"));
}

/** A parameter tree with nothing but the overhead pattern, as an older layout might have. */
class PatternOnly : public nq::test::BareProcessor<>
{
public:
    juce::AudioProcessorValueTreeState state { *this,
                                               nullptr,
                                               "state",
                                               { std::make_unique<juce::AudioParameterChoice> (
                                                   juce::ParameterID { "oh.pattern", 1 }, "Pattern",
                                                   juce::StringArray { "AB", "XY", "ORTF" }, 0) } };
    const juce::String getName() const override { return "pattern"; }
};

TEST (Kit3DViewWithoutParameters, OverheadsUseTheirPatternsDefaultSpacing)
{
    nq::drums::test::ScopedEnvironment noGl { "NQ_UI3D", std::string ("0") };
    PatternOnly owner;
    ui3d::Kit3DView view (owner.state, {});
    auto* pattern = owner.state.getParameter ("oh.pattern");
    for (const auto& [index, spacing] : { std::pair { 0, 0.9f }, std::pair { 2, 0.17f }, std::pair { 1, 0.05f } })
    {
        // The three choices map to 0, 0.5 and 1, so index 2 is sent as 1 and index 1 as 0.5.
        pattern->setValueNotifyingHost (pattern->convertTo0to1 (static_cast<float> (index)));
        const auto left = view.micPose (14), right = view.micPose (15);
        // With no spacing parameter in the tree, the distance between the pair comes from the
        // pattern alone: 0.9 m for AB, 0.17 for ORTF and 0.05 for XY. Slot 14 is the one with the
        // smaller x.
        EXPECT_NEAR (right.position.x - left.position.x, spacing, 1e-5f) << index;
        // The height falls back to 2.05 m in the same way and does not depend on the pattern.
        EXPECT_NEAR (left.position.y, 2.05f, 1e-5f);
    }
}
} // namespace
