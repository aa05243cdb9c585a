// The one-pass sample of a circuit of two or three transistors alone (a fuzz, a drive of transistors):
// its unknowns stay in registers, in vectors of four, from the form's rows through the tangent start,
// the evaluation, the residual and the held step to the currents into the rows, as a lone
// transistor's do. The general sized sample's trips through the solver's vectors (and the vectoriser's
// own, for arrays of them held here) put stores read straight back on each sample's chain, values
// written one by one and read as one vector among them, which the processor cannot forward. The
// solver's vectors are still written, off the chain, so that what a sample leaves is the general
// sample's; every operation is its own, in its order, to the bit.
#include "nq/dsp/circuit/PortFormSample.h"

#include "nq/dsp/circuit/PortFormSampleParts.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace nq::dsp::circuit
{
namespace
{
using Lanes = junctionlaw::Quad;
using Bits = std::int64_t __attribute__ ((vector_size (32)));
constexpr std::size_t width = 4;

/** n unknowns in vectors of four: the first holds 0 to 3, the second (of six) 4 and 5 and padding,
    which may hold anything. */
template <std::size_t n>
struct Unknowns
{
    static constexpr std::size_t vectors = (n + width - 1) / width;
    Lanes lane[vectors];

    double operator[] (std::size_t r) const noexcept { return lane[r / width][r % width]; }

    static Unknowns load (const double* p) noexcept
    {
        Unknowns x;
        std::memcpy (&x.lane[0], p, sizeof (Lanes));
        if constexpr (n > width)
        {
            // Four from the third moved down: a pair loaded into a vector went through the stack, a
            // half stored and read back whole.
            Lanes upper;
            std::memcpy (&upper, p + 2, sizeof (Lanes));
            x.lane[1] = __builtin_shuffle (upper, Bits { 2, 3, 2, 3 });
        }
        return x;
    }

    void store (double* p) const noexcept
    {
        std::memcpy (p, &lane[0], sizeof (Lanes));
        if constexpr (n > width)
            std::memcpy (p + width, &lane[1], 2 * sizeof (double));
    }

    /** Whether a mask holds in every unknown's lane (the padding not asked). */
    template <typename Mask>
    static bool all (const Mask (&m)[vectors]) noexcept
    {
        bool every = m[0][0] != 0 && m[0][1] != 0 && m[0][2] != 0 && m[0][3] != 0;
        if constexpr (n > width)
            every = every && m[1][0] != 0 && m[1][1] != 0;
        return every;
    }
};

/** sum plus each of the n columns (`stride` apart) times its x, column after column, from and into
    registers. */
template <std::size_t n>
[[gnu::always_inline]] inline Unknowns<n> addColumns (Unknowns<n> sum, const double* __restrict columns,
                                                      std::size_t stride, const Unknowns<n>& x) noexcept
{
#pragma GCC unroll 8
    for (std::size_t c = 0; c < n; ++c)
    {
        const double xc = x[c];
#pragma GCC unroll 2
        for (std::size_t q = 0; q < Unknowns<n>::vectors; ++q)
        {
            Lanes col;
            std::memcpy (&col, columns + c * stride + q * width, sizeof (Lanes));
            sum.lane[q] += col * xc;
        }
    }
    return sum;
}

/** The held inverse (`columns` as DenseInverse keeps them) times b, as inversekernels::multiply sums
    it, from and into registers. */
template <std::size_t n>
[[gnu::always_inline]] inline Unknowns<n> multiply (const double* __restrict columns, const Unknowns<n>& b) noexcept
{
    Unknowns<n> zero;
    for (std::size_t q = 0; q < Unknowns<n>::vectors; ++q)
        zero.lane[q] = Lanes {};
    return addColumns<n> (zero, columns, Unknowns<n>::vectors * width, b);
}
} // namespace

template <std::size_t n, std::size_t padded>
__attribute__ ((target ("avx2"))) PortFormSample::End
PortFormSample::transistorsAvx2 (ReducedForm& f, PortSolver& s, const CircuitStamps& stamps,
                                 std::span<const double> inputs, std::int64_t& iterations, double& merit,
                                 double& output) noexcept
{
    using Sized = PortSolver::Sized;
    using U = Unknowns<n>;
    using Mask = decltype (Lanes {} < Lanes {});
    constexpr std::size_t vectors = U::vectors, column = vectors * width;
    // As PortSolver::solve picks its held sample (the last sample converged: the caller's to know);
    // it is taken only with the held first step, so the held Jacobian is kept as its inverse.
    if (!(s.heldSample != nullptr && s.tangentHeld && s.factored && s.slopeHistory < 2)) [[unlikely]]
        return End::notTaken;

    Rows<padded> rows;
    rows.begin (f, stamps, inputs);
    U open;
    open.lane[0] = rows.sum[0];
    if constexpr (n > width)
    {
        if constexpr (Rows<padded>::full > 1)
            open.lane[1] = rows.sum[1];
        else
            open.lane[1] = Lanes { rows[4], rows[5], 0.0, 0.0 };
    }
    open.store (s.open.data());

    // The tangent start, unbent.
    const double* columns = s.inverse.sizedColumns();
    const U last = U::load (s.last.data()), lastOpen = U::load (s.lastOpen.data());
    U tangent;
    for (std::size_t q = 0; q < vectors; ++q)
        tangent.lane[q] = open.lane[q] - lastOpen.lane[q];
    tangent = multiply<n> (columns, tangent);
    Mask finite[vectors];
    for (std::size_t q = 0; q < vectors; ++q)
        finite[q] = (tangent.lane[q] < 0.0 ? -tangent.lane[q] : tangent.lane[q]) <= std::numeric_limits<double>::max();
    const bool usable = U::all (finite);
    double tangentAt[vectors * width];
    for (std::size_t q = 0; q < vectors; ++q)
        std::memcpy (tangentAt + q * width, &tangent.lane[q], sizeof (Lanes));
    const double lambda = usable ? Sized::limitedShare<n> (s, tangentAt, s.last.data()) : 0.0;
    // A whole share leaves the step as it is (times 1 is exact): the product is not waited for.
    U v;
    if (lambda == 1.0) [[likely]]
        for (std::size_t q = 0; q < vectors; ++q)
            v.lane[q] = last.lane[q] + tangent.lane[q];
    else
    {
        const U beforeLast = U::load (s.beforeLast.data());
        for (std::size_t q = 0; q < vectors; ++q)
            v.lane[q] = usable ? last.lane[q] + lambda * tangent.lane[q] : 2.0 * last.lane[q] - beforeLast.lane[q];
    }

    // The evaluation there, as the devices' pass works the transistors out.
    U current;
    junctionlaw::transistorLanes<n / 2> (stamps.deviceList().data(), v.lane, current.lane, s.slope.data());
    ++s.evaluations;

    // The residual and its merit, as residualLanes sums them.
    const double* gain = s.gainLanes.data();
    U residual;
    for (std::size_t q = 0; q < vectors; ++q)
        residual.lane[q] = v.lane[q] - open.lane[q];
    residual = addColumns<n> (residual, gain, column, current);
    const double* weight = s.weights.data();
    double total = 0.0;
#pragma GCC unroll 8
    for (std::size_t r = 0; r < n; ++r)
        total += weight[r] * residual[r] * residual[r];
    merit = std::isfinite (total) ? total : std::numeric_limits<double>::infinity();
    s.currentsAtVoltage = true;
    residual.store (s.residual.data());
    v.store (s.portVoltage.data());

    // The held step, where it is tried and short enough to end the sample.
    U step = tangent;
    bool ended = false;
    if (s.triesTheHeldStep())
    {
        const double stopScale = Sized::startStopScale (s);
        for (std::size_t q = 0; q < vectors; ++q)
            step.lane[q] = -residual.lane[q];
        step = multiply<n> (columns, step);
        Mask within[vectors];
        for (std::size_t q = 0; q < vectors; ++q)
        {
            const Lanes size = v.lane[q] < 0.0 ? -v.lane[q] : v.lane[q],
                        length = step.lane[q] < 0.0 ? -step.lane[q] : step.lane[q];
            // Not past the stop, as tooLong asks it (a step not a number is not past it).
            within[q] = !(length > stopScale * (dsp::circuit::confirmAbsoluteTolerance +
                                                dsp::circuit::confirmRelativeTolerance * size));
        }
        ended = U::all (within);
        s.heldMisses = ended ? 0 : std::min (s.heldMisses + 1, PortSolver::heldMissLimit);
    }
    step.store (s.step.data());
    if (ended) [[likely]]
    {
        // Along so short a step the currents follow their slopes (Transistors::follow's sums).
        for (std::size_t q = 0; q < vectors; ++q)
            v.lane[q] += step.lane[q];
        const double* slope = s.slope.data();
        const PortSolver::FollowedDevice* devices = s.followTwo.data();
#pragma GCC unroll 4
        for (std::size_t d = 0; d < n / 2; ++d)
        {
            const double* row = slope + devices[d].slopeOffset;
            const double a = step[2 * d], b = step[2 * d + 1];
            const std::size_t q = d / 2, lane = 2 * (d % 2);
            current.lane[q][lane] += (0.0 + row[0] * a) + row[1] * b;
            current.lane[q][lane + 1] += (0.0 + row[2] * a) + row[3] * b;
        }
        v.store (s.voltage.data());
        current.store (s.current.data());
    }
    else
    {
        v.store (s.voltage.data());
        current.store (s.current.data());
        const auto end = PortSolver::SizedSample::freshStep<n, Transistors<n>> (s);
        if (end == PortSolver::HeldSampleEnd::longStep)
            return End::longStep;
        if (end == PortSolver::HeldSampleEnd::failed)
        {
            ++iterations;
            return End::refused;
        }
    }
    ++iterations;

    if (!rows.template complete<n> (f, s.current.data()))
        return End::refused;
    output = rows.template advance<n> (f, s);
    return End::done;
}

#define NQ_TRANSISTORS(n, padded)                                                                         \
    template PortFormSample::End PortFormSample::transistorsAvx2<n, padded> (                             \
        ReducedForm&, PortSolver&, const CircuitStamps&, std::span<const double>, std::int64_t&, double&, \
        double&) noexcept;
NQ_TRANSISTORS (4, 4)
NQ_TRANSISTORS (4, 6)
NQ_TRANSISTORS (4, 8)
NQ_TRANSISTORS (4, 10)
NQ_TRANSISTORS (4, 12)
NQ_TRANSISTORS (4, 14)
NQ_TRANSISTORS (4, 16)
NQ_TRANSISTORS (6, 6)
NQ_TRANSISTORS (6, 8)
NQ_TRANSISTORS (6, 10)
NQ_TRANSISTORS (6, 12)
NQ_TRANSISTORS (6, 14)
NQ_TRANSISTORS (6, 16)
#undef NQ_TRANSISTORS
} // namespace nq::dsp::circuit
