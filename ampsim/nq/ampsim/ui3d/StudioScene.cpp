/*
 * Turns a StudioState into a complete scene: cabinet, baffle, speakers, grille cloth, feet and
 * jack plate, then the microphones, room and lighting. Sizes are in metres, with the floor at y =
 * 0, the baffle at z = 0 and the front towards +Z. build() starts from an empty scene and stores
 * the sizes that its helper methods and the later camera queries read. A slanted front is made by
 * bending finished upright meshes, while the rigid speakers are moved and tilted to match.
 */
#include "nq/ampsim/ui3d/StudioScene.h"

#include "nq/ampsim/ui3d/SceneNodes.h"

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
using plugins::ui3d::MeshData;
using plugins::ui3d::ProfilePoint;
using plugins::ui3d::Surface;
using plugins::ui3d::Vec3;
namespace mesh = plugins::ui3d::mesh;
namespace materials = plugins::ui3d::materials;

/** The derived sizes of one cabinet build. */
struct CabinetSizes
{
    // backHalf is half the height of the back opening, and slope is how far the front leans back
    // per unit of height above centreY.
    float W, H, D, border, radius, slope, backHalf, centreY;
    bool backOpen;
};

/** Moves a part into the cabinet and leans the upper half of a slanted front back. */
MeshData placeOnCabinet (MeshData m, Vec3 offset, const CabinetSizes& c)
{
    // Comes first, because the lean below is worked out in cabinet coordinates.
    m.transform (Mat4::translation (offset));
    if (c.slope <= 0.0f)
        return m;
    // Gives the mesh an edge along the centre line. Without it, a triangle reaching across the
    // centre would lean as a whole and the bend would blur.
    m = mesh::splitAtY (m, c.centreY);
    for (auto& vertex : m.vertices)
    {
        auto& p = vertex.position;
        // 0 at the back face and 1 at the front, so the back stays upright and the sides lean in
        // proportion. With D = 0.3, z = 0.02 gives 1 and z = -0.13 gives 0.5.
        const float t = juce::jlimit (0.0f, 1.0f, (p.z - (0.02f - c.D)) / c.D);
        // Only faces that look forward get a new normal. The small margin leaves the vertices on
        // the bend itself with the normal of the straight lower half.
        if (p.y > c.centreY + 0.00001f && vertex.normal.z > 0.5f)
        {
            const float theta = std::atan (t * c.slope);
            const auto n = vertex.normal;
            vertex.normal = plugins::ui3d::normalise ({ n.x, n.y * std::cos (theta) + n.z * std::sin (theta),
                                                        n.z * std::cos (theta) - n.y * std::sin (theta) });
        }
        // A point on the front 0.25 above the centre moves back by 0.25 * 0.21 = 0.0525.
        if (p.y > c.centreY)
            p.z -= (p.y - c.centreY) * c.slope * t;
    }
    return m;
}

MeshData turnedToFront (MeshData m)
{
    // Lathe profiles are drawn along Y; this quarter turn makes height point to the front, so
    // negative heights lie inside the cabinet.
    m.transform (Mat4::rotationX (pi / 2.0f));
    return m;
}

/** The speaker cache key: name, cone radius, dust-cap radius and cone depth with six decimals. */
std::string speakerKey (const char* name, float r, float c, float p)
{
    return juce::String::formatted ("%s/%f/%f/%f", name, static_cast<double> (r), static_cast<double> (c),
                                    static_cast<double> (p))
        .toStdString();
}

