/*
 * Computes tiling material textures on the CPU. Each pattern is a pure function of (u, v) that
 * returns height, tint and roughness; a recipe pairs it with a size and strengths. `buildSurface`
 * samples the pattern into the colour texture, then derives normals and cavity from the stored
 * heights. Everything must repeat after 1 in u and v, so lattice indices are wrapped before
 * hashing and waves run whole periods. `surfaceTexture` builds a surface at its first request and
 * keeps it.
 */
#include "nq/plugins/ui3d/Textures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <mutex>
#include <numbers>

namespace nq::plugins::ui3d
{
namespace
{
constexpr float surfacePi = std::numbers::pi_v<float>;

// Scrambles the bits so that neighbouring cells get unrelated values. Unsigned overflow wraps by
// definition, so the textures come out the same everywhere.
std::uint32_t cellHash (std::uint32_t h) noexcept
{
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// 24 bits fit a float exactly; both ends, 0 and 1, can occur.
float unit (std::uint32_t h) noexcept { return float (h & 0xFFFFFFu) / 16777215.0f; }

// `%` keeps the sign in C++, hence the second step: with 44 cells, -1 becomes 43 and 44 becomes 0.
// `count` must be above 0.
std::uint32_t wrapIndex (int i, int count) noexcept { return std::uint32_t (((i % count) + count) % count); }

// Blends hashed values at the four corners of a lattice cell. The fade curve is level at cell
// borders, so the normals derived later show no creases there. Unequal cell counts stretch the
// noise into streaks.
float valueNoise (float u, float v, int cellsX, int cellsY, std::uint32_t seed) noexcept
{
    const auto x = float (cellsX) * u, y = float (cellsY) * v;
    const auto fx0 = std::floor (x), fy0 = std::floor (y);
    const auto ix = int (fx0), iy = int (fy0);
    const auto fx = x - fx0, fy = y - fy0;
    const auto sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    auto corner = [&] (int a, int b)
    {
        return unit (cellHash ((wrapIndex (a, cellsX) * 0x9E3779B1u) ^ (wrapIndex (b, cellsY) * 0x85EBCA77u) ^
                               (seed * 0xC2B2AE3Du)));
    };
    const auto top = corner (ix, iy) + (corner (ix + 1, iy) - corner (ix, iy)) * sx;
    const auto bottom = corner (ix, iy + 1) + (corner (ix + 1, iy + 1) - corner (ix, iy + 1)) * sx;
    return top + (bottom - top) * sy;
}

struct Octave
{
    int cellsX, cellsY;
    std::uint32_t seed;
};

// Each octave weighs half the one before, and dividing by the sum of weights keeps the result
// within 0 to 1: two octaves give (0.5a + 0.25b) / 0.75. The list must not be empty, as that would
// divide 0 by 0.
float fbm (float u, float v, std::initializer_list<Octave> octaves) noexcept
{
    float sum = 0.0f, weights = 0.0f, weight = 0.5f;
    for (const auto& o : octaves)
    {
        sum += weight * valueNoise (u, v, o.cellsX, o.cellsY, o.seed);
        weights += weight;
        weight *= 0.5f;
    }
    return sum / weights;
}

Octave square (int cells, std::uint32_t seed) { return { cells, cells, seed }; }

float frac (float x) noexcept { return x - std::floor (x); }

// Height runs from 0 to 1. Tint and roughness are factors around 1 and are stored halved, so
// anything above 2 is clipped.
struct Sample
{
    float height, tint, roughness;
};

Sample flat (float, float) { return { 0.5f, 1.0f, 1.0f }; }

// Cellular noise: one jittered point per cell, and the gap between the nearest and second nearest
// distance. The gap is 0 midway between two points, which cuts grooves around raised pebbles.
Sample tolexPattern (float u, float v)
{
    const auto x = 44.0f * u, y = 44.0f * v;
    const auto cx = int (std::floor (x)), cy = int (std::floor (y));
    float f1 = 9.0f, f2 = 9.0f;
    for (int b = cy - 1; b <= cy + 1; ++b)
        for (int a = cx - 1; a <= cx + 1; ++a)
        {
            // The hash takes wrapped indices but the position below keeps the unwrapped ones, so a
            // point across the seam lies at its true distance.
            const auto key = (wrapIndex (a, 44) * 0x9E3779B1u) ^ (wrapIndex (b, 44) * 0x85EBCA77u);
            const auto px = float (a) + unit (cellHash (key ^ 0x48180AB7u));
            const auto py = float (b) + unit (cellHash (key ^ 0x0ACAB8F4u));
            const auto d = std::sqrt ((px - x) * (px - x) + (py - y) * (py - y));
            if (d < f1)
                f2 = f1, f1 = d;
            else if (d < f2)
                f2 = d;
        }
    const auto e = std::pow (std::clamp ((f2 - f1) * 2.2f, 0.0f, 1.0f), 0.55f);
    const auto height = 0.85f * e + 0.15f * fbm (u, v, { square (96, 11), square (192, 28) });
    return { height, 0.86f + 0.2f * height, 1.12f - 0.22f * height };
}

Sample tweedPattern (float u, float v)
{
    // 20 and 60 are whole periods per tile; a fraction would show a seam.
    const auto c = std::sin (2 * surfacePi * 20 * (u + v));
    const auto s = std::sin (2 * surfacePi * 60 * (u - v));
    const auto e = 0.5f + 0.4f * c * (0.75f + 0.25f * (0.5f * s + 0.5f));
    const auto height = std::clamp (e, 0.0f, 1.0f);
    const auto tint = (0.94f + 0.12f * valueNoise (u, v, 128, 128, 5)) * (c > 0 ? 1.14f : 0.84f);
    return { height, tint, 1.0f + 0.1f * (1.0f - height) };
}

Sample brushedPattern (float u, float v)
{
    // 2 cells along u against 512 along v: streaks 256 texels long and one texel high at size 512.
    const auto height = 0.55f * valueNoise (u, v, 2, 512, 21) + 0.3f * valueNoise (u, v, 5, 256, 23) +
                        0.15f * valueNoise (u, v, 24, 512, 29);
    return { height, 0.965f + 0.07f * height, 0.9f + 0.2f * valueNoise (u, v, 3, 128, 31) };
}

Sample clothPattern (float u, float v)
{
    const auto x = 16.0f * u, y = 16.0f * v;
    auto thread = [] (float across, float along, float phase)
    {
        // Round thread profile over 86 % of the cell; beyond that the root is clamped to 0 and
        // leaves a gap.
        const auto p = (frac (across) - 0.5f) * 2.0f / 0.86f;
        const auto profile = std::sqrt (std::max (0.0f, 1.0f - p * p));
        return ((0.5f * std::cos (surfacePi * along + phase) + 0.5f) * 0.55f + 0.45f) * profile;
    };
    // The phase shifts by half a wave from thread to thread, so neighbours rise and dip in turn.
    // The higher of the two directions is the one seen.
    const auto hr = thread (y, x, surfacePi * std::floor (y));
    const auto hc = thread (x, y, surfacePi * std::floor (x) + surfacePi);
    const bool row = hr > hc;
    const auto r = row ? unit (cellHash ((wrapIndex (int (std::floor (y)), 16) * 0x85EBCA77u) ^ 0x2E9DE7C5u))
                       : unit (cellHash ((wrapIndex (int (std::floor (x)), 16) * 0x9E3779B1u) ^ 0xB403443Fu));
    const auto height = std::max (hr, hc);
    return { height, (0.55f + 0.6f * height) * (0.9f + 0.2f * r), 1.0f };
}

Sample basketweavePattern (float u, float v)
{
    const auto x = 6.0f * u, y = 6.0f * v;
    // Squares alternate the strand direction. The count of 6 must stay even, or two like squares
    // would meet at the seam.
    const bool odd = (int (std::floor (x)) + int (std::floor (y))) % 2 != 0;
    const auto a = odd ? frac (x) : frac (y), b = odd ? frac (y) : frac (x);
    const auto strands = std::pow (std::abs (std::sin (3 * surfacePi * a)), 0.6f);
    const auto height = (0.65f * std::sin (surfacePi * b) + 0.35f) * strands;
    const auto r = unit (cellHash ((std::uint32_t (std::floor (96 * v)) * 0x85EBCA77u) ^
                                   (std::uint32_t (std::floor (96 * u)) * 0x9E3779B1u) ^ 0xC998B627u));
    return { height, (0.7f * height + 0.5f) * (odd ? 0.9f : 1.12f) * (0.92f + 0.16f * r), 1.0f };
}

Sample woodFloorPattern (float u, float v)
{
    const auto y = 20.0f * v;
    const auto board = wrapIndex (int (std::floor (y)), 20) * 0x9E3779B1u;
    // Every board is shifted by its own hashed amount, then cut into two planks, so end joints do
    // not line up.
    const auto w = frac (u + unit (cellHash (board ^ 0x64938489u))) * 2.0f;
    const auto plank = std::uint32_t (std::floor (w));
    const auto fw = frac (w), fy = frac (y);
    // 1.2 and 0.12 are the recipe's repeat size of 2.4 divided by 2 planks and 20 boards, which
    // puts both edge distances in the same unit as the 0.0025 joint width. Change them together.
    const auto joint =
        std::clamp (std::min (1.2f * std::min (fw, 1 - fw), 0.12f * std::min (fy, 1 - fy)) / 0.0025f, 0.0f, 1.0f);
    const auto key = board ^ (plank * 0x85EBCA77u);
    // An offset per plank breaks the grain at the joints; the slow noise in `b` makes it waver.
    const auto a = u + unit (cellHash (key ^ 0x84F3AF65u));
    const auto b = v + 0.03f * fbm (u, v, { { 6, 12, 71 }, { 12, 24, 88 }, { 24, 48, 105 } });
    const auto g = fbm (a, b, { { 8, 420, 79 }, { 16, 840, 96 }, { 32, 1680, 113 }, { 64, 3360, 130 } });
    // 0.35 * 20 boards is 7 whole waves per tile, so the rings meet at the seam.
    const auto ring = std::sin (2 * surfacePi * (3 * g + 0.35f * y));
    const auto tone = 0.72f + 0.5f * unit (cellHash (key ^ 0xF4C399F7u));
    return { joint * (0.9f + 0.1f * g),
             (0.8f + 0.28f * g + 0.1f * (0.5f * ring + 0.5f)) * tone * (0.35f + 0.65f * joint), 0.9f + 0.35f * g };
}

Sample plasterPattern (float u, float v)
{
    const auto height = fbm (u, v,
                             { square (10, 83), square (20, 100), square (40, 117), square (80, 134), square (160, 151),
                               square (320, 168) });
    // Separate seeds and coarse cells give blotches that do not follow the relief.
    const auto m = fbm (u, v, { square (3, 89), square (6, 106), square (12, 123) });
    return { height, 0.95f + 0.1f * m, 0.95f + 0.1f * height };
}

Sample carpetPattern (float u, float v)
{
    // Fine cells make the pile, the coarse ones uneven patches in it.
    const auto height = 0.7f * fbm (u, v, { square (150, 97), square (300, 114) }) +
                        0.3f * fbm (u, v, { square (24, 101), square (48, 118), square (96, 135) });
    return { height, 0.75f + 0.5f * height, 1.0f };
}

Sample powderPattern (float u, float v)
{
    const auto height = fbm (u, v, { square (36, 103), square (72, 120), square (144, 137) });
    return { height, 0.97f + 0.06f * height, 0.9f + 0.2f * height };
}

Sample paperPattern (float u, float v)
{
    // Even grain plus fibres, whose cells are 20 times longer along u than along v.
    const auto height =
        0.6f * fbm (u, v, { square (60, 107), square (120, 124), square (240, 141), square (480, 158) }) +
        0.4f * fbm (u, v, { { 8, 160, 109 }, { 16, 320, 126 }, { 32, 640, 143 } });
    return { height, 0.85f + 0.3f * height, 1.0f };
}

Sample foamPattern (float u, float v)
{
    // The larger of the two axis distances makes square pyramids, 1 at the middle of a cell and 0
    // at its edges.
    const auto p = 1.0f - 2.0f * std::max (std::abs (frac (6 * u) - 0.5f), std::abs (frac (6 * v) - 0.5f));
    const auto height =
        std::clamp (0.92f * p + 0.08f * fbm (u, v, { square (200, 113), square (400, 130) }), 0.0f, 1.0f);
    return { height, 0.55f + 0.7f * p, 1.0f };
}

struct Recipe
{
    Sample (*pattern) (float, float);
    int size;
    float repeatSize, bump;
    bool strongCavity; // the cavity uses k = 3 instead of the bump strength
};

Recipe recipeFor (Surface surface)
{
    switch (surface)
    {
        case Surface::tolex: return { tolexPattern, 512, 0.055f, 5.0f, true };
        case Surface::tweed: return { tweedPattern, 512, 0.032f, 2.2f, false };
        case Surface::brushed: return { brushedPattern, 512, 0.2f, 0.16f, false };
        case Surface::cloth: return { clothPattern, 512, 0.022f, 1.6f, false };
        case Surface::basketweave: return { basketweavePattern, 512, 0.034f, 1.8f, false };
        case Surface::woodFloor: return { woodFloorPattern, 1024, 2.4f, 1.2f, false };
        case Surface::plaster: return { plasterPattern, 512, 1.6f, 1.2f, false };
        case Surface::carpet: return { carpetPattern, 512, 0.28f, 5.0f, true };
        case Surface::powder: return { powderPattern, 256, 0.03f, 1.4f, false };
        case Surface::paper: return { paperPattern, 512, 0.09f, 3.0f, false };
        case Surface::foam: return { foamPattern, 512, 0.3f, 1.3f, false };
        case Surface::none: break;
    }
    // Reached for `none` and for values outside the enum: a tiny level texture with neutral
    // factors.
    return { flat, 4, 0.1f, 0.0f, false };
}

std::uint8_t byteOf (float t) noexcept
{
    // Written as a negation so that NaN also lands here; converting NaN to an integer is
    // undefined.
    if (!(t >= 0.0f))
        return 0;
    if (t > 1.0f)
        return 255;
    return std::uint8_t (int (t * 255.0f + 0.5f));
}

SurfaceTexture buildSurface (Surface surface)
{
    const auto recipe = recipeFor (surface);
    const auto n = recipe.size;
    SurfaceTexture texture;
    texture.size = n;
    texture.repeatSize = recipe.repeatSize;
    texture.colour.resize (std::size_t (n * n * 4));
    texture.detail.resize (std::size_t (n * n * 4));

    std::vector<float> heights (std::size_t (n * n));
    // The heights must be complete before the second pass, which reads neighbours on all sides.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const auto s = recipe.pattern ((float (x) + 0.5f) / float (n), (float (y) + 0.5f) / float (n));
            const auto i = std::size_t (y * n + x);
            heights[i] = s.height;
            // A factor of 1 becomes byte 128, which the shader doubles back to about 1.
            const auto grey = byteOf (s.tint / 2), rough = byteOf (s.roughness / 2);
            texture.colour[4 * i] = texture.colour[4 * i + 1] = texture.colour[4 * i + 2] = grey;
            texture.colour[4 * i + 3] = rough;
        }

    // Wrapped access carries slopes and cavity across the tile's edges.
    auto h = [&] (int x, int y) { return heights[std::size_t (int (wrapIndex (y, n)) * n + int (wrapIndex (x, n)))]; };
    const auto k = recipe.strongCavity ? 3.0f : recipe.bump;
    // Half for the two-texel difference, and n / 64 so that relief looks equally steep at any
    // size. Tolex gets 0.5 * 512 * 5 / 64 = 20, so a height difference of 0.05 tilts the normal by
    // 45 degrees.
    const auto slope = 0.5f * float (n) * recipe.bump / 64.0f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const auto gx = (h (x + 1, y) - h (x - 1, y)) * slope;
            const auto gy = (h (x, y + 1) - h (x, y - 1)) * slope;
            const auto len = std::sqrt (gx * gx + gy * gy + 1.0f);
            float mean = 0.0f;
            // 5 x 5 samples, two texels apart, hence the division by 25.
            for (int dy = -4; dy <= 4; dy += 2)
                for (int dx = -4; dx <= 4; dx += 2)
                    mean += h (x + dx, y + dy);
            const auto q = mean / 25.0f - h (x, y);
            const auto i = 4 * std::size_t (y * n + x);
            texture.detail[i] = byteOf (-gx / len * 0.5f + 0.5f);
            texture.detail[i + 1] = byteOf (-gy / len * 0.5f + 0.5f);
            texture.detail[i + 2] = byteOf (1.0f / len * 0.5f + 0.5f);
            // Only texels below their surroundings darken: 0.1 below at k = 3 gives 0.7.
            texture.detail[i + 3] = q > 0.0f ? byteOf (1.0f - q * k) : 255;
        }
    return texture;
}
} // namespace

const SurfaceTexture& surfaceTexture (Surface surface)
{
    static std::array<std::once_flag, surfaceCount> flags;
    static std::array<SurfaceTexture, surfaceCount> textures;
    auto index = static_cast<int> (surface);
    // An index outside the table falls back to entry 0.
    if (index < 0 || index >= surfaceCount)
        index = 0;
    // Threads asking for the same surface wait for one build, while other surfaces have their own
    // flags. The returned reference stays valid, as the array is static and never resized.
    std::call_once (flags[std::size_t (index)],
                    [index] { textures[std::size_t (index)] = buildSurface (static_cast<Surface> (index)); });
    return textures[std::size_t (index)];
}
} // namespace nq::plugins::ui3d
