/*
 * Simulates a network of resistors, capacitors and pots driven by one input voltage. Nodal
 * analysis turns the circuit into a small matrix whenever it or a control changes, and each sample
 * then costs one matrix-vector product over the input and one history value per capacitor. prepare
 * has to run first, as it numbers the nodes and capacitors that the solver and the sample kernels
 * index by. The analogue response is worked out separately from the same element stamps, with
 * complex admittances, and leaves the running state alone.
 */
#include "nq/dsp/filters/PassiveNetwork.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace nq::dsp::filters
{
namespace
{
// Pivots smaller than this count as zero, in siemens, for the sample solver and the frequency
// response alike.
constexpr double singularPivot = 1e-30;

// Anything under 1 ohm, negative or NaN becomes 1 siemens, so a pot turned to its end never
// divides by zero.
double conductance (double ohms) noexcept { return ohms < 1.0 || std::isnan (ohms) ? 1.0 : 1.0 / ohms; }

/** Calls stamp (a, b, admittance) for every two-terminal branch of the element. */
template <typename Admittance, typename Stamp>
void forEachBranch (const PassiveElement& e, float position, Admittance capacitorAdmittance, Stamp&& stamp)
{
    using Value = decltype (capacitorAdmittance (0.0));
    // Value follows the capacitor callback's return type: double for the sample solver, complex
    // for the frequency response. Kinds without a case add no branch.
    switch (e.kind)
    {
        case PassiveElement::resistor: stamp (e.from, e.to, Value (conductance (e.value))); break;
        case PassiveElement::capacitor: stamp (e.from, e.to, capacitorAdmittance (e.value)); break;
        case PassiveElement::pot:
            // The position is the share of the track between wiper and to: a 250k pot at 0.1 gives
            // 225k above the wiper and 25k below.
            stamp (e.from, e.wiper, Value (conductance ((1.0 - position) * e.value)));
            stamp (e.wiper, e.to, Value (conductance (position * e.value)));
            break;
        case PassiveElement::variableResistor: stamp (e.from, e.to, Value (conductance (position * e.value))); break;
        default: break;
    }
}
/** Adds admittance y between nodes a and b to the nodal matrix g. Ground and
    the driven input are no unknowns (unknownOf gives -1); a branch from the
    input drives the row of its other end through driveFromInput (row, y). */
template <typename Value, typename Matrix, typename UnknownOf, typename DriveFromInput>
void stampBranch (Matrix& g, int a, int b, Value y, int nodeCount, int inputNode, UnknownOf&& unknownOf,
                  DriveFromInput&& driveFromInput)
{
    // A branch with an end outside the network is dropped whole. This check also lets the
    // frequency response pass an unknownOf that indexes nodeMap without testing the range.
    if (a < 0 || a >= nodeCount || b < 0 || b >= nodeCount)
        return;
    const int i = unknownOf (a);
    const int j = unknownOf (b);
    auto at = [&g] (int row, int column) -> Value&
    { return g[static_cast<std::size_t> (row)][static_cast<std::size_t> (column)]; };
    if (i >= 0)
        at (i, i) += y;
    if (j >= 0)
        at (j, j) += y;
    if (i >= 0 && j >= 0)
    {
        at (i, j) -= y;
        at (j, i) -= y;
    }
    // The input's voltage is known, so its term y * vIn moves to the right-hand side of the other
    // end's row; the diagonal already holds y.
    if (a == inputNode && j >= 0)
        driveFromInput (j, y);
    if (b == inputNode && i >= 0)
        driveFromInput (i, y);
}
} // namespace

// Takes over the topology and puts every control at 0.5, so control values have to be set after
// this call. The node map and capacitor list must be complete before updateSolution reads them.
void PassiveNetwork::prepare (double newSampleRate, Topology topology)
{
    sampleRate = newSampleRate;
    nodeCount = std::clamp (topology.nodeCount, 2, maxNodes);
    inputNode = topology.inputNode;
    outputNode = topology.outputNode;
    elements = std::move (topology.elements);
    controls.fill (0.5f);

    nodeMap.fill (-1);
    unknownCount = 0;
    // Node 0 is ground and the input is driven, so neither gets a row. With 4 nodes and the input
    // at node 1, nodes 2 and 3 become unknowns 0 and 1.
    for (int node = 1; node < nodeCount; ++node)
        if (node != inputNode)
            nodeMap[static_cast<std::size_t> (node)] = unknownCount++;

    capacitorCount = 0;
    // Stores indices into elements; a capacitor's place in this list is also its place in history
    // and its row in solution.
    for (std::size_t i = 0; i < elements.size() && capacitorCount < maxCapacitors; ++i)
        if (elements[i].kind == PassiveElement::capacitor)
            capacitors[static_cast<std::size_t> (capacitorCount++)] = static_cast<int> (i);

    updateSolution();
    reset();
}

// Solves again only when a value differs, so it is cheap to call with unchanged controls. Missing
// values leave their controls as they were and surplus ones are ignored. The history is kept, so
// the network goes on from its present charge after a change.
void PassiveNetwork::setControls (std::span<const float> values) noexcept
{
    bool changed = false;
    const auto count = std::min<std::size_t> (values.size(), controls.size());
    for (std::size_t i = 0; i < count; ++i)
    {
        if (!(values[i] == controls[i]))
        {
            controls[i] = values[i];
            changed = true;
        }
    }
    if (changed)
        updateSolution();
}

// Gives the electrical position after the taper, which sets the resistances, not the knob's
// rotation.
float PassiveNetwork::positionOf (const PassiveElement& e) const noexcept
{
    if (e.control >= 0 && e.control < 4)
        return applyTaper (e.taper, controls[static_cast<std::size_t> (e.control)]);
    // An element tied to none of the four controls stands at a fixed position chosen by its taper:
    // a 100k audio pot splits into 90k and 10k.
    switch (e.taper)
    {
        case static_cast<int> (Taper::audio): return 0.1f;
        case static_cast<int> (Taper::reverseAudio): return 0.9f;
        case static_cast<int> (Taper::toggle): return 1.0f;
        default: return 0.5f;
    }
}

// Turns the solved voltages into the matrix the sample kernels use. It is stored by column: column
// 0 multiplies the input and column 1 + j history value j, while row k gives capacitor k's next
// history and row n the output.
void PassiveNetwork::updateSolution() noexcept
{
    solveNodes();
    // Each capacitor's next history source is 2 (2 fs C) v - s, with v a row of the solution: as one
    // row of its own it needs no voltages per sample.
    const int n = capacitorCount;
    // The kernels with AVX2 load whole groups of four rows, so the entries past row n must hold
    // zeros, not leftovers.
    for (auto& column : columns)
        column.fill (0.0);
    for (int k = 0; k < n; ++k)
    {
        const auto kk = static_cast<std::size_t> (k);
        const auto& c = elements[static_cast<std::size_t> (capacitors[kk])];
        // For 10 nF at 48 kHz the companion conductance 2 fs C is 0.00096 siemens, and the gain
        // twice that, 0.00192.
        const double gain = 2.0 * (2.0 * sampleRate * c.value);
        for (int column = 0; column <= n; ++column)
            columns[static_cast<std::size_t> (column)][kk] = gain * solution[kk][static_cast<std::size_t> (column)];
        // The - s term: capacitor k's own history value sits in column k + 1, after the input.
        columns[kk + 1][kk] -= 1.0;
    }
    for (int column = 0; column <= n; ++column)
        columns[static_cast<std::size_t> (column)][static_cast<std::size_t> (n)] =
            solution[static_cast<std::size_t> (n)][static_cast<std::size_t> (column)];
}

// Solves the trapezoidal-rule circuit once for several right-hand sides: column 0 is the input at
// 1 volt, column 1 + k is capacitor k's history source at 1 ampere. The circuit is linear, so the
// voltages for real values are these columns weighted and summed, which is what the kernels do per
// sample.
void PassiveNetwork::solveNodes() noexcept
{
    ++solveCount;
    // Cleared first because the singular case returns before anything is written.
    for (auto& row : solution)
        row.fill (0.0);

    const int n = capacitorCount;
    const int columns = 1 + n;
    std::array<std::array<double, maxUnknowns>, maxUnknowns> g {};
    std::array<std::array<double, maxCapacitors + 1>, maxUnknowns> rhs {};

    auto unknownOf = [this] (int node)
    {
        if (node < 0 || node >= nodeCount)
            return -1;
        return nodeMap[static_cast<std::size_t> (node)];
    };

    auto stamp = [&] (int a, int b, double value)
    {
        stampBranch (g, a, b, value, nodeCount, inputNode, unknownOf,
                     [&rhs] (int row, double y) { rhs[static_cast<std::size_t> (row)][0] += y; });
    };

    // Under the trapezoidal rule a capacitor acts as a conductance 2 fs C beside a current source
    // holding its history, so the matrix stays real and constant between control changes.
    const double twoRate = 2.0 * sampleRate;
    for (const auto& element : elements)
        forEachBranch (
            element, positionOf (element), [twoRate] (double farads) { return twoRate * farads; }, stamp);

    for (int k = 0; k < n; ++k)
    {
        const auto& c = elements[static_cast<std::size_t> (capacitors[static_cast<std::size_t> (k)])];
        // The history source drives current into the from node and out of the to node. This sign
        // has to agree with the from minus to voltage taken below, or the recursion would feed
        // back inverted.
        if (const int i = unknownOf (c.from); i >= 0)
            rhs[static_cast<std::size_t> (i)][static_cast<std::size_t> (1 + k)] += 1.0;
        if (const int j = unknownOf (c.to); j >= 0)
            rhs[static_cast<std::size_t> (j)][static_cast<std::size_t> (1 + k)] -= 1.0;
    }

    const int m = unknownCount;
    // Gaussian elimination with partial pivoting: the largest entry left in the column becomes the
    // pivot, which limits rounding error. Swapping rows reorders equations only, so unknown i is
    // still column i and needs no mapping back.
    for (int col = 0; col < m; ++col)
    {
        int pivot = col;
        for (int row = col + 1; row < m; ++row)
            if (std::abs (g[static_cast<std::size_t> (row)][static_cast<std::size_t> (col)]) >
                std::abs (g[static_cast<std::size_t> (pivot)][static_cast<std::size_t> (col)]))
                pivot = row;
        if (std::abs (g[static_cast<std::size_t> (pivot)][static_cast<std::size_t> (col)]) < singularPivot)
            return; // singular: every row stays 0 and the output is silent
        std::swap (g[static_cast<std::size_t> (pivot)], g[static_cast<std::size_t> (col)]);
        std::swap (rhs[static_cast<std::size_t> (pivot)], rhs[static_cast<std::size_t> (col)]);

        const auto& pivotRow = g[static_cast<std::size_t> (col)];
        for (int row = col + 1; row < m; ++row)
        {
            auto& target = g[static_cast<std::size_t> (row)];
            const double factor = target[static_cast<std::size_t> (col)] / pivotRow[static_cast<std::size_t> (col)];
            if (factor == 0.0)
                continue;
            for (int k = col; k < m; ++k)
                target[static_cast<std::size_t> (k)] -= factor * pivotRow[static_cast<std::size_t> (k)];
            for (int k = 0; k < columns; ++k)
                rhs[static_cast<std::size_t> (row)][static_cast<std::size_t> (k)] -=
                    factor * rhs[static_cast<std::size_t> (col)][static_cast<std::size_t> (k)];
        }
    }

    std::array<std::array<double, maxCapacitors + 1>, maxUnknowns> voltages {};
    // Back substitution, from the last unknown up. The divisions by g[r][r] rely on the threshold
    // test each pivot has passed.
    for (int row = m - 1; row >= 0; --row)
    {
        const auto r = static_cast<std::size_t> (row);
        for (int k = 0; k < columns; ++k)
        {
            double sum = rhs[r][static_cast<std::size_t> (k)];
            for (int j = row + 1; j < m; ++j)
                sum -= g[r][static_cast<std::size_t> (j)] *
                       voltages[static_cast<std::size_t> (j)][static_cast<std::size_t> (k)];
            voltages[r][static_cast<std::size_t> (k)] = sum / g[r][r];
        }
    }

    auto rowOf = [&] (int node, int column)
    {
        // The input node is exactly the input: 1 in column 0 and nothing from the histories.
        // Ground and nodes out of range read as 0.
        if (node == inputNode && node >= 0 && node < nodeCount)
            return column == 0 ? 1.0 : 0.0;
        const int i = unknownOf (node);
        return i >= 0 ? voltages[static_cast<std::size_t> (i)][static_cast<std::size_t> (column)] : 0.0;
    };

    for (int k = 0; k < n; ++k)
    {
        const auto& c = elements[static_cast<std::size_t> (capacitors[static_cast<std::size_t> (k)])];
        for (int column = 0; column < columns; ++column)
            solution[static_cast<std::size_t> (k)][static_cast<std::size_t> (column)] =
                rowOf (c.from, column) - rowOf (c.to, column);
    }
    // The output's row follows the capacitors' rows, at index n. An output on the input node gives
    // 1, 0, 0 and so on, a plain pass-through.
    for (int column = 0; column < columns; ++column)
        solution[static_cast<std::size_t> (n)][static_cast<std::size_t> (column)] = rowOf (outputNode, column);
}

template <int n>
float PassiveNetwork::step (float input) noexcept
{
    // The order fixed, so the rows unroll; every row reads the history before any is written.
    std::array<double, n + 1> state;
    state[0] = input;
    for (int j = 0; j < n; ++j)
        state[static_cast<std::size_t> (1 + j)] = history[static_cast<std::size_t> (j)];
    for (int k = 0; k <= n; ++k)
    {
        const auto kk = static_cast<std::size_t> (k);
        double v = columns[0][kk] * state[0];
        for (int j = 1; j <= n; ++j)
            v += columns[static_cast<std::size_t> (j)][kk] * state[static_cast<std::size_t> (j)];
        // Row n is the output and is returned, not stored; with no capacitors it is the only row.
        if (k == n)
            return static_cast<float> (v);
        history[kk] = v;
    }
    return 0.0f;
}

namespace
{
#pragma GCC diagnostic ignored "-Wpsabi"
using Quad = double __attribute__ ((vector_size (32)));

/** step with rows four to a vector, for processors with AVX2: column by column, so each row still sums
    its columns in order, without fused multiply-adds; the results equal the one-row loop's. */
template <int n, int stride>
__attribute__ ((target ("avx2"))) float stepWide (const double* columns, float input, double* history) noexcept
{
    // Rounds the n + 1 rows up to whole vectors: 3 capacitors make 4 rows and fit one, 4 make 5
    // rows and need two.
    constexpr int quads = (n + 1 + 3) / 4;
    static_assert (quads * 4 <= stride);
    double state[n + 1];
    state[0] = input;
#pragma GCC unroll 10
    for (int j = 0; j < n; ++j)
        state[1 + j] = history[j];
    Quad sum[quads];
    const Quad first = { state[0], state[0], state[0], state[0] };
#pragma GCC unroll 3
    for (int q = 0; q < quads; ++q)
    {
        Quad entries;
        // Copying through memcpy asks no 32-byte alignment of the columns.
        __builtin_memcpy (&entries, columns + 4 * q, sizeof (Quad));
        // The first product is assigned, not added to zero, as in step; this keeps even the sign
        // of a zero the same.
        sum[q] = entries * first;
    }
#pragma GCC unroll 10
    for (int j = 1; j <= n; ++j)
    {
        const Quad s = { state[j], state[j], state[j], state[j] };
#pragma GCC unroll 3
        for (int q = 0; q < quads; ++q)
        {
            Quad entries;
            __builtin_memcpy (&entries, columns + j * stride + 4 * q, sizeof (Quad));
            sum[q] += entries * s;
        }
    }
    double rows[4 * quads];
#pragma GCC unroll 3
    for (int q = 0; q < quads; ++q)
        __builtin_memcpy (rows + 4 * q, &sum[q], sizeof (Quad));
#pragma GCC unroll 10
    // Only the n capacitor rows go back to history; the padding rows are dropped.
    for (int k = 0; k < n; ++k)
        history[k] = rows[k];
    return static_cast<float> (rows[n]);
}
} // namespace

bool PassiveNetwork::processorHasWideKernels() noexcept
{
    // A function-local static, so the processor is asked on the first call only.
    static const bool avx2 = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") != 0;
    }();
    return avx2;
}

