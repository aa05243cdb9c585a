/*
 * Turns a netlist into the matrices and device tables of a nodal circuit simulation. The linear
 * elements are stamped first into a transient and a DC matrix, then a second pass over the same
 * elements adds the nonlinear devices, each with its ports, a group per port and a block of
 * slopes. In a Newton step the currents at a trial solution go into the residual, and the slopes
 * worked out on the way are kept for the Jacobian, so the two calls must come in that order. A
 * knob move alters the matrices in place by taking off the old stamp and adding the new one.
 */
#include "nq/dsp/circuit/CircuitStamps.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace nq::dsp::circuit
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// A pot turned to its end would short its track; like the amp's tone network
// every pot and variable-resistor segment keeps at least one ohm.
constexpr double minimumPotOhms = 1.0;

// As SPICE does, a tiny conductance across each junction keeps a node only reverse diodes reach from floating.
constexpr double junctionGmin = 1.0e-12;

// Ground has no unknown and carries index -1, so it reads as 0 V here.
double at (std::span<const double> x, std::int32_t index) noexcept
{
    return index < 0 ? 0.0 : x[static_cast<std::size_t> (index)];
}

// The op-amp's inner node: a fixed resistance sets the open-loop gain with
// the input stage's transconductance, a capacitor the gain-bandwidth.
constexpr double opampInnerOhms = 1.0e6;

// The kinds listed must be just those that take a number from nextBranch in build: the count made
// with this sizes the matrices, and a kind missing here would stamp past their end.
bool usesBranch (std::int32_t kind) noexcept
{
    return kind == inductor || kind == inputSource || kind == supply || kind == voltageFollower;
}
} // namespace

// The current g (V(p) - V(n)) leaves p and enters n; ground's row and column are left out. With
// three unknowns, g = 0.5 between 0 and 1 adds 0.5 to entries 0 and 4 and takes 0.5 from entries 1
// and 3. A negative g takes an earlier stamp off again.
void CircuitStamps::stampConductance (std::span<double> m, Index p, Index n, double g) const noexcept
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

