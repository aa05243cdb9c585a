// The reduced form moves the capacitors' history on by its own rows (s' = 2 G v' - s). Against it,
// the same equations solved on every node with each element's history moved on by itself (the
// stamps' advance), on every record's netlist: with the photocells folded every 16 samples, the
// op-amps full and linear, and a stretch of samples in the middle solved the full way on the
// form's own stamps, so that the history goes out of the form and back into it.
#include "PedalTestSupport.h"
#include "../circuit/CircuitTestSupport.h"

#include "nq/dsp/circuit/CircuitStamps.h"
#include "nq/dsp/circuit/DenseLu.h"
#include "nq/dsp/circuit/ReducedForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace nq::ampsim;
using namespace nq::ampsim::test;
using nq::dsp::circuit::CircuitStamps;
using nq::dsp::circuit::DenseLu;
using nq::dsp::circuit::ReducedForm;

namespace
{
constexpr double historyRate = 96000.0;
constexpr int historyFoldInterval = 16;

/** Currents that move with the port voltages, as a device's would (the same law on both sides). */
double historyPortCurrent (double volts) { return 1.0e-4 * std::tanh (volts); }

/** One sample solved on every node: the transient matrix with the folded cells' conductance beyond
    their dark one, the stamps' right-hand side, the ports' currents at the open voltages. */
struct FullSample
{
    DenseLu lu;
    std::vector<double> matrix, rhs, open;

    void refactor (const CircuitStamps& stamps)
    {
        const std::size_t n = stamps.size();
        const auto transient = stamps.transientMatrix();
        matrix.assign (transient.begin(), transient.end());
        const auto at = [&] (CircuitStamps::Index r, CircuitStamps::Index c) -> double&
        { return matrix[static_cast<std::size_t> (r) * n + static_cast<std::size_t> (c)]; };
        for (std::size_t c = 0; c < stamps.foldedCellCount(); ++c)
        {
            const auto t = stamps.foldedCell (c);
            const double g = stamps.foldedCellExcess (c);
            if (t.plus >= 0)
                at (t.plus, t.plus) += g;
            if (t.minus >= 0)
                at (t.minus, t.minus) += g;
            if (t.plus >= 0 && t.minus >= 0)
            {
                at (t.plus, t.minus) -= g;
                at (t.minus, t.plus) -= g;
            }
        }
        lu.setSize (n);
        ASSERT_TRUE (lu.factor (matrix));
    }

