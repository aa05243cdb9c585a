#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace nq::dsp::circuit
{
/** Two like diodes in series through an inner node that holds nothing else but resistors across
    either of them (the two-diode side of an asymmetric clipper): one two-terminal device, from the
    first diode's anode to the second's cathode. The inner node holds no capacitor, so its voltage
    follows the chain's voltage alone; that law is the same at every knob. */
struct DiodeChainLaw
{
    double is = 0.0, thermal = 0.0; // each diode's, as Shockley's law (straight far into conduction)
    double firstSiemens = 0.0; // the resistors across the first diode (anode end to the inner node)
    double secondSiemens = 0.0; // those across the second (inner node to cathode end)
    bool operator== (const DiodeChainLaw&) const = default;
};

/** The chain's current for the voltage across it, with its slope, from a table of Hermite's cubic
    pieces of the first diode's voltage w(u), in cells of a 500th of a volt from -1.5 V to 3.5 V (where a
    clipper's chain sits while it plays); the current is then that diode's law at w and its resistors'.
    Outside the table the inner node is solved by a bracketed Newton. Built before playing, read-only
    after; a lookup allocates nothing. */
class DiodeChainTable
{
public:
    /** Builds the table and measures its error. Allocates. */
    explicit DiodeChainTable (const DiodeChainLaw& law);

    /** The table of this law, one shared by every circuit that asks while some holds it (built on the
        first ask; takes a lock: never from the audio thread). */
    static std::shared_ptr<const DiodeChainTable> shared (const DiodeChainLaw& law);

    /** The chain's current (from the anode end to the cathode end) at `u` volts across it, its slope in
        `slope`. Not a number for a voltage not a number. */
    double current (double u, double& slope) const noexcept;

    /** The first diode's voltage at `u` volts across the chain from the table, and its slope to u; false
        (nothing written) outside the table or for a voltage not a number. The current is then that
        diode's law at it plus its resistors' (see current). */
    [[gnu::always_inline]] bool innerFromTable (double u, double& w, double& slopeOfW) const noexcept
    {
        const double q = (u - start) * cellsPerVolt;
        if (!(q >= 0.0 && q < cellLimit))
            return false;
        const auto cell = static_cast<std::size_t> (q);
        const double f = q - static_cast<double> (cell);
        const Piece& p = pieces[cell];
        w = p.c0 + f * (p.c1 + f * (p.c2 + f * p.c3));
        slopeOfW = (p.c1 + f * (2.0 * p.c2 + 3.0 * f * p.c3)) * cellsPerVolt;
        return true;
    }

    /** The first diode's voltage at `u` volts across the chain, solved to the last digits (what the
        table is built from), and its slope to u. */
    double innerVolts (double u, double& slope) const noexcept;

    /** The same current and slope from innerVolts, without the table. */
    double solvedCurrent (double u, double& slope) const noexcept;

    /** The largest error of the table's inner voltage, measured inside every cell when it was built. */
    double errorBound() const noexcept { return error; }

    const DiodeChainLaw& law() const noexcept { return chainLaw; }

    static constexpr double start = -1.5, end = 3.5, cellsPerVolt = 500.0;
    static constexpr double cellLimit = (end - start) * cellsPerVolt;

private:
    struct Piece
    {
        double c0, c1, c2, c3;
    };
    double currentAt (double w, double slopeOfW, double& slope) const noexcept;

    DiodeChainLaw chainLaw;
    double inverseThermal = 0.0;
    std::vector<Piece> pieces;
    double error = 0.0;
};

} // namespace nq::dsp::circuit
