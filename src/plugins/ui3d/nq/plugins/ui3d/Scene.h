#pragma once

#include "nq/plugins/ui3d/MeshData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nq::plugins::ui3d
{
/** An RGBA8 picture (sRGB colour, straight alpha, rows from the top, no padding), shared as an
    immutable object. A width or height below 1 draws as plain white. */
struct ImageData
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

/** The GLSL texts of a product's own shader program, shared as an immutable object. */
struct ShaderSource
{
    std::string vertex;
    std::string fragment;
};

/** A uniform array for a product shader: values.size() / components elements of `components`
    (1 to 4) floats each; a remainder is ignored. */
struct ShaderUniform
{
    std::string name;
    std::int32_t components = 1;
    std::vector<float> values;

    int elementCount() const noexcept { return components > 0 ? static_cast<int> (values.size()) / components : 0; }
};

/** Procedural surface textures; 0 is none. */
enum class Surface : std::int32_t
{
    none = 0,
    tolex = 1,
    tweed = 2,
    brushed = 3,
    cloth = 4,
    basketweave = 5,
    woodFloor = 6,
    plaster = 7,
    carpet = 8,
    powder = 9,
    paper = 10,
    foam = 11
};
constexpr int surfaceCount = 12;

/** True for the kinds with a texture (1 to 11); none and any value outside the kinds, which a
    stored or computed material may carry, draw plain and must not index the surface slots. */
constexpr bool hasSurfaceTexture (Surface surface) noexcept
{
    const auto kind = static_cast<int> (surface);
    return kind >= 1 && kind < surfaceCount;
}

/** How a node's surface looks. A material made without a preset is black and mirror-smooth. */
struct Material
{
    Vec3 baseColour {};
    float metallic = 0.0f;
    float roughness = 0.0f;
    Vec3 emissive {};
    Surface surface = Surface::none;
    /** Multiplies the surface's natural tile length; 0 or less means the natural length. */
    float surfaceScale = 1.0f;
    float bump = 1.0f;
    float opacity = 1.0f;
    /** A label printed through the texture coordinates; multiplies colour and opacity. */
    std::shared_ptr<const ImageData> image;
    bool castsShadow = true;
    bool doubleSided = false;
    /** Mode number for a product's own shader; 0 is the standard look. */
    std::int32_t custom = 0;
    float parameter[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    float clearcoat = 0.0f;
    /** Left out of the depth pre-pass, for product shaders that discard fragments. */
    bool cutout = false;
};

/** One drawable. A node without mesh or indices draws nothing. */
struct Node
{
    std::shared_ptr<const MeshData> mesh;
    Material material;
    Mat4 world;
    bool visible = true;
    /** Flex amount in model units (see Vertex::extra). */
    float flex = 0.0f;
    /** Highlight amount for a product's own shader. */
    float highlight = 0.0f;
};

/** One part of a prefabricated control, placed relative to the control's origin. */
struct Piece
{
    std::shared_ptr<const MeshData> mesh;
    Material material;
    Mat4 placement;
};

/** What a scene view draws. Copies share meshes, images and the shader source. */
struct Scene
{
    std::vector<Node> nodes;
    /** Towards the key light; need not be unit length, length 0 means straight up. */
    Vec3 keyDirection { -0.45f, 0.8f, 0.55f };
    Vec3 keyColour { 2.0f, 1.9f, 1.76f };
    float environmentStrength = 1.0f;
    float exposure = 1.0f;
    Vec3 background { 0.02f, 0.02f, 0.022f };
    float occlusionRadius = 0.022f;
    float occlusionStrength = 1.0f;
    float bloomStrength = 0.55f;
    /** Half extent of the top light's shadow box; 0 or less means no top shadow. */
    float topExtent = 0.0f;
    float topHeight = 3.0f;
    Vec3 shadowCentre {};
    /** Half extent of the key light's shadow box (at least 0.05 when drawn). */
    float shadowRadius = 1.0f;
    std::shared_ptr<const ShaderSource> shader;
    std::vector<ShaderUniform> uniforms;
};

/** Eye at target + distance x (cos pitch sin yaw, sin pitch, cos pitch cos yaw), looking at target. */
struct OrbitCamera
{
    Vec3 target {};
    float yaw = 0.0f;
    float pitch = 0.1f;
    float distance = 1.0f;
    /** Vertical, radians. */
    float fieldOfView = 0.55850536f;

    Vec3 eye() const noexcept;
};

/** A box to be shown whole; `margin` multiplies the fitting distance. */
struct Framing
{
    Vec3 centre {};
    float width = 1.0f;
    float height = 1.0f;
    float yaw = 0.0f;
    float pitch = 0.0f;
    float fieldOfView = 0.52359878f;
    float margin = 1.08f;
};

/** What a scene view clamps every camera set on it to (the field of view is never clamped). */
struct CameraLimits
{
    float minDistance = 0.2f;
    float maxDistance = 5.0f;
    float minPitch = -0.087266463f;
    float maxPitch = 1.4835299f;
    float minYaw = -3.14159265f;
    float maxYaw = 3.14159265f;
    Vec3 minTarget { -10.0f, -10.0f, -10.0f };
    Vec3 maxTarget { 10.0f, 10.0f, 10.0f };
};

enum class Quality : std::int32_t
{
    low = 0,
    medium = 1,
    high = 2
};
} // namespace nq::plugins::ui3d
