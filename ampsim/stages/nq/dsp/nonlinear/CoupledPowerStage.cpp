// The coupled power stage at run time: samples and their substeps, the network, supply and grid updates.
#include "nq/dsp/nonlinear/CoupledPowerStage.h"
#include "nq/dsp/core/Avx2Clones.h"
#include "nq/dsp/nonlinear/CoupledPrimarySolve.h"
#include "nq/dsp/nonlinear/CoupledTubeCurves.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::nonlinear
{
namespace
{
#pragma GCC diagnostic ignored "-Wpsabi"
using Pair = double __attribute__ ((vector_size (16)));

// Copying with memcpy lets the pair start at any double, which a cast to the vector type would
// not: these arrays are read from offsets such as 2 * k with no promise of 16-byte alignment.
Pair loadPair (const double* at) noexcept
{
    Pair p;
    __builtin_memcpy (&p, at, sizeof (Pair));
    return p;
}

void storePair (double* at, Pair p) noexcept { __builtin_memcpy (at, &p, sizeof (Pair)); }

using Quad = double __attribute__ ((vector_size (32)));

/** The free response with rows four to a vector, for processors with AVX2: each row still sums its
    columns in order, without fused multiply-adds, so the results equal the two-lane loop's. */
template <int n, int stride>
__attribute__ ((target ("avx2"))) double freeResponseWide (const double* ad, const double* bd, const double* x,
                                                           double u, const double* output, double* xFree) noexcept
{
    // Nine rows make two quads and an odd row, six rows make one quad and a pair. Each leftover
    // kind is compiled in only for the sizes that have it.
    constexpr int quads = n / 4;
    constexpr bool pair = (n % 4) >= 2, odd = (n % 2) != 0;
    const Quad uq = { u, u, u, u };
    const Pair up = { u, u };
    Quad sum[quads];
    Pair pairSum {};
    double tail = 0.0;
#pragma GCC unroll 4
    for (int k = 0; k < quads; ++k)
    {
        Quad entries;
        __builtin_memcpy (&entries, bd + 4 * k, sizeof (Quad));
        sum[k] = entries * uq;
    }
    if constexpr (pair)
        pairSum = loadPair (bd + 4 * quads) * up;
    if constexpr (odd)
        tail = bd[n - 1] * u;
#pragma GCC unroll 9
    for (int c = 0; c < n; ++c)
    {
        const double xc = x[c];
        const Quad xq = { xc, xc, xc, xc };
        const double* column = ad + c * stride;
#pragma GCC unroll 4
        for (int k = 0; k < quads; ++k)
        {
            Quad entries;
            __builtin_memcpy (&entries, column + 4 * k, sizeof (Quad));
            sum[k] += entries * xq;
        }
        if constexpr (pair)
            pairSum += loadPair (column + 4 * quads) * Pair { xc, xc };
        if constexpr (odd)
            tail += column[n - 1] * xc;
    }
    double rows[n];
#pragma GCC unroll 4
    for (int k = 0; k < quads; ++k)
        __builtin_memcpy (rows + 4 * k, &sum[k], sizeof (Quad));
    if constexpr (pair)
        storePair (rows + 4 * quads, pairSum);
    if constexpr (odd)
        rows[n - 1] = tail;
    // The output is summed one row at a time on purpose: adding lanes together would change the
    // order of the additions, and so the rounding, and the two kernels would no longer agree to
    // the bit.
    double y = 0.0;
#pragma GCC unroll 9
    for (int r = 0; r < n; ++r)
    {
        xFree[r] = rows[r];
        y += output[r] * rows[r];
    }
    return y;
}

bool processorRunsAvx2() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}

constexpr double quarterTurn = 1.5707963267948966; // the knee and its complement sum to it

// Keeps decaying states from sinking into denormal numbers, which are slow on many processors. A
// NaN fails the comparison and passes through unchanged.
double flushed (double v) noexcept { return std::abs (v) < 1e-25 ? 0.0 : v; }
} // namespace

