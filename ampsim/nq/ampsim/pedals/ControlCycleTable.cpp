#include "nq/ampsim/pedals/ControlCycleTable.h"

#include "nq/ampsim/pedals/CircuitPedalEngine.h"
#include "nq/dsp/circuit/NonlinearCircuit.h"

#include <algorithm>
#include <cmath>

namespace nq::ampsim
{
namespace
{
// The output is on its first ramp this far from its operating point: the comparator has reached its
// rail, and the period from here matches the later ones within a millionth.
constexpr double leaveVolts = 0.01;
// The steps the simulated cycles may take in all (some 8 ms); the fastest two positions are
// simulated whatever they cost, up to the limit, past which the engine keeps running the circuit.
constexpr std::int64_t stepBudget = std::int64_t { 1 } << 17;
constexpr std::int64_t stepLimit = std::int64_t { 1 } << 20;
// A speed's slope is read once the ramp has settled from the pot's move (the output stage's recovery
// takes a few tenths of a millisecond), over an even count of steps, so that the trapezoidal rule's
// alternation from step to step cancels.
constexpr double settleSeconds = 0.003;
constexpr int slopeSteps = 64;

/** The circuit stepped from its operating point, with its output kept from the last crossing on. */
struct Run
{
    dsp::circuit::NonlinearCircuit circuit;
    std::vector<double> trace; // samples first, first + 1 ... now
    std::int64_t first = 0, now = 0;

    double step() noexcept
    {
        trace.push_back (circuit.process ({}));
        ++now;
        return trace.back();
    }

    double sample (std::int64_t n) const noexcept { return trace[static_cast<std::size_t> (n - first)]; }

    /** Steps until the output crosses `level` in `direction` (+1 rising, -1 falling); where it
        crossed, in samples, or -1 when past `limit` steps first. */
    double nextCrossing (double level, double direction, std::int64_t limit)
    {
        double before = sample (now);
        while (now < limit)
        {
            const double v = step();
            if ((before - level) * direction < 0.0 && (v - level) * direction >= 0.0)
                return static_cast<double> (now - 1) + (level - before) / (v - before);
            before = v;
        }
        return -1.0;
    }

    /** Forgets the output before the sample ahead of `at`. */
    void keepFrom (double at)
    {
        const auto keep = std::max (first, static_cast<std::int64_t> (std::floor (at)));
        trace.erase (trace.begin(), trace.begin() + (keep - first));
        first = keep;
    }

