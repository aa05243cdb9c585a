#include "CircuitTestSupport.h"
#include "nq/dsp/circuit/DenseInverse.h"
#include "nq/dsp/circuit/DenseInverseSized.h"
#include "nq/dsp/circuit/DenseLu.h"
#include "nq/dsp/circuit/NonlinearCircuit.h"
#include "nq/dsp/circuit/PortKernels.h"
#include "nq/wave/circuit/OtaCascadeComponents.h"
#include "nq/wave/circuit/OtaCascadeReference.h"

#include "nq/test/AllocationCounter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

using namespace nq::test::circuit;
namespace ondrel = nq::wave::circuit;

namespace
{
/** A small netlist that uses every solved kind and every model list. */
Topology everyKind()
{
    auto t = netlist (8, 3,
                      { part (inputSource, 1, 0), part (resistor, 1, 2, 1000.0), part (capacitor, 2, 0, 1.0e-8),
                        part (inductor, 2, 3, 0.01), part (resistor, 3, 0, 1000.0),
                        part (potentiometer, 3, 0, 10000.0, 4, audioTaper), part (variableResistor, 4, 5, 5000.0),
                        part (supply, 6, 0, 9.0), part (resistor, 6, 5, 10000.0), part (diode, 5, 0),
                        part (voltageFollower, 7, 4, 1.0), part (transconductanceAmplifier, 7, 0, 0.0, 2) });
    t.diodes = { { 1.0e-14, 1.0 } };
    t.otas = { biasedOta() };
    return t;
}

Element& elementOfKind (Topology& t, std::int32_t kind)
{
    for (auto& e : t.elements)
        if (e.kind == kind)
            return e;
    throw std::logic_error ("kind not in the netlist");
}
} // namespace

TEST (CircuitValidity, RefusedNetlistsAndRates)
{
    struct Case
    {
        const char* name;
        std::function<void (Topology&, double&)> spoil;
        TopologyFault fault;
    };
    const Case cases[] = {
        { "node index at node count", [] (Topology& t, double&) { elementOfKind (t, resistor).b = 8; },
          TopologyFault::nodeOutOfRange },
        { "negative node index", [] (Topology& t, double&) { elementOfKind (t, capacitor).a = -1; },
          TopologyFault::nodeOutOfRange },
        { "wiper outside", [] (Topology& t, double&) { elementOfKind (t, potentiometer).c = 99; },
          TopologyFault::nodeOutOfRange },
        { "OTA output outside", [] (Topology& t, double&) { elementOfKind (t, transconductanceAmplifier).c = 8; },
          TopologyFault::nodeOutOfRange },
        { "output node at node count", [] (Topology& t, double&) { t.outputNode = 8; }, TopologyFault::badOutputNode },
        { "output node negative", [] (Topology& t, double&) { t.outputNode = -1; }, TopologyFault::badOutputNode },
        { "probe node outside", [] (Topology& t, double&) { t.probeNode = 8; }, TopologyFault::badProbeNode },
        { "diode model outside", [] (Topology& t, double&) { elementOfKind (t, diode).model = 1; },
          TopologyFault::modelOutOfRange },
        { "OTA model outside", [] (Topology& t, double&) { elementOfKind (t, transconductanceAmplifier).model = -1; },
          TopologyFault::modelOutOfRange },
        { "too many nodes", [] (Topology& t, double&) { t.nodeCount = maxNodes + 1; }, TopologyFault::badNodeCount },
        { "only ground",
          [] (Topology& t, double&)
          {
              t.nodeCount = 1;
              t.outputNode = 0;
          },
          TopologyFault::badNodeCount },
        { "too many elements",
          [] (Topology& t, double&) { t.elements.resize (maxElements + 1, part (resistor, 1, 0, 1000.0)); },
          TopologyFault::tooManyElements },
        { "rate 0", [] (Topology&, double& rate) { rate = 0.0; }, TopologyFault::badSampleRate },
        { "rate NaN", [] (Topology&, double& rate) { rate = std::numeric_limits<double>::quiet_NaN(); },
          TopologyFault::badSampleRate },
        { "transistor without a model",
          [] (Topology& t, double&) { t.elements.push_back (part (bipolarTransistor, 1, 2, 0.0, 3)); },
          TopologyFault::modelOutOfRange },
        { "op-amp without a model",
          [] (Topology& t, double&) { t.elements.push_back (part (operationalAmplifier, 1, 2, 0.0, 3)); },
          TopologyFault::modelOutOfRange },
        { "internal kind", [] (Topology& t, double&) { t.elements.push_back (part (reservedKind13, 1, 2)); },
          TopologyFault::unsupportedKind },
        { "kind 16", [] (Topology& t, double&) { t.elements.push_back (part (16, 1, 2)); },
          TopologyFault::unsupportedKind },
        { "self-biased OTA without a bias junction",
          [] (Topology& t, double&)
          {
              t.otas[0].externalBias = false;
              t.otas[0].biasIs = 0.0;
          },
          TopologyFault::badValue },
        { "zero-ohm resistor", [] (Topology& t, double&) { elementOfKind (t, resistor).value = 0.0; },
          TopologyFault::badValue },
        { "infinite capacitor",
          [] (Topology& t, double&) { elementOfKind (t, capacitor).value = std::numeric_limits<double>::infinity(); },
          TopologyFault::badValue },
        { "taper 4", [] (Topology& t, double&) { elementOfKind (t, potentiometer).taper = 4; },
          TopologyFault::badTaper },
        { "floating node", [] (Topology& t, double&) { t.nodeCount = 9; }, TopologyFault::singular },
        { "node held by an OTA output alone",
          [] (Topology& t, double&)
          {
              t.nodeCount = 9;
              t.elements.push_back (part (transconductanceAmplifier, 1, 8, 0.0, 8));
          },
          TopologyFault::singular },
        { "two sources on one node", [] (Topology& t, double&) { t.elements.push_back (part (supply, 6, 0, 5.0)); },
          TopologyFault::singular },
    };

    {
        auto t = everyKind();
        NonlinearCircuit circuit;
        circuit.prepare (48000.0, t);
        ASSERT_TRUE (circuit.isValid()) << static_cast<int> (circuit.getFault());
    }
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto t = everyKind();
        double rate = 48000.0;
        c.spoil (t, rate);
        NonlinearCircuit circuit;
        circuit.prepare (rate, t);
        EXPECT_FALSE (circuit.isValid());
        EXPECT_EQ (circuit.getFault(), c.fault);
        const double x = 1.0;
        EXPECT_EQ (circuit.processSample ({ &x, 1 }), 0.0);
    }
}

