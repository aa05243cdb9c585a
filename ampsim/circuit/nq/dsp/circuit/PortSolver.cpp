#include "nq/dsp/circuit/PortSolver.h"

#include "nq/dsp/circuit/PortGather.h"
#include "nq/dsp/circuit/PortKernels.h"
#include "nq/dsp/circuit/PortSolverSized.h"
#include "nq/dsp/circuit/PortSolverStops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace nq::dsp::circuit
{
namespace
{
// Halvings tried along one Newton step before the last is taken anyway.
constexpr int portStepTrials = 11;

// A Newton step cut below this share tries the bent step as well.
constexpr double minimumNewtonShare = 1.0 / 32.0;

// Whole Newton steps a sample may take where the squared residual grows (see newton).
constexpr int wholeRises = 8;

// A step with the last factored Jacobian (a chord step, perhaps from an earlier sample) is kept when
// it cuts the squared residual to this share, as Newton's own steps do near the answer; else the
// Jacobian is built and factored afresh. Chord steps converge only linearly, so one ends the solve
// only when it is short: its error, the step times the Jacobian's relative change since it was
// factored, then stays within what Newton's own stop leaves along its last step.
constexpr double chordShare = 1.0e-4;
// Under loose stops a chord step that cuts the residual to a tenth (its square to this share) is kept as
// well: the next step through the same Jacobian then mostly ends the solve, for an evaluation where a
// fresh Jacobian costs several.
constexpr double looseChordShare = 1.0e-2;
// A chord step short of that share but still cutting the squared residual to this share is kept,
// and Newton goes on from there with the slopes just evaluated.
constexpr double chordDescent = 0.25;

// Up to this many unknowns a fresh Jacobian costs less than the evaluations a chord step's slower
// convergence adds, so every step is Newton's own.
constexpr std::size_t chordUnknowns = 8;

template <std::size_t n>
__attribute__ ((target ("avx2"))) double
residualSizedAvx2 (const double* v, const double* open, const double* gainLanes, const double* current,
                   const std::size_t* active, std::size_t activeCount, const double* weight, double* out) noexcept
{
    return portkernels::residualLanes<n> (v, open, gainLanes, current, active, activeCount, weight, out);
}

template <std::size_t n>
double residualSizedPlain (const double* v, const double* open, const double* gainLanes, const double* current,
                           const std::size_t* active, std::size_t activeCount, const double* weight,
                           double* out) noexcept
{
    return portkernels::residualLanes<n> (v, open, gainLanes, current, active, activeCount, weight, out);
}

template <std::size_t n, typename Term>
__attribute__ ((target ("avx2"))) void jacobianSizedAvx2 (const Term* terms, std::size_t termCount, const double* slope,
                                                          const double* gainLanes, double* out) noexcept
{
    portkernels::jacobianLanes<n> (terms, termCount, slope, gainLanes, out);
}

template <std::size_t n, typename Term>
void jacobianSizedPlain (const Term* terms, std::size_t termCount, const double* slope, const double* gainLanes,
                         double* out) noexcept
{
    portkernels::jacobianLanes<n> (terms, termCount, slope, gainLanes, out);
}
} // namespace

void PortSolver::prepare (const CircuitStamps& stamps)
{
    ports = stamps.portCount();
    groups.resize (ports);
    unknown.clear();
    unknownOf.assign (ports, 0);
    signOf.assign (ports, 1.0);
    for (std::size_t j = 0; j < ports; ++j)
    {
        groups[j] = stamps.group (j);
        const auto p = stamps.port (j);
        std::size_t u = 0;
        double sign = 0.0;
        for (; u < unknown.size() && sign == 0.0; ++u)
        {
            const auto q = stamps.port (unknown[u].port);
            sign = (q.plus == p.plus && q.minus == p.minus)   ? 1.0
                   : (q.plus == p.minus && q.minus == p.plus) ? -1.0
                                                              : 0.0;
        }
        if (sign == 0.0)
        {
            unknown.push_back ({ j, p.plus, p.minus });
            u = unknown.size();
            sign = 1.0;
        }
        unknownOf[j] = u - 1;
        signOf[j] = sign;
        unknown[u - 1].weight += 1.0;
        // The junction limits follow the port's direction: a diode back to back with another
        // conducts as the shared voltage falls.
        if (p.junctionStep > 0.0)
        {
            auto& x = unknown[u - 1];
            auto& step = sign > 0.0 ? x.stepUp : x.stepDown;
            auto& knee = sign > 0.0 ? x.kneeUp : x.kneeDown;
            knee = step > 0.0 ? std::min (knee, p.junctionKnee) : p.junctionKnee;
            step = step > 0.0 ? std::min (step, p.junctionStep) : p.junctionStep;
        }
    }
    count = unknown.size();
    active.clear();
    activeIndex.assign (ports, -1);
    for (std::size_t j = 0; j < ports; ++j)
    {
        const auto p = stamps.port (j);
        bool carries = false;
        for (std::size_t r = 0; r < 3; ++r)
            carries = carries || (p.rows[r] >= 0 && p.weights[r] != 0.0);
        if (carries)
        {
            activeIndex[j] = static_cast<std::ptrdiff_t> (active.size());
            active.push_back (j);
        }
    }
    gain.assign (active.size() * count, 0.0);
    factored = currentsAtVoltage = false;
    for (auto* v : { &portVoltage, &current, &lastPort })
        v->assign (ports, 0.0);
    for (auto* v :
         { &open, &voltage, &trial, &residual, &trialResidual, &step, &last, &beforeLast, &start, &target, &walkGood })
        v->assign (count, 0.0);
    slope.assign (stamps.slopeCount(), 0.0);
    heldSlope.assign (stamps.slopeCount(), 0.0);
    heldCurrent.assign (ports, 0.0);
    for (auto* m : { &jacobian, &normal, &damped })
        m->assign (count * count, 0.0);
    for (auto* v : { &gradient, &bentTrial, &bentResidual })
        v->assign (count, 0.0);
    lu.setSize (count, true);
    lastOpen.assign (count, 0.0);
    for (auto* v : { &lastSlope, &beforeLastSlope })
        v->assign (stamps.slopeCount(), 0.0);
    for (auto* v : { &beforeLastPort, &portStep })
        v->assign (ports, 0.0);
    for (auto* v : { &lonePort, &loneUnknown, &loneSlope, &loneActive, &spareOrActive })
        v->clear();
    loneSign.clear();
    pairGroups.clear();
    sharedGroups.clear();
    followOne.clear();
    followTwo.clear();
    for (std::size_t j = 0; j < ports; ++j)
        spareOrActive.push_back (static_cast<std::uint32_t> (
            activeIndex[j] >= 0 ? static_cast<std::size_t> (activeIndex[j]) : active.size()));
    for (std::size_t j = 0; j < ports; ++j)
    {
        const auto g = groups[j];
        if (g.size == 1 && activeIndex[j] >= 0)
        {
            lonePort.push_back (static_cast<std::uint32_t> (j));
            loneUnknown.push_back (static_cast<std::uint32_t> (unknownOf[j]));
            loneSlope.push_back (static_cast<std::uint32_t> (g.slopeOffset));
            loneActive.push_back (spareOrActive[j]);
            loneSign.push_back (signOf[j]);
        }
        else if (g.size == 2 && g.first == j)
            pairGroups.push_back (
                { static_cast<std::uint32_t> (j),
                  { static_cast<std::uint32_t> (unknownOf[j]), static_cast<std::uint32_t> (unknownOf[j + 1]) },
                  { spareOrActive[j], spareOrActive[j + 1] },
                  { signOf[j], signOf[j + 1] },
                  g.slopeOffset });
        else if (g.size > 2 && g.first == j)
            sharedGroups.push_back ({ j, g.size, g.slopeOffset });
        if (g.size == 1)
            followOne.push_back ({ static_cast<std::uint32_t> (j),
                                   static_cast<std::uint32_t> (g.slopeOffset),
                                   { static_cast<std::uint32_t> (unknownOf[j]), 0 },
                                   { signOf[j], 0.0 } });
        else if (g.size == 2 && g.first == j)
            followTwo.push_back (
                { static_cast<std::uint32_t> (j),
                  static_cast<std::uint32_t> (g.slopeOffset),
                  { static_cast<std::uint32_t> (unknownOf[j]), static_cast<std::uint32_t> (unknownOf[j + 1]) },
                  { signOf[j], signOf[j + 1] } });
    }
    bend.assign (active.size() + 1, 0.0);
    slopeHistory = 0;
    tangentHeld = false;
    evaluations = factorisations = 0;
    heldMisses = heldSkips = heldAge = 0;
    chord = count > chordUnknowns;
    inverse.setSize (count > 1 ? count : 0);
    junctionsOnly = std::all_of (unknown.begin(), unknown.end(),
                                 [] (const Unknown& x) { return x.stepUp > 0.0 || x.stepDown > 0.0; });
    listJacobianTerms();
    listIdlePorts (stamps);
    weights.resize (count);
    for (std::size_t r = 0; r < count; ++r)
        weights[r] = unknown[r].weight;
    unknownPort.resize (count);
    for (std::size_t r = 0; r < count; ++r)
        unknownPort[r] = static_cast<std::uint32_t> (unknown[r].port);
    residualKernel = nullptr;
    jacobianKernel = nullptr;
    laneStride = (count + portkernels::laneWidth - 1) / portkernels::laneWidth * portkernels::laneWidth;
    gainLanes.assign (active.size() * laneStride, 0.0);
    junctionLimits.assign (4 * laneStride, 0.0);
    for (std::size_t r = 0; r < count; ++r)
    {
        junctionLimits[r] = unknown[r].stepUp;
        junctionLimits[laneStride + r] = unknown[r].kneeUp;
        junctionLimits[2 * laneStride + r] = unknown[r].stepDown;
        junctionLimits[3 * laneStride + r] = unknown[r].kneeDown;
    }
    const auto pick = [this]<std::size_t n>() noexcept
    {
        residualKernel = portkernels::widePorts ? residualSizedAvx2<n> : residualSizedPlain<n>;
        jacobianKernel =
            portkernels::widePorts ? jacobianSizedAvx2<n, JacobianTerm> : jacobianSizedPlain<n, JacobianTerm>;
    };
    portkernels::forSize (count, pick);
    pickHeldSample();
}

void PortSolver::setGain (std::span<const double> portGain) noexcept
{
    factored = tangentHeld = false;
    for (std::size_t a = 0; a < active.size(); ++a)
        for (std::size_t r = 0; r < count; ++r)
            gain[a * count + r] = gainLanes[a * laneStride + r] = portGain[unknown[r].port * ports + active[a]];
}

double PortSolver::evaluate (const CircuitStamps& stamps, std::span<const double> v, std::span<double> out) noexcept
{
    // The linear circuit answers the port currents i with v = open - gain i;
    // a solution makes the residual v - open + gain i(v) vanish.
    for (std::size_t j = 0; j < ports; ++j)
        portVoltage[j] = signOf[j] * v[unknownOf[j]];
    ++evaluations;
    stamps.portCurrents (portVoltage, current, slope);
    // The squared norm: the Newton step always descends it, where the largest
    // residual alone can grow along a good step and stall the line search.
    double merit = 0.0;
    if (residualKernel != nullptr)
        merit = residualKernel (v.data(), open.data(), gainLanes.data(), current.data(), active.data(), active.size(),
                                weights.data(), out.data());
    else
    {
        (portkernels::widePorts ? portkernels::residualAvx2 : portkernels::residualPlain) (
            v.data(), open.data(), gain.data(), current.data(), active.data(), active.size(), out.data(), count);
        for (std::size_t r = 0; r < count; ++r)
            merit += unknown[r].weight * out[r] * out[r];
    }
    return std::isfinite (merit) ? merit : std::numeric_limits<double>::infinity();
}

double PortSolver::limitedShare() const noexcept { return Sized::limitedShare<0> (*this); }

bool PortSolver::endsOnAHeldStep() noexcept
{
    return idleByCurrent ? Sized::endsOnAHeldStep<0, true> (*this, toleranceScale)
                         : Sized::endsOnAHeldStep<0, false> (*this, toleranceScale);
}

bool PortSolver::startsOnAHeldStep() noexcept
{
    const double scale = Sized::startStopScale (*this);
    return idleByCurrent ? Sized::endsOnAHeldStep<0, true> (*this, scale)
                         : Sized::endsOnAHeldStep<0, false> (*this, scale);
}

template <PortSolver::NewtonEntry entry>
SolveOutcome PortSolver::newton (const CircuitStamps& stamps, int maxIterations, std::int64_t& iterations,
                                 bool stopOnStall, double merit) noexcept
{
    if constexpr (entry == NewtonEntry::start)
        merit = evaluate (stamps, voltage, residual);
    currentsAtVoltage = true;
    bool fresh = entry == NewtonEntry::stepTaken; // whether the factored Jacobian is this iterate's
    bool whole = false; // whether the last step was a whole Newton step
    int rises = 0; // whole steps taken though the squared residual grew
    for (int iteration = 0; iteration < maxIterations; ++iteration)
    {
        ++iterations;
        // A caller that took the first Newton step itself (and found it long) goes on from its line search.
        if (entry != NewtonEntry::stepTaken || iteration > 0)
        {
            // A sample that starts this near its answer ends on a step through the Jacobian held from
            // an earlier sample: its error, that step times the Jacobian's relative change since, stays
            // far below Newton's stop. After a whole Newton step its Jacobian likewise tells whether the
            // next step is a short one: then that ends the solve without a build and a factorisation of
            // its own. Else the step costs one solve, and Newton goes on with a fresh Jacobian.
            if (!chord && iteration == 0 && entry == NewtonEntry::start && factored && heldFirstStep &&
                triesTheHeldStep())
            {
                const bool ended = startsOnAHeldStep();
                heldMisses = ended ? 0 : std::min (heldMisses + 1, heldMissLimit);
                if (ended)
                    return SolveOutcome::converged;
            }
            else if (!chord && whole && endsOnAHeldStep())
                return SolveOutcome::converged;
            if (!chord)
                factored = false;
            if (!factored)
            {
                buildJacobian();
                tangentHeld = factor (jacobian);
                if (!tangentHeld)
                    return SolveOutcome::failed;
                factored = fresh = true;
            }
            for (std::size_t r = 0; r < count; ++r)
                step[r] = -residual[r];
            solveHeld (step);

            if (!fresh)
            {
                // The Jacobian changes little from one iterate (or sample) to the next: a step through
                // its last factorisation costs a solve instead of a build and a factorisation.
                // Every unknown is checked (no early exit), so the loop runs as vectors; finite is within the largest
                // double.
                bool usable = true, small = true, descended = false;
                const double chordStop = chordToleranceScale * dsp::circuit::chordTolerance;
                for (std::size_t r = 0; r < count; ++r)
                {
                    const double a = std::abs (step[r]);
                    usable = usable & (a <= std::numeric_limits<double>::max());
                    small = small & (a <= chordStop * (dsp::circuit::chordAbsoluteTolerance +
                                                       dsp::circuit::chordRelativeTolerance * std::abs (voltage[r])));
                }
                if (usable && small)
                {
                    // A step this short leaves an error of its length times the Jacobian's relative
                    // change since it was factored: far below Newton's own stop, so the currents follow
                    // their slopes there as after a short Newton step, and no evaluation confirms it.
                    for (std::size_t r = 0; r < count; ++r)
                        voltage[r] += step[r];
                    if (currentsAtVoltage)
                        followSlopes();
                    return SolveOutcome::converged;
                }
                if (usable)
                {
                    for (std::size_t r = 0; r < count; ++r)
                        trial[r] = voltage[r] + step[r];
                    current.swap (heldCurrent);
                    slope.swap (heldSlope);
                    const double trialMerit = evaluate (stamps, trial, trialResidual);
                    if (small && trialMerit <= merit)
                    {
                        voltage.swap (trial);
                        currentsAtVoltage = true;
                        return SolveOutcome::converged;
                    }
                    if (trialMerit <= (chordToleranceScale > 1.0 ? looseChordShare : chordShare) * merit)
                    {
                        voltage.swap (trial);
                        currentsAtVoltage = true;
                        residual.swap (trialResidual);
                        merit = trialMerit;
                        continue;
                    }
                    descended = trialMerit <= chordDescent * merit;
                    if (descended)
                    {
                        voltage.swap (trial);
                        currentsAtVoltage = true;
                        residual.swap (trialResidual);
                        merit = trialMerit;
                    }
                }
                // Not good enough: this iterate gets a Newton step of its own, with its own slopes
                // (kept from its evaluation, or the chord's trial's where that descended).
                if (usable && !descended)
                {
                    current.swap (heldCurrent);
                    slope.swap (heldSlope);
                }
                buildJacobian();
                tangentHeld = factor (jacobian);
                if (!tangentHeld)
                {
                    factored = false;
                    return SolveOutcome::failed;
                }
                fresh = true;
                for (std::size_t r = 0; r < count; ++r)
                    step[r] = -residual[r];
                solveHeld (step);
            }

            bool small = true;
            for (std::size_t r = 0; r < count; ++r)
            {
                if (!std::isfinite (step[r]))
                    return SolveOutcome::failed;
                small = small && std::abs (step[r]) <=
                                     toleranceScale * (dsp::circuit::newtonAbsoluteTolerance +
                                                       dsp::circuit::newtonRelativeTolerance * std::abs (voltage[r]));
            }
            if (small)
            {
                for (std::size_t r = 0; r < count; ++r)
                    voltage[r] += step[r];
                // Along so short a step the currents follow their slopes to within the step's square
                // over the junction scale: no evaluation needed.
                if (currentsAtVoltage)
                    followSlopes();
                return SolveOutcome::converged;
            }
        }

        double lambda = limitedShare(), trialMerit = 0.0;
        // In a circuit of junctions alone the junction limits damp Newton, as a circuit
        // simulator's do: the step as they left it is taken even where the squared residual
        // grows, and no bent step is tried after it. A stage of very high gain (a fuzz turned up)
        // gives the residual valleys in which a line search crawls by hundredths of a step, or
        // stalls. A few such steps a sample: should they circle instead, the line search takes over.
        const bool takeWhole = junctionsOnly && rises < wholeRises;
        bool tookWhole = false;
        // Damped step: a saturated tanh or a diode far into conduction makes the
        // full step overshoot, so halve it until the residual stops growing.
        for (int attempt = 1;; ++attempt)
        {
            for (std::size_t r = 0; r < count; ++r)
                trial[r] = voltage[r] + lambda * step[r];
            trialMerit = evaluate (stamps, trial, trialResidual);
            if (trialMerit <= merit || attempt == portStepTrials)
                break;
            if (takeWhole && std::isfinite (trialMerit))
            {
                ++rises;
                tookWhole = true;
                break;
            }
            lambda *= 0.5;
        }
        currentsAtVoltage = true;
        if (lambda < minimumNewtonShare && !tookWhole)
        {
            if (const double bent = bentStep (stamps, std::min (merit, trialMerit)); bent < trialMerit)
            {
                trial.swap (bentTrial);
                trialResidual.swap (bentResidual);
                trialMerit = bent;
            }
            else
            {
                currentsAtVoltage = false;
                if (stopOnStall)
                {
                    // Stalled in a valley of the residual: the caller has another solve to try.
                    voltage.swap (trial);
                    return SolveOutcome::unconverged;
                }
            }
        }
        voltage.swap (trial);
        residual.swap (trialResidual);
        merit = trialMerit;
        whole = fresh && lambda == 1.0 && currentsAtVoltage;
        fresh = false;
        // A step that had to be damped marks a hard sample (a device deep in saturation): it goes
        // on by plain Newton, every iterate with its own Jacobian.
        if (lambda < 1.0)
            factored = false;
    }

    return SolveOutcome::unconverged;
}

// The general start, which the source walk takes too; the sized sample's continuation is used here alone.
template SolveOutcome PortSolver::newton<PortSolver::NewtonEntry::start> (const CircuitStamps&, int, std::int64_t&,
                                                                          bool, double) noexcept;

bool PortSolver::factor (std::span<const double> matrix) noexcept
{
    ++factorisations;
    heldAge = 0;
    return byInverse() ? inverse.invert (matrix) : lu.factor (matrix);
}

void PortSolver::listJacobianTerms()
{
    jacobianTerms.clear();
    for (std::size_t j = 0; j < ports; ++j)
    {
        const auto g = groups[j];
        for (std::size_t k = 0; k < g.size; ++k)
            if (const auto a = activeIndex[g.first + k]; a >= 0)
                jacobianTerms.push_back ({ static_cast<std::uint32_t> (g.slopeOffset + k * g.size + (j - g.first)),
                                           static_cast<std::uint32_t> (unknownOf[j]), static_cast<std::uint32_t> (a),
                                           signOf[j] });
    }
}

void PortSolver::buildJacobian() noexcept
{
    // d residual r / d unknown q: through every current of each port's device, at the last
    // evaluated iterate. Built column by column (row-major storage, so the LU reads it as usual).
    if (jacobianKernel != nullptr)
    {
        jacobianKernel (jacobianTerms.data(), jacobianTerms.size(), slope.data(), gainLanes.data(), jacobian.data());
        return;
    }
    std::fill (jacobian.begin(), jacobian.end(), 0.0);
    for (std::size_t r = 0; r < count; ++r)
        jacobian[r * count + r] = 1.0;
    for (const auto& t : jacobianTerms)
    {
        const double s = slope[t.slope];
        if (s == 0.0)
            continue;
        const double f = t.sign * s;
        const double* col = gain.data() + static_cast<std::size_t> (t.active) * count;
        double* target = jacobian.data() + t.unknown;
        for (std::size_t r = 0; r < count; ++r)
            target[r * count] += col[r] * f;
    }
}

SolveOutcome PortSolver::solve (const CircuitStamps& stamps, std::span<const double> portOpen, bool extrapolate,
                                int maxIterations, std::int64_t& iterations, bool stopOnStall) noexcept
{
    if (count >= portkernels::gatherFrom)
        portkernels::pick (portOpen.data(), unknownPort.data(), open.data(), count);
    else
        for (std::size_t r = 0; r < count; ++r)
            open[r] = portOpen[unknownPort[r]];
    if (heldSample != nullptr && extrapolate && tangentHeld && factored && slopeHistory < 2 && maxIterations > 0)
    {
        double merit = 0.0;
        const auto entry = heldSample (*this, stamps, merit);
        return afterHeldSample (stamps, entry, merit, maxIterations, iterations, stopOnStall);
    }
    if (extrapolate && tangentStart && tangentHeld)
        startAlongTheTangent();
    else
        for (std::size_t r = 0; r < count; ++r)
            voltage[r] = extrapolate ? 2.0 * last[r] - beforeLast[r] : last[r];

    // After a sample that did not converge the old Jacobian is no guide: the hard samples keep
    // their Newton path, and with it what they play.
    if (!extrapolate)
        factored = false;
    const auto outcome = newton (stamps, maxIterations, iterations, stopOnStall);
    finishCurrents (stamps);
    return outcome;
}

SolveOutcome PortSolver::afterHeldSample (const CircuitStamps& stamps, HeldSampleEnd entry, double merit,
                                          int maxIterations, std::int64_t& iterations, bool stopOnStall) noexcept
{
    if (entry == HeldSampleEnd::converged || entry == HeldSampleEnd::failed)
    {
        ++iterations;
        return entry == HeldSampleEnd::converged ? SolveOutcome::converged : SolveOutcome::failed;
    }
    const auto outcome = chord ? newton<NewtonEntry::evaluated> (stamps, maxIterations, iterations, stopOnStall, merit)
                               : newton<NewtonEntry::stepTaken> (stamps, maxIterations, iterations, stopOnStall, merit);
    finishCurrents (stamps);
    return outcome;
}

void PortSolver::finishCurrents (const CircuitStamps& stamps) noexcept
{
    // The port currents at the final voltages give every other value through the linear part.
    if (!currentsAtVoltage)
    {
        for (std::size_t j = 0; j < ports; ++j)
            portVoltage[j] = signOf[j] * voltage[unknownOf[j]];
        ++evaluations;
        stamps.portCurrents (portVoltage, current, slope);
        currentsAtVoltage = true;
    }
}
} // namespace nq::dsp::circuit
