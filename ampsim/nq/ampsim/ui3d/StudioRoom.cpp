/*
 * Places the microphones, draws the room around the cabinet and sets lighting, camera framings and
 * camera limits. The cabinet stays at x = 0 with its baffle at z = 0 and the floor at y = 0, with
 * +Z pointing into the room, so the room is shifted around it. StudioScene::build calls the first
 * three methods at its end, once the cabinet's sizes and speaker centres are known. getFraming and
 * getCameraLimits change nothing and answer from the last build.
 */
#include "nq/ampsim/ui3d/SceneNodes.h"
#include "nq/ampsim/ui3d/StudioScene.h"

#include "nq/plugins/ui3d/MeshCache.h"
#include "nq/plugins/ui3d/MeshGenerators.h"

#include <cmath>

namespace nq::ampsim::ui3d
{
namespace
{
using plugins::ui3d::Mat4;
using plugins::ui3d::Material;
using plugins::ui3d::Surface;
using plugins::ui3d::Vec3;
namespace mesh = plugins::ui3d::mesh;

Material roomMaterial (Vec3 colour, float roughness, Surface surface, float bump)
{
    Material m;
    m.baseColour = colour;
    m.roughness = roughness;
    m.surface = surface;
    m.bump = bump;
    // These surfaces enclose the scene, so a shadow from them would fall on everything inside.
    m.castsShadow = false;
    return m;
}
} // namespace

// Both microphones aim at the first speaker, or at the cabinet's centre when there is none. The
// aim point lies on the front of the grille cloth, half its 3 mm thickness before grilleZ.
void StudioScene::placeMicrophones()
{
    const float D = static_cast<float> (state.depth);
    const float slope = state.slant ? 0.21f : 0.0f;
    const auto first = speakerCentres.empty() ? Vec3 {} : speakerCentres.front();
    const float R = speakerRadius;
    for (size_t k = 0; k < 2; ++k)
    {
        const auto& mic = state.mics[k];
        const float o = mic.axis * R;
        Vec3 aim { first.x + o, cabCentreY + first.y, grilleZ + 0.0015f };
        // The same lean as in placeOnCabinet, so the point stays on the slanted cloth; slope and
        // formula must agree in both places. With D = 0.3 and a point 0.1 above the centre, the
        // factor is 0.2935 / 0.3 = 0.978 and the point moves back by about 0.0205.
        if (slope > 0.0f && aim.y > cabCentreY)
            aim.z -= (aim.y - cabCentreY) * slope * juce::jlimit (0.0f, 1.0f, (aim.z - (0.02f - D)) / D);
        micAims[k] = aim;
        // The distance is in centimetres: 5 becomes 0.05. It runs straight out along Z whatever
        // the angle, and at least 2 mm keep the capsule off the cloth.
        micPositions[k] = aim + Vec3 { 0.0f, 0.0f, std::max (0.002f, mic.distance * 0.01f) };
        const float a = juce::degreesToRadians (juce::jlimit (0.0f, 89.0f, mic.angle));
        // The angle turns the microphone on the spot towards the speaker's axis. At 30 degrees,
        // right of the centre, the direction is (-0.5, 0, -0.866).
        const Vec3 d =
            o >= 0.0f ? Vec3 { -std::sin (a), 0.0f, -std::cos (a) } : Vec3 { std::sin (a), 0.0f, -std::cos (a) };
        addMic (mic.type, micPositions[k], plugins::ui3d::normalise (d),
                juce::Colour (k == 0 ? mic1Colour : mic2Colour), k == 0 ? -1.0f : 1.0f);
        // Copied at once, because the next addMic call overwrites cablePoint.
        micCablePoints[k] = cablePoint;
    }
}

void StudioScene::buildRoom()
{
    const auto& room = state.room;
    const float Wr = static_cast<float> (room.width), Hr = static_cast<float> (room.height),
                Lr = static_cast<float> (room.length);
    // The cabinet's place measured from the left and back walls. Subtracting it moves the room
    // instead of the cabinet: with a width of 4 and cabinetX = 1.5 the side walls stand at -1.5
    // and 2.5.
    const float cx = static_cast<float> (room.cabinetX), cz = static_cast<float> (room.cabinetZ);

    // With inRoom set, neither branch draws any surface, but the room pair below is still added.
    if (state.roomEnabled && !inRoom)
    {
        const float aw = static_cast<float> (room.wallAbsorption[1]);
        const float af = static_cast<float> (room.floorAbsorption[1]);
        Material wall;
        if (aw >= 0.6f)
            wall = roomMaterial ({ 0.045f, 0.045f, 0.05f }, 0.95f, Surface::foam, 1.0f);
        else
        {
            // Walls that absorb less are painted lighter: 0.1 gives 0.36, and from 0.5 up to the
            // foam limit it stays at 0.16.
            const float c = 0.16f + 0.5f * std::max (0.0f, 0.5f - aw);
            wall = roomMaterial ({ c, 0.98f * c, 0.94f * c }, 0.9f, Surface::plaster, 0.2f);
        }
        // The ceiling takes the wall's colour but is drawn as plaster even when the walls are
        // foam.
        auto ceiling = roomMaterial (wall.baseColour, wall.roughness, Surface::plaster, 0.4f);
        const auto floor = af >= 0.08f ? roomMaterial ({ 0.03f, 0.03f, 0.032f }, 0.95f, Surface::carpet, 1.0f)
                                       : roomMaterial ({ 0.2f, 0.13f, 0.08f }, 0.4f, Surface::woodFloor, 1.0f);
        // Opposite surfaces share one mesh. A plane faces +Z, and the turns below make each
        // surface face into the room.
        const auto across = ownMesh (mesh::plane (Wr, Lr));
        const auto endWall = ownMesh (mesh::plane (Wr, Hr));
        const auto sideWall = ownMesh (mesh::plane (Lr, Hr));
        appendNode (scene, across, floor,
                    Mat4::translation (Wr / 2.0f - cx, 0.0f, Lr / 2.0f - cz) * Mat4::rotationX (-pi / 2.0f));
        appendNode (scene, across, ceiling,
                    Mat4::translation (Wr / 2.0f - cx, Hr, Lr / 2.0f - cz) * Mat4::rotationX (pi / 2.0f));
        appendNode (scene, endWall, wall, Mat4::translation (Wr / 2.0f - cx, Hr / 2.0f, -cz));
        appendNode (scene, endWall, wall,
                    Mat4::translation (Wr / 2.0f - cx, Hr / 2.0f, Lr - cz) * Mat4::rotationY (pi));
        appendNode (scene, sideWall, wall,
                    Mat4::translation (-cx, Hr / 2.0f, Lr / 2.0f - cz) * Mat4::rotationY (pi / 2.0f));
        appendNode (scene, sideWall, wall,
                    Mat4::translation (Wr - cx, Hr / 2.0f, Lr / 2.0f - cz) * Mat4::rotationY (-pi / 2.0f));
    }
    else if (!state.roomEnabled && !inRoom)
    {
        auto neutral = roomMaterial ({ 0.016f, 0.016f, 0.018f }, 0.55f, Surface::powder, 1.0f);
        neutral.surfaceScale = 6.0f;
        appendNode (scene,
                    plugins::ui3d::cachedMesh ("studio-neutral-floor", [] { return mesh::plane (30.0f, 30.0f); }),
                    neutral, Mat4::rotationX (-pi / 2.0f));
    }

    if (state.roomEnabled)
        for (const float side : { -1.0f, 1.0f })
        {
            // The pair stands 0.6 apart and aims at the cabinet's centre. The sideways offset
            // keeps the vector from being zero, so it can be normalised. No ring colour is wanted
            // here.
            const Vec3 p { 0.3f * side, 1.5f, state.roomDistance };
            addMic (state.roomMicType, p, plugins::ui3d::normalise (Vec3 { 0.0f, cabCentreY, 0.0f } - p),
                    juce::Colours::transparentBlack, side);
        }
}

void StudioScene::setLighting()
{
    const float W = static_cast<float> (state.width), H = static_cast<float> (state.height);
    scene.environmentStrength = state.roomEnabled ? 1.15f : 1.0f;
    scene.background = { 0.012f, 0.012f, 0.014f };
    scene.occlusionRadius = 0.05f;
    scene.shadowCentre = { 0.0f, cabCentreY, 0.25f };
    // The shadow area covers the cabinet and the close microphones. With W = 0.7, H = 0.5 and
    // distances of 5 and 30 cm, the largest value is 0.9, which gives 0.99. A room pair at 2 m
    // adds 1.0, and the cap at 3 m limits that to 1.5.
    scene.shadowRadius = std::max (
        1.1f * std::max ({ W, H, 0.6f + state.mics[0].distance / 100.0f, 0.6f + state.mics[1].distance / 100.0f }),
        0.9f);
    if (state.roomEnabled)
        scene.shadowRadius += 0.5f * std::min (state.roomDistance, 3.0f);
}

plugins::ui3d::Framing StudioScene::getFraming (View view) const noexcept
{
    const float W = static_cast<float> (state.width), H = static_cast<float> (state.height);
    plugins::ui3d::Framing f;
    // About 34 degrees, in radians like the angles below.
    f.fieldOfView = 0.5934f;
    f.margin = 1.08f;
    const auto set = [&f] (Vec3 centre, float width, float height, float yaw, float pitch)
    {
        f.centre = centre;
        f.width = width;
        f.height = height;
        f.yaw = yaw;
        f.pitch = pitch;
    };
    switch (view)
    {
        case View::room:
            if (state.roomEnabled)
                set ({ 0.0f, cabCentreY + 0.1f, 0.3f }, W + 1.1f, H + 0.55f, 0.55f, 0.24f);
            else
                set ({ 0.0f, cabCentreY, 0.25f }, W + 1.0f, H + 0.5f, 0.7f, 0.3f);
            break;
        case View::cab: set ({ 0.0f, cabCentreY, 0.0f }, W + 0.25f, H + 0.12f, 0.42f, 0.2f); break;
        case View::mic1:
        case View::mic2:
        {
            const auto k = view == View::mic1 ? 0u : 1u;
            const auto a = micPositions[k], b = micAims[k];
            // Centred halfway between capsule and cloth. The width grows with the distance but
            // keeps a minimum: 5 cm gives 0.34, 30 cm gives 0.48.
            set ((a + b) * 0.5f, std::max (0.34f, 1.6f * plugins::ui3d::length (a - b)), 0.3f, 1.05f, 0.3f);
            break;
        }
        // Nearly straight down, yet below the maxPitch of getCameraLimits.
        case View::above: set ({ 0.0f, cabCentreY, 0.2f }, W + 0.5f, 1.2f, 0.0f, 1.45f); break;
        default: set ({}, 1.0f, 1.0f, 0.0f, 0.0f); break;
    }
    return f;
}

plugins::ui3d::CameraLimits StudioScene::getCameraLimits() const noexcept
{
    plugins::ui3d::CameraLimits limits;
    limits.minDistance = 0.25f;
    limits.maxDistance = state.roomEnabled ? static_cast<float> (std::max (state.room.width, state.room.length)) : 8.0f;
    // From 2 to 88 degrees: the camera stays above its target and short of the vertical, where yaw
    // loses its meaning. The targets are kept above the floor as well.
    limits.minPitch = 0.0349066f;
    limits.maxPitch = 1.5358899f;
    limits.minYaw = -pi;
    limits.maxYaw = pi;
    limits.minTarget = { -2.0f, 0.05f, -1.0f };
    limits.maxTarget = { 2.0f, 2.5f, 6.0f };
    return limits;
}
} // namespace nq::ampsim::ui3d
