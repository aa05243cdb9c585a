#pragma once

#include "nq/drums/kit/KitPieces.h"
#include "nq/drums/ui/KitDrawing.h"

#include "nq/plugins/ui3d/Math.h"
#include "nq/plugins/ui3d/MeshData.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace nq::drums::ui3d
{
using plugins::ui3d::Mat4;
using plugins::ui3d::MeshData;
using plugins::ui3d::Vec3;

/** Everything in the parameters that changes how the kit looks; a new scene is built only when it changes. */
struct KitLook
{
    KitLook();

    std::array<PieceLook, pieceCount> pieces;
    std::array<std::int32_t, pieceCount> micTypes {};
    std::int32_t roomType = 0;
    float roomSize = 1.0f;

    /** Equal within 0.005 of room size and 0.05 cm of port size, so small slides rebuild nothing. */
    bool operator== (const KitLook& other) const noexcept;
};

/** The look read from the raw parameter values; message thread. */
KitLook readKitLook (juce::AudioProcessorValueTreeState& state);

/** How a node's surface is shaded. */
struct Material
{
    const char* name = "";
    Vec3 baseColour { 0.5f, 0.5f, 0.5f }; ///< linear RGB
    float metallic = 0.0f;
    float roughness = 0.5f;
    float clearcoat = 0.0f;
    float opacity = 1.0f;
    std::int32_t custom = 0; ///< surface kind of the kit shader; 0 plain
    std::array<float, 4> parameter {};
    Vec3 emissive {};
};

/** How the view animates a node. */
enum class Role : std::int32_t
{
    body = 0,
    heads = 1,
    cymbal = 2,
    hatTop = 3,
    beater = 4,
    footboard = 5,
    microphone = 6,
    micStand = 7
};

/** One drawable of the kit scene, tagged with what it belongs to so the view can pose it. */
struct Node
{
    std::shared_ptr<const MeshData> mesh;
    Material material;
    Mat4 transform;
    std::int32_t piece = -1; ///< -1 for room, throne, overhead and room microphones
    std::int32_t role = 0;
    bool castsShadow = true;
    std::int32_t mic = -1; ///< slot 0..17 for microphone and stand nodes
    std::int32_t segment = 0; ///< stand part: 0 arm, 1 pole, 2 base
};

/** A ceiling light panel: centre, half extents along x and z, linear HDR radiance. */
struct AreaLight
{
    Vec3 position {};
    std::array<float, 2> halfSize { 0.5f, 0.5f };
    Vec3 colour { 10.0f, 10.0f, 10.0f };
};

/** Where a piece is struck and how far it reaches, for picking and motion. */
struct PieceShape
{
    Vec3 centre {};
    Vec3 axis { 0.0f, 1.0f, 0.0f };
    float radius = 0.1f;
    float depth = 0.02f;
    float travel = 0.0f; ///< the hi-hat's opening
    bool present = false;
};

/** The whole studio as built from one look: shared read-only once built. */
struct Scene
{
    std::vector<Node> nodes;
    std::array<AreaLight, 3> lights {}; ///< light 0 is the key light
    Vec3 roomLow {};
    Vec3 roomHigh {};
    std::array<float, 4> rug {}; ///< centre x, centre z, half extent x, half extent z
    std::array<PieceShape, pieceCount> pieces {};
    Vec3 boundsCentre { -0.05f, 0.72f, 0.28f };
    float boundsRadius = 1.5f;
    Vec3 drummerEye { 0.0f, 1.36f, -0.46f };
};

/** The whole studio for a look: room, throne, pieces with stands and pedals, microphones. Pure:
    the same look always gives the same scene. */
Scene buildKitScene (const KitLook& look);

/** Lug positions round a drum of this piece and diameter. */
std::int32_t drumLugCount (Piece piece, double diameterInches) noexcept;

/** The microphone type shown in a slot: the piece's own for 0..11, fixed for the extra ones. */
std::int32_t micTypeForSlot (const KitLook& look, int slot) noexcept;
} // namespace nq::drums::ui3d
