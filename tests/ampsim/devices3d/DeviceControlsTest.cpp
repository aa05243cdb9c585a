/*
 * Drives a pedal's 3D controls against a real processor's parameters and checks both directions
 * between them. In one direction a test sets a parameter and reads the turn, tilt or glow from the
 * scene's nodes. In the other it presses, drags and releases a control by its index and reads the
 * parameter back. The press has to come before the drag, and the release ends the gesture. State
 * is read straight after a call, with no message loop run in between, so updates have to arrive
 * within that call.
 */
#include "DeviceFixtures.h"

#include "nq/plugins/ui3d/Parts.h"

#include <cmath>
#include <cstring>

namespace
{
using namespace nq::ampsim::devices3d::test;
using nq::ampsim::ui3d::DeviceScene;

constexpr float degree = 0.017453293f;

/** A pedal body on the test library with the given controls (face 300 x 400 units). */
struct PedalScene
{
    // Members are initialised in the order declared, so the parameters and the library exist
    // before the device that is built from them, and go after it.
    Rig rig;
    nq::plugins::ui::AssetLibrary library = makeTestLibrary();
    DeviceScene device { rig.parameters, library };

    // Uses EXPECT because gtest's fatal assertions cannot return from a constructor. A failed
    // build is reported, but the test body still runs.
    explicit PedalScene (std::vector<FaceControl> controls)
    {
        EXPECT_TRUE (device.buildPedal (face ("pedal-face/plain", std::move (controls))));
    }

    /** A click: press, no drag, release. */
    void click (int index, int dx = 0, int dy = 0)
    {
        device.pressControl (index);
        if (dx != 0 || dy != 0)
            device.dragControl (index, dx, dy, false);
        device.releaseControl (index);
    }

    /** The moving part's world matrix (its first node). */
    ui3d::Mat4 movingWorld (int index) const
    {
        return device.getScene().nodes[static_cast<size_t> (device.getControl (index).firstNode)].world;
    }

