/*
 * Turns a linear circuit into dense columns that give each observed row directly from the sample's
 * sources and port currents, then steps samples with them. The form is sized and its kernels
 * chosen once in prepare; refresh then fills the columns by solving the factored matrix for a unit
 * of each source, active port and folded cell, so it has to run before the first sample. Two sets
 * of sources alternate: a sample reads one and its next states go into the other, which leaves the
 * finished sample readable. takeHistory and storeHistory exchange the capacitor states with the
 * stamps, guarded by a version number. Voltages outside the rows come from the full per-unknown
 * matrices, on request.
 */
#include "nq/dsp/circuit/ReducedForm.h"

#include "nq/dsp/circuit/AllFinite.h"
#include "nq/dsp/circuit/ReducedFormKernels.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <utility>
#include <cmath>
#include <cstring>
#include <limits>

namespace nq::dsp::circuit
{
namespace
{
// A negative index stands for no unknown and reads 0, so a probe with plus 4 and minus -1 gives
// column[4] itself.
double difference (std::span<const double> column, CircuitStamps::Probe p) noexcept
{
    const double plus = p.plus < 0 ? 0.0 : column[static_cast<std::size_t> (p.plus)];
    const double minus = p.minus < 0 ? 0.0 : column[static_cast<std::size_t> (p.minus)];
    return plus - minus;
}

/** Four sums side by side, so that the additions need not wait for one another: a node's voltage
    worked out on demand (an op-amp's inputs each sample the full model checks them) costs a quarter
    of the latency of one running sum. */
[[gnu::always_inline]] inline double formDotBody (const double* a, const double* b, std::size_t n) noexcept
{
    double sum[4] {};
    std::size_t k = 0;
    for (; k + 4 <= n; k += 4)
        for (std::size_t lane = 0; lane < 4; ++lane)
            sum[lane] += a[k + lane] * b[k + lane];
    // The tail carries on in the same lanes: with n = 6, elements 4 and 5 join sums 0 and 1.
    for (; k < n; ++k)
        sum[k % 4] += a[k] * b[k];
    return (sum[0] + sum[1]) + (sum[2] + sum[3]);
}

double formDotPlain (const double* a, const double* b, std::size_t n) noexcept { return formDotBody (a, b, n); }

// The same lanes in one AVX2 register (no fused multiply-add): the same value.
__attribute__ ((target ("avx2"))) double formDotAvx2 (const double* a, const double* b, std::size_t n) noexcept
{
    return formDotBody (a, b, n);
}

// Chosen once, during static initialisation. The body is forced inline into both variants, so each
// is compiled for its own instruction set. The init call precedes the query because the query
// reads the feature data it sets up.
const auto dot = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") ? &formDotAvx2 : &formDotPlain;
}();

bool formFinitePlain (const double* values, std::size_t n) noexcept { return allFiniteLanes (values, n); }

__attribute__ ((target ("avx2"))) bool formFiniteAvx2 (const double* values, std::size_t n) noexcept
{
    return allFiniteLanes (values, n);
}

const auto allFiniteRows = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") ? &formFiniteAvx2 : &formFinitePlain;
}();

// Rows up to this many (padded to an even count) get a kernel of their own; a larger circuit takes the loop.
constexpr std::size_t kernelRows = 56;

// A port with no valid row of nonzero weight changes nothing in the solution, so prepare leaves it
// out of the active ports and the products skip its current.
bool carriesCurrent (const CircuitStamps::Port& p) noexcept
{
    for (std::size_t r = 0; r < 3; ++r)
        if (p.rows[r] >= 0 && p.weights[r] != 0.0)
            return true;
    return false;
}
} // namespace

using namespace formkernels;

