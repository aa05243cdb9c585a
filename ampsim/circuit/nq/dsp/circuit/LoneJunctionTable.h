#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace nq::dsp::circuit
{
/** t(z), the root of e^t + t = z, from a table of cubic pieces: one diode behind a resistance,
    scaled. With x the diode's voltage over its thermal voltage, u the open voltage's and a the
    resistance times the saturation current over the thermal voltage, x + a (e^x - 1) = u becomes
    that equation in t = x + ln a and z = u + a + ln a, so one table serves every law and every
    resistance. Evenly spaced cells up to z = 32, then cells of a 64th of an octave (cut from z's
    own bits) up to 2^40; below the table t is z (e^t under 5e-18), above it there is no answer.
    Built once, shared and read-only after; a lookup allocates nothing. */
class LoneJunctionTable
{
public:
    /** The table, built on the first call (any thread: the first caller builds it). */
    static const LoneJunctionTable& instance();

    /** t(z) within errorBound(); false (t untouched) for z above the table or not a number. */
    [[gnu::always_inline]] bool lookup (double z, double& t) const noexcept
    {
        if (z < evenEnd)
        {
            if (!(z >= evenStart))
            {
                if (z != z)
                    return false;
                t = z;
                return true;
            }
            const double q = (z - evenStart) * evenCellsPerUnit;
            const auto cell = static_cast<std::size_t> (q);
            t = cubic (pieces[cell], q - static_cast<double> (cell));
            return true;
        }
        if (!(z < octaveEnd))
            return false;
        const auto bits = std::bit_cast<std::uint64_t> (z);
        const auto cell = evenCells + (static_cast<std::size_t> (bits >> (52 - octaveBits)) - firstOctaveIndex);
        const double f = std::bit_cast<double> (((bits << octaveBits) & mantissaMask) | oneBits) - 1.0;
        t = cubic (pieces[cell], f);
        return true;
    }

    /** The largest error of a lookup, measured over every cell when the table was built. */
    double errorBound() const noexcept { return error; }

    static constexpr double evenStart = -40.0, evenEnd = 32.0, evenCellsPerUnit = 16.0;
    static constexpr int octaveBits = 6, lastOctave = 40; // 2^6 cells an octave, up to 2^40

    /** The root of e^t + t = z to the last digits, by Newton (what the table is built from). */
    static double root (double z) noexcept;

private:
    LoneJunctionTable();

    struct Piece
    {
        double c0, c1, c2, c3;
    };

    [[gnu::always_inline]] static double cubic (const Piece& p, double f) noexcept
    {
        return p.c0 + f * (p.c1 + f * (p.c2 + f * p.c3));
    }

    static constexpr std::size_t evenCells = static_cast<std::size_t> ((evenEnd - evenStart) * evenCellsPerUnit);
    static constexpr int firstOctave = 5; // 2^5 = evenEnd
    static constexpr std::size_t octaveCells = static_cast<std::size_t> (lastOctave - firstOctave) << octaveBits;
    static constexpr std::uint64_t mantissaMask = 0x000fffffffffffffull, oneBits = 0x3ff0000000000000ull;
    static constexpr std::size_t firstOctaveIndex = static_cast<std::size_t> (1023 + firstOctave) << octaveBits;
    static constexpr double octaveEnd = static_cast<double> (std::uint64_t { 1 } << lastOctave);

    std::array<Piece, evenCells + octaveCells> pieces {};
    double error = 0.0;
};

} // namespace nq::dsp::circuit
