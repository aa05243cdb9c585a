#pragma once

#include "nq/dsp/circuit/CircuitStamps.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace nq::dsp::circuit
{
class ReducedForm;

/** The ports' solve of a circuit whose devices are transistors and diodes alone (a fuzz, a muff), in
    stages: each transistor with the diodes that clip around it is one stage, and the stages follow one
    another in the order of the signal. A Newton step solves stage after stage, each through its own
    small Jacobian and the steps of the stages before it, leaving out what a later stage feeds back
    (a percent or so of the forward coupling in a chain of gain stages); the residual itself is the
    whole circuit's, so a sample still ends on the circuit's own solution, within a stop far below
    hearing. A solve costs a few small products and one exponential per junction a step, instead of a
    factored Jacobian of every port.

    Every junction is its own unknown and carries its current as a column of the port gain; a diode
    pair is one unknown, its two currents netted. Sized when compiling for its unknowns (in vectors of
    four). prepare and refresh work on fixed arrays: nothing allocates. One thread at a time. Part of
    the simulator's inside. */
class StagedJunctions
{
public:
    static constexpr std::size_t lanes = 4, maxQuads = 3, maxUnknowns = lanes * maxQuads;
    static constexpr std::size_t maxPorts = 2 * maxUnknowns, maxStage = 6;

    /** Takes this circuit's devices and its port gain (ports x ports: v = open - gain i). False where
        the circuit is not one it solves (another device, too many junctions, a diode pair whose two
        ports are not each other's mirror); then solve must not be called. */
    bool prepare (const CircuitStamps& stamps, std::span<const double> gain) noexcept;

    /** Takes the port gain again after a knob moved; the history carries on. */
    void refresh (std::span<const double> gain) noexcept;

    bool isReady() const noexcept { return kernel != nullptr; }

    /** Solves one sample for these open port voltages (one per port), starting from the line through
        the last two accepted samples, and writes the port currents (one per port). Each Newton step
        adds one to `steps`. False when it does not converge within a few steps or a value is not
        finite: nothing is accepted then. */
    bool solve (const double* open, double* currents, std::int64_t& steps) noexcept
    {
        return kernel (*this, open, currents, steps);
    }

    /** Picks the whole sample (see sampleWhole) for this form, where the form is one it takes: every
        port's current entering rows that fit a kernel, no folded cells, lamps or inductors, each
        junction on the port of its index, and a processor with AVX2. After prepare and a knob's move
        (the form's rows keep their layout). */
    void takeForm (const ReducedForm& form) noexcept;

    /** Whether sampleWhole serves (from takeForm on). */
    bool takesWholeSamples() const noexcept { return formKernel != nullptr; }

    /** A whole sample of the form, its ports solved as solve solves them: the sources' products with the
        rows in registers, the solve, the currents' products and the form's states moved on, as the
        form's begin, complete and advance around solve. False where the solve does not end or a row is
        not finite: nothing accepted, the form to begin the sample again. */
    bool sampleWhole (ReducedForm& form, const CircuitStamps& stamps, std::span<const double> inputs,
                      std::int64_t& steps, double& output) noexcept
    {
        return formKernel (*this, form, stamps, inputs, steps, output);
    }

    /** Keeps the last solve as the newest accepted sample. */
    void accept() noexcept
    {
        const auto nextAt = static_cast<std::uint8_t> (3 - lastAt - beforeAt);
        beforeAt = lastAt;
        lastAt = nextAt;
        openAt ^= 1;
        slopeAt ^= 1;
        slopesHeld = true;
    }

    /** Starts the history again from these port voltages (one per port), as the newest and the one
        before it. */
    void seed (std::span<const double> portVoltages) noexcept;

    /** The port voltages of the newest accepted sample (`newest`) or of the one before it. */
    void acceptedPortVoltages (bool newest, std::span<double> out) const noexcept;

    /** The unknowns' count and the stages', for tests and measurement. */
    std::size_t unknownCount() const noexcept { return unknowns; }
    std::size_t stageCount() const noexcept { return stages; }

    /** Evaluations of the junctions and factorisations of the stages since prepare, for measuring the
        cost. */
    std::int64_t evaluations = 0, factorisations = 0;

    /** Where the history was last handed to or from this solve (the circuit's step count then): a
        circuit compares it with its own to tell whether another solve moved on since. */
    std::int64_t mark = -1;

private:
    using Kernel = bool (*) (StagedJunctions&, const double*, double*, std::int64_t&) noexcept;
    struct Laid; // the sample sized for its stages (its own header)
    /** The columns from the port gain. */
    void takeColumns (std::span<const double> gain) noexcept;
    /** The kernel for these stages, or null where none is compiled for them. */
    Kernel kernelFor (bool pairs) const noexcept;

    enum class Kind : std::uint8_t
    {
        forward, // a transistor's base-emitter junction
        reverse, // its base-collector junction, which carries the leakage too
        diode,
        pair
    };
    struct Unknown
    {
        Kind kind = Kind::diode;
        std::uint8_t port = 0; // its port (a pair's first)
        double leakForward = 0.0, leakReverse = 0.0; // a reverse junction's leakage shares of its ports' currents
    };

    Kernel kernel = nullptr;
    using FormKernel = bool (*) (StagedJunctions&, ReducedForm&, const CircuitStamps&, std::span<const double>,
                                 std::int64_t&, double&) noexcept;
    FormKernel formKernel = nullptr;
    std::size_t unknowns = 0, ports = 0, quadsUsed = 0, stages = 0;
    Unknown unknown[maxUnknowns] {};
    std::uint8_t stageStart[maxUnknowns + 1] {};
    // Per unknown, padded to whole vectors of four (the padding 0): the saturation current, the
    // reciprocal thermal voltage, their product, 1 for a pair, where its exponential takes off and the
    // longest step into conduction past there.
    alignas (32) double is[maxUnknowns] {};
    alignas (32) double inverseThermal[maxUnknowns] {};
    alignas (32) double slopeScale[maxUnknowns] {};
    alignas (32) double pairLane[maxUnknowns] {};
    alignas (32) double knee[maxUnknowns] {};
    alignas (32) double stepLimit[maxUnknowns] {};
    // Column u: each unknown's voltage change per ampere of unknown u's current (the gain read on the
    // unknowns' ports, a reverse junction's leakage folded in).
    alignas (32) double column[maxUnknowns][maxUnknowns] {};
    // Per stage, row-major, its own columns on its own rows (the constant part of its Jacobian) and
    // its inverse, each from stageInverse[k] on; the earlier unknowns' columns on its rows, row by row
    // (what the stages before it feed it), from stageFeed[k] on.
    std::uint8_t stageInverse[maxUnknowns] {};
    std::uint8_t stageFeed[maxUnknowns] {};
    double own[maxUnknowns * maxStage] {};
    double inverse[maxUnknowns * maxStage] {};
    double feed[maxUnknowns * maxUnknowns] {};
    // The solve's voltages in three slots (the newest accepted, the one before and the next), the open
    // voltages and the slopes the stages were last factored at in two (the newest's, while
    // `slopesHeld`, and the next's): accept moves the slots round instead of copying.
    alignas (32) double voltages[3][maxUnknowns] {};
    alignas (32) double opens[2][maxUnknowns] {};
    alignas (32) double slopes[2][maxUnknowns] {};
    std::uint8_t lastAt = 0, beforeAt = 1, openAt = 0, slopeAt = 0;
    double* next() noexcept { return voltages[3 - lastAt - beforeAt]; }
    bool slopesHeld = false;
    // Every unknown a junction of its own on the port of its index, with no leakage: the currents are
    // the ports' as they are.
    bool directPorts = false;
};
} // namespace nq::dsp::circuit