// The trapezoidal step takes the input at both of its ends through the same vector bd. This adds
// the known half, bd times uPrev, to ad times x; commitState adds the other half once the solve
// has found the new current.
template <int n>
void CoupledPowerStage::freeResponse (const DiscreteSet& s) noexcept
{
    // Column by column, rows two to a vector with the odd last row apart; each row still sums in the
    // order of its columns, so the results equal the plain loop's.
    constexpr int pairs = n / 2;
    constexpr bool odd = (n % 2) != 0;
    const Pair u = { uPrev, uPrev };
    Pair sum[pairs];
    double tail = 0.0;
#pragma GCC unroll 8
    for (int k = 0; k < pairs; ++k)
        sum[k] = loadPair (s.bd.data() + 2 * k) * u;
    if constexpr (odd)
        tail = s.bd[(size_t)(n - 1)] * uPrev;
#pragma GCC unroll 9
    for (int c = 0; c < n; ++c)
    {
        const double xc = x[(size_t)c];
        const Pair xx = { xc, xc };
        // Columns lie maxStates apart whatever n is, so with three states column 1 still starts at
        // entry 9, not 3.
        const double* column = s.ad.data() + c * maxStates;
#pragma GCC unroll 8
        for (int k = 0; k < pairs; ++k)
            sum[k] += loadPair (column + 2 * k) * xx;
        if constexpr (odd)
            tail += column[n - 1] * xc;
    }
    double y = 0.0;
#pragma GCC unroll 8
    for (int k = 0; k < pairs; ++k)
    {
        xFree[(size_t)(2 * k)] = sum[k][0];
        xFree[(size_t)(2 * k + 1)] = sum[k][1];
        y += outputVector[(size_t)(2 * k)] * sum[k][0];
        y += outputVector[(size_t)(2 * k + 1)] * sum[k][1];
    }
    if constexpr (odd)
    {
        xFree[(size_t)(n - 1)] = tail;
        y += outputVector[(size_t)(n - 1)] * tail;
    }
    yFree = y;
}

bool CoupledPowerStage::processorHasWideKernels() noexcept
{
    // The processor is asked once, on the first call, and the answer kept for all later ones.
    static const bool avx2 = processorRunsAvx2();
    return avx2;
}

void CoupledPowerStage::reset() noexcept
{
    if (!prepared)
        return;
    x.fill (0.0);
    xFree.fill (0.0);
    // Only the imbalance between the sides magnetises the core: idle currents of 40 mA and 36 mA
    // give 2 mA, matched sides give 0. The state and the last input both start from it, so that
    // the network begins with the idle current already flowing.
    const double magnetising = (idlePlate[0] - idlePlate[1]) / 2.0;
    x[1] = magnetising;
    uPrev = magnetising;
    vh1 = vh2 = vh3 = 0.0;
    linearisation = {};
    sameSetCount = 0;
    screenGrid = idleScreenGrid;
    reservoir = supplyVolts;
    screenSupply = idleScreenSupply;
    // This is the current at which the choke's update in advance adds nothing, so the supply does
    // not start with a jolt.
    chokeAmps = (tapRatio * supplyVolts - screenSupply) / screenFeedOhms;
    preamp1 = idlePreamp1;
    preamp2 = idlePreamp2;
    cathodeShift = 0.0;
    lowPassPresence = lowPassResonance = previousScaled = 0.0;
    coupling = { 0.0, 0.0 };
    previousGridDrive = { -biasVolts, -biasVolts };
    previousAntiderivative = { 0.0, 0.0 };
    previousInverterDrive = { 0.0, 0.0 };
    // With the first flag down, the next sample cannot take the quick path and looks its drives
    // up, comparing them with the zeros set above.
    inverterDriveFollowsInput = inverterDriveDue = false;
    carry = previousInput = previousSubstep = highCutState = highCutInput = 0.0;
    presenceShelf.reset();
    resonanceShelf.reset();
    presenceRan = resonanceRan = false;
    useSet (0);
    stored = {};
    last = {};
    // Until the first substep the telemetry reads the idle point.
    last.plateAmps = idlePlate;
    screenAmpsNow = idleScreen;
    gridAmpsNow = { 0.0, 0.0 };
    supplyDrop = 0.0f;
    unconverged = evaluations = samples = substeps = 0;
}

