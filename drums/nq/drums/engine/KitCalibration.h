#pragma once

#include "nq/drums/kit/KitPieces.h"
#include "nq/drums/mixer/SectionChain.h"

#include <array>

namespace nq::drums
{
/** How one piece's signals are matched in level and tone before they reach the microphones.
    Pieces that play a measured body were recorded louder or duller than the models sound
    in the kit; the calibration brings them to the same balance. Neutral: every factor 1,
    every filter a pass-through, cascades off. */
struct PieceCalibration
{
    float gain = 1.0f; ///< close, second and far signal
    float farFactor = 1.0f; ///< the far signal on top of the gain; negative inverts its polarity
    float roomFactor = 1.0f; ///< the far signal's share in the room feed and room paths
    float sampledFarFactor = 1.0f; ///< a sampled instrument's far signal
    SectionChain<1> farFilter; ///< a low shelf on the far signal, or neutral
    /** The close, second and far cascades: the same sections in each, three at most. */
    std::array<SectionChain<3>, 3> cascades {};
    bool cascadesOn = false;

    /** Audio thread: runs a signal (0 close, 1 second, 2 far) through its cascade, in place. */
    void runCascade (int which, float* samples, int numSamples) noexcept
    {
        static constexpr std::array<std::size_t, 3> all { 0, 1, 2 };
        cascades[static_cast<std::size_t> (which)].process (all.data(), all.size(), samples, numSamples);
    }
    /** Audio thread: the far signal through the far filter, in place. */
    void runFarFilter (float* samples, int numSamples) noexcept
    {
        static constexpr std::size_t first = 0;
        farFilter.process (&first, 1, samples, numSamples);
    }
};

/** The calibration of a piece at a sample rate: the level and tone table for a piece with a
    measured body (the percussion always has its level row), the sampled far factors of the
    hi-hat, crashes and ride, neutral for the rest. Any thread; allocates nothing. */
PieceCalibration calibrationFor (Piece piece, bool hasBody, double sampleRate) noexcept;

/** The kick channels' match filters for a kick body variant: for variant 0 a presence peak on
    kick-in and a high shelf on kick-out, neutral for any other variant. */
struct KickMatch
{
    dsp::filters::BiquadCoefficients<float> kickIn, kickOut;
};
KickMatch kickMatchFor (int bodyVariant, double sampleRate) noexcept;
} // namespace nq::drums
