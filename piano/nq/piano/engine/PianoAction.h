#pragma once

#include "nq/piano/engine/ActionResonator.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace nq::piano
{
/**
    The mechanical sounds of the piano's action: key-bed thumps, hammer-shank and lever knocks, the frame's
    answer, release felt and damper noises and the pedal mechanism, played on four ActionResonators.

    Per-key variations are fixed by a hash of the key index; each event adds small random variations from a
    generator that is never reset. prepare runs on the message thread, the rest on the audio thread.
*/
class PianoAction
{
public:
    static constexpr std::size_t keyCount = 88;

    struct Variation
    {
        float position = 0.0f;
        float weight = 0.0f;
        float ratio = 0.0f;
        float bedLead = 0.0f;
        float bedTravel = 0.0f;
        float hammerTravel = 0.0f;
        float durationScale = 1.0f;
        float levelScale = 1.0f;
        std::array<float, 3> leverBands {};
        std::array<float, 3> hammerBands {};
    };

    /** Contacts by resonator: 0 key bed, 1 lever, 2 frame, 3 hammer. */
    enum class Part
    {
        keybed,
        lever,
        frame,
        hammer
    };

    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    void keyDown (std::size_t key, float speed, float level) noexcept;
    void keyUp (std::size_t key, float releaseVelocity, float level, bool damperLands) noexcept;
    void pedalDown (float level) noexcept;
    void pedalUp (float level) noexcept;

    bool isActive() const noexcept;
    /** Adds the four resonators to left and right. */
    void process (std::span<float> left, std::span<float> right) noexcept;

    /** {key-bed delay, hammer delay} in seconds of a strike at this speed, without jitter. */
    std::pair<double, double> strikeTimes (std::size_t key, float speed) const noexcept;

    const Variation& getVariation (std::size_t key) const noexcept { return variations[std::min (key, keyCount - 1)]; }
    const ActionResonator& getResonator (Part part) const noexcept { return resonators[(std::size_t)part]; }

    /** Observes every contact made, for tests and tools; null by default. Called on the audio thread. */
    using ContactObserver = void (*) (void* context, Part part, const ActionResonator::Contact& contact);
    void setContactObserver (ContactObserver observer, void* context) noexcept
    {
        contactObserver = observer;
        observerContext = context;
    }

private:
    float chance() noexcept;
    float around (float spread) noexcept { return 1.0f + spread * (2.0f * chance() - 1.0f); }
    void contact (Part part, float level, double duration, double delay, float noise, float position,
                  const std::array<float, 3>& bands) noexcept;

    std::array<Variation, keyCount> variations {};
    std::array<ActionResonator, 4> resonators;
    static constexpr std::uint32_t initialRandomState = 1374496523u;
    std::uint32_t randomState = initialRandomState;
    ContactObserver contactObserver = nullptr;
    void* observerContext = nullptr;
};
} // namespace nq::piano
