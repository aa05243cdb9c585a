#pragma once

#include <array>

namespace nq::dsp::nonlinear
{
/** A diode's Shockley parameters. */
struct DiodeParameters
{
    double saturationAmps = 2.52e-9; // Is
    double emission = 1.752; // n
    double thermalVolts = 0.02585; // Vt

    static DiodeParameters silicon() noexcept { return { 2.52e-9, 1.752, 0.02585 }; }
    static DiodeParameters germanium() noexcept { return { 2e-6, 1.3, 0.02585 }; }
    static DiodeParameters led() noexcept { return { 1e-17, 1.9, 0.02585 }; }
    static DiodeParameters mosfet() noexcept { return { 1e-14, 1.4, 0.02585 }; }
};

/**
    A series resistor into two antiparallel strings of diodes to ground, solved once into a table of
    2048 points over the input range; the audio path does one interpolated lookup. Inputs outside the
    range read the first or last entry.
*/
class DiodeClipper
{
public:
    struct Design
    {
        DiodeParameters diode = DiodeParameters::silicon();
        int forwardDiodes = 1; // conducting for positive voltages; below 1 the string is absent
        int reverseDiodes = 1; // conducting for negative voltages
        double seriesOhms = 2200.0;
        double rangeVolts = 12.0; // half-width of the tabulated input range
    };

    static constexpr int tableSize = 2048;

    /** The forward voltage of count diodes in series at 1 mA. */
    static double forwardVolts (const DiodeParameters& diode, int count) noexcept;

    /** Solves the circuit for every table input. */
    void build (const Design& design) noexcept;

    float processSample (float x) const noexcept;

private:
    std::array<float, tableSize> table {};
    float offset = 12.0f;
    float step = 24.0f / 2047.0f;
};
} // namespace nq::dsp::nonlinear
