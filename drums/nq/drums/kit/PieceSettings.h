#pragma once

#include <cstdint>

namespace nq::drums
{
/** The settings of one kit piece as its instruments see them, filled from
    the piece's parameters once per audio block. The member defaults are what
    a piece without the parameter reads (the reader overwrites every field). */
struct PieceSettings
{
    std::int32_t model = 0; ///< index into the family's catalog, clamped by the instrument
    float tune = 0.0f; ///< semitones
    float resoTune = 0.0f; ///< semitones relative to tune
    std::int32_t head = 0; ///< -1 the model's own batter head, 0..4 a selectable head
    float muffling = 0.0f;
    float decay = 1.0f;
    float strike = 0.3f; ///< strike position, centre 0 to edge 1
    std::int32_t stick = 0; ///< index into the hand sticks or kick beaters
    float glide = 0.5f; ///< pitch drop amount
    bool wires = true;
    float wireTension = 0.5f;
    float sympathy = 0.3f;
    bool port = false;
    float portSize = 10.0f; ///< centimetres
    float weight = 1.0f;
    float bloom = 0.5f;
    float gap = 0.5f; ///< hi-hat clutch gap
    float micPosition = 0.6f;
    float micDistance = 5.0f; ///< centimetres
    float variation = 0.3f; ///< the kit's variation, the same for every piece
    bool preferMeasured = true; ///< source "Recording (measured)" rather than "Physical model"
};
} // namespace nq::drums
