#pragma once

#include "nq/dsp/modal/Mode.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace nq::drums
{
/** Physical description of a drum's two heads, its air and its microphones, SI units. */
struct MembraneSpec
{
    double radius = 0.1778; ///< m
    double depth = 0.14; ///< m: the air column between the heads
    double batterTension = 1000.0; ///< N/m
    double batterDensity = 0.25; ///< kg/m^2
    double batterLoss = 0.006;
    double batterHighLoss = 2.0; ///< grows with (f / 1 kHz)^2
    double resonantTension = 1000.0;
    double resonantDensity = 0.25;
    double resonantLoss = 0.004;
    double resonantHighLoss = 1.0;
    double damping = 0.0; ///< muffling, 0..1.5
    double decay = 1.0; ///< every decay rate is divided by max(0.05, decay)
    double wireDamping = 0.0; ///< extra loss of the resonant head under snare wires
    double portRadius = 0.0; ///< m; 0 or less: no port
    double strikePosition = 0.3; ///< fraction of the radius
    double batterMicPosition = 0.5;
    double resonantMicPosition = 0.35;
    double batterMicDistance = 0.05; ///< m
    double resonantMicDistance = 0.06; ///< m
};

/** Where a mode came from: its circular order m (-1 for the port) and zero index n. */
struct ModeShape
{
    std::int32_t order = 0;
    std::int32_t zero = 0;
    double coupling = 0.0; ///< batter displacement per unit of the mode
    float outputPickup = 0.0f; ///< output gain before the strike angle is applied
    float tapPickup = 0.0f;
};

inline constexpr std::size_t maxMembraneModes = 52;

struct MembraneModes
{
    std::array<dsp::modal::Mode, maxMembraneModes> modes = makeDefaults();
    std::array<ModeShape, maxMembraneModes> shapes {};
    std::size_t count = 0;
    double lowestHz = 1e9; ///< port not counted
    double portHz = 0.0;
    double fundamentalHz = 0.0;

private:
    static std::array<dsp::modal::Mode, maxMembraneModes> makeDefaults() noexcept
    {
        std::array<dsp::modal::Mode, maxMembraneModes> result {};
        for (auto& mode : result)
            mode = { 440.0, 1.0, 1.0, 1.0f, 0.0f };
        return result;
    }
};

/** Fills the process-wide table of Bessel mode shapes once; later calls return at once. Any thread. */
void prepareBesselTable() noexcept;

/** The coupled modes of batter and resonant head, the enclosed air and the port; normalised so the
    summed response of output times input gain is 1. Any thread, no allocation. */
MembraneModes computeMembraneModes (const MembraneSpec& spec) noexcept;

/** Re-aims the input, output and tap gains for a stroke at a radial position and angle (radians). */
void orientStrike (MembraneModes& modes, double position, double angle) noexcept;

/** The tension that puts the ideal membrane's lowest axisymmetric mode at the fundamental. */
double tensionForFundamental (double fundamental, double radius, double density) noexcept;

/** Batter head decay rate in 1/s at a frequency. */
double batterDecayAt (const MembraneSpec& spec, double frequency) noexcept;
} // namespace nq::drums
