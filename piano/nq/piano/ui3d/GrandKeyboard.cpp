/*
 * Turns the key layout that `GrandScene::build` has worked out into visible nodes, and creates the
 * parts of the microphone pair on its stand. The 88 keys share two meshes but own their nodes,
 * whose indices go into `keys` so that `applyMotion` can tilt and light them one by one. The
 * microphone parts are added unplaced, in a fixed run of nine nodes, and `placeMicrophone` then
 * gives each its matrix by counting from `micNode`. Reordering or inserting an `add` call in that
 * run would move the wrong parts.
 */
#include "nq/piano/ui3d/GrandSceneParts.h"

namespace nq::piano::ui3d
{
using namespace parts;
using plugins::ui3d::ProfilePoint;

void GrandScene::buildKeyboard()
{
    const float pitch = (keyboardRight - keyboardLeft) / 52.0f;
    // The pitch differs between models, so it is part of the cache key; a fixed name would give a
    // second model the keys of the first.
    const auto widthText = juce::String (pitch, 6).toStdString();
    const float length = whiteKeyLength;
    const auto white = cachedMesh ("grand3d/key-white/" + widthText,
                                   [pitch, length]
                                   {
                                       // The box is 1.2 mm narrower than the pitch, which leaves a
                                       // gap between neighbouring white keys.
                                       auto m = mesh::roundedBox (pitch - 0.0012f, 0.022f, length, 0.0012f, 2);
                                       // Puts the top face at y = 0 and the back end at z = 0, so
                                       // a rotation about x in `applyMotion` swings the key around
                                       // its back top edge.
                                       m.transform (Mat4::translation (0.0f, -0.011f, 0.5f * length));
                                       return m;
                                   });
    const auto black = cachedMesh ("grand3d/key-black/" + widthText,
                                   [pitch]
                                   {
                                       auto m = mesh::roundedBox (0.46f * pitch, 0.02f, 0.095f, 0.0022f, 3);
                                       // The top ends 11 mm above the white keys, the height that
                                       // `hitTest` and `getKeyCentre` use for black keys.
                                       m.transform (Mat4::translation (0.0f, 0.001f, 0.0475f));
                                       return m;
                                   });

    Material ivory = surface (linearFromSrgb (0xF3EFE4), 0.0f, 0.22f, false);
    Material ebony = surface ({ 0.008f, 0.008f, 0.009f }, 0.0f, 0.62f, false);
    for (auto& key : keys)
        key.keyNode = add (key.black ? black : white, key.black ? ebony : ivory,
                           Mat4::translation (key.keyX, keyTop, keyBackZ), true);

    const Material felt = surface (linearFromSrgb (0x7A2626), 0.0f, 0.95f, true);
    add (shared (block ({ keyboardLeft, keyTop - 0.004f, keyBackZ - 0.004f },
                        { keyboardRight, keyTop + 0.003f, keyBackZ + 0.003f }, 0.001f)),
         felt, {}, true);
}

void GrandScene::buildMicrophone()
{
    const Material stand = materials::metal ({ 0.06f, 0.06f, 0.065f }, 0.4f);
    const Material body = materials::metal ({ 0.62f, 0.60f, 0.55f }, 0.3f);
    Material ringMaterial = materials::plastic (linearFromSrgb (0xEAB754), 0.4f);
    ringMaterial.emissive = linearFromSrgb (0xEAB754) * 0.5f;

    // Offset 0 from `micNode`; the upright rod, the boom, the joint and the crossbar follow as
    // offsets 1 to 4.
    micNode = add (cachedMesh ("stand-base", [] { return mesh::cylinder (0.125f, 0.0f, 0.014f, 40, 0.004f); }), stand,
                   {}, true);
    const auto rod = unitRod();
    add (rod, stand, {}, true);
    add (rod, stand, {}, true);
    add (cachedMesh ("stand-joint", [] { return mesh::sphere (0.016f, 16); }), stand, {}, true);
    add (rod, stand, {}, true);

    // A lathe turns its profile around y; this quarter turn lays that axis along +z, with the
    // front end of the pencil at the origin, as the aiming in `placeMicrophone` expects.
    const auto forward = Mat4::rotationX (juce::MathConstants<float>::halfPi);
    const auto pencil = cachedMesh (
        "grand3d/mic-pencil",
        [forward]
        {
            // Profile points that are not corners blend their normals.
            const std::vector<ProfilePoint> profile { { 0.0f, -0.15f, true },      { 0.0105f, -0.15f, true },
                                                      { 0.0105f, -0.03f, false },  { 0.0115f, -0.026f, false },
                                                      { 0.0115f, -0.002f, false }, { 0.009f, 0.0f, true },
                                                      { 0.0f, 0.0f, true } };
            auto m = mesh::lathe (profile, 22, false);
            m.transform (forward);
            return m;
        });
    const auto ring = cachedMesh ("grand3d/mic-ring",
                                  [forward]
                                  {
                                      const std::vector<ProfilePoint> profile { { 0.0f, -0.004f, true },
                                                                                { 0.0125f, -0.004f, true },
                                                                                { 0.0125f, 0.004f, true },
                                                                                { 0.0f, 0.004f, true } };
                                      auto m = mesh::lathe (profile, 22, false);
                                      m.transform (forward);
                                      return m;
                                  });
    // Offsets 5 and 6 are the pencil and ring of the -x microphone, 7 and 8 those of the +x one.
    for (int i = 0; i < 2; ++i)
    {
        add (pencil, body, {}, true);
        add (ring, ringMaterial, {}, true);
    }
    placeMicrophone();
}
} // namespace nq::piano::ui3d