float PassiveNetwork::processSample (float input) noexcept
{
    // n must equal capacitorCount exactly, because the output is read from row n. Raising
    // maxCapacitors therefore calls for a case for each count below it, in both switches.
    if (wideKernels)
    {
        const double* c = columns[0].data();
        double* h = history.data();
        switch (capacitorCount)
        {
            // With no capacitors there is a single product, and vectors would gain nothing.
            case 0: return step<0> (input);
            case 1: return stepWide<1, paddedRows> (c, input, h);
            case 2: return stepWide<2, paddedRows> (c, input, h);
            case 3: return stepWide<3, paddedRows> (c, input, h);
            case 4: return stepWide<4, paddedRows> (c, input, h);
            case 5: return stepWide<5, paddedRows> (c, input, h);
            case 6: return stepWide<6, paddedRows> (c, input, h);
            case 7: return stepWide<7, paddedRows> (c, input, h);
            case 8: return stepWide<8, paddedRows> (c, input, h);
            case 9: return stepWide<9, paddedRows> (c, input, h);
            default: return stepWide<maxCapacitors, paddedRows> (c, input, h);
        }
    }
    switch (capacitorCount)
    {
        case 0: return step<0> (input);
        case 1: return step<1> (input);
        case 2: return step<2> (input);
        case 3: return step<3> (input);
        case 4: return step<4> (input);
        case 5: return step<5> (input);
        case 6: return step<6> (input);
        case 7: return step<7> (input);
        case 8: return step<8> (input);
        case 9: return step<9> (input);
        default: return step<maxCapacitors> (input);
    }
}

