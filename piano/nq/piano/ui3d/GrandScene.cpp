/*
 * Builds the scene for one piano state and then moves it from the engine's activity. `build`
 * derives the shared layout first (case extents, keyboard span, the place of each key and string),
 * then runs the part builders, which append nodes and record their indices, and finally calls
 * `applyMotion`. From then on `setMotion` stores new values and `applyMotion` rewrites matrices,
 * glow and visibility through those indices, adding no nodes. The helpers at the top map board
 * coordinates to the scene, so that one motion routine serves both the upright and the grand.
 */
#include "nq/piano/board/BoardFile.h"
#include "nq/piano/ui3d/GrandSceneParts.h"

#include <algorithm>
#include <cmath>

namespace nq::piano::ui3d
{
using namespace parts;

namespace
{
constexpr int firstNote = 21;

// Bits 1, 3, 6, 8 and 10 of the mask are the black notes of an octave counted from C. Note 22
// gives 22 % 12 = 10, so it is black; note 21 gives 9 and is white.
bool isBlack (int note) noexcept { return ((0x54A >> (note % 12)) & 1) != 0; }

Vec3 colour (std::uint32_t rgb, float scale) noexcept { return linearFromSrgb (rgb) * scale; }
} // namespace

GrandScene::GrandScene() = default;

// Centres the case on x = 0. Board y runs down the standing plane of an upright and away from the
// player, towards -z, in a grand.
Vec3 GrandScene::at (float x, float y, float z) const noexcept
{
    if (upright)
        return { x - caseCentreX, planeTop - y, planeFront + z };
    return { x - caseCentreX, planeHeight + z, -y };
}

Vec3 GrandScene::normalDirection() const noexcept
{
    return upright ? Vec3 { 0.0f, 0.0f, 1.0f } : Vec3 { 0.0f, 1.0f, 0.0f };
}

Vec3 GrandScene::alongDirection() const noexcept
{
    return upright ? Vec3 { 0.0f, -1.0f, 0.0f } : Vec3 { 0.0f, 0.0f, -1.0f };
}

// Radians, reached in full at openness 1. `hitTest` uses the same angle, so picking follows the
// drawn lid.
float GrandScene::lidAngle (float openness) const noexcept { return (upright ? 1.2f : 0.66f) * openness; }

Mat4 GrandScene::planeOrientation() const noexcept
{
    // A pure rotation without mirroring, so the triangle winding of the turned meshes stays valid.
    return upright ? fromColumns ({ 1.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 1.0f }, { 0.0f, -1.0f, 0.0f }, {})
                   : Mat4::identity();
}

// Nodes are only appended, so a returned index holds until the next `build` clears the scene.
int GrandScene::add (std::shared_ptr<const MeshData> mesh, const Material& material, const Mat4& matrix, bool visible)
{
    plugins::ui3d::Node node;
    node.mesh = std::move (mesh);
    node.material = material;
    node.world = matrix;
    node.visible = visible;
    scene.nodes.push_back (std::move (node));
    return (int)scene.nodes.size() - 1;
}

void GrandScene::build (const GrandState& newState)
{
    state = newState;
    scene = Scene {};
    board = &boardData (state.model);
    upright = board->upright;
    meshPrefix = "grand3d/" + std::to_string ((int)state.model) + "/";

    const auto& outline = board->outline;
    // An empty outline leaves all extents at 0. The depth also starts from 0, so points with
    // negative y do not count towards it.
    caseMinX = caseMaxX = outline.empty() ? 0.0f : outline.front().x;
    caseDepth = 0.0f;
    for (const auto& p : outline)
    {
        caseMinX = std::min (caseMinX, p.x);
        caseMaxX = std::max (caseMaxX, p.x);
        caseDepth = std::max (caseDepth, p.y);
    }
    caseCentreX = 0.5f * (caseMinX + caseMaxX);

    keyBackZ = upright ? 0.051f : 0.176f;
    whiteKeyLength = 0.15f;
    shadowCentre = upright ? Vec3 { 0.0f, 0.65f, 0.0f } : Vec3 { 0.0f, 0.8f, -0.4f * caseDepth };

    const auto& starts = board->keyStart;
    // From the first to the last string start there are 87 steps, but the keyboard is 88 steps
    // wide. With starts 1.218 m apart the span is 1.232 m, and the left edge lies half a step, 7
    // mm, before the first start.
    const float span = (starts[87].x - starts[0].x) * 88.0f / 87.0f;
    const float pitch = span / 52.0f;
    keyboardLeft = starts[0].x - span / 176.0f - caseCentreX;
    keyboardRight = keyboardLeft + span;

    // The case builders set the plane values too; the string lines need them first.
    planeHeight = 0.8f;
    planeTop = 1.08f;
    planeFront = -0.16f;

    const auto& design = scaleDesign (state.model);
    int whites = 0;
    for (int k = 0; k < 88; ++k)
    {
        const int note = firstNote + k;
        const auto nd = computeNote (design, note, 440.0);
        auto& key = keys[(std::size_t)k];
        key.black = isBlack (note);
        key.strings = std::clamp ((int)nd.strings, 1, 3);
        key.strikePosition = (float)nd.strikePosition;
        key.damperPosition = (float)nd.damperPosition;
        key.hasDamper = nd.hasDamper;
        // `bridgeLastKey` holds note numbers, not key indices, hence the comparison with `note`.
        key.bassBridge = !board->bridgeLastKey.empty() && board->bridgeLastKey.front() >= note;
        key.stringStart = at (starts[(std::size_t)k], 0.045f);
        key.stringEnd = at (board->keyPosition[(std::size_t)k], 0.045f);
        if (key.black)
        {
            // A black key is centred on the border between the white keys counted so far and the
            // next one, and does not advance the count. The first three keys thus lie at 0.5, 1.0
            // and 1.5 pitches from the left edge.
            key.keyX = keyboardLeft + (float)whites * pitch;
            key.keyWidth = 0.46f * pitch;
        }
        else
        {
            key.keyX = keyboardLeft + ((float)whites + 0.5f) * pitch;
            key.keyWidth = pitch;
            ++whites;
        }
        // Old indices mean nothing in the new scene. `applyMotion` checks just the damper index
        // for -1, so the builders must set the key, string and hammer nodes of all 88 keys.
        key.keyNode = key.stringNode = key.hammerNode = key.damperNode = -1;
    }

    buildRoom();
    if (upright)
        buildUprightBody();
    else
        buildGrandBody();
    buildInside();
    buildKeyboard();
    buildMicrophone();

    scene.environmentStrength = 1.15f;
    scene.background = { 0.012f, 0.012f, 0.014f };
    scene.occlusionRadius = 0.05f;
    scene.shadowCentre = shadowCentre;
    // The radius grows with the case: a depth of 1.4 m gives 2.25 m, while shallow cases keep 1.7
    // m.
    scene.shadowRadius = std::max (1.7f, 1.2f + 0.75f * caseDepth);

    // Motion that arrived before the first build was only stored; it takes effect with the call
    // below.
    built = true;
    applyMotion();
}

bool GrandScene::setMotion (const GrandMotion& next)
{
    // Read before `motion` is overwritten, as the return value compares the two. Before the first
    // build the answer is false even if the openness changed.
    const float before = motion.lid;
    motion = next;
    if (!built)
        return false;
    applyMotion();
    return !(before == next.lid);
}

Mat4 GrandScene::between (Vec3 a, Vec3 b, float r1, float r2, Vec3 side) noexcept
{
    const Vec3 axis = b - a;
    const float len = plugins::ui3d::length (axis);
    // The columns below stretch the rod's unit length along `axis`, so points that coincide give a
    // rod of no length; the up vector merely avoids a division by zero.
    const Vec3 u = len > 1e-12f ? axis / len : Vec3 { 0.0f, 1.0f, 0.0f };
    // Removes the part of `side` that runs along the rod, so that the cross-section stays
    // perpendicular to it. If `side` is nearly parallel to the rod, nothing usable remains and
    // another perpendicular is taken: an upright rod gets (1, 0, 0).
    Vec3 x = side - u * plugins::ui3d::dot (side, u);
    if (plugins::ui3d::length (x) < 1e-4f)
        x = Vec3 { u.y, -u.x, 0.0f };
    x = plugins::ui3d::normalise (x);
    return fromColumns (x * r1, axis, plugins::ui3d::cross (x, u) * r2, a);
}

void GrandScene::applyMotion()
{
    auto& nodes = scene.nodes;
    // With the lid practically closed, the string bands, hammers and glow discs are hidden,
    // whatever their levels.
    const bool lit = motion.lid > 0.02f;
    const Vec3 normal = normalDirection();
    const Mat4 orient = planeOrientation();

    for (std::size_t k = 0; k < keys.size(); ++k)
    {
        const auto& key = keys[k];
        auto& keyNode = nodes[(std::size_t)key.keyNode];
        const float down = motion.keyDown[k];
        // Any energy above 0 presses the key fully; the amount affects only the glow. An angle of
        // 0.058 lowers the front of a 0.15 m white key by about 9 mm.
        const float tilt = down > 0.0f ? (key.black ? 0.075f : 0.058f) : 0.0f;
        keyNode.world = Mat4::translation (key.keyX, keyTop, keyBackZ) * Mat4::rotationX (tilt);
        keyNode.material.emissive =
            down > 0.0f ? colour (0xFFB84D, (0.4f + 0.6f * down) * (key.black ? 0.5f : 0.22f)) : Vec3 {};

        auto& band = nodes[(std::size_t)key.stringNode];
        const float s = motion.stringLevel[k], r = motion.resonance[k];
        // One band shows both kinds of energy and the stronger one picks the colour; a tie goes to
        // the struck string. The square keeps low levels dim: a string level of 0.5 gives a
        // brightness of 1.0, a full one 2.95.
        if (r > s)
        {
            band.visible = r > 0.03f && lit;
            band.material.emissive = colour (0x7FB4FF, 0.12f + 0.9f * r * r);
        }
        else
        {
            band.visible = s > 0.03f && lit;
            band.material.emissive = colour (0xFFE3A6, 0.35f + 2.6f * s * s);
        }

        auto& hammer = nodes[(std::size_t)key.hammerNode];
        const float strike = motion.strike[k];
        if (strike > 0.0f && lit)
        {
            hammer.visible = true;
            const Vec3 p = key.stringStart + (key.stringEnd - key.stringStart) * key.strikePosition;
            // The hammer is nearest the strings at strike 1 and draws back as the value falls:
            // from 12 to 40 mm in front of them in an upright, from 11 to 33 mm below them in a
            // grand.
            const float d = upright ? 0.04f - 0.028f * strike : 0.022f * strike - 0.033f;
            hammer.world = Mat4::translation (p + normal * d) * orient;
            hammer.material.emissive = Vec3 { 1.0f, 0.95f, 0.85f } * (strike * 0.6f);
        }
        else
            hammer.visible = false;

        if (key.damperNode >= 0)
        {
            const Vec3 p = key.stringStart + (key.stringEnd - key.stringStart) * std::min (key.damperPosition, 0.3f);
            const float lift = 0.0095f + 0.014f * motion.damperLift[k];
            nodes[(std::size_t)key.damperNode].world = Mat4::translation (p + normal * lift) * orient;
        }
    }

    for (int g = 0; g < 14; ++g)
    {
        float level = 0.0f;
        // The integer bounds split the 88 keys into 14 adjoining groups of six or seven: the first
        // covers indices 0 to 5, the last 81 to 87. The loudest key of a group sets its disc.
        for (int k = 88 * g / 14; k < 88 * (g + 1) / 14; ++k)
            level = std::max (level, motion.boardLevel[(std::size_t)k]);
        auto& disc = nodes[(std::size_t)discNodes[(std::size_t)g]];
        const float size = 0.05f + 0.1f * level;
        disc.world =
            Mat4::translation (discCentres[(std::size_t)g]) * orient * Mat4::scaling (Vec3 { size, 1.0f, size });
        disc.visible = level > 0.04f && lit;
        disc.material.emissive = colour (0xFF8F45, 1.1f * level);
        disc.material.opacity = std::min (0.45f * level, 0.34f);
    }

    if (boardGlowNode >= 0)
        nodes[(std::size_t)boardGlowNode].material.emissive = colour (0xFFE2A0, 0.45f * motion.boardGlow);

    const float pedals[] { motion.unaCorda ? 1.0f : 0.0f, motion.sostenuto ? 1.0f : 0.0f, motion.sustain };
    for (std::size_t i = 0; i < 3; ++i)
    {
        // A pedal without a node keeps its index at -1 and is skipped.
        if (pedalNodes[i] < 0)
            continue;
        auto& pedal = nodes[(std::size_t)pedalNodes[i]];
        pedal.world = Mat4::translation (pedalPivots[i]) * Mat4::rotationX (0.02f + 0.13f * pedals[i]);
        pedal.material.emissive = colour (0xFFE2A0, 0.25f * pedals[i]);
    }

    const float a = lidAngle (motion.lid);
    if (upright)
    {
        // Shifting the hinge to the origin, turning and shifting back rotates the lid about its
        // hinge line. The negative angle raises the front edge.
        nodes[(std::size_t)lidNode].world =
            Mat4::translation (lidHinge) * Mat4::rotationX (-a) * Mat4::translation (-lidHinge);
        // Rounded to a millionth, so that openness values like 0.75 land on the thresholds they name.
        const float f = std::round ((motion.lid - 0.55f) / 0.4f * 1.0e6f) / 1.0e6f;
        // The front panels fade while the openness goes from 0.55 to 0.95. At 0.75, `f` is 0.5:
        // the opacity is half and the shadow is already off, since that test is strict.
        for (const int index : frontPanelNodes)
        {
            if (index < 0)
                continue;
            auto& panel = nodes[(std::size_t)index];
            if (f < 0.0f)
            {
                panel.visible = true;
                panel.material.castsShadow = true;
                panel.material.opacity = 1.0f;
            }
            else if (f > 1.0f)
            {
                panel.visible = false;
                panel.material.castsShadow = false;
                panel.material.opacity = 0.0f;
            }
            else
            {
                panel.material.opacity = 1.0f - f;
                panel.visible = f < 0.98f;
                panel.material.castsShadow = f < 0.5f;
            }
        }
        return;
    }

    const Mat4 boardPlacement = Mat4::translation (-caseCentreX, planeHeight, 0.0f);
    // Lid and flap meshes are in board coordinates, so `boardPlacement` acts on them first and the
    // turn about the hinge last.
    const Mat4 turn = Mat4::translation (lidHinge) * Mat4::rotationZ (a) * Mat4::translation (-lidHinge);
    nodes[(std::size_t)lidNode].world = turn * boardPlacement;
    const Vec3 fold = at (caseCentreX, flapLine, 0.19f);
    // The flap is folded right over by openness 0.3, and stands at a right angle at 0.15. The fold
    // is applied before `turn`, so the flap also rides on the rising lid.
    const float phi = juce::MathConstants<float>::pi * std::clamp (motion.lid / 0.3f, 0.0f, 1.0f);
    nodes[(std::size_t)flapNode].world =
        turn * Mat4::translation (fold) * Mat4::rotationX (-phi) * Mat4::translation (-fold) * boardPlacement;
    auto& prop = nodes[(std::size_t)propNode];
    prop.visible = a > 0.04f;
    // The end of the prop follows the point of the lid at `propReach` from the hinge, so it stays
    // in contact at every angle.
    const Vec3 top { lidHinge.x + propReach * std::cos (a), lidHinge.y + propReach * std::sin (a), propFoot.z };
    prop.world = between (propFoot, top, 0.011f, 0.011f, { 1.0f, 0.0f, 0.0f });
}
} // namespace nq::piano::ui3d