TEST (CircuitValidity, LargestAcceptedNetlistPrepares)
{
    // A ladder over every node with the element limit filled by parallel resistors.
    Topology t;
    t.nodeCount = maxNodes;
    t.outputNode = maxNodes - 1;
    t.elements.push_back (part (inputSource, 1, 0));
    for (std::int32_t n = 1; n + 1 < maxNodes; ++n)
    {
        t.elements.push_back (part (resistor, n, n + 1, 100.0));
        t.elements.push_back (part (capacitor, n + 1, 0, 1.0e-9));
    }
    while (t.elements.size() < static_cast<std::size_t> (maxElements))
        t.elements.push_back (part (resistor, 1, 2, 1.0e6));
    NonlinearCircuit circuit;
    circuit.prepare (48000.0, t);
    EXPECT_TRUE (circuit.isValid());
}

TEST (CircuitValidity, AnOperatingPointSearchThatCannotSettleIsRefusedWithinItsBound)
{
    // Two JFETs and an op-amp whose DC equations Newton circles without end, even with the
    // supply brought up in steps; then the same beside a ladder of many unknowns, whose steps
    // each cost far more.
    const auto hostile = [] (std::int32_t nodes)
    {
        auto t = netlist (nodes, 1,
                          { part (supply, 1, 0, 9.0), part (fieldEffectTransistor, 0, 1, 100.0, 0),
                            part (fieldEffectTransistor, 0, 2, 1.0e6, 1), part (operationalAmplifier, 1, 1, 1.0, 2),
                            part (capacitor, 0, 2, 1000.0) });
        t.jfets = { JfetModel {} };
        t.opamps = { OpAmpModel {} };
        for (std::int32_t n = 3; n < nodes; ++n)
        {
            t.elements.push_back (part (resistor, n, 0, 1000.0));
            if (n + 1 < nodes)
                t.elements.push_back (part (inductor, n, n + 1, 1.0e-3));
        }
        return t;
    };
    std::int64_t steps[2] {};
    for (const bool large : { false, true })
    {
        SCOPED_TRACE (large ? "beside a ladder" : "alone");
        NonlinearCircuit circuit;
        circuit.prepare (48000.0, hostile (large ? maxNodes : 3));
        EXPECT_EQ (circuit.getFault(), TopologyFault::noOperatingPoint);
        steps[large ? 1 : 0] = circuit.getIterationCount();
        EXPECT_LE (steps[large ? 1 : 0], NonlinearCircuit::operatingPointSteps);
    }
    EXPECT_LT (steps[1], steps[0] / 4) << "the larger system's steps are bounded by their work";

    // A circuit that settles is untouched by the bound.
    NonlinearCircuit clipper;
    auto t = netlist (
        3, 2, { part (inputSource, 1, 0), part (resistor, 1, 2, 1000.0), part (diode, 2, 0), part (diode, 0, 2) });
    t.diodes = { { 1.0e-14, 1.0 } };
    clipper.prepare (48000.0, t);
    EXPECT_TRUE (clipper.isValid());
}

