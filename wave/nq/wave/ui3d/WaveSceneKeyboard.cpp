#include "nq/plugins/ui3d/Materials.h"
#include "nq/plugins/ui3d/MeshCache.h"
#include "nq/plugins/ui3d/MeshGenerators.h"
#include "nq/plugins/ui3d/Textures.h"
#include "nq/wave/WaveProcessor.h"
#include "nq/wave/ui3d/WaveScene.h"

#include <cmath>

// The five-octave keyboard in front of the panel: building, picking, playing and following notes.
namespace nq::wave::ui3d
{
namespace
{
namespace kit = plugins::ui3d;

constexpr float whiteLength = 0.135f;
constexpr float blackLength = 0.085f;
constexpr float whiteTop = 0.044f;
constexpr float blackTop = 0.054f;

bool blackNote (int note) { return ((1354 >> (note % 12)) & 1) != 0; }
} // namespace

juce::String WaveScene::whiteKeyMeshKey (float width) { return "wave/key-white/" + juce::String::formatted ("%f", width); }

juce::String WaveScene::blackKeyMeshKey (float width) { return "wave/key-black/" + juce::String::formatted ("%f", width); }

void WaveScene::addKeyboard()
{
    const auto plateWidth = static_cast<float> (layout.width) * layoutScale;
    whiteKeyWidth = plateWidth / 36.0f;
    keyStartZ = plateCentreZ + 0.5f * static_cast<float> (layout.height) * layoutScale + 0.012f;
    const auto width = whiteKeyWidth;
    const auto white = kit::cachedMesh (whiteKeyMeshKey (width).toStdString(),
                                        [width]
                                        { return kit::mesh::roundedBox (width - 0.0012f, 0.016f, whiteLength, 0.0014f, 3); });
    const auto black = kit::cachedMesh (blackKeyMeshKey (width).toStdString(),
                                        [width]
                                        { return kit::mesh::roundedBox (0.56f * width, 0.012f, blackLength, 0.0012f, 3); });
    const auto ivory = kit::materials::plastic (kit::linearFromSrgb (0xe6e3d8), 0.22f);
    const auto ebony = kit::materials::plastic (kit::linearFromSrgb (0x0d0d0e), 0.28f);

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

int WaveScene::keyAt (const Ray& ray) const noexcept
{
    if (std::abs (ray.direction.y) < 1e-6f)
        return -1;
    const auto blackT = (blackTop - ray.origin.y) / ray.direction.y;
    const auto blackHit = ray.origin + ray.direction * blackT;
    if (blackT > 0.0f && blackHit.z >= keyStartZ)
        for (int note = lowestKey; note <= highestKey; ++note)
        {
            const auto i = static_cast<size_t> (note);
            if (isBlackKey[i] && std::abs (blackHit.x - keyTop[i].x) <= 0.28f * whiteKeyWidth && blackHit.z <= keyStartZ + blackLength)
                return note;
        }
    const auto whiteT = (whiteTop - ray.origin.y) / ray.direction.y;
    if (whiteT <= 0.0f)
        return -1;
    const auto whiteHit = ray.origin + ray.direction * whiteT;
    if (whiteHit.z >= keyStartZ)
        for (int note = lowestKey; note <= highestKey; ++note)
        {
            const auto i = static_cast<size_t> (note);
            if (!isBlackKey[i] && std::abs (whiteHit.x - keyTop[i].x) <= 0.5f * whiteKeyWidth && whiteHit.z <= keyStartZ + whiteLength)
                return note;
        }
    return -1;
}

void WaveScene::pressKey (int note, float velocity)
{
    releaseKey();
    heldKey = note;
    processor.getKeyboardState().noteOn (1, note, juce::jlimit (0.05f, 1.0f, velocity));
}

void WaveScene::releaseKey()
{
    if (heldKey < 0)
        return;
    processor.getKeyboardState().noteOff (1, heldKey, 0.0f);
    heldKey = -1;
}

float WaveScene::strikeVelocity() const noexcept
{
    // The nearer the front edge the key is struck, the louder.
    if (std::abs (lastRay.direction.y) < 1e-6f)
        return 0.8f;
    const auto t = (whiteTop - lastRay.origin.y) / lastRay.direction.y;
    if (t <= 0.0f)
        return 0.8f;
    const auto f = ((lastRay.origin + lastRay.direction * t).z - keyStartZ) / whiteLength;
    if (f < 0.0f)
        return 0.35f;
    if (f > 1.0f)
        return 1.0f;
    return 0.35f + 0.65f * f;
}

void WaveScene::updateKeys()
{
    auto& state = processor.getKeyboardState();
    auto anyChanged = false;
    for (int note = lowestKey; note <= highestKey; ++note)
    {
        const auto i = static_cast<size_t> (note);
        const auto down = state.isNoteOnForChannels (0xffff, note);
        if (down == keyDown[i] || keyNode[i] < 0)
            continue;
        keyDown[i] = down;
        auto world = keyRest[i];
        if (down)
        {
            // Tilted about the middle of its back end, front edge down.
            const auto length = isBlackKey[i] ? blackLength : whiteLength;
            const auto angle = (isBlackKey[i] ? 4.6f : 4.0f) * 0.017453292f;
            const auto centre = keyRest[i].translationPart();
            world = Mat4::translation (centre.x, centre.y - 0.5f * length * std::sin (angle),
                                       centre.z - 0.5f * length + 0.5f * length * std::cos (angle)) *
                    Mat4::rotationX (angle);
        }
        scene.nodes[static_cast<size_t> (keyNode[i])].world = world;
        anyChanged = true;
    }
    if (anyChanged)
        changed (true);
}

Vec3 WaveScene::getKeyCentre (int note) const noexcept { return keyTop[static_cast<size_t> (juce::jlimit (0, 127, note))]; }

bool WaveScene::isKeyDown (int note) const noexcept { return keyDown[static_cast<size_t> (juce::jlimit (0, 127, note))]; }

void WaveScene::keyPressed (int note) { pressKey (note, strikeVelocity()); }

void WaveScene::keyDragged (const juce::MouseEvent& event)
{
    if (!rayForPoint)
        return;
    // A glissando: the key under the pointer takes over, leaving the keys keeps the last one.
    const auto key = keyAt (rayForPoint (event.position));
    if (key >= 0 && key != heldKey)
    {
        releaseKey();
        heldKey = key;
        processor.getKeyboardState().noteOn (1, key, 0.75f);
    }
}
} // namespace nq::wave::ui3d
