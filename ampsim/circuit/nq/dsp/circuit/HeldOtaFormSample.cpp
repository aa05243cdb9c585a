#include "nq/dsp/circuit/HeldOtaFormSample.h"

#include "nq/dsp/circuit/OtaLanes.h"
#include "nq/dsp/circuit/PortSolverSizedSample.h"
#include "nq/dsp/circuit/ReducedForm.h"
#include "nq/dsp/circuit/ReducedFormKernels.h"

#include <cmath>

namespace nq::dsp::circuit
{
namespace
{
constexpr std::size_t unknowns = 4; // each OTA's input
} // namespace

/** PortSolver::SolverDevices for the four OTAs (ports 0 to 3, each its own unknown): their law in four
    lanes as the devices' pass works it out, and the slopes followed as followSlopes follows its
    devices of one port. */
struct HeldOtaFormSample::Devices
{
    [[gnu::always_inline]] static void evaluate (PortSolver& s, const CircuitStamps& stamps) noexcept
    {
        double* __restrict port = s.portVoltage.data();
        const double* __restrict voltage = s.voltage.data();
        for (std::size_t j = 0; j < unknowns; ++j)
            port[j] = voltage[j];
        ++s.evaluations;
        const Device* d = stamps.deviceList().data();
        const Device* const four[4] = { d, d + 1, d + 2, d + 3 };
        otaLanes (four, port, s.current.data(), s.slope.data());
    }

    [[gnu::always_inline]] static void follow (PortSolver& s) noexcept
    {
        // Each port reads its own unknown with the sign +1 (kernelFor): the step's own values.
        const double* __restrict x = s.step.data();
        const double* __restrict slope = s.slope.data();
        double* __restrict i = s.current.data();
        const PortSolver::FollowedDevice* devices = s.followOne.data();
        for (std::size_t k = 0; k < unknowns; ++k)
            i[k] += 0.0 + slope[devices[k].slopeOffset] * x[k];
    }
};

template <bool idle>
__attribute__ ((target ("avx2"))) HeldOtaFormSample::End
HeldOtaFormSample::sampleAvx2 (ReducedForm& f, PortSolver& s, const CircuitStamps& stamps,
                               std::span<const double> inputs, const ReducedForm::WatchedBounds* bounds,
                               std::int64_t& iterations, double& merit, double& output) noexcept
{
    constexpr std::size_t n = unknowns;
    // As PortSolver::solve picks its held sample (the last sample converged: the caller's to know).
    if (!(s.heldSample != nullptr && s.tangentHeld && s.factored && s.slopeHistory < 2)) [[unlikely]]
        return End::notTaken;

    // The form's begin: the sample's sources and their products into every row, through the form's own
    // kernel (its rows are too many to hold in registers), the ports' open voltages among them.
    f.begin (stamps, inputs, s.open);

    const auto end = PortSolver::SizedSample::sample<n, idle, Devices> (s, stamps, merit);
    if (end == PortSolver::HeldSampleEnd::longStep)
        return End::longStep;
    ++iterations;
    if (end == PortSolver::HeldSampleEnd::failed)
        return End::refused;

    if (!f.complete (s.current))
        return End::refused;
    const double* out = f.value.data();
    const double* source = f.sourceSlots.data() + f.sourceAt;
    // Each op-amp's drive and inner voltage as watchedValue reads them, against its bounds: every pair
    // judged before one branch on them all.
    const auto read = [out, source] (const ReducedForm::WatchedRead& w)
    { return w.fromState ? (out[w.row] + source[w.column]) * w.scale : out[w.row]; };
    const ReducedForm::WatchedRead* watched = f.watchedRead.data();
    bool inside = true;
    for (std::size_t k = 0, pairs = f.watchedRead.size() / 2; k < pairs; ++k)
        inside = inside & (std::abs (bounds[k].driveScale * read (watched[2 * k])) <= bounds[k].driveLimit) &
                 (std::abs (read (watched[2 * k + 1])) <= bounds[k].innerLimit);
    if (!inside)
        return End::outside;
    // The solver keeps the solution; the capacitors' states (the rows past the ports) go into the other
    // set of sources, as the form's advance moves them.
    s.accept();
    f.historyAt = f.sourceAt == 0 ? f.slotStride : 0;
    double* next = f.sourceSlots.data() + f.historyAt + f.stateAt;
    const std::size_t states = f.capacitorStates;
    for (std::size_t r = 0; r < states; ++r)
        next[r] = out[n + r];
    f.advancedSinceTaken = true;
    f.advancedCurrentAt = f.currentAt;
    f.advancedCellsHeld = false;
    output = out[f.outputRow];
    return End::done;
}

HeldOtaFormSample::Kernel HeldOtaFormSample::kernelFor (const CircuitStamps& stamps, const ReducedForm& f,
                                                        std::size_t pairs, const PortSolver& s) noexcept
{
    static const bool avx2 = formkernels::processorRunsAvx2();
    constexpr std::size_t n = unknowns;
    if (!avx2 || stamps.foldedCellCount() != 0 || s.count != n || s.ports != n || s.chord)
        return nullptr;
    // The form: its rows in kernels, the capacitors' states alone, every port's current entering it in order.
    const bool plainForm = f.gatherRows != nullptr && f.takeRows != nullptr && f.cells == 0 &&
                           f.probes == f.capacitorStates && f.inductorStates == 0 && f.ports == n &&
                           f.active.size() == n && f.watchedRead.size() == 2 * pairs;
    if (!plainForm)
        return nullptr;
    // The devices: four externally biased OTAs side by side, OTA k on port k.
    const auto devices = stamps.deviceList();
    bool plain = devices.size() == n && devices[0].sideBySide == Device::SideBySide::otaQuad &&
                 s.sharedGroups.empty() && s.active.size() == n && s.followOne.size() == n && s.followTwo.empty();
    for (std::size_t k = 0; plain && k < n; ++k)
    {
        const auto& followed = s.followOne[k];
        plain = devices[k].type == DeviceType::ota && devices[k].firstPort == static_cast<std::int32_t> (k) &&
                followed.port == k && followed.unknown[0] == k && followed.sign[0] == 1.0 &&
                followed.slopeOffset == static_cast<std::uint32_t> (devices[k].slopeOffset) && s.unknownOf[k] == k &&
                s.signOf[k] == 1.0 && s.unknownPort[k] == k && s.active[k] == k && f.active[k] == k;
    }
    if (!plain)
        return nullptr;
    // The idle ports' judgement as the solver has it now (picked again when it changes).
    return s.idleByCurrent ? &sampleAvx2<true> : &sampleAvx2<false>;
}

} // namespace nq::dsp::circuit