void CoupledPowerStage::process (std::span<float> block) noexcept
{
    for (auto& s : block)
        s = processSample (s);
}

// Runs one input sample: the shelves, the choice of a substep count from how fast the drives and
// the primary move, the substeps along a straight line from the previous input, and the decimation
// back to one output.
NQ_AVX2_CLONES float CoupledPowerStage::processSample (float input) noexcept
{
    if (!prepared)
        return 0.0f;
    float a = input * inputScale;
    // A shelf that would change nothing is skipped, but only while it has never run. Once it has,
    // its memory holds part of the signal, so it keeps running until reset even if a later setting
    // makes it flat.
    if (!presencePasses || presenceRan)
    {
        a = presenceShelf.processSample (a);
        presenceRan = true;
    }
    if (!resonancePasses || resonanceRan)
    {
        a = resonanceShelf.processSample (a);
        resonanceRan = true;
    }
    const double l = (double)a;

    int level = 0;
    if (highestLevel > 0)
    {
        // How far the primary moved over the last substep stands in for how far it will move over
        // the next.
        const double dv = std::abs (vh1 - vh2);
        // The input change times the steepest slope bounds the change of either drive without a
        // table lookup: a step of 0.01 at a slope of at most 30 moves a drive by no more than 0.3.
        if (inverterDriveFollowsInput && std::abs (l - previousInput) * inverterSlopeBound <= quickDriveLimit &&
            dv <= primaryStepLimits[0])
        {
            // The drives' own test would choose one substep too; they are looked up when next needed.
            inverterDriveDue = true;
        }
        else
        {
            double e[2], slopes[2];
            // Quick samples left the stored drives behind. They are caught up from previousInput,
            // which still holds the last sample's input here, so that the difference below spans
            // exactly one sample.
            if (inverterDriveDue)
            {
                inverterDrives (previousInput, e, slopes);
                previousInverterDrive = { e[0], e[1] };
                inverterDriveDue = false;
            }
            inverterDrives (l, e, slopes);
            const double dd =
                std::max (std::abs (e[0] - previousInverterDrive[0]), std::abs (e[1] - previousInverterDrive[1]));
            previousInverterDrive = { e[0], e[1] };
            inverterDriveFollowsInput = true;
            // Starts at the finest level, which stands if no limit is met. The loop then takes the
            // first level whose two limits both hold. With a base drive limit of 2, a change of 7
            // fails 2 and 4 and passes 8, so level 2 and four substeps are used, provided the
            // primary's change fits there too.
            level = highestLevel;
            for (int k = 0; k < highestLevel; ++k)
            {
                if (dd <= driveStepLimits[(size_t)k] && dv <= primaryStepLimits[(size_t)k])
                {
                    level = k;
                    break;
                }
            }
        }
    }
    // Must come before the substeps: advance reads its step length and network matrices from the
    // active set.
    useSet (level);
    const int m = 1 << level;
    // 1 / m is a power of two: multiplying by it gives exactly the quotients, without the divisions.
    constexpr double inverses[levels] = { 1.0, 0.5, 0.25, 0.125, 0.0625, 0.03125, 0.015625 };
    const double perSubstep = inverses[(size_t)level];

    double acc0 = 0.0, acc1 = 0.0, before = previousSubstep;
    if (m == 1)
    {
        // Most samples take one substep: the loop's sums for j = 1, in the same operations.
        const double now = advance (previousInput + (l - previousInput));
        // With a single substep t is 0.5, so both sums receive half of the average.
        const double half = 0.5 * (0.5 * (now + before));
        acc0 = 0.0 + half;
        acc1 = 0.0 + half;
        before = now;
    }
    else
    {
        for (int j = 1; j <= m; ++j)
        {
            const double now = advance (previousInput + (l - previousInput) * j * perSubstep);
            const double average = 0.5 * (now + before);
            // The middle of the substep as a fraction of the sample. With four substeps t runs
            // 0.125, 0.375, 0.625, 0.875, so early substeps weigh mostly on this output and late
            // ones mostly on the next.
            const double t = (j - 0.5) * perSubstep;
            acc0 += (1.0 - t) * average;
            acc1 += t * average;
            before = now;
        }
    }
    previousSubstep = before;
    previousInput = l;
    // A preamp supply at 90 % of its idle value gives 0.1. A supply above idle reads as 0, and so
    // does a design whose idle value is 0.
    supplyDrop = idlePreamp2 > 0.0 ? (float)std::clamp (1.0 - preamp2 / idlePreamp2, 0.0, 1.0) : 0.0f;
    ++samples;
    substeps += (std::uint64_t)m;

    // First-order-hold decimation: each substep feeds this sample and the next.
    const double out = acc0 * perSubstep + carry;
    // Replaced only after the old carry has gone into out. A constant output of 1 over four
    // substeps gives both sums 2, which scale to 0.5 each, so this half and the carried half add
    // up to 1 again.
    carry = acc1 * perSubstep;
    // A one-pole low-pass on the current and previous outputs; a coefficient of 0 switches it off.
    if (highCutA > 0.0)
    {
        const double z = flushed (highCutA * (out + highCutInput) + highCutB * highCutState);
        highCutInput = out;
        highCutState = z;
        return (float)z;
    }
    return (float)out;
}