TEST (CircuitValidity, NonFiniteInputReturnsZeroResetsAndIsCountedOnce)
{
    for (double bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        SCOPED_TRACE (bad);
        NonlinearCircuit circuit;
        circuit.prepare (48000.0, ondrel::buildTopology (ondrel::characterComponents (0)));
        ondrel::setNetlistControls (circuit, 1000.0, 0.5);
        run (circuit, step (480, 1.0));
        ASSERT_GT (circuit.getNodeVoltage (13), 0.01);

        EXPECT_EQ (circuit.processSample ({ &bad, 1 }), 0.0);
        EXPECT_EQ (circuit.getUnconvergedSamples(), 1);
        EXPECT_EQ (circuit.getNodeVoltage (13), 0.0); // back at the operating point
        const double zero = 0.0;
        const double next = circuit.processSample ({ &zero, 1 });
        EXPECT_TRUE (std::isfinite (next));
        EXPECT_EQ (next, 0.0);
        run (circuit, step (100, 0.5));
        EXPECT_EQ (circuit.getUnconvergedSamples(), 1);
    }
}

TEST (CircuitValidity, NonFiniteInputToALinearCircuitResetsToo)
{
    NonlinearCircuit circuit;
    circuit.prepare (
        48000.0,
        netlist (3, 2, { part (inputSource, 1, 0), part (resistor, 1, 2, 1000.0), part (capacitor, 2, 0, 1.0e-6) }));
    run (circuit, step (100, 1.0));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ (circuit.processSample ({ &nan, 1 }), 0.0);
    EXPECT_EQ (circuit.getUnconvergedSamples(), 1);
    const double x = 1.0;
    const double k = 2.0 * 1000.0 * 1.0e-6 * 48000.0;
    EXPECT_NEAR (circuit.processSample ({ &x, 1 }), 1.0 / (1.0 + k), 1.0e-12); // a fresh step from rest
}

TEST (CircuitValidity, ProcessingAllocatesNothing)
{
    NonlinearCircuit filter, mixed;
    filter.prepare (48000.0, ondrel::buildTopology (ondrel::characterComponents (0)));
    mixed.prepare (48000.0, everyKind());
    ASSERT_TRUE (filter.isValid());
    ASSERT_TRUE (mixed.isValid());
    ondrel::ReferenceNoise noise;
    const double nan = std::numeric_limits<double>::quiet_NaN();

    nq::test::AllocationCounter counter;
    for (int i = 0; i < 2000; ++i)
    {
        ondrel::setNetlistControls (filter, 200.0 + 10.0 * i, 0.001 * i);
        mixed.setExternalBias (0, 1.0e-6 * i);
        const double x = noise.next();
        filter.processSample ({ &x, 1 });
        mixed.processSample ({ &x, 1 });
    }
    filter.processSample ({ &nan, 1 });
    mixed.processSample ({ &nan, 1 });
    EXPECT_EQ (counter.count(), 0u);
}

// The Newton steps' linear solver at every size, the small unrolled ones and the general one: it
// pivots past a zero diagonal, solves to rounding (the small ones' AVX2 form as their baseline form
// does), and refuses singular and non-finite matrices.
namespace
{
using nq::dsp::circuit::DenseLu;

/** A matrix with a zero diagonal entry up front (so the first column must pivot), strong enough
    elsewhere to be well conditioned. */
std::vector<double> pivotingMatrix (std::size_t n)
{
    std::vector<double> m (n * n);
    for (std::size_t r = 0; r < n; ++r)
        for (std::size_t c = 0; c < n; ++c)
            m[r * n + c] = r == c ? 4.0 + static_cast<double> (r) : 1.0 / (1.0 + static_cast<double> (r + 2 * c));
    m[0] = 0.0;
    return m;
}
} // namespace

