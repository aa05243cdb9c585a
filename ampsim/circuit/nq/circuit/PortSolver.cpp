#include "nq/circuit/PortSolver.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nq::dsp::circuit
{
namespace
{
// Newton ends when its step on every port voltage is below this; it
// converges quadratically there, so the error left is about the square of
// the step over the junction scale (VT): far below 1e-12 V.
constexpr double portAbsoluteTolerance = 1.0e-9; // volts
constexpr double portRelativeTolerance = 1.0e-9;

// Halvings tried along one Newton step before the last is taken anyway.
constexpr int portStepTrials = 11;

// A Newton step cut below this share tries the bent step as well.
constexpr double minimumNewtonShare = 1.0 / 32.0;

// Steps of the source walk for a sample whose Newton did not converge.
constexpr int continuationSteps = 8;

// A step with the last factored Jacobian (a chord step, perhaps from an earlier sample) is kept when
// it cuts the squared residual to this share, as Newton's own steps do near the answer; else the
// Jacobian is built and factored afresh. Chord steps converge only linearly, so one ends the solve
// when it is a tenth of Newton's limit.
constexpr double chordShare = 1.0e-4;
constexpr double chordTolerance = 0.1;

double valueAt (std::span<const double> x, CircuitStamps::Index index) noexcept
{
    return index < 0 ? 0.0 : x[static_cast<std::size_t> (index)];
}

double controlOf (const CircuitStamps::Port& p, std::span<const double> x) noexcept
{
    return valueAt (x, p.plus) - valueAt (x, p.minus);
}
} // namespace

void PortSolver::prepare (const CircuitStamps& stamps, const DenseLu& linear)
{
    ports = stamps.portCount();
    unknowns = stamps.size();
    layout.resize (ports);
    groups.resize (ports);
    for (std::size_t j = 0; j < ports; ++j)
    {
        layout[j] = stamps.port (j);
        groups[j] = stamps.group (j);
    }
    response.assign (unknowns * ports, 0.0);
    column.assign (unknowns, 0.0);
    gain.assign (ports * ports, 0.0);
    factored = false;
    for (auto* v : { &open, &voltage, &trial, &residual, &trialResidual, &step, &current, &last, &beforeLast, &start, &target })
        v->assign (ports, 0.0);
    slope.assign (stamps.slopeCount(), 0.0);
    for (auto* m : { &jacobian, &normal, &damped })
        m->assign (ports * ports, 0.0);
    for (auto* v : { &gradient, &bentTrial, &bentResidual })
        v->assign (ports, 0.0);
    lu.setSize (ports);
    refresh (linear);
}

void PortSolver::refresh (const DenseLu& linear) noexcept
{
    factored = false;
    // Column j of the response: the solution for a unit current of port j alone.
    for (std::size_t j = 0; j < ports; ++j)
    {
        std::fill (column.begin(), column.end(), 0.0);
        const auto& p = layout[j];
        for (std::size_t r = 0; r < 3; ++r)
            if (p.rows[r] >= 0)
                column[static_cast<std::size_t> (p.rows[r])] += p.weights[r];
        linear.solve (column);
        for (std::size_t i = 0; i < unknowns; ++i)
            response[i * ports + j] = column[i];
    }
    for (std::size_t r = 0; r < ports; ++r)
        for (std::size_t j = 0; j < ports; ++j)
        {
            const auto& p = layout[r];
            const double plus = p.plus < 0 ? 0.0 : response[static_cast<std::size_t> (p.plus) * ports + j];
            const double minus = p.minus < 0 ? 0.0 : response[static_cast<std::size_t> (p.minus) * ports + j];
            gain[r * ports + j] = plus - minus;
        }
}

double PortSolver::evaluate (const CircuitStamps& stamps, std::span<const double> v, std::span<double> out) noexcept
{
    // The linear circuit answers the port currents i with v = open - gain i;
    // a solution makes the residual v - open + gain i(v) vanish.
    stamps.portCurrents (v, current, slope);
    // The squared norm: the Newton step always descends it, where the largest
    // residual alone can grow along a good step and stall the line search.
    double merit = 0.0;
    for (std::size_t r = 0; r < ports; ++r)
    {
        const double* row = gain.data() + r * ports;
        double sum = v[r] - open[r];
        for (std::size_t j = 0; j < ports; ++j)
            sum += row[j] * current[j];
        out[r] = sum;
        if (!std::isfinite (sum))
            return std::numeric_limits<double>::infinity();
        merit += sum * sum;
    }
    return merit;
}

SolveOutcome PortSolver::newton (const CircuitStamps& stamps, int maxIterations, std::int64_t& iterations) noexcept
{
    double merit = evaluate (stamps, voltage, residual);
    bool fresh = false; // whether the factored Jacobian is this iterate's
    for (int iteration = 0; iteration < maxIterations; ++iteration)
    {
        ++iterations;
        if (!factored)
        {
            buildJacobian();
            if (!lu.factor (jacobian))
                return SolveOutcome::failed;
            factored = fresh = true;
        }
        for (std::size_t r = 0; r < ports; ++r)
            step[r] = -residual[r];
        lu.solve (step);

        if (!fresh)
        {
            // The Jacobian changes little from one iterate (or sample) to the next: a step through
            // its last factorisation costs a solve instead of a build and a factorisation.
            bool usable = true, small = true;
            for (std::size_t r = 0; r < ports; ++r)
            {
                usable = usable && std::isfinite (step[r]);
                small = small && std::abs (step[r]) <= chordTolerance * (portAbsoluteTolerance + portRelativeTolerance * std::abs (voltage[r]));
            }
            if (usable)
            {
                for (std::size_t r = 0; r < ports; ++r)
                    trial[r] = voltage[r] + step[r];
                const double trialMerit = evaluate (stamps, trial, trialResidual);
                if (small && trialMerit <= merit)
                {
                    voltage.swap (trial);
                    return SolveOutcome::converged;
                }
                if (trialMerit <= chordShare * merit)
                {
                    voltage.swap (trial);
                    residual.swap (trialResidual);
                    merit = trialMerit;
                    continue;
                }
            }
            // Not good enough: this iterate gets a Newton step of its own, with its own slopes.
            merit = evaluate (stamps, voltage, residual);
            buildJacobian();
            if (!lu.factor (jacobian))
            {
                factored = false;
                return SolveOutcome::failed;
            }
            fresh = true;
            for (std::size_t r = 0; r < ports; ++r)
                step[r] = -residual[r];
            lu.solve (step);
        }

        bool small = true;
        for (std::size_t r = 0; r < ports; ++r)
        {
            if (!std::isfinite (step[r]))
                return SolveOutcome::failed;
            small = small && std::abs (step[r]) <= portAbsoluteTolerance + portRelativeTolerance * std::abs (voltage[r]);
        }
        if (small)
        {
            for (std::size_t r = 0; r < ports; ++r)
                voltage[r] += step[r];
            return SolveOutcome::converged;
        }

        // A junction is not stepped further into conduction than a few VT at a
        // time: in a saturated transistor Newton proposes volts along an almost
        // flat direction, where the exponential makes any share of it too long.
        // The whole step shrinks, so it still points downhill.
        double lambda = 1.0, trialMerit = 0.0;
        for (std::size_t r = 0; r < ports; ++r)
        {
            const double limit = layout[r].junctionStep;
            if (limit > 0.0 && step[r] > limit && voltage[r] + step[r] > layout[r].junctionKnee)
                lambda = std::min (lambda, limit / step[r]);
        }
        // Damped step: a saturated tanh or a diode far into conduction makes the
        // full step overshoot, so halve it until the residual stops growing.
        for (int attempt = 1;; ++attempt)
        {
            for (std::size_t r = 0; r < ports; ++r)
                trial[r] = voltage[r] + lambda * step[r];
            trialMerit = evaluate (stamps, trial, trialResidual);
            if (trialMerit <= merit || attempt == portStepTrials)
                break;
            lambda *= 0.5;
        }
        if (lambda < minimumNewtonShare)
            if (const double bent = bentStep (stamps, std::min (merit, trialMerit)); bent < trialMerit)
            {
                trial.swap (bentTrial);
                trialResidual.swap (bentResidual);
                trialMerit = bent;
            }
        voltage.swap (trial);
        residual.swap (trialResidual);
        merit = trialMerit;
        fresh = false;
        // A step that had to be damped marks a hard sample (a device deep in saturation): it goes
        // on by plain Newton, every iterate with its own Jacobian.
        if (lambda < 1.0)
            factored = false;
    }

    return SolveOutcome::unconverged;
}

void PortSolver::buildJacobian() noexcept
{
    // d residual r / d voltage j: through every current of j's device, at the last evaluated iterate.
    for (std::size_t j = 0; j < ports; ++j)
    {
        const auto g = groups[j];
        const std::size_t column = j - g.first;
        for (std::size_t r = 0; r < ports; ++r)
        {
            const double* row = gain.data() + r * ports + g.first;
            double sum = r == j ? 1.0 : 0.0;
            for (std::size_t k = 0; k < g.size; ++k)
                sum += row[k] * slope[g.slopeOffset + k * g.size + column];
            jacobian[r * ports + j] = sum;
        }
    }
}

double PortSolver::bentStep (const CircuitStamps& stamps, double merit) noexcept
{
    // The Newton direction of an ill-conditioned system (a saturated transistor)
    // can be all but flat: Levenberg-Marquardt steps bend it towards the
    // steepest descent until the residual falls.
    double largest = 0.0;
    for (std::size_t r = 0; r < ports; ++r)
    {
        double g = 0.0;
        for (std::size_t k = 0; k < ports; ++k)
            g -= jacobian[k * ports + r] * residual[k];
        gradient[r] = g;
        for (std::size_t c = 0; c < ports; ++c)
        {
            double sum = 0.0;
            for (std::size_t k = 0; k < ports; ++k)
                sum += jacobian[k * ports + r] * jacobian[k * ports + c];
            normal[r * ports + c] = sum;
        }
        largest = std::max (largest, normal[r * ports + r]);
    }
    double trialMerit = std::numeric_limits<double>::infinity();
    double mu = 1.0e-6 * largest;
    factored = false; // lu is about to hold the damped normal equations
    for (int attempt = 0; attempt < portStepTrials && mu > 0.0; ++attempt, mu *= 10.0)
    {
        std::copy (normal.begin(), normal.end(), damped.begin());
        for (std::size_t r = 0; r < ports; ++r)
            damped[r * ports + r] += mu;
        if (!lu.factor (damped))
            continue;
        std::copy (gradient.begin(), gradient.end(), bentTrial.begin());
        lu.solve (bentTrial);
        for (std::size_t r = 0; r < ports; ++r)
            bentTrial[r] += voltage[r];
        trialMerit = evaluate (stamps, bentTrial, bentResidual);
        if (trialMerit < merit)
            break;
    }
    return trialMerit;
}

SolveOutcome PortSolver::solve (const CircuitStamps& stamps, const DenseLu& linear, std::span<const double> rhs,
                                std::span<double> x, bool extrapolate, int maxIterations,
                                std::int64_t& iterations) noexcept
{
    std::copy (rhs.begin(), rhs.end(), x.begin());
    linear.solve (x);
    for (std::size_t r = 0; r < ports; ++r)
    {
        open[r] = controlOf (layout[r], x);
        voltage[r] = extrapolate ? 2.0 * last[r] - beforeLast[r] : last[r];
    }

    // After a sample that did not converge the old Jacobian is no guide: the hard samples keep
    // their Newton path, and with it what they play.
    if (!extrapolate)
        factored = false;
    auto outcome = newton (stamps, maxIterations, iterations);
    if (outcome == SolveOutcome::unconverged)
    {
        // A hard-driven stage can send Newton far from the last sample. Walk the
        // sources there in steps instead: the last solution solves the equations
        // with these open voltages, each step starts from the one before.
        for (std::size_t r = 0; r < ports; ++r)
            target[r] = open[r];
        std::fill (start.begin(), start.end(), 0.0);
        std::copy (last.begin(), last.end(), voltage.begin());
        std::copy (start.begin(), start.end(), open.begin());
        evaluate (stamps, voltage, start); // v + gain i(v): the open voltages v solves
        for (int piece = 1; piece <= continuationSteps && outcome != SolveOutcome::failed; ++piece)
        {
            const double share = static_cast<double> (piece) / continuationSteps;
            for (std::size_t r = 0; r < ports; ++r)
                open[r] = start[r] + share * (target[r] - start[r]);
            factored = false;
            outcome = newton (stamps, maxIterations, iterations);
        }
    }

    // The port currents at the final voltages give every node through the linear response.
    stamps.portCurrents (voltage, current, slope);
    for (std::size_t i = 0; i < unknowns; ++i)
    {
        const double* row = response.data() + i * ports;
        double sum = x[i];
        for (std::size_t j = 0; j < ports; ++j)
            sum -= row[j] * current[j];
        x[i] = sum;
    }
    return outcome;
}

void PortSolver::accept() noexcept
{
    beforeLast.swap (last);
    std::copy (voltage.begin(), voltage.end(), last.begin());
}

void PortSolver::restart (std::span<const double> x) noexcept
{
    factored = false;
    for (std::size_t r = 0; r < ports; ++r)
        last[r] = beforeLast[r] = controlOf (layout[r], x);
}

} // namespace nq::dsp::circuit
