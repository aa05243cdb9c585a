#pragma once

namespace nq::te
{
/** The one fader law of faders and sends.

    Position 0 is -100 dB (silence), position 1 is +6 dB, and between them
    dB = -100 + 106 * (1 - (1 - position)^2): 0 dB sits at about 0.76 and -20 dB at 0.5,
    so the upper half of the travel, where a fader is moved most, spans the top 26 dB. */
float decibelsToVolumeFaderPosition (float dB) noexcept;
float volumeFaderPositionToDB (float position) noexcept;

/** dB to a linear gain; -100 dB and below are silence. */
float dbToGain (float dB) noexcept;
/** A linear gain to dB, floored at -100 dB. */
float gainToDb (float gain) noexcept;

/** The quietest level the engine tells apart from silence. */
constexpr float minimumDb = -100.0f;
constexpr float maximumFaderDb = 6.0f;

/** Gains of the two channels for a pan position.

    Our pan law is a balance law with an equal-power fade of the far side: at the centre
    both channels pass at unity; panning right keeps the right channel at unity and scales
    the left one by cos(pan * pi / 2), down to silence at +1 (and the mirror image to the
    left). A centred mix is thus unchanged, and a mono source panned between the
    sides keeps its loudness within 3 dB. */
struct PanGains
{
    float left = 1.0f, right = 1.0f;
};
PanGains getPanGains (float pan) noexcept;
} // namespace nq::te