// Every matrix is left at zero and the history marked as not taken, so refresh must follow, and
// the first sample then loads its states from the stamps.
void ReducedForm::prepare (const CircuitStamps& stamps, CircuitStamps::Index outputUnknown, bool wide,
                           std::span<const CircuitStamps::Probe> watched)
{
    unknowns = stamps.size();
    sources = stamps.sourceCount();
    ports = stamps.portCount();
    probes = stamps.probeCount();
    output = outputUnknown;
    observed.clear();
    layout.clear();
    active.clear();
    for (std::size_t j = 0; j < ports; ++j)
    {
        layout.push_back (stamps.port (j));
        observed.push_back ({ layout.back().plus, layout.back().minus });
        if (carriesCurrent (layout.back()))
            active.push_back (j);
    }
    for (std::size_t k = 0; k < probes; ++k)
        observed.push_back (stamps.probe (k));
    inputCount = stamps.inputCount();
    // Sources are ordered as inputs, one constant supply source, capacitors, inductors. With 2
    // inputs the supply is source 2 and the first capacitor source 3.
    stateAt = inputCount + 1;
    capacitorStates = stamps.capacitorCount();
    inductorStates = stamps.inductorCount();
    rowScale.assign (observed.size(), 1.0);
    // The value `sources` matches no source index, so refresh subtracts nothing for a row that
    // keeps it.
    rowOwnSource.assign (observed.size(), sources);
    // The first probes are taken to be the capacitors', in the same order as their sources. With
    // 2G = 0.01, a source of 0.01 and a new voltage of 3, the row gives 0.01 x 3 - 0.01 = 0.02,
    // the next source.
    for (std::size_t k = 0; k < capacitorStates; ++k)
    {
        rowScale[ports + k] = 2.0 * stamps.capacitorConductance (k);
        rowOwnSource[ports + k] = stateAt + k;
    }
    // A watched voltage that a probe already reads (an op-amp's inner node is its capacitor's)
    // shares that row: every row costs each sample.
    watchedRead.clear();
    for (const auto& w : watched)
    {
        // The search starts past the port rows because takeInLoop leaves those without the
        // currents' part. Rows appended for earlier watched voltages are searched too, so a
        // repeated one shares its row.
        const auto same =
            std::find_if (observed.begin() + static_cast<std::ptrdiff_t> (ports), observed.end(),
                          [w] (const CircuitStamps::Probe& p) { return p.plus == w.plus && p.minus == w.minus; });
        // Without a match this is already the index that the push below gives the new row.
        const auto row = static_cast<std::size_t> (same - observed.begin());
        // A state row holds 2Gv' - s, so a reader adds the source back and divides by 2G: (0.02 +
        // 0.01) x 100 gives 3 again. Other rows hold the voltage as it is.
        const bool fromState = row < ports + capacitorStates;
        watchedRead.push_back (
            { row, fromState ? rowOwnSource[row] : 0, fromState ? 1.0 / rowScale[row] : 1.0, fromState });
        if (same == observed.end())
        {
            observed.push_back (w);
            rowScale.push_back (1.0);
            rowOwnSource.push_back (sources);
        }
    }
    listPairReads (wide);
    // The output row is added even without an output, so there is at least one row and the kernel
    // index stride / 2 - 1 cannot wrap below zero.
    observed.push_back ({ output, -1 });
    rowScale.push_back (1.0);
    rowOwnSource.push_back (sources);
    rows = observed.size();
    // 7 rows give a stride of 8, and 8 stay 8.
    stride = (rows + 1) / 2 * 2;
    struct Kernels
    {
        Gather gather;
        Take take;
        Step step;
    };
    // Entry h serves 2(h + 1) rows, so a stride of 8 finds its kernel at index 3.
    static constexpr auto baseline = []<std::size_t... h> (std::index_sequence<h...>)
    {
        return std::array<Kernels, sizeof...(h)> { Kernels { &gather<2 * (h + 1)>, &take<2 * (h + 1)>,
                                                             &step<2 * (h + 1)> }... };
    }
    (std::make_index_sequence<kernelRows / 2> {});
    static constexpr auto wideKernels = []<std::size_t... h> (std::index_sequence<h...>)
    {
        return std::array<Kernels, sizeof...(h)> { Kernels { &gatherAvx2<2 * (h + 1)>, &takeAvx2<2 * (h + 1)>,
                                                             &stepAvx2<2 * (h + 1)> }... };
    }
    (std::make_index_sequence<kernelRows / 2> {});
    static const bool avx2 = processorRunsAvx2();
    const auto& kernels = avx2 && wide ? wideKernels : baseline;
    const bool fits = stride <= kernelRows;
    gatherRows = fits ? kernels[stride / 2 - 1].gather : nullptr;
    takeRows = fits ? kernels[stride / 2 - 1].take : nullptr;
    // Rows that take nothing but the sources: no port current, no folded cell, no inductor or lamp
    // to move on in the stamps.
    const bool alone = ports == 0 && stamps.foldedCellCount() == 0 && probes == capacitorStates;
    stepRows = fits && alone ? kernels[stride / 2 - 1].step : nullptr;
    // A delay path's small circuits: their whole sample in one kernel, its states stored straight into
    // the next sources (the spill past them takes the rows that are not states).
    static constexpr std::size_t fixedRows = 12, fixedSources = 12;
    struct Fixed
    {
        Sample sample;
        SampleRun run;
    };
    // One flat index holds both sizes. A stride of 6 with 5 sources gives (3 - 1) x 12 + 4 = 28,
    // and back again 28 / 12 = 2 means 6 rows and 28 % 12 = 4 means 5 sources.
    static constexpr auto fixedKernels = []<std::size_t... i> (std::index_sequence<i...>)
    {
        return std::array<std::array<Fixed, 2>, sizeof...(i)> { std::array<Fixed, 2> {
            Fixed { &sample<2 * (i / fixedSources + 1), i % fixedSources + 1, WatchedRead>,
                    &run<2 * (i / fixedSources + 1), i % fixedSources + 1, RunFrame> },
            Fixed { &sampleAvx2<2 * (i / fixedSources + 1), i % fixedSources + 1, WatchedRead>,
                    &runAvx2<2 * (i / fixedSources + 1), i % fixedSources + 1, RunFrame> } }... };
    }
    (std::make_index_sequence<fixedRows / 2 * fixedSources> {});
    // The last condition bounds the store: with 3 capacitors there is room for 3 + 8 = 11 values
    // from the first state on, so a stride of 10 fits and one of 12 does not.
    const bool fixed = stepRows != nullptr && watchedRead.size() >= 2 && stride <= fixedRows && sources >= 1 &&
                       sources <= fixedSources && stride <= capacitorStates + spill;
    const auto* chosen =
        fixed ? &fixedKernels[(stride / 2 - 1) * fixedSources + sources - 1][avx2 && wide ? 1 : 0] : nullptr;
    sampleRows = chosen != nullptr ? chosen->sample : nullptr;
    runRows = chosen != nullptr ? chosen->run : nullptr;
    column.assign (unknowns, 0.0);
    bySource.assign (unknowns * sources, 0.0);
    byCurrent.assign (unknowns * ports, 0.0);
    sourceColumns.assign (sources * stride, 0.0);
    currentColumns.assign (active.size() * stride, 0.0);
    gain.assign (ports * ports, 0.0);
    // Both sets of sources carry the supplies' 1; the inputs are written as each sample begins.
    slotStride = sources + spill;
    sourceSlots.assign (2 * slotStride, 0.0);
    sourceSlots[inputCount] = sourceSlots[slotStride + inputCount] = 1.0;
    sourceAt = historyAt = 0;
    historyTaken = advancedSinceTaken = false;
    currentSlots.assign (2 * ports, 0.0);
    currentAt = 0;
    // complete writes to the set this does not name, so the first completed sample uses the one at
    // 0.
    advancedCurrentAt = ports;
    keeping = false;
    advancedCell.assign (stamps.foldedCellCount(), 0.0);
    advancedCellsHeld = false;
    // The room past the rows lets advanceAlone copy eight values at a time without reading beyond
    // the end.
    value.assign (stride + spill, 0.0);
    outputRow = output < 0 ? stride : rows - 1;
    cells = stamps.foldedCellCount();
    wideFold = wide;
    cellTerminals.clear();
    for (std::size_t c = 0; c < cells; ++c)
        cellTerminals.push_back (stamps.foldedCell (c));
    cellColumns.assign (cells * stride, 0.0);
    byCell.assign (unknowns * cells, 0.0);
    cellBySource.assign (cells * sources, 0.0);
    cellByCurrent.assign (cells * active.size(), 0.0);
    cellByCell.assign (cells * cells, 0.0);
    baseSourceColumns.assign (cells > 0 ? sourceColumns.size() : 0, 0.0);
    baseCurrentColumns.assign (cells > 0 ? currentColumns.size() : 0, 0.0);
    cellPerSource.assign (cells * sources, 0.0);
    cellPerCurrent.assign (cells * active.size(), 0.0);
    foldMatrix.assign (cells * cells, 0.0);
    foldSource.assign (cells * sources, 0.0);
    foldCurrent.assign (cells * active.size(), 0.0);
    // These are raw pointers into the vectors sized above, so the frame is gathered after their
    // last assign. Whatever resizes one of them later has to gather it again.
    runFrame = { sourceColumns.data(), sourceSlots.data(), value.data(), watchedRead.data(), slotStride, stateAt,
                 inputCount,           outputRow };
    chooseWatchedKernel (stamps, wide);
}

