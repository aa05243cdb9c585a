#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace nq::piano
{
/**
    One family of mechanical piano noises (key bed, levers, frame or hammer shank): up to 32 damped
    resonant modes excited by up to 64 overlapping raised-cosine contacts.

    prepare runs on the message thread; strike and process run on the audio thread and allocate nothing.
*/
class ActionResonator
{
public:
    static constexpr std::size_t maxModes = 32;
    static constexpr std::size_t maxVoices = 64;

    struct Design
    {
        std::size_t modeCount = 2; ///< clamped to 2..32
        double lowHz = 100.0, highHz = 1000.0;
        double lowDecay = 0.1, highDecay = 0.05; ///< 60 dB decay times in seconds
        const std::pair<double, double>* spectrum = nullptr; ///< {Hz, dB}, ascending
        std::size_t spectrumSize = 0;
        std::int32_t seed = 0;
    };

    struct Contact
    {
        float level = 0.0f; ///< total force; 0 or less makes no contact
        double duration = 0.0; ///< seconds, at least 4 samples
        double delay = 0.0; ///< seconds
        float noise = 0.0f; ///< depth of multiplicative noise on the pulse
        float position = 0.5f; ///< 0..1 along the part
        std::array<float, 3> bands {}; ///< emphasis centres in Hz; a first value of 0 or less means none
        std::uint32_t seed = 1;
    };

    /** The integer hash behind the per-mode and per-key variations. */
    static std::uint32_t mixHash (std::uint32_t x) noexcept;
    /** mixHash scaled to [0, 1). */
    static double unitHash (std::uint32_t x) noexcept;

    void prepare (double sampleRate, const Design& design) noexcept;
    void reset() noexcept;
    void strike (const Contact& contact) noexcept;
    bool isActive() const noexcept { return remaining > 0; }
    /** Adds gain times the output to both channels over the shorter of the two. */
    void process (std::span<float> left, std::span<float> right, float gain) noexcept;

    std::size_t getModeCount() const noexcept { return modeCount; }
    float getFrequency (std::size_t mode) const noexcept { return frequency[mode]; }
    /** How strongly the most recent contact reached a mode. */
    float getLastAmplitude (std::size_t mode) const noexcept { return voices[lastVoice].modeAmplitude[mode]; }
    int getActiveVoiceCount() const noexcept { return activeVoices; }
    std::int32_t getRemaining() const noexcept { return remaining; }
    std::int32_t getTail() const noexcept { return tail; }

private:
    struct Voice
    {
        bool active = false;
        std::int32_t delay = 0, length = 0, age = 0;
        float amplitude = 0.0f, previous = 0.0f, noise = 0.0f;
        // The pulse's angle as a phasor and its turn per sample.
        float turnRe = 1.0f, turnIm = 0.0f, stepRe = 1.0f, stepIm = 0.0f;
        std::uint32_t noiseState = 1;
        std::array<float, maxModes> modeAmplitude {};
    };

    /** The outputs process adds to, and its gain. */
    struct Run
    {
        float* left;
        float* right;
        std::size_t n;
        float gain;
    };

    /** process over G groups of eight modes, in the builds for any x86-64 processor and for AVX2. */
    /** Samples whose contact forces are gathered together, contact after contact. */
    static constexpr std::size_t forceChunk = 64;

    /** Fills force with the c samples' forces over G groups of eight modes; false when no contact pushed. */
    template <std::size_t G>
    bool gatherForces (std::size_t c) noexcept;
    /** Adds the forces of U <= 8 contacts, voices[order[q]] from sample first[q] on, eight lanes abreast;
        the first eight of a chunk add them to zeros instead of to what force held. */
    template <std::size_t G, std::size_t U>
    void gatherEight (const std::uint8_t* order, const std::int32_t* first, std::size_t c, bool fresh) noexcept;
    /** gatherEight for used <= 8 contacts, the count fixed for the compiler. */
    template <std::size_t G>
    void gatherSome (const std::uint8_t* order, const std::int32_t* first, std::size_t used, std::size_t c,
                     bool fresh) noexcept;
    template <std::size_t G>
    void processBody (const Run& run) noexcept;
    template <std::size_t G>
    void processBaseline (const Run& run) noexcept;
    template <std::size_t G>
    void processAvx2 (const Run& run) noexcept;

    double sampleRate = 0.0;
    std::size_t modeCount = 0;
    std::array<float, maxModes> frequency {}, gain {}, shape {}, phase {}, poleRe {}, poleIm {}, leftGain {},
        rightGain {}, stateRe {}, stateIm {};
    std::array<Voice, maxVoices> voices {};
    std::array<float, forceChunk * maxModes> force {}; ///< audio-thread scratch: sample after sample
    // Bit k: voices[k] is active. A block visits only those, in index order, as the forces' sums expect.
    std::uint64_t activeMask = 0;
    static_assert (maxVoices <= 64);
    int activeVoices = 0;
    std::int32_t remaining = 0;
    std::int32_t tail = 0;
    std::size_t lastVoice = 0;
};
} // namespace nq::piano
