#pragma once

#include "nq/dsp/circuit/Topology.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace nq::wave::circuit
{
/** The 17 part values of the four-stage OTA cascade filter (ohms, farads). */
struct OtaCascadeComponents
{
    double rin = 100000.0; // input series resistor
    double rs = 220.0; // input shunt resistor
    std::array<double, 4> c { 2.4e-10, 2.4e-10, 2.4e-10, 2.4e-10 };
    std::array<double, 4> rf { 100000.0, 100000.0, 100000.0, 100000.0 };
    std::array<double, 4> rg { 220.0, 220.0, 220.0, 220.0 };
    double rq1 = 100000.0;
    double rq2 = 1000.0;
    double rl = 1.0e9; // leak across every stage capacitor
};

enum class ComponentKind : std::int32_t
{
    resistor = 0,
    capacitor = 1
};

/** One row of the part table: index order interleaves the stages (2 + 3s: c, rf, rg of stage s). */
struct ComponentInfo
{
    std::string_view id;
    std::string_view label;
    ComponentKind kind;
    double minimum, maximum, defaultValue;
    std::int32_t stage; // -1 outside the stages
};

std::span<const ComponentInfo> components() noexcept;
/** Index of the part with exactly this id, -1 if none. */
int findComponent (std::string_view id) noexcept;
double getValue (const OtaCascadeComponents&, int index) noexcept;
void setValue (OtaCascadeComponents&, int index, double value) noexcept;
/** Index of the first part that is not finite or out of its range (bounds inclusive); -1 when all are valid. */
int validate (const OtaCascadeComponents&) noexcept;

/** The same circuit as a netlist for the general simulator: 16 nodes, output 13, OTAs 0-3 the stages, 4 the resonance.
    */
dsp::circuit::Topology buildTopology (const OtaCascadeComponents&);

double dividerRatio (const OtaCascadeComponents&, int stage) noexcept;
/** The -3 dB frequency of one stage as a one-pole low-pass at this bias current. */
double stageCutoffHz (const OtaCascadeComponents&, int stage, double biasAmps) noexcept;
/** The small-signal gain once around the resonance loop at low frequency. */
double resonanceLoopGain (const OtaCascadeComponents&, double biasAmps) noexcept;

/** The seven filter characters, indexed like "vcf1.character"; the index is clamped to 0..6. */
inline constexpr int characterCount = 7;
const OtaCascadeComponents& characterComponents (int index) noexcept;

/** Turns the musical controls into bias currents; always calibrated on the Classic values. */
struct OtaCascadeCalibration
{
    /** Inline: the voices ask for it every sample. */
    /** 2 hz x 2 pi x 2 VT x C / divider, folded into one factor so that no division runs per sample. */
    static constexpr double ampsPerHertz = 2.0 * 0.025852 * 2.0 * 3.141592653589793 * 2.4e-10 / 0.002195170624625823;
    static constexpr double maximumBiasAmps = 0.002;

    static double biasForCutoff (double hz) noexcept { return std::clamp (hz * ampsPerHertz, 0.0, maximumBiasAmps); }
    static double biasForResonance (double amount) noexcept
    {
        return biasForResonance (amount, resonanceAmpsPerLoopGain());
    }
    /** The same with the Classic network's amps per unit of loop gain looked up once by the caller. */
    static double biasForResonance (double amount, double ampsPerLoopGain) noexcept
    {
        const double loopGain = amount < 0.0 ? 0.0 : amount > 1.0 ? 4.6 : 4.6 * amount;
        return loopGain * ampsPerLoopGain;
    }
    static double resonanceAmpsPerLoopGain() noexcept;
};
} // namespace nq::wave::circuit
