/*
 * Builds a vacuum tube from the socket upwards, in a large or a small form that share one set of
 * formulas. The flag selects a handful of dimensions, and everything else is derived from them, so
 * the inner parts follow when the envelope changes. The order of the pushes matters, because users
 * of the result find the heater and plates by counting from the end.
 */
#include "nq/ampsim/ui3d/electronics/Electronics.h"
#include "nq/ampsim/ui3d/electronics/PartShapes.h"

namespace nq::ampsim::ui3d::electronics
{
using namespace nq::ampsim::ui3d::electronics;
namespace materials = plugins::ui3d::materials;
namespace mesh = plugins::ui3d::mesh;

Pieces tube (bool power)
{
    // The two sizes need separate key prefixes, since the same piece has different dimensions in
    // each and the cache goes by key.
    const std::string name = power ? "el-tube-power" : "el-tube-small";
    // H is the height of the glass, S the height where it starts and R its radius. The plates run
    // from lo to hi, which is 0.030 to 0.064 for a power tube and 0.014 to 0.038 for a small one.
    const float H = power ? 0.094f : 0.058f;
    const float S = power ? 0.016f : 0.004f;
    const float R = power ? 0.0165f : 0.0108f;
    const float lo = power ? S + 0.014f : S + 0.010f;
    const float hi = power ? H - 0.03f : H - 0.02f;
    const float heaterRadius = power ? 0.0016f : 0.0009f;

    Pieces result;
    result.push_back (piece (
        name + "-socket", [R] { return mesh::cylinder (R + 0.0025f, 0.0f, 0.004f, 28, 0.0008f); },
        materials::plastic ({ 0.16f, 0.13f, 0.09f }, 0.6f)));
    if (power)
        result.push_back (piece (
            name + "-base", [R, S] { return mesh::cylinder (R - 0.0008f, 0.004f, S + 0.001f, 28, 0.001f); },
            materials::plastic ({ 0.05f, 0.025f, 0.012f }, 0.35f)));
    // One mesh serves both discs, just below and just above the plates; 0.86 R keeps them inside
    // the glass.
    const auto mica = [R] { return mesh::cylinder (0.86f * R, 0.0f, 0.0006f, 20, 0.0f); };
    const auto micaMaterial = noShadow (materials::plastic ({ 0.2f, 0.19f, 0.16f }, 0.45f));
    result.push_back (piece (name + "-mica", mica, micaMaterial, at (0, lo - 0.002f, 0)));
    result.push_back (piece (name + "-mica", mica, micaMaterial, at (0, hi + 0.0015f, 0)));
    result.push_back (piece (
        name + "-getter",
        [R, H]
        {
            return lathe ({ { 0.93f * R, H - 1.25f * R, c },
                            { 0.93f * R, H - 0.75f * R, s },
                            { 0.7f * R, H - 0.28f * R, s },
                            { 0.3f * R, H - 0.1f * R, c } },
                          28, false);
        },
        noShadow (materials::chrome())));
    result.push_back (piece (
        name + "-glass",
        [R, S, H, power]
        {
            // t is the radius at height H and p the extra height of the centre. A small tube thus
            // ends in a 3 mm point at 0.061, a power tube in a flat top of radius 0.0033.
            const float t = power ? 0.2f * R : 0.0014f, p = power ? 0.0f : 0.003f;
            return lathe ({ { 0.85f * R, S, c },
                            { R, S + 0.003f, s },
                            { R, H - 0.9f * R, s },
                            { 0.82f * R, H - 0.35f * R, s },
                            { 0.35f * R, H - 0.0015f, s },
                            { t, H, s },
                            { 0, H + p, c } },
                          32, false);
        },
        glass()));
    // The heater sticks out 1 mm beyond the plates at both ends, which keeps its glow visible
    // where a power tube's single plate box encloses it. New pieces belong before this one.
    result.push_back (piece (
        name + "-heater",
        [heaterRadius, lo, hi] { return mesh::cylinder (heaterRadius, lo - 0.001f, hi + 0.001f, 10, 0.0f); },
        materials::light ({ 1.0f, 0.36f, 0.07f }, 1.2f)));
    result.push_back (piece (
        name + "-plates",
        [power, R, lo, hi]
        {
            const float y = (lo + hi) / 2.0f;
            if (power)
            {
                auto plate = mesh::roundedBox (1.25f * R, hi - lo, 0.8f * R, 0.002f, 2);
                plate.transform (Mat4::translation (0, y, 0));
                return plate;
            }
            // Two plates centred at -0.46 R and 0.46 R, each 0.5 R wide, leave a gap of 0.21 R or
            // about 2.3 mm on either side of the axis, so the heater of radius 0.9 mm shows
            // between them.
            MeshData plates;
            const auto plate = mesh::roundedBox (0.5f * R, hi - lo, 0.9f * R, 0.001f, 2);
            plates.append (plate, Mat4::translation (-0.46f * R, y, 0));
            plates.append (plate, Mat4::translation (0.46f * R, y, 0));
            return plates;
        },
        noShadow (materials::metal ({ 0.1f, 0.1f, 0.105f }, 0.65f))));
    return result;
}
} // namespace nq::ampsim::ui3d::electronics