    /** The rotation of the moving part against the control's placement about local axis (0 x, 2 z). */
    float angleAbout (int index, int axis) const
    {
        const auto& placement = device.getControl (index).placement;
        // Placement's columns are orthonormal: project the moving part's local Y (for Z turns) or
        // local Y/Z (for X tilts) on the placement's axes.
        const auto world = movingWorld (index);
        const ui3d::Vec3 px { placement (0, 0), placement (1, 0), placement (2, 0) };
        const ui3d::Vec3 py { placement (0, 1), placement (1, 1), placement (2, 1) };
        const ui3d::Vec3 pz { placement (0, 2), placement (1, 2), placement (2, 2) };
        const ui3d::Vec3 wy { world (0, 1), world (1, 1), world (2, 1) };
        // A turn by t about Z takes local Y to (-sin t, cos t), so the X part is negated to get t
        // back. At 30 degrees Y is (-0.5, 0.866), and atan2 (0.5, 0.866) gives 30 again.
        if (axis == 2)
            return std::atan2 (ui3d::dot (wy, px) * -1.0f, ui3d::dot (wy, py)) * 1.0f;
        // A tilt by t about X takes local Y to (cos t, sin t) in Y and Z, so no sign change is
        // needed. Any axis but 2 ends up here.
        return std::atan2 (ui3d::dot (wy, pz), ui3d::dot (wy, py));
    }
};

TEST (DeviceControls, KnobsTurnFromMinus135ToPlus135Degrees)
{
    PedalScene s ({ control (Kind::knob, "amp.gain", 150, 150, 60) });
    auto& gain = s.rig.parameter ("amp.gain");
    // The three points lie on (value - 0.5) * 270 degrees: 0 gives -135, 0.5 gives 0 and 1 gives
    // 135.
    for (const auto& [value, degrees] : { std::pair { 0.0f, -135.0f }, { 0.5f, 0.0f }, { 1.0f, 135.0f } })
    {
        setNormalised (gain, value);
        EXPECT_NEAR (s.device.getKnobAngle (0), degrees * degree, 1e-4f) << value;
        // Clockwise seen from the front for rising values: the knob's local +Y leans towards -X.
        EXPECT_NEAR (-s.angleAbout (0, 2), degrees * degree, 1e-3f) << value;
    }
}

TEST (DeviceControls, DragsWheelAndDoubleClickMoveKnobs)
{
    // The id has to be known before the scene is constructed, since the controls are constructor
    // arguments. So a separate rig is searched, and the id is looked up again in the scene's own
    // rig.
    Rig probe;
    const auto id = probe.finestParameter();
    ASSERT_TRUE (id.isNotEmpty());
    PedalScene s ({ control (Kind::knob, id, 150, 150, 60) });
    auto& p = s.rig.parameter (id);

    struct Drag
    {
        int dx, dy;
        bool fine;
        float expected;
        bool moved;
    };
    // A full range takes 250 pixels, to the right or upwards, and fine mode divides the travel by
    // five: 250 / 250 * 0.2 = 0.2. Three pixels change the value by 3 / 250 = 0.012 but are too
    // few to count as movement.
    for (const auto& d : { Drag { 250, 0, false, 1.0f, true }, Drag { 0, -250, false, 1.0f, true },
                           Drag { 250, 0, true, 0.2f, true }, Drag { 3, 0, false, 0.012f, false } })
    {
        setNormalised (p, 0.0f);
        s.device.pressControl (0);
        s.device.dragControl (0, d.dx, d.dy, d.fine);
        EXPECT_EQ (s.device.getControl (0).moved, d.moved) << d.dx << " " << d.dy;
        EXPECT_TRUE (s.device.getControl (0).inGesture);
        s.device.releaseControl (0);
        EXPECT_FALSE (s.device.getControl (0).inGesture);
        // The parameter keeps only its own steps of what the drag sends.
        EXPECT_NEAR (p.getValue(), p.convertTo0to1 (p.convertFrom0to1 (d.expected)), 1e-5f)
            << id << " " << d.dx << " " << d.fine;
        // The tolerance holds only because the parameter's steps are very fine. It is also well
        // under 0.012, so the shortest drag cannot pass with a value that did not move.
        EXPECT_NEAR (p.getValue(), d.expected, 0.003f) << id;
    }

    setNormalised (p, 0.9f);
    s.device.controlWheel (0, 1.0f);
    EXPECT_FLOAT_EQ (p.getValue(), 1.0f);
    s.device.controlDoubleClicked (0);
    EXPECT_NEAR (p.getValue(), p.getDefaultValue(), 1e-6f);
}

TEST (DeviceControls, ClicksStepSwitchesAndSelectorsButNotAfterADrag)
{
    PedalScene s (
        { control (Kind::toggle, "amp.bright", 60, 100, 24), control (Kind::selector, "amp.channel", 150, 100, 24) });
    auto& bright = s.rig.parameter ("amp.bright");
    auto& channel = s.rig.parameter ("amp.channel");

    setNormalised (bright, 1.0f);
    s.click (0);
    EXPECT_EQ (bright.getValue(), 0.0f) << "the second position wraps to the first";

    std::vector<int> positions;
    for (int i = 0; i < 4; ++i)
    {
        positions.push_back (juce::roundToInt (channel.convertFrom0to1 (channel.getValue())));
        s.click (1);
    }
    EXPECT_EQ (positions, (std::vector<int> { 0, 1, 2, 0 }));

    const auto before = channel.getValue();
    // Four clicks have left the selector at position 1, so both a step to 2 and a reset to 0 would
    // show.
    s.click (1, 5, 0);
    EXPECT_EQ (channel.getValue(), before) << "a 5-pixel drag is no click";
}

TEST (DeviceControls, LeversTiltToTheirSides)
{
    PedalScene s (
        { control (Kind::toggle, "amp.bright", 60, 100, 24), control (Kind::selector, "amp.channel", 150, 100, 24) });
    const auto tiltOf = [&s] (int index) { return s.angleAbout (index, 0); };
    // Expected angles come from the parts library, so what is pinned here is the side each
    // position leans to, -1, 0 or 1, and not the size of the tilt.
    const auto tiltFor = [] (int side) { return nq::plugins::ui3d::parts::switchTilt ("", side); };

    setNormalised (s.rig.parameter ("amp.bright"), 0.0f);
    EXPECT_NEAR (tiltOf (0), tiltFor (-1), 1e-4f);
    setNormalised (s.rig.parameter ("amp.bright"), 1.0f);
    EXPECT_NEAR (tiltOf (0), tiltFor (1), 1e-4f);
    // Three steps reverse the order of two positions.
    for (const auto& [value, side] : { std::pair { 0.0f, 1 }, { 0.5f, 0 }, { 1.0f, -1 } })
    {
        setNormalised (s.rig.parameter ("amp.channel"), value);
        EXPECT_NEAR (tiltOf (1), tiltFor (side), 1e-4f) << value;
    }
}

TEST (DeviceControls, FootswitchGoesDownOnPressAndTogglesOnReleaseOnly)
{
    PedalScene s ({ control (Kind::footswitch, "amp.bypass", 150, 330, 56) });
    auto& bypass = s.rig.parameter ("amp.bypass");
    const auto rest = s.movingWorld (0);
    int changes = 0;
    s.device.onChange = [&changes] { ++changes; };

    for (const auto& [drag, toggles] : { std::pair { 0, true }, { 6, false } })
    {
        const auto before = bypass.getValue();
        changes = 0;
        s.device.pressControl (0);
        EXPECT_LT (s.movingWorld (0).translationPart().y, rest.translationPart().y) << "pressed into the face";
        EXPECT_EQ (bypass.getValue(), before) << "nothing toggles on press";
        EXPECT_EQ (changes, 1);
        if (drag != 0)
            s.device.dragControl (0, drag, 0, false);
        s.device.releaseControl (0);
        // Exact equality is meant: the switch returns to the same height whether the bypass was
        // toggled or not, so its resting position does not show the state.
        EXPECT_EQ (s.movingWorld (0).translationPart().y, rest.translationPart().y);
        EXPECT_EQ (bypass.getValue() != before, toggles) << drag;
    }
}

TEST (DeviceControls, LedsFollowTheirParameterAndInvertedOnesTheOpposite)
{
    auto led = control (Kind::led, "amp.bright", 40, 40, 16);
    auto inverted = led;
    inverted.inverted = true;
    inverted.x = 80;
    PedalScene s ({ led, inverted });
    const auto glow = [&s] (int index)
    {
        // The length of the emissive colour serves as brightness. Two LEDs on one parameter are
        // compared with each other, so no absolute level is fixed.
        const auto& node = s.device.getScene().nodes[static_cast<size_t> (s.device.getControl (index).glowNode)];
        return ui3d::length (node.material.emissive);
    };
    setNormalised (s.rig.parameter ("amp.bright"), 0.0f);
    EXPECT_GT (glow (1), glow (0));
    setNormalised (s.rig.parameter ("amp.bright"), 1.0f);
    EXPECT_GT (glow (0), glow (1));
}

TEST (DeviceControls, TreadleTiltsSevenDegreesEachWay)
{
    auto treadle = control (Kind::treadle, "amp.gain", 150, 200, 0);
    treadle.bounds = { 40, 40, 220, 300 };
    PedalScene s ({ treadle });
    for (const auto& [value, degrees] : { std::pair { 0.0f, -7.0f }, { 1.0f, 7.0f } })
    {
        // At value 0 the treadle's angle is -7 degrees and the measured tilt is +7, about 0.122
        // radians.
        setNormalised (s.rig.parameter ("amp.gain"), value);
        // Rotation about local X by minus the angle.
        EXPECT_NEAR (s.angleAbout (0, 0), -degrees * degree, 1e-4f) << value;
    }
}

TEST (DeviceControls, UnboundControlsAreDroppedButLedsAndLampsStay)
{
    PedalScene s ({ control (Kind::knob, "", 50, 50, 40), control (Kind::knob, "no.such", 100, 50, 40),
                    control (Kind::toggle, "", 150, 50, 24), control (Kind::led, "", 40, 200, 16),
                    control (Kind::lamp, "no.such", 80, 200, 16), control (Kind::knob, "amp.gain", 150, 150, 60) });
    // Two knobs and a toggle without a usable parameter go, and the rest close up, so the knob
    // listed sixth answers to index 2. Fatal, since the indices below depend on the count.
    ASSERT_EQ (s.device.getNumControls(), 3);
    EXPECT_EQ (s.device.getControl (0).control.kind, Kind::led);
    EXPECT_EQ (s.device.getControl (1).control.kind, Kind::lamp);
    EXPECT_EQ (s.device.getNumBoundControls(), 1);
    EXPECT_EQ (s.device.getControlParameterId (2), "amp.gain");
}

TEST (DeviceControls, RaysPickTheNearerDiscAndTheEarlierOnATie)
{
    // Two knobs on the face; rays straight down through their centres from above.
    PedalScene s ({ control (Kind::knob, "amp.gain", 100, 150, 60), control (Kind::knob, "amp.bass", 200, 150, 60),
                    control (Kind::led, "amp.bright", 150, 300, 16) });
    const auto down = [&s] (int index, float offset = 0.0f)
    {
        const auto c = s.device.getControlCentre (index);
        return ui3d::Ray { { c.x + offset, 1.0f, c.z }, { 0.0f, -1.0f, 0.0f } };
    };
    EXPECT_EQ (s.device.controlAt (down (0)), 0);
    EXPECT_EQ (s.device.controlAt (down (1)), 1);
    EXPECT_EQ (s.device.controlAt (down (2)), -1) << "LEDs are never picked";
    EXPECT_EQ (s.device.controlAt ({ { 0, 1, 0 }, { 1, 0, 0 } }), -1) << "parallel to the face";
    // Moves the origin from y = 1 to y = -1 while still looking down, so the disc lies at a
    // negative distance and must not count.
    EXPECT_EQ (s.device.controlAt ({ down (0).origin - ui3d::Vec3 { 0, 2, 0 }, { 0, -1, 0 } }), -1)
        << "behind the origin";

    // A knob and a taller footswitch on one spot: from above the footswitch's disc is nearer,
    // from below the knob's, whatever their order on the face.
    PedalScene stacked (
        { control (Kind::knob, "amp.gain", 150, 150, 60), control (Kind::footswitch, "amp.bypass", 150, 150, 56) });
    // Checked first because the two rays below can tell nearness from list order only if the discs
    // lie at different heights.
    ASSERT_LT (stacked.device.getControl (0).pickDepth, stacked.device.getControl (1).pickDepth);
    const auto spot = stacked.device.getControlCentre (0);
    EXPECT_EQ (stacked.device.controlAt ({ { spot.x, 1.0f, spot.z }, { 0, -1, 0 } }), 1);
    EXPECT_EQ (stacked.device.controlAt ({ { spot.x, -1.0f, spot.z }, { 0, 1, 0 } }), 0);

    // Two discs at the same place: the earlier in face order wins.
    PedalScene twin (
        { control (Kind::knob, "amp.gain", 150, 150, 60), control (Kind::knob, "amp.bass", 150, 150, 60) });
    // Same kind, size and place give equal distances, so only the order in the list can decide.
    const auto c = twin.device.getControlCentre (0);
    EXPECT_EQ (twin.device.controlAt ({ { c.x, 1.0f, c.z }, { 0, -1, 0 } }), 0);
}

TEST (DeviceControls, AutomationMovesThePartAndCallsOnChangeOnce)
{
    PedalScene s ({ control (Kind::knob, "amp.gain", 150, 150, 60) });
    int changes = 0;
    s.device.onChange = [&changes] { ++changes; };
    const auto before = s.movingWorld (0);
    // No gesture is opened here, as opposed to the fixture's setter. The single expected call
    // shows that one change is not announced twice.
    s.rig.parameter ("amp.gain").setValueNotifyingHost (0.9f);
    EXPECT_EQ (changes, 1);
    EXPECT_NE (std::memcmp (before.m, s.movingWorld (0).m, sizeof before.m), 0);
    EXPECT_EQ (s.device.controlName (0), s.rig.parameter ("amp.gain").getName (64));
    EXPECT_EQ (s.device.controlValueText (0), s.rig.parameter ("amp.gain").getCurrentValueAsText());
}

TEST (DeviceControls, FootswitchTooltipNamesTheBypass)
{
    PedalScene s ({ control (Kind::footswitch, "amp.bypass", 150, 330, 56) });
    // The expected text goes through the same translation call, so the check holds in any
    // language. Knobs take the parameter's name instead.
    EXPECT_EQ (s.device.controlName (0), juce::translate ("On/off (bypass)"));
}
} // namespace
