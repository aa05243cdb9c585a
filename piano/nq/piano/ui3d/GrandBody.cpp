/*
 * Builds the outer body of both kinds of instrument and adds it to the scene as nodes. The grand
 * is derived from the board's outline: the rim, the bottom, the lid and its flap are the same
 * curve, offset, clipped and extruded. The upright is assembled from rounded boxes instead. Both
 * builders also record key heights, the lid hinge, pedal pivots and the nodes of movable parts,
 * which have to agree with the geometry added beside them.
 */
#include "nq/piano/ui3d/GrandSceneParts.h"

#include <juce_graphics/juce_graphics.h>

#include <map>

namespace nq::piano::ui3d
{
using namespace parts;

namespace
{
/** The part of an outline on one side of the fold line, with the crossing points added. */
Outline clipAt (const Outline& outline, float line, bool behind)
{
    Outline result;
    // Points exactly on the line are kept on both sides, so the two halves share the cut edge and
    // meet without a gap.
    const auto keeps = [&] (const PlanPoint& p) { return behind ? p.y >= line : p.y <= line; };
    for (std::size_t i = 0; i < outline.size(); ++i)
    {
        const auto& p = outline[i];
        const auto& q = outline[(i + 1) % outline.size()];
        if (keeps (p))
            result.push_back (p);
        // One end is kept and the other is not, so the two y values differ and the division below
        // cannot be by zero. With the line at 0.24 and an edge from y 0.20 to 0.28, t is 0.5 and
        // the midpoint is added.
        if (keeps (p) != keeps (q))
        {
            const float t = (line - p.y) / (q.y - p.y);
            result.push_back ({ p.x + t * (q.x - p.x), line });
        }
    }
    return tidy (std::move (result));
}

/** A flat slab of the outline between two heights: walls, a top and a bottom. */
MeshData slab (const Outline& outline, float bottom, float top)
{
    MeshData mesh;
    addWalls (mesh, outline, bottom, top, true);
    addCap (mesh, outline, top, true);
    addCap (mesh, outline, bottom, false);
    return mesh;
}
} // namespace

// Draws each text once and keeps the picture for the rest of the program, so scenes with the same
// lettering share one image. The map has no lock, so calls must not overlap on different threads.
std::shared_ptr<const ImageData> letteringImage (const juce::String& text)
{
    static std::map<juce::String, std::shared_ptr<const ImageData>> images;
    if (const auto found = images.find (text); found != images.end())
        return found->second;

    constexpr int width = 512, height = 48;
    // The last argument clears the picture, which leaves everything around the letters
    // transparent.
    juce::Image picture (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (picture);
        g.setColour (juce::Colour (0xFFF2D79Cu));
        g.setFont (juce::Font (30.0f, juce::Font::bold).withExtraKerningFactor (0.35f));
        g.drawText (text, 0, 0, width, height, juce::Justification::centred, false);
    }
    auto data = std::make_shared<ImageData>();
    data->width = width;
    data->height = height;
    data->pixels.resize ((std::size_t)width * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // getPixelAt() gives the colour with the alpha premultiplication undone, so the values
            // stored are plain red, green, blue and alpha. Rows follow each other without padding:
            // the pixel at x 2, y 1 starts at entry (512 + 2) * 4 = 2056.
            const auto c = picture.getPixelAt (x, y);
            auto* out = &data->pixels[((std::size_t)y * width + (std::size_t)x) * 4];
            out[0] = c.getRed();
            out[1] = c.getGreen();
            out[2] = c.getBlue();
            out[3] = c.getAlpha();
        }
    std::shared_ptr<const ImageData> stored = std::move (data);
    images.emplace (text, stored);
    return stored;
}

void GrandScene::buildGrandBody()
{
    // The heights come first because the placements below are derived from them; buildInside()
    // also puts the grand's board at planeHeight.
    planeHeight = 0.8f;
    keyTop = 0.745f;
    flapLine = 0.24f;

    const auto& points = board->outline;
    Outline smoothed;
    // The first two points of the board's outline are left out of the curve. A straight front edge
    // at -0.14 across the whole case takes their place, so its corners stay sharp.
    if (points.size() > 2)
        smoothed = spline (planOf ({ points.begin() + 2, points.end() }), 6);
    Outline outline { { caseMinX, -0.14f }, { caseMaxX, -0.14f } };
    outline.insert (outline.end(), smoothed.begin(), smoothed.end());
    caseOutline = tidy (std::move (outline));
    // The rim is 0.035 thick, the same amount that left and right add further down to bring the
    // key blocks flush with its sides.
    const Outline rimOutline = offset (caseOutline, 0.035f);

    const Material polished = surface ({ 0.006f, 0.006f, 0.007f }, 0.0f, 0.06f, true);
    const Material satin = surface ({ 0.012f, 0.012f, 0.013f }, 0.0f, 0.35f, true);
    const Material brass = materials::metal (linearFromSrgb (0xD8B45A), 0.2f);
    Material brassPedal = brass;
    brassPedal.castsShadow = false;
    const Mat4 boardPlacement = Mat4::translation (-caseCentreX, planeHeight, 0.0f);

    // Keys with meshPrefix are for shapes that depend on the outline. Keys that start with
    // "grand3d/" are for shapes with fixed numbers, which do not vary with the model.
    add (cachedMesh (meshPrefix + "rim", [&] { return ring (rimOutline, caseOutline, -0.22f, 0.17f); }), polished,
         boardPlacement, true);
    add (cachedMesh (meshPrefix + "bottom", [&] { return slab (rimOutline, -0.22f, -0.20f); }), satin, boardPlacement,
         true);

    // These edges already have caseCentreX taken off, so the blocks made from them are in scene
    // coordinates and need no placement.
    const float left = caseMinX - 0.035f - caseCentreX, right = caseMaxX + 0.035f - caseCentreX;
    const float front = keyBackZ - 0.01f, keyEnd = keyBackZ + whiteKeyLength;
    // The bed starts at 0.8 - 0.16 = 0.64 and ends at 0.745 - 0.028 = 0.717, which leaves 0.028
    // below the key tops for the keys.
    const float bed = planeHeight - 0.16f, bedTop = keyTop - 0.022f - 0.006f;
    add (shared (block ({ left, bed, front }, { right, bedTop, keyEnd + 0.025f }, 0.004f)), polished, {}, true);
    add (shared (block ({ left, bed, front }, { keyboardLeft - 0.003f, keyTop + 0.045f, keyEnd + 0.025f }, 0.008f)),
         polished, {}, true);
    add (shared (block ({ keyboardRight + 0.003f, bed, front }, { right, keyTop + 0.045f, keyEnd + 0.025f }, 0.008f)),
         polished, {}, true);
    // The strip in front of the keys starts 0.002 beyond their ends, so it does not touch them,
    // and stays 0.008 below their tops.
    add (shared (block ({ keyboardLeft - 0.003f, bedTop, keyEnd + 0.002f },
                        { keyboardRight + 0.003f, keyTop - 0.008f, keyEnd + 0.025f }, 0.003f)),
         polished, {}, true);

    const auto leg =
        cachedMesh ("grand3d/leg",
                    []
                    {
                        using plugins::ui3d::ProfilePoint;
                        // Corner points of the profile keep hard normals.
                        const std::vector<ProfilePoint> profile { { 0.0f, 0.045f, true },   { 0.036f, 0.045f, true },
                                                                  { 0.044f, 0.09f, false }, { 0.05f, 0.30f, false },
                                                                  { 0.066f, 0.56f, false }, { 0.075f, 0.60f, true },
                                                                  { 0.0f, 0.60f, true } };
                        return mesh::lathe (profile, 24, false);
                    });
    const auto caster = cachedMesh ("grand3d/caster", [] { return mesh::cylinder (0.028f, 0.0f, 0.05f, 20, 0.008f); });
    // The leg's profile is 0.6 high and has to end at the underside of the rim: 0.8 - 0.22 = 0.58,
    // a factor of about 0.967. Only the height is scaled, so the leg keeps its thickness.
    const float legScale = (planeHeight - 0.22f) / 0.6f;
    // Two feet stand near the keyboard and one at the tail, about a third of the way across from
    // the left. Depth into the case runs towards negative z.
    const std::pair<float, float> feet[] { { left + 0.12f, keyBackZ - 0.12f },
                                           { right - 0.12f, keyBackZ - 0.12f },
                                           { caseMinX - caseCentreX + 0.32f * (caseMaxX - caseMinX),
                                             -(caseDepth - 0.3f) } };
    for (const auto& [x, z] : feet)
    {
        add (leg, polished, Mat4::translation (x, 0.0f, z) * Mat4::scaling (Vec3 { 1.0f, legScale, 1.0f }), true);
        add (caster, brass, Mat4::translation (x, 0.0f, z), true);
    }

    const float centre = 0.5f * (keyboardLeft + keyboardRight);
    const float lyreZ = keyBackZ - 0.06f;
    add (shared (block ({ centre - 0.15f, 0.10f, lyreZ - 0.045f }, { centre + 0.15f, 0.17f, lyreZ + 0.045f }, 0.01f)),
         polished, {}, true);
    // The two rods lean inwards, from 0.11 beside the centre to 0.088, and end at the underside of
    // the rim.
    for (const float sign : { -1.0f, 1.0f })
        add (shared (mesh::rod ({ centre + sign * 0.11f, 0.16f, lyreZ },
                                { centre + sign * 0.088f, planeHeight - 0.22f, lyreZ }, 0.014f, 14)),
             polished, {}, true);
    const auto pedal = cachedMesh ("grand3d/pedal",
                                   []
                                   {
                                       auto m = mesh::roundedBox (0.034f, 0.011f, 0.16f, 0.005f, 3);
                                       // Moves the bar forward by half its length, so its rear end
                                       // lies at the origin and a rotation about the pivot swings
                                       // the front end.
                                       m.transform (Mat4::translation (0.0f, 0.0f, 0.08f));
                                       return m;
                                   });
    for (int i = 0; i < 3; ++i)
    {
        // With i - 1 running over -1, 0 and 1, the pedals lie 0.08 apart around the keyboard's
        // centre. The pivot is kept because the node's transform has to be rebuilt around it when
        // a pedal moves.
        pedalPivots[(std::size_t)i] = { centre + (float)(i - 1) * 0.08f, 0.135f, lyreZ + 0.03f };
        pedalNodes[(std::size_t)i] = add (pedal, brassPedal, Mat4::translation (pedalPivots[(std::size_t)i]), true);
    }

    // The lid reaches 0.01 beyond the rim. Lid and flap are cut from this one outline at the same
    // line, so they close up when both lie flat.
    const Outline lidBase = offset (caseOutline, 0.045f);
    lidOutline = clipAt (lidBase, flapLine, true);
    const Outline flapOutline = clipAt (lidBase, flapLine, false);
    // The hinge runs along the lid's left edge at 0.17, which is both the top of the rim and the
    // underside of the lid.
    lidHinge = at (caseMinX - 0.045f, 0.0f, 0.17f);
    lidNode = add (cachedMesh (meshPrefix + "lid", [&] { return slab (lidOutline, 0.17f, 0.19f); }), polished,
                   boardPlacement, true);
    flapNode = add (cachedMesh (meshPrefix + "flap", [&] { return slab (flapOutline, 0.17f, 0.19f); }), polished,
                    boardPlacement, true);

    // The foot stands near the right side at two fifths of the depth, but at most 0.5 back: a
    // depth of 1.0 gives 0.4, a depth of 1.5 gives 0.5.
    propFoot = at (caseMaxX - 0.05f, std::min (0.4f * caseDepth, 0.5f), 0.17f);
    propReach = propFoot.x - lidHinge.x;
    // Added with an identity transform, so the rod's real position and length between the foot and
    // the lid are not set here.
    propNode = add (unitRod(), satin, Mat4::identity(), false);

    if (state.lettering.isNotEmpty())
    {
        Material lettering = surface ({ 0.5f, 0.5f, 0.5f }, 0.0f, 0.35f, false);
        lettering.image = letteringImage (state.lettering);
        // The quad has nearly the proportions of the 512 by 48 picture, so the letters are not
        // visibly stretched. A change to one size needs a change to the other.
        add (cachedMesh ("grand3d/lettering", [] { return mesh::decalQuad (0.44f, 0.041f); }), lettering,
             Mat4::translation (centre, keyTop + 0.085f, keyBackZ - 0.0003f), true);
    }
}

// Works directly in scene coordinates, with x centred on the case and y measured from the floor,
// so the boxes need no placement. The helper piece() takes two opposite corners, the lower one
// first.
void GrandScene::buildUprightBody()
{
    // buildInside() hangs the upright's board from planeTop and planeFront, so both must be set
    // before it runs.
    planeTop = 1.08f;
    planeFront = -0.16f;
    keyTop = 0.745f;

    // h is half the inner width and w half the outer width, which makes the side walls 0.045
    // thick.
    const float h = 0.5f * (caseMaxX - caseMinX);
    const float w = h + 0.045f;
    const Material polished = surface ({ 0.006f, 0.006f, 0.007f }, 0.0f, 0.06f, true);
    const Material satin = surface ({ 0.012f, 0.012f, 0.013f }, 0.0f, 0.35f, true);
    Material brass = materials::metal (linearFromSrgb (0xD8B45A), 0.2f);
    brass.castsShadow = false;
    const auto piece = [this] (Vec3 lo, Vec3 hi, float rounding, const Material& material)
    { return add (shared (block (lo, hi, rounding)), material, {}, true); };

    piece ({ -w, 0.0f, -0.215f }, { w, 1.25f, -0.185f }, 0.004f, satin);
    for (const bool leftSide : { true, false })
    {
        // The pair is swapped for the right side so that xa stays the smaller x, as the corners
        // require.
        const float xa = leftSide ? -w : h, xb = leftSide ? -h : w;
        piece ({ xa, 0.0f, -0.215f }, { xb, 1.25f, 0.05f }, 0.006f, polished);
        piece ({ xa - 0.012f, 0.0f, -0.215f }, { xb + 0.012f, 0.09f, 0.29f }, 0.012f, polished);
        piece ({ xa, 0.0f, 0.18f }, { xb, 0.63f, 0.25f }, 0.008f, polished);
        if (leftSide)
        {
            piece ({ -w, 0.715f, 0.05f }, { keyboardLeft - 0.003f, 0.79f, 0.25f }, 0.008f, polished);
            piece ({ -w, 0.715f, 0.05f }, { -h, 0.79f, 0.25f }, 0.008f, polished);
        }
        else
        {
            piece ({ h, 0.715f, 0.05f }, { w, 0.79f, 0.25f }, 0.008f, polished);
            piece ({ keyboardRight + 0.003f, 0.715f, 0.05f }, { w, 0.79f, 0.25f }, 0.008f, polished);
        }
    }
    piece ({ -w, 0.63f, 0.03f }, { w, 0.715f, 0.25f }, 0.004f, polished);
    // The strip ends at 0.737, which is 0.008 below keyTop as on the grand.
    piece ({ keyboardLeft - 0.003f, 0.715f, keyBackZ + whiteKeyLength + 0.002f },
           { keyboardRight + 0.003f, 0.737f, 0.25f }, 0.003f, polished);
    piece ({ -h, 0.1f, 0.03f }, { h, 0.63f, 0.05f }, 0.004f, polished);
    piece ({ -h, 0.0f, 0.03f }, { h, 0.1f, 0.05f }, 0.002f, polished);
    piece ({ -h, 0.715f, 0.03f }, { h, 0.8f, 0.05f }, 0.002f, polished);
    // The panel and the ledge in front of it are kept as a pair of nodes, so both can be reached
    // together after the build.
    frontPanelNodes[0] = piece ({ -h, 0.8f, 0.03f }, { h, 1.23f, 0.05f }, 0.002f, polished);
    frontPanelNodes[1] = piece ({ -0.36f, 0.86f, 0.05f }, { 0.36f, 0.885f, 0.095f }, 0.004f, polished);
    // The hinge lies on the lower rear edge of the lid box, which starts at the same y and z. The
    // two have to be changed together.
    lidHinge = { 0.0f, 1.25f, -0.215f };
    lidNode = piece ({ -w - 0.01f, 1.25f, -0.215f }, { w + 0.01f, 1.27f, 0.062f }, 0.004f, polished);

    // This is the same key as in buildGrandBody(), so the shape made here has to stay identical to
    // the one there.
    const auto pedal = cachedMesh ("grand3d/pedal",
                                   []
                                   {
                                       auto m = mesh::roundedBox (0.034f, 0.011f, 0.16f, 0.005f, 3);
                                       m.transform (Mat4::translation (0.0f, 0.0f, 0.08f));
                                       return m;
                                   });
    for (int i = 0; i < 3; ++i)
    {
        pedalPivots[(std::size_t)i] = { (float)(i - 1) * 0.1f, 0.055f, 0.04f };
        pedalNodes[(std::size_t)i] = add (pedal, brass, Mat4::translation (pedalPivots[(std::size_t)i]), true);
    }

    if (state.lettering.isNotEmpty())
    {
        Material lettering = surface ({ 0.5f, 0.5f, 0.5f }, 0.0f, 0.35f, false);
        lettering.image = letteringImage (state.lettering);
        // The lettering lies 0.0004 in front of the strip whose face is at z 0.05, so the two
        // surfaces do not flicker through each other. It has a key of its own because its quad is
        // smaller than the grand's.
        add (cachedMesh ("grand3d/lettering-upright", [] { return mesh::decalQuad (0.36f, 0.034f); }), lettering,
             Mat4::translation (0.0f, 0.772f, 0.0504f), true);
    }
}
} // namespace nq::piano::ui3d