// R is the cone radius, C the dust-cap radius and P the depth. From the outside in, the profile is
// a flat rim, a half-round roll and the cone itself.
MeshData coneMesh (float R, float C, float P)
{
    std::vector<ProfilePoint> profile { { 1.08f * R, 0.002f, false }, { R, 0.002f, false } };
    // Half a sine wave from R to 0.9 R. It begins and ends at 0.002 and peaks at 0.008 for j = 3.
    for (int j = 0; j <= 6; ++j)
        profile.push_back ({ R * (1.0f - 0.1f * static_cast<float> (j) / 6.0f),
                             0.002f + 0.006f * std::sin (pi * static_cast<float> (j) / 6.0f), true });
    profile.push_back ({ 0.9f * R, -0.002f, false });
    profile.push_back ({ 0.55f * R, -0.62f * P, true });
    profile.push_back ({ C, -P, false });
    return turnedToFront (mesh::lathe (profile, 56, false));
}

MeshData capMesh (float C, float P)
{
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= 8; ++i)
    {
        // A quarter turn in eight steps. It starts at radius C and height -P, exactly where
        // coneMesh ends, and closes on the axis 0.55 * C higher.
        const float phi = static_cast<float> (i) * pi / 16.0f;
        profile.push_back ({ C * std::cos (phi), 0.55f * C * std::sin (phi) - P, true });
    }
    return turnedToFront (mesh::lathe (profile, 32, false));
}

// The magnet and basket behind the cone, from the rear forwards. The heights hang on P so that a
// deeper cone pushes the magnet back, and the last stretch widens to the baffle.
MeshData magnetMesh (float R, float P)
{
    const std::vector<ProfilePoint> profile { { 0.0f, -P - 0.06f, false },      { 0.42f * R, -P - 0.06f, false },
                                              { 0.42f * R, -P - 0.03f, false }, { 0.3f * R, -P - 0.03f, false },
                                              { 0.3f * R, -P - 0.012f, false }, { 0.98f * R, -0.004f, false } };
    return turnedToFront (mesh::lathe (profile, 40, false));
}
} // namespace

