#include "nq/dsp/circuit/OtaFormSample.h"

#include "nq/dsp/circuit/JunctionEquations.h"
#include "nq/dsp/circuit/OtaEquations.h"
#include "nq/dsp/circuit/PhaserFormSample.h"
#include "nq/dsp/circuit/PortFormSampleParts.h"
#include "nq/dsp/circuit/PortSolverSizedSample.h"
#include "nq/dsp/circuit/ReducedForm.h"
#include "nq/dsp/circuit/ReducedFormKernels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace nq::dsp::circuit
{
namespace
{
constexpr std::size_t unknowns = 4; // the OTA's input and pin, its clamp's voltage, the diode's
} // namespace

/** PortSolver::SolverDevices for the OTA (ports 0 and 1), its clamp (2) and the diode (3), each port
    its own unknown: their law worked out inline as the devices' pass works it out, and the slopes
    followed as followSlopes follows its devices of one port and of two. */
struct OtaFormSample::Devices
{
    [[gnu::always_inline]] static void evaluate (PortSolver& s, const CircuitStamps& stamps) noexcept
    {
        double* __restrict port = s.portVoltage.data();
        const double* __restrict voltage = s.voltage.data();
        for (std::size_t j = 0; j < unknowns; ++j)
            port[j] = voltage[j];
        ++s.evaluations;
        const Device* d = stamps.deviceList().data();
        double* __restrict i = s.current.data();
        double* __restrict slope = s.slope.data();
        double biasSlope = 0.0;
        const double bias = junctionlaw::junction (d[0].p[0], d[0].inverseThermal, port[1], biasSlope);
        dsp::circuit::selfBiasedOtaRows (bias, biasSlope, dsp::circuit::tanhOf (port[0] / dsp::circuit::otaInputScale),
                                         i, slope + d[0].slopeOffset);
        dsp::circuit::railClampRow (d[1], port[2], i + 2, slope + d[1].slopeOffset);
        i[3] = junctionlaw::junction (d[2].p[0], d[2].inverseThermal, port[3], slope[d[2].slopeOffset]);
    }

    [[gnu::always_inline]] static void follow (PortSolver& s) noexcept
    {
        // Each port reads its own unknown with the sign +1 (kernelFor): the step's own values.
        const double* __restrict x = s.step.data();
        const double* __restrict slope = s.slope.data();
        double* __restrict i = s.current.data();
        const auto& ota = s.followTwo[0];
        const double* row = slope + ota.slopeOffset;
        i[2] += 0.0 + slope[s.followOne[0].slopeOffset] * x[2];
        i[3] += 0.0 + slope[s.followOne[1].slopeOffset] * x[3];
        i[0] += (0.0 + row[0] * x[0]) + (0.0 + row[1] * x[1]);
        i[1] += (0.0 + row[2] * x[0]) + (0.0 + row[3] * x[1]);
    }
};

template <bool idle, std::size_t padded>
__attribute__ ((target ("avx2"))) OtaFormSample::End
OtaFormSample::sampleAvx2 (ReducedForm& f, PortSolver& s, const CircuitStamps& stamps, std::span<const double> inputs,
                           const ReducedForm::WatchedBounds* bounds, std::int64_t& iterations, double& merit,
                           double& output) noexcept
{
    constexpr std::size_t n = unknowns;
    // As PortSolver::solve picks its held sample (the last sample converged: the caller's to know).
    if (!(s.heldSample != nullptr && s.tangentHeld && s.factored && s.slopeHistory < 2)) [[unlikely]]
        return End::notTaken;

    // The form's begin: the sample's sources, their products into every row, the ports' open voltages.
    PortFormSample::Rows<padded> rows;
    rows.begin (f, stamps, inputs);
    // The ports' open voltages are the first row's four lanes.
    static_assert (n == PortFormSample::Rows<padded>::width);
    formkernels::storeRows (s.open.data(), rows.sum[0]);

    const auto end = PortSolver::SizedSample::sample<n, idle, Devices> (s, stamps, merit);
    if (end == PortSolver::HeldSampleEnd::longStep)
        return End::longStep;
    ++iterations;
    if (end == PortSolver::HeldSampleEnd::failed)
        return End::refused;

    // The form's complete: every port's current into every row, each kept as it is read.
    if (!rows.template complete<n> (f, s.current.data()))
        return End::refused;
    const double* out = f.value.data();
    const double* source = f.sourceSlots.data() + f.sourceAt;
    // Each op-amp's drive and inner voltage as watchedValue reads them, against its bounds: every
    // pair judged before one branch on them all.
    const auto read = [out, source] (const ReducedForm::WatchedRead& w)
    { return w.fromState ? (out[w.row] + source[w.column]) * w.scale : out[w.row]; };
    const ReducedForm::WatchedRead* watched = f.watchedRead.data();
    bool inside = true;
    for (std::size_t k = 0, pairs = f.watchedRead.size() / 2; k < pairs; ++k)
        inside = inside & (std::abs (bounds[k].driveScale * read (watched[2 * k])) <= bounds[k].driveLimit) &
                 (std::abs (read (watched[2 * k + 1])) <= bounds[k].innerLimit);
    if (!inside)
        return End::outside;

    // The solver keeps the solution; the form's advance moves the capacitors' states into the other
    // set of sources.
    output = rows.template advance<n> (f, s);
    return End::done;
}

SolveOutcome OtaFormSample::goOn (PortSolver& ports, const CircuitStamps& stamps, double merit, int maxIterations,
                                  std::int64_t& iterations) noexcept
{
    return ports.afterHeldSample (stamps, PortSolver::HeldSampleEnd::longStep, merit, maxIterations, iterations, true);
}

OtaFormSample::Kernel OtaFormSample::kernelFor (const CircuitStamps& stamps, const ReducedForm& f, std::size_t pairs,
                                                const PortSolver& s) noexcept
{
    static const bool avx2 = formkernels::processorRunsAvx2();
    constexpr std::size_t n = unknowns;
    // A phaser's four stages take a one pass of their own.
    if (const auto phaser = PhaserFormSample::kernelFor (stamps, f, pairs, s); phaser != nullptr)
        return phaser;
    if (!avx2 || stamps.foldedCellCount() != 0 || s.count != n || s.ports != n || s.chord)
        return nullptr;
    // The form: its rows in a kernel, the capacitors' states alone, every port's current entering it in order.
    const bool plainForm = f.wideFold && f.gatherRows != nullptr && f.cells == 0 && f.probes == f.capacitorStates &&
                           f.inductorStates == 0 && f.ports == n && f.active.size() == n && f.stride >= n &&
                           f.stride <= largestStride && f.stride - n <= f.capacitorStates + ReducedForm::spill &&
                           f.watchedRead.size() == 2 * pairs;
    if (!plainForm)
        return nullptr;
    // The devices: the OTA, its clamp and the diode on the ports in that order, each port its own unknown.
    const auto devices = stamps.deviceList();
    const auto is = [&] (std::size_t k, DeviceType type, std::int32_t firstPort)
    {
        return devices[k].type == type && devices[k].firstPort == firstPort &&
               devices[k].sideBySide == Device::SideBySide::none;
    };
    bool plain = devices.size() == 3 && is (0, DeviceType::selfBiasedOta, 0) && is (1, DeviceType::railClamp, 2) &&
                 is (2, DeviceType::diode, 3) && s.sharedGroups.empty() && s.active.size() == n;
    // followSlopes' runs: the clamp and the diode of one port each, then the OTA of two.
    const auto followed = [] (const PortSolver::FollowedDevice& device, std::uint32_t port, std::size_t ports)
    {
        return device.port == port && device.unknown[0] == port && device.sign[0] == 1.0 &&
               (ports == 1 || (device.unknown[1] == port + 1 && device.sign[1] == 1.0));
    };
    plain = plain && s.followOne.size() == 2 && s.followTwo.size() == 1 && followed (s.followOne[0], 2, 1) &&
            followed (s.followOne[1], 3, 1) && followed (s.followTwo[0], 0, 2);
    for (std::size_t j = 0; plain && j < n; ++j)
        plain =
            s.unknownOf[j] == j && s.signOf[j] == 1.0 && s.unknownPort[j] == j && s.active[j] == j && f.active[j] == j;
    if (!plain)
        return nullptr;
    // Per stride, and the idle ports' judgement as the solver has it now (picked again when it changes).
    static constexpr auto kernels = []<std::size_t... h> (std::index_sequence<h...>)
    {
        const auto ofIdle = []<bool idle> (std::bool_constant<idle>)
        { return std::array<Kernel, sizeof...(h)> { kernelOf<idle, 2 * (h + 1)>()... }; };
        return std::array<std::array<Kernel, sizeof...(h)>, 2> { ofIdle (std::false_type {}),
                                                                 ofIdle (std::true_type {}) };
    }
    (std::make_index_sequence<largestStride / 2> {});
    return kernels[s.idleByCurrent ? 1 : 0][f.stride / 2 - 1];
}

} // namespace nq::dsp::circuit
