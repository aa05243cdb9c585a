#pragma once

/** Magnitudes in dB of analogue filter prototypes, which the equaliser panels sum into their response curves.
    Frequencies in Hz, gains in dB; pure functions, safe on any thread. No argument is clamped.
*/
namespace nq::plugins::ui
{

/** Peaking bell: the full gain at the centre; exactly 0 everywhere when the gain is 0. */
float bellDb (float frequency, float centre, float gainDb, float q) noexcept;

/** First-order low shelf: the full gain far below the corner. */
float lowShelfDb (float frequency, float corner, float gainDb) noexcept;

/** First-order high shelf: the full gain far above the corner. */
float highShelfDb (float frequency, float corner, float gainDb) noexcept;

/** Second-order Butterworth high-pass: -3.01 dB at the cutoff, 12 dB per octave below; never under -120 dB. */
float highPassDb (float frequency, float cutoff) noexcept;

} // namespace nq::plugins::ui
