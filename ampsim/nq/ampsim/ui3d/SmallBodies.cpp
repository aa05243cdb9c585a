/*
 * Builds the two devices that lie flat, a pedal and a 2U rack unit, as a body, a face decal and
 * controls. Each build checks the artwork size first, then runs beginBuild, sets the measurements
 * and the face transform, adds the body nodes and the decal, and ends with finishBuild. The rack
 * takes a pedal's face description and lays its controls out afresh in one row. The measurements
 * set here also drive the camera framing.
 */
#include "nq/ampsim/ui3d/DeviceScene.h"
#include "nq/ampsim/ui3d/SceneNodes.h"
#include "nq/ampsim/ui3d/StyleColour.h"

#include "nq/plugins/ui3d/Materials.h"
#include "nq/plugins/ui3d/MeshCache.h"
#include "nq/plugins/ui3d/MeshGenerators.h"
#include "nq/plugins/ui3d/Parts.h"
#include "nq/plugins/ui3d/Textures.h"

namespace nq::ampsim::ui3d
{
namespace
{
using plugins::ui3d::Mat4;
using plugins::ui3d::Vec3;
namespace mesh = plugins::ui3d::mesh;
namespace materials = plugins::ui3d::materials;
namespace parts = plugins::ui3d::parts;

constexpr float rackFaceScale = 0.0004021667f; // 0.4826 m over 1200 units
constexpr float pedalFaceScale = 0.00035f;

/** The pedal face's controls re-laid onto a 2U rack panel. */
std::vector<plugins::ui::FaceControl> rackControls (const std::vector<plugins::ui::FaceControl>& source)
{
    // Converts pedal face units to rack face units at equal physical size, about 0.87: a 50 unit
    // knob is 17.5 mm wide on the pedal and becomes 43.5 units on the rack.
    constexpr float k = pedalFaceScale / rackFaceScale;
    std::vector<plugins::ui::FaceControl> row, rest;
    for (auto control : source)
    {
        switch (control.kind)
        {
            case FaceControlKind::treadle:
                // A treadle has no place on a rack panel, so it becomes a knob. The fallthrough
                // then scales its 72 units to about 62.7 and puts it in the row.
                control.kind = FaceControlKind::knob;
                control.size = 72.0f;
                [[fallthrough]];
            case FaceControlKind::knob:
            case FaceControlKind::toggle:
            case FaceControlKind::selector:
                control.size = juce::jlimit (30.0f, 76.0f, control.size * k);
                row.push_back (control);
                break;
            case FaceControlKind::footswitch:
                control.x = 1118.0f;
                control.y = 118.0f;
                control.size = 46.0f;
                rest.push_back (control);
                break;
            case FaceControlKind::led:
            case FaceControlKind::lamp:
                control.x = 1118.0f;
                control.y = 58.0f;
                control.size = std::min (control.size, 22.0f);
                rest.push_back (control);
                break;
        }
    }
    // Shares x from 370 to 1040 equally, each control centred in its slot: five controls get 134
    // units each, at 437, 571, 705, 839 and 973. The empty case avoids a division by zero.
    const float spacing = row.empty() ? 0.0f : 670.0f / static_cast<float> (row.size());
    for (size_t i = 0; i < row.size(); ++i)
    {
        row[i].x = 370.0f + (static_cast<float> (i) + 0.5f) * spacing;
        row[i].y = 96.0f;
        // Keeps neighbouring knobs apart. The cap falls below the 76 unit limit from seven
        // controls on (95.7 spacing gives 68.9), and being applied after the clamp it may go under
        // 30 in a very full row.
        if (row[i].kind == FaceControlKind::knob)
            row[i].size = std::min (row[i].size, 0.72f * spacing);
    }
    // Row controls come first, so a control's index here can differ from its index in the source
    // description.
    row.insert (row.end(), rest.begin(), rest.end());
    return row;
}
} // namespace

juce::Colour DeviceScene::bodyColour (const juce::var& style) const
{
    auto colour = styleColour (style, "colour", juce::Colour (0xff3a3d42));
    // The tint's alpha is the mixing amount, not a transparency: alpha 0.5 gives a colour halfway
    // between style and tint. The tint is made opaque first so the body stays opaque.
    if (!face.tint.isTransparent())
        colour = colour.interpolatedWith (face.tint.withAlpha (1.0f), face.tint.getFloatAlpha());
    return colour;
}

bool DeviceScene::buildPedal (const FaceDescription& description)
{
    // Checked before beginBuild, so a refusal leaves the previous device untouched.
    const auto logical = assets.logicalSize (description.assetId);
    if (logical.x <= 0 || logical.y <= 0)
        return false;

    beginBuild (description);
    flat = true;
    rack = false;
    faceScale = pedalFaceScale;
    faceWidth = static_cast<float> (logical.x);
    faceHeight = static_cast<float> (logical.y);
    enclosureHeight = 0.034f;
    accent = juce::Colour (0x00000000);
    look = {};
    const auto style = styleOf (face.assetId);
    face.labelColour = styleColour (style, "label", face.labelColour);

    const float wm = faceWidth * faceScale, hm = faceHeight * faceScale;
    // The body is 6 face units, 2.1 mm, smaller than the printed face on each side.
    const float bw = wm - 12.0f * faceScale, bd = hm - 12.0f * faceScale;
    bodySize = { bw, 0.034f, bd };
    bodyCentre = { 0.0f, 0.017f, 0.0f };
    panelCentre = { 0.0f, 0.034f, 0.0f };
    panelHeight = bd;
    scene.occlusionRadius = 0.007f;

    // The rotation applies first and lays the face down: its up direction becomes -z and its
    // outward direction +y. The translation then puts its lower left corner at the near left of
    // the top plane, centring the face on the origin.
    faceTransform = Mat4::translation (-wm / 2.0f, 0.034f, hm / 2.0f) * Mat4::rotationX (-halfPi);
    const bool compact = style.isObject() && style["form"].toString() == "compact";
    const float radius = (compact ? 24.0f : 10.0f) * faceScale * 0.6f;
    const auto colour = plugins::ui3d::linearFromSrgb (bodyColour (style).getARGB() & 0xffffffu);
    auto paint = materials::paint (colour, 0.38f);
    paint.metallic = 0.25f;
    appendNode (scene, ownMesh (mesh::roundedBox (bw, 0.034f, bd, radius, 5)), paint, Mat4::translation (bodyCentre));
    for (const float side : { -1.0f, 1.0f })
        plugins::ui3d::addPart (scene, parts::jack(),
                                Mat4::translation (side * bw / 2.0f, 0.017f, -0.18f * bd) *
                                    Mat4::rotationY (side * halfPi));

    addDecal (wm, hm, 0.36f);
    finishBuild (0.7f * plugins::ui3d::length (bodySize));
    return true;
}

bool DeviceScene::buildRack (const FaceDescription& description)
{
    if (assets.logicalSize (description.assetId).x <= 0)
        return false;

    // Works on a copy, because the new title area and controls must be in place before beginBuild
    // receives the face.
    auto rackFace = description;
    rackFace.titleArea = { 70.0f, 62.0f, 260.0f, 96.0f };
    rackFace.controls = rackControls (description.controls);
    beginBuild (rackFace);
    flat = true;
    rack = true;
    faceScale = rackFaceScale;
    faceWidth = 1200.0f;
    // At the rack scale this is 0.0889 m, the height of two rack units; half of it is the 0.04445
    // in the face transform.
    faceHeight = 221.05263f;
    enclosureHeight = 0.034f;
    accent = juce::Colour (0x00000000);
    look = {};
    const auto style = styleOf (face.assetId);
    face.labelColour = styleColour (style, "label", face.labelColour);
    bodySize = { 0.4826f, 0.034f, 0.0869f };
    bodyCentre = { 0.0f, 0.017f, 0.0f };
    panelCentre = { 0.0f, 0.034f, 0.0f };
    panelHeight = 0.0869f;
    scene.occlusionRadius = 0.007f;

    faceTransform = Mat4::translation (-0.2413f, 0.034f, 0.04445f) * Mat4::rotationX (-halfPi);
    // The chassis fills heights 0 to 0.030 and the faceplate 0.030 to 0.034, so they meet and the
    // plate's top lies on the face plane. The chassis is 22.5 mm narrower at each end, which
    // leaves the plate's ends free for the screws.
    appendNode (scene, ownMesh (mesh::box (0.4376f, 0.030f, 0.0809f)),
                materials::metal ({ 0.02f, 0.02f, 0.022f }, 0.5f), Mat4::translation (0.0f, 0.015f, 0.0f));
    auto faceplate = materials::metal (plugins::ui3d::linearFromSrgb (bodyColour (style).getARGB() & 0xffffffu), 0.34f);
    faceplate.surface = plugins::ui3d::Surface::powder;
    faceplate.bump = 0.25f;
    appendNode (scene, ownMesh (mesh::roundedBox (0.4826f, 0.004f, 0.0869f, 0.0015f, 3)), faceplate,
                Mat4::translation (0.0f, 0.032f, 0.0f));
    const auto screw =
        plugins::ui3d::cachedMesh ("rack-screw", [] { return mesh::cylinder (0.0042f, 0.0f, 0.0018f, 14, 0.0006f); });
    for (const float x : { -0.2303f, 0.2303f })
        for (const float z : { -0.03095f, 0.03095f })
            appendNode (scene, screw, materials::metal ({ 0.55f, 0.56f, 0.58f }, 0.3f),
                        Mat4::translation (x, 0.034f, z));

    addDecal (0.4826f, 0.0889f, 0.36f);
    finishBuild (0.7f * plugins::ui3d::length (bodySize));
    return true;
}
} // namespace nq::ampsim::ui3d