// Needs a prepare for the same equations and the factors of their present matrix. Each solve
// replaces the right-hand side in `column` with the solution, so the column is filled anew before
// every one.
void ReducedForm::refresh (const CircuitStamps& stamps, const DenseLu& linear) noexcept
{
    // The advanced sample's cell currents depend on the old fold, so they are worked out before
    // anything below overwrites it. Once held they are not taken again until an advance, since by
    // then the matrices belong to a later fold.
    if (keeping && !advancedCellsHeld && cells > 0)
    {
        for (std::size_t c = 0; c < cells; ++c)
            advancedCell[c] = cellCurrent (c, advancedSource(), advancedCurrent());
        advancedCellsHeld = true;
    }
    // A row's value in a solved column: a voltage, or a capacitor's next state.
    const auto rowValue = [this] (std::span<const double> solved, std::size_t r)
    { return difference (solved, observed[r]) * rowScale[r]; };
    for (std::size_t k = 0; k < sources; ++k)
    {
        stamps.fillSourceColumn (k, column);
        linear.solve (column);
        for (std::size_t i = 0; i < unknowns; ++i)
            bySource[i * sources + k] = column[i];
        // The subtracted 1 is the -s of s' = 2Gv' - s, and it falls only in the column of the
        // capacitor's own source.
        for (std::size_t r = 0; r < rows; ++r)
            sourceColumns[k * stride + r] = rowValue (column, r) - (rowOwnSource[r] == k ? 1.0 : 0.0);
        for (std::size_t c = 0; c < cells; ++c)
            cellBySource[c * sources + k] = difference (column, cellTerminals[c]);
    }
    // A port's current enters the residual, so the solution moves against it.
    std::fill (gain.begin(), gain.end(), 0.0);
    for (std::size_t a = 0; a < active.size(); ++a)
    {
        const std::size_t j = active[a];
        std::fill (column.begin(), column.end(), 0.0);
        const auto& p = layout[j];
        // The weights are added rather than assigned, so two entries that name the same row both
        // count.
        for (std::size_t r = 0; r < 3; ++r)
            if (p.rows[r] >= 0)
                column[static_cast<std::size_t> (p.rows[r])] += p.weights[r];
        linear.solve (column);
        for (std::size_t i = 0; i < unknowns; ++i)
            byCurrent[i * ports + j] = column[i];
        for (std::size_t r = 0; r < rows; ++r)
            currentColumns[a * stride + r] = rowValue (column, r);
        // Port rows come first, so the gain is the head of each current column. The columns of
        // inactive ports keep the zeros filled in above.
        for (std::size_t r = 0; r < ports; ++r)
            gain[r * ports + j] = currentColumns[a * stride + r];
        for (std::size_t c = 0; c < cells; ++c)
            cellByCurrent[c * active.size() + a] = difference (column, cellTerminals[c]);
    }
    if (cells == 0)
        return;
    // A folded cell's current leaves its first terminal, as a port's enters its rows.
    for (std::size_t c = 0; c < cells; ++c)
    {
        std::fill (column.begin(), column.end(), 0.0);
        const auto t = cellTerminals[c];
        if (t.plus >= 0)
            column[static_cast<std::size_t> (t.plus)] += 1.0;
        if (t.minus >= 0)
            column[static_cast<std::size_t> (t.minus)] -= 1.0;
        linear.solve (column);
        for (std::size_t i = 0; i < unknowns; ++i)
            byCell[i * cells + c] = column[i];
        for (std::size_t r = 0; r < rows; ++r)
            cellColumns[c * stride + r] = rowValue (column, r);
        // The voltage across cell e per unit of current in cell c, which fold needs because the
        // cells load one another.
        for (std::size_t e = 0; e < cells; ++e)
            cellByCell[e * cells + c] = difference (column, cellTerminals[e]);
    }
    // The columns without the cells are kept as a base, so that a later fold can start from them
    // and not from an earlier fold's result.
    std::copy (sourceColumns.begin(), sourceColumns.end(), baseSourceColumns.begin());
    std::copy (currentColumns.begin(), currentColumns.end(), baseCurrentColumns.begin());
    // Cleared first so that, should fold fail and keep the matrices, cellCurrent gives 0, in
    // agreement with columns that hold no cell.
    std::fill (cellPerSource.begin(), cellPerSource.end(), 0.0);
    std::fill (cellPerCurrent.begin(), cellPerCurrent.end(), 0.0);
    fold (stamps);
}