// Solves the circuit at one frequency with the true admittance j w C, so the result is free of the
// frequency warping the trapezoidal rule brings near half the sample rate. It uses the present
// control positions.
double PassiveNetwork::analogMagnitudeDb (double hz) const noexcept
{
    if (outputNode == inputNode)
        return 0.0;
    // The output is ground or no node of the network; -240 dB is also the floor of the final
    // logarithm, 20 log10 (1e-12).
    if (outputNode <= 0 || outputNode >= nodeCount || nodeMap[static_cast<std::size_t> (outputNode)] < 0)
        return -240.0;

    using Complex = std::complex<double>;
    std::array<std::array<Complex, maxUnknowns>, maxUnknowns> g {};
    std::array<Complex, maxUnknowns> rhs {};
    auto unknownOf = [this] (int node) { return nodeMap[static_cast<std::size_t> (node)]; };

    auto stamp = [&] (int a, int b, Complex value)
    {
        stampBranch (g, a, b, value, nodeCount, inputNode, unknownOf,
                     [&rhs] (int row, Complex y) { rhs[static_cast<std::size_t> (row)] += y; });
    };

    const double w = 2.0 * std::numbers::pi * hz;
    for (const auto& element : elements)
        forEachBranch (
            element, positionOf (element), [w] (double farads) { return Complex (0.0, w * farads); }, stamp);

    const int m = unknownCount;
    for (int col = 0; col < m; ++col)
    {
        int pivot = col;
        for (int row = col + 1; row < m; ++row)
            if (std::abs (g[static_cast<std::size_t> (row)][static_cast<std::size_t> (col)]) >
                std::abs (g[static_cast<std::size_t> (pivot)][static_cast<std::size_t> (col)]))
                pivot = row;
        // At 0 Hz capacitors carry no admittance, so a node joined only to capacitors has an empty
        // row and ends here.
        if (std::abs (g[static_cast<std::size_t> (pivot)][static_cast<std::size_t> (col)]) < singularPivot)
            return -240.0;
        std::swap (g[static_cast<std::size_t> (pivot)], g[static_cast<std::size_t> (col)]);
        std::swap (rhs[static_cast<std::size_t> (pivot)], rhs[static_cast<std::size_t> (col)]);
        for (int row = col + 1; row < m; ++row)
        {
            auto& target = g[static_cast<std::size_t> (row)];
            const Complex factor = target[static_cast<std::size_t> (col)] /
                                   g[static_cast<std::size_t> (col)][static_cast<std::size_t> (col)];
            for (int k = col; k < m; ++k)
                target[static_cast<std::size_t> (k)] -=
                    factor * g[static_cast<std::size_t> (col)][static_cast<std::size_t> (k)];
            rhs[static_cast<std::size_t> (row)] -= factor * rhs[static_cast<std::size_t> (col)];
        }
    }

    std::array<Complex, maxUnknowns> v {};
    for (int row = m - 1; row >= 0; --row)
    {
        const auto r = static_cast<std::size_t> (row);
        Complex sum = rhs[r];
        for (int j = row + 1; j < m; ++j)
            sum -= g[r][static_cast<std::size_t> (j)] * v[static_cast<std::size_t> (j)];
        v[r] = sum / g[r][r];
    }

    // The input was stamped as 1 volt, so the magnitude is the gain itself: 0.1 reads as -20 dB.
    const double magnitude = std::abs (v[static_cast<std::size_t> (unknownOf (outputNode))]);
    return 20.0 * std::log10 (std::max (magnitude, 1e-12));
}
} // namespace nq::dsp::filters
