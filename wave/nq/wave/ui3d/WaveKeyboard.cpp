/*
 * Lays the key boxes out in the 3D scene, finds the key a ray hits and turns mouse strikes into
 * notes on the shared keyboard state. `build` fills per-note tables, indexed by MIDI note, that
 * picking and movement read afterwards. `press`, `slideTo` and `release` change only the keyboard
 * state and `heldKey`; the boxes move when `update` next compares that state with `keyDown`, so
 * notes from the mouse and from elsewhere take the same path. `clear` has to come before a rebuild
 * of the scene, because the stored node indices are positions in its node list.
 */
#include "nq/plugins/ui3d/Materials.h"
#include "nq/plugins/ui3d/MeshCache.h"
#include "nq/plugins/ui3d/MeshGenerators.h"
#include "nq/plugins/ui3d/Textures.h"
#include "nq/wave/ui3d/WaveKeyboard.h"

#include <cmath>

namespace nq::wave::ui3d
{
namespace
{
namespace kit = plugins::ui3d;
using kit::Mat4;
using kit::Ray;
using kit::Vec3;

// Tops and lengths have to agree with the boxes made in `build`: a white box 0.016 high centred at
// 0.036 ends at 0.044, a black one 0.012 high centred at 0.048 ends at 0.054.
constexpr float whiteLength = 0.135f;
constexpr float blackLength = 0.085f;
constexpr float whiteTop = 0.044f;
constexpr float blackTop = 0.054f;

// 1354 has bits 1, 3, 6, 8 and 10 set, the black semitones counted from C. Note 37 gives 37 % 12 =
// 1, so it is black; note 36 gives 0 and is white.
bool blackNote (int note) { return ((1354 >> (note % 12)) & 1) != 0; }
} // namespace

juce::String WaveKeyboard::whiteKeyMeshKey (float width)
{
    // The width is part of the key because the mesh depends on it; without it a keyboard of
    // another width would be handed the cached boxes of the first.
    return "wave/key-white/" + juce::String::formatted ("%f", width);
}

juce::String WaveKeyboard::blackKeyMeshKey (float width)
{
    return "wave/key-black/" + juce::String::formatted ("%f", width);
}

WaveKeyboard::WaveKeyboard (juce::MidiKeyboardState& keyboardState) : state (keyboardState) { clear(); }

void WaveKeyboard::clear() noexcept
{
    // -1 makes `update` skip a note until `build` has given it a node. `heldKey` is left alone, so
    // a note held across a rebuild can still be released.
    keyNode.fill (-1);
    keyDown.fill (false);
}

void WaveKeyboard::build (kit::Scene& scene, float plateWidth, float startZ)
{
    // Notes 36 to 96 hold 36 white keys: five octaves of seven and the closing C.
    whiteKeyWidth = plateWidth / 36.0f;
    keyStartZ = startZ;
    const auto width = whiteKeyWidth;
    const auto white =
        kit::cachedMesh (whiteKeyMeshKey (width).toStdString(),
                         [width] { return kit::mesh::roundedBox (width - 0.0012f, 0.016f, whiteLength, 0.0014f, 3); });
    const auto black =
        kit::cachedMesh (blackKeyMeshKey (width).toStdString(),
                         [width] { return kit::mesh::roundedBox (0.56f * width, 0.012f, blackLength, 0.0012f, 3); });
    const auto ivory = kit::materials::plastic (kit::linearFromSrgb (0xe6e3d8), 0.22f);
    const auto ebony = kit::materials::plastic (kit::linearFromSrgb (0x0d0d0e), 0.28f);

    // Counts the white keys already placed, which fixes x. Note 36 is centred half a width from
    // the left end; note 37 follows one white key, so it sits on the seam exactly one width in.
    int whitesBelow = 0;
    for (int note = lowestKey; note <= highestKey; ++note)
    {
        const auto i = static_cast<size_t> (note);
        const auto isBlack = blackNote (note);
        const auto x = isBlack ? static_cast<float> (whitesBelow) * width - 0.5f * plateWidth
                               : (static_cast<float> (whitesBelow) + 0.5f) * width - 0.5f * plateWidth;
        const Vec3 centre { x, isBlack ? 0.048f : 0.036f, keyStartZ + (isBlack ? 0.0425f : 0.0675f) };
        isBlackKey[i] = isBlack;
        keyRest[i] = Mat4::translation (centre);
        keyTop[i] = { x, isBlack ? blackTop : whiteTop, centre.z };
        // Every key starts at rest, so a note that is already on differs from this at the next
        // `update` and its key goes down then.
        keyDown[i] = false;
        keyNode[i] = static_cast<int> (scene.nodes.size());
        kit::Node node;
        node.mesh = isBlack ? black : white;
        node.material = isBlack ? ebony : ivory;
        node.world = keyRest[i];
        scene.nodes.push_back (std::move (node));
        if (!isBlack)
            ++whitesBelow;
    }
}

int WaveKeyboard::keyAt (const Ray& ray) const noexcept
{
    // A ray this close to level would divide by almost zero below, so it counts as a miss.
    if (std::abs (ray.direction.y) < 1e-6f)
        return -1;
    // Black tops are tried first because they lie higher and cover part of the white keys. The
    // 0.28 is half of the 0.56 box width. Both tests use the tops at rest, so a key that is down
    // is still picked where it stood.
    const auto blackT = (blackTop - ray.origin.y) / ray.direction.y;
    const auto blackHit = ray.origin + ray.direction * blackT;
    if (blackT > 0.0f && blackHit.z >= keyStartZ)
        for (int note = lowestKey; note <= highestKey; ++note)
        {
            const auto i = static_cast<size_t> (note);
            if (isBlackKey[i] && std::abs (blackHit.x - keyTop[i].x) <= 0.28f * whiteKeyWidth &&
                blackHit.z <= keyStartZ + blackLength)
                return note;
        }
    // The white test takes the full key width, including the 1.2 mm gap between boxes, so a slide
    // across the keys meets no dead strip.
    const auto whiteT = (whiteTop - ray.origin.y) / ray.direction.y;
    if (whiteT <= 0.0f)
        return -1;
    const auto whiteHit = ray.origin + ray.direction * whiteT;
    if (whiteHit.z >= keyStartZ)
        for (int note = lowestKey; note <= highestKey; ++note)
        {
            const auto i = static_cast<size_t> (note);
            if (!isBlackKey[i] && std::abs (whiteHit.x - keyTop[i].x) <= 0.5f * whiteKeyWidth &&
                whiteHit.z <= keyStartZ + whiteLength)
                return note;
        }
    return -1;
}

void WaveKeyboard::press (int note, float velocity)
{
    // The old note has to go off before `heldKey` is overwritten, or nothing would remember to end
    // it. The lower velocity limit matters as well: in MIDI a note-on with velocity 0 means
    // note-off.
    release();
    heldKey = note;
    state.noteOn (1, note, juce::jlimit (0.05f, 1.0f, velocity));
}

void WaveKeyboard::release()
{
    // With nothing held this does nothing, so it may be called repeatedly.
    if (heldKey < 0)
        return;
    state.noteOff (1, heldKey, 0.0f);
    heldKey = -1;
}

float WaveKeyboard::strikeVelocity (const kit::Ray& lastRay) const noexcept
{
    // The nearer the front edge the key is struck, the louder.
    if (std::abs (lastRay.direction.y) < 1e-6f)
        return 0.8f;
    const auto t = (whiteTop - lastRay.origin.y) / lastRay.direction.y;
    if (t <= 0.0f)
        return 0.8f;
    // f runs from 0 at the back end of the white keys to 1 at the front edge. A strike halfway
    // gives 0.35 + 0.65 * 0.5 = 0.675; beyond the ends the result stays at 0.35 or 1.
    const auto f = ((lastRay.origin + lastRay.direction * t).z - keyStartZ) / whiteLength;
    if (f < 0.0f)
        return 0.35f;
    if (f > 1.0f)
        return 1.0f;
    return 0.35f + 0.65f * f;
}

bool WaveKeyboard::update (kit::Scene& scene)
{
    auto anyChanged = false;
    for (int note = lowestKey; note <= highestKey; ++note)
    {
        const auto i = static_cast<size_t> (note);
        // The mask 0xffff covers all 16 MIDI channels, so a key also moves for notes that did not
        // come from the mouse on channel 1.
        const auto down = state.isNoteOnForChannels (0xffff, note);
        if (down == keyDown[i] || keyNode[i] < 0)
            continue;
        keyDown[i] = down;
        auto world = keyRest[i];
        if (down)
        {
            // Tilted about the middle of its back end, front edge down.
            const auto length = isBlackKey[i] ? blackLength : whiteLength;
            // Degrees to radians. Over its length a white key's front drops about 9.4 mm and a
            // black one's about 6.8 mm.
            const auto angle = (isBlackKey[i] ? 4.6f : 4.0f) * 0.017453292f;
            const auto centre = keyRest[i].translationPart();
            world = Mat4::translation (centre.x, centre.y - 0.5f * length * std::sin (angle),
                                       centre.z - 0.5f * length + 0.5f * length * std::cos (angle)) *
                    Mat4::rotationX (angle);
        }
        scene.nodes[static_cast<size_t> (keyNode[i])].world = world;
        anyChanged = true;
    }
    return anyChanged;
}

Vec3 WaveKeyboard::getKeyCentre (int note) const noexcept
{
    // The middle of the key's top face at rest, not of its box, and it does not follow the key
    // down. Notes outside 0 to 127 are clamped to stay inside the array.
    return keyTop[static_cast<size_t> (juce::jlimit (0, 127, note))];
}

bool WaveKeyboard::isKeyDown (int note) const noexcept
{
    // Reports the position last applied by `update`, which can lag behind the keyboard state until
    // the next call.
    return keyDown[static_cast<size_t> (juce::jlimit (0, 127, note))];
}

void WaveKeyboard::slideTo (int key)
{
    // Staying on the held key must not strike it again with each mouse move, hence the comparison.
    // A slide has no strike point of its own, so its notes use a fixed velocity.
    if (key >= 0 && key != heldKey)
    {
        release();
        heldKey = key;
        state.noteOn (1, key, 0.75f);
    }
}
} // namespace nq::wave::ui3d
