#pragma once

#include "nq/dsp/generators/Lcg32.h"
#include "nq/dsp/generators/RandomUnit.h"

#include <array>
#include <cstdint>

namespace nq::dsp::circuit
{
class NonlinearCircuit;
}

namespace nq::wave::circuit
{
/** The seeded +-5 V noise a filter-bank compile drives both the netlist and the model with. */
struct ReferenceNoise
{
    dsp::generators::Lcg32 bits { 625341585u };

    double next() noexcept { return dsp::generators::toBipolar24 (bits.next()) * 5.0; }
};

/** A setting of the two musical controls. */
struct ControlSetting
{
    double cutoff, resonance; // Hz, 0..1
};

/** Where a compile compares the model with the netlist. */
inline constexpr std::array<ControlSetting, 2> referenceSettings { { { 800, 0.2 }, { 6000, 0.5 } } };

/** Biases the netlist's four stage OTAs and its resonance OTA (index 4) for these controls,
    calibrated as the model is. */
void setNetlistControls (dsp::circuit::NonlinearCircuit&, double cutoffHz, double resonance) noexcept;
} // namespace nq::wave::circuit
