#pragma once

// The pieces of a one-pass sample of a circuit of transistors alone that its kernels (for one
// transistor, and for two or three) share: the slopes followed along a last short step, the form's
// begin, and its complete and advance once the ports are solved. Part of the simulator's inside.

#include "nq/dsp/circuit/JunctionEquations.h"
#include "nq/dsp/circuit/PortFormSample.h"
#include "nq/dsp/circuit/PortSolverSizedSample.h"
#include "nq/dsp/circuit/ReducedForm.h"
#include "nq/dsp/circuit/ReducedFormKernels.h"

#include <algorithm>
#include <cstring>

namespace nq::dsp::circuit
{
/** PortSolver::SolverDevices's follow for a circuit of n / 2 transistors, each junction its own
    unknown in the ports' order (a Newton step's end in SizedSample::freshStep): the slopes are
    followed device by device as followSlopes follows its devices of two ports. The kernels work the
    evaluation out themselves, their unknowns in registers. */
template <std::size_t n>
struct PortFormSample::Transistors
{
    [[gnu::always_inline]] static void follow (PortSolver& s) noexcept
    {
        const double* __restrict x = s.step.data();
        const double* __restrict slope = s.slope.data();
        double* __restrict i = s.current.data();
        const PortSolver::FollowedDevice* devices = s.followTwo.data();
        for (std::size_t d = 0; d < n / 2; ++d)
        {
            const double* row = slope + devices[d].slopeOffset;
            const double a = x[2 * d], b = x[2 * d + 1];
            i[2 * d] += (0.0 + row[0] * a) + row[1] * b;
            i[2 * d + 1] += (0.0 + row[2] * a) + row[3] * b;
        }
    }
};

/** A sample's rows in registers, `padded` of them: whole vectors of four and a pair left over. */
template <std::size_t padded>
struct PortFormSample::Rows
{
    using Lanes = formkernels::FormRowQuad;
    using Pair = formkernels::FormRowPair;
    static constexpr std::size_t width = 4, full = padded / width, covered = full * width;
    static constexpr bool pairLeft = covered < padded;

    Lanes sum[full > 0 ? full : 1] {};
    Pair rest {};

    /** Row r, from the registers. */
    [[gnu::always_inline]] double operator[] (std::size_t r) const noexcept
    {
        return r < covered ? sum[r / width][r % width] : rest[r - covered];
    }

    /** The form's begin: the sample's sources, their products into every row, stored. */
    [[gnu::always_inline]] void begin (ReducedForm& f, const CircuitStamps& stamps,
                                       std::span<const double> inputs) noexcept
    {
        if (!f.historyTaken || stamps.historyVersion() != f.historySeen) [[unlikely]]
            f.takeHistory (stamps);
        f.sourceAt = f.historyAt;
        double* source = f.sourceSlots.data() + f.sourceAt;
        const std::size_t given = std::min (inputs.size(), f.inputCount);
        for (std::size_t i = 0; i < given; ++i)
            source[i] = inputs[i];
        for (std::size_t i = given; i < f.inputCount; ++i)
            source[i] = 0.0;
        formkernels::sumSources<padded> (f.sourceColumns.data(), source, f.sources, sum, rest);
        double* out = f.value.data();
#pragma GCC unroll 4
        for (std::size_t p = 0; p < full; ++p)
            formkernels::storeRows (out + width * p, sum[p]);
        if constexpr (pairLeft)
            formkernels::storeRows (out + covered, rest);
    }

    /** The form's complete: every port's current (of n) into every row, each kept as it is read; false
        where a row is not finite. */
    template <std::size_t n>
    [[gnu::always_inline]] bool complete (ReducedForm& f, const double* currents) noexcept
    {
        f.currentAt = f.advancedCurrentAt == 0 ? f.ports : 0;
        double* kept = f.currentSlots.data() + f.currentAt;
        const double* currentColumns = f.currentColumns.data();
#pragma GCC unroll 16
        for (std::size_t a = 0; a < n; ++a)
        {
            const double i = currents[a];
            kept[a] = i;
            const double* col = currentColumns + a * padded;
#pragma GCC unroll 4
            for (std::size_t p = 0; p < full; ++p)
            {
                Lanes c;
                std::memcpy (&c, col + width * p, sizeof (c));
                sum[p] -= c * i;
            }
            if constexpr (pairLeft)
            {
                Pair c;
                std::memcpy (&c, col + covered, sizeof (c));
                rest -= c * i;
            }
        }
        return formkernels::storeFinite<padded> (sum, rest, f.value.data());
    }

    /** The solver keeps the solution; the form's advance moves the capacitors' states (the rows past
        the n ports) into the other set of sources. The sample's output. */
    template <std::size_t n>
    [[gnu::always_inline]] double advance (ReducedForm& f, PortSolver& s) const noexcept
    {
        s.accept();
        return advanceStates<n> (f);
    }

    /** advance's states and output alone, for a sample whose ports another solve keeps. */
    template <std::size_t n>
    [[gnu::always_inline]] double advanceStates (ReducedForm& f) const noexcept
    {
        f.historyAt = f.sourceAt == 0 ? f.slotStride : 0;
        const double* out = f.value.data();
        // Every row past the ports, the states first: the room for the spill takes the rest. From the
        // registers, each on its own: a copy of the stored rows read them across their stores, and the
        // next sample's sums read them again, two forwards in a row on each sample's chain.
        double* next = f.sourceSlots.data() + f.historyAt + f.stateAt;
#pragma GCC unroll 16
        for (std::size_t r = n; r < padded; ++r)
            next[r - n] = (*this)[r];
        f.advancedSinceTaken = true;
        f.advancedCurrentAt = f.currentAt;
        f.advancedCellsHeld = false;
        return out[f.outputRow];
    }
};
} // namespace nq::dsp::circuit
