/*
 * Checks the procedural surface textures and the studio environment map by reading their texels on
 * the CPU. Surface textures hold four bytes per texel in two parallel arrays, colour and detail,
 * while the environment holds three floats per texel. The accessors return references to shared
 * objects, so the tests only read them. Sizes are asserted before texels are indexed, because a
 * wrong size would send the index arithmetic out of bounds.
 */
#include "nq/plugins/ui3d/Textures.h"

#include "Expectations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace nq::plugins::ui3d
{
using test::expectNear;

TEST (Textures, NoneIsFlatFourByFour)
{
    const auto& t = surfaceTexture (Surface::none);
    ASSERT_EQ (t.size, 4);
    EXPECT_FLOAT_EQ (t.repeatSize, 0.1f);
    for (std::size_t i = 0; i < 16; ++i)
    {
        // Comparing whole texels as vectors makes a failure print all four channels together.
        EXPECT_EQ (
            (std::vector<int> { t.colour[4 * i], t.colour[4 * i + 1], t.colour[4 * i + 2], t.colour[4 * i + 3] }),
            (std::vector<int> { 128, 128, 128, 128 }));
        EXPECT_EQ (
            (std::vector<int> { t.detail[4 * i], t.detail[4 * i + 1], t.detail[4 * i + 2], t.detail[4 * i + 3] }),
            (std::vector<int> { 128, 128, 255, 255 }));
    }
}

TEST (Textures, EverySurfaceTilesWithoutSeam)
{
    for (int s = 1; s < surfaceCount; ++s)
    {
        const auto& t = surfaceTexture (static_cast<Surface> (s));
        const auto n = t.size;
        ASSERT_GE (n, 256) << s;
        ASSERT_EQ (t.colour.size(), std::size_t (n * n * 4));
        // Rows are stored one after another, four bytes per texel: with n = 256, x = 1, y = 2 and
        // c = 3 the offset is 4 * 513 + 3 = 2055.
        auto texel = [&] (const std::vector<std::uint8_t>& bytes, int x, int y, int c)
        { return int (bytes[std::size_t (4 * (y * n + x) + c)]); };
        for (const auto* bytes : { &t.colour, &t.detail })
            for (int c = 0; c < 4; ++c)
            {
                // Steps across the wrap edges against the steps across the middle lines, where
                // every pattern's cells meet as they do at the edges.
                double wrapX = 0, wrapY = 0, middleX = 0, middleY = 0;
                for (int i = 0; i < n; ++i)
                {
                    wrapX += std::abs (texel (*bytes, 0, i, c) - texel (*bytes, n - 1, i, c));
                    wrapY += std::abs (texel (*bytes, i, 0, c) - texel (*bytes, i, n - 1, c));
                    middleX += std::abs (texel (*bytes, n / 2, i, c) - texel (*bytes, n / 2 - 1, i, c));
                    middleY += std::abs (texel (*bytes, i, n / 2, c) - texel (*bytes, i, n / 2 - 1, c));
                }
                // Adding n allows for patterns that are flat along the middle line: with a middle
                // sum of 0 the wrap edge may still differ by two levels per texel on average.
                EXPECT_LE (wrapX, 2.0 * (middleX + n)) << "surface " << s << " channel " << c;
                EXPECT_LE (wrapY, 2.0 * (middleY + n)) << "surface " << s << " channel " << c;
            }
    }
}

TEST (Textures, SurfacesHaveTheirSizesAndShowDetail)
{
    struct Case
    {
        Surface surface;
        int size;
        float repeat;
    };
    for (const auto c : { Case { Surface::woodFloor, 1024, 2.4f }, Case { Surface::powder, 256, 0.03f },
                          Case { Surface::tolex, 512, 0.055f }, Case { Surface::foam, 512, 0.3f } })
    {
        const auto& t = surfaceTexture (c.surface);
        EXPECT_EQ (t.size, c.size);
        EXPECT_FLOAT_EQ (t.repeatSize, c.repeat);
        // The range starts inverted, so the first texel sets both ends. The stride of 4 below
        // looks at the first detail channel alone.
        int minimum = 255, maximum = 0;
        for (std::size_t i = 0; i < t.detail.size(); i += 4)
            minimum = std::min (minimum, int (t.detail[i])), maximum = std::max (maximum, int (t.detail[i]));
        EXPECT_GT (maximum - minimum, 10) << int (c.surface);
    }
}

TEST (Textures, SurfaceAskedForByTwoThreadsIsTheSameObject)
{
    // Each thread writes its own slot and both are joined before the slots are read, so the test
    // itself has no data race. The texture must outlive the thread that asked for it, as it is
    // read after the joins.
    const SurfaceTexture* seen[2] = {};
    std::thread a ([&] { seen[0] = &surfaceTexture (Surface::carpet); });
    std::thread b ([&] { seen[1] = &surfaceTexture (Surface::carpet); });
    a.join();
    b.join();
    EXPECT_EQ (seen[0], seen[1]);
    EXPECT_EQ (seen[0]->size, 512);
    EXPECT_EQ (seen[0]->colour.size(), std::size_t (512 * 512 * 4));
}

TEST (Textures, EnvironmentLevelsAreFiniteAndNonNegative)
{
    const auto& env = studioEnvironment();
    ASSERT_EQ (env.levels.size(), 8u);
    // Each level halves both sides, from 512 by 256 at level 0 down to 4 by 2 at level 7.
    for (std::size_t i = 0; i < 8; ++i)
    {
        const auto& level = env.levels[i];
        EXPECT_EQ (level.width, 512 >> i);
        EXPECT_EQ (level.height, 256 >> i);
        ASSERT_EQ (level.texels.size(), std::size_t (level.width * level.height * 3));
        for (auto v : level.texels)
            ASSERT_TRUE (std::isfinite (v) && v >= 0.0f);
    }
    EXPECT_EQ (env.irradianceWidth, 32);
    EXPECT_EQ (env.irradianceHeight, 16);
    ASSERT_EQ (env.irradiance.size(), std::size_t (32 * 16 * 3));
    for (auto v : env.irradiance)
        ASSERT_TRUE (std::isfinite (v) && v >= 0.0f);

    // The key box shines in the sharpest level, towards its direction; the irradiance leaves it out.
    auto texelTowards = [] (const EnvironmentMap::Level& level, Vec3 d)
    {
        // Longitude and latitude become 0 to 1 across the map. The key direction lands on column
        // 200, row 59 of the 512 by 256 level. Straight down gives v of about 1, which would be
        // row 256, so the index is clamped to the last row.
        const auto u = std::atan2 (d.x, d.z) * 0.15915494f + 0.5f, v = std::acos (d.y) * 0.31830989f;
        const auto k = std::min (level.width - 1, int (u * float (level.width))),
                   j = std::min (level.height - 1, int (v * float (level.height)));
        return level.texels[std::size_t ((j * level.width + k) * 3)];
    };
    EXPECT_GT (texelTowards (env.levels[0], studioKeyDirection()), 10.0f);
    EXPECT_LT (texelTowards (env.levels[0], { 0, -1, 0 }), 0.5f);
}

TEST (Textures, SrgbConversionAndKeyDirection)
{
    expectNear (linearFromSrgb (0xFFFFFF), { 1, 1, 1 });
    expectNear (linearFromSrgb (0x000000), { 0, 0, 0 });
    expectNear (linearFromSrgb (0xFF80FFFFu), { 0.21586f, 1, 1 }, 1e-4f); // top byte ignored
    // 10 / 255 is about 0.039, low enough for the straight part of the sRGB curve, which divides
    // by 12.92 instead of taking a power.
    expectNear (linearFromSrgb (0x0A0000), { 10.0f / 255.0f / 12.92f, 0, 0 });
    // The vector has unit length, which the acos in the environment test relies on.
    expectNear (studioKeyDirection(), { -0.420542f, 0.747631f, 0.513996f }, 1e-5f);
}
} // namespace nq::plugins::ui3d
