/*
 * Builds the meshes, materials and placements of panel hardware from profile tables written as
 * radius and height in part units. A public function picks the tables for a style, lathePiece or
 * marker scales them by k and asks the mesh cache for the result under a key from keyFor, and the
 * caller gets a list of pieces. Colours and the lit state go into the material and never into the
 * key, so parts that differ only in colour share geometry. Anything that changes a shape must
 * therefore change the key too.
 */
#include "nq/plugins/ui3d/Parts.h"

#include "nq/plugins/ui3d/Materials.h"
#include "nq/plugins/ui3d/MeshGenerators.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace nq::plugins::ui3d::parts
{
namespace
{
constexpr float partsPi = std::numbers::pi_v<float>;

using Profile = std::vector<ProfilePoint>;

// Revolves a profile and turns it so that its y, the height, ends up on +Z. The key alone tells
// the cache which mesh is meant: two calls with one key must agree in profile, scale, segments and
// faceting.
std::shared_ptr<const MeshData> latheMesh (const std::string& key, const Profile& profile, float scale, int segments,
                                           bool faceted)
{
    return cachedMesh (key,
                       [&]
                       {
                           // The profile is const and still in part units, so the scaling works on
                           // a copy.
                           auto scaled = profile;
                           for (auto& p : scaled)
                               p.radius *= scale, p.y *= scale;
                           auto m = mesh::lathe (scaled, segments, faceted);
                           // The lathe turns about Y; a quarter turn about X carries +Y onto +Z,
                           // away from the panel.
                           m.transform (Mat4::rotationX (partsPi / 2));
                           return m;
                       });
}

// Segments and faceting are missing from the key, so a name must keep to one choice of both.
// Changing the colour through the material needs no new name.
Piece lathePiece (const char* name, const std::string& style, float k, const Profile& profile, int segments,
                  Material material, bool faceted = false)
{
    return { latheMesh (keyFor (name, style, k), profile, k, segments, faceted), std::move (material), Mat4 {} };
}

// Makes a thin strip that runs from inner to outer along Y. It is tilted about its own centre
// first and then moved, so height is that of the strip's middle; a positive slope lowers the outer
// end. With inner 19.5 and outer 28 the strip is 8.5 long and centred at y = 23.75. None of these
// sizes are in the key, hence the separate mark names per strip.
Piece marker (float w, float inner, float outer, float height, float slope, float k, Vec3 colour,
              const std::string& key)
{
    auto material = materials::plastic (colour, 0.45f);
    // The strip lies against the part it marks and should not darken it with a shadow of its own.
    material.castsShadow = false;
    return { cachedMesh (key, [&] { return mesh::roundedBox (w * k, (outer - inner) * k, 0.7f * k, 0.25f * k, 2); }),
             material, Mat4::translation (0, (inner + outer) / 2 * k, height * k) * Mat4::rotationX (-slope) };
}

// Plain unweighted sum, used by the dome knob as a rough measure of which colour is brighter.
float componentSum (Vec3 c) { return c.x + c.y + c.z; }

// Shortens the tables below: it fills the third field of a ProfilePoint, where led writes true.
// Points without it take that field's default.
constexpr bool s = true;
} // namespace

// A scale of 0.001 with "knob-dome" and "dome" gives "knob-dome/dome/0.0010000". Scales that agree
// in all seven decimals share a key and so a mesh.
std::string keyFor (const std::string& pieceName, const std::string& style, float scale)
{
    // Enough for the largest float: sign, 39 digits, point, seven decimals and the terminator take
    // 49 bytes.
    char number[64];
    std::snprintf (number, sizeof (number), "%.7f", double (scale));
    return pieceName + "/" + style + "/" + number;
}

// Each style adds its turned body first and then its marks. An unknown style name still enters the
// keys, so it gets its own cache entries for the pointer shape.
std::vector<Piece> knob (const std::string& style, Vec3 bodyColour, Vec3 accentColour, bool metallicBody, float k)
{
    const auto body = metallicBody ? materials::metal (bodyColour, 0.18f) : materials::plastic (bodyColour, 0.28f);
    auto markerKey = [&] (const char* name) { return keyFor (name, style, k); };
    std::vector<Piece> pieces;

    if (style == "skirt")
    {
        pieces.push_back (lathePiece ("knob-skirt", style, k,
                                      { { 0, 0 }, { 29, 0 }, { 29, 2.5f, s }, { 27.5f, 4, s }, { 19, 7 }, { 17, 7 } },
                                      48, materials::metal (accentColour, 0.3f)));
        // The cap starts at radius 18 and height 6.5, outside and below the skirt's inner edge at
        // 17 and 7, so the overlap hides that open edge.
        pieces.push_back (lathePiece ("knob-skirt-cap", style, k,
                                      { { 18, 6.5f }, { 18, 24, s }, { 17, 26.5f, s }, { 14.5f, 27.5f }, { 0, 27.5f } },
                                      48, body));
        pieces.push_back (marker (2.2f, 6, 17, 27.6f, 0, k, { 0.85f, 0.85f, 0.82f }, markerKey ("mark-a")));
        // The slope follows the skirt's cone, which falls 3 units over 8.5 from radius 19 to 27.5:
        // atan (3 / 8.5) is about 0.34.
        pieces.push_back (marker (2.6f, 19.5f, 28, 5.75f, 0.34f, k, { 0.01f, 0.01f, 0.01f }, markerKey ("mark-b")));
    }
    else if (style == "chicken")
    {
        pieces.push_back (lathePiece ("knob-chicken-base", style, k,
                                      { { 0, 0 }, { 19, 0 }, { 20, 1.5f, s }, { 20, 7, s }, { 18, 9 }, { 0, 9 } }, 48,
                                      body));
        auto head = cachedMesh (keyFor ("knob-chicken-head", style, k),
                                [k]
                                {
                                    auto m = mesh::roundedBox (15 * k, 46 * k, 13 * k, 3.5f * k, 4);
                                    for (auto& v : m.vertices)
                                    {
                                        // Runs from 0 at the tail (-Y) to 1 at the tip (+Y). The
                                        // width factor falls from 1.2 to 0.3, so a 15 wide box
                                        // becomes 18 at the tail and 4.5 at the tip; the depth
                                        // shrinks to 0.65 of itself at the tip.
                                        const auto c = v.position.y / (46 * k) + 0.5f;
                                        v.position.x *= 1.2f - 0.9f * c * c;
                                        v.position.z *= 1.0f - 0.35f * c;
                                    }
                                    return m;
                                });
        // Shifted by 5, the 46 long head spans y from -18 to 28, so its tip reaches past the
        // base's radius of 20.
        pieces.push_back ({ head, body, Mat4::translation (0, 5 * k, 14 * k) });
        pieces.push_back (marker (2.2f, -6, 26, 20.2f, 0.07f, k, accentColour, markerKey ("mark-c")));
    }
    else if (style == "dome")
    {
        pieces.push_back (lathePiece (
            "knob-dome", style, k,
            { { 0, 0 }, { 26, 0 }, { 27, 2, s }, { 27, 10, s }, { 24.5f, 17, s }, { 16, 21, s }, { 0, 22 } }, 48,
            body));
        // The metal top appears only for a strictly brighter accent: a body of 0.1, 0.1, 0.1 (sum
        // 0.3) with an accent of 0.8, 0.1, 0.1 (sum 1.0) gets one, equal sums do not.
        if (componentSum (accentColour) > componentSum (bodyColour))
            pieces.push_back (lathePiece ("knob-dome-top", style, k,
                                          { { 14, 20.6f }, { 14, 22.2f, s }, { 12.5f, 22.9f, s }, { 0, 23.1f } }, 48,
                                          materials::metal (accentColour, 0.2f)));
        pieces.push_back (marker (2.4f, 15, 25.5f, 19.8f, 0.5f, k, accentColour, markerKey ("mark-d")));
    }
    else if (style == "machined")
    {
        // The dips to 19.3 in a face at height 20 cut two concentric grooves. This style makes its
        // own metal from the body colour, whatever metallicBody says.
        pieces.push_back (lathePiece ("knob-machined", style, k,
                                      { { 0, 0 },
                                        { 27, 0 },
                                        { 27, 18, s },
                                        { 25.5f, 20 },
                                        { 23, 20 },
                                        { 22.5f, 19.3f },
                                        { 18.5f, 19.3f },
                                        { 18, 20 },
                                        { 13.5f, 20 },
                                        { 13, 19.3f },
                                        { 8.5f, 19.3f },
                                        { 8, 20 },
                                        { 0, 20 } },
                                      48, materials::metal (bodyColour, 0.26f)));
        // The ring reaches radius 27.9 against the body's 27, so it stands out from the side wall.
        pieces.push_back (lathePiece ("knob-machined-ring", style, k,
                                      { { 27.4f, 0.5f }, { 27.9f, 1, s }, { 27.9f, 3, s }, { 27.4f, 3.5f } }, 48,
                                      materials::plastic (accentColour, 0.4f)));
        pieces.push_back (marker (3, 8, 21, 20.1f, 0, k, accentColour, markerKey ("mark-e")));
    }
    else
    {
        pieces.push_back (lathePiece ("knob-pointer", style, k,
                                      { { 0, 0 },
                                        { 25, 0 },
                                        { 26, 1.5f, s },
                                        { 25, 9, s },
                                        { 19.5f, 12, s },
                                        { 18.5f, 26, s },
                                        { 17, 28 },
                                        { 0, 28 } },
                                      48, body));
        // The ribs come on top of the pointer body and are joined into one mesh, so they cost a
        // single piece.
        if (style == "ribbed")
        {
            auto ribs = cachedMesh (keyFor ("knob-ribs", style, k),
                                    [k]
                                    {
                                        const auto rib = mesh::roundedBox (2.2f * k, 2.6f * k, 14 * k, 0.8f * k, 2);
                                        MeshData m;
                                        // Each rib is first pushed out along Y and then turned
                                        // about Z in steps of 15 degrees; the other order would
                                        // stack all 24 in one place. Being 14 long and centred at
                                        // height 19, they cover 12 to 26, the shaft of the profile
                                        // above.
                                        for (int j = 0; j < 24; ++j)
                                            m.append (rib, Mat4::rotationZ (float (j) * 2 * partsPi / 24) *
                                                               Mat4::translation (0, 18.6f * k, 19 * k));
                                        return m;
                                    });
            pieces.push_back ({ ribs, body, Mat4 {} });
        }
        pieces.push_back (marker (2.8f, 0, 17.5f, 28.1f, 0, k, accentColour, markerKey ("mark-f")));
        // Lies on the flared foot, which falls 3 units over 5.5 between radius 19.5 and 25, hence
        // the slope of about 0.5.
        pieces.push_back (marker (2.8f, 20, 25, 10.3f, 0.5f, k, accentColour, markerKey ("mark-g")));
    }
    return pieces;
}

std::vector<Piece> switchBase (const std::string& style, float k)
{
    // The bezel is 3 thick and raised by half of that, which puts its back on the panel plane.
    if (style == "rocker")
        return { { cachedMesh (keyFor ("switch-bezel", style, k),
                               [k] { return mesh::roundedBox (19 * k, 33 * k, 3 * k, 1.2f * k, 3); }),
                   materials::plastic ({ 0.012f, 0.012f, 0.012f }, 0.4f), Mat4::translation (0, 0, 1.5f * k) } };
    // Six faceted segments turn the round profile into a hexagon nut. The collar begins at 3.5,
    // below the nut's top at 3.9, so no gap shows between them.
    return { lathePiece ("switch-nut", style, k, { { 0, 0 }, { 10, 0 }, { 10, 3 }, { 8.6f, 3.9f }, { 0, 3.9f } }, 6,
                         materials::nickel(), true),
             lathePiece ("switch-collar", style, k,
                         { { 5.2f, 3.5f }, { 5.2f, 7.5f, s }, { 4.4f, 8.6f }, { 2.6f, 8.6f } }, 32,
                         materials::chrome()) };
}

// The lever is built around its own origin, not in its mounted place: switchPivot gives the height
// to set it at and switchTilt the angle.
std::vector<Piece> switchLever (const std::string& style, Vec3 colour, float k)
{
    if (style == "rocker")
        return { { cachedMesh (keyFor ("switch-rocker", style, k),
                               [k] { return mesh::roundedBox (14 * k, 28 * k, 7 * k, 2 * k, 3); }),
                   materials::plastic (colour, 0.35f), Mat4::translation (0, 0, k) } };
    return { lathePiece ("switch-lever", style, k,
                         { { 0, 0 },
                           { 2.3f, 0 },
                           { 2.7f, 10, s },
                           { 3.5f, 14.5f, s },
                           { 3.1f, 17.5f, s },
                           { 1.6f, 19, s },
                           { 0, 19.3f } },
                         24, materials::metal (colour, 0.1f)) };
}

float switchPivot (const std::string& style, float k)
{
    return (style == "rocker" || style == "slide") ? 2 * k : 6 * k;
}

// The factors are 11 and 24 degrees in radians. The minus sign makes position +1 lean the lever
// towards +Y, the top, and 0 leaves it upright.
float switchTilt (const std::string& style, int position)
{
    return float (position) * ((style == "rocker" || style == "slide") ? -0.19198623f : -0.41887903f);
}

std::vector<Piece> footswitchBase (Vec3 colour, float k)
{
    // The neck is slightly wider than the nut's opening (19.5 against 19) and starts below its
    // top, so the two close without a gap.
    return { lathePiece ("foot-nut", "", k, { { 0, 0 }, { 25, 0 }, { 25, 5 }, { 22, 6.5f }, { 19, 6.5f } }, 6,
                         materials::metal (colour, 0.2f), true),
             lathePiece ("foot-neck", "", k, { { 19.5f, 5 }, { 19.5f, 10 }, { 0, 10 } }, 32,
                         materials::metal (0.5f * colour, 0.35f)) };
}

std::vector<Piece> footswitchCap (Vec3 colour, float k)
{
    // The cap's wall starts at height 8, 2 units below the neck's flat top at 10, so its open
    // lower edge stays hidden.
    return { lathePiece ("foot-cap", "", k, { { 17, 8 }, { 17, 20, s }, { 15.5f, 23, s }, { 9, 25, s }, { 0, 25.6f } },
                         40, materials::metal (colour, 0.09f)) };
}

std::vector<Piece> jack()
{
    // With the scale fixed, the plain names below suffice as keys. A variable scale would need
    // keyFor, or jacks of different size would share one mesh.
    const float k = 0.001f;
    auto hole = materials::plastic ({ 0.004f, 0.004f, 0.004f }, 0.8f);
    hole.castsShadow = false;
    return { { latheMesh ("jack-nut", { { 0, 0 }, { 7, 0 }, { 7, 2 }, { 6, 2.6f }, { 5, 2.6f } }, k, 6, true),
               materials::nickel(), Mat4 {} },
             { latheMesh ("jack-sleeve", { { 5.2f, 2 }, { 5.2f, 4.5f, s }, { 4.6f, 5 }, { 3.3f, 5 }, { 3.3f, 1 } }, k,
                          28, false),
               materials::chrome(), Mat4 {} },
             { latheMesh ("jack-hole", { { 3.3f, 1.2f }, { 0, 1.2f } }, k, 20, false), hole, Mat4 {} } };
}

std::vector<Piece> led (Vec3 colour, bool lit, float k)
{
    // A short straight wall, then a quarter circle in 15 degree steps: j = 0 gives radius 4.2 at
    // height 3.5, j = 6 gives radius 0 at 7.7, which closes the dome on the axis.
    Profile lens { { 4.2f, 1.5f } };
    for (int j = 0; j <= 6; ++j)
    {
        const auto a = float (j) * partsPi / 12;
        lens.push_back ({ 4.2f * std::cos (a), 3.5f + 4.2f * std::sin (a), true });
    }
    // Lit and dark lenses use the same key; only the material changes, so switching the light
    // needs no new mesh.
    return { lathePiece ("led-bezel", "", k, { { 0, 0 }, { 6, 0 }, { 6, 1.5f, s }, { 5.2f, 2.6f }, { 4.2f, 2.6f } }, 28,
                         materials::nickel()),
             lathePiece ("led-lens", "", k, lens, 24,
                         lit ? materials::light (colour, 4) : materials::plastic (0.18f * colour, 0.1f)) };
}

std::vector<Piece> lamp (const std::string& style, Vec3 colour, bool lit, float k)
{
    // Used by the ring or the jewel, whichever the style picks; the bezel looks the same lit or
    // dark.
    const auto glass = lit ? materials::light (colour, 3.2f) : materials::plastic (0.25f * colour, 0.12f);
    std::vector<Piece> pieces { lathePiece (
        "lamp-bezel", style, k,
        { { 0, 0 }, { 12.5f, 0 }, { 12.5f, 2, s }, { 11.2f, 4, s }, { 9.6f, 4.6f }, { 9.6f, 3 }, { 0, 3 } }, 40,
        materials::chrome()) };
    if (style == "ring")
    {
        pieces.push_back (lathePiece ("lamp-ring-core", style, k, { { 9.4f, 3 }, { 9, 5.5f, s }, { 0, 5.8f } }, 32,
                                      materials::plastic ({ 0.01f, 0.01f, 0.01f }, 0.2f)));
        pieces.push_back (lathePiece ("lamp-ring", style, k,
                                      { { 8.2f, 5.6f }, { 7.6f, 6.6f, s }, { 6.4f, 6.6f, s }, { 5.8f, 5.6f } }, 40,
                                      glass));
    }
    else
        pieces.push_back (lathePiece ("lamp-jewel", style, k, { { 9.3f, 3 }, { 8.4f, 7 }, { 5, 9.6f }, { 0, 10.6f } },
                                      8, glass, true));
    return pieces;
}

// The head has radius 1 in part units, so k is the screw's radius itself.
std::vector<Piece> screw (float k)
{
    auto slot = materials::plastic ({ 0.01f, 0.01f, 0.01f }, 0.6f);
    slot.castsShadow = false;
    return { lathePiece ("screw", "", k, { { 0, 0 }, { 1, 0 }, { 1, 0.25f, s }, { 0.72f, 0.72f, s }, { 0, 0.9f } }, 20,
                         materials::nickel()),
             { cachedMesh (keyFor ("screw-slot", "", k),
                           [k] { return mesh::roundedBox (1.7f * k, 0.3f * k, 0.3f * k, 0, 4); }),
               slot, Mat4::rotationZ (0.6f) * Mat4::translation (0, 0, 0.84f * k) } };
}
} // namespace nq::plugins::ui3d::parts