TEST (CircuitDenseLu, SolvesPivotsAndRefusesSingularOrNonFiniteMatricesAtEverySize)
{
    for (const std::size_t n : { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 17, 24 })
    {
        DenseLu lu;
        lu.setSize (n, true);
        auto m = pivotingMatrix (n);
        if (n == 1)
            m[0] = 0.5; // a 1 x 1 matrix cannot pivot
        ASSERT_TRUE (lu.factor (m)) << n;
        std::vector<double> x (n);
        for (std::size_t i = 0; i < n; ++i)
            x[i] = 1.0 - 0.3 * static_cast<double> (i);
        std::vector<double> b (n, 0.0);
        for (std::size_t r = 0; r < n; ++r)
            for (std::size_t c = 0; c < n; ++c)
                b[r] += m[r * n + c] * x[c];
        // The small sizes' AVX2 form gives its baseline form's answer to the bit.
        DenseLu baseline;
        baseline.setSize (n, true);
        baseline.setWide (false);
        ASSERT_TRUE (baseline.factor (m)) << n;
        auto baselineAnswer = b;
        baseline.solve (baselineAnswer);
        // The sparse form (entry by entry over the nonzeros) gives the dense one's answer.
        DenseLu sparse;
        sparse.setSize (n, false);
        ASSERT_TRUE (sparse.factor (m)) << n;
        auto sparseAnswer = b;
        sparse.solve (sparseAnswer);
        lu.solve (b);
        for (std::size_t i = 0; i < n; ++i)
        {
            EXPECT_NEAR (b[i], x[i], 1.0e-13) << "size " << n << ", unknown " << i;
            EXPECT_EQ (std::bit_cast<std::uint64_t> (b[i]), std::bit_cast<std::uint64_t> (baselineAnswer[i]))
                << "size " << n << ", unknown " << i;
            EXPECT_NEAR (b[i], sparseAnswer[i], 1.0e-12) << "size " << n << ", unknown " << i;
        }

        auto singular = m;
        if (n == 1)
            singular[0] = 0.0;
        else
            for (std::size_t c = 0; c < n; ++c)
                singular[(n - 1) * n + c] = singular[(n - 2) * n + c]; // two equal rows
        EXPECT_FALSE (lu.factor (singular)) << n;

        auto broken = m;
        broken[n * n - 1] = std::numeric_limits<double>::quiet_NaN();
        EXPECT_FALSE (lu.factor (broken)) << n;
        broken[n * n - 1] = std::numeric_limits<double>::infinity();
        EXPECT_FALSE (lu.factor (broken)) << n;
    }
}

