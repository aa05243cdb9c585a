/*
 * Builds the smaller board parts, the potentiometer and the transformer as lists of pieces, each a
 * cached mesh with its own material and placement. The mesh lambdas go to piece() together with a
 * key, and pieces of the same shape repeat the key and differ only in placement. Dimensions are in
 * metres, and neighbouring solids mostly touch or overlap slightly so that no gap shows between
 * them. Changing a shape for one use only therefore needs a new key.
 */
#include "nq/ampsim/ui3d/electronics/Electronics.h"
#include "nq/ampsim/ui3d/electronics/PartShapes.h"

#include <cmath>

namespace nq::ampsim::ui3d::electronics
{
using namespace nq::ampsim::ui3d::electronics;
namespace materials = plugins::ui3d::materials;
namespace mesh = plugins::ui3d::mesh;

Pieces transistor()
{
    // The body spans heights 0.0045 to 0.0092, and the legs end at 0.0046, just inside its
    // underside.
    Pieces result { piece (
        "el-transistor", [] { return mesh::cylinder (0.0024f, 0.0045f, 0.0092f, 16, 0.0004f); },
        blackPlastic (0.35f)) };
    // lead() caches by key alone, so each leg needs a key of its own; with a shared key all three
    // would get the mesh of one position. The scaled z keeps the keys apart.
    for (const float z : { -0.0012f, 0.0f, 0.0012f })
        result.push_back (
            lead ({ 0, 0, z }, { 0, 0.0046f, z }, "el-tr-lead" + std::to_string (static_cast<int> (z * 10000.0f))));
    return result;
}

Pieces opAmp()
{
    return { piece (
                 "el-dip", [] { return mesh::roundedBox (0.0064f, 0.0032f, 0.0098f, 0.0003f, 2); }, blackPlastic (0.4f),
                 at (0, 0.0038f, 0)),
             piece (
                 "el-dip-pins",
                 []
                 {
                     // All eight pins are merged into one mesh, so the package stays at two
                     // pieces. The steps of 0.00254 from -0.00381 put the four pins of a side at
                     // -3.81, -1.27, 1.27 and 3.81 mm, centred on the body.
                     MeshData pins;
                     const auto pin = mesh::box (0.0004f, 0.0034f, 0.0006f);
                     for (const float side : { -1.0f, 1.0f })
                         for (int i = 0; i < 4; ++i)
                             pins.append (pin, Mat4::translation (0.0036f * side, 0.0018f,
                                                                  -0.00381f + 0.00254f * static_cast<float> (i)));
                     return pins;
                 },
                 pinMetal()) };
}

Pieces miniSwitch (bool on)
{
    // The tilt in radians goes into the lever's placement and not into its mesh, so both switch
    // positions can share one cached lever.
    const float a = on ? 0.4f : -0.4f;
    return { piece (
                 "el-switch", [] { return mesh::roundedBox (0.007f, 0.006f, 0.012f, 0.0005f, 2); },
                 materials::metal ({ 0.6f, 0.6f, 0.62f }, 0.35f), at (0, 0.004f, 0)),
             piece (
                 "el-switch-lever", [] { return mesh::cylinder (0.0011f, 0.0f, 0.008f, 10, 0.0003f); },
                 materials::chrome(), at (0, 0.007f, 0) * Mat4::rotationX (a)) };
}

Pieces supplyTerminal()
{
    return { piece (
                 "el-terminal",
                 []
                 {
                     // The profile begins and ends at radius 0, which closes the solid at the
                     // bottom and top. Its last height, 0.011, is where the metal cap below
                     // starts.
                     return lathe ({ { 0, 0, c },
                                     { 0.0045f, 0, c },
                                     { 0.0045f, 0.003f, s },
                                     { 0.0036f, 0.0045f, s },
                                     { 0.0036f, 0.011f, c },
                                     { 0, 0.011f, c } },
                                   20, false);
                 },
                 materials::plastic ({ 0.55f, 0.02f, 0.02f }, 0.35f)),
             piece (
                 "el-terminal-top", [] { return mesh::cylinder (0.0022f, 0.011f, 0.0135f, 14, 0.0004f); },
                 pinMetal()) };
}

Pieces valueTag()
{
    // The posts end at 0.0032, while the plate's underside is at 0.0034 - 0.00035 = 0.00305, so
    // they reach into the plate instead of stopping short of it.
    const auto post = [] { return mesh::cylinder (0.0008f, 0.0f, 0.0032f, 8, 0.0f); };
    return { piece (
                 "el-tag", [] { return mesh::roundedBox (0.013f, 0.0007f, 0.0085f, 0.0002f, 2); },
                 materials::metal ({ 0.72f, 0.55f, 0.22f }, 0.4f), at (0, 0.0034f, 0)),
             piece ("el-tag-post", post, pinMetal(), at (0, 0, -0.0012f)),
             piece ("el-tag-post", post, pinMetal(), at (0, 0, 0.0012f)) };
}

Pieces potentiometer()
{
    const auto lug = [] { return mesh::box (0.0022f, 0.006f, 0.0005f); };
    // The turned pieces pass onZ, so their profile heights are positions along z: the can and
    // wafer have negative heights behind the panel, the shaft, nut and knob positive ones in
    // front. The can ends at -0.0035, exactly where the wafer begins; move both together.
    return {
        piece (
            "el-pot-body",
            []
            {
                return lathe ({ { 0, -0.014f, c },
                                { 0.0115f, -0.014f, s },
                                { 0.012f, -0.013f, s },
                                { 0.012f, -0.0035f, c },
                                { 0, -0.0035f, c } },
                              32, true);
            },
            materials::metal ({ 0.62f, 0.62f, 0.64f }, 0.35f)),
        piece (
            "el-pot-wafer",
            []
            {
                return lathe (
                    { { 0, -0.0035f, c }, { 0.0125f, -0.0035f, c }, { 0.0125f, -0.0005f, c }, { 0, -0.0005f, c } }, 32,
                    true);
            },
            materials::plastic ({ 0.25f, 0.11f, 0.05f }, 0.6f)),
        piece (
            "el-pot-shaft",
            []
            {
                // Two points at the same height 0.008 make a flat shoulder, where the thick collar
                // of radius 0.0045 steps down to the shaft of 0.003. The shaft ends at 0.02,
                // hidden inside the knob, which reaches 0.022.
                return lathe ({ { 0, 0, c },
                                { 0.0045f, 0, c },
                                { 0.0045f, 0.008f, c },
                                { 0.003f, 0.008f, c },
                                { 0.003f, 0.02f, s },
                                { 0, 0.02f, c } },
                              20, true);
            },
            pinMetal()),
        piece (
            "el-pot-nut",
            []
            {
                // Six segments with faceted set turn the round profile into a hexagonal nut with
                // flat sides.
                return lathe ({ { 0, 0.003f, c }, { 0.007f, 0.003f, c }, { 0.007f, 0.0052f, c }, { 0, 0.0052f, c } }, 6,
                              true, true);
            },
            materials::nickel()),
        piece (
            "el-pot-knob",
            []
            {
                return lathe ({ { 0, 0.009f, c },
                                { 0.0095f, 0.009f, s },
                                { 0.0095f, 0.02f, s },
                                { 0.0085f, 0.022f, c },
                                { 0, 0.022f, c } },
                              28, true);
            },
            blackPlastic (0.3f)),
        piece ("el-pot-lug", lug, pinMetal(), at (-0.006f, 0.0145f, -0.002f)),
        piece ("el-pot-lug", lug, pinMetal(), at (0.0f, 0.0145f, -0.002f)),
        piece ("el-pot-lug", lug, pinMetal(), at (0.006f, 0.0145f, -0.002f)),
    };
}

Pieces transformer()
{
    // steel() returns a fresh material, so the brushed surface set here stays on the core and the
    // foot keeps the plain one.
    auto core = steel();
    core.surface = plugins::ui3d::Surface::brushed;
    core.surfaceScale = 0.15f;
    const auto bell = [] { return mesh::roundedBox (0.046f, 0.05f, 0.03f, 0.008f, 4); };
    const auto bellPaint = materials::paint ({ 0.02f, 0.02f, 0.022f }, 0.3f);
    // The core reaches z = 0.015 on either side and each bell starts at 0.026 - 0.015 = 0.011, so
    // the bells sink 4 mm into the core and their rounded inner edges are covered.
    return { piece (
                 "el-trafo-core", [] { return mesh::roundedBox (0.064f, 0.054f, 0.03f, 0.0008f, 2); }, core,
                 at (0, 0.03f, 0)),
             piece ("el-trafo-bell", bell, bellPaint, at (0, 0.03f, -0.026f)),
             piece ("el-trafo-bell", bell, bellPaint, at (0, 0.03f, 0.026f)),
             piece (
                 "el-trafo-foot", [] { return mesh::box (0.078f, 0.0016f, 0.03f); }, steel(), at (0, 0.0025f, 0)) };
}
} // namespace nq::ampsim::ui3d::electronics