void StudioScene::build (const StudioState& newState)
{
    // The helper methods called at the end read this member, not the argument.
    state = newState;
    scene = {};
    speakerCentres.clear();

    CabinetSizes c {};
    c.W = static_cast<float> (state.width);
    c.H = static_cast<float> (state.height);
    c.D = static_cast<float> (state.depth);
    // The body floats 12 mm above the floor on its feet, which are 13 mm high and so reach 1 mm
    // into it.
    c.centreY = c.H / 2.0f + 0.012f;
    // A width of 0.5 gives a border of 0.029; small and large cabinets are held between 0.018 and
    // 0.04.
    c.border = juce::jlimit (0.018f, 0.04f, c.W * 0.058f);
    c.radius = std::min (0.6f * c.border, 0.014f);
    c.slope = state.slant ? 0.21f : 0.0f;
    // The fraction applies to the height between the borders. H = 0.5, a border of 0.029 and a
    // fraction of 0.5 give 0.1105 on each side of the centre.
    c.backHalf = static_cast<float> (state.openFraction) * 0.5f * (c.H - 2.0f * c.border);
    // An opening of 4 cm or less in total is drawn as a closed back.
    c.backOpen = state.openBack && c.backHalf > 0.02f;
    const float W = c.W, H = c.H, D = c.D, b = c.border;

    cabCentreY = c.centreY;
    grilleZ = 0.012f;
    baffleHalfWidth = W / 2.0f - b - 0.004f;
    baffleHalfHeight = H / 2.0f - b - 0.004f;
    boundsMin = { -W / 2.0f, 0.0f, 0.02f - D };
    boundsMax = { W / 2.0f, H + 0.012f, 0.02f };

    // Body.
    const auto covering = linearColour (state.coveringColour);
    const auto body = state.coveringColour.getPerceivedBrightness() > 0.5f ? materials::tweed (covering)
                                                                           : materials::tolex (covering);
    const mesh::Opening front { -W / 2.0f + b, W / 2.0f - b, -H / 2.0f + b, H / 2.0f - b, 0.023f };
    const mesh::Opening back { -W / 2.0f + b, W / 2.0f - b, -c.backHalf, c.backHalf, 0.02f };
    // The body's centre is placed so that its front face lies at z = 0.02 and its back face at
    // 0.02 - D.
    appendNode (scene,
                ownMesh (placeOnCabinet (mesh::cabinet (W, H, D, c.radius, &front, c.backOpen ? &back : nullptr, 5),
                                         { 0.0f, cabCentreY, 0.02f - D / 2.0f }, c)),
                body, {});

    // Speaker layout: shrink a cone too large for the baffle, clamp positions, and fall back to
    // one centred speaker when any two would overlap.
    float R = state.coneRadius;
    // This also protects the clamps below: once 1.1 * R fits the baffle, their lower limit does
    // not exceed the upper one apart from rounding. R = 0.15 with a half size of 0.14 becomes
    // about 0.127.
    if (1.1f * R > std::min (baffleHalfWidth, baffleHalfHeight))
        R = std::min (baffleHalfWidth, baffleHalfHeight) / 1.1f;
    speakerRadius = R;
    const float m = 1.1f * R;
    std::vector<std::pair<float, float>> positions;
    for (const auto& [x, y] : state.speakerPositions)
        positions.emplace_back (juce::jlimit (-(baffleHalfWidth - m), baffleHalfWidth - m, static_cast<float> (x)),
                                juce::jlimit (-(baffleHalfHeight - m), baffleHalfHeight - m, static_cast<float> (y)));
    for (size_t i = 0; i < positions.size(); ++i)
        for (size_t j = i + 1; j < positions.size(); ++j)
            if (std::hypot (positions[i].first - positions[j].first, positions[i].second - positions[j].second) <
                2.0f * m)
            {
                positions = { { 0.0f, 0.0f } };
                // The list has just been replaced inside the loop over it. Setting i to its new
                // size ends the outer loop too.
                i = positions.size();
                break;
            }
    // y counts from the cabinet's centre, not from the floor; placeMicrophones adds cabCentreY.
    for (const auto& [x, y] : positions)
        speakerCentres.push_back ({ x, y, 0.0f });

    // Baffle, inner back and speakers.
    std::vector<mesh::Hole> holes;
    // Smaller than the cone's rim at 1.08 * R, so the rim covers the edge of the hole.
    for (const auto& [x, y] : positions)
        holes.push_back ({ x, y, 0.97f * R });
    auto baffle = materials::plastic ({ 0.012f, 0.011f, 0.010f }, 0.8f);
    baffle.surface = Surface::paper;
    // The plate reaches 2 mm under the border on each side, so no gap shows around it.
    appendNode (scene,
                ownMesh (placeOnCabinet (mesh::plateWithHoles (W - 2.0f * b + 0.004f, H - 2.0f * b + 0.004f, holes),
                                         { 0.0f, cabCentreY, 0.0f }, c)),
                baffle, {});
    auto innerBack = materials::plastic ({ 0.02f, 0.017f, 0.014f }, 0.9f);
    innerBack.castsShadow = false;
    innerBack.doubleSided = true;
    appendNode (scene, ownMesh (mesh::plane (W - 2.0f * b, H - 2.0f * b)), innerBack,
                Mat4::translation (0.0f, cabCentreY, 0.05f - D));

    // Worked out from the shrunken R, so the cache keys carry the sizes that are really built.
    const float C = std::min (0.6f * R, state.dustCapRadius), P = state.coneDepth;
    const auto cone =
        plugins::ui3d::cachedMesh (speakerKey ("speaker-cone", R, C, P), [=] { return coneMesh (R, C, P); });
    const auto cap = plugins::ui3d::cachedMesh (speakerKey ("speaker-cap", R, C, P), [=] { return capMesh (C, P); });
    const auto magnet =
        plugins::ui3d::cachedMesh (speakerKey ("speaker-magnet", R, C, P), [=] { return magnetMesh (R, P); });
    auto paper = materials::plastic ({ 0.035f, 0.033f, 0.031f }, 0.85f);
    paper.surface = Surface::paper;
    paper.doubleSided = true;
    auto magnetMetal = materials::metal ({ 0.25f, 0.25f, 0.27f }, 0.45f);
    magnetMetal.doubleSided = true;
    for (const auto& [x, y] : positions)
    {
        float dz = 0.0f, tilt = 0.0f;
        if (c.slope > 0.0f && y > 0.0f)
        {
            // The factor t of placeOnCabinet at the baffle's z = 0. With D = 0.3 it is 0.933, so a
            // speaker 0.1 above the centre moves back by 0.0196 and tilts by about 11 degrees.
            const float tb = juce::jlimit (0.0f, 1.0f, (D - 0.02f) / D);
            dz = y * c.slope * tb;
            tilt = std::atan (tb * c.slope);
        }
        // Turning by minus the tilt lifts the speaker's +Z axis, square to the leaning baffle.
        const auto world = Mat4::translation (x, cabCentreY + y, -dz) * Mat4::rotationX (-tilt);
        appendNode (scene, cone, paper, world);
        appendNode (scene, cap, paper, world);
        appendNode (scene, magnet, magnetMetal, world);
    }

    // Grille cloth, shown or not; the node stays so the order never changes.
    plugins::ui3d::Material cloth;
    cloth.baseColour = linearColour (state.clothColour) * 0.75f;
    cloth.roughness = 0.85f;
    cloth.surface =
        (state.pattern == "basketweave" || state.pattern == "diamond") ? Surface::basketweave : Surface::cloth;
    cloth.surfaceScale = state.pattern == "mesh" ? 0.6f : 1.0f;
    const auto grille =
        appendNode (scene,
                    ownMesh (placeOnCabinet (mesh::roundedBox (W - 2.0f * b, H - 2.0f * b, 0.003f, 0.0f, 4),
                                             { 0.0f, cabCentreY, 0.012f }, c)),
                    cloth, {});
    // appendNode returned the node's index, which is valid until the scene is next cleared.
    scene.nodes[static_cast<size_t> (grille)].visible = state.grille;

    // Feet and jack plate.
    const auto foot =
        plugins::ui3d::cachedMesh ("cab-foot", [] { return mesh::cylinder (0.02f, 0.0f, 0.013f, 28, 0.002f); });
    // The feet stand 6 cm in from the sides and 5 cm in from the front and back faces.
    for (const float x : { -W / 2.0f + 0.06f, W / 2.0f - 0.06f })
        for (const float z : { -0.03f, 0.07f - D })
            appendNode (scene, foot, materials::rubber(), Mat4::translation (x, 0.0f, z));
    // With an open back the plate sits in the middle of the strip below the opening. H / 2 - b =
    // 0.221 and backHalf = 0.11 put it 0.1655 below the centre.
    const float plateY = c.backOpen ? cabCentreY - c.backHalf - ((H / 2.0f - b) - c.backHalf) / 2.0f : cabCentreY;
    // The half turn makes the plate's own +Z point out of the back, so the small offsets below
    // lift the plate by half its thickness and set the jack on its surface.
    const auto M = Mat4::translation (0.0f, plateY, 0.02f - D) * Mat4::rotationY (pi);
    appendNode (
        scene,
        plugins::ui3d::cachedMesh ("cab-jack-plate", [] { return mesh::roundedBox (0.09f, 0.06f, 0.003f, 0.001f, 2); }),
        materials::metal ({ 0.3f, 0.3f, 0.32f }, 0.4f), M * Mat4::translation (0.0f, 0.0f, 0.0015f));
    plugins::ui3d::addPart (scene, plugins::ui3d::parts::jack(), M * Mat4::translation (0.0f, 0.0f, 0.003f));

    // Must come after the speakers: it needs speakerCentres, speakerRadius and grilleZ.
    placeMicrophones();
    buildRoom();
    setLighting();
}
} // namespace nq::ampsim::ui3d
