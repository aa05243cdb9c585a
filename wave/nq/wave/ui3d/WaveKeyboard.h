#pragma once

#include "nq/plugins/ui3d/Scene.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace nq::wave::ui3d
{
/** The five-octave keyboard in front of the panel: its keys' nodes, which key a ray meets, the note
    the mouse holds, and the keys moving down for every note that is on from any source. Message
    thread only. */
class WaveKeyboard
{
public:
    static constexpr int lowestKey = 36;
    static constexpr int highestKey = 96;

    /** Plays into and follows that keyboard state. */
    explicit WaveKeyboard (juce::MidiKeyboardState& keyboardState);

    /** Forgets the keys' nodes; the next `build` makes them again. */
    void clear() noexcept;
    /** Appends the keys to the scene, spanning `width` centred on x = 0, their back ends at `startZ`. */
    void build (plugins::ui3d::Scene& scene, float width, float startZ);

    /** The note of the key under the ray, -1 none; a black key wins over the white one under it. */
    int keyAt (const plugins::ui3d::Ray& ray) const noexcept;
    /** Holds the note (letting go of a held one) and plays it on channel 1, velocity 0.05 to 1. */
    void press (int note, float velocity);
    void release();
    /** A glissando: the key under the pointer takes over; off the keys the last one stays. */
    void slideTo (int note);
    /** The velocity of a strike where the ray meets the white keys: louder toward the front edge. */
    float strikeVelocity (const plugins::ui3d::Ray& ray) const noexcept;
    /** Moves the keys whose notes changed; true when any did. */
    bool update (plugins::ui3d::Scene& scene);

    plugins::ui3d::Vec3 getKeyCentre (int note) const noexcept;
    bool isKeyDown (int note) const noexcept;
    int getKeyNode (int note) const noexcept { return keyNode[static_cast<size_t> (juce::jlimit (0, 127, note))]; }
    float getWhiteKeyWidth() const noexcept { return whiteKeyWidth; }
    int getHeldKey() const noexcept { return heldKey; }
    static juce::String whiteKeyMeshKey (float width);
    static juce::String blackKeyMeshKey (float width);

private:
    juce::MidiKeyboardState& state;
    std::array<bool, 128> keyDown {};
    std::array<int, 128> keyNode {};
    std::array<plugins::ui3d::Mat4, 128> keyRest {};
    std::array<plugins::ui3d::Vec3, 128> keyTop {};
    std::array<bool, 128> isBlackKey {};
    float whiteKeyWidth = 0.021f;
    float keyStartZ = 0.0f;
    int heldKey = -1;
};
} // namespace nq::wave::ui3d