template <int n>
void CoupledPowerStage::commitState (const DiscreteSet& s, double u) noexcept
{
    // Two states to a vector, values below 1e-25 flushed to 0 as flushed() does.
    constexpr int pairs = n / 2;
    const Pair uu = { u, u }, tiny = { 1e-25, 1e-25 }, zero = { 0.0, 0.0 };
#pragma GCC unroll 8
    for (int k = 0; k < pairs; ++k)
    {
        // The free response already holds the old state and the old input, so only the new input's
        // share is added.
        const Pair v = loadPair (xFree.data() + 2 * k) + loadPair (s.bd.data() + 2 * k) * uu;
        const Pair magnitude = v < zero ? -v : v;
        const Pair kept = magnitude < tiny ? zero : v;
        __builtin_memcpy (x.data() + 2 * k, &kept, sizeof (Pair));
    }
    if constexpr ((n % 2) != 0)
        x[(size_t)(n - 1)] = flushed (xFree[(size_t)(n - 1)] + s.bd[(size_t)(n - 1)] * u);
}

// Runs one substep in three stages. First it fixes everything the solve treats as constant: free
// response, saturation current, past feedback, supply and screen volts. Then solvePrimary finds
// the primary voltage and leaves its final trial in last. Finally the network, filters,
// capacitors, screens and supply move on from that trial. Supply and bias changes therefore act on
// the tubes one substep later, and moving an update ahead of the solve would change what is
// solved.
inline double CoupledPowerStage::advance (double d) noexcept
{
    const auto& s = sets[(size_t)activeIndex];
    const int n = stateCount;
    drive = d;
    // Three states always use the two-lane loop, as they do not fill one vector of four. Any count
    // other than 3 or 6 is run as maxStates.
    if (n == 3)
        freeResponse<3> (s);
    else if (wideKernels)
        yFree = n == 6 ? freeResponseWide<6, maxStates> (s.ad.data(), s.bd.data(), x.data(), uPrev, outputVector.data(),
                                                         xFree.data())
                       : freeResponseWide<maxStates, maxStates> (s.ad.data(), s.bd.data(), x.data(), uPrev,
                                                                 outputVector.data(), xFree.data());
    else if (n == 6)
        freeResponse<6> (s);
    else
        freeResponse<maxStates> (s);
    // Row 0 of the network state is the primary voltage; this is what it would be with no new
    // input current.
    vFree = xFree[0];

    saturationAmps = 0.0;
    if (saturationFlux > 0.0)
    {
        const double im = x[1];
        // The ratio q grows with the magnetising current and the extra current with its fourth
        // power: at q = 0.5 it adds 1/16 of im, at q = 1 as much again as im. The cap of 2.5 holds
        // the factor to about 39. The current comes from the state at the substep's start, so it
        // stays constant during the solve.
        const double q = std::min (std::abs (im) * saturationScale, 2.5);
        saturationAmps = im * q * q * q * q;
    }
    outputToFeedback = loopOutputFactors[(size_t)activeIndex];
    feedbackChain = loopChainFactors[(size_t)activeIndex];
    // These are the terms of the two low-pass updates further down that are known before the new
    // output is; the new output's own terms cannot be included yet.
    feedbackPast = leakHigh * (s.ap * previousScaled + s.bp * lowPassPresence) -
                   leakLow * (s.ar * previousScaled + s.br * lowPassResonance);

    // cathodeShift is the cathode's departure from its idle voltage. A rise of 2 V takes 2 V off
    // the plate supply seen by the tubes and adds 2 V of bias.
    centreTap = reservoir - cathodeShift;
    gridOffset = biasVolts + cathodeShift;
    // Both sides at once, std::max's order of tests on each lane; the screen holds still through the
    // substep, so the curve's scalings by it are worked out once.
    const Pair shift = { cathodeShift, cathodeShift }, one = { 1.0, 1.0 };
    const Pair above = loadPair (screenGrid.data()) - shift;
    // The screen volts are held to at least 1, which keeps the inverse finite when the screen has
    // collapsed.
    const Pair vsPair = above < one ? one : above;
    const Pair inversePair = one / vsPair;
    storePair (screenToCathode.data(), vsPair);
    storePair (screenInverse.data(), inversePair);
    Pair weightSlope;
    storePair (screenWeight.data(), lookupLanes (screenPower, screenPower, vsPair * screenNominalInverse, weightSlope));
    if (design.antialiased)
    {
        storePair (taylorLinear.data(), loadPair (taylor1.data()) * inversePair);
        storePair (taylorSquare.data(), loadPair (taylor2.data()) * inversePair * inversePair);
        storePair (conductionIntegral.data(), vsPair * plateIntegralOfSides (-1.5 * inversePair));
        Pair value, slope, anti, grid;
        // Only the antiderivative is wanted. It is worked out afresh at the old grid drive because
        // the curve depends on the screen volts: the value from the last substep belongs to a
        // different curve and cannot be subtracted from one of this substep.
        tubeCurves<true> (loadPair (previousGridDrive.data()), value, slope, anti, grid);
        storePair (previousAntiderivative.data(), anti);
    }

    // Without feedback the grid side holds still through the solve: worked out once for every trial.
    if (feedbackCoefficient == 0.0)
    {
        double e[2], slopes[2];
        inverterDrives (d, e, slopes);
        stored.inverterSlope = { slopes[0], slopes[1] };
        if (design.antialiased)
            driveSides<true> (Pair { e[0], e[1] }, stored);
        else
            driveSides<false> (Pair { e[0], e[1] }, stored);
    }

    int count = 0;
    const double v = solvePrimary (count);
    evaluations += (std::uint64_t)count;
    // Records the inputs this solution was found for, so the next substep can predict from their
    // changes. It has to happen before the updates below, which overwrite the coupling voltages.
    auto& lin = linearisation;
    lin.valid = true;
    lin.set = activeIndex;
    lin.v = v;
    lin.inverseSlope = solvedInverseSlope;
    lin.drive = d;
    lin.yFree = yFree;
    lin.vFree = vFree;
    lin.feedbackPast = feedbackPast;
    lin.gridOffset = gridOffset;
    lin.centreTap = centreTap;
    lin.saturationAmps = saturationAmps;
    lin.coupling = coupling;
    lin.screenWeight = screenWeight;

    // Turns the solved voltage back into the input current that produces it: with a free voltage
    // of 100, a solution of 120 and an inverse of 0.025, the current is 0.5.
    const double uNew = (v - vFree) * s.bd0Inverse;
    if (n == 3)
        commitState<3> (s, uNew);
    else if (n == 6)
        commitState<6> (s, uNew);
    else
        commitState<maxStates> (s, uNew);
    // Shifted oldest first, so no value is lost. The newest two decide the next sample's substep
    // count.
    vh3 = vh2;
    vh2 = vh1;
    vh1 = v;
    uPrev = uNew;
    sameSetCount = std::min (sameSetCount + 1, 2);

    const double scaled = last.output * levelScale;
    // Both filters take the sum of the new and the previous output, so previousScaled may be
    // replaced only after them.
    lowPassPresence = s.ap * (scaled + previousScaled) + s.bp * lowPassPresence;
    lowPassResonance = s.ar * (scaled + previousScaled) + s.br * lowPassResonance;
    previousScaled = flushed (scaled);

    // Both sides' screens and coupling capacitors two to a vector, each lane as the scalar steps were.
    const Pair h = { s.h, s.h }, zero = { 0.0, 0.0 };
    Pair screenSlope;
    // Two parts make the screen current: the table's share, weighted by the screen volts, and the
    // part of the drive factor that the plate's knee does not pass. A knee at its full quarter
    // turn leaves nothing for the second.
    const Pair isPair = loadPair (screenWeight.data()) *
                            lookupLanes (screenTables[0], screenTables[1], loadPair (last.ratio.data()), screenSlope) +
                        loadPair (last.factor.data()) * (quarterTurn - loadPair (last.knee.data()));
    // What the grid voltage falls short of its drive drops across the source resistance, which
    // gives the current: 3 V at 1e-4 siemens is 0.3 mA. Negative results count as 0, since the
    // grid only draws current.
    const Pair conducted =
        (loadPair (last.gridDrive.data()) - loadPair (last.gridVolts.data())) * loadPair (sourceSiemens.data());
    const Pair igPair = conducted < zero ? zero : conducted;
    const Pair held = loadPair (coupling.data());
    // Grid current charges the capacitor while its own voltage leaks away. Both terms use the
    // voltage from before the step.
    storePair (coupling.data(), held + h * (igPair * invCoupling - loadPair (dischargeRate.data()) * held));
    const Pair series = { screenSeriesOhms, screenSeriesOhms }, supplyPair = { screenSupply, screenSupply };
    Pair vsg = loadPair (screenGrid.data());
    // One Newton step per substep towards the voltage where the series resistor's drop meets the
    // supply, with the screen current taken to grow as the power ex of the screen volts. For 1000
    // ohms, 10 mA, ex 1.35, 395 V on screen and inverse alike and a 400 V supply, the error of 5 V
    // is divided by 1.034 and the screen falls to about 390.2 V.
    vsg -= (series * isPair + vsg - supplyPair) / (series * ex * isPair * loadPair (screenInverse.data()) + one);
    // std::clamp's order of tests, on values: no round trip through memory.
    const double low = 0.05 * screenNominal, high = screenSupply < low ? low : screenSupply;
    const Pair lowPair = { low, low }, highPair = { high, high };
    vsg = vsg < lowPair ? lowPair : (highPair < vsg ? highPair : vsg);
    storePair (screenGrid.data(), vsg);
    const double plateSum = last.plateAmps[0] + last.plateAmps[1];
    const double screenSum = isPair[0] + isPair[1];
    storePair (screenAmpsNow.data(), isPair);
    storePair (gridAmpsNow.data(), igPair);

    const auto& supply = design.supply;
    // A choke's current builds up over time; without one the feed is a plain resistance and its
    // current follows the voltages at once.
    if (supply.chokeHenries > 0.0)
        chokeAmps += s.chokeStep * (tapRatio * reservoir - screenSupply - screenFeedOhms * chokeAmps);
    else
        chokeAmps = (tapRatio * reservoir - screenSupply) * screenFeedSiemens;
    // Both dropper currents are taken before any node moves, so what leaves one node is exactly
    // what enters the next.
    const double i1 = (screenSupply - preamp1) * dropSiemens1;
    const double i2 = (preamp1 - preamp2) * dropSiemens2;
    const double charge = rectifierTable.lookup (reservoir);
    // tapRatio lowers the voltage the feed sees and the current it draws alike: at 0.5, a feed of
    // 100 mA takes 50 mA from the reservoir. The floor of 1 keeps a heavy load from driving the
    // voltage to zero or below.
    reservoir = std::max (1.0, reservoir + s.reservoirStep * (charge - plateSum - tapRatio * chokeAmps));
    screenSupply = std::max (1.0, screenSupply + s.screenStep * (chokeAmps - screenSum - i1));
    const double p1 = preamp1;
    preamp1 += s.nodeStep1 * (i1 - preampLoad1 * p1 - i2);
    preamp2 += s.nodeStep2 * (i2 - preampLoad2 * preamp2);

    // Tube current charges the cathode capacitor and the resistor discharges it at the full
    // cathode voltage, bias included. The shift rests when the two are equal.
    if (cathodeBias)
        cathodeShift += s.cathodeStep * (plateSum + screenSum - (cathodeShift + biasVolts) * cathodeSiemens);

    // The next substep's antiderivative starts from this drive, so it changes only now that the
    // solve is over.
    previousGridDrive = last.gridDrive;
    return scaled;
}