// The explicit inverse that a port system solves through (every size with a kernel of its own, and the
// general form past them): the factors' answer to rounding, past a zero diagonal, refusing what the
// factors refuse.
TEST (CircuitDenseInverse, SolvesAsTheFactorsDoAndRefusesWhatTheyRefuse)
{
    using nq::dsp::circuit::DenseInverse;
    for (const std::size_t n : { 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 16, 17 })
    {
        const auto m = pivotingMatrix (n);
        DenseInverse inverse;
        inverse.setSize (n);
        ASSERT_TRUE (inverse.invert (m)) << n;
        DenseLu lu;
        lu.setSize (n, true);
        ASSERT_TRUE (lu.factor (m)) << n;
        for (int trial = 0; trial < 2; ++trial) // the same inverse serves solve after solve
        {
            std::vector<double> b (n);
            for (std::size_t i = 0; i < n; ++i)
                b[i] = trial == 0 ? 1.0 - 0.3 * static_cast<double> (i) : static_cast<double> (i % 3);
            auto factored = b, sized = b;
            lu.solve (factored);
            inverse.solve (b);
            for (std::size_t i = 0; i < n; ++i)
                EXPECT_NEAR (b[i], factored[i], 1.0e-13) << "size " << n << ", unknown " << i;
            // The product sized when compiling, as the port solver's sized samples call it: to the bit.
            const bool hasSize = nq::dsp::circuit::portkernels::forSize<2> (n, [&]<std::size_t size>() noexcept
                                                                            { inverse.solveSized<size> (sized); });
            EXPECT_TRUE (!hasSize || std::memcmp (sized.data(), b.data(), n * sizeof (double)) == 0) << "size " << n;
        }

        auto singular = m;
        for (std::size_t c = 0; c < n; ++c)
            singular[(n - 1) * n + c] = singular[(n - 2) * n + c];
        EXPECT_FALSE (inverse.invert (singular)) << n;
        for (const std::size_t at : { std::size_t { 0 }, n * n - 1 })
            for (const double bad :
                 { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
            {
                auto broken = m;
                broken[at] = bad;
                EXPECT_FALSE (inverse.invert (broken)) << n << " at " << at;
            }
        // Refused matrices leave no trace: the next good one inverts as before.
        ASSERT_TRUE (inverse.invert (m)) << n;
        std::vector<double> ones (n, 1.0), expected (n, 1.0);
        lu.solve (expected);
        inverse.solve (ones);
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_NEAR (ones[i], expected[i], 1.0e-13) << n;
        // A matrix near the last one is first tried in the rows' order its pivots took, and one whose
        // pivots fall elsewhere (its rows reversed) must still pivot afresh.
        for (const bool reversed : { false, true })
        {
            auto next = m;
            for (std::size_t r = 0; r < n; ++r)
                for (std::size_t c = 0; c < n; ++c)
                    next[r * n + c] =
                        m[(reversed ? n - 1 - r : r) * n + c] * (1.0 + 0.01 * static_cast<double> ((r + 2 * c) % 5));
            ASSERT_TRUE (inverse.invert (next)) << n;
            ASSERT_TRUE (lu.factor (next)) << n;
            std::vector<double> b (n), factored (n);
            for (std::size_t i = 0; i < n; ++i)
                b[i] = factored[i] = 0.5 + 0.25 * static_cast<double> (i % 4);
            lu.solve (factored);
            inverse.solve (b);
            for (std::size_t i = 0; i < n; ++i)
                EXPECT_NEAR (b[i], factored[i], 1.0e-13)
                    << "size " << n << (reversed ? ", reversed" : "") << ", unknown " << i;
        }
    }
}

// Two unknowns take an elimination written out: over a run of matrices that keep their pivots' order,
// turn it over, come near singular or hold a value not finite, each inverse and each solve through
// it is the sized kernels' to the bit, and what they refuse is refused.
TEST (CircuitDenseInverse, TwoUnknownsInvertAsTheSizedKernelsToTheBit)
{
    namespace kernels = nq::dsp::circuit::inversekernels;
    nq::dsp::circuit::DenseInverse inverse;
    inverse.setSize (2);
    double columns[8] {};
    std::uint32_t rowOrder[2] { 0, 1 };
    std::mt19937 random (7);
    std::uniform_real_distribution<double> value (-2.0, 2.0);
    const double nan = std::numeric_limits<double>::quiet_NaN(), huge = std::numeric_limits<double>::max();
    int refused = 0, swaps = 0;
    for (int trial = 0; trial < 4000; ++trial)
    {
        double m[4] = { value (random), value (random), value (random), value (random) };
        switch (trial % 9)
        {
            case 1: m[0] *= 0.3; break; // a first pivot near half its column's other entry
            case 2: m[3] = m[1] * m[2] / m[0] * (1.0 + 1.0e-15 * value (random)); break; // near singular
            case 3: m[trial % 4] = trial % 2 == 0 ? nan : huge * 4.0; break;
            case 4: m[0] = 0.0; break;
            case 5: m[0] = m[2] = 0.0; break; // a whole column of zeros
            case 6: m[0] = 1.0e-300, m[1] = huge, m[3] = 1.0e-300; break; // a result out of range
            default: break;
        }
        const bool expected =
            kernels::invertInOrder<2> (m, columns, nq::dsp::circuit::DenseInverse::singularPivot, rowOrder) ||
            kernels::invert<2> (m, columns, nq::dsp::circuit::DenseInverse::singularPivot, rowOrder);
        ASSERT_EQ (inverse.invert (m), expected) << trial;
        refused += expected ? 0 : 1;
        swaps += rowOrder[0] != 0 ? 1 : 0;
        // Refused or not, the inverse held is the kernels' last one.
        for (const double scale : { 1.0, -3.5e-3 })
        {
            double b[2] = { scale * value (random), scale * value (random) }, sized[2] = { b[0], b[1] };
            inverse.solve (b);
            kernels::multiply<2> (columns, sized);
            for (int i = 0; i < 2; ++i)
                ASSERT_EQ (std::bit_cast<std::uint64_t> (b[i]), std::bit_cast<std::uint64_t> (sized[i]))
                    << trial << " unknown " << i;
        }
    }
    EXPECT_GT (refused, 400); // the refusals were met
    EXPECT_GT (swaps, 400); // and rows taken the other way round
}

// The port solver's sized kernels, their unknowns side by side in vector lanes over a padded gain,
// against the general loops' sums bit for bit at every size they serve.
namespace
{
namespace portkernels = nq::dsp::circuit::portkernels;

struct PortKernelTerm
{
    std::uint32_t slope, unknown, active;
    double sign;
};

/** A port system of n unknowns and n + 2 active ports with every value drawn at random, some slopes
    exactly 0 (which add nothing), and the gain both as the general loops read it and padded. */
struct PortKernelSystem
{
    std::size_t n = 0, stride = 0, actives = 0;
    std::vector<double> v, open, gain, padded, current, weight, slope;
    std::vector<std::size_t> active;
    std::vector<PortKernelTerm> terms;

    PortKernelSystem (std::size_t unknowns, std::mt19937& random) : n (unknowns)
    {
        std::uniform_real_distribution<double> value (-2.0, 2.0);
        stride = (n + portkernels::laneWidth - 1) / portkernels::laneWidth * portkernels::laneWidth;
        actives = n + 2;
        const std::size_t ports = actives + 1; // one port whose current enters nothing
        for (std::size_t r = 0; r < n; ++r)
        {
            v.push_back (value (random));
            open.push_back (value (random));
            weight.push_back (1.0 + static_cast<double> (r % 2));
        }
        padded.assign (actives * stride, 0.0);
        for (std::size_t a = 0; a < actives; ++a)
            for (std::size_t r = 0; r < n; ++r)
            {
                gain.push_back (value (random) * 1.0e3);
                padded[a * stride + r] = gain.back();
            }
        for (std::size_t j = 0; j < ports; ++j)
            current.push_back (value (random) * 1.0e-3);
        for (std::size_t a = 0; a < actives; ++a)
            active.push_back ((a * 5 + 1) % ports);
        for (std::size_t t = 0; t < 3 * n; ++t)
        {
            slope.push_back (t % 7 == 3 ? 0.0 : value (random) * 1.0e-2);
            terms.push_back ({ static_cast<std::uint32_t> (t), static_cast<std::uint32_t> ((t * 3) % n),
                               static_cast<std::uint32_t> ((t * 2 + 1) % actives), t % 2 == 0 ? 1.0 : -1.0 });
        }
    }
};

/** The general loops' Jacobian (identity plus each term's slope times its gain column). */
std::vector<double> portJacobianByLoops (const PortKernelSystem& s)
{
    std::vector<double> out (s.n * s.n, 0.0);
    for (std::size_t r = 0; r < s.n; ++r)
        out[r * s.n + r] = 1.0;
    for (const auto& t : s.terms)
    {
        const double slope = s.slope[t.slope];
        if (slope == 0.0)
            continue;
        const double f = t.sign * slope;
        for (std::size_t r = 0; r < s.n; ++r)
            out[r * s.n + t.unknown] += s.gain[t.active * s.n + r] * f;
    }
    return out;
}
} // namespace

TEST (PortKernels, LanesGiveTheGeneralLoopsResidualMeritAndJacobianToTheBitAtEverySize)
{
    std::mt19937 random (69);
    for (std::size_t size = 1; size <= 16; ++size)
    {
        SCOPED_TRACE ("unknowns " + std::to_string (size));
        const PortKernelSystem s (size, random);
        std::vector<double> byLoops (s.n), byLanes (s.n, -1.0);
        portkernels::residualPlain (s.v.data(), s.open.data(), s.gain.data(), s.current.data(), s.active.data(),
                                    s.actives, byLoops.data(), s.n);
        double merit = 0.0;
        for (std::size_t r = 0; r < s.n; ++r)
            merit += s.weight[r] * byLoops[r] * byLoops[r];
        std::vector<double> jacobian (s.n * s.n, -1.0);
        double laneMerit = 0.0;
        const auto sized = [&]<std::size_t n>() noexcept
        {
            laneMerit = portkernels::residualLanes<n> (s.v.data(), s.open.data(), s.padded.data(), s.current.data(),
                                                       s.active.data(), s.actives, s.weight.data(), byLanes.data());
            portkernels::jacobianLanes<n> (s.terms.data(), s.terms.size(), s.slope.data(), s.padded.data(),
                                           jacobian.data());
        };
        ASSERT_TRUE (portkernels::forSize (s.n, sized));
        EXPECT_EQ (0, std::memcmp (byLoops.data(), byLanes.data(), s.n * sizeof (double)));
        EXPECT_EQ (merit, laneMerit);
        const auto expected = portJacobianByLoops (s);
        EXPECT_EQ (0, std::memcmp (expected.data(), jacobian.data(), expected.size() * sizeof (double)));
    }
}

TEST (PortKernels, JunctionShareAndStepStopAreTheGeneralLoopsToTheBitAtEverySize)
{
    // Each unknown a junction limited one way, the other or both, or not at all; its step long or
    // short against the limit, its end past the knee or not, and now and then not finite. The least
    // share sits in any lane, or nowhere (1); the step's stop holds for all, or fails in any lane.
    std::mt19937 random (71);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    int limitedSizes = 0, stopsKept = 0;
    for (int round = 0; round < 40; ++round)
        for (std::size_t n = 1; n <= 16; ++n)
        {
            SCOPED_TRACE ("unknowns " + std::to_string (n) + ", round " + std::to_string (round));
            const std::size_t stride =
                (n + portkernels::laneWidth - 1) / portkernels::laneWidth * portkernels::laneWidth;
            std::vector<double> step (n), voltage (n), limits (4 * stride, 0.0);
            for (std::size_t r = 0; r < n; ++r)
            {
                const int kind = static_cast<int> (unit (random) * 4.0);
                if (kind == 1 || kind == 3)
                {
                    limits[r] = 0.1 + 0.2 * unit (random);
                    limits[stride + r] = 0.3 + 0.4 * unit (random);
                }
                if (kind == 2 || kind == 3)
                {
                    limits[2 * stride + r] = 0.1 + 0.2 * unit (random);
                    limits[3 * stride + r] = 0.3 + 0.4 * unit (random);
                }
                step[r] = (unit (random) - 0.5) * 4.0;
                voltage[r] = (unit (random) - 0.5) * 2.0;
                const double odd = unit (random);
                if (odd < 0.02)
                    step[r] = std::numeric_limits<double>::infinity() * (odd < 0.01 ? 1.0 : -1.0);
                else if (odd < 0.03)
                    step[r] = std::numeric_limits<double>::quiet_NaN();
            }
            double expected = 1.0;
            for (std::size_t r = 0; r < n; ++r)
            {
                const double stepUp = limits[r], kneeUp = limits[stride + r], stepDown = limits[2 * stride + r],
                             kneeDown = limits[3 * stride + r];
                if (stepUp > 0.0 && step[r] > stepUp && voltage[r] + step[r] > kneeUp)
                    expected = std::min (expected, stepUp / step[r]);
                if (stepDown > 0.0 && -step[r] > stepDown && -(voltage[r] + step[r]) > kneeDown)
                    expected = std::min (expected, stepDown / -step[r]);
            }
            limitedSizes += expected < 1.0 ? 1 : 0;
            // A stop some steps keep and some do not.
            const double scale = 0.5 + 6.0 * unit (random), absolute = 0.05, relative = 0.5;
            bool finite = true, within = true;
            for (std::size_t r = 0; r < n; ++r)
            {
                finite = finite && std::isfinite (step[r]);
                within = within && std::abs (step[r]) <= scale * (absolute + relative * std::abs (voltage[r]));
            }
            stopsKept += within ? 1 : 0;
            double share = -1.0;
            portkernels::StepAgainstStop against { !finite, !within };
            const auto sized = [&]<std::size_t size>() noexcept
            {
                share = portkernels::junctionShare<size> (step.data(), voltage.data(), limits.data());
                against = portkernels::stepAgainstStop<size> (step.data(), voltage.data(), scale, absolute, relative);
            };
            ASSERT_TRUE (portkernels::forSize (n, sized));
            EXPECT_EQ (std::bit_cast<std::uint64_t> (expected), std::bit_cast<std::uint64_t> (share));
            EXPECT_EQ (finite, against.finite);
            EXPECT_EQ (within, against.within);
        }
    // Most systems limit a step, and some keep the stop: both answers are compared where they matter.
    EXPECT_GT (limitedSizes, 200);
    EXPECT_GT (stopsKept, 20);
}
