/*
 * Turns a netlist into matrix equations and keeps the state that links one sample to the next.
 * build stamps the fixed parts into a transient and a DC matrix and must come first. For each
 * solve, fillRightHandSide supplies sources and history, and the nonlinear currents come either at
 * circuit unknowns, through addNonlinearCurrents and addJacobian, or at port voltages, through
 * port and portCurrents. A DC solution seeds the history through startFromOperatingPoint; after
 * that, advance takes in each solved sample.
 */
#include "nq/circuit/CircuitStamps.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace nq::dsp::circuit
{
namespace
{
constexpr double thermalVoltage = 0.025852;
constexpr double otaInputScale = 2.0 * thermalVoltage; // the tanh of a bipolar pair spans 2 VT

// A pot turned to its end would short its track; like the amp's tone network
// every pot and variable-resistor segment keeps at least one ohm.
constexpr double minimumPotOhms = 1.0;

// As SPICE does, a tiny conductance across each junction keeps a node that
// only reverse-biased diodes reach from floating.
constexpr double junctionGmin = 1.0e-12;

// Beyond this exponent a diode continues as a straight line, so a wild Newton
// trial gives a large but finite current instead of an overflow.
constexpr double maxExponent = 80.0;

// Share of the track between wiper c and end b. With audioTaper, a 100k pot is stamped as 90k from
// a to c and 10k from c to b.
double restPosition (std::int32_t taper) noexcept
{
    switch (taper)
    {
        case audioTaper: return 0.1;
        case reverseAudioTaper: return 0.9;
        case toggleTaper: return 1.0;
        default: return 0.5;
    }
}

// Ground has no entry in x, so its index of -1 reads as 0 V.
double at (std::span<const double> x, std::int32_t index) noexcept
{
    return index < 0 ? 0.0 : x[static_cast<std::size_t> (index)];
}

/** Shockley's law, continued as a straight line beyond maxExponent. */
double diodeCurrent (double is, double thermalVolts, double v, double& slope) noexcept
{
    const double exponent = v / thermalVolts;
    if (exponent > maxExponent)
    {
        const double e = std::exp (maxExponent);
        slope = is * e / thermalVolts;
        // At exponent == maxExponent this equals the exponential branch in both value and slope,
        // so Newton meets no jump where the two join.
        return is * (e * (1.0 + exponent - maxExponent) - 1.0);
    }
    const double e = std::exp (exponent);
    slope = is * e / thermalVolts;
    return is * (e - 1.0);
}

/** The current a biased OTA drives into its output for an input difference v. */
double otaCurrent (double biasAmps, double v, double& slope) noexcept
{
    // The output saturates at plus or minus biasAmps. The slope is steepest at v = 0: 1 mA of bias
    // gives 0.001 / 0.051704, about 0.0193 S.
    const double t = std::tanh (v / otaInputScale);
    slope = biasAmps * (1.0 - t * t) / otaInputScale;
    return biasAmps * t;
}

// Must name exactly the kinds that take a nextBranch in build. The matrices are sized from this
// count, so a kind missing here would stamp past their end.
bool usesBranch (std::int32_t kind) noexcept
{
    return kind == inductor || kind == inputSource || kind == supply || kind == voltageFollower;
}
} // namespace

// Ground has no row or column, so an element with one grounded end leaves only its diagonal term.
void CircuitStamps::stampConductance (std::vector<double>& m, Index p, Index n, double g) const noexcept
{
    const auto u = unknowns;
    if (p >= 0)
        m[static_cast<std::size_t> (p) * u + static_cast<std::size_t> (p)] += g;
    if (n >= 0)
        m[static_cast<std::size_t> (n) * u + static_cast<std::size_t> (n)] += g;
    if (p >= 0 && n >= 0)
    {
        m[static_cast<std::size_t> (p) * u + static_cast<std::size_t> (n)] -= g;
        m[static_cast<std::size_t> (n) * u + static_cast<std::size_t> (p)] -= g;
    }
}

void CircuitStamps::stampBranch (Index p, Index n, Index branch) noexcept
{
    // The branch current leaves p and enters n; its row reads V(p) - V(n).
    const auto u = unknowns;
    const auto k = static_cast<std::size_t> (branch);
    // Both matrices get the same plus and minus ones. Whatever sets an element's branch row apart,
    // such as the inductor's resistance or a source's voltage, is added elsewhere.
    for (auto* m : { &transient, &dc })
    {
        if (p >= 0)
        {
            (*m)[static_cast<std::size_t> (p) * u + k] += 1.0;
            (*m)[k * u + static_cast<std::size_t> (p)] += 1.0;
        }
        if (n >= 0)
        {
            (*m)[static_cast<std::size_t> (n) * u + k] -= 1.0;
            (*m)[k * u + static_cast<std::size_t> (n)] -= 1.0;
        }
    }
}

// The sample rate is baked into the capacitor and inductor terms, so a new rate needs a new build.
// That also clears the history and sets each OTA's bias back to 0.
void CircuitStamps::build (const Topology& t, double sampleRate)
{
    nodeCount = static_cast<std::size_t> (t.nodeCount);
    std::size_t branches = 0;
    for (const auto& e : t.elements)
        if (usesBranch (e.kind))
            ++branches;
    // Node 0 is ground and gets no unknown. Five nodes with one supply and one inductor give 4 + 2
    // = 6 unknowns, the branches at indices 4 and 5.
    unknowns = nodeCount - 1 + branches;

    transient.assign (unknowns * unknowns, 0.0);
    dc.assign (unknowns * unknowns, 0.0);
    capacitors.clear();
    inductors.clear();
    inputs.clear();
    supplies.clear();
    diodes.clear();
    otas.clear();
    capacitors.reserve (t.elements.size());
    inductors.reserve (t.elements.size());
    inputs.reserve (t.elements.size());
    supplies.reserve (t.elements.size());
    diodes.reserve (t.elements.size());
    otas.reserve (t.elements.size());

    const auto resistance = [this] (Index p, Index n, double ohms)
    {
        stampConductance (transient, p, n, 1.0 / ohms);
        stampConductance (dc, p, n, 1.0 / ohms);
    };

    auto nextBranch = static_cast<Index> (nodeCount - 1);
    for (const auto& e : t.elements)
    {
        const Index a = unknownOf (e.a), b = unknownOf (e.b), c = unknownOf (e.c);
        switch (e.kind)
        {
            case resistor: resistance (a, b, e.value); break;
            case potentiometer:
            {
                const double p = restPosition (e.taper);
                // With toggleTaper this segment would come to 0 ohms and its conductance to
                // infinity; the floor makes it 1 ohm.
                resistance (a, c, std::max ((1.0 - p) * e.value, minimumPotOhms));
                resistance (c, b, std::max (p * e.value, minimumPotOhms));
                break;
            }
            case variableResistor:
                resistance (a, b, std::max (restPosition (e.taper) * e.value, minimumPotOhms));
                break;
            case capacitor:
            {
                // Trapezoidal rule: the capacitor acts as a conductance of 2 C fs beside a history
                // current. 1 uF at 48 kHz gives 0.096 S. Nothing is stamped into the DC matrix,
                // which leaves the capacitor open there.
                const double g = 2.0 * e.value * sampleRate;
                stampConductance (transient, a, b, g);
                capacitors.push_back ({ a, b, g, 0.0, 0.0 });
                break;
            }
            case inductor:
            {
                const Index k = nextBranch++;
                stampBranch (a, b, k);
                const double r = 2.0 * e.value * sampleRate;
                // Completes the transient row to V(a) - V(b) - r i = history. The DC row lacks
                // this term and so forces V(a) = V(b), a short.
                transient[static_cast<std::size_t> (k) * unknowns + static_cast<std::size_t> (k)] -= r;
                inductors.push_back ({ a, b, k, r, 0.0, 0.0 });
                break;
            }
            case inputSource:
            {
                const Index k = nextBranch++;
                // An input is always referred to ground: its row reads V(a) = input voltage.
                stampBranch (a, -1, k);
                inputs.push_back (k);
                break;
            }
            case supply:
            {
                const Index k = nextBranch++;
                stampBranch (a, b, k);
                supplies.push_back ({ k, e.value });
                break;
            }
            case voltageFollower:
            {
                // V(a) - value V(b) = 0; the current enters node a only.
                const auto k = static_cast<std::size_t> (nextBranch++);
                // Node b's own row stays untouched, so the follower senses b without drawing
                // current from it.
                for (auto* m : { &transient, &dc })
                {
                    if (a >= 0)
                    {
                        (*m)[static_cast<std::size_t> (a) * unknowns + k] += 1.0;
                        (*m)[k * unknowns + static_cast<std::size_t> (a)] += 1.0;
                    }
                    if (b >= 0)
                        (*m)[k * unknowns + static_cast<std::size_t> (b)] -= e.value;
                }
                break;
            }
            case diode:
            {
                const auto& m = t.diodes[static_cast<std::size_t> (e.model)];
                // This leakage belongs to the linear matrices, so diodeCurrent leaves it out and
                // it must not be added again there.
                resistance (a, b, 1.0 / junctionGmin);
                diodes.push_back ({ a, b, m.is, m.emission * thermalVoltage, 0.0 });
                break;
            }
            // The bias starts at 0, so the OTA gives no current until setExternalBias is called.
            case transconductanceAmplifier: otas.push_back ({ a, b, c, 0.0, 0.0 }); break;
            default: assert (false); break;
        }
    }
    // Gives the rest copies their full size, so that later copies in either direction need no
    // allocation. Until startFromOperatingPoint runs, restoring returns to zero history.
    capacitorsAtRest = capacitors;
    inductorsAtRest = inductors;
}

void CircuitStamps::fillRightHandSide (std::span<double> rhs, std::span<const double> inputValues, bool atDc,
                                       double supplyScale) const noexcept
{
    // Needed because the capacitor history below is added to the node rows; leftovers from the
    // last sample would pile up.
    std::fill (rhs.begin(), rhs.end(), 0.0);
    for (std::size_t i = 0; i < inputs.size(); ++i)
        rhs[static_cast<std::size_t> (inputs[i])] = (atDc || i >= inputValues.size()) ? 0.0 : inputValues[i];
    for (const auto& s : supplies)
        rhs[static_cast<std::size_t> (s.branch)] = s.volts * supplyScale;
    // At DC the inductor rows stay 0, as their short requires, and capacitors contribute nothing.
    if (atDc)
        return;
    for (const auto& c : capacitors)
    {
        // The current leaving p is g v - (g vOld + iOld). The bracket is known before the solve,
        // so it moves to the right-hand side, positive at p and negative at n.
        const double history = c.conductance * c.voltage + c.current;
        if (c.p >= 0)
            rhs[static_cast<std::size_t> (c.p)] += history;
        if (c.n >= 0)
            rhs[static_cast<std::size_t> (c.n)] -= history;
    }
    // Plain assignment is enough, since each branch row belongs to a single inductor.
    for (const auto& l : inductors)
        rhs[static_cast<std::size_t> (l.branch)] = -l.resistance * l.current - l.voltage;
}

// The slopes are stored in the elements, so addJacobian must follow before x changes, or the
// matrix belongs to another iterate.
void CircuitStamps::addNonlinearCurrents (std::span<const double> x, std::span<double> residual) noexcept
{
    for (auto& d : diodes)
    {
        const double current = diodeCurrent (d.is, d.thermalVolts, at (x, d.p) - at (x, d.n), d.slope);
        if (d.p >= 0)
            residual[static_cast<std::size_t> (d.p)] += current;
        if (d.n >= 0)
            residual[static_cast<std::size_t> (d.n)] -= current;
    }
    for (auto& o : otas)
    {
        const double current = otaCurrent (o.biasAmps, at (x, o.plus) - at (x, o.minus), o.slope);
        if (o.out >= 0)
            residual[static_cast<std::size_t> (o.out)] -= current; // the current enters the output
    }
}

// With two diodes, index 3 is the second OTA. An OTA has no second row: its inputs draw no
// current, and its output current returns through ground.
CircuitStamps::Port CircuitStamps::port (std::size_t index) const noexcept
{
    if (index < diodes.size())
    {
        const auto& d = diodes[index];
        return { d.p, d.n, d.p, 1.0, d.n, -1.0 };
    }
    const auto& o = otas[index - diodes.size()];
    return { o.plus, o.minus, o.out, -1.0, -1, 0.0 };
}

// Takes the voltages in the order of port(). The slopes go to the caller alone, so those kept for
// addJacobian remain as they were.
void CircuitStamps::portCurrents (std::span<const double> voltages, std::span<double> currents,
                                  std::span<double> slopes) const noexcept
{
    std::size_t j = 0;
    for (const auto& d : diodes)
    {
        currents[j] = diodeCurrent (d.is, d.thermalVolts, voltages[j], slopes[j]);
        ++j;
    }
    for (const auto& o : otas)
    {
        currents[j] = otaCurrent (o.biasAmps, voltages[j], slopes[j]);
        ++j;
    }
}

void CircuitStamps::addJacobian (std::span<double> m) const noexcept
{
    const auto u = unknowns;
    for (const auto& d : diodes)
    {
        if (d.p >= 0)
            m[static_cast<std::size_t> (d.p) * u + static_cast<std::size_t> (d.p)] += d.slope;
        if (d.n >= 0)
            m[static_cast<std::size_t> (d.n) * u + static_cast<std::size_t> (d.n)] += d.slope;
        if (d.p >= 0 && d.n >= 0)
        {
            m[static_cast<std::size_t> (d.p) * u + static_cast<std::size_t> (d.n)] -= d.slope;
            m[static_cast<std::size_t> (d.n) * u + static_cast<std::size_t> (d.p)] -= d.slope;
        }
    }
    for (const auto& o : otas)
    {
        // A grounded output has no equation to add to.
        if (o.out < 0)
            continue;
        const auto row = static_cast<std::size_t> (o.out) * u;
        // The residual holds minus the output current, hence the minus for plus and the plus for
        // minus. Only the output row is filled, which makes the matrix unsymmetric.
        if (o.plus >= 0)
            m[row + static_cast<std::size_t> (o.plus)] -= o.slope;
        if (o.minus >= 0)
            m[row + static_cast<std::size_t> (o.minus)] += o.slope;
    }
}

// Call once per sample, with the final solution: each call moves the history one step on, so a
// second call with the same x would alter the capacitor currents.
void CircuitStamps::advance (std::span<const double> x) noexcept
{
    for (auto& c : capacitors)
    {
        const double v = at (x, c.p) - at (x, c.n);
        // Uses the previous voltage and current, so it must come before c.voltage is overwritten.
        // From rest, a 0.5 V rise at 0.096 S gives 0.048 A.
        c.current = c.conductance * (v - c.voltage) - c.current;
        c.voltage = v;
    }
    for (auto& l : inductors)
    {
        l.current = x[static_cast<std::size_t> (l.branch)];
        l.voltage = at (x, l.p) - at (x, l.n);
    }
}

// Expects x from the DC system. In a steady state no capacitor carries current and no inductor
// drops voltage, so both are set to exactly 0.
void CircuitStamps::startFromOperatingPoint (std::span<const double> x) noexcept
{
    for (auto& c : capacitors)
    {
        c.voltage = at (x, c.p) - at (x, c.n);
        c.current = 0.0;
    }
    for (auto& l : inductors)
    {
        l.current = x[static_cast<std::size_t> (l.branch)];
        l.voltage = 0.0;
    }
    std::copy (capacitors.begin(), capacitors.end(), capacitorsAtRest.begin());
    std::copy (inductors.begin(), inductors.end(), inductorsAtRest.begin());
}

// Brings back the history alone; OTA biases keep their present values.
void CircuitStamps::restoreOperatingPoint() noexcept
{
    std::copy (capacitorsAtRest.begin(), capacitorsAtRest.end(), capacitors.begin());
    std::copy (inductorsAtRest.begin(), inductorsAtRest.end(), inductors.begin());
}

void CircuitStamps::setExternalBias (std::size_t index, double amps) noexcept
{
    // Indices count OTAs in element order, and one beyond the last is ignored. A new bias takes
    // effect at the next evaluation of the currents, without a rebuild.
    if (index < otas.size())
        otas[index].biasAmps = amps;
}

} // namespace nq::dsp::circuit
