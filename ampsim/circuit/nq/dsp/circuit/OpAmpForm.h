#pragma once

#include "nq/dsp/circuit/ChainClipper.h"
#include "nq/dsp/circuit/CircuitStamps.h"
#include "nq/dsp/circuit/DenseLu.h"
#include "nq/dsp/circuit/LoneJunction.h"
#include "nq/dsp/circuit/OutputStageTable.h"
#include "nq/dsp/circuit/PortSolver.h"
#include "nq/dsp/circuit/ReducedForm.h"
#include "nq/dsp/circuit/StagePairSample.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace nq::dsp::circuit
{
/** What a sample in a form checks of its op-amps, worked out when the form is built: the bounds
    are fixed by the op-amps' parts, so a sample only compares. */
struct OpAmpFormChecks
{
    /** How a form's devices are solved. */
    enum class Devices : std::uint8_t
    {
        none, // a linear circuit
        loneJunction, // the linear model's one diode or pair
        outputStage, // one op-amp's output stage and its clamp, on one voltage
        stageAndJunction, // those beside a lone pair of diodes: one voltage, the pair solved inside
        ports // Newton over the ports
    };
    /** One op-amp's mode in the form, its digit in the form's key, and its bounds: its input stage's
        drive as its transconductance times the input difference, against the limit that keeps it
        linear and the closer one it goes back under; its inner node's voltage likewise. */
    struct OpAmp
    {
        double transconductance, driveLimit, driveReturn, outputLimit, outputReturn;
        std::uint32_t mode, place;
    };
    std::vector<OpAmp> opAmps; // in the stamps' order, the watched values' too
    Devices devices = Devices::none;

    // An op-amp's modes in a form's key, a digit in base 3 each.
    static constexpr std::uint32_t linearMode = 0, outputStageMode = 1, fullMode = 2;

    /** Each op-amp outside what its mode solves adds to `raise` (the next form's key); each well inside
        adds what may lower it to `lower`. The bounds are written so that a value not a number is
        outside. Inlined, so that a form's sample keeps its registers across it. */
    [[gnu::always_inline]] static void judge (std::span<const OpAmp> list, const ReducedForm& form,
                                              std::uint32_t& raise, std::uint32_t& lower) noexcept
    {
        std::size_t watched = 0;
        for (const auto& o : list)
        {
            const double drive = std::abs (o.transconductance * form.watchedValue (watched));
            const double inner = std::abs (form.watchedValue (watched + 1));
            watched += 2;
            const bool driveInside = drive <= o.driveLimit;
            if (o.mode == linearMode)
            {
                if (!(driveInside && inner <= o.outputLimit))
                    raise += (driveInside ? outputStageMode : fullMode) * o.place;
            }
            else if (o.mode == outputStageMode && !driveInside)
                raise += o.place;
            else if (drive <= o.driveReturn)
                lower += (inner <= o.outputReturn ? o.mode : o.mode - outputStageMode) * o.place;
        }
    }
    // Whether every op-amp is linear: the form then holds their bounds on its watched pairs, and a
    // sample in which all keep inside them (nearly every one) is told so in one pass.
    bool allLinear = false;
};

/** The circuit built with some op-amps on their full model, some linear but for their output stage
    and rail clamp, the others linear: the form a sample takes while those op-amps are near a rail
    or their current limit (a comparator, an op-amp clipping) and the rest well inside. Part of the
    simulator's inside: NonlinearCircuit builds and switches them. */
struct OpAmpForm
{
    CircuitStamps stamps;
    DenseLu lu;
    PortSolver ports;
    ReducedForm form;
    std::vector<double> open;
    OpAmpFormChecks checks;
    bool current = false; // whether `lu` and `form` are of the knobs now
    bool usable = false; // whether its linear part could be factored at the knobs now
    // With one output stage and its clamp its only devices (both on the inner node's voltage), that
    // voltage is solved alone: its last value, the open voltage it solved and the slope there, and
    // the two ports' voltages and currents. Between evaluations a sample may follow the tangent at
    // the last one (its voltage, currents, slopes and the port gain it was taken at), while a bound
    // on the bend keeps the answer within the solve's tolerance.
    bool oneStage = false;
    double stageVolts = 0.0, stageOpen = 0.0, stageDerivative = 1.0e300;
    std::array<double, 2> stageVoltages {}, stageCurrents {};
    bool tangentHeld = false;
    double tangentVolts = 0.0;
    std::array<double, 2> tangentCurrents {}, tangentSlopes {}, tangentGain {};
    OutputStageBend tangentBend;
    // With that output stage and clamp beside a lone pair of diodes (ports 2 and 3) as its only
    // devices, the inner node's voltage is still solved alone, the pair solved from its table inside
    // each step (see NonlinearCircuit::solveStageAndJunction): stageVolts, stageOpen and
    // stageDerivative as above, the pair, and the four ports' voltages and currents.
    bool stageJunction = false;
    LoneJunction junction;
    // Or, in the pair's place, a diode (port 2) and a chain of two the other way (port 3): an
    // asymmetric clipper, solved by its own Newton inside each step.
    bool chainClipper = false;
    ChainClipper clipper;
    std::array<double, 4> junctionVoltages {}, junctionCurrents {};
    // The pair's open voltage at the last sample and the inner voltage's slope to it there: with
    // stageDerivative, where the next sample starts.
    double junctionOpen = 0.0, stagePerJunctionOpen = 0.0;
    OutputStageTable stageTable; // the stage and its clamp, for stageJunction
    StagePairSample::Kernel stagePairKernel = nullptr; // a stageJunction form's one-pass sample, or null

    /** Sets stageJunction where `oneOutputStage` (the form has one op-amp's output stage full and the
        others linear) and its devices are that stage and its clamp (ports 0 and 1, on its inner node)
        and a pair of diodes back to back (ports 2 and 3), and nothing else; the pair takes its law, the
        stage its table. Allocates. */
    void prepareStageBesidePair (bool oneOutputStage);
};

} // namespace nq::dsp::circuit
