// The sample-to-sample side of the equations: the right-hand side and sources a sample reads, and
// the capacitors', inductors' and photocells' history it moves on.
#include "nq/dsp/circuit/CircuitStamps.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::circuit
{
namespace
{
// Ground has no entry in x: a negative index stands for it and reads as 0 V.
double voltageAt (std::span<const double> x, std::int32_t index) noexcept
{
    return index < 0 ? 0.0 : x[static_cast<std::size_t> (index)];
}
} // namespace

double CircuitStamps::photocellOhms (std::size_t index) const noexcept
{
    if (index >= cells.size())
        return 0.0;
    return cells[index].ohms();
}

void CircuitStamps::updateFoldedCells (int elapsed, int ahead) noexcept
{
    // The ports' solve takes each sample the light of the one before: over the next n samples the
    // lights of the last one on, whose middle lies (n - 1) / 2 samples ahead, along the change over
    // the last m. Held over them, that conductance errs on either side alike.
    const double m = std::max (elapsed, 1), n = std::max (ahead, 1);
    // Equal spans of 16 samples give 15 / 32, about 0.47: a light that went from 0.40 to 0.48 is
    // held at about 0.52. With one sample ahead the reach is 0 and the present light is held.
    const double reach = (n - 1.0) / (2.0 * m);
    for (std::size_t k = 0; k < foldedCellCount(); ++k)
    {
        auto& cell = cells[k];
        const double light = cell.cellLight;
        const double to = std::clamp (light + reach * (light - cell.foldedLight), 0.0, 1.0);
        // Keeps the true light, not the projected one, so the next call measures the real change
        // since this one.
        cell.foldedLight = light;
        cell.heldLight = to;
        cell.siemens = 1.0 / (cell.model.darkOhms * std::exp (cell.logRatio * to));
    }
}

// Resistance goes with exp (logRatio * light), so this is the largest change in its natural
// logarithm: a logRatio of -8 and a light moved by 0.01 give 0.08, about 8 percent. It compares
// against the light the conductance was held for, or against the light at the last fold. Without
// folded cells it is 0.
double CircuitStamps::foldedCellsDrift (bool sinceHeld) const noexcept
{
    double most = 0.0;
    for (std::size_t k = 0; k < foldedCellCount(); ++k)
    {
        const auto& cell = cells[k];
        most = std::max (most,
                         std::abs (cell.logRatio * (cell.cellLight - (sinceHeld ? cell.heldLight : cell.foldedLight))));
    }
    return most;
}

// Moves the lamp and then the cell towards their targets, or straight onto them when settling. The
// order matters, as the cell follows the lamp light just updated. A lamp light of 0.1, a drive of
// 0.5 and a lampShare of 0.25 give 0.2; a cell at 0.1 with an attackShare of 0.5 then reaches
// 0.15.
template <typename LampVolts>
void CircuitStamps::updateCells (LampVolts&& lampVolts, bool settle) noexcept
{
    for (std::size_t k = 0; k < cells.size(); ++k)
    {
        auto& cell = cells[k];
        const auto& m = cell.model;
        const double span = m.fullVolts - m.onVolts;
        const double drive = std::clamp ((lampVolts (k) - m.onVolts) / span, 0.0, 1.0);
        const auto follow = [settle] (double& state, double target, double share)
        { state = settle ? target : state + (target - state) * share; };
        follow (cell.lampLight, drive, cell.lampShare);
        // The cell has one rate for brightening and another for fading, chosen by whether the lamp
        // is now above it.
        follow (cell.cellLight, cell.lampLight, cell.lampLight > cell.cellLight ? cell.attackShare : cell.releaseShare);
        // A folded cell's resistance is worked out only when the linear part takes it in (and
        // when it settles, for the operating point).
        if (cellsFolded && !settle)
            continue;
        cell.foldedLight = cell.heldLight = cell.cellLight;
        cell.siemens = 1.0 / cell.ohms();
        // An unfolded cell is solved as a device, which reads its conductance from its own
        // parameters, so the two must be kept in step.
        if (!cellsFolded)
            devices[cell.device].p[0] = cell.siemens;
    }
}

// Builds the vector from zero. At DC the inputs are 0 and the capacitors and inductors add no
// history. supplyScale scales the supplies and the fixed currents together, and inputs without a
// value read 0.
void CircuitStamps::fillRightHandSide (std::span<double> rhs, std::span<const double> inputValues, bool atDc,
                                       double supplyScale) const noexcept
{
    std::fill (rhs.begin(), rhs.end(), 0.0);
    for (std::size_t i = 0; i < inputs.size(); ++i)
        rhs[static_cast<std::size_t> (inputs[i])] = (atDc || i >= inputValues.size()) ? 0.0 : inputValues[i];
    for (const auto& s : supplies)
        rhs[static_cast<std::size_t> (s.branch)] = s.volts * supplyScale;
    for (const auto& f : fixedCurrents)
        rhs[static_cast<std::size_t> (f.node)] += f.amps * supplyScale;
    if (atDc)
        return;
    for (const auto& c : capacitors)
    {
        // The trapezoidal rule gives i = G v - (G vOld + iOld), and the bracket is the known part,
        // moved to this side. With G = 0.002, 3 V and 0.001 A it is 0.007 A, into p and out of n.
        const double history = c.conductance * c.voltage + c.current;
        if (c.p >= 0)
            rhs[static_cast<std::size_t> (c.p)] += history;
        if (c.n >= 0)
            rhs[static_cast<std::size_t> (c.n)] -= history;
    }
    // The same rule for an inductor gives v - R i = -R iOld - vOld on its branch row: 100 ohms,
    // 0.02 A and 0.5 V make -2.5 V.
    for (const auto& l : inductors)
        rhs[static_cast<std::size_t> (l.branch)] = -l.resistance * l.current - l.voltage;
}

// Takes the solved unknowns as the newest sample. It must run once per accepted sample, since the
// old state is overwritten.
void CircuitStamps::advance (std::span<const double> x) noexcept
{
    ++historyWrites;
    for (auto& c : capacitors)
    {
        const double v = voltageAt (x, c.p) - voltageAt (x, c.n);
        // Uses the old voltage and current, so it comes before the voltage is replaced. From 3 V
        // and 0.001 A with G = 0.002, a new 3.2 V gives -0.0006 A.
        c.current = c.conductance * (v - c.voltage) - c.current;
        c.voltage = v;
    }
    for (auto& l : inductors)
    {
        l.current = x[static_cast<std::size_t> (l.branch)];
        l.voltage = voltageAt (x, l.p) - voltageAt (x, l.n);
    }
    updateCells ([this, x] (std::size_t k) { return voltageAt (x, cells[k].lamp); }, false);
}

// Writes the same history terms as fillRightHandSide, capacitors first and then inductors, which
// is also their order in fillSourceColumn.
void CircuitStamps::fillHistory (std::span<double> states) const noexcept
{
    std::size_t k = 0;
    for (const auto& c : capacitors)
        states[k++] = c.conductance * c.voltage + c.current;
    fillInductorHistory (states.subspan (k));
}

void CircuitStamps::fillInductorHistory (std::span<double> states) const noexcept
{
    std::size_t k = 0;
    for (const auto& l : inductors)
        states[k++] = -l.resistance * l.current - l.voltage;
}

// Recovers voltage and current from two successive history terms. As next = G v + i and i = G v -
// last, adding gives 2 G v and subtracting gives 2 i. With G = 0.002, a last of 0.007 and a next
// of 0.0058 give 3.2 V and -0.0006 A.
void CircuitStamps::setCapacitorHistory (std::span<const double> next, std::span<const double> last) noexcept
{
    for (std::size_t k = 0; k < capacitors.size(); ++k)
    {
        auto& c = capacitors[k];
        c.voltage = (next[k] + last[k]) / (2.0 * c.conductance);
        c.current = 0.5 * (next[k] - last[k]);
    }
}

// Gives the right-hand side for one source at 1 and the rest at 0. The numbering is inputs, one
// source for the supplies and fixed currents together, capacitors, inductors. With 1 input, 3
// capacitors and 2 inductors, 0 is the input, 1 the supplies, 2 to 4 the capacitors and 5 to 6 the
// inductors. A number past the end leaves the column at 0.
void CircuitStamps::fillSourceColumn (std::size_t source, std::span<double> rhs) const noexcept
{
    std::fill (rhs.begin(), rhs.end(), 0.0);
    if (source < inputs.size())
    {
        rhs[static_cast<std::size_t> (inputs[source])] = 1.0;
        return;
    }
    source -= inputs.size();
    if (source == 0)
    {
        for (const auto& s : supplies)
            rhs[static_cast<std::size_t> (s.branch)] = s.volts;
        for (const auto& f : fixedCurrents)
            rhs[static_cast<std::size_t> (f.node)] += f.amps;
        return;
    }
    source -= 1;
    if (source < capacitors.size())
    {
        const auto& c = capacitors[source];
        if (c.p >= 0)
            rhs[static_cast<std::size_t> (c.p)] += 1.0;
        if (c.n >= 0)
            rhs[static_cast<std::size_t> (c.n)] -= 1.0;
        return;
    }
    source -= capacitors.size();
    if (source < inductors.size())
        rhs[static_cast<std::size_t> (inductors[source].branch)] = 1.0;
}

// The order is capacitor voltages, inductor currents, inductor voltages, lamps; 3 capacitors and 2
// inductors put the first lamp at 7. The index must be in range, as the last case does not check
// it.
CircuitStamps::Probe CircuitStamps::probe (std::size_t index) const noexcept
{
    if (index < capacitors.size())
        return { capacitors[index].p, capacitors[index].n };
    index -= capacitors.size();
    if (index < inductors.size())
        return { inductors[index].branch, -1 };
    index -= inductors.size();
    if (index < inductors.size())
        return { inductors[index].p, inductors[index].n };
    index -= inductors.size();
    return { cells[lampCells[index]].lamp, -1 };
}

// The values start after the capacitor probes, with the inductor currents, then their voltages,
// then the lamps. The pointer moves through them in that order, so it must agree with probe.
void CircuitStamps::advanceInductorsAndLamps (std::span<const double> values) noexcept
{
    const double* value = values.data();
    for (auto& l : inductors)
        l.current = *value++;
    for (auto& l : inductors)
        l.voltage = *value++;
    if (!cellsFolded)
    {
        // Out of line, so that the folded cells' every sample below keeps to a few registers.
        const auto unfolded = [this, value]() __attribute__ ((noinline))
        {
            updateCells ([value] (std::size_t cell) { return value[cell]; }, false);
        };
        unfolded();
        return;
    }
    advanceFoldedLights (value);
}

// Copies the capacitor and inductor records whole, conductances and nodes included. Both circuits
// need matching lists, because the copy does not resize this one's.
void CircuitStamps::takeHistory (const CircuitStamps& other) noexcept
{
    ++historyWrites;
    std::copy (other.capacitors.begin(), other.capacitors.end(), capacitors.begin());
    std::copy (other.inductors.begin(), other.inductors.end(), inductors.begin());
    takeCells (other);
    for (std::size_t k = 0; k < opAmps.size(); ++k)
    {
        const auto& o = opAmps[k];
        // The state is carried over as it is where both use the same model; otherwise the
        // capacitor's voltage means something else on either side and is converted below.
        if (o.linear == other.opAmps[k].linear)
            continue;
        auto& c = capacitors[o.capacitor];
        const double swing = c.voltage / o.halfSwing;
        if (o.linear)
        {
            const double t = std::tanh (swing);
            c.voltage = o.halfSwing * t;
            // The current scales with the slope of the tanh: with a halfSwing of 4, a state of 4 V
            // becomes about 3.05 V and the current is multiplied by about 0.42.
            c.current *= 1.0 - t * t;
        }
        else
        {
            // Out of the linear model only from inside the rails; kept short of them all the same.
            const double t = std::clamp (swing, -0.995, 0.995);
            // atanh grows without limit towards 1, so the clamp bounds the state: a halfSwing of 4
            // gives at most about 12 V. It also keeps the divisor below from reaching 0.
            c.voltage = o.halfSwing * std::atanh (t);
            c.current /= 1.0 - t * t;
        }
    }
}

void CircuitStamps::takeCells (const CircuitStamps& other) noexcept
{
    // Each keeps its own device: the other build may number them differently.
    for (std::size_t k = 0; k < cells.size() && k < other.cells.size(); ++k)
    {
        auto& cell = cells[k];
        const auto& from = other.cells[k];
        cell.lampLight = from.lampLight;
        cell.cellLight = from.cellLight;
        cell.foldedLight = from.foldedLight;
        cell.heldLight = from.heldLight;
        cell.siemens = from.siemens;
        if (!cellsFolded)
            devices[cell.device].p[0] = cell.siemens;
    }
}

// Sets the history to rest at a DC solution: no current through capacitors, no voltage across
// inductors, lights settled on their targets. The result is also saved for restoreOperatingPoint,
// so the copies come after the cells settle.
void CircuitStamps::startFromOperatingPoint (std::span<const double> x) noexcept
{
    ++historyWrites;
    for (auto& c : capacitors)
    {
        c.voltage = voltageAt (x, c.p) - voltageAt (x, c.n);
        c.current = 0.0;
    }
    for (auto& l : inductors)
    {
        l.current = x[static_cast<std::size_t> (l.branch)];
        l.voltage = 0.0;
    }
    updateCells ([this, x] (std::size_t k) { return voltageAt (x, cells[k].lamp); }, true);
    std::copy (cells.begin(), cells.end(), cellsAtRest.begin());
    std::copy (capacitors.begin(), capacitors.end(), capacitorsAtRest.begin());
    std::copy (inductors.begin(), inductors.end(), inductorsAtRest.begin());
}

void CircuitStamps::restoreOperatingPoint() noexcept
{
    ++historyWrites;
    std::copy (capacitorsAtRest.begin(), capacitorsAtRest.end(), capacitors.begin());
    std::copy (inductorsAtRest.begin(), inductorsAtRest.end(), inductors.begin());
    std::copy (cellsAtRest.begin(), cellsAtRest.end(), cells.begin());
    // The saved records do not include the devices' parameters, so the conductance is worked out
    // again and written back to unfolded cells' devices. Without it they would keep the one from
    // before the restore.
    for (auto& cell : cells)
    {
        cell.siemens = 1.0 / cell.ohms();
        if (!cellsFolded)
            devices[cell.device].p[0] = cell.siemens;
    }
}

} // namespace nq::dsp::circuit