    /** Solves the sample into x and moves the stamps' history on to it. */
    void run (CircuitStamps& stamps, std::span<const double> inputs, std::vector<double>& x)
    {
        rhs.assign (stamps.size(), 0.0);
        stamps.fillRightHandSide (rhs, inputs, false, 1.0);
        x = rhs;
        lu.solve (x);
        const auto volts = [&x] (CircuitStamps::Index i) { return i < 0 ? 0.0 : x[static_cast<std::size_t> (i)]; };
        for (std::size_t j = 0; j < stamps.portCount(); ++j)
        {
            const auto p = stamps.port (j);
            const double i = historyPortCurrent (volts (p.plus) - volts (p.minus));
            for (std::size_t r = 0; r < 3; ++r)
                if (p.rows[r] >= 0)
                    rhs[static_cast<std::size_t> (p.rows[r])] -= p.weights[r] * i;
        }
        x = rhs;
        lu.solve (x);
        stamps.advance (x);
    }
};

/** How far the form's samples part from the per-element ones, relative to 1 + |value|, over 0.2 s
    of plucked notes; and the largest value, to show the circuit moved. */
struct HistoryParting
{
    double largest = 0.0, swing = 0.0;
};

HistoryParting historyParting (const nq::dsp::circuit::Topology& netlist, bool linearOpAmps)
{
    // A stretch of samples in the middle is solved the full way on the form's own stamps.
    const std::size_t handOverAt = 9000, handOverSamples = 40;
    HistoryParting parting;
    CircuitStamps stamps, reference;
    stamps.build (netlist, historyRate, true, linearOpAmps);
    reference.build (netlist, historyRate, true, linearOpAmps);
    FullSample formSide, referenceSide;
    formSide.refactor (stamps);
    referenceSide.refactor (reference);
    ReducedForm form;
    const auto outputUnknown = static_cast<std::size_t> (netlist.outputNode - 1);
    form.prepare (stamps, netlist.outputNode - 1);
    form.refresh (stamps, formSide.lu);
    const std::size_t n = stamps.size();
    std::vector<double> open (stamps.portCount()), currents (stamps.portCount()), x, fromForm (n);
    const auto notes = pluckedNotes (0.2, 0.5, historyRate);
    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        if (i > 0 && i % historyFoldInterval == 0 && stamps.foldedCellCount() > 0)
        {
            stamps.updateFoldedCells (historyFoldInterval);
            reference.updateFoldedCells (historyFoldInterval);
            EXPECT_TRUE (form.fold (stamps));
            formSide.refactor (stamps);
            referenceSide.refactor (reference);
        }
        const double in[3] = { notes[i], 4.5, 0.0 };
        referenceSide.run (reference, in, x);
        if (i >= handOverAt && i < handOverAt + handOverSamples)
        {
            // The form hands its history over first and takes the stamps' again at its next sample.
            form.storeHistory (stamps);
            formSide.run (stamps, in, fromForm);
        }
        else
        {
            form.begin (stamps, in, open);
            for (std::size_t j = 0; j < open.size(); ++j)
                currents[j] = historyPortCurrent (open[j]);
            EXPECT_TRUE (form.complete (currents));
            const double out = form.advance (stamps);
            for (std::size_t u = 0; u < n; ++u)
                fromForm[u] = form.unknownValue (u);
            parting.largest =
                std::max (parting.largest, std::abs (out - x[outputUnknown]) / (1.0 + std::abs (x[outputUnknown])));
        }
        for (std::size_t u = 0; u < n; ++u)
        {
            parting.largest = std::max (parting.largest, std::abs (fromForm[u] - x[u]) / (1.0 + std::abs (x[u])));
            parting.swing = std::max (parting.swing, std::abs (x[u]));
        }
    }
    return parting;
}
} // namespace

// Both sides solve the same equations with their sums in a different order: they part by rounding
// alone, about 1e-16 of the values per sample. Through the high gain of an op-amp's inner node and
// 19,200 samples that grows to under 1e-9 of the values (6.6e-10 the most, in a circuit whose
// nodes the stand-in currents drive to 100 V); 1e-8 leaves room for other processors' rounding. A
// state moved on wrongly (its own source's sign, a factor of its conductance, a history not handed
// over or not taken back) parts them by orders of magnitude more.
TEST (ReducedFormHistory, TheFormsStatesMoveOnAsEachElementsHistoryOnEveryRecord)
{
    for (const auto& id : allRecordIds())
    {
        const auto record = bundledCircuitPedal (id);
        ASSERT_TRUE (record.has_value()) << id;
        for (const bool linearOpAmps : { false, true })
        {
            const auto parting = historyParting (record->netlist, linearOpAmps);
            EXPECT_LT (parting.largest, 1e-8) << id << (linearOpAmps ? " (op-amps linear)" : "");
            EXPECT_GT (parting.swing, 0.01) << id; // the notes moved the circuit
        }
    }
}

TEST (ReducedFormHistory, AnInductorsHistoryMovesOnAsItsOwn)
{
    // No record has an inductor: a resonant tank behind a clipping diode.
    using namespace nq::test::circuit;
    auto tank = netlist (4, 3,
                         { part (inputSource, 1, 0), part (resistor, 1, 2, 1000.0), part (inductor, 2, 3, 0.1),
                           part (capacitor, 3, 0, 1.0e-7), part (resistor, 3, 0, 10000.0), part (diode, 3, 0) });
    tank.diodes = { { 2.52e-9, 1.752 } };
    const auto parting = historyParting (tank, false);
    EXPECT_LT (parting.largest, 1e-8);
    EXPECT_GT (parting.swing, 0.01);
}
