#include "nq/dsp/circuit/PortFormSample.h"

#include "nq/dsp/circuit/JunctionEquations.h"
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
/** PortSolver::SolverDevices for a circuit of n / 2 transistors, each junction its own unknown in the
    ports' order: the port voltages are the unknowns, the transistors' law is worked out inline as the
    devices' pass works it out, and the slopes are followed device by device as followSlopes follows
    its devices of two ports. */
template <std::size_t n>
struct PortFormSample::Transistors
{
    [[gnu::always_inline]] static void evaluate (PortSolver& s, const CircuitStamps& stamps) noexcept
    {
        double* __restrict port = s.portVoltage.data();
        const double* __restrict voltage = s.voltage.data();
        for (std::size_t j = 0; j < n; ++j)
            port[j] = voltage[j];
        ++s.evaluations;
        junctionlaw::transistors<n / 2> (stamps.deviceList().data(), port, s.current.data(), s.slope.data());
    }

    [[gnu::always_inline]] static void follow (PortSolver& s) noexcept
    {
        const double* __restrict x = s.step.data();
        const double* __restrict slope = s.slope.data();
        double* __restrict i = s.current.data();
        const PortSolver::FollowedDevice* devices = s.followTwo.data();
        for (std::size_t d = 0; d < n / 2; ++d)
        {
            const double* row = slope + devices[d].slopeOffset;
            const double a = x[2 * d], b = x[2 * d + 1];
            i[2 * d] += (0.0 + row[0] * a) + row[1] * b;
            i[2 * d + 1] += (0.0 + row[2] * a) + row[3] * b;
        }
    }
};

template <std::size_t n, std::size_t padded>
__attribute__ ((target ("avx2"))) PortFormSample::End PortFormSample::sampleAvx2 (ReducedForm& f, PortSolver& s, const CircuitStamps& stamps,
                                                                                  std::span<const double> inputs, std::int64_t& iterations,
                                                                                  double& merit, double& output) noexcept
{
    using Lanes = formkernels::FormRowQuad;
    using Pair = formkernels::FormRowPair;
    constexpr std::size_t width = 4, full = padded / width, covered = full * width;
    constexpr bool pairLeft = covered < padded;
    // As PortSolver::solve picks its held sample (the last sample converged: the caller's to know).
    if (!(s.heldSample != nullptr && s.tangentHeld && s.factored && s.slopeHistory < 2)) [[unlikely]]
        return End::notTaken;

    // The form's begin: the sample's sources, their products into every row, the ports' open voltages.
    if (!f.historyTaken || stamps.historyVersion() != f.historySeen) [[unlikely]]
        f.takeHistory (stamps);
    f.sourceAt = f.historyAt;
    double* source = f.sourceSlots.data() + f.sourceAt;
    const std::size_t given = std::min (inputs.size(), f.inputCount);
    for (std::size_t i = 0; i < given; ++i)
        source[i] = inputs[i];
    for (std::size_t i = given; i < f.inputCount; ++i)
        source[i] = 0.0;
    Lanes sum[full > 0 ? full : 1] {};
    Pair rest {};
    formkernels::sumSources<padded> (f.sourceColumns.data(), source, f.sources, sum, rest);
    double* out = f.value.data();
#pragma GCC unroll 4
    for (std::size_t p = 0; p < full; ++p)
        formkernels::storeRows (out + width * p, sum[p]);
    if constexpr (pairLeft)
        formkernels::storeRows (out + covered, rest);
    double* open = s.open.data();
#pragma GCC unroll 16
    for (std::size_t r = 0; r < n; ++r)
        open[r] = r < covered ? sum[r / width][r % width] : rest[r - covered];

    const auto end = PortSolver::SizedSample::sample<n, false, Transistors<n>> (s, stamps, merit);
    if (end == PortSolver::HeldSampleEnd::longStep)
        return End::longStep;
    ++iterations;
    if (end == PortSolver::HeldSampleEnd::failed)
        return End::refused;

    // The form's complete: every port's current into every row, each kept as it is read.
    f.currentAt = f.advancedCurrentAt == 0 ? f.ports : 0;
    double* kept = f.currentSlots.data() + f.currentAt;
    const double* currents = s.current.data();
    const double* currentColumns = f.currentColumns.data();
#pragma GCC unroll 16
    for (std::size_t a = 0; a < n; ++a)
    {
        const double i = currents[a];
        kept[a] = i;
        const double* col = currentColumns + a * padded;
#pragma GCC unroll 4
        for (std::size_t p = 0; p < full; ++p)
        {
            Lanes c;
            std::memcpy (&c, col + width * p, sizeof (c));
            sum[p] -= c * i;
        }
        if constexpr (pairLeft)
        {
            Pair c;
            std::memcpy (&c, col + covered, sizeof (c));
            rest -= c * i;
        }
    }
    if (!formkernels::storeFinite<padded> (sum, rest, out))
        return End::refused;

    // The solver keeps the solution; the form's advance moves the capacitors' states into the other
    // set of sources.
    s.accept();
    f.historyAt = f.sourceAt == 0 ? f.slotStride : 0;
    // Every row past the ports at once, the states first: the room for the spill takes the rest.
    std::memcpy (f.sourceSlots.data() + f.historyAt + f.stateAt, out + n, (padded - n) * sizeof (double));
    f.advancedSinceTaken = true;
    f.advancedCurrentAt = f.currentAt;
    f.advancedCellsHeld = false;
    output = out[f.outputRow];
    return End::done;
}

