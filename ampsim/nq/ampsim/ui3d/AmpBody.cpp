/*
 * Builds the scene of an amplifier from its cabinet, rear fittings, control panel, front covering,
 * feet, corners and handle. `buildAmp` combines the face's style with the model's `AmpLook`, takes
 * the main heights from `heightsFor` and appends one node after another. Along the way it fills
 * members such as `bodySize`, `panelCentre` and `faceTransform`. `beginBuild` has to come first
 * and `finishBuild` last. Sizes are in metres, with y up from the floor and the front towards
 * positive z.
 */
#include "nq/ampsim/amp/AmpModel.h"
#include "nq/ampsim/ui3d/DeviceScene.h"
#include "nq/ampsim/ui3d/SceneNodes.h"
#include "nq/ampsim/ui3d/StyleColour.h"

#include "nq/plugins/ui3d/Materials.h"
#include "nq/plugins/ui3d/MeshCache.h"
#include "nq/plugins/ui3d/MeshGenerators.h"
#include "nq/plugins/ui3d/Parts.h"
#include "nq/plugins/ui3d/Textures.h"

#include <cmath>

namespace nq::ampsim::ui3d
{
namespace
{
using plugins::ui3d::Mat4;
using plugins::ui3d::Material;
using plugins::ui3d::Surface;
using plugins::ui3d::Vec3;
using plugins::ui3d::cachedMesh;
namespace mesh = plugins::ui3d::mesh;
namespace materials = plugins::ui3d::materials;
namespace parts = plugins::ui3d::parts;

// Takes the material by value and returns the altered copy, so calls can be nested around a fresh
// base material.
Material withSurface (Material m, Surface surface, float scale, float bump)
{
    m.surface = surface;
    m.surfaceScale = scale;
    m.bump = bump;
    return m;
}

// An unknown or empty `kind` ends in plain paint, which is also what `buildAmp` gets when the face
// has no style.
Material panelMaterial (const juce::String& kind, Vec3 colour)
{
    if (kind == "brushed")
        return withSurface (materials::metal (colour, 0.36f), Surface::brushed, 1.0f, 1.0f);
    if (kind == "metal")
        return withSurface (materials::metal (colour, 0.22f), Surface::brushed, 1.0f, 0.3f);
    if (kind == "diamond")
        return materials::metal (colour, 0.28f);
    if (kind == "plexi")
    {
        auto m = materials::plastic (colour, 0.12f);
        m.metallic = 0.6f;
        return m;
    }
    if (kind == "wood")
        return withSurface (materials::plastic (colour, 0.45f), Surface::woodFloor, 0.25f, 1.0f);
    return materials::paint (colour, 0.45f);
}

/** The amp's heights by layout, in metres from the floor. */
struct AmpHeights
{
    // `top` and `centre` include 0.012 of ground clearance, while `cabinetHeight` is the box
    // alone.
    float cabinetHeight, depth, top, centre, openingTop, panelBottom;
};

// A head has fixed sizes and ignores `look.height`. For a combo the panel's top edge meets the top
// of the opening: a height of 0.52 puts `panelBottom` at 0.363, and 0.363 + 0.147 = 0.510 is
// `openingTop`.
AmpHeights heightsFor (const AmpLook& look)
{
    if (look.layout == AmpLook::head)
        return { 0.305f, 0.225f, 0.317f, 0.1645f, 0.295f, 0.034f };
    const float h = look.height > 0.0f ? look.height : 0.52f;
    return { h, 0.255f, h + 0.012f, h / 2.0f + 0.012f, h - 0.010f, h - 0.157f };
}
} // namespace

void DeviceScene::buildAmp (const AmpModel& model, const FaceDescription& description)
{
    beginBuild (description);
    // 1200 face units span the 0.7 m panel width: 0.7 / 1200 = 0.000583333. The 300 units of
    // height then make 0.175 m.
    faceScale = 0.000583333f;
    faceWidth = 1200.0f;
    faceHeight = 300.0f;
    flat = rack = false;
    enclosureHeight = 0.0f;

    const auto style = styleOf (face.assetId);
    // The object test guards the look-up for a face without a style, which then counts as no
    // combo.
    const bool combo = style.isObject() && style["form"].toString() == "combo";
    look = AmpLook::forModel (model.id, combo);
    accent = styleColour (style, "accent", juce::Colour (0xffe8e8ea));
    const auto size = heightsFor (look);
    const float W = 0.744f, H = size.cabinetHeight, D = size.depth, cy = size.centre;
    bodySize = { W, H, D };
    bodyCentre = { 0.0f, cy, 0.0f };
    panelHeight = 0.147f;

    const auto coveringColour = linearColour (styleColour (style, "colour", juce::Colour (0xff1b1b1b)));
    const auto covering = style.isObject() && style["pattern"].toString() == "tweed"
                              ? materials::tweed (coveringColour)
                              : materials::tolex (coveringColour);

    // Cabinet with its front and back openings.
    const mesh::Opening front { -0.35f, 0.35f, 0.034f - cy, size.openingTop - cy, 0.016f };
    const mesh::Opening back { -0.35f, 0.35f, 0.034f - cy, size.openingTop - cy, 0.014f };
    appendNode (scene, ownMesh (mesh::cabinet (W, H, D, 0.012f, &front, &back, 5)), covering,
                Mat4::translation (bodyCentre));

    // Rear: panel, chassis strip, jacks, mains inlet, fuse and screws.
    const float zb = 0.012f - D / 2.0f;
    const float o = size.openingTop - 0.034f;
    // The chassis strip takes 45 percent of the opening, at most 0.075. A head's opening of 0.261
    // would give 0.117, so the limit applies, and the rear panel fills the remaining 0.186 above.
    const float v = std::min (0.45f * o, 0.075f);
    const float strip = 0.034f + v / 2.0f;
    appendNode (scene, ownMesh (mesh::roundedBox (0.7f, o - v, 0.003f, 0.0f, 4)),
                withSurface (materials::metal ({ 0.05f, 0.05f, 0.055f }, 0.5f), Surface::cloth, 0.5f, 1.6f),
                Mat4::translation (0.0f, 0.034f + v + (o - v) / 2.0f, zb));
    appendNode (scene, ownMesh (mesh::roundedBox (0.7f, v, 0.004f, 0.0f, 4)),
                withSurface (materials::metal ({ 0.42f, 0.44f, 0.46f }, 0.4f), Surface::brushed, 1.0f, 0.4f),
                Mat4::translation (0.0f, strip, zb - 0.001f));
    // Turns jacks and screws to face the rear. It stands on the right of the product, so a part
    // turns about its own origin before it is moved into place.
    const auto backwards = Mat4::rotationY (pi);
    for (const float x : { 0.22f, 0.17f, 0.12f })
        plugins::ui3d::addPart (scene, parts::jack(), Mat4::translation (x, strip, zb - 0.003f) * backwards);
    const auto darkPlastic = materials::plastic ({ 0.012f, 0.012f, 0.012f }, 0.4f);
    appendNode (scene,
                cachedMesh ("amp-mains-inlet", [] { return mesh::roundedBox (0.03f, 0.024f, 0.006f, 0.002f, 3); }),
                darkPlastic, Mat4::translation (-0.24f, strip, zb - 0.004f));
    auto fusePlastic = darkPlastic;
    fusePlastic.roughness = 0.35f;
    appendNode (scene,
                cachedMesh ("amp-fuse",
                            []
                            {
                                auto m = mesh::cylinder (0.0075f, 0.0f, 0.008f, 20, 0.001f);
                                // The cylinder stands upright, as the feet use it; the quarter
                                // turn lays its axis along z so that the fuse points out of the
                                // strip.
                                m.transform (Mat4::rotationX (-pi / 2.0f));
                                return m;
                            }),
                fusePlastic, Mat4::translation (-0.19f, strip, zb - 0.003f));
    for (const float x : { -0.338f, 0.338f })
        plugins::ui3d::addPart (scene, parts::screw (0.003f), Mat4::translation (x, strip, zb - 0.002f) * backwards);

    // Panel and face.
    const auto panel = panelMaterial (style.isObject() ? style["material"].toString() : juce::String(),
                                      linearColour (styleColour (style, "panel", juce::Colour (0xff8e9296))));
    const bool piped = !look.piping.isTransparent();
    // One mesh serves every strip of piping. It stays null without piping, so nodes must be added
    // through `addPiping`, which checks `piped`.
    const auto pipingMesh =
        piped ? ownMesh (mesh::tube ({ { -0.35f, 0.0f, 0.0f }, { 0.35f, 0.0f, 0.0f } }, 0.0013f, 8)) : nullptr;
    const auto pipingMaterial = materials::metal (linearColour (look.piping), 0.35f);
    const auto addPiping = [&] (float y, float z)
    {
        if (piped)
            appendNode (scene, pipingMesh, pipingMaterial, Mat4::translation (0.0f, y, z));
    };

    // The front covering starts with the whole opening. A front panel then takes its share: a head
    // keeps the area above the panel, a combo the area below, and a top panel leaves it all.
    float frontBottom = 0.034f, frontTop = size.openingTop;
    if (look.layout != AmpLook::comboTop)
    {
        const float bottom = size.panelBottom;
        panelCentre = { 0.0f, bottom + 0.0735f, D / 2.0f - 0.012f };
        appendNode (scene, ownMesh (mesh::roundedBox (0.7f, 0.147f, 0.003f, 0.0f, 4)), panel,
                    Mat4::translation (panelCentre));
        // The face is 0.175 high and the panel 0.147, so it starts 0.014 lower to share the
        // panel's centre. Its z is the panel's centre plus half the 0.003 thickness, exactly the
        // front surface.
        faceTransform = Mat4::translation (-0.35f, bottom - 0.014f, D / 2.0f - 0.0105f);
        // The 0.014 strip closes the gap between panel and front covering. On a head it spans
        // 0.181 to 0.195, from the panel's top edge to `frontBottom`; on a combo it hangs directly
        // below the panel.
        const float seamY = look.layout == AmpLook::head ? 0.188f : bottom - 0.007f;
        appendNode (scene, ownMesh (mesh::roundedBox (0.7f, 0.014f, 0.012f, 0.003f, 3)), covering,
                    Mat4::translation (0.0f, seamY, D / 2.0f - 0.0068f));
        addPiping (bottom + 0.147f - 0.0008f, D / 2.0f - 0.012f + 0.0026f);
        addPiping (bottom + 0.0008f, D / 2.0f - 0.012f + 0.0026f);
        if (look.layout == AmpLook::head)
            frontBottom = 0.195f;
        else
            frontTop = bottom - 0.014f;
    }
    else
    {
        // The quarter turn about x lays the panel flat, facing up. Lifting its centre by 0.0015
        // rests the 0.003 thick plate on the cabinet top.
        panelCentre = { 0.0f, size.top + 0.0015f, -0.01f };
        appendNode (scene, ownMesh (mesh::roundedBox (0.7f, 0.147f, 0.003f, 0.0008f, 2)), panel,
                    Mat4::translation (panelCentre) * Mat4::rotationX (-pi / 2.0f));
        // The face lies on the panel's upper surface. Its origin is the front edge: -0.01 plus
        // half of 0.175 gives 0.0775.
        faceTransform = Mat4::translation (-0.35f, size.top + 0.003f, 0.0775f) * Mat4::rotationX (-pi / 2.0f);
    }

    // The front area below or above the panel.
    const float frontHeight = frontTop - frontBottom;
    // Skips a front too thin to show. With a front panel, a combo's front is its height minus
    // 0.205, so one of 0.21 or less gets none.
    if (frontHeight > 0.005f)
    {
        const auto c = look.frontColour.isTransparent() ? coveringColour : linearColour (look.frontColour);
        // "tolex" and unknown names keep the cabinet's covering, and `frontColour` then has no
        // effect.
        Material frontMaterial = covering;
        if (look.front == "cloth" || look.front == "basketweave")
        {
            frontMaterial = withSurface (materials::plastic (c, 0.8f - 0.3f * look.frontSheen),
                                         look.front == "cloth" ? Surface::cloth : Surface::basketweave, 1.0f, 1.0f);
            frontMaterial.metallic = look.frontSheen;
        }
        else if (look.front == "mesh")
        {
            // The small constant is added after the scaling so that a black front still gets 0.02
            // per channel.
            frontMaterial = withSurface (materials::metal (c * 6.0f + Vec3 { 0.02f, 0.02f, 0.02f }, 0.5f),
                                         Surface::cloth, 0.45f, 1.6f);
        }
        appendNode (scene, ownMesh (mesh::roundedBox (0.7f, frontHeight, 0.004f, 0.0f, 4)), frontMaterial,
                    Mat4::translation (0.0f, frontBottom + frontHeight / 2.0f, D / 2.0f - 0.0115f));
        addPiping (frontTop - 0.0008f, D / 2.0f - 0.012f + 0.0036f);
        addPiping (frontBottom + 0.0008f, D / 2.0f - 0.012f + 0.0036f);
    }

    // Feet, corners and handle.
    const auto foot = cachedMesh ("amp-foot", [] { return mesh::cylinder (0.017f, 0.0f, 0.013f, 28, 0.002f); });
    for (const float x : { -0.312f, 0.312f })
        for (const float z : { -(D / 2.0f - 0.045f), D / 2.0f - 0.045f })
            appendNode (scene, foot, materials::rubber(), Mat4::translation (x, 0.0f, z));
    if (look.corners != "none")
    {
        const auto corner =
            cachedMesh ("amp-corner", [] { return mesh::roundedBox (0.03f, 0.03f, 0.03f, 0.0128f, 5); });
        const auto cornerMaterial =
            look.corners == "metal" ? materials::nickel() : materials::plastic ({ 0.012f, 0.012f, 0.012f }, 0.32f);
        // Each 0.03 block is centred 0.0138 inside the edges, so it stands out by 0.015 - 0.0138 =
        // 0.0012. The x value is W / 2 - 0.0138 worked out by hand and must follow a change of W.
        for (const float x : { -0.3582f, 0.3582f })
            for (const float y : { cy - (H / 2.0f - 0.0138f), cy + (H / 2.0f - 0.0138f) })
                for (const float z : { -(D / 2.0f - 0.0138f), D / 2.0f - 0.0138f })
                    appendNode (scene, corner, cornerMaterial, Mat4::translation (x, y, z));
    }
    // With the panel on top the handle moves to the right side, where the turn makes its own up
    // direction point outwards. Bar and ends are placed within this frame, so their offsets suit
    // both cases.
    const auto frame = look.layout == AmpLook::comboTop
                           ? Mat4::translation (0.372f, cy + 0.08f, 0.0f) * Mat4::rotationZ (-pi / 2.0f)
                           : Mat4::translation (0.0f, size.top, 0.0f);
    appendNode (scene, cachedMesh ("amp-handle", [] { return mesh::roundedBox (0.2f, 0.008f, 0.026f, 0.0035f, 3); }),
                materials::rubber(), frame * Mat4::translation (0.0f, 0.011f, 0.0f));
    const auto handleEnd =
        cachedMesh ("amp-handle-end", [] { return mesh::roundedBox (0.03f, 0.014f, 0.036f, 0.004f, 3); });
    for (const float x : { -0.108f, 0.108f })
        appendNode (scene, handleEnd, materials::nickel(), frame * Mat4::translation (x, 0.006f, 0.0f));

    // Face units: the panel covers 24 to 276 of the face's 300 in height, so 44 and 256 are each
    // 20 inside its edge. `faceTransform` must be set by now.
    for (const auto& [x, y] :
         { std::pair { 14.0f, 44.0f }, { 14.0f, 256.0f }, { 1186.0f, 44.0f }, { 1186.0f, 256.0f } })
        plugins::ui3d::addPart (scene, parts::screw (5.0f * faceScale), onFace (x, y, 0.0f));

    addDecal (0.7f, 0.175f, 0.5f);
    // The argument grows with the body's diagonal; for a head, 0.65 times about 0.835 is roughly
    // 0.54.
    finishBuild (0.65f * plugins::ui3d::length (bodySize));
}
} // namespace nq::ampsim::ui3d
