#pragma once

#include "nq/dsp/circuit/CircuitStamps.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace nq::dsp::circuit
{
class ReducedForm;

/** A whole sample of a chain of transistor stages (a fuzz or a drive of two or three transistors, each
    coupled to the next through a capacitor), its ports solved in stages: a Newton step solves stage
    after stage in the order of the signal, each transistor through its own 2 x 2 Jacobian and the steps
    of the stages before it, leaving out what a later stage feeds back; the residual is the whole
    circuit's, so a sample still ends on the circuit's own solution, within a stop far below hearing.
    A sample starts from the last one moved along its tangent through the last stages' inverses, and
    mostly ends after one evaluation: a few small products and one exponential per junction, instead
    of a factored Jacobian of every port. Two transistors wired straight together (the first's
    collector into the second's base) solve as one stage: the second through the Schur complement of
    the first, and the first taking back what the second's step feeds it, so that the step is the
    whole Jacobian's. A transistor's collector-base leakage is carried in its junctions' currents and
    slopes as the devices' own law carries it. Around it the form's products run with its rows in
    registers, as a circuit of transistors' one-pass sample runs them (see PortFormSample).

    Sized when compiling for its stages and the form's rows, and only where the processor has AVX2 and
    FMA and the form is plain; a circuit of any other kind keeps the general solve. prepare and refresh
    work on fixed arrays: nothing allocates. One thread at a time. Part of the simulator's inside. */
class StagedJunctions
{
public:
    static constexpr std::size_t lanes = 4, maxUnknowns = 8;

    /** Takes this circuit's transistors and its form (prepared and refreshed: its port gain, v = open -
        gain i). False where the circuit is not one it solves (another device, stages wired
        straight together in a chain of three, another count of stages, a form that does not fit a
        kernel); then sampleWhole must not be called. */
    bool prepare (const CircuitStamps& stamps, const ReducedForm& form) noexcept;

    /** Takes the form's port gain again after a knob moved (the form's rows keep their layout); the
        history carries on. */
    void refresh (std::span<const double> gain) noexcept;

    bool isReady() const noexcept { return kernel != nullptr; }

    /** A whole sample of the form: the sources' products with the rows in registers, the staged solve,
        the currents' products and the form's states moved on, as the form's begin, complete and
        advance around a solve of its ports; the sample is kept as the newest accepted one. Each Newton
        step adds one to `steps`. False where the solve does not end within a few steps or a value is
        not finite: nothing is accepted then, and the form is to begin the sample again. */
    bool sampleWhole (ReducedForm& form, const CircuitStamps& stamps, std::span<const double> inputs,
                      std::int64_t& steps, double& output) noexcept
    {
        return kernel (*this, form, stamps, inputs, steps, output);
    }

    /** Starts the history again from these port voltages (one per port), as the newest and the one
        before it. */
    void seed (std::span<const double> portVoltages) noexcept;

    /** The port voltages of the newest accepted sample (`newestOne`) or of the one before it. */
    void acceptedPortVoltages (bool newestOne, std::span<double> out) const noexcept;

    /** Evaluations of the junctions and factorisations of the stages since prepare, for measuring the
        cost. */
    std::int64_t evaluations = 0, factorisations = 0;

    /** Where the history was last handed to or from this solve (the circuit's step count then): a
        circuit compares it with its own to tell whether another solve moved on since. */
    std::int64_t mark = -1;

private:
    struct Laid; // the sample sized for its stages and rows (its own header)
    using Kernel = bool (*) (StagedJunctions&, ReducedForm&, const CircuitStamps&, std::span<const double>,
                             std::int64_t&, double&) noexcept;
    /** The kernel for these stages and this form, or null where none is compiled for them. */
    Kernel kernelFor (const ReducedForm& form) const noexcept;

    Kernel kernel = nullptr;
    std::size_t unknowns = 0, stages = 0; // every transistor's two junctions, its own stage
    // Per unknown, padded to whole vectors of four (the padding 0): the saturation current, the
    // reciprocal thermal voltage, their product, where its exponential takes off and the longest step
    // into conduction past there.
    alignas (32) double is[maxUnknowns] {};
    alignas (32) double inverseThermal[maxUnknowns] {};
    alignas (32) double slopeScale[maxUnknowns] {};
    alignas (32) double knee[maxUnknowns] {};
    alignas (32) double stepLimit[maxUnknowns] {};
    // Column u: each port's voltage change per ampere of port u's current (the port gain's column).
    alignas (32) double column[maxUnknowns][maxUnknowns] {};
    // Per stage k, on its two lanes from 2k on: its own columns on its own rows (the constant part of
    // its Jacobian), the first junction's column in ownA and the second's in ownB, and the columns of
    // its negated inverse at the newest sample's slopes the same way; then the earlier ports' columns on
    // its rows (what the stages before it feed it), port by port in pairs, from 2 k (k - 1) on.
    alignas (32) double ownA[maxUnknowns] {};
    alignas (32) double ownB[maxUnknowns] {};
    alignas (32) double inverseA[maxUnknowns] {};
    alignas (32) double inverseB[maxUnknowns] {};
    double feed[maxUnknowns * maxUnknowns] {};
    // A coupled pair's second stage's columns on the first's rows (what it feeds the first back), port
    // by port in pairs; its first stage's inverse times them, negated, at the newest sample's slopes.
    double back[4] {};
    alignas (32) double coupling[4] {};
    // Per unknown: the share of the leakage (over its reverse junction's current) in a forward
    // junction's current and in a reverse one's, 0 on the other lanes; the newest sample's forward
    // junctions' slopes along their reverse junctions.
    alignas (32) double leakForward[maxUnknowns] {};
    alignas (32) double leakReverse[maxUnknowns] {};
    alignas (32) double newestCross[maxUnknowns] {};
    bool leaks = false, coupled = false;
    // The newest accepted sample's port voltages, open voltages and slopes (which its stages' inverses
    // were factored at, while `slopesHeld`), and the port voltages of the one before it.
    alignas (32) double newest[maxUnknowns] {};
    alignas (32) double before[maxUnknowns] {};
    alignas (32) double newestOpen[maxUnknowns] {};
    alignas (32) double newestSlope[maxUnknowns] {};
    bool slopesHeld = false;
};
} // namespace nq::dsp::circuit
