#pragma once

#include "nq/piano/board/BoardData.h"
#include "nq/piano/board/ScaleDesign.h"
#include "nq/piano/body/Soundboard.h"

#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace nq::piano
{
/**
    The strings that are not being played, ringing along with the instrument: the strings of all 88 keys
    (each listens while its damper is lifted far enough and the key is not sounding by itself) and the ten
    undamped duplex sections of the treble. Each of the 98 resonating keys has 16 modes, driven by the
    bridge motion at its two ports; they push back at their nearest port and radiate into one zone.

    A listening key whose energy lies 100 dB below the strings' energy (the played strings' and all the
    keys') and no longer rises stands still
    (see Key::still): what it would add lies far below anything one hears, and most free strings of a held
    chord are such keys.

    prepare allocates; everything else, set-up included, runs on the audio thread without allocating.
*/
class SympatheticResonance
{
public:
    static constexpr std::size_t keyCount = 88;
    static constexpr std::size_t duplexCount = 10;
    static constexpr std::size_t modeCount = 16;
    static constexpr std::size_t portCount = Soundboard::portCount;
    static constexpr std::size_t zoneCount = 4;
    static constexpr std::size_t maxBlock = Soundboard::maxBlock;

    using PortBuffers = Soundboard::PortBuffers;
    using ZoneBuffers = std::array<std::array<float, maxBlock>, zoneCount>;
    using Listening = Soundboard::Listening;

    /** A group of eight modes whose modes are all switched off, all below the crossover (driven by the low
        motion, their port weight their zone weight), all at or above it, or some of each. */
    enum class GroupKind : std::uint8_t
    {
        none,
        low,
        high,
        mixed
    };

    struct Key
    {
        alignas (32) std::array<float, modeCount> rotationRe {}, rotationIm {};
        /** |1 - r|^2 and 1 / Im(r) (0 where it is 0), as the renderer's recurrence takes them. */
        alignas (32) std::array<float, modeCount> poleDistance {}, inverseIm {};
        /** A mode's state: its last output y = Im z times its zone weight, and the rise into the next output
            (the zone weight times Im(r) Re z - (1 - Re(r)) Im z). */
        alignas (32) std::array<float, modeCount> output {}, rise {};
        alignas (32) std::array<float, modeCount> lowInputWeight {}, highInputWeight {};
        alignas (32) std::array<float, modeCount> zoneWeight {}, portWeight {};
        std::array<double, modeCount> decay {}, angle {};
        std::array<float, modeCount> damperWeight {};
        std::int32_t lowerPort = 0, upperPort = 0;
        float fraction = 0.0f;
        std::size_t nearestPort = 0;
        std::size_t zone = 0;
        double damperRate = 0.0;
        double damperEngagement = 0.0;
        bool hasDamper = false;
        bool struck = false;
        bool active = false;
        /** Standing still: far below the strings and no longer rising, or left silent by its drive, the key
            keeps its states and gives nothing until its drive grows 3 dB, it is struck, or its damper moves. */
        bool still = false;
        float stillDrive = 0.0f; ///< the block drive when it stood still
        float energy = 0.0f; ///< energyOf after the last block it ran
        /** The upper eight modes alone standing still while the lower ones run: far below the strings and no
            longer rising, they keep their states until the inputs they take grow 3 dB, the key is struck or
            its damper moves. */
        bool upperStill = false;
        float upperStillDrive = 0.0f; ///< the upper modes' drive when they stood still
        float upperEnergy = 0.0f; ///< the upper modes' energy after the last block they ran
        /** What each group of eight modes needs: modes 0..7, then 8..15. */
        std::array<GroupKind, 2> groupKind { GroupKind::mixed, GroupKind::mixed };
    };

    /** One key's inputs and outputs for a block, as the renderer takes them. */
    struct KeyBlock
    {
        Key* key = nullptr;
        const float* lowerMotion = nullptr;
        const float* upperMotion = nullptr;
        const float* lowerHigh = nullptr;
        const float* upperHigh = nullptr;
        float a = 0.0f, b = 0.0f; ///< input gains of the upper and the lower port
        float* portAccumulator = nullptr;
        float* zoneAccumulator = nullptr;
        /** What the key adds to: its accumulators, or silence where no key wrote them yet this block. */
        const float* portSource = nullptr;
        const float* zoneSource = nullptr;
        float* x = nullptr; ///< scratch of 256: the key's low input
        float* y = nullptr; ///< scratch of 256: the key's high input
        /** The groups rendered this block: the key's kinds, the upper one none while it stands still. */
        std::array<GroupKind, 2> kinds { GroupKind::mixed, GroupKind::mixed };
    };

    void prepare (double sampleRate);
    /** All keys silent and inactive. */
    void reset() noexcept;

    /** Builds key 0..87's modes from its note; bridgeCoupling holds the admittance of each partial. */
    void setNote (int key, const NoteParameters& note, const Voicing& voicing, const BoardData& board,
                  std::span<const std::complex<float>> bridgeCoupling) noexcept;
    /** Builds the ten duplex sections from the 88 notes. */
    void setDuplex (std::span<const NoteParameters> notes, const BoardData& board) noexcept;
    /** Changes below 0.005 are ignored. */
    void setDamperEngagement (int key, double engagement) noexcept;
    /** A played key stops listening. */
    void setStruck (int key, bool struck) noexcept;
    /** The played strings' energy for the next block: a key far below it and below the other keys may
        stand still. */
    void setStringsEnergy (float energy) noexcept { playedEnergy = std::isfinite (energy) ? energy : 0.0f; }
    /** 0 or less (and not-a-number) switches the whole resonance off. */
    void setCoupling (float coupling) noexcept;
    float getCoupling() const noexcept { return coupling; }

    /** Runs n <= 256 samples. The ports fed by no rendered key are cleared; zones are added to. Returns
        whether any key was rendered; when none was (or the coupling is 0) the outputs are untouched. */
    bool render (bool takeInput, const PortBuffers& motion, const PortBuffers& highMotion, std::size_t n,
                 PortBuffers& portOut, ZoneBuffers& zoneOut) noexcept;

    /** The ports some key listens to. */
    Listening listeningPorts() const noexcept;
    /** Mode energy weighted by the zone weights: of all modes, or of modes first..first+count-1. */
    static float energyOf (const Key& key) noexcept { return energyOf (key, 0, modeCount); }
    static float energyOf (const Key& key, std::size_t first, std::size_t count) noexcept;
    /** Mode j's Re z times its zone weight, from its output and rise. */
    static double realPart (const Key& key, std::size_t j) noexcept;
    /** Active keys among the 88 (the duplex sections are not counted). */
    std::size_t countActiveKeys() const noexcept;
    /** Keys 0..87, then the duplex sections 88..97. */
    const Key& key (std::size_t index) const noexcept { return keys[index]; }

private:
    void applyDecay (Key& key) noexcept;
    /** Which of the key's mode groups and outputs the renderer needs. */
    static void updateShape (Key& key) noexcept;
    void assignOutputs (Key& key, int boardKey, const BoardData& board) noexcept;
    bool listens (const Key& key) const noexcept;
    KeyBlock blockOf (Key& key, bool withInput, const PortBuffers& motion, const PortBuffers& highMotion) noexcept;
    /** The power over the block of the inputs a group of the given kind takes (all of them for mixed), with
        a and b the gains of the key's upper and lower port. */
    float driveOf (const Key& key, float a, float b, GroupKind kind) noexcept;
    /** The block's sum of port i's motion times port j's, of the low (band 0) or the high motion (1): worked
        out once a block. */
    float product (std::size_t band, std::size_t i, std::size_t j) noexcept;
    /** Whether a still key stays still this block (else it wakes). */
    bool standsStill (const KeyBlock& block) noexcept;
    /** Whether the key's upper modes stay still this block (else they wake). */
    bool upperStandsStill (const KeyBlock& block) noexcept;
    /** After a block: whether the key, or its upper modes alone, stand still from the next one. */
    void settle (const KeyBlock& block) noexcept;
    /** Queues a key; two keys of the same kinds render together. */
    void renderKey (const KeyBlock& block, std::size_t n) noexcept;
    /** Renders the queued key or pair. */
    void flushKeys (std::size_t n) noexcept;
    /** out[s] (=, or += when add) coupling times the sum of the 8 lanes of sample s, for s < n. */
    void foldInto (const float* accumulator, std::size_t n, float* out, bool add) const noexcept;
    float* portAccumulator (std::size_t port) noexcept { return accumulators.data() + port * maxBlock * 8; }
    float* zoneAccumulator (std::size_t zone) noexcept
    {
        return accumulators.data() + (portCount + zone) * maxBlock * 8;
    }

    std::array<Key, keyCount + duplexCount> keys {};
    std::vector<float> accumulators; ///< 12 ports then 4 zones, each 256 samples x 8 lanes
    alignas (32) std::array<std::array<float, maxBlock>, 4> inputScratch {}; ///< each queued key's low and high input
    std::array<KeyBlock, 2> pendingBlocks {};
    Key* pendingKey = nullptr;
    std::array<bool, portCount> portUsed {};
    std::array<bool, zoneCount> zoneUsed {};
    double samplePeriod = 1.0 / 48000.0;
    float coupling = 0.0f;
    float playedEnergy = 0.0f; ///< the played strings', from the engine
    float stringsEnergy = 0.0f; ///< all keys' energy after the last block
    float blockEnergy = 0.0f; ///< summed over the block being rendered
    std::array<const PortBuffers*, 2> blockMotion {}; ///< the block's low and high motion
    std::size_t blockLength = 0;
    std::array<std::array<std::optional<float>, portCount * portCount>, 2> products {}; ///< the block's, once asked
};
} // namespace nq::piano