// An unprepared stage reports zeros, and fixed bias reports 0 cathode volts.
CoupledPowerStage::Telemetry CoupledPowerStage::getTelemetry() const noexcept
{
    Telemetry t;
    if (!prepared)
        return t;
    t.reservoirVolts = reservoir;
    t.screenSupplyVolts = screenSupply;
    t.preampSupplyVolts = preamp2;
    t.plateAmps = last.plateAmps;
    t.screenAmps = screenAmpsNow;
    t.gridAmps = gridAmpsNow;
    t.screenGridVolts = screenGrid;
    t.couplingVolts = coupling;
    t.cathodeVolts = cathodeBias ? biasVolts + cathodeShift : 0.0;
    t.primaryVolts = vh1;
    t.outputVolts = last.output;
    return t;
}

// Half the difference between the two sides' drives, so 1 means a peak equal to the bias. Drives
// of 30 and -30 at a bias of 30 give 1 without feedback and about 0.5 with 6 dB; a negative
// feedback setting counts as 0 dB.
float CoupledPowerStage::driveFor (float level) const noexcept
{
    double drives[2], slopes[2];
    inverterDrives ((double)(level * inputScale), drives, slopes);
    const double feedback = std::pow (10.0, std::max (amp.feedbackDb, 0.0) / 20.0);
    return (float)(std::abs (drives[0] - drives[1]) * 0.5 / (feedback * biasVolts));
}

float CoupledPowerStage::getSagAmount() const noexcept
{
    // A reservoir at 405 V on a 450 V supply gives 0.1.
    return (float)std::clamp (1.0 - reservoir / supplyVolts, 0.0, 1.0);
}

float CoupledPowerStage::preampSupplyRatio() const noexcept
{
    // Not clamped, unlike the supply drop: it exceeds 1 when the supply stands above idle. Without
    // an idle value it reads 1, meaning no change.
    return idlePreamp2 > 0.0 ? (float)(preamp2 / idlePreamp2) : 1.0f;
}

double CoupledPowerStage::getAverageSubsteps() const noexcept
{
    // Counted since the last reset; before the first sample it reads 1, the fewest substeps a
    // sample can take.
    return samples == 0 ? 1.0 : (double)substeps / (double)samples;
}

double CoupledPowerStage::getAverageEvaluations() const noexcept
{
    // Solver trials per substep, not per sample, and 0 until a substep has run.
    return substeps == 0 ? 0.0 : (double)evaluations / (double)substeps;
}
} // namespace nq::dsp::nonlinear