// The form must run alone and watch at least two values. Both paths count only accepted samples.
std::size_t ReducedForm::sampleAloneRun (const CircuitStamps& stamps, std::span<const double* const> inputs,
                                         std::size_t samples, const WatchedBounds& bounds, double* outputs) noexcept
{
    assert (inputs.size() <= runInputs);
    if (samples == 0)
        return 0;
    // Missing inputs also take this path, because the kernel is handed the input pointers as they
    // are, while sampleAlone reads a missing input as 0.
    if (runRows == nullptr || inputs.size() < inputCount)
    {
        const std::size_t given = std::min (inputs.size(), runInputs);
        std::size_t i = 0;
        for (; i < samples; ++i)
        {
            std::array<double, runInputs> sample {};
            for (std::size_t k = 0; k < given; ++k)
                sample[k] = inputs[k][i];
            if (!sampleAlone (stamps, { sample.data(), given }, bounds, outputs[i]))
                break;
        }
        return i;
    }
    // Checked once for the whole run, as the stamps are not written while it lasts.
    if (!historyTaken || stamps.historyVersion() != historySeen) [[unlikely]]
        takeHistory (stamps);
    std::size_t at = historyAt;
    const std::size_t taken = runRows (runFrame, at, inputs.data(), samples, bounds, outputs);
    // As sampleAlone leaves them: the last begun sample's sources, and the next one's states.
    historyAt = at;
    // After a full run the last sample's sources are in the set opposite the next states. A
    // refused sample was begun on the set at `at` and not advanced, so both offsets are then
    // equal. From 0, two accepted samples bring `at` back to 0, and a refused third leaves
    // sourceAt at 0 too.
    sourceAt = taken == samples && taken > 0 ? slotStride - at : at;
    advancedSinceTaken = advancedSinceTaken || taken > 0;
    return taken;
}

