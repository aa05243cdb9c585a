/*
 * Turns a circuit's linear part into precomputed columns, so that a sample takes a few
 * multiply-adds for its ports, probes and output in place of a full solve. prepare sizes the
 * storage; refresh fills it from the factored matrix and must run again once that factorisation
 * changes. Per sample, begin sums the sources into value and hands out the open port voltages,
 * complete subtracts the effect of the port currents, and advance passes the probes to the stamps
 * and returns the output.
 */
#include "nq/circuit/ReducedForm.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::circuit
{
namespace
{
// A negative index is ground and reads as 0, so a probe of { 4, -1 } gives column[4] itself.
double difference (std::span<const double> column, CircuitStamps::Probe p) noexcept
{
    const double plus = p.plus < 0 ? 0.0 : column[static_cast<std::size_t> (p.plus)];
    const double minus = p.minus < 0 ? 0.0 : column[static_cast<std::size_t> (p.minus)];
    return plus - minus;
}

double dot (const double* a, const double* b, std::size_t n) noexcept
{
    double sum = 0.0;
    for (std::size_t k = 0; k < n; ++k)
        sum += a[k] * b[k];
    return sum;
}

// A port without a weighted row cannot move the solution, so refresh skips its solve and its gain
// column stays 0.
bool carriesCurrent (const CircuitStamps::Port& p) noexcept
{
    for (std::size_t r = 0; r < 3; ++r)
        if (p.rows[r] >= 0 && p.weights[r] != 0.0)
            return true;
    return false;
}
} // namespace

void ReducedForm::prepare (const CircuitStamps& stamps, CircuitStamps::Index outputUnknown)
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
    // The output comes last: with 2 ports and 3 probes, rows is 6, and value holds the ports at 0
    // and 1, the probes at 2 to 4 and the output at 5. complete and advance rely on this order.
    observed.push_back ({ output, -1 });
    rows = observed.size();
    column.assign (unknowns, 0.0);
    bySource.assign (unknowns * sources, 0.0);
    byCurrent.assign (unknowns * ports, 0.0);
    sourceColumns.assign (sources * rows, 0.0);
    currentColumns.assign (active.size() * rows, 0.0);
    gain.assign (ports * ports, 0.0);
    source.assign (sources, 0.0);
    current.assign (ports, 0.0);
    value.assign (rows, 0.0);
}

void ReducedForm::refresh (const CircuitStamps& stamps, const DenseLu& linear) noexcept
{
    for (std::size_t k = 0; k < sources; ++k)
    {
        stamps.fillSourceColumn (k, column);
        linear.solve (column);
        for (std::size_t i = 0; i < unknowns; ++i)
            bySource[i * sources + k] = column[i];
        for (std::size_t r = 0; r < rows; ++r)
            sourceColumns[k * rows + r] = difference (column, observed[r]);
    }
    // A port's current enters the residual, so the solution moves against it.
    std::fill (gain.begin(), gain.end(), 0.0);
    for (std::size_t a = 0; a < active.size(); ++a)
    {
        const std::size_t j = active[a];
        std::fill (column.begin(), column.end(), 0.0);
        const auto& p = layout[j];
        // Weights are added, not assigned, so rows that name the same unknown combine.
        for (std::size_t r = 0; r < 3; ++r)
            if (p.rows[r] >= 0)
                column[static_cast<std::size_t> (p.rows[r])] += p.weights[r];
        linear.solve (column);
        for (std::size_t i = 0; i < unknowns; ++i)
            byCurrent[i * ports + j] = column[i];
        for (std::size_t r = 0; r < rows; ++r)
            currentColumns[a * rows + r] = difference (column, observed[r]);
        for (std::size_t r = 0; r < ports; ++r)
            gain[r * ports + j] = currentColumns[a * rows + r];
    }
}

void ReducedForm::begin (const CircuitStamps& stamps, std::span<const double> inputs, std::span<double> open) noexcept
{
    stamps.fillSources (source, inputs);
    std::fill (value.begin(), value.end(), 0.0);
    double* __restrict out = value.data();
    const std::size_t n = rows, m = sources;
    const double* __restrict columns = sourceColumns.data();
    for (std::size_t k = 0; k < m; ++k)
    {
        const double s = source[k];
        const double* col = columns + k * n;
        for (std::size_t r = 0; r < n; ++r)
            out[r] += col[r] * s;
    }
    std::copy_n (value.begin(), ports, open.begin());
}

// Runs once after begin: it subtracts from value in place, so a second call would take the
// currents off twice. The port rows keep their open voltages, as the loop starts past them.
bool ReducedForm::complete (std::span<const double> portCurrents) noexcept
{
    std::copy_n (portCurrents.begin(), ports, current.begin());
    double* __restrict out = value.data();
    const std::size_t n = rows, first = ports;
    const double* __restrict columns = currentColumns.data();
    for (std::size_t a = 0; a < active.size(); ++a)
    {
        const double i = current[active[a]];
        const double* col = columns + a * n;
        for (std::size_t r = first; r < n; ++r)
            out[r] -= col[r] * i;
    }
    // The check comes before advance, so a false result is known while the circuit's history is
    // still that of the sample before.
    bool finite = true;
    for (std::size_t r = ports; r < rows; ++r)
        finite = finite && std::isfinite (out[r]);
    return finite;
}

double ReducedForm::advance (CircuitStamps& stamps) noexcept
{
    stamps.advanceProbed ({ value.data() + ports, probes });
    return output < 0 ? 0.0 : value[rows - 1];
}

// Rebuilds an unknown, observed or not, from the sources of the last begin and the currents of the
// last complete. bySource and byCurrent are stored row by row per unknown for this, which makes it
// two dot products.
double ReducedForm::unknownValue (std::size_t unknown) const noexcept
{
    return dot (bySource.data() + unknown * sources, source.data(), sources) - dot (byCurrent.data() + unknown * ports, current.data(), ports);
}

} // namespace nq::dsp::circuit
