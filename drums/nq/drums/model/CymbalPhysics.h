#pragma once

#include "nq/drums/kit/Catalogs.h"

#include "nq/dsp/modal/Mode.h"

#include <array>
#include <cstddef>
#include <utility>

namespace nq::drums
{
/** Physical description of a cymbal, SI units; the sound coefficients come from the catalog row. */
struct CymbalSpec
{
    double radius = 0.2032; ///< m
    double thickness = 0.0009; ///< m
    double bottomThickness = 0.0; ///< m; lower cymbal of a hi-hat pair, else 0
    Alloy alloy = Alloy::b20;
    double modeDensity = 0.5; ///< the row's brightness
    double hammering = 0.0;
    double highDamping = 0.0; ///< the row's lathing
    double bellSize = 0.4;
    double trash = 0.0; ///< the row's trashiness
    double pitch = 1.0;
    double decayFactor = 1.0;
};

/** The physics of a catalogue row (pitch and decay factor 1), its thickness scaled by the weight setting. */
CymbalSpec cymbalSpecFor (const CymbalModel& row, double weight) noexcept;

struct BellModes
{
    std::array<dsp::modal::Mode, 10> modes = makeDefaults();
    std::size_t count = 0;

private:
    static std::array<dsp::modal::Mode, 10> makeDefaults() noexcept
    {
        std::array<dsp::modal::Mode, 10> result {};
        for (auto& mode : result)
            mode = { 440.0, 1.0, 1.0, 1.0f, 0.0f };
        return result;
    }
};

double bendingStiffness (const CymbalSpec& spec, double thickness) noexcept;
/** Driving-point impedance of the thin plate, N s/m. */
double plateImpedance (const CymbalSpec& spec) noexcept;
/** Modes per Hz; the cymbal model uses it as its dense resonator's total delay in seconds. */
double plateModalDensity (const CymbalSpec& spec) noexcept;
/** Low and high decay times to -60 dB, seconds. */
std::pair<double, double> cymbalDecay (const CymbalSpec& spec) noexcept;
/** How strongly the energy cascades upwards for the bloom setting. */
double cascadeStrength (const CymbalSpec& spec, double bloom) noexcept;
/** Corner of the plate's radiation, 250 to 900 Hz. */
double radiationCornerHz (const CymbalSpec& spec) noexcept;
BellModes computeBellModes (const CymbalSpec& spec) noexcept;
} // namespace nq::drums