// Fills only the state part of the set that the next sample begins on; its inputs are written
// later and its supply stays 1. The stamps and the form now agree, so there is nothing to store
// until a sample advances.
void ReducedForm::takeHistory (const CircuitStamps& stamps) noexcept
{
    stamps.fillHistory ({ sourceSlots.data() + historyAt + stateAt, capacitorStates + inductorStates });
    historySeen = stamps.historyVersion();
    historyTaken = true;
    advancedSinceTaken = false;
}

void ReducedForm::storeHistory (CircuitStamps& stamps) const noexcept
{
    if (!historyTaken || !advancedSinceTaken || stamps.historyVersion() != historySeen)
        return;
    // Both the next states and those the last advanced sample started from are handed over, since
    // a capacitor's voltage takes the two: v' = (s' + s) / 2G.
    stamps.setCapacitorHistory ({ sourceSlots.data() + historyAt + stateAt, capacitorStates },
                                { advancedSource() + stateAt, capacitorStates });
}

void ReducedForm::gatherInLoop (const double* source, std::span<double> open) noexcept
{
    // The loop accumulates, so the last sample's rows must be cleared first.
    std::fill (value.begin(), value.end(), 0.0);
    double* __restrict out = value.data();
    const double* __restrict columns = sourceColumns.data();
    for (std::size_t k = 0; k < sources; ++k)
    {
        const double s = source[k];
        const double* col = columns + k * stride;
        for (std::size_t r = 0; r < stride; ++r)
            out[r] += col[r] * s;
    }
    // Copied before any current is taken off, so these are the port voltages at zero port current.
    std::copy_n (value.begin(), ports, open.begin());
}

