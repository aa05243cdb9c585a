#pragma once

#include "nq/circuit/CircuitStamps.h"
#include "nq/circuit/DenseLu.h"

#include <cstdint>
#include <span>
#include <vector>

namespace nq::dsp::circuit
{
/** How a Newton solve ended. */
enum class SolveOutcome
{
    converged,
    unconverged,
    failed // non-finite values or a singular system
};

/** Solves a sample's equations through the nonlinear elements' ports: the
    linear rest of the circuit is factored once, which reduces each Newton
    step to a system of one unknown per device port (the controlling
    voltages) instead of one per node. The result is the same solution of
    the same equations, found at a fraction of the cost.

    `prepare` allocates; `solve`, `accept` and `restart` do not. Part of the
    simulator's inside. */
class PortSolver
{
public:
    /** Precomputes the linear response to each port's current; `linear` holds
        the factorisation of the circuit's transient matrix. */
    void prepare (const CircuitStamps& stamps, const DenseLu& linear);

    /** Recomputes the linear response after the linear part changed (a knob
        moved) and `linear` was factored again. Allocates nothing. */
    void refresh (const DenseLu& linear) noexcept;

    /** Solves one sample. rhs is the sample's right-hand side; x receives the
        unknowns. Newton starts from the line through the last two accepted
        samples when `extrapolate` is set, else from the last one. Each Newton
        step adds one to `iterations`. */
    SolveOutcome solve (const CircuitStamps& stamps, const DenseLu& linear, std::span<const double> rhs,
                        std::span<double> x, bool extrapolate, int maxIterations,
                        std::int64_t& iterations) noexcept;

    /** Keeps the last solve's port voltages as the newest accepted sample. */
    void accept() noexcept;

    /** The port voltages of the newest accepted sample. */
    std::span<const double> lastVoltages() const noexcept { return last; }

    /** Starts the history again from the port voltages of this solution. */
    void restart (std::span<const double> x) noexcept;

private:
    double evaluate (const CircuitStamps& stamps, std::span<const double> v, std::span<double> out) noexcept;
    double bentStep (const CircuitStamps& stamps, double merit) noexcept;
    SolveOutcome newton (const CircuitStamps& stamps, int maxIterations, std::int64_t& iterations) noexcept;
    void buildJacobian() noexcept;

    std::size_t ports = 0, unknowns = 0;
    std::vector<CircuitStamps::Port> layout;
    std::vector<CircuitStamps::Group> groups;
    std::vector<double> column;
    std::vector<double> response; // unknowns x ports: the solution's change per ampere of each port
    std::vector<double> gain; // ports x ports: each port voltage's change per ampere of each port
    std::vector<double> open; // port voltages with all port currents at 0
    std::vector<double> voltage, trial, residual, trialResidual, step, current, slope, jacobian;
    std::vector<double> last, beforeLast;
    std::vector<double> start, target; // open voltages at either end of a source walk
    std::vector<double> normal, damped, gradient, bentTrial, bentResidual; // the Levenberg-Marquardt step
    DenseLu lu; // of the Jacobian at an earlier iterate while `factored`
    bool factored = false;
};

} // namespace nq::dsp::circuit
