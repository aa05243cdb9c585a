/*
 * Builds microphone models from lathed profiles and rounded boxes and puts each one on a stand in
 * the scene. modelFor turns a type string into parts in the microphone's own frame, where the
 * origin lies at the front of the capsule and +Z is the direction it points. addMic turns that
 * frame into the room, then adds the parts, an optional coloured ring and the stand. Fixed shapes
 * go through cachedMesh under a name, while the two stand tubes depend on the position and are
 * made anew. The cable exit is left in cablePoint, which the next addMic call overwrites.
 */
#include "nq/ampsim/ui3d/SceneNodes.h"
#include "nq/ampsim/ui3d/StudioScene.h"

#include "nq/plugins/ui3d/Materials.h"
#include "nq/plugins/ui3d/MeshCache.h"
#include "nq/plugins/ui3d/MeshGenerators.h"
#include "nq/plugins/ui3d/Textures.h"

#include <cmath>

namespace nq::ampsim::ui3d
{
namespace
{
using plugins::ui3d::Mat4;
using plugins::ui3d::Material;
using plugins::ui3d::MeshData;
using plugins::ui3d::ProfilePoint;
using plugins::ui3d::Vec3;
using plugins::ui3d::cachedMesh;
namespace mesh = plugins::ui3d::mesh;
namespace materials = plugins::ui3d::materials;

/** Profile points; `true` marks a corner (a crease). */
struct Point
{
    float radius, height;
    bool corner = false;
};

// Spins the profile around the Y axis. With `turned`, the quarter turn about X carries +Y to +Z,
// so height 0 becomes the front of the microphone and negative heights run back along its body.
MeshData lathed (std::initializer_list<Point> points, int segments, bool turned)
{
    std::vector<ProfilePoint> profile;
    for (const auto& p : points)
        profile.push_back ({ p.radius, p.height, !p.corner });
    auto m = mesh::lathe (profile, segments, false);
    if (turned)
        m.transform (Mat4::rotationX (halfPi));
    return m;
}

// The head of an end-address microphone with radius a. It ends at height -0.034, the same height
// at which dynamicBody stops, so the two parts meet there; change both together.
MeshData dynamicHead (float a)
{
    return lathed ({ { 0.98f * a, -0.034f },
                     { a, -0.03f, true },
                     { a, -0.006f, true },
                     { 0.8f * a, 0.0f, true },
                     { 0.0f, 0.001f } },
                   28, true);
}

// The handle behind dynamicHead: a is the head radius, b the whole length. b must stay above 0.06,
// or the point at 0.01 - b passes the one at -0.05 and the profile folds back. With b = 0.157 that
// point lies at -0.147.
MeshData dynamicBody (float a, float b)
{
    return lathed ({ { 0.0f, -b },
                     { 0.62f * a, -b },
                     { 0.7f * a, 0.01f - b, true },
                     { 0.9f * a, -0.05f, true },
                     { 1.02f * a, -0.034f },
                     { 0.0f, -0.034f } },
                   28, true);
}

Material withCloth (Material m)
{
    m.surface = plugins::ui3d::Surface::cloth;
    m.surfaceScale = 0.35f;
    m.bump = 1.6f;
    return m;
}

/** What a type's model is made of, in its own frame. */
struct MicModelParts
{
    struct Part
    {
        std::shared_ptr<const MeshData> mesh;
        Material material;
        Vec3 at;
    };
    std::vector<Part> body;
    // True for a body that stands across the pointing direction. addMic then uses fixed offsets
    // for ring and clip, and grip stays 0.
    bool sideAddress = false;
    float grip = 0.0f; // end models: where ring and clip sit
    Vec3 cable;
};

// A type that matches no name gets the small dynamic model of the last branch, so the body always
// has at least one part. The mesh lambdas capture nothing: each cache name stands for one fixed
// shape, and a new shape needs a name of its own.
MicModelParts modelFor (const juce::String& type)
{
    const auto darkMetal = materials::metal ({ 0.09f, 0.09f, 0.1f }, 0.35f);
    const auto grille = withCloth (materials::metal ({ 0.55f, 0.56f, 0.58f }, 0.38f));
    MicModelParts model;
    if (type == "condenser")
    {
        model.sideAddress = true;
        // Both parts sit 0.027 back, which is the head's largest radius, so the front of the head
        // just touches the origin. The cable leaves at the bottom of the body, at height -0.15.
        model.cable = { 0.0f, -0.15f, -0.027f };
        model.body = {
            { cachedMesh ("mic-condenser-head",
                          []
                          {
                              return lathed ({ { 0.0f, -0.032f },
                                               { 0.025f, -0.032f, true },
                                               { 0.027f, 0.0f, true },
                                               { 0.025f, 0.03f, true },
                                               { 0.012f, 0.04f, true },
                                               { 0.0f, 0.041f } },
                                             32, false);
                          }),
              grille,
              { 0.0f, 0.0f, -0.027f } },
            { cachedMesh ("mic-condenser-body",
                          []
                          {
                              return lathed ({ { 0.0f, -0.15f },
                                               { 0.02f, -0.15f, true },
                                               { 0.026f, -0.14f, true },
                                               { 0.026f, -0.034f },
                                               { 0.0f, -0.034f } },
                                             32, false);
                          }),
              materials::metal ({ 0.62f, 0.6f, 0.55f }, 0.3f),
              { 0.0f, 0.0f, -0.027f } },
        };
    }
    else if (type == "ribbon")
    {
        model.sideAddress = true;
        // The band is centred at -0.085 and 0.03 high, so its lower edge is at -0.1, where the
        // cable leaves. It is 2 mm wider and deeper than the box it wraps, which keeps their faces
        // from coinciding.
        model.cable = { 0.0f, -0.1f, -0.018f };
        model.body = {
            { cachedMesh ("mic-ribbon", [] { return mesh::roundedBox (0.05f, 0.15f, 0.034f, 0.014f, 4); }),
              grille,
              { 0.0f, -0.02f, -0.018f } },
            { cachedMesh ("mic-ribbon-band", [] { return mesh::roundedBox (0.052f, 0.03f, 0.036f, 0.012f, 3); }),
              darkMetal,
              { 0.0f, -0.085f, -0.018f } },
        };
    }
    else if (type == "dynamic-supercardioid")
    {
        model.sideAddress = true;
        // This cable leaves at the top: the stem is centred at 0.05 and 0.05 high, so it ends at
        // 0.075.
        model.cable = { 0.0f, 0.075f, -0.012f };
        model.body = {
            { cachedMesh ("mic-flat", [] { return mesh::roundedBox (0.046f, 0.06f, 0.022f, 0.008f, 4); }),
              grille,
              { 0.0f, 0.0f, -0.012f } },
            { cachedMesh ("mic-flat-stem", [] { return mesh::roundedBox (0.03f, 0.05f, 0.02f, 0.007f, 3); }),
              darkMetal,
              { 0.0f, 0.05f, -0.012f } },
        };
    }
    else if (type == "measurement")
    {
        model.grip = 0.12f;
        model.cable = { 0.0f, 0.0f, -0.16f };
        model.body = { { cachedMesh ("mic-pencil",
                                     []
                                     {
                                         return lathed ({ { 0.0f, -0.16f },
                                                          { 0.0095f, -0.16f },
                                                          { 0.0095f, -0.06f, true },
                                                          { 0.0035f, -0.03f, true },
                                                          { 0.0035f, 0.0f },
                                                          { 0.0f, 0.0f } },
                                                        20, true);
                                     }),
                         materials::metal ({ 0.7f, 0.7f, 0.72f }, 0.25f),
                         {} } };
    }
    else if (type == "dynamic-large" || type == "broadcast")
    {
        // The clip sits at 60 % of the length: 0.6 * 0.17 = 0.102 behind the front.
        model.grip = 0.6f * 0.17f;
        model.cable = { 0.0f, 0.0f, -0.17f };
        model.body = {
            { cachedMesh ("mic-dynamic-large-head", [] { return dynamicHead (0.026f); }), grille, {} },
            { cachedMesh ("mic-dynamic-large-body", [] { return dynamicBody (0.026f, 0.17f); }), darkMetal, {} }
        };
    }
    else
    {
        model.grip = 0.6f * 0.157f;
        model.cable = { 0.0f, 0.0f, -0.157f };
        model.body = {
            { cachedMesh ("mic-dynamic-head", [] { return dynamicHead (0.016f); }), grille, {} },
            { cachedMesh ("mic-dynamic-body", [] { return dynamicBody (0.016f, 0.157f); }), darkMetal, {} }
        };
    }
    return model;
}
} // namespace

// The direction must have unit length, because its y is read directly as the sine of the pitch.
void StudioScene::addMic (const juce::String& type, Vec3 position, Vec3 direction, juce::Colour colour, float side)
{
    const float yaw = std::atan2 (direction.x, direction.z);
    // The clamp keeps rounding just beyond 1 from turning asin into NaN. The pitch is negated
    // below because a positive turn about X would tip +Z downwards.
    const float pitch = std::asin (juce::jlimit (-1.0f, 1.0f, direction.y));
    const auto M = Mat4::translation (position) * Mat4::rotationY (yaw) * Mat4::rotationX (-pitch);

    const auto model = modelFor (type);
    for (const auto& part : model.body)
        appendNode (scene, part.mesh, part.material, M * Mat4::translation (part.at));
    // A result for the caller, to be copied before another microphone is added.
    cablePoint = M.transformPoint (model.cable);

    // A fully transparent colour means no ring, which is how buildRoom asks for the plain room
    // pair.
    if (!colour.isTransparent())
    {
        const auto c = plugins::ui3d::linearFromSrgb (colour.getARGB() & 0xffffffu);
        auto ring = materials::plastic (c, 0.4f);
        ring.emissive = c * 0.12f;
        // The ring mesh is shared and spins around Y. That suits an upright body as it is; an end
        // model needs the quarter turn to bring the ring's axis along Z.
        const auto local = model.sideAddress
                               ? Mat4::translation (0.0f, -0.1f, -0.02f)
                               : Mat4::translation (0.0f, 0.0f, -0.75f * model.grip) * Mat4::rotationX (halfPi);
        appendNode (
            scene,
            cachedMesh ("mic-ring",
                        [] {
                            return lathed (
                                { { 0.0f, -0.003f }, { 0.0215f, -0.003f }, { 0.0215f, 0.003f }, { 0.0f, 0.003f } }, 28,
                                false);
                        }),
            ring, M * local);
    }

    // The stand: 0.32 m behind the microphone, its foot shifted to the given side.
    const auto standMetal = materials::metal ({ 0.06f, 0.06f, 0.065f }, 0.4f);
    const auto clip =
        M.transformPoint (model.sideAddress ? Vec3 { 0.0f, -0.12f, -0.02f } : Vec3 { 0.0f, 0.0f, -model.grip });
    // The horizontal length of the direction. A microphone pointing straight up or down has none,
    // so the stand then gets no backward offset instead of a division by zero.
    const float h = std::hypot (direction.x, direction.z);
    const float backX = h > 1e-12f ? -0.32f * direction.x / h : 0.0f;
    const float backZ = h > 1e-12f ? -0.32f * direction.z / h : 0.0f;
    // Facing -Z with the clip at z = 0.2 and side -1, the foot stands at z = 0.52 and 0.1 to the
    // left of the clip.
    const Vec3 foot { clip.x + backX + 0.1f * side, 0.0f, clip.z + backZ };
    // The pole rises 0.12 above the clip so the boom slopes down to it, and is at least 0.25 tall
    // for a clip near the floor.
    const float top = std::max (0.25f, clip.y + 0.12f);
    const Vec3 poleTop { foot.x, top, foot.z };
    appendNode (scene, cachedMesh ("stand-base", [] { return mesh::cylinder (0.125f, 0.0f, 0.014f, 40, 0.004f); }),
                standMetal, Mat4::translation (foot));
    appendNode (scene, ownMesh (mesh::tube ({ { foot.x, 0.01f, foot.z }, poleTop }, 0.009f, 12)), standMetal, {});
    // The boom runs past the pole by a quarter of the distance between pole and clip: 0.4 to the
    // clip gives 0.1 behind.
    appendNode (scene, ownMesh (mesh::tube ({ poleTop + (poleTop - clip) * 0.25f, clip }, 0.006f, 10)), standMetal, {});
    appendNode (scene, cachedMesh ("stand-joint", [] { return mesh::sphere (0.016f, 16); }), standMetal,
                Mat4::translation (poleTop));
    appendNode (scene, cachedMesh ("stand-clip", [] { return mesh::sphere (0.013f, 16); }), standMetal,
                Mat4::translation (clip));
}
} // namespace nq::ampsim::ui3d
