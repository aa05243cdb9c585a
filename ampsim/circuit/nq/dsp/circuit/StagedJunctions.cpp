#include "nq/dsp/circuit/StagedJunctions.h"

#include "nq/dsp/circuit/ReducedForm.h"
#include "nq/dsp/circuit/ReducedFormKernels.h"
#include "nq/dsp/circuit/StagedJunctionsSample.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace nq::dsp::circuit
{

bool StagedJunctions::prepare (const CircuitStamps& stamps, std::span<const double> gain) noexcept
{
    kernel = nullptr;
    formKernel = nullptr;
    mark = -1;
    evaluations = factorisations = 0;
    unknowns = stages = 0;
    ports = stamps.portCount();
    if (ports == 0 || ports > maxPorts || gain.size() != ports * ports || stamps.opAmpCount() != 0 ||
        stamps.foldedCellCount() != 0)
        return false;
    slopesHeld = false;
    for (auto* lane : { is, inverseThermal, slopeScale, pairLane, knee, stepLimit, voltages[0], voltages[1],
                        voltages[2], opens[0], opens[1], slopes[0], slopes[1] })
        std::fill_n (lane, maxUnknowns, 0.0);
    for (auto& c : column)
        std::fill_n (c, maxUnknowns, 0.0);

    std::size_t portsTaken = 0;
    const auto add = [&] (const Device& d, Kind kind, std::size_t port) -> bool
    {
        if (unknowns == maxUnknowns || port >= ports)
            return false;
        const auto u = unknowns++;
        unknown[u] = { kind, static_cast<std::uint8_t> (port), 0.0, 0.0 };
        if (kind == Kind::reverse && d.p[2] > 0.0)
        {
            unknown[u].leakForward = d.p[3] * d.leakScale;
            unknown[u].leakReverse = d.p[4] * d.leakScale;
        }
        is[u] = d.p[0];
        inverseThermal[u] = d.inverseThermal;
        slopeScale[u] = d.p[0] * d.inverseThermal;
        pairLane[u] = kind == Kind::pair ? 1.0 : 0.0;
        const auto p = stamps.port (port);
        knee[u] = p.junctionKnee;
        stepLimit[u] = p.junctionStep > 0.0 ? p.junctionStep : 4.0 / d.inverseThermal;
        return std::isfinite (is[u]) && is[u] > 0.0 && std::isfinite (inverseThermal[u]) && inverseThermal[u] > 0.0;
    };
    // The nodes the stage being laid out touches: a transistor that shares one with it (a collector
    // straight into the next base, a shared emitter) is coupled both ways and joins it.
    CircuitStamps::Index stageNodes[2 * maxStage] {};
    std::size_t stageNodeCount = 0;
    const auto touches = [&] (std::size_t port)
    {
        const auto p = stamps.port (port);
        for (std::size_t i = 0; i < stageNodeCount; ++i)
            if ((p.plus >= 0 && stageNodes[i] == p.plus) || (p.minus >= 0 && stageNodes[i] == p.minus))
                return true;
        return false;
    };
    const auto takeNodes = [&] (std::size_t port)
    {
        const auto p = stamps.port (port);
        for (const auto node : { p.plus, p.minus })
            if (node >= 0 && stageNodeCount < 2 * maxStage)
                stageNodes[stageNodeCount++] = node;
    };
    for (const auto& d : stamps.deviceList())
    {
        const auto first = static_cast<std::size_t> (d.firstPort);
        if (first != portsTaken)
            return false;
        bool taken = false;
        switch (d.type)
        {
            case DeviceType::bjt:
                if (first + 1 >= ports)
                    return false;
                // Each transistor starts a stage of its own, unless it is wired straight to the last.
                if (stages == 0 || !(touches (first) || touches (first + 1)))
                {
                    stageStart[stages++] = static_cast<std::uint8_t> (unknowns);
                    stageNodeCount = 0;
                }
                taken = add (d, Kind::forward, first) && add (d, Kind::reverse, first + 1);
                takeNodes (first);
                takeNodes (first + 1);
                portsTaken += 2;
                break;
            case DeviceType::diode:
            case DeviceType::diodePair:
                // A diode clips around the transistor before it (or starts a stage of its own).
                if (stages == 0)
                    stageStart[stages++] = static_cast<std::uint8_t> (unknowns);
                taken = add (d, d.type == DeviceType::diode ? Kind::diode : Kind::pair, first);
                takeNodes (first);
                portsTaken += d.type == DeviceType::diode ? 1 : 2;
                break;
            default: return false;
        }
        if (!taken)
            return false;
    }
    if (portsTaken != ports || unknowns == 0)
        return false;
    stageStart[stages] = static_cast<std::uint8_t> (unknowns);
    directPorts = true;
    for (std::size_t u = 0; u < unknowns; ++u)
        directPorts = directPorts && unknown[u].port == u && unknown[u].leakForward == 0.0 &&
                      unknown[u].leakReverse == 0.0 &&
                      (unknown[u].kind == Kind::forward || unknown[u].kind == Kind::reverse);
    // A pair's second port must read its first one's voltage the other way round, so that one column
    // carries both currents.
    for (std::size_t u = 0; u < unknowns; ++u)
    {
        if (unknown[u].kind != Kind::pair)
            continue;
        const std::size_t a = unknown[u].port;
        for (std::size_t q = 0; q < ports; ++q)
        {
            const double g = gain[q * ports + a], h = gain[q * ports + a + 1];
            if (!(std::abs (g + h) <= 1.0e-9 * std::max (std::abs (g), 1.0e-12)))
                return false;
        }
    }
    for (std::size_t k = 0; k < stages; ++k)
        if (static_cast<std::size_t> (stageStart[k + 1] - stageStart[k]) > maxStage)
            return false;
    refresh (gain);

    quadsUsed = (unknowns + lanes - 1) / lanes;
    const bool pairs =
        std::any_of (unknown, unknown + unknowns, [] (const Unknown& k) { return k.kind == Kind::pair; });
    kernel = kernelFor (pairs);
    if (kernel == nullptr)
        return false;
    return true;
}

void StagedJunctions::takeColumns (std::span<const double> gain) noexcept
{
    for (std::size_t u = 0; u < unknowns; ++u)
    {
        const auto& k = unknown[u];
        const std::size_t p = k.port;
        for (std::size_t r = 0; r < unknowns; ++r)
        {
            const double* row = gain.data() + unknown[r].port * ports;
            // A reverse junction's current leaves its own port and, as leakage, the forward one's too.
            column[u][r] =
                k.kind == Kind::reverse ? k.leakForward * row[p - 1] + (1.0 + k.leakReverse) * row[p] : row[p];
        }
    }
}

void StagedJunctions::refresh (std::span<const double> gain) noexcept
{
    if (gain.size() != ports * ports)
        return;
    slopesHeld = false; // the stages' inverses were of the gain before
    takeColumns (gain);
    // The stages' blocks of the columns, packed as the sized sample reads them.
    std::size_t inverseAt = 0, feedAt = 0;
    for (std::size_t k = 0; k < stages; ++k)
    {
        const std::size_t first = stageStart[k], size = stageStart[k + 1] - first;
        stageInverse[k] = static_cast<std::uint8_t> (inverseAt);
        stageFeed[k] = static_cast<std::uint8_t> (feedAt);
        inverseAt += size * size;
        feedAt += size * first;
        for (std::size_t i = 0; i < size; ++i)
        {
            for (std::size_t j = 0; j < size; ++j)
                own[stageInverse[k] + i * size + j] = column[first + j][first + i];
            for (std::size_t u = 0; u < first; ++u)
                feed[stageFeed[k] + i * first + u] = column[u][first + i];
        }
    }
}

void StagedJunctions::seed (std::span<const double> portVoltages) noexcept
{
    for (std::size_t u = 0; u < unknowns; ++u)
        voltages[0][u] = voltages[1][u] = voltages[2][u] = portVoltages[unknown[u].port];
    lastAt = 0;
    beforeAt = 1;
    slopesHeld = false;
}

void StagedJunctions::acceptedPortVoltages (bool newest, std::span<double> out) const noexcept
{
    const double* from = voltages[newest ? lastAt : beforeAt];
    for (std::size_t u = 0; u < unknowns; ++u)
    {
        out[unknown[u].port] = from[u];
        if (unknown[u].kind == Kind::pair)
            out[unknown[u].port + 1u] = -from[u];
    }
}

void StagedJunctions::takeForm (const ReducedForm& f) noexcept
{
    formKernel = nullptr;
    if (kernel == nullptr || !directPorts || !formkernels::processorRunsAvx2())
        return;
    // As a circuit of transistors' one-pass sample takes its form (see PortFormSample::kernelFor).
    bool plain = f.wideFold && f.gatherRows != nullptr && f.cells == 0 && f.probes == f.capacitorStates &&
                 f.inductorStates == 0 && f.ports == ports && f.active.size() == ports && f.stride >= ports &&
                 f.stride <= PortFormSample::largestStride &&
                 f.stride - ports <= f.capacitorStates + ReducedForm::spill;
    for (std::size_t j = 0; plain && j < ports; ++j)
        plain = f.active[j] == j;
    if (!plain)
        return;
    using stagedlaw::Layout;
    if (stages == 3 && ports == 6)
        switch (f.stride)
        {
            case 6: formKernel = &Laid::wholeWide<Layout<2, 2, 2>, 6>; break;
            case 8: formKernel = &Laid::wholeWide<Layout<2, 2, 2>, 8>; break;
            case 10: formKernel = &Laid::wholeWide<Layout<2, 2, 2>, 10>; break;
            case 12: formKernel = &Laid::wholeWide<Layout<2, 2, 2>, 12>; break;
            case 14: formKernel = &Laid::wholeWide<Layout<2, 2, 2>, 14>; break;
            case 16: formKernel = &Laid::wholeWide<Layout<2, 2, 2>, 16>; break;
            default: break;
        }
}

StagedJunctions::Kernel StagedJunctions::kernelFor (bool pairs) const noexcept
{
    using stagedlaw::Layout;
    const bool avx2 = formkernels::processorRunsAvx2();
    const auto of = [avx2, pairs]<typename L> (L) -> Kernel
    {
        if (pairs)
            return avx2 ? &Laid::wide<L, true> : &Laid::plain<L, true>;
        return avx2 ? &Laid::wide<L, false> : &Laid::plain<L, false>;
    };
    const auto laidAs = [&] (std::initializer_list<std::size_t> sizes)
    {
        if (sizes.size() != stages)
            return false;
        std::size_t k = 0;
        for (const auto size : sizes)
        {
            if (static_cast<std::size_t> (stageStart[k + 1] - stageStart[k]) != size)
                return false;
            ++k;
        }
        return true;
    };
    // A chain of three gain stages, each coupled to the next through a capacitor (a fuzz of three
    // transistors). Fewer stages solve no faster so than through the held Jacobian of every port; a
    // muff's two clipping stages in the middle feed each other back too strongly for the stages' step
    // (it converges slowly between them, and solved as one their block costs more than the general
    // solve).
    if (laidAs ({ 2, 2, 2 }))
        return of (Layout<2, 2, 2> {});
    return nullptr;
}
} // namespace nq::dsp::circuit
