#pragma once

#include "nq/piano/board/BoardData.h"

#include <array>
#include <complex>
#include <cstddef>
#include <span>
#include <vector>

namespace nq::piano
{
/** Level tilt of the warmth control in dB: a bump of 4b dB one octave wide at 250 Hz plus -3b dB per octave
    about 1 kHz, with b = clamp(warmth, 0, 1) - 0.5. */
double warmthDb (double frequencyHz, double warmth) noexcept;

/**
    The modal soundboard below the crossover. The strings push on it at twelve bridge ports and the action
    knocks at four points; its modes ring, radiate into a stereo microphone pair and move the ports, which
    the sympathetic strings listen to. It also supplies the bridge admittance every key's partials see.

    Two banks of mode states share the selected model: one driven by the keys and knocks, one by the
    sympathetic strings. prepare allocates; everything else runs on the audio thread without allocating.
*/
class Soundboard
{
public:
    static constexpr std::size_t portCount = BoardData::portCount;
    static constexpr std::size_t knockPointCount = BoardData::knockPointCount;
    static constexpr std::size_t keyCount = BoardData::boardKeyCount;
    static constexpr std::size_t partialCount = 128;
    static constexpr std::size_t maxBlock = 256;
    /** Samples whose mode states are worked out together. */
    static constexpr std::size_t processChunk = 8;
    /** Samples a smooth section steps its modes by at once. */
    static constexpr std::size_t stepWindow = 4;

    using PortBuffers = std::array<std::array<float, maxBlock>, portCount>;
    using KnockBuffers = std::array<std::array<float, maxBlock>, knockPointCount>;
    using Listening = std::array<bool, portCount>;

    enum class Bank
    {
        keys = 0,
        sympathetic = 1
    };

    /** One model's board prepared for a sample rate. */
    struct Setup
    {
        const BoardData* data = nullptr;
        std::size_t modeCount = 0;
        std::vector<float> poleRe, poleIm;
        /** A window of stepWindow samples in one step, on the states as the outputs read them: the rotation's
            power, what the forces' mean and slope over the window add, and the inverse rotation back to the
            state the next sample takes its force on (all worked out in double from the float rotation). */
        std::vector<float> step; ///< per group of eight modes: power re, im, mean re, im, slope re, im
        std::vector<float> inverseRe, inverseIm;
        std::vector<float> portInput; ///< portCount x padded modes, port after port
        std::vector<float> portAcceleration; ///< portCount x padded modes
        std::vector<float> portCoupling; ///< portCount x portCount
        std::vector<float> knockInput; ///< knockPointCount x padded modes
        std::array<float, portCount> portMobilityHigh {};
        std::vector<std::complex<float>> bridgeCoupling; ///< keyCount x partialCount, key after key
        float farLevelCompensation = 1.0f;
    };

    /** Prepares a model's board; the board must outlive the set-up. Allocates. */
    static void build (Setup& setup, const BoardData& board, ModelKind model, double sampleRate);

    /** Builds the three models' set-ups from boards indexed by ModelKind (kept by reference). Allocates. */
    void prepare (double sampleRate, const std::array<BoardData, 3>& boards);
    void reset() noexcept;
    /** Makes a model current, silences both banks and recomputes the radiation gains. */
    void select (ModelKind model) noexcept;
    /** Promises that the forces of the keys' bank and the sympathetic bank carry next to nothing above the
        crossover, as the engine's low-pass leaves them. Sections of whole windows then step the modes a
        window at a time from the forces' mean and slope over it and read the outputs once a window,
        interpolating between them; their first window and last two still run sample by sample. Sections with
        knocks, which are sharp, always run sample by sample. Off until set. */
    void setSmoothForces (bool smooth) noexcept { smoothForces = smooth; }
    /** Distance 0 close .. 1 far and warmth 0..1; changes below 0.002 of both are ignored. */
    void setPerspective (float distance, float warmth) noexcept;

    const BoardData& data() const noexcept { return *selected->data; }
    std::size_t modeCount() const noexcept { return selected != nullptr ? selected->modeCount : 0; }
    /** The 128 partials' admittances of key 0..87; empty when the board has no modes. */
    std::span<const std::complex<float>> bridgeCoupling (int key) const noexcept;
    float portMobilityHigh (std::size_t port) const noexcept { return selected->portMobilityHigh[port]; }
    /** Magnitude of a mode's states in both banks. */
    float modeLevel (std::size_t mode) const noexcept;

    /** Runs n <= 256 samples of one bank, adding the radiated sound to left and right. When portMotion is
        given, the listening ports receive their acceleration and the others are cleared. A bank whose modes
        went non-finite is set to rest at the end of the section. knocksRing promises that the knocks only
        ring on, as the action's modes do, with no sharp strike among them: with smooth forces such a
        section may still step by windows. */
    void process (Bank bank, const PortBuffers& portForces, std::size_t n, std::span<float> left,
                  std::span<float> right, PortBuffers* portMotion, const Listening& listening,
                  const KnockBuffers* knockForces, bool knocksRing = false) noexcept;

private:
    void updateGains() noexcept;

    std::array<Setup, 3> setups;
    const Setup* selected = nullptr;
    std::size_t stride = 0; ///< largest mode count, rounded up to whole groups of eight
    std::array<std::vector<float>, 2> stateRe, stateIm;
    std::vector<float> gainLeftRe, gainLeftIm, gainRightRe, gainRightIm;
    std::vector<float> input, inputSlope, rotatedRe, rotatedIm; ///< audio-thread scratch, processChunk x stride each
    std::vector<float> sectionOut; ///< audio-thread scratch: left, right and the ports' modal motion, maxBlock each
    bool smoothForces = false;
    float distance = -1.0f;
    float warmth = 0.5f;
};
} // namespace nq::piano