// Counts the unknowns first, because each stamp computes its place from the matrix width, then
// stamps the linear elements and last the devices. Lists are cleared rather than replaced, so a
// rebuild can reuse their memory. The op-amp flags are set before buildDevices, which reads them.
void CircuitStamps::build (const Topology& t, double sampleRate, bool foldCells, bool linearOpAmps,
                           std::uint32_t fullOpAmps, std::uint32_t railOpAmps)
{
    fullOpAmpMask = fullOpAmps;
    railOpAmpMask = railOpAmps;
    opAmpsLinear = linearOpAmps;
    opAmps.clear();
    fixedCurrents.clear();
    nodeCount = static_cast<std::size_t> (t.nodeCount);
    samplePeriod = 1.0 / sampleRate;
    std::size_t branches = 0;
    innerNodes = 0;
    for (const auto& e : t.elements)
    {
        if (usesBranch (e.kind))
            ++branches;
        if (e.kind == operationalAmplifier)
            ++innerNodes;
    }
    // Ground is among the nodes but has no unknown, so the count must be at least 1. Four nodes,
    // one op-amp and one supply give 3 + 1 + 1 = 5 unknowns: 0 to 2 the nodes, 3 the inner node, 4
    // the supply's current.
    unknowns = nodeCount - 1 + innerNodes + branches;

    transient.assign (unknowns * unknowns, 0.0);
    dc.assign (unknowns * unknowns, 0.0);
    ++historyWrites;
    for (auto* list : { &capacitors, &capacitorsAtRest })
        list->clear();
    inductors.clear();
    inputs.clear();
    supplies.clear();
    controlled.clear();
    devices.clear();
    chainTables.clear();
    pairedDevices = false;
    ports.clear();
    groups.clear();
    externallyBiased.clear();
    cells.clear();
    slopeEntries = 0;
    // Folded only beside other nonlinear devices: a circuit of photocells alone stays on the
    // ports, whose solve then has them to itself.
    cellsFolded = foldCells && std::any_of (t.elements.begin(), t.elements.end(),
                                            [] (const Element& e) {
                                                return (e.kind >= diode && e.kind <= operationalAmplifier) ||
                                                       e.kind == transconductanceAmplifier;
                                            });
    // Each op-amp adds a capacitor at its inner node besides those of the netlist, hence the extra
    // room.
    capacitors.reserve (t.elements.size() + innerNodes);
    inductors.reserve (t.elements.size());
    inputs.reserve (t.elements.size());
    supplies.reserve (t.elements.size());
    controlled.reserve (t.elements.size());

    const auto resistance = [this] (Index p, Index n, double ohms)
    {
        stampConductance (transient, p, n, 1.0 / ohms);
        stampConductance (dc, p, n, 1.0 / ohms);
    };

    auto nextBranch = static_cast<Index> (nodeCount - 1 + innerNodes);
    for (const auto& e : t.elements)
    {
        const Index a = unknownOf (e.a), b = unknownOf (e.b), c = unknownOf (e.c);
        switch (e.kind)
        {
            case resistor: resistance (a, b, e.value); break;
            case potentiometer:
            case variableResistor:
            {
                // Unmoved, a pot rests where its taper puts a knob at half travel.
                Controlled entry { e.control, e.kind, e.taper, a, b, c, e.value, taperFraction (e.taper, 0.5) };
                stampControlled (entry, 1.0);
                controlled.push_back (entry);
                break;
            }
            case capacitor:
            {
                // The trapezoidal rule makes a capacitor a conductance of 2C over the sample
                // period beside a history source: 10 nF at 48 kHz gives 0.96 mS. Nothing goes into
                // the DC matrix, where it is open.
                const double g = 2.0 * e.value * sampleRate;
                stampConductance (transient, a, b, g);
                capacitors.push_back ({ a, b, g, 0.0, 0.0 });
                break;
            }
            case inductor:
            {
                const Index k = nextBranch++;
                stampBranch (a, b, k);
                // The inductor's row becomes V(a) - V(b) - r i, with r = 2L over the sample
                // period: 100 mH at 48 kHz gives 9600 ohms. The DC matrix does without r, so there
                // the row forces equal voltages, a short.
                const double r = 2.0 * e.value * sampleRate;
                transient[static_cast<std::size_t> (k) * unknowns + static_cast<std::size_t> (k)] -= r;
                inductors.push_back ({ a, b, k, r, 0.0, 0.0 });
                break;
            }
            case inputSource:
            {
                const Index k = nextBranch++;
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
                // Node b appears only in the branch's own row, so the follower draws no current
                // from the node it reads. With b at ground the row holds node a at 0 V.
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
            default: break;
        }
    }
    // Inner nodes sit between the circuit's nodes and the branch currents; buildDevices hands them
    // out in op-amp order.
    auto nextInner = static_cast<Index> (nodeCount - 1);
    buildDevices (t, sampleRate, nextInner);
    // The call stands left of the || so that it runs even when addDevice has already found a pair;
    // the other way round it would be skipped.
    pairedDevices = setOtaQuadsSideBySide (devices) || pairedDevices;
    junctionLanes.prepare (devices);
    capacitorsAtRest = capacitors;
    inductorsAtRest = inductors;
    cellsAtRest = cells;
    // A folded cell whose light is an earlier one's needs no probe of its own: a form's row each.
    lampCells.clear();
    sharedLights.clear();
    // With cells 0 and 2 on one lamp and model, lampCells becomes 0, 1 and sharedLights gets 0 to
    // 2. A lightBack leads to the first such cell, whose own is 0, so the source of a shared light
    // is itself probed. Cells that are ports each keep a probe.
    for (std::size_t k = 0; k < cells.size(); ++k)
        if (!cellsFolded || cells[k].lightBack == 0)
            lampCells.push_back (k);
        else
            sharedLights.push_back ({ k - cells[k].lightBack, k });
    // Sized here so that addNonlinearCurrents can run without allocating.
    portVoltages.assign (ports.size(), 0.0);
    currents.assign (ports.size(), 0.0);
    slopes.assign (slopeEntries, 0.0);
}

// Appends a device together with its ports, one group entry per port and a square block of slopes.
// After a single diode, which takes slope 0, a transistor's two ports take slopes 1 to 4 and the
// next device starts at 5. Devices and ports must stay in the same order, as a device finds its
// ports by firstPort alone.
void CircuitStamps::addDevice (DeviceType type, std::initializer_list<Port> devicePorts,
                               std::initializer_list<double> values)
{
    Device d;
    d.type = type;
    d.ports = static_cast<std::int32_t> (devicePorts.size());
    d.firstPort = static_cast<std::int32_t> (ports.size());
    d.slopeOffset = static_cast<std::int32_t> (slopeEntries);
    std::size_t i = 0;
    for (double v : values)
        d.p[i++] = v;
    prepareDevice (d);
    const std::size_t count = devicePorts.size();
    for (const auto& p : devicePorts)
    {
        ports.push_back (p);
        groups.push_back ({ static_cast<std::size_t> (d.firstPort), count, slopeEntries });
    }
    slopeEntries += count * count;
    // A self-biased OTA or a JFET right after one of its kind that is not already the second of a
    // pair: the two are evaluated side by side.
    const std::size_t before = devices.size();
    const auto pairs = [] (const Device& x)
    { return x.sideBySide == Device::SideBySide::otas || x.sideBySide == Device::SideBySide::jfets; };
    // A flag on the device two back means the one just before is already taken. Of four JFETs in a
    // row the second flags the first, the third flags nothing and the fourth flags the third,
    // giving two separate pairs.
    const bool secondOfPair = before >= 2 && pairs (devices[before - 2]);
    if ((type == DeviceType::selfBiasedOta || type == DeviceType::jfet) && before > 0 &&
        devices[before - 1].type == type && !secondOfPair)
    {
        devices[before - 1].sideBySide =
            type == DeviceType::jfet ? Device::SideBySide::jfets : Device::SideBySide::otas;
        pairedDevices = true;
    }
    devices.push_back (d);
    const auto junction = [this] (std::size_t port, double is, double vt)
    {
        // These serve to limit Newton steps, since an exponential overshoots badly from a long
        // step. The knee is SPICE's critical voltage: with vt = 25.85 mV and is = 1e-14 A it lies
        // near 0.73 V.
        ports[port].junctionStep = 4.0 * vt;
        ports[port].junctionKnee = vt * std::log (vt / (std::sqrt (2.0) * is));
        ports[port].saturationCurrent = is;
    };
    const auto first = static_cast<std::size_t> (d.firstPort);
    if (type == DeviceType::diode || type == DeviceType::bjt)
        for (std::size_t k = 0; k < count; ++k)
            junction (first + k, d.p[0], d.p[1]);
    // Only the second port of this OTA is a junction, the one that sets its bias; the first is the
    // differential input.
    if (type == DeviceType::selfBiasedOta)
        junction (first + 1, d.p[0], d.p[1]);
}

// Looks at the last device alone, so another device in between prevents the pairing while a
// resistor does not, as it adds none. Saturation current and thermal voltage must be exactly
// equal. Once paired the type is no longer diode, so a third like diode starts a device of its
// own.
bool CircuitStamps::pairDiode (Index a, Index b, double is, double vt)
{
    // A like diode just before, the other way round: the two become one device, so that one
    // exponential serves both.
    if (devices.empty() || devices.back().type != DeviceType::diode || devices.back().p[0] != is ||
        devices.back().p[1] != vt)
        return false;
    auto& d = devices.back();
    const auto first = static_cast<std::size_t> (d.firstPort);
    if (ports[first].plus != b || ports[first].minus != a)
        return false;
    d.type = DeviceType::diodePair;
    d.ports = 2;
    Port p { a, b, { a, b, -1 }, { 1.0, -1.0, 0.0 } };
    p.junctionStep = ports[first].junctionStep;
    p.junctionKnee = ports[first].junctionKnee;
    p.saturationCurrent = ports[first].saturationCurrent;
    ports.push_back (p);
    const Group g { first, 2, static_cast<std::size_t> (d.slopeOffset) };
    // Both ports must name the same group of two, so the entry made for the single diode is
    // overwritten before the second is added.
    groups.back() = g;
    groups.push_back (g);
    // The diode was the last device, so its block ends the slopes and can grow from one entry to
    // four without moving others: at offset 6 the total goes from 7 to 10.
    slopeEntries = static_cast<std::size_t> (d.slopeOffset) + 4;
    return true;
}

// Runs in element order, which fixes the order of ports, of inner nodes and of the op-amps' mask
// bits. The callers' indices for external biases and photocells count in this order too.
void CircuitStamps::buildDevices (const Topology& t, double sampleRate, Index& nextInner)
{
    const auto resistance = [this] (Index p, Index n, double ohms)
    {
        stampConductance (transient, p, n, 1.0 / ohms);
        stampConductance (dc, p, n, 1.0 / ohms);
    };
    const auto gmin = [&resistance] (Index p, Index n) { resistance (p, n, 1.0 / junctionGmin); };
    constexpr Index none = -1;

    for (const auto& e : t.elements)
    {
        const Index a = unknownOf (e.a), b = unknownOf (e.b), c = unknownOf (e.c), d = unknownOf (e.d);
        const auto model = static_cast<std::size_t> (e.model);
        switch (e.kind)
        {
            case diode:
            {
                const auto& m = t.diodes[model];
                // Stamped for every diode, also one that joins a chain or a pair below, so that a
                // node between two diodes keeps a path.
                gmin (a, b);
                if (!chainDiode (t, e) && !pairDiode (a, b, m.is, m.emission * thermalVoltage))
                    addDevice (DeviceType::diode, { { a, b, { a, b, none }, { 1.0, -1.0, 0.0 } } },
                               { m.is, m.emission * thermalVoltage });
                break;
            }
            case transconductanceAmplifier:
            {
                const auto& m = t.otas[model];
                if (m.externalBias)
                {
                    // Taken before addDevice, so the size is the index the new device will get.
                    // Its bias current stays 0 until setExternalBias writes the first parameter.
                    externallyBiased.push_back (devices.size());
                    addDevice (DeviceType::ota, { { a, b, { c, none, none }, { -1.0, 0.0, 0.0 } } }, { 0.0 });
                }
                else
                {
                    gmin (d, none);
                    // The output current depends on both the input voltage and the bias
                    // junction's, so the two ports belong to one device: its slope block then also
                    // holds how the output current follows the bias node. Weight -1 makes a
                    // positive current enter the output node.
                    addDevice (DeviceType::selfBiasedOta,
                               { { a, b, { c, none, none }, { -1.0, 0.0, 0.0 } },
                                 { d, none, { d, none, none }, { 1.0, 0.0, 0.0 } } },
                               { m.biasIs, m.biasEmission * thermalVoltage });
                }
                // The clamp comes after its OTA in the device list and so separates it from the
                // next one; addDevice pairs only direct neighbours.
                if (m.limitToRails)
                    addDevice (DeviceType::railClamp, { { c, none, { c, none, none }, { 1.0, 0.0, 0.0 } } },
                               { m.railHigh, m.railLow });
                break;
            }
            case bipolarTransistor:
            {
                // Transport model: the forward current of the base-emitter
                // junction leaves the collector and the base (over betaF) and
                // comes out of the emitter; the reverse current likewise with
                // collector and emitter swapped. A PNP mirrors every sign.
                const auto& m = t.transistors[model];
                const double s = m.pnp ? -1.0 : 1.0;
                const double f = 1.0 / m.betaF, r = 1.0 / m.betaR;
                gmin (b, c);
                gmin (b, a);
                // Swapping plus and minus for a PNP makes the port voltage positive in conduction
                // for both polarities, so the device equations need no case for it; the sign s
                // then turns the currents at the nodes.
                const Index plusF = m.pnp ? c : b, minusF = m.pnp ? b : c;
                const Index plusR = m.pnp ? a : b, minusR = m.pnp ? b : a;
                // The leakage enters the base and leaves the collector: as a share a of
                // the forward current and (1 + f) a of the reverse one.
                const double share = 1.0 / ((1.0 + f) * (1.0 + r) - 1.0);
                // With betaF = 100 and betaR = 1, share is 1 / 1.02 = 0.980 and the reverse share
                // 0.990. The collector then gets 0.980 - 2 x 0.990 = -1 of the leakage, the base
                // +1, and the emitter's two parts cancel.
                addDevice (DeviceType::bjt,
                           { { plusF, minusF, { a, b, c }, { s, s * f, -s * (1.0 + f) } },
                             { plusR, minusR, { a, b, c }, { -s * (1.0 + r), s * r, s } } },
                           { m.is, m.emission * thermalVoltage, m.leakage, share, (1.0 + f) * share });
                break;
            }
            case fieldEffectTransistor:
            {
                const auto& m = t.jfets[model];
                gmin (a, c);
                gmin (b, c);
                // The gate port has no rows, as the gate draws no current from the device, yet it
                // must be there: the drain current's slope with the gate voltage is found through
                // it. The first parameter is the square law's factor, 2 mA and 2 V giving 0.5 mA
                // per square volt; pinchOff must not be 0.
                addDevice (
                    DeviceType::jfet,
                    { { b, c, { none, none, none }, { 0.0, 0.0, 0.0 } }, { a, c, { a, c, none }, { 1.0, -1.0, 0.0 } } },
                    { m.idss / (m.pinchOff * m.pinchOff), m.pinchOff, m.lambda, m.pChannel ? -1.0 : 1.0 });
                break;
            }
            case operationalAmplifier:
            {
                const auto& m = t.opamps[model];
                const Index inner = nextInner++;
                // A gain of 200000 over 1 megohm gives gm = 0.2 S, and 3 MHz of gain-bandwidth
                // then a capacitor of about 10.6 nF. The input stage's current limit is slew rate
                // times that capacitor: 1 V per microsecond gives 10.6 mA.
                const double gm = m.gain / opampInnerOhms;
                const double farads = gm / (2.0 * pi * m.gainBandwidth);
                resistance (inner, none, opampInnerOhms);
                const double g = 2.0 * farads * sampleRate;
                stampConductance (transient, inner, none, g);
                // Must come before the op-amp's own entry below, which notes the last capacitor's
                // index as that of its inner node.
                capacitors.push_back ({ inner, none, g, 0.0, 0.0 });
                resistance (c, none, m.outputOhms);
                const double half = 0.5 * (m.railHigh - m.railLow);
                // The masks hold 32 op-amps; a later one gets no bit, so it follows linearOpAmps
                // alone.
                const std::uint32_t bit = opAmps.size() < 32 ? std::uint32_t { 1 } << opAmps.size() : 0;
                const bool linear = opAmpsLinear && (fullOpAmpMask & bit) == 0 && (railOpAmpMask & bit) == 0;
                // When linear op-amps are asked for, one without a bit is linear throughout, one
                // with only the rail bit has a linear input stage, and one with the full bit stays
                // full even if the rail bit is set too. Otherwise the masks have no effect.
                const bool inputLinear = linear || (opAmpsLinear && (fullOpAmpMask & bit) == 0);
                opAmps.push_back (
                    { a, b, inner, capacitors.size() - 1, gm, m.slewRate * farads, half, linear, inputLinear });
                const auto u = unknowns;
                const auto at = [u] (Index row, Index column)
                { return static_cast<std::size_t> (row) * u + static_cast<std::size_t> (column); };
                if (inputLinear && !linear)
                {
                    // The input stage's current gm (V(a) - V(b)) enters the inner node; the output
                    // stage and the clamp are the full model's.
                    for (auto* matrix : { &transient, &dc })
                    {
                        if (a >= 0)
                            (*matrix)[at (inner, a)] -= gm;
                        if (b >= 0)
                            (*matrix)[at (inner, b)] += gm;
                    }
                    addDevice (DeviceType::opampOutput, { { inner, none, { c, none, none }, { -1.0, 0.0, 0.0 } } },
                               { 1.0 / m.outputOhms, 0.5 * (m.railHigh + m.railLow), half });
                    addDevice (DeviceType::railClamp, { { inner, none, { inner, none, none }, { 1.0, 0.0, 0.0 } } },
                               { 3.0 * half, -3.0 * half });
                    break;
                }
                if (linear)
                {
                    // The input stage's current gm (V(a) - V(b)) enters the inner node, the output
                    // stage's (mid rail + V(inner)) / output ohms the output.
                    for (auto* matrix : { &transient, &dc })
                    {
                        if (a >= 0)
                            (*matrix)[at (inner, a)] -= gm;
                        if (b >= 0)
                            (*matrix)[at (inner, b)] += gm;
                        if (c >= 0)
                            (*matrix)[at (c, inner)] -= 1.0 / m.outputOhms;
                    }
                    // Mid rail is a constant and cannot go into a matrix, so it becomes a current:
                    // rails of 9 V and 0 V with 100 ohms give 45 mA, which through the output
                    // resistance stamped above makes 4.5 V unloaded.
                    if (c >= 0)
                        fixedCurrents.push_back ({ c, 0.5 * (m.railHigh + m.railLow) / m.outputOhms });
                    break;
                }
                addDevice (DeviceType::opampInput, { { a, b, { inner, none, none }, { -1.0, 0.0, 0.0 } } },
                           { gm, m.slewRate * farads });
                addDevice (DeviceType::opampOutput, { { inner, none, { c, none, none }, { -1.0, 0.0, 0.0 } } },
                           { 1.0 / m.outputOhms, 0.5 * (m.railHigh + m.railLow), half });
                // Like a real op-amp's, the inner node stops near the rails instead of
                // winding up while the output clips, so it recovers at once.
                addDevice (DeviceType::railClamp, { { inner, none, { inner, none, none }, { 1.0, 0.0, 0.0 } } },
                           { 3.0 * half, -3.0 * half });
                // Marks the input stage, the first of the three devices just added. They must stay
                // adjacent and in this order, since the flag is found by counting back from the
                // end.
                devices[devices.size() - 3].sideBySide = Device::SideBySide::opampStages;
                break;
            }
            case photoresistor:
            {
                const auto& m = t.photocells[model];
                // Each lag's share of the way per sample, and the resistance's law as an exponent,
                // worked out once: a sample then costs one exp per cell.
                const auto share = [sampleRate] (double seconds)
                { return seconds > 0.0 ? 1.0 - std::exp (-1.0 / (sampleRate * seconds)) : 1.0; };
                // The share is that of an exponential lag: 10 ms at 48 kHz moves 0.21 % of the way
                // per sample, and a time of 0 the whole way at once. The log of the resistance is
                // linear in the light: 1 megohm dark and 1 kilohm lit give 31.6 kilohms at light
                // 0.5. The device index is the size before the addition below.
                cells.push_back ({ devices.size(), a, b, c, m, 0.0, 0.0, share (m.lampSeconds), share (m.attackSeconds),
                                   share (m.releaseSeconds), std::log (m.litOhms / m.darkOhms), 1.0 / m.darkOhms,
                                   1.0 / m.darkOhms });
                auto& added = cells.back();
                added.modelIndex = model;
                for (std::size_t k = 0; k + 1 < cells.size(); ++k)
                    if (cells[k].lamp == c && cells[k].modelIndex == added.modelIndex)
                    {
                        added.lightBack = cells.size() - 1 - k;
                        break;
                    }
                // Folded, only the dark conductance is fixed in the matrices and the excess over
                // it is added in the solve; as a port, the device carries the whole conductance,
                // starting at dark. Doing both would count the dark part twice.
                if (cellsFolded)
                {
                    stampConductance (transient, a, b, 1.0 / m.darkOhms);
                    stampConductance (dc, a, b, 1.0 / m.darkOhms);
                }
                else
                    addDevice (DeviceType::photocell, { { a, b, { a, b, none }, { 1.0, -1.0, 0.0 } } },
                               { 1.0 / m.darkOhms });
                break;
            }
            default: break;
        }
    }
}

void CircuitStamps::stampControlled (const Controlled& e, double sign) noexcept
{
    const double p = e.fraction;
    if (e.kind == potentiometer)
    {
        for (auto* m : { &transient, &dc })
        {
            stampConductance (*m, e.a, e.c, sign / std::max ((1.0 - p) * e.ohms, minimumPotOhms));
            stampConductance (*m, e.c, e.b, sign / std::max (p * e.ohms, minimumPotOhms));
        }
        return;
    }
    for (auto* m : { &transient, &dc })
        stampConductance (*m, e.a, e.b, sign / std::max (p * e.ohms, minimumPotOhms));
}

// Elements with a negative control number belong to no knob and stay at rest. Several elements may
// share a control, each with its own taper. After true, whatever was derived from the matrices,
// such as a factorisation, no longer matches them.
bool CircuitStamps::setControl (std::int32_t control, double position) noexcept
{
    bool changed = false;
    for (auto& e : controlled)
    {
        if (e.control != control || control < 0)
            continue;
        const double fraction = taperFraction (e.taper, position);
        // An unchanged fraction leaves the matrices alone and lets the caller keep its derived
        // results.
        if (fraction == e.fraction)
            continue;
        stampControlled (e, -1.0);
        e.fraction = fraction;
        stampControlled (e, 1.0);
        changed = true;
    }
    return changed;
}

// On false the three outputs are left as they were. A diode chain does not count, as its law is a
// table and not one exponential.
bool CircuitStamps::loneJunction (double& is, double& thermalVolts, bool& pair) const noexcept
{
    if (devices.size() != 1 || (devices[0].type != DeviceType::diode && devices[0].type != DeviceType::diodePair))
        return false;
    is = devices[0].p[0];
    thermalVolts = devices[0].p[1];
    pair = devices[0].type == DeviceType::diodePair;
    return true;
}

// Expects one voltage per port, in port order. JFETs, OTAs, photocells, clamps and op-amp input
// stages are not looked at.
bool CircuitStamps::anyClipping (std::span<const double> v) const noexcept
{
    for (const auto& d : devices)
    {
        const auto k = static_cast<std::size_t> (d.firstPort);
        double slope = 0.0;
        switch (d.type)
        {
            case DeviceType::diode:
            case DeviceType::diodeChain:
                if ((d.chain ? d.chain->current (v[k], slope) : junctionCurrent (d.p[0], d.p[1], v[k], slope)) > 1.0e-3)
                    return true;
                break;
            case DeviceType::diodePair:
                // The second port reads the opposite voltage, so the two tests cover the two
                // directions of conduction.
                if (junctionCurrent (d.p[0], d.p[1], v[k], slope) > 1.0e-3 ||
                    junctionCurrent (d.p[0], d.p[1], v[k + 1], slope) > 1.0e-3)
                    return true;
                break;
            case DeviceType::bjt:
                // Cut off: the forward current has all but stopped; saturated: the
                // collector junction conducts as well.
                if (junctionCurrent (d.p[0], d.p[1], v[k], slope) < 1.0e-7 || v[k + 1] > 16.0 * d.p[1])
                    return true;
                break;
            case DeviceType::opampOutput:
                // The bound of 0.95 is reached when the inner node is about 1.83 half swings from
                // 0.
                if (std::abs (std::tanh (v[k] / d.p[2])) > 0.95)
                    return true;
                break;
            default: break;
        }
    }
    return false;
}

// Reads the port voltages out of x, evaluates all devices at once, then spreads each port's
// current over its rows. It adds to the residual, so the caller puts the linear part there itself.
// The slopes kept belong to this x.
void CircuitStamps::addNonlinearCurrents (std::span<const double> x, std::span<double> residual) noexcept
{
    // A folded cell's conductance beyond the dark one stamped in the matrices.
    for (std::size_t k = 0; k < foldedCellCount(); ++k)
    {
        const auto& cell = cells[k];
        const double i = (cell.siemens - cell.darkSiemens) * (at (x, cell.a) - at (x, cell.b));
        if (cell.a >= 0)
            residual[static_cast<std::size_t> (cell.a)] += i;
        if (cell.b >= 0)
            residual[static_cast<std::size_t> (cell.b)] -= i;
    }
    for (std::size_t k = 0; k < ports.size(); ++k)
        portVoltages[k] = at (x, ports[k].plus) - at (x, ports[k].minus);
    portCurrents (portVoltages, currents, slopes);
    for (std::size_t k = 0; k < ports.size(); ++k)
        for (std::size_t r = 0; r < 3; ++r)
            if (ports[k].rows[r] >= 0)
                residual[static_cast<std::size_t> (ports[k].rows[r])] += ports[k].weights[r] * currents[k];
}

// Writes only to the spans given, so a solver can evaluate trial voltages without disturbing the
// slopes kept for addJacobian. Voltages and currents need portCount entries, the slopes
// slopeCount.
void CircuitStamps::portCurrents (std::span<const double> voltages, std::span<double> out,
                                  std::span<double> slopeBlocks) const noexcept
{
    if (junctionLanes.isReady())
        return junctionLanes.evaluate (devices, voltages.data(), out.data(), slopeBlocks.data());
    evaluateDevices (devices, voltages.data(), out.data(), slopeBlocks.data(), true, pairedDevices);
}

void CircuitStamps::addJacobian (std::span<double> m) const noexcept
{
    const auto u = unknowns;
    // The derivative of the folded cells' currents in addNonlinearCurrents; both must use the same
    // excess conductance, or Newton's steps would not fit the residual.
    for (std::size_t k = 0; k < foldedCellCount(); ++k)
        stampConductance (m, cells[k].a, cells[k].b, cells[k].siemens - cells[k].darkSiemens);
    for (std::size_t k = 0; k < ports.size(); ++k)
    {
        const auto g = groups[k];
        for (std::size_t j = 0; j < g.size; ++j)
        {
            // A block is row-major: the row is the port whose current changes, the column j the
            // port whose voltage does it. For a two-port device at offset 6, the second port's
            // slope with the first port's voltage is entry 6 + 1 x 2 + 0 = 8.
            const double slope = slopes[g.slopeOffset + (k - g.first) * g.size + j];
            if (slope == 0.0)
                continue;
            const auto& control = ports[g.first + j];
            for (std::size_t r = 0; r < 3; ++r)
            {
                const Index row = ports[k].rows[r];
                if (row < 0)
                    continue;
                const double w = ports[k].weights[r] * slope;
                // The port's voltage is plus minus minus, so by the chain rule the slope enters
                // the two columns with opposite signs; a grounded side has no column.
                if (control.plus >= 0)
                    m[static_cast<std::size_t> (row) * u + static_cast<std::size_t> (control.plus)] += w;
                if (control.minus >= 0)
                    m[static_cast<std::size_t> (row) * u + static_cast<std::size_t> (control.minus)] -= w;
            }
        }
    }
}

} // namespace nq::dsp::circuit