bool ReducedForm::takeInLoop (std::span<const double> portCurrents, double* kept) noexcept
{
    // A large circuit's rows run in a loop, which leaves out the ports' own.
    double* __restrict out = value.data();
    const double* __restrict columns = currentColumns.data();
    // Columns are numbered by active port, currents by port. With active ports 0 and 2, column 1
    // takes portCurrents[2] and stores it in kept[2], where unknownValue expects it.
    for (std::size_t a = 0; a < active.size(); ++a)
    {
        const double i = portCurrents[active[a]];
        kept[active[a]] = i;
        const double* col = columns + a * stride;
        for (std::size_t r = ports; r < stride; ++r)
            out[r] -= col[r] * i;
    }
    // Port rows are left out of the check because this pass does not update them.
    return allFiniteRows (value.data() + ports, rows - ports);
}

// advance calls this only when there are probes past the capacitors'. The stamps move on first,
// because the inductor states copied into `next` are the ones that step produces.
void ReducedForm::advanceInStamps (CircuitStamps& stamps, double* next) noexcept
{
    stamps.advanceInductorsAndLamps ({ value.data() + ports + capacitorStates, probes - capacitorStates });
    if (inductorStates > 0)
        stamps.fillInductorHistory ({ next + capacitorStates, inductorStates });
}

// Reads the set of sources last begun and the currents last completed, so it describes one sample
// only between complete and the next begin. Each unknown's coefficients lie together in a row,
// which lets dot run straight through them.
double ReducedForm::unknownValue (std::size_t unknown) const noexcept
{
    const double* source = sourceSlots.data() + sourceAt;
    const double* current = currentSlots.data() + currentAt;
    double v = dot (bySource.data() + unknown * sources, source, sources) -
               dot (byCurrent.data() + unknown * ports, current, ports);
    // The folded cells' currents, from the sample's sources and port currents.
    for (std::size_t c = 0; c < cells; ++c)
        v -= byCell[unknown * cells + c] * cellCurrent (c, source, current);
    return v;
}

double ReducedForm::cellCurrent (std::size_t cell, const double* sourceValues,
                                 const double* portCurrents) const noexcept
{
    double i = dot (cellPerSource.data() + cell * sources, sourceValues, sources);
    // cellPerCurrent is indexed by position among the active ports, portCurrents by the port
    // itself.
    for (std::size_t a = 0; a < active.size(); ++a)
        i -= cellPerCurrent[cell * active.size() + a] * portCurrents[active[a]];
    return i;
}

// advancedSource is the set opposite the next states, which a sample begun and dropped does not
// overwrite.
double ReducedForm::acceptedValue (std::size_t unknown) const noexcept
{
    double v = dot (bySource.data() + unknown * sources, advancedSource(), sources) -
               dot (byCurrent.data() + unknown * ports, advancedCurrent(), ports);
    // Held currents are used when the cells were folded again after that sample. Otherwise the
    // present fold is still the sample's own, and the current is worked out from it.
    for (std::size_t c = 0; c < cells; ++c)
        v -= byCell[unknown * cells + c] *
             (advancedCellsHeld ? advancedCell[c] : cellCurrent (c, advancedSource(), advancedCurrent()));
    return v;
}

} // namespace nq::dsp::circuit
