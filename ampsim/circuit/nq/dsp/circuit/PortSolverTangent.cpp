// What one sample of the port solver hands the next: the solutions and slopes it keeps, and the
// first guess it starts from (Newton's first step from the last solution along the change of the
// open voltages, bent by the device currents' curvature); and the currents a sample's last, short
// step moves along those slopes.
#include "nq/dsp/circuit/PortSolver.h"

#include "nq/dsp/circuit/PortKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace nq::dsp::circuit
{
namespace
{
// The tangent's bend (see bendAlongTheTangent) is told by the last move only where that move is
// well above Newton's stop, and is scaled to a step at most this many times that move.
constexpr double bendShortestMove = 3.0e-5; // volts
constexpr double bendLongestRatio = 10.0;

/** The step over the move, within the ratio either way. The clamp is the processor's min and max
    where it has them: the compiler writes the plain form with branches, which the hiss in the moves
    sends either way. Both forms give the same value (NaN becomes the ratio's bound). */
double bendScale (double step, double move) noexcept
{
    const double ratio = step / move;
#if defined(__SSE2__)
    const __m128d below = _mm_min_sd (_mm_set_sd (ratio), _mm_set_sd (bendLongestRatio));
    return _mm_cvtsd_f64 (_mm_max_sd (below, _mm_set_sd (-bendLongestRatio)));
#else
    const double below = ratio < bendLongestRatio ? ratio : bendLongestRatio;
    return below > -bendLongestRatio ? below : -bendLongestRatio;
#endif
}
double valueAt (std::span<const double> x, CircuitStamps::Index index) noexcept
{
    return index < 0 ? 0.0 : x[static_cast<std::size_t> (index)];
}
} // namespace

void PortSolver::startAlongTheTangent() noexcept
{
    // The last sample's solution solves its own open voltages, so with these it leaves their
    // change as the residual; the Jacobian factored last is that of the equations there (nearly),
    // so one solve gives Newton's first step without an evaluation. The change of the open
    // voltages carries the input's and the states' moves at once, where a line through the last
    // two solutions carries only their past. The junction limits hold for it as for any step.
    for (std::size_t r = 0; r < count; ++r)
    {
        voltage[r] = last[r];
        step[r] = open[r] - lastOpen[r];
    }
    solveHeld (step);
    // With loose stops the tangent goes unbent: the step through the held Jacobian that ends most
    // samples takes out the currents' curvature too, at less cost than the bend's loops and solve.
    if (slopeHistory == 2)
        bendAlongTheTangent();
    const bool usable = std::all_of (step.begin(), step.end(), [] (double x) { return std::isfinite (x); });
    const double lambda = usable ? limitedShare() : 0.0;
    for (std::size_t r = 0; r < count; ++r)
        voltage[r] = usable ? last[r] + lambda * step[r] : 2.0 * last[r] - beforeLast[r];
}

void PortSolver::bendAlongTheTangent() noexcept
{
    // The last move tells the bend only along itself: the step is measured along it, and a move
    // too short to tell the slopes' change from the solve's own error tells nothing (it divides by
    // infinity: no branch, which the hiss would send either way).
    constexpr double untold = std::numeric_limits<double>::infinity();
    double size = 0.0; // of the bend, summed
    const double* __restrict x = step.data();
    const double* __restrict portNow = lastPort.data();
    const double* __restrict portBefore = beforeLastPort.data();
    const double* __restrict slopeNow = lastSlope.data();
    const double* __restrict slopeBefore = beforeLastSlope.data();
    double* __restrict out = bend.data();
    {
        const std::size_t lone = loneUnknown.size();
        const std::uint32_t* __restrict portAt = lonePort.data();
        const std::uint32_t* __restrict unknownAt = loneUnknown.data();
        const std::uint32_t* __restrict slopeAt = loneSlope.data();
        const std::uint32_t* __restrict activeAt = loneActive.data();
        const double* __restrict sign = loneSign.data();
        for (std::size_t n = 0; n < lone; ++n)
        {
            const double d = sign[n] * x[unknownAt[n]];
            const double m = portNow[portAt[n]] - portBefore[portAt[n]];
            const double scale = bendScale (d, std::abs (m) > bendShortestMove ? m : untold);
            const double b = 0.5 * scale * (slopeNow[slopeAt[n]] - slopeBefore[slopeAt[n]]) * d;
            out[activeAt[n]] = b;
            size += std::abs (b);
        }
    }
    {
        const std::size_t pairs = pairGroups.size();
        const PairGroup* __restrict group = pairGroups.data();
        for (std::size_t p = 0; p < pairs; ++p)
        {
            const auto& g = group[p];
            const double d0 = g.sign[0] * x[g.unknown[0]], d1 = g.sign[1] * x[g.unknown[1]];
            const double m0 = portNow[g.first] - portBefore[g.first],
                         m1 = portNow[g.first + 1] - portBefore[g.first + 1];
            const double along = (0.0 + m0 * d0) + m1 * d1;
            const double moved = (0.0 + m0 * m0) + m1 * m1;
            const double scale = bendScale (along, moved > bendShortestMove * bendShortestMove ? moved : untold);
            const double* now = slopeNow + g.slopeOffset;
            const double* before = slopeBefore + g.slopeOffset;
            const double c0 = (0.0 + (now[0] - before[0]) * d0) + (now[1] - before[1]) * d1;
            const double c1 = (0.0 + (now[2] - before[2]) * d0) + (now[3] - before[3]) * d1;
            const double b0 = 0.5 * scale * c0, b1 = 0.5 * scale * c1;
            out[g.active[0]] = b0;
            out[g.active[1]] = b1;
            size += std::abs (b0) + std::abs (b1);
        }
    }
    for (const auto& g : sharedGroups)
    {
        double along = 0.0, moved = 0.0;
        for (std::size_t c = 0; c < g.size; ++c)
        {
            const std::size_t j = g.first + c;
            portStep[j] = signOf[j] * x[unknownOf[j]];
            const double m = portNow[j] - portBefore[j];
            along += m * portStep[j];
            moved += m * m;
        }
        const double scale = bendScale (along, moved > bendShortestMove * bendShortestMove ? moved : untold);
        for (std::size_t k = 0; k < g.size; ++k)
        {
            const double* now = slopeNow + g.slopeOffset + k * g.size;
            const double* before = slopeBefore + g.slopeOffset + k * g.size;
            double change = 0.0;
            for (std::size_t c = 0; c < g.size; ++c)
                change += (now[c] - before[c]) * portStep[g.first + c];
            const double b = 0.5 * scale * change;
            out[spareOrActive[g.first + k]] = b;
            size += std::abs (b);
        }
    }
    if (size == 0.0)
        return;
    // The bent currents leave that much residual where the tangent lands; one more solve through
    // the same Jacobian takes it out.
    const auto sized = [this]<std::size_t n>() noexcept
    { portkernels::bendResidual<n> (gain.data(), bend.data(), active.size(), trial.data()); };
    if (!portkernels::forSize (count, sized))
    {
        // Summed row by row in a register: a store per term would chain every port's term through memory.
        for (std::size_t r = 0; r < count; ++r)
        {
            double sum = 0.0;
            for (std::size_t a = 0; a < active.size(); ++a)
                sum += gain[a * count + r] * bend[a];
            trial[r] = -sum;
        }
    }
    solveHeld (trial);
    for (std::size_t r = 0; r < count; ++r)
        step[r] += trial[r];
}

void PortSolver::keepForTheBend() noexcept
{
    beforeLastPort.swap (lastPort);
    for (std::size_t j = 0; j < ports; ++j)
        lastPort[j] = signOf[j] * last[unknownOf[j]];
    beforeLastSlope.swap (lastSlope);
    std::copy (slope.begin(), slope.end(), lastSlope.begin());
    slopeHistory = std::min (slopeHistory + 1, 2);
}

std::span<const double> PortSolver::lastVoltages() const noexcept
{
    for (std::size_t j = 0; j < ports; ++j)
        lastPort[j] = signOf[j] * last[unknownOf[j]];
    return lastPort;
}

void PortSolver::restart (std::span<const double> x) noexcept
{
    factored = tangentHeld = false;
    slopeHistory = 0;
    for (std::size_t r = 0; r < count; ++r)
        last[r] = beforeLast[r] = valueAt (x, unknown[r].plus) - valueAt (x, unknown[r].minus);
    for (std::size_t j = 0; j < ports; ++j)
        lastPort[j] = signOf[j] * last[unknownOf[j]];
}

void PortSolver::restartFromPorts (std::span<const double> newest, std::span<const double> before) noexcept
{
    factored = tangentHeld = false;
    slopeHistory = 0;
    for (std::size_t r = 0; r < count; ++r)
    {
        const auto p = unknown[r].port;
        last[r] = signOf[p] * newest[p];
        beforeLast[r] = signOf[p] * before[p];
    }
    for (std::size_t j = 0; j < ports; ++j)
        lastPort[j] = signOf[j] * last[unknownOf[j]];
}

void PortSolver::followSlopes() noexcept
{
    // Run by run as prepare laid them out (devices of one port, of two, of more), each sum in the
    // order of the general loop; each port's step read from its unknown as it goes.
    const double* __restrict x = step.data();
    const double* __restrict s = slope.data();
    double* __restrict i = current.data();
    for (const auto& f : followOne)
        i[f.port] += 0.0 + s[f.slopeOffset] * (f.sign[0] * x[f.unknown[0]]);
    // A device of two ports in two lanes: both rows' products at once, each row's pair then summed. The
    // second product takes a +0 too, which moves nothing: the first's sum with +0 is never -0.
    using Pair = double __attribute__ ((vector_size (16)));
    for (const auto& f : followTwo)
    {
        const double* row = s + f.slopeOffset;
        const Pair ab { f.sign[0] * x[f.unknown[0]], f.sign[1] * x[f.unknown[1]] };
        Pair upper, lower, was;
        std::memcpy (&upper, row, sizeof (Pair));
        std::memcpy (&lower, row + 2, sizeof (Pair));
        std::memcpy (&was, i + f.port, sizeof (Pair));
        const Pair p = 0.0 + upper * ab, q = 0.0 + lower * ab;
        const Pair now = was + (__builtin_shufflevector (p, q, 0, 2) + __builtin_shufflevector (p, q, 1, 3));
        std::memcpy (i + f.port, &now, sizeof (Pair));
    }
    if (sharedGroups.empty())
        return;
    double* __restrict dv = portVoltage.data();
    for (const auto& g : sharedGroups)
    {
        for (std::size_t k = g.first; k < g.first + g.size; ++k)
            dv[k] = signOf[k] * x[unknownOf[k]];
        for (std::size_t k = g.first; k < g.first + g.size; ++k)
        {
            const double* row = s + g.slopeOffset + (k - g.first) * g.size;
            double change = 0.0;
            for (std::size_t c = 0; c < g.size; ++c)
                change += row[c] * dv[g.first + c];
            i[k] += change;
        }
    }
}
} // namespace nq::dsp::circuit
