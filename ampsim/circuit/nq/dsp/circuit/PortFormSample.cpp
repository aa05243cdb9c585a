/*
 * Chooses, for a prepared circuit, the one-pass kernel compiled for its number of unknowns and row
 * stride, and resumes the solve when a kernel stops partway. The choice checks the processor, the
 * form, the devices and the index maps in turn, and the first mismatch gives null. The kernels
 * don't repeat these layout checks, so a pointer holds only for the form and solver it was chosen
 * for.
 */
#include "nq/dsp/circuit/PortFormSample.h"

#include "nq/dsp/circuit/PortFormSampleParts.h"

#include <array>
#include <utility>

namespace nq::dsp::circuit
{
SolveOutcome PortFormSample::goOn (PortSolver& ports, const CircuitStamps& stamps, double merit, int maxIterations,
                                   std::int64_t& iterations) noexcept
{
    // The end is fixed at longStep, so this suits only a sample that ended that way, with the
    // merit its kernel wrote.
    return ports.afterHeldSample (stamps, PortSolver::HeldSampleEnd::longStep, merit, maxIterations, iterations, true);
}

PortFormSample::Kernel PortFormSample::kernelFor (const CircuitStamps& stamps, const ReducedForm& f,
                                                  const PortSolver& s) noexcept
{
    static const bool avx2 = formkernels::processorRunsAvx2();
    const std::size_t n = s.count;
    if (!avx2 || stamps.opAmpCount() != 0 || stamps.foldedCellCount() != 0 || n == 0 || n % 2 != 0 || s.ports != n ||
        s.chord)
        return nullptr;
    // The form: its rows in a kernel, the capacitors' states alone, every port's current entering it in order.
    const bool plainForm = f.wideFold && f.gatherRows != nullptr && f.cells == 0 && f.probes == f.capacitorStates &&
                           f.inductorStates == 0 && f.ports == n && f.active.size() == n && f.stride >= n &&
                           f.stride <= largestStride && f.stride - n <= f.capacitorStates + ReducedForm::spill;
    // Having stride at least n keeps the unsigned stride - n from wrapping. Its upper bound
    // matters because advanceStates writes that many values, padding included, from the first
    // state's slot.
    if (!plainForm)
        return nullptr;
    // The devices: transistors alone, one after another on the ports, each junction its own unknown.
    const auto devices = stamps.deviceList();
    bool plain = devices.size() == n / 2 && s.followOne.empty() && s.sharedGroups.empty() &&
                 s.followTwo.size() == n / 2 && s.active.size() == n;
    // The kernels take device d's junctions from unknowns 2d and 2d + 1 and apply no signs: the
    // second transistor must start at port 2 and own unknowns 2 and 3. The sizes tested above keep
    // followTwo[d] in range.
    for (std::size_t d = 0; plain && d < devices.size(); ++d)
        plain = devices[d].type == DeviceType::bjt && devices[d].firstPort == static_cast<std::int32_t> (2 * d) &&
                s.followTwo[d].port == 2 * d &&
                s.followTwo[d].slopeOffset == static_cast<std::uint32_t> (devices[d].slopeOffset) &&
                s.followTwo[d].unknown[0] == 2 * d && s.followTwo[d].unknown[1] == 2 * d + 1 &&
                s.followTwo[d].sign[0] == 1.0 && s.followTwo[d].sign[1] == 1.0;
    for (std::size_t j = 0; plain && j < n; ++j)
        plain =
            s.unknownOf[j] == j && s.signOf[j] == 1.0 && s.unknownPort[j] == j && s.active[j] == j && f.active[j] == j;
    if (!plain)
        return nullptr;
    // Per number of unknowns (two, four, six) and stride; a stride under the unknowns cannot be.
    static constexpr auto kernels = []<std::size_t... h> (std::index_sequence<h...>)
    {
        const auto ofUnknowns = []<std::size_t unknowns> (std::integral_constant<std::size_t, unknowns>)
        { return std::array<Kernel, sizeof...(h)> { kernelOf<unknowns, 2 * (h + 1)>()... }; };
        return std::array<std::array<Kernel, sizeof...(h)>, 3> { ofUnknowns (std::integral_constant<std::size_t, 2> {}),
                                                                 ofUnknowns (std::integral_constant<std::size_t, 4> {}),
                                                                 ofUnknowns (
                                                                     std::integral_constant<std::size_t, 6> {}) };
    }
    (std::make_index_sequence<largestStride / 2> {});
    // Four unknowns with a stride of 10 pick kernels[1][4]. Eight would index a fourth row, which
    // the table lacks, hence the limit.
    return n <= 6 ? kernels[n / 2 - 1][f.stride / 2 - 1] : nullptr;
}

} // namespace nq::dsp::circuit
