/*
 * Checks the dimensions derived from catalogue cymbals, in metres, and the surface and mesh made
 * from them. Height is measured along y from the centre of the bell at 0, and the plate falls away
 * below it, so most heights are negative.
 */
#include "nq/drums/kit/Catalogs.h"
#include "nq/drums/ui3d/CymbalGeometry.h"

#include <gtest/gtest.h>

namespace
{
using namespace nq::drums;
using namespace nq::drums::ui3d;

// Returns a reference into the catalogue. An unknown name records a failure and falls back to the
// first entry, so the caller still gets a valid model; the catalogue must not be empty.
const CymbalModel& named (std::span<const CymbalModel> catalog, std::string_view name)
{
    for (const auto& model : catalog)
        if (name == model.name)
            return model;
    ADD_FAILURE() << name;
    return catalog[0];
}

TEST (CymbalGeometry, ShapesOfTheCatalogCymbals)
{
    const auto crash = cymbalShape (named (crashModels(), "B20 Bright 16\""), 1.0f);
    // Half of 16 inches is 8 x 0.0254 = 0.2032 m. The rise is 0.1 of that radius, the bell radius
    // 0.22 of it, and the bell height 0.42 of the bell radius.
    EXPECT_NEAR (crash.radius, 0.2032f, 1e-6f);
    EXPECT_NEAR (crash.rise, 0.02032f, 1e-6f);
    EXPECT_NEAR (crash.bellRadius, 0.044704f, 1e-6f);
    EXPECT_NEAR (crash.bellHeight, 0.01877568f, 1e-6f);
    EXPECT_FLOAT_EQ (crash.thickness, 0.0014f);
    EXPECT_FALSE (crash.china);

    const auto china = cymbalShape (named (fxModels(), "China 18\""), 1.0f);
    EXPECT_TRUE (china.china);
    EXPECT_NEAR (china.radius, 0.2286f, 1e-6f);
    EXPECT_NEAR (china.rise, 0.0109728f, 1e-6f);
    EXPECT_NEAR (china.bellRadius, 0.0440055f, 1e-6f);
    EXPECT_NEAR (china.bellHeight, 0.0264033f, 1e-6f);
    // The upturned rim: 0.16 R above the plain bow at the edge.
    ui3d::CymbalShape plain = china;
    // Clearing only this flag leaves the bow and bell equal, so the difference at the edge is the
    // rim's alone: 0.16 x 0.2286 = 0.036576.
    plain.china = false;
    EXPECT_NEAR (cymbalSurfaceHeight (china, china.radius) - cymbalSurfaceHeight (plain, plain.radius), 0.036576f,
                 1e-6f);

    EXPECT_FLOAT_EQ (cymbalShape (named (rideModels(), "Rock Ping 20\""), 1.0f).thickness, 0.0025f);
}

TEST (CymbalGeometry, PlateIsContinuousAndEvenlyThick)
{
    const auto shape = cymbalShape (named (crashModels(), "B20 Bright 16\""), 1.0f);
    // Both formulas meet at the bell's edge.
    EXPECT_NEAR (cymbalSurfaceHeight (shape, shape.bellRadius), -shape.bellHeight, 1e-7f);
    EXPECT_NEAR (cymbalSurfaceHeight (shape, shape.bellRadius + 1e-6f), -shape.bellHeight, 1e-6f);
    EXPECT_EQ (cymbalSurfaceHeight (shape, 0.0f), 0.0f);

    const auto mesh = cymbalMesh (shape);
    ASSERT_FALSE (mesh.indices.empty());
    // The start values lie outside what the plate can reach, so the first vertices replace them.
    float lowest = 0.0f, highest = -1.0f, widest = 0.0f, innermost = 1.0f;
    for (const auto& v : mesh.vertices)
    {
        const float r = std::hypot (v.position.x, v.position.z);
        lowest = std::min (lowest, v.position.y);
        highest = std::max (highest, v.position.y);
        widest = std::max (widest, r);
        innermost = std::min (innermost, r);
        // Every vertex lies on the upper or the lower surface.
        const float top = cymbalSurfaceHeight (shape, r);
        // The tolerance of 0.2 mm is well below the 1.4 mm thickness, so the two surfaces cannot
        // be mistaken for each other.
        EXPECT_TRUE (std::abs (v.position.y - top) < 2e-4f || std::abs (v.position.y - (top - shape.thickness)) < 2e-4f)
            << r;
        // The flex weight runs with the radius over the plate radius.
        EXPECT_NEAR (v.extra, r / shape.radius, 2e-3f);
    }
    // The mesh begins at a centre hole of 5.5 mm radius, so its highest point is the hole's edge
    // and not the 0 at the centre.
    EXPECT_NEAR (highest, cymbalSurfaceHeight (shape, 0.0055f), 1e-5f);
    // At the rim's underside: 0.01878 + 0.02032 + 0.0014, about 40.5 mm below the centre.
    EXPECT_NEAR (lowest, -(shape.bellHeight + shape.rise) - shape.thickness, 1e-4f);
    EXPECT_NEAR (widest, shape.radius, 1e-4f);
    EXPECT_NEAR (innermost, 0.0055f, 1e-4f);
}
} // namespace
