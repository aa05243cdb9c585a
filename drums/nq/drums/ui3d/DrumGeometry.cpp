/*
 * Assembles a drum from lathed profiles, boxes and rods, in metres, in a frame whose Y axis is the
 * drum's axis. The batter edge of the shell is at y = 0 and the resonant edge at y = -depth.
 * buildDrum puts the batter head into heads and everything else into body. It takes lug sizes and
 * heights from lugLayout and the hoop's outline from hoopProfile, and places repeated fittings by
 * building them at +x and turning them about the axis.
 */
#include "nq/drums/ui3d/DrumGeometry.h"

#include <algorithm>
#include <cmath>

namespace nq::drums::ui3d
{
namespace
{
namespace mesh = plugins::ui3d::mesh;
using plugins::ui3d::ProfilePoint;

// A profile point written with its corner flag: a corner is a crease, anything else is smooth.
ProfilePoint point (float radius, float y, bool corner = false) { return { radius, y, !corner }; }

/** Turns the local frame about the drum axis so that +x points at azimuth a. */
Mat4 azimuth (float a) { return Mat4::rotationY (-a); }

Mat4 placed (float x, float y, float z) { return Mat4::translation (x, y, z); }

/** A capsule along Y: radius a, total length b. */
MeshData lugBody (float a, float b)
{
    // Distance from the middle to the centre of each round cap; b should be at least 2a, or the
    // caps would overlap. Radius 0.0085 and length 0.05 give 0.0165.
    const float h = b / 2.0f - a;
    std::vector<ProfilePoint> profile;
    for (int k = 0; k <= 5; ++k)
    {
        const float t = -juce::MathConstants<float>::pi / 2.0f +
                        static_cast<float> (k) * (juce::MathConstants<float>::pi / 2.0f) / 5.0f;
        profile.push_back (point (a * std::cos (t), a * std::sin (t) - h, true));
    }
    for (int k = 0; k <= 5; ++k)
    {
        const float t = static_cast<float> (k) * (juce::MathConstants<float>::pi / 2.0f) / 5.0f;
        profile.push_back (point (a * std::cos (t), a * std::sin (t) + h, true));
    }
    // The cosine of a rounded quarter turn is not exactly zero, so the poles are set by hand to
    // close the tips.
    profile.front().radius = 0.0f;
    profile.back().radius = 0.0f;
    return mesh::lathe (profile, 12, false);
}

MeshData merged (const MeshData& a, const Mat4& ma, const MeshData& b, const Mat4& mb)
{
    MeshData out;
    out.append (a, ma);
    out.append (b, mb);
    return out;
}
} // namespace

LugLayout lugLayout (const DrumSpec& spec) noexcept
{
    // Tube and long lugs run along the shell, leaving room at the hoops.
    const float h = spec.depth;
    const bool extended = spec.lugStyle == 1 || spec.lugStyle == 3;
    const float k = spec.kick ? 0.1f : 0.07f;
    LugLayout l;
    l.twin = h > 0.22f && !extended;
    l.radius = spec.lugStyle == 3 ? 0.0095f : 0.0085f;
    if (spec.lugStyle == 1)
        l.length = std::max (h - k, 0.04f);
    else if (spec.lugStyle == 3)
        l.length = 0.72f * std::max (h - k, 0.04f);
    else
        l.length = l.twin ? 0.05f : std::min (0.6f * h, 0.075f);
    l.yTop = l.twin ? -0.075f : -h / 2;
    l.yBottom = l.twin ? 0.075f - h : -h / 2;
    return l;
}

// Outline of the batter hoop's cross-section, with y = 0 at the shell's edge. The last point
// repeats the first, which closes the ring. For metal hoops t sets the wall: 0.0025 gives 3 mm
// between r + 0.006 and the outer face, and 0.0045 gives 5 mm.
std::vector<ProfilePoint> hoopProfile (const DrumSpec& spec)
{
    const float r = spec.radius;
    if (spec.woodHoops && !spec.kick)
        return { point (r + 0.02f, -0.022f), point (r + 0.02f, 0.016f), point (r + 0.006f, 0.016f),
                 point (r + 0.006f, -0.022f), point (r + 0.02f, -0.022f) };
    if (spec.kick)
        return { point (r + 0.019f, -0.03f), point (r + 0.019f, 0.011f), point (r + 0.004f, 0.011f),
                 point (r + 0.004f, -0.03f), point (r + 0.019f, -0.03f) };
    const float t = spec.heavyHoops ? 0.0045f : 0.0025f;
    return { point (r + 0.0165f, -0.017f),    point (r + 0.0165f, -0.014f),   point (r + 0.0065f + t, -0.014f),
             point (r + 0.0065f + t, 0.011f), point (r + 0.01f + t, 0.0135f), point (r + 0.01f + t, 0.015f),
             point (r + 0.006f, 0.015f),      point (r + 0.006f, -0.017f),    point (r + 0.0165f, -0.017f) };
}

void buildDrum (Part& body, Part& heads, const DrumSpec& spec)
{
    const float r = spec.radius, h = spec.depth;
    const int segs = r > 0.2f ? 112 : 88;
    const auto& hoop = spec.kick || spec.woodHoops ? spec.hoop : spec.hardware;
    const auto& hw = spec.hardware;
    const auto identity = Mat4::identity();

    body.add (
        spec.shell,
        mesh::lathe ({ point (r, -h), point (r, 0), point (r - 0.007f, 0), point (r - 0.007f, -h), point (r, -h) },
                     segs, false),
        identity);

    auto profile = hoopProfile (spec);
    body.add (hoop, mesh::lathe (profile, segs, false), identity);
    // The resonant hoop is the batter hoop mirrored about the middle of the shell: with h = 0.3, y
    // = 0.015 becomes -0.315. Mirroring reverses the direction of the outline, so the points are
    // reversed as well to keep the faces pointing outwards.
    std::reverse (profile.begin(), profile.end());
    for (auto& p : profile)
        p.y = -h - p.y;
    body.add (hoop, mesh::lathe (profile, segs, false), identity);

    float badgeOffset = 0.0005f;
    if (spec.centreBead)
    {
        body.add (spec.shell,
                  mesh::lathe ({ point (r, -h / 2 - 0.01f), point (r + 0.0045f, -h / 2 - 0.004f, true),
                                 point (r + 0.0045f, -h / 2 + 0.004f, true), point (r, -h / 2 + 0.01f) },
                               segs, false),
                  identity);
        // The bead stands 0.0045 proud of the shell, so the badge moves just beyond it instead of
        // being buried.
        badgeOffset = 0.0046f;
    }

    auto badge = hw;
    badge.name = "badge";
    badge.baseColour = { 0.72f, 0.58f, 0.30f };
    badge.roughness = 0.3f;
    // Read from the right: tip the cylinder's axis from Y to +x, move it out to the shell at half
    // depth, then turn it to its azimuth.
    body.add (badge, mesh::cylinder (0.017f, 0.0f, 0.002f, 16, 0.0f),
              azimuth (0.16f) * placed (r + badgeOffset, -h / 2, 0) *
                  Mat4::rotationZ (-juce::MathConstants<float>::pi / 2));

    std::vector<ProfilePoint> batter { point (r + 0.0055f, -0.012f), point (r + 0.0045f, 0.0005f, true),
                                       point (r + 0.001f, 0.003f, true) };
    // Adds rings at every twelfth of the radius, ending at the centre, so the head has vertices
    // across its surface and not just at the rim. A radius of 0.18 puts them 0.015 apart.
    for (int k = 11; k >= 0; --k)
        batter.push_back (point (static_cast<float> (k) * r / 12.0f, 0.003f, true));
    heads.add (spec.batter, mesh::scaleExtra (mesh::lathe (batter, segs, false), r), identity);

    body.add (spec.resonant,
              mesh::lathe ({ point (0, -h - 0.003f), point (r + 0.001f, -h - 0.003f, true),
                             point (r + 0.0045f, -h - 0.0005f, true), point (r + 0.0055f, -h + 0.012f) },
                           segs, true),
              identity);

    const auto layout = lugLayout (spec);
    const float lugR = r + 0.0125f;
    const float length = layout.length, yTop = layout.yTop, yBottom = layout.yBottom;
    const bool twin = layout.twin;

    MeshData lug = lugBody (layout.radius, length);
    MeshData plate = mesh::box (0.008f, 0.7f * length, 0.016f);
    // Style 1 swaps the lug for a slim tube held by two blocks at 0.32 of its length either side
    // of the middle, and style 2 for two crossed boxes. Other styles keep the capsule and the
    // plain plate.
    if (spec.lugStyle == 1)
    {
        lug = lugBody (0.0048f, length);
        const auto block = mesh::box (0.01f, 0.012f, 0.012f);
        plate = merged (block, placed (0, 0.32f * length, 0), block, placed (0, -0.32f * length, 0));
    }
    else if (spec.lugStyle == 2)
    {
        lug =
            merged (mesh::box (0.017f, length, 0.024f), identity, mesh::box (0.021f, 0.45f * length, 0.018f), identity);
    }
    const auto rodEnd = mesh::cylinder (0.0052f, 0.0f, 0.008f, 8, 0.0f);
    const auto claw = mesh::box (0.016f, 0.05f, 0.014f);

    for (int i = 0; i < spec.lugCount; ++i)
    {
        // The half step keeps azimuth 0 free: eight lugs stand at 22.5, 67.5 degrees and so on.
        // With no lugs the loop does not run, so the division by lugCount is never reached.
        const auto turn = azimuth ((static_cast<float> (i) + 0.5f) * 2.0f * juce::MathConstants<float>::pi /
                                   static_cast<float> (spec.lugCount));
        body.add (hw, lug, turn * placed (lugR, yTop, 0));
        body.add (hw, plate, turn * placed (r + 0.004f, yTop, 0));
        if (twin)
        {
            body.add (hw, lug, turn * placed (lugR, yBottom, 0));
            body.add (hw, plate, turn * placed (r + 0.004f, yBottom, 0));
        }
        // Tension rods run from the hoop to 0.4 of the lug's length from its centre. The lug ends
        // at 0.5, so the rod's end is hidden inside it. The lower rod mirrors the hoop height as
        // -h - hoopY.
        const float hoopY = spec.kick ? 0.0f : -0.006f;
        body.add (hw, mesh::rod ({ lugR, hoopY, 0 }, { lugR, yTop + 0.4f * length, 0 }, 0.0028f, 6), turn);
        body.add (hw, mesh::rod ({ lugR, -h - hoopY, 0 }, { lugR, yBottom - 0.4f * length, 0 }, 0.0028f, 6), turn);
        if (spec.kick)
        {
            body.add (hw, claw, turn * placed (r + 0.018f, -0.012f, 0));
            body.add (hw, claw, turn * placed (r + 0.018f, 0.012f - h, 0));
            // The kick's rods end in T-shaped handles: a crossbar along z and a short stem, set 4
            // mm further out than the lugs.
            const float x = lugR + 0.004f;
            body.add (hw, mesh::rod ({ x, 0.018f, -0.016f }, { x, 0.018f, 0.016f }, 0.003f, 6), turn);
            body.add (hw, mesh::rod ({ x, -h - 0.018f, -0.016f }, { x, -h - 0.018f, 0.016f }, 0.003f, 6), turn);
            body.add (hw, mesh::rod ({ x, 0, 0 }, { x, 0.02f, 0 }, 0.0028f, 6), turn);
            body.add (hw, mesh::rod ({ x, -h, 0 }, { x, -h - 0.02f, 0 }, 0.0028f, 6), turn);
        }
        else
        {
            body.add (hw, rodEnd, turn * placed (lugR, -0.014f, 0));
            body.add (hw, rodEnd, turn * placed (lugR, 0.006f - h, 0));
        }
    }

    // A short stub through the shell wall at azimuth 0, between two lugs because of the half step
    // above.
    body.add (hw, mesh::rod ({ r - 0.002f, -h / 2, 0 }, { r + 0.0015f, -h / 2, 0 }, 0.006f, 10), identity);

    if (spec.snare)
    {
        // The two fittings sit on opposite sides, a quarter turn either way from azimuth 0.
        const auto left = azimuth (-juce::MathConstants<float>::pi / 2),
                   right = azimuth (juce::MathConstants<float>::pi / 2);
        const float ys = -0.55f * h;
        body.add (hw, mesh::box (0.02f, std::min (0.7f * h, 0.075f), 0.032f), left * placed (r + 0.012f, ys, 0));
        body.add (hw, mesh::rod ({ r + 0.022f, ys, 0 }, { r + 0.04f, ys + 0.045f, 0 }, 0.004f, 8), left);
        body.add (hw, mesh::sphere (0.007f, 10), left * placed (r + 0.04f, ys + 0.045f, 0));
        body.add (hw, mesh::box (0.014f, 0.035f, 0.03f), right * placed (r + 0.009f, 0.03f - h, 0));
        if (spec.wires)
        {
            // Works on a copy, so the changed name, roughness and parameters do not reach the
            // other hardware.
            auto wires = hw;
            wires.name = "wires";
            wires.roughness = 0.3f;
            wires.custom = 8;
            wires.parameter = { 0, 1, 0, 0 };
            // Lies 2.5 mm beyond the resonant head's plane at -h - 0.003 and spans 0.9 of the
            // diameter along z, from one fitting towards the other.
            body.add (wires, mesh::box (0.085f, 0.0016f, 1.8f * r), placed (0, -h - 0.0055f, 0));
        }
    }
}
} // namespace nq::drums::ui3d