    double at (double t) const noexcept
    {
        const auto n = std::min (static_cast<std::int64_t> (std::floor (t)), now - 1);
        const double f = t - static_cast<double> (n);
        return sample (n) + f * (sample (n + 1) - sample (n));
    }
};
} // namespace

bool ControlCycleTable::build (const dsp::circuit::Topology& circuit, double stepRate, int stepsPerCall,
                               int speedControl)
{
    ready = false;
    rate = stepRate > 0.0 ? stepRate : 1.0;
    steps = static_cast<double> (std::max (stepsPerCall, 1));
    rows = speedControl >= 0 ? speedPositions : 1;
    simulated = 0;
    buildSteps = 0;
    table.assign (static_cast<std::size_t> (rows) * (points + 1), 0.0f);
    logPeriods.assign (static_cast<std::size_t> (rows), 0.0);
    peaks.assign (static_cast<std::size_t> (rows), 0);
    troughs.assign (static_cast<std::size_t> (rows), 0);
    taper = dsp::circuit::linearTaper;
    for (const auto& e : circuit.elements)
        if (e.control == speedControl &&
            (e.kind == dsp::circuit::potentiometer || e.kind == dsp::circuit::variableResistor))
        {
            taper = e.taper;
            break;
        }
    const auto finish = [this] (bool done)
    {
        ready = done;
        setSpeed (1.0);
        phase = 0.0;
        return done;
    };
    const auto position = [this] (int row) { return rows > 1 ? row / (rows - 1.0) : 1.0; };
    fractions.resize (static_cast<std::size_t> (rows));
    for (int row = 0; row < rows; ++row)
        fractions[(std::size_t)row] = dsp::circuit::taperFraction (taper, position (row));

    Run run;
    CircuitPedalEngine::setUpControlCircuit (run.circuit, false);
    run.circuit.prepare (rate, circuit);
    if (!run.circuit.isValid())
        return finish (false);
    if (speedControl >= 0)
        run.circuit.setControl (speedControl, position (rows - 1));
    rest = run.circuit.getNodeVoltage (run.circuit.getOutputNode());
    run.trace.assign (1, rest);
    while (std::abs (run.sample (run.now) - rest) <= leaveVolts)
        if (run.now >= stepLimit || !std::isfinite (run.step()))
            return finish (false);
    // Every row starts where the output crossed the level it had when it left its operating point.
    const double direction = run.sample (run.now) > rest ? 1.0 : -1.0;
    const double level = rest + direction * leaveVolts;
    const double left = run.sample (run.now - 1);
    double from = static_cast<double> (run.now - 1) + (level - left) / (run.sample (run.now) - left);
    run.keepFrom (from);

    // The fastest position first, each slower one from where the last one's period ended; the slope
    // where it ended (over two steps, as the alternation cancels).
    std::vector<double> slope (static_cast<std::size_t> (rows), 0.0);
    for (int row = rows - 1; row >= 0; --row)
    {
        const auto r = static_cast<std::size_t> (row);
        if (row < rows - 2 &&
            run.now + std::exp (2.0 * logPeriods[r + 1] - logPeriods[r + 2]) > static_cast<double> (stepBudget))
            break;
        if (speedControl >= 0)
            run.circuit.setControl (speedControl, position (row));
        const auto unconverged = run.circuit.getUnconvergedSamples();
        const double to = run.nextCrossing (level, direction, stepLimit);
        if (to < 0.0 || run.circuit.getUnconvergedSamples() != unconverged)
            break;
        float* out = table.data() + r * (points + 1);
        for (int i = 0; i < points; ++i)
            out[i] = static_cast<float> (run.at (from + (to - from) * i / points));
        out[points] = out[0];
        if (!std::all_of (out, out + points, [] (float x) { return std::isfinite (x); }))
            break;
        logPeriods[r] = std::log (to - from);
        peaks[r] = static_cast<int> (std::max_element (out, out + points) - out);
        troughs[r] = static_cast<int> (std::min_element (out, out + points) - out);
        slope[r] = 0.5 * direction * (run.sample (run.now) - run.sample (run.now - 2));
        from = to;
        run.keepFrom (from);
        ++simulated;
    }
    buildSteps = run.now;
    if (simulated == 0)
        return finish (false);
    if (simulated == rows)
        return finish (true);

    // The slower positions: the period times the ramp's slope changes little with the speed (the
    // comparator's recovery from its rail), and that change runs on linear in the slope as it falls.
    // Their slopes are read on from where the last simulated period ended, slowest last. The waveform
    // goes on the same way: its turns overshoot the thresholds by the comparator's delay times the slope.
    const auto settle = std::max (2, static_cast<int> (settleSeconds * rate) / 2 * 2);
    for (int row = rows - simulated - 1; row >= 0; --row)
    {
        run.circuit.setControl (speedControl, position (row));
        for (int s = 0; s < settle; ++s)
            run.step();
        const double start = run.sample (run.now);
        for (int s = 0; s < slopeSteps; ++s)
            run.step();
        slope[(std::size_t)row] = direction * (run.sample (run.now) - start) / slopeSteps;
    }
    buildSteps = run.now;
    if (!std::all_of (slope.begin(), slope.end(), [] (double s) { return s > 0.0 && std::isfinite (s); }))
        return finish (false);
    const auto b = static_cast<std::size_t> (rows - simulated);
    const double kb = std::exp (logPeriods[b]) * slope[b];
    const double ka = simulated >= 2 ? std::exp (logPeriods[b + 1]) * slope[b + 1] : kb;
    const double change = simulated >= 2 && slope[b + 1] != slope[b] ? (ka - kb) / (slope[b + 1] - slope[b]) : 0.0;
    for (std::size_t r = 0; r < b; ++r)
    {
        const double k = kb + change * (slope[r] - slope[b]);
        if (!(k > 0.0))
            return finish (false);
        logPeriods[r] = std::log (k / slope[r]);
        const float* slowest = table.data() + b * (points + 1);
        const float* next = simulated >= 2 ? slowest + (points + 1) : slowest;
        const double share =
            simulated >= 2 && slope[b + 1] != slope[b] ? (slope[r] - slope[b]) / (slope[b + 1] - slope[b]) : 0.0;
        float* out = table.data() + r * (points + 1);
        for (int i = 0; i <= points; ++i)
            out[i] = static_cast<float> (slowest[i] + share * (next[i] - slowest[i]));
        peaks[r] = peaks[b];
        troughs[r] = troughs[b];
    }
    return finish (true);
}

void ControlCycleTable::setSpeed (double position) noexcept
{
    if (table.empty())
        return;
    const double p = std::isnan (position) ? 1.0 : std::clamp (position, 0.0, 1.0);
    if (rows == 1)
    {
        rowA = rowB = table.data();
        blend = 0.0;
        nearestRow = 0;
        periodSteps = std::exp (logPeriods[0]);
    }
    else
    {
        const double x = p * (rows - 1);
        const int j = std::min (static_cast<int> (x), rows - 2);
        const auto r = static_cast<std::size_t> (j);
        const double span = fractions[r + 1] - fractions[r];
        blend = std::abs (span) > 1.0e-12
                    ? std::clamp ((dsp::circuit::taperFraction (taper, p) - fractions[r]) / span, 0.0, 1.0)
                    : x - j;
        rowA = table.data() + r * (points + 1);
        rowB = rowA + (points + 1);
        nearestRow = blend < 0.5 ? j : j + 1;
        const double a = std::exp (logPeriods[r]), b = std::exp (logPeriods[r + 1]);
        periodSteps = a + blend * (b - a);
    }
    increment = std::min (steps / periodSteps, 0.5);
}

bool ControlCycleTable::takeOver (double volts) noexcept
{
    if (!ready || !std::isfinite (volts) || std::abs (volts - rest) <= leaveVolts)
        return false;
    // Off its operating point the circuit is on the ramp every later cycle runs (the rows start
    // where it crossed this level), so the table plays on from here: the ramp it left on, from this
    // voltage, on the nearest row's branch from its trough to its peak (rising) or back, searched by halves.
    const bool rising = volts > rest;
    const int peak = peaks[(std::size_t)nearestRow], trough = troughs[(std::size_t)nearestRow];
    const int start = rising ? trough : peak;
    const int length = ((rising ? peak : trough) - start + points) % points;
    const auto value = [&] (double u)
    {
        const double at = (start + u) / points;
        return valueAt (at - std::floor (at));
    };
    double low = 0.0, high = length;
    for (int i = 0; i < 50; ++i)
    {
        const double middle = 0.5 * (low + high);
        if ((value (middle) < volts) == rising)
            low = middle;
        else
            high = middle;
    }
    const double at = (start + low) / points;
    phase = at - std::floor (at);
    return true;
}
} // namespace nq::ampsim
