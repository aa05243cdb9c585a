#pragma once

#include "nq/drums/kit/KitPieces.h"
#include "nq/drums/kit/PieceSettings.h"
#include "nq/drums/room/RoomShape.h"

#include <array>
#include <cstdint>

namespace nq::drums
{
/** One mixer channel's fader, pan and switches. */
struct ChannelSettings
{
    float level = 0.0f; ///< dB
    float pan = 0.0f; ///< -1 left to 1 right
    bool mute = false;
    bool solo = false;
    bool phase = false; ///< inverts the polarity
};

struct EqualizerBand
{
    float freq = 1000.0f;
    float gain = 0.0f;
    float q = 1.0f;
    bool operator== (const EqualizerBand&) const = default;
};

/** One effects strip: gate, equaliser, compressor, transient shaper, saturation. */
struct EffectSettings
{
    bool gate = false;
    float gateThreshold = -40.0f;
    float gateRelease = 120.0f;
    bool eq = false;
    float eqLowCut = 20.0f;
    float eqHighCut = 20000.0f;
    std::array<EqualizerBand, 4> bands {
        { { 100.0f, 0.0f, 0.71f }, { 400.0f, 0.0f, 1.0f }, { 2500.0f, 0.0f, 1.0f }, { 8000.0f, 0.0f, 0.71f } }
    };
    bool comp = false;
    float compThreshold = -18.0f;
    float compRatio = 4.0f;
    float compAttack = 10.0f;
    float compRelease = 120.0f;
    float compMakeup = 0.0f;
    bool trans = false;
    float transAttack = 0.0f;
    float transSustain = 0.0f;
    bool sat = false;
    float satDrive = 6.0f;

    bool operator== (const EffectSettings&) const = default;
};

inline constexpr int closeChannelCount = 14;

/** Microphone geometry; two setups compare field by field. */
struct MicSetup
{
    std::int32_t pattern = 0; ///< 0 AB, 1 XY, 2 ORTF
    double overheadHeight = 1.0; ///< m
    double overheadSpacing = 0.9; ///< m
    double roomDistance = 4.0; ///< m
    std::array<double, closeChannelCount> closeDistances {}; ///< m, Channel order
    double bleed = 0.5;

    bool operator== (const MicSetup&) const = default;
};

/** Everything one audio block needs, read from the parameters at its start. */
struct KitSettings
{
    std::array<PieceSettings, pieceCount> pieces {};
    std::array<PieceSettings, pieceCount> references {};
    std::array<std::int32_t, closeChannelCount> closeMicTypes {};
    std::array<std::int32_t, closeChannelCount> referenceMicTypes {};
    std::array<double, closeChannelCount> referenceMicDistances {};
    MicSetup mics {};
    std::array<ChannelSettings, channelCount> channels {};
    std::array<EffectSettings, channelCount + 1> effects {};
    float masterVolume = 0.0f; ///< dB
    float velocityCurve = 1.0f;
    float ohAmbience = 0.5f;
    float roomCompression = 0.0f;
    float roomDistance = 4.0f; ///< m
};
} // namespace nq::drums
