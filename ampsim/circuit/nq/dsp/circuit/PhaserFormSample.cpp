#include "nq/dsp/circuit/PhaserFormSample.h"

#include "nq/dsp/circuit/JfetLanes.h"
#include "nq/dsp/circuit/JunctionEquations.h"
#include "nq/dsp/circuit/OtaLanes.h"
#include "nq/dsp/circuit/PortSolverSizedSample.h"
#include "nq/dsp/circuit/ReducedForm.h"
#include "nq/dsp/circuit/ReducedFormKernels.h"

#include <cmath>
#include <cstring>

namespace nq::dsp::circuit
{
namespace
{
constexpr std::size_t stages = 4;
} // namespace

/** PortSolver::SolverDevices for four OTAs (ports 0 to 3, each its own unknown): their law in four
    lanes as the devices' pass works it out, and the slopes followed as followSlopes follows its
    devices of one port. */
struct PhaserFormSample::HeldOtas
{
    [[gnu::always_inline]] static void evaluate (PortSolver& s, const CircuitStamps& stamps) noexcept
    {
        double* __restrict port = s.portVoltage.data();
        const double* __restrict voltage = s.voltage.data();
        for (std::size_t j = 0; j < stages; ++j)
            port[j] = voltage[j];
        ++s.evaluations;
        const Device* d = stamps.deviceList().data();
        const Device* const four[stages] = { d, d + 1, d + 2, d + 3 };
        otaLanes (four, port, s.current.data(), s.slope.data());
    }

    [[gnu::always_inline]] static void follow (PortSolver& s) noexcept
    {
        // Each port reads its own unknown with the sign +1 (kernelFor): the step's own values.
        const double* __restrict x = s.step.data();
        const double* __restrict slope = s.slope.data();
        double* __restrict i = s.current.data();
        const PortSolver::FollowedDevice* devices = s.followOne.data();
        for (std::size_t k = 0; k < stages; ++k)
            i[k] += 0.0 + slope[devices[k].slopeOffset] * x[k];
    }
};

/** PortSolver::SolverDevices for four JFETs, JFET k's gate on port 2k and its drain on port 2k + 1,
    every gate the first unknown and drain k unknown k + 1: their law in four lanes as the devices' pass
    works it out, and the slopes followed as followSlopes follows its devices of two ports. */
struct PhaserFormSample::SharedGateJfets
{
    [[gnu::always_inline]] static void evaluate (PortSolver& s, const CircuitStamps& stamps) noexcept
    {
        double* __restrict port = s.portVoltage.data();
        const double* __restrict voltage = s.voltage.data();
        for (std::size_t k = 0; k < stages; ++k)
        {
            port[2 * k] = voltage[0];
            port[2 * k + 1] = voltage[k + 1];
        }
        ++s.evaluations;
        const Device* d = stamps.deviceList().data();
        const Device* const four[stages] = { d, d + 1, d + 2, d + 3 };
        jfetLanes<junctionlaw::Quad> (four, port, s.current.data(), s.slope.data());
    }

