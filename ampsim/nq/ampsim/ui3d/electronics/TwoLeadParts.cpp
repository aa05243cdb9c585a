/*
 * Builds the small parts with two leads as lists of pieces, each with a key, a function that makes
 * the mesh, a material and a place. Whatever the body looks like, its leads run out to z = -0.028
 * and z = 0.028 at height 0.0042, so one part can stand in for another without moving the ends.
 * All of them draw their wires through lead. The value passed in changes only the look: the band
 * colours of a resistor, the kind and size of a capacitor.
 */
#include "nq/ampsim/schematic/PartRenderer.h"
#include "nq/ampsim/ui3d/electronics/Electronics.h"
#include "nq/ampsim/ui3d/electronics/PartShapes.h"

#include "nq/plugins/ui3d/Textures.h"

#include <cmath>

namespace nq::ampsim::ui3d::electronics
{
using namespace nq::ampsim::ui3d::electronics;
namespace materials = plugins::ui3d::materials;

// The end points are captured by value, because the mesh function may run after this call has
// returned. Callers give the two wires of a part different keys, since their courses differ.
Piece lead (Vec3 from, Vec3 to, const std::string& key)
{
    return piece (
        key, [from, to] { return plugins::ui3d::mesh::rod (from, to, 0.00042f, 6); }, noShadow (pinMetal()));
}

Pieces resistor (double ohms)
{
    Pieces result;
    // The body is the same for every resistance, so one fixed key serves. Its profile swells to
    // 0.0031 near both ends and narrows to 0.0026 between them.
    result.push_back (piece (
        "el-resistor",
        []
        {
            return lathe ({ { 0, -0.0072f, c },
                            { 0.0026f, -0.0072f, s },
                            { 0.0031f, -0.0058f, s },
                            { 0.0031f, -0.0042f, s },
                            { 0.0026f, -0.003f, s },
                            { 0.0026f, 0.003f, s },
                            { 0.0031f, 0.0042f, s },
                            { 0.0031f, 0.0058f, s },
                            { 0.0026f, 0.0072f, s },
                            { 0, 0.0072f, c } },
                          20, true);
        },
        materials::plastic ({ 0.55f, 0.40f, 0.22f }, 0.45f), at (0, 0.0042f, 0)));
    const auto bands = parts::resistorBands (ohms);
    // The outer bands sit on the swollen ends and the inner two on the waist, so the radii follow
    // the body plus 0.00008; at the body's own radius the two surfaces would coincide and flicker.
    // The first three bands stand close together, the fourth apart.
    const float zs[] = { -0.005f, -0.0026f, -0.0006f, 0.005f };
    const float radii[] = { 0.00318f, 0.00268f, 0.00268f, 0.00318f };
    for (int k = 0; k < 4; ++k)
    {
        const float r = radii[k];
        // The mask drops the alpha byte before the colour goes from sRGB to linear.
        const auto colour = plugins::ui3d::linearFromSrgb (bands[static_cast<size_t> (k)].getARGB() & 0xffffffu);
        result.push_back (piece (
            "el-band-" + std::to_string (k),
            [r] {
                return lathe ({ { r, -0.0006f, c }, { r, 0.0006f, c } }, 20, true);
            },
            noShadow (materials::plastic (colour, 0.4f)), at (0, 0.0042f, zs[k])));
    }
    result.push_back (lead ({ 0, 0.0042f, -0.028f }, { 0, 0.0042f, -0.0072f }, "el-lead-a"));
    result.push_back (lead ({ 0, 0.0042f, 0.0072f }, { 0, 0.0042f, 0.028f }, "el-lead-b"));
    return result;
}

Pieces capacitor (double farads)
{
    // Styles 0 and 1 have bodies of fixed size. Any other style falls through to the round can,
    // the only one that scales with the value.
    const auto style = parts::capacitorStyleFor (farads);
    if (style == 0)
        return { piece (
                     "el-ceramic",
                     []
                     {
                         auto m = lathe ({ { 0, -0.0012f, c },
                                           { 0.004f, -0.0012f, s },
                                           { 0.0046f, 0, s },
                                           { 0.004f, 0.0012f, s },
                                           { 0, 0.0012f, c } },
                                         24, false);
                         // The quarter turn stands the disc on edge, its rim reaching down to
                         // 0.0085 - 0.0046 = 0.0039. The leads end at height 0.0052, inside the
                         // disc, so no gap shows.
                         m.transform (Mat4::rotationZ (1.5707963f));
                         return m;
                     },
                     materials::plastic ({ 0.5f, 0.22f, 0.06f }, 0.5f), at (0, 0.0085f, 0)),
                 lead ({ 0, 0.0042f, -0.028f }, { 0, 0.0052f, -0.0015f }, "el-cer-lead-a"),
                 lead ({ 0, 0.0052f, 0.0015f }, { 0, 0.0042f, 0.028f }, "el-cer-lead-b") };
    if (style == 1)
        return { piece (
                     "el-film", [] { return plugins::ui3d::mesh::roundedBox (0.0072f, 0.0115f, 0.017f, 0.0032f, 4); },
                     materials::plastic ({ 0.78f, 0.25f, 0.03f }, 0.22f), at (0, 0.0072f, 0)),
                 lead ({ 0, 0.0042f, -0.028f }, { 0, 0.0042f, -0.008f }, "el-film-lead-a"),
                 lead ({ 0, 0.0042f, 0.008f }, { 0, 0.0042f, 0.028f }, "el-film-lead-b") };

    // From here the value is in microfarads, and h is half the length of the can. Up to 1 the
    // smallest can is used, which also keeps zero away from the logarithm. Above that it grows by
    // decades: 10 gives L = 1, r = 0.0061 and h = 0.012; 100 gives r = 0.008 and h = 0.015.
    const auto u = static_cast<float> (farads * 1000000.0);
    float r = 0.0045f, h = 0.01f;
    if (u > 1.0f)
    {
        const float L = std::log10 (u);
        r = juce::jlimit (0.0045f, 0.0095f, std::fma (0.0019f, L, 0.0042f));
        h = juce::jlimit (0.01f, 0.017f, std::fma (0.003f, L, 0.009f));
    }
    // Cans of different size need different keys. The radius alone is enough: h is still at its
    // lower limit when r leaves its own, and reaches its upper limit before r does, so equal radii
    // go with equal lengths.
    const auto key = "el-elko-" + std::to_string (static_cast<int> (r * 100000.0f));
    const float y = r + 0.0008f;
    return { piece (
                 key,
                 [h, r]
                 {
                     // The groove keeps a fixed distance from the +z end; as h is at least 0.01,
                     // its points stay in rising order. The profile stops at 0.9 r, and the metal
                     // cap below closes that opening.
                     return lathe ({ { 0, -h, c },
                                     { 0.92f * r, -h, s },
                                     { r, -h + 0.0012f, s },
                                     { r, h - 0.0042f, s },
                                     { 0.9f * r, h - 0.0034f, s },
                                     { r, h - 0.0026f, s },
                                     { r, h - 0.0008f, s },
                                     { 0.9f * r, h, c } },
                                   24, true);
                 },
                 materials::plastic ({ 0.05f, 0.09f, 0.26f }, 0.35f), at (0, y, 0)),
             piece (
                 key + "-cap",
                 [r, h] {
                     return lathe ({ { 0.9f * r, h, c }, { 0, h, c } }, 24, true);
                 },
                 materials::metal ({ 0.8f, 0.8f, 0.82f }, 0.3f), at (0, y, 0)),
             lead ({ 0, 0.0042f, -0.028f }, { 0, y, -h }, key + "-lead-a"),
             lead ({ 0, y, h }, { 0, 0.0042f, 0.028f }, key + "-lead-b") };
}

Pieces inductor()
{
    return {
        piece (
            "el-inductor",
            []
            {
                // Eleven points from -0.006 to 0.006 alternate between radius 0.0042 and 0.0037,
                // which gives six ridges. The quarter turn about x then lays the axis along z,
                // where the leads are.
                std::vector<plugins::ui3d::ProfilePoint> profile { { 0, -0.0075f, false }, { 0.003f, -0.0075f, true } };
                for (int j = 0; j <= 10; ++j)
                    profile.push_back (
                        { j % 2 == 0 ? 0.0042f : 0.0037f, -0.006f + 0.0012f * static_cast<float> (j), true });
                profile.push_back ({ 0.003f, 0.0075f, true });
                profile.push_back ({ 0, 0.0075f, false });
                auto m = plugins::ui3d::mesh::lathe (profile, 20, false);
                m.transform (Mat4::rotationX (1.5707963f));
                return m;
            },
            materials::plastic ({ 0.03f, 0.2f, 0.07f }, 0.4f), at (0, 0.0048f, 0)),
        lead ({ 0, 0.0042f, -0.028f }, { 0, 0.0048f, -0.0075f }, "el-ind-lead-a"),
        lead ({ 0, 0.0048f, 0.0075f }, { 0, 0.0042f, 0.028f }, "el-ind-lead-b")
    };
}

Pieces diode()
{
    return { piece (
                 "el-diode",
                 []
                 {
                     return lathe ({ { 0, -0.0026f, c },
                                     { 0.0015f, -0.0026f, s },
                                     { 0.0017f, -0.002f, s },
                                     { 0.0017f, 0.002f, s },
                                     { 0.0015f, 0.0026f, s },
                                     { 0, 0.0026f, c } },
                                   16, true);
                 },
                 blackPlastic (0.3f), at (0, 0.0042f, 0)),
             piece (
                 "el-diode-band",
                 [] {
                     // The band's radius is 0.00004 larger than the body's, so it shows on top. It
                     // lies towards +z, from 0.001 to 0.0018, still on the straight part that ends
                     // at 0.002.
                     return lathe ({ { 0.00174f, -0.0004f, c }, { 0.00174f, 0.0004f, c } }, 16, true);
                 },
                 noShadow (materials::plastic ({ 0.75f, 0.75f, 0.75f }, 0.4f)), at (0, 0.0042f, 0.0014f)),
             lead ({ 0, 0.0042f, -0.028f }, { 0, 0.0042f, -0.0026f }, "el-diode-lead-a"),
             lead ({ 0, 0.0042f, 0.0026f }, { 0, 0.0042f, 0.028f }, "el-diode-lead-b") };
}
} // namespace nq::ampsim::ui3d::electronics