SolveOutcome PortFormSample::goOn (PortSolver& ports, const CircuitStamps& stamps, double merit, int maxIterations,
                                   std::int64_t& iterations) noexcept
{
    return ports.afterHeldSample (stamps, PortSolver::HeldSampleEnd::longStep, merit, maxIterations, iterations, true);
}

PortFormSample::Kernel PortFormSample::kernelFor (const CircuitStamps& stamps, const ReducedForm& f, const PortSolver& s) noexcept
{
    static const bool avx2 = formkernels::processorRunsAvx2();
    const std::size_t n = s.count;
    if (!avx2 || stamps.opAmpCount() != 0 || stamps.foldedCellCount() != 0 || n == 0 || n % 2 != 0 || s.ports != n || s.chord)
        return nullptr;
    // The form: its rows in a kernel, the capacitors' states alone, every port's current entering it in order.
    const bool plainForm = f.wideFold && f.gatherRows != nullptr && f.cells == 0 && f.probes == f.capacitorStates && f.inductorStates == 0 && f.ports == n && f.active.size() == n && f.stride >= n && f.stride <= largestStride && f.stride - n <= f.capacitorStates + ReducedForm::spill;
    if (!plainForm)
        return nullptr;
    // The devices: transistors alone, one after another on the ports, each junction its own unknown.
    const auto devices = stamps.deviceList();
    bool plain = devices.size() == n / 2 && s.followOne.empty() && s.sharedGroups.empty() && s.followTwo.size() == n / 2 && s.active.size() == n;
    for (std::size_t d = 0; plain && d < devices.size(); ++d)
        plain = devices[d].type == DeviceType::bjt && devices[d].firstPort == static_cast<std::int32_t> (2 * d) && s.followTwo[d].port == 2 * d && s.followTwo[d].unknown[0] == 2 * d && s.followTwo[d].unknown[1] == 2 * d + 1 && s.followTwo[d].sign[0] == 1.0 && s.followTwo[d].sign[1] == 1.0;
    for (std::size_t j = 0; plain && j < n; ++j)
        plain = s.unknownOf[j] == j && s.signOf[j] == 1.0 && s.unknownPort[j] == j && s.active[j] == j && f.active[j] == j;
    if (!plain)
        return nullptr;
    // Per number of unknowns (two, four, six) and stride; a stride under the unknowns cannot be.
    static constexpr auto kernels = []<std::size_t... h> (std::index_sequence<h...>)
    {
        const auto ofUnknowns = []<std::size_t unknowns> (std::integral_constant<std::size_t, unknowns>)
        {
            return std::array<Kernel, sizeof...(h)> { kernelOf<unknowns, 2 * (h + 1)>()... };
        };
        return std::array<std::array<Kernel, sizeof...(h)>, 3> { ofUnknowns (std::integral_constant<std::size_t, 2> {}),
                                                                 ofUnknowns (std::integral_constant<std::size_t, 4> {}),
                                                                 ofUnknowns (std::integral_constant<std::size_t, 6> {}) };
    }
    (std::make_index_sequence<largestStride / 2> {});
    return n <= 6 ? kernels[n / 2 - 1][f.stride / 2 - 1] : nullptr;
}

} // namespace nq::dsp::circuit
