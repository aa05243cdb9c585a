#pragma once

#include <utility>
#include <vector>

namespace nq::dsp::acoustics
{
/** In air at about 20 °C, metres per second. */
inline constexpr double speedOfSound = 343.0;

/** One point of a curve: a frequency in Hz and a value (dB SPL, dB, or a pattern share). */
struct ResponsePoint
{
    double frequency = 0.0;
    double value = 0.0;

    bool operator== (const ResponsePoint&) const = default;
};

/** A loudspeaker: cone geometry, small-signal parameters and its on-axis curve in dB SPL. */
struct SpeakerSpec
{
    double coneRadius = 0.122; // m
    double dustCapRadius = 0.022; // m
    double coneDepth = 0.04; // m
    double decouplingHz = 1200.0; // above it the cone no longer moves as one piece
    double resonanceHz = 75.0;
    double totalQ = 1.0;
    double vasLitres = 40.0;
    double reOhms = 6.7;
    double leHenry = 0.0005;
    double mechanicalQ = 5.0;
    std::vector<ResponsePoint> response;
};

/** The box around the speakers; driver positions are metres from the baffle centre. */
struct CabinetSpec
{
    bool openBack = false;
    double width = 0.6;
    double height = 0.5;
    double depth = 0.28;
    double openFraction = 1.0;
    double damping = 0.5;
    std::vector<std::pair<double, double>> drivers { { 0.0, 0.0 } };
};

/** The room around the cabinet; `present` is false for the entry that means no room. */
struct RoomSpec
{
    bool present = false;
    double width = 6.0, height = 3.0, length = 5.0; // m: x, y up, z
    double wallLow = 0.2, wallMid = 0.3, wallHigh = 0.4; // absorption of walls and ceiling
    double floorLow = 0.02, floorMid = 0.03, floorHigh = 0.05; // absorption of the floor
    double cabinetX = 3.0; // m across the room
    double rearWallToFront = 1.0; // m from the wall behind the cabinet to the cabinet's front
};

/** A microphone: polar pattern over frequency (share of the omnidirectional part), proximity,
    diaphragm size and on-axis response in dB relative to about 1 kHz. */
struct MicSpec
{
    std::vector<ResponsePoint> pattern { { 1000.0, 0.5 } };
    double proximity = 1.0;
    double diaphragmRadius = 0.01;
    std::vector<ResponsePoint> response;
};

/** Where a close microphone stands in front of one driver. */
struct MicPlacement
{
    int driver = 0;
    double lateralOffset = 0.0; // m from the driver's centre
    double distance = 0.03; // m from the grille
    double angle = 0.0; // degrees towards the driver's centre
};

/** How finely and how long responses are rendered. */
struct RenderSettings
{
    double sampleRate = 48000.0;
    double closeLength = 0.043; // s
    int coneRings = 10;
    int outerRingSegments = 20;
    int reflectionOrder = 2;
    double roomMinimumLength = 0.35; // s
    double sourceImpedanceRatio = 0.0; // amp output impedance over the voice coil's resistance
};
} // namespace nq::dsp::acoustics
