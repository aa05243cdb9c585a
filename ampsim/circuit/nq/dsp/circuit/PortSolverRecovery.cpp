// The samples Newton finds hard: the bent (Levenberg-Marquardt) step where its own direction is all
// but flat, and the walk of the sources for a sample whose Newton did not converge.
#include "nq/dsp/circuit/PortSolver.h"

#include <algorithm>
#include <limits>

namespace nq::dsp::circuit
{
namespace
{
// Dampings tried for one bent step, each ten times the last (as many as Newton's halvings).
constexpr int bentStepTrials = 11;

// Steps of the source walk for a sample whose Newton did not converge.
constexpr int continuationSteps = 8;
// The most pieces a walk takes, and the shortest share of the way one may cover.
constexpr int walkPieces = 64;
constexpr double shortestWalkStride = 1.0 / 1024.0;
} // namespace

double PortSolver::bentStep (const CircuitStamps& stamps, double merit) noexcept
{
    // The Newton direction of an ill-conditioned system (a saturated transistor)
    // can be all but flat: Levenberg-Marquardt steps bend it towards the
    // steepest descent until the residual falls.
    double largest = 0.0;
    for (std::size_t r = 0; r < count; ++r)
    {
        double g = 0.0;
        for (std::size_t k = 0; k < count; ++k)
            g -= unknown[k].weight * jacobian[k * count + r] * residual[k];
        gradient[r] = g;
        for (std::size_t c = 0; c < count; ++c)
        {
            double sum = 0.0;
            for (std::size_t k = 0; k < count; ++k)
                sum += unknown[k].weight * jacobian[k * count + r] * jacobian[k * count + c];
            normal[r * count + c] = sum;
        }
        largest = std::max (largest, normal[r * count + r]);
    }
    // The damping weighs each unknown as the ports it stands for, as the merit does.
    double trialMerit = std::numeric_limits<double>::infinity();
    double mu = 1.0e-6 * largest;
    factored = tangentHeld = false; // lu is about to hold the damped normal equations
    for (int attempt = 0; attempt < bentStepTrials && mu > 0.0; ++attempt, mu *= 10.0)
    {
        std::copy (normal.begin(), normal.end(), damped.begin());
        for (std::size_t r = 0; r < count; ++r)
            damped[r * count + r] += mu * unknown[r].weight;
        if (!factor (damped))
            continue;
        std::copy (gradient.begin(), gradient.end(), bentTrial.begin());
        solveHeld (bentTrial);
        for (std::size_t r = 0; r < count; ++r)
            bentTrial[r] += voltage[r];
        trialMerit = evaluate (stamps, bentTrial, bentResidual);
        if (trialMerit < merit)
            break;
    }
    return trialMerit;
}

SolveOutcome PortSolver::walk (const CircuitStamps& stamps, int maxIterations, std::int64_t& iterations) noexcept
{
    // A hard-driven stage can send Newton far from the last sample. Walk the
    // sources there in steps instead: the last solution solves the equations
    // with these open voltages, each step starts from the one before.
    std::copy (open.begin(), open.end(), target.begin());
    std::fill (start.begin(), start.end(), 0.0);
    std::copy (last.begin(), last.end(), voltage.begin());
    std::copy (start.begin(), start.end(), open.begin());
    evaluate (stamps, voltage, start); // v + gain i(v): the open voltages v solves
    // A piece that does not converge is walked again from the last one that did, in halves, so a
    // fuzz swinging across its range in one sample still ends on a solution.
    auto outcome = SolveOutcome::unconverged;
    double reached = 0.0, stride = 1.0 / continuationSteps;
    std::copy (voltage.begin(), voltage.end(), walkGood.begin());
    for (int piece = 0; piece < walkPieces && reached < 1.0; ++piece)
    {
        const double share = std::min (reached + stride, 1.0);
        for (std::size_t r = 0; r < count; ++r)
            open[r] = start[r] + share * (target[r] - start[r]);
        factored = false;
        outcome = newton (stamps, maxIterations, iterations, false);
        if (outcome == SolveOutcome::converged)
        {
            reached = share;
            std::copy (voltage.begin(), voltage.end(), walkGood.begin());
            stride = std::min (2.0 * stride, 1.0 / continuationSteps);
            continue;
        }
        if (outcome == SolveOutcome::failed || stride <= shortestWalkStride)
            break;
        std::copy (walkGood.begin(), walkGood.end(), voltage.begin());
        stride *= 0.5;
    }
    if (reached < 1.0 && outcome == SolveOutcome::converged)
        outcome = SolveOutcome::unconverged;
    finishCurrents (stamps);
    return outcome;
}
} // namespace nq::dsp::circuit
