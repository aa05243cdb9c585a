/*
 * Feeds strikes into the view, steps its clock by hand and compares the resulting motion and node
 * matrices with the kit's resting scene. A strike written to hits is taken up by the next advance,
 * which updates the motion and poses the shared scene. Other tests call fillShared to set up a
 * scene of their own and then poseShared to move its nodes, in that order. Nodes in a posed scene
 * keep the index they have in the kit, which is how the two are matched.
 */
#include "Kit3DFixtures.h"

#include "nq/drums/ui3d/KitShader.h"
#include "nq/drums/ui3d/KitStands.h"
#include "nq/test/BareProcessor.h"

namespace
{
using namespace nq::drums;
using nq::drums::ui3d::Mat4;
using nq::drums::ui3d::Role;
using Motion = nq::drums::test::Kit3DViewTest;
namespace ui3dk = nq::plugins::ui3d;

// Skips nodes that carry a microphone slot, so a stand or microphone is not mistaken for part of
// the piece. Returns -1 when nothing matches. Check for that before casting to std::size_t, where
// -1 becomes a huge index.
int firstNode (const ui3d::Scene& kit, Piece piece, Role role)
{
    for (std::size_t i = 0; i < kit.nodes.size(); ++i)
        if (kit.nodes[i].piece == static_cast<int> (piece) && kit.nodes[i].role == static_cast<int> (role) &&
            kit.nodes[i].mic < 0)
            return static_cast<int> (i);
    return -1;
}

// Compares element by element within a tolerance, since the expected matrix is multiplied out
// separately and may differ in the last bits.
void expectMatrix (const Mat4& actual, const Mat4& expected, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR (actual.m[i], expected.m[i], tolerance) << "element " << i;
}

TEST_F (Motion, AKickStrikeSwingsTheBeaterAndPressesTheHead)
{
    const auto& kit = *view->getKitScene();
    hits[static_cast<std::size_t> (Piece::kick)] = 1.0f;
    // A step of zero time takes up the strike but lets nothing decay, so the values below are the
    // exact peaks of a full-strength hit.
    view->advance (0.0);
    const auto& m = view->getKitMotion().of (Piece::kick);
    EXPECT_FLOAT_EQ (m.strike, 0.011f);
    EXPECT_FLOAT_EQ (m.beater, 1.0f);
    EXPECT_FLOAT_EQ (m.glow, 1.0f);
    EXPECT_FLOAT_EQ (view->getMotion (Piece::kick), -0.011f) << "the head is pressed in at the strike";

    const int beater = firstNode (kit, Piece::kick, Role::beater);
    ASSERT_GE (beater, 0);
    const auto& shared = view->getSharedScene();
    // The lookups below use indices found in the kit on the shared scene, which is only valid
    // while both lists match node for node.
    ASSERT_EQ (shared.nodes.size(), kit.nodes.size());
    // A beater value of 1 stands for a swing of 5 degrees; 0.017453293 turns degrees into radians.
    // The rotation is on the right of the product, so it acts in the beater's own frame, before
    // the node is placed in the kit.
    expectMatrix (shared.nodes[static_cast<std::size_t> (beater)].world,
                  kit.nodes[static_cast<std::size_t> (beater)].transform * Mat4::rotationX (5.0f * 0.017453293f));
    const int head = firstNode (kit, Piece::kick, Role::heads);
    ASSERT_GE (head, 0);
    EXPECT_FLOAT_EQ (shared.nodes[static_cast<std::size_t> (head)].flex, -0.011f);
    // A full glow of 1 contributes 0.3. A selected piece would have 0.2 on top, as the snare does
    // in the still-pose test.
    EXPECT_NEAR (shared.nodes[static_cast<std::size_t> (head)].highlight, 0.3f, 1e-6f) << "glows, not selected";

    // The beater falls back below 0.004 after about 0.44 s (0.08 ln 250).
    double t = 0.0;
    // The 2-second limit ends the loop should the beater never fall back; the check below would
    // then fail instead of the test hanging.
    while (view->getKitMotion().of (Piece::kick).beater > 0.004f && t < 2.0)
    {
        view->advance (1.0 / 30.0);
        t += 1.0 / 30.0;
    }
    // Time advances in whole frames, so the crossing is seen up to one frame late: after 13 frames
    // (0.433 s) the beater is still near 0.0044, and after 14 (0.467 s) it is below 0.004. Hence
    // the tolerance of one frame.
    EXPECT_NEAR (t, 0.4417, 1.0 / 30.0);
}

TEST_F (Motion, CymbalsSwingAndComeToRestExactly)
{
    const auto& kit = *view->getKitScene();
    hits[static_cast<std::size_t> (Piece::crash1)] = 1.0f;
    view->advance (1.0 / 30.0);
    const auto first = view->getKitMotion().of (Piece::crash1);
    EXPECT_GT (first.swingA, 0.0f);
    EXPECT_LT (first.swingB, 0.0f) << "the roll starts the other way";
    const int cymbal = firstNode (kit, Piece::crash1, Role::cymbal);
    ASSERT_GE (cymbal, 0);
    const auto tilted = view->getSharedScene().nodes[static_cast<std::size_t> (cymbal)].world;
    // Elements 4 and 6 are the x and z parts of the node's second axis, its local up. A swing
    // leans that axis over and changes them, whereas a mere shift of the cymbal would leave them
    // alone.
    EXPECT_GT (std::abs (tilted.m[4] - kit.nodes[static_cast<std::size_t> (cymbal)].transform.m[4]) +
                   std::abs (tilted.m[6] - kit.nodes[static_cast<std::size_t> (cymbal)].transform.m[6]),
               1e-4f);

    // A second strike while the roll is negative pushes its velocity up.
    hits[static_cast<std::size_t> (Piece::crash1)] = 1.0f;
    const float before = view->getKitMotion().of (Piece::crash1).swingBVelocity;
    ASSERT_LT (view->getKitMotion().of (Piece::crash1).swingB, 0.0f);
    // Zero time again, so the swing itself does not move on and any change in velocity comes from
    // the strike alone.
    view->advance (0.0);
    EXPECT_GT (view->getKitMotion().of (Piece::crash1).swingBVelocity, before);

    // Runs for at most 1800 frames, or 60 seconds. Leaving early takes a swing of exactly 0, which
    // a decaying oscillation would hardly meet by itself, so the motion has to be set to rest once
    // it is small enough.
    for (int i = 0; i < 30 * 60 && view->getKitMotion().of (Piece::crash1).swingA != 0.0f; ++i)
        view->advance (1.0 / 30.0);
    const auto rest = view->getKitMotion().of (Piece::crash1);
    EXPECT_EQ (rest.swingA, 0.0f);
    EXPECT_EQ (rest.swingB, 0.0f);
    EXPECT_EQ (rest.swingAVelocity, 0.0f);

    // At rest a second pose changes nothing, so no new scene goes to the renderer.
    ui3dk::Scene out;
    view->fillShared (kit, out);
    // The return value tells whether the pose changed anything. The freshly filled scene still
    // needs its first pose, and the repeat finds nothing to update.
    EXPECT_TRUE (view->poseShared (kit, out, false));
    EXPECT_FALSE (view->poseShared (kit, out, false));
}

TEST_F (Motion, TheStillPoseNeitherGlowsNorFlexesButKeepsTheHiHatOpen)
{
    setParameter (parameterIds::piece (Piece::hihat, "gap"), 1.0f);
    // Both pieces are struck and the live scene is posed first, so the zeros below show that the
    // still pose leaves the strikes out rather than that there were none.
    hits[static_cast<std::size_t> (Piece::snare)] = 1.0f;
    hits[static_cast<std::size_t> (Piece::ride)] = 1.0f;
    view->advance (0.0);
    const auto& kit = *view->getKitScene();
    ui3dk::Scene still;
    view->fillShared (kit, still);
    view->poseShared (kit, still, true);
    for (std::size_t i = 0; i < still.nodes.size(); ++i)
    {
        EXPECT_EQ (still.nodes[i].flex, 0.0f) << i;
        EXPECT_EQ (still.nodes[i].highlight, 0.0f) << i;
    }
    const int ride = firstNode (kit, Piece::ride, Role::cymbal);
    expectMatrix (still.nodes[static_cast<std::size_t> (ride)].world,
                  kit.nodes[static_cast<std::size_t> (ride)].transform);
    const int top = firstNode (kit, Piece::hihat, Role::hatTop);
    ASSERT_GE (top, 0);
    // Element 13 is the height of the node. A gap of 1 lifts the top cymbal by 0.014 m, and the
    // still pose keeps that because it comes from a parameter and not from a strike.
    EXPECT_NEAR (still.nodes[static_cast<std::size_t> (top)].world.m[13] -
                     kit.nodes[static_cast<std::size_t> (top)].transform.m[13],
                 0.014f, 1e-5f);

    // In the live pose the selected snare is lit and glows from its strike.
    const int snare = firstNode (kit, Piece::snare, Role::body);
    // 0.2 for being selected plus 0.3 for a full glow. The test selects nothing, so it relies on
    // the snare being the view's initial selection.
    EXPECT_NEAR (view->getSharedScene().nodes[static_cast<std::size_t> (snare)].highlight, 0.2f + 0.3f, 1e-5f);
}

TEST_F (Motion, MicrophonesAndTheirStandsLightUpInPairs)
{
    const auto& kit = *view->getKitScene();
    // Gathers the highlight of the nodes belonging to a slot, microphone and stand alike, so a
    // stand left dark shows up as a differing value.
    const auto lit = [&kit] (const ui3dk::Scene& shared, int slot)
    {
        std::vector<float> values;
        for (std::size_t i = 0; i < kit.nodes.size(); ++i)
            if (kit.nodes[i].mic == slot)
                values.push_back (shared.nodes[i].highlight);
        return values;
    };
    // Hovering one overhead lights both and their drops; the dock of a room microphone lights both at 0.45.
    const auto pose = view->micPose (15);
    aim (pose.position + 0.05f * pose.direction, { 0.2f, 0.3f, -1.0f }, 0.7f);
    ASSERT_EQ (view->micAt (middle()), 15);
    view->mouseMove (nq::drums::test::mouseAt (*view, middle(), {}));
    view->openDock (16);
    // Hover and dock were changed above without a step of the clock; this brings the shared scene
    // up to date before it is read.
    view->advance (0.0);
    const auto& shared = view->getSharedScene();
    for (const auto& [slot, value] : { std::pair { 14, 0.25f }, std::pair { 15, 0.25f }, std::pair { 16, 0.45f },
                                       std::pair { 17, 0.45f }, std::pair { 3, 0.0f } })
    {
        const auto values = lit (shared, slot);
        // Also guards the loop below, which would pass without checking anything if a slot had no
        // nodes.
        ASSERT_GE (values.size(), 2u) << "microphone and stand of slot " << slot;
        for (const float v : values)
            EXPECT_FLOAT_EQ (v, value) << slot;
    }
}

TEST_F (Motion, StandsReachTheirMicrophones)
{
    const auto& kit = *view->getKitScene();
    ui3dk::Scene out;
    view->fillShared (kit, out);
    view->poseShared (kit, out, false);
    const auto& snare = shape (Piece::snare);
    for (std::size_t i = 0; i < kit.nodes.size(); ++i)
    {
        const auto& node = kit.nodes[i];
        if (node.mic < 0 || node.role != static_cast<int> (Role::micStand))
            continue;
        const auto& world = out.nodes[i].world;
        const auto pose = view->micPose (node.mic);
        // Distance along the microphone's direction at which the stand takes hold: 0.12 m for the
        // close microphones, slots below 14, and 0.15 m for overheads and room.
        const float reach = node.mic < 14 ? 0.12f : 0.15f;
        const auto attach = pose.position + reach * pose.direction;
        if (node.segment == 2)
        {
            // The snare-bottom clamp sits on the bottom rim, the others just under the batter plane.
            if (node.mic == 13 || node.mic == 1)
            {
                // Distance from the batter plane down the snare's axis, positive towards the
                // bottom head. If the shell were 0.14 m deep, the bottom clamp would be expected
                // at 0.128 and the top one at 0.012.
                const float below = ui3dk::dot (snare.centre - world.translationPart(), snare.axis);
                EXPECT_NEAR (below, node.mic == 13 ? snare.depth - 0.012f : 0.012f, 1e-4f) << node.mic;
            }
            continue;
        }
        // Each rod ends at the attach point or starts from it (ceiling drops run up from it).
        const auto from = world.translationPart();
        // The node's second axis holds the rod's full length as well as its direction, so adding
        // it to the base gives the other end.
        const auto to = from + ui3dk::Vec3 { world.m[4], world.m[5], world.m[6] };
        const float gap = std::min (ui3dk::length (to - attach), ui3dk::length (from - attach));
        // Segments left out by this condition need not touch the microphone; for them only the
        // finiteness check below applies.
        if (node.segment == 1 || ui3d::micStandKind (node.mic) == 0 || ui3d::micStandKind (node.mic) >= 3)
        {
            EXPECT_LT (gap, 1e-3f) << "slot " << node.mic << " segment " << node.segment;
        }
        EXPECT_TRUE (std::isfinite (world.m[0]) && std::isfinite (world.m[10]));
    }
}

/** A tree with only the hi-hat's gap, whose range reaches past fully open. */
class GapOnly : public nq::test::BareProcessor<>
{
public:
    // The range runs to 2 so that 1.5 can be set at all; a range ending at 1 would limit the value
    // before the view ever saw it.
    juce::AudioProcessorValueTreeState state { *this,
                                               nullptr,
                                               "state",
                                               { std::make_unique<juce::AudioParameterFloat> (
                                                   juce::ParameterID { "hihat.gap", 1 }, "Gap",
                                                   juce::NormalisableRange<float> (0.0f, 2.0f), 0.0f) } };
    const juce::String getName() const override { return "gap"; }
};

TEST (Kit3DViewHiHat, AGapBeyondOneOpensAsFarAsOne)
{
    nq::drums::test::ScopedEnvironment noGl { "NQ_UI3D", std::string ("0") };
    // Declared after the environment override and before the view: locals are destroyed in
    // reverse, so the view goes before the parameter state it was built on.
    GapOnly owner;
    ui3d::Kit3DView view (owner.state, {});
    const auto& kit = *view.getKitScene();
    const int top = firstNode (kit, Piece::hihat, Role::hatTop);
    ASSERT_GE (top, 0);
    auto* gap = owner.state.getParameter ("hihat.gap");
    std::vector<float> heights;
    for (const float value : { 0.0f, 1.0f, 1.5f })
    {
        // The host side takes values from 0 to 1, so with this range a gap of 1 is sent as 0.5 and
        // 1.5 as 0.75.
        gap->setValueNotifyingHost (gap->convertTo0to1 (value));
        ui3dk::Scene out;
        view.fillShared (kit, out);
        view.poseShared (kit, out, false);
        heights.push_back (out.nodes[static_cast<std::size_t> (top)].world.m[13]);
    }
    EXPECT_NEAR (heights[1] - heights[0], 0.014f, 1e-5f);
    EXPECT_FLOAT_EQ (heights[2], heights[1]);
}
} // namespace
