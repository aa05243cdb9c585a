#pragma once

#include "nq/plugins/ui3d/Scene.h"

#include <cstdint>
#include <vector>

namespace nq::plugins::ui3d
{
/** A square, seamlessly tiling texture pair of one surface, built once per process. */
struct SurfaceTexture
{
    std::int32_t size = 0;
    /** Span of texture coordinate one repetition covers (before the material's surface scale). */
    float repeatSize = 0.1f;
    /** RGBA8, row 0 at v = 0: grey = tint / 2, alpha = roughness factor / 2 (128 means 1). */
    std::vector<std::uint8_t> colour;
    /** RGBA8: tangent-space normal x 0.5 + 0.5, alpha = cavity (255 open). */
    std::vector<std::uint8_t> detail;
};

/** The studio's pre-blurred radiance and irradiance, latitude-longitude maps with row 0 up. */
struct EnvironmentMap
{
    struct Level
    {
        std::int32_t width = 0;
        std::int32_t height = 0;
        /** width x height linear RGB floats. */
        std::vector<float> texels;
    };
    /** Eight levels, 512 x 256 down to 4 x 2, for growing roughness. */
    std::vector<Level> levels;
    std::int32_t irradianceWidth = 32;
    std::int32_t irradianceHeight = 16;
    std::vector<float> irradiance;
};

/** The texture of a surface (values 0 to 11), built on the first call for that surface; each
    surface has its own once-flag, so a second caller waits for the first. Any thread. */
const SurfaceTexture& surfaceTexture (Surface surface);

/** The studio environment, built on the first call. Any thread. */
const EnvironmentMap& studioEnvironment();

/** Unit vector towards the studio's key light box, for aiming a scene's main light at it. */
Vec3 studioKeyDirection() noexcept;

/** Linear-light colour of an sRGB 0xRRGGBB value (IEC 61966-2-1); the top byte is ignored. */
Vec3 linearFromSrgb (std::uint32_t rgb) noexcept;
} // namespace nq::plugins::ui3d