    [[gnu::always_inline]] static void follow (PortSolver& s) noexcept
    {
        // As followSlopes takes a device of two ports, both signs +1 (kernelFor).
        const double* __restrict x = s.step.data();
        const double* __restrict slope = s.slope.data();
        double* __restrict i = s.current.data();
        using Pair = double __attribute__ ((vector_size (16)));
        const PortSolver::FollowedDevice* devices = s.followTwo.data();
        for (std::size_t k = 0; k < stages; ++k)
        {
            const double* row = slope + devices[k].slopeOffset;
            const Pair ab { x[0], x[k + 1] };
            Pair upper, lower, was;
            std::memcpy (&upper, row, sizeof (Pair));
            std::memcpy (&lower, row + 2, sizeof (Pair));
            std::memcpy (&was, i + 2 * k, sizeof (Pair));
            const Pair p = 0.0 + upper * ab, q = 0.0 + lower * ab;
            const Pair now = was + (__builtin_shufflevector (p, q, 0, 2) + __builtin_shufflevector (p, q, 1, 3));
            std::memcpy (i + 2 * k, &now, sizeof (Pair));
        }
    }
};

template <std::size_t n, bool idle, typename Devices>
__attribute__ ((target ("avx2"))) PhaserFormSample::End
PhaserFormSample::sampleAvx2 (ReducedForm& f, PortSolver& s, const CircuitStamps& stamps,
                              std::span<const double> inputs, const ReducedForm::WatchedBounds*,
                              std::int64_t& iterations, double& merit, double& output) noexcept
{
    // As PortSolver::solve picks its held sample (the last sample converged: the caller's to know).
    if (!(s.heldSample != nullptr && s.tangentHeld && s.factored && s.slopeHistory < 2)) [[unlikely]]
        return End::notTaken;

    // The form's begin: the sample's sources and their products into every row, through the form's own
    // kernel (its rows are too many to hold in registers), the ports' open voltages among them; with
    // fewer unknowns than ports (the JFETs' one gate), each unknown's as its port has it, as the solve
    // picks them.
    if constexpr (n == stages)
        f.begin (stamps, inputs, s.open);
    else
    {
        // The gates' port first, then each drain's (kernelFor).
        double portOpen[2 * stages];
        f.begin (stamps, inputs, { portOpen, f.ports });
        double* __restrict open = s.open.data();
        open[0] = portOpen[0];
        for (std::size_t k = 0; k < stages; ++k)
            open[k + 1] = portOpen[2 * k + 1];
    }

    const auto end = PortSolver::SizedSample::sample<n, idle, Devices> (s, stamps, merit);
    if (end == PortSolver::HeldSampleEnd::longStep)
        return End::longStep;
    ++iterations;
    if (end == PortSolver::HeldSampleEnd::failed)
        return End::refused;

    if (!f.complete (s.current))
        return End::refused;
    // Every op-amp inside its linear bounds, as the general sample judges its linear form.
    if (!f.watchedPairsInside())
        return End::outside;
    const double* out = f.value.data();
    // The solver keeps the solution; the capacitors' states (the rows past the ports) go into the other
    // set of sources, as the form's advance moves them.
    s.accept();
    f.historyAt = f.sourceAt == 0 ? f.slotStride : 0;
    double* next = f.sourceSlots.data() + f.historyAt + f.stateAt;
    const std::size_t states = f.capacitorStates, ports = f.ports;
    std::memcpy (next, out + ports, states * sizeof (double));
    f.advancedSinceTaken = true;
    f.advancedCurrentAt = f.currentAt;
    f.advancedCellsHeld = false;
    output = out[f.outputRow];
    return End::done;
}

bool PhaserFormSample::plainFor (const CircuitStamps& stamps, const ReducedForm& f, std::size_t pairs,
                                 const PortSolver& s, std::size_t n, std::size_t portCount) noexcept
{
    static const bool avx2 = formkernels::processorRunsAvx2();
    // The form: its rows in kernels, the capacitors' states alone, the four active ports' currents
    // entering it in order; the devices the four stages' alone, their ports read with the sign +1.
    bool plain = avx2 && portCount <= 2 * stages && stamps.foldedCellCount() == 0 && s.count == n &&
                 s.ports == portCount && !s.chord && s.sharedGroups.empty() && s.active.size() == stages &&
                 f.gatherRows != nullptr && f.takeRows != nullptr && f.cells == 0 && f.probes == f.capacitorStates &&
                 f.inductorStates == 0 && f.ports == portCount && f.active.size() == stages &&
                 f.watchedRead.size() == 2 * pairs && stamps.deviceList().size() == stages;
    for (std::size_t k = 0; plain && k < stages; ++k)
        plain = s.active[k] == f.active[k];
    for (std::size_t p = 0; plain && p < portCount; ++p)
        plain = s.signOf[p] == 1.0;
    return plain;
}

PhaserFormSample::Kernel PhaserFormSample::kernelFor (const CircuitStamps& stamps, const ReducedForm& f,
                                                      std::size_t pairs, const PortSolver& s) noexcept
{
    const auto devices = stamps.deviceList();
    // Four externally biased OTAs side by side, OTA k on port k and unknown k.
    if (plainFor (stamps, f, pairs, s, stages, stages))
    {
        bool otas =
            devices[0].sideBySide == Device::SideBySide::otaQuad && s.followOne.size() == stages && s.followTwo.empty();
        for (std::size_t k = 0; otas && k < stages; ++k)
        {
            const auto& followed = s.followOne[k];
            otas = devices[k].type == DeviceType::ota && devices[k].firstPort == static_cast<std::int32_t> (k) &&
                   followed.port == k && followed.unknown[0] == k && followed.sign[0] == 1.0 &&
                   followed.slopeOffset == static_cast<std::uint32_t> (devices[k].slopeOffset) && s.unknownOf[k] == k &&
                   s.unknownPort[k] == k && s.active[k] == k;
        }
        if (otas)
            return s.idleByCurrent ? &sampleAvx2<stages, true, HeldOtas> : &sampleAvx2<stages, false, HeldOtas>;
    }
    // Four JFETs in two pairs side by side (the four lanes of one pass), their gates one unknown.
    if (plainFor (stamps, f, pairs, s, stages + 1, 2 * stages))
    {
        bool jfets = devices[0].sideBySide == Device::SideBySide::jfets &&
                     devices[2].sideBySide == Device::SideBySide::jfets && s.followOne.empty() &&
                     s.followTwo.size() == stages && s.unknownPort[0] == 0;
        for (std::size_t k = 0; jfets && k < stages; ++k)
        {
            const auto& followed = s.followTwo[k];
            const auto gate = 2 * k, drain = 2 * k + 1;
            jfets = devices[k].type == DeviceType::jfet && devices[k].firstPort == static_cast<std::int32_t> (gate) &&
                    followed.port == gate && followed.unknown[0] == 0 && followed.unknown[1] == k + 1 &&
                    followed.sign[0] == 1.0 && followed.sign[1] == 1.0 &&
                    followed.slopeOffset == static_cast<std::uint32_t> (devices[k].slopeOffset) &&
                    s.unknownOf[gate] == 0 && s.unknownOf[drain] == k + 1 && s.unknownPort[k + 1] == drain &&
                    s.active[k] == drain;
        }
        if (jfets)
            return s.idleByCurrent ? &sampleAvx2<stages + 1, true, SharedGateJfets>
                                   : &sampleAvx2<stages + 1, false, SharedGateJfets>;
    }
    return nullptr;
}

} // namespace nq::dsp::circuit
