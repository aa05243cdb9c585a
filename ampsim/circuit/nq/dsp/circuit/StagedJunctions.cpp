#include "nq/dsp/circuit/StagedJunctions.h"

#include "nq/dsp/circuit/ReducedForm.h"
#include "nq/dsp/circuit/ReducedFormKernels.h"
#include "nq/dsp/circuit/StagedJunctionsSample.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::circuit
{
bool StagedJunctions::prepare (const CircuitStamps& stamps, const ReducedForm& form) noexcept
{
    kernel = nullptr;
    mark = -1;
    evaluations = factorisations = 0;
    unknowns = stages = 0;
    slopesHeld = false;
    const std::size_t ports = stamps.portCount();
    const auto devices = stamps.deviceList();
    if (ports == 0 || ports > maxUnknowns || stamps.opAmpCount() != 0 || stamps.foldedCellCount() != 0 ||
        devices.size() * 2 != ports || form.portGain().size() != ports * ports)
        return false;
    for (auto* lane : { is, inverseThermal, slopeScale, knee, stepLimit, ownA, ownB, inverseA, inverseB, newest, before,
                        newestOpen, newestSlope, leakForward, leakReverse, newestCross })
        std::fill_n (lane, maxUnknowns, 0.0);
    for (auto& c : column)
        std::fill_n (c, maxUnknowns, 0.0);
    std::fill_n (coupling, 4, 0.0);
    leaks = coupled = false;

    // Transistors alone, one after another on the ports, none wired straight to the one before it (a
    // collector into the next base, a shared emitter: coupled both ways, they would not solve in
    // stages) unless they are a pair alone, which solves as one stage through its Schur complement.
    const auto shares = [&] (std::size_t a, std::size_t b)
    {
        for (const std::size_t p : { 2 * a, 2 * a + 1 })
            for (const std::size_t q : { 2 * b, 2 * b + 1 })
                for (const auto x : { stamps.port (p).plus, stamps.port (p).minus })
                    for (const auto y : { stamps.port (q).plus, stamps.port (q).minus })
                        if (x >= 0 && x == y)
                            return true;
        return false;
    };
    for (std::size_t k = 0; k < devices.size(); ++k)
    {
        const Device& d = devices[k];
        if (d.type != DeviceType::bjt || d.firstPort != static_cast<std::int32_t> (2 * k) || d.p[2] < 0.0 ||
            !std::isfinite (d.p[2]))
            return false;
        if (k > 0 && shares (k - 1, k))
        {
            if (devices.size() != 2)
                return false;
            coupled = true;
        }
        if (d.p[2] > 0.0)
        {
            // As the devices' own law: the leakage is the reverse junction's current scaled, entering
            // the base and leaving the collector, carried by both junctions' currents.
            leaks = true;
            leakForward[2 * k] = d.p[3] * d.leakScale;
            leakReverse[2 * k + 1] = d.p[4] * d.leakScale;
            if (!(std::isfinite (leakForward[2 * k]) && std::isfinite (leakReverse[2 * k + 1])))
                return false;
        }
        for (std::size_t u = 2 * k; u < 2 * k + 2; ++u)
        {
            is[u] = d.p[0];
            inverseThermal[u] = d.inverseThermal;
            slopeScale[u] = d.p[0] * d.inverseThermal;
            const auto p = stamps.port (u);
            knee[u] = p.junctionKnee;
            stepLimit[u] = p.junctionStep > 0.0 ? p.junctionStep : 4.0 / d.inverseThermal;
            if (!(std::isfinite (is[u]) && is[u] > 0.0 && std::isfinite (inverseThermal[u]) && inverseThermal[u] > 0.0))
                return false;
        }
    }
    unknowns = ports;
    stages = devices.size();
    refresh (form.portGain());
    kernel = kernelFor (form);
    return kernel != nullptr;
}

void StagedJunctions::refresh (std::span<const double> gain) noexcept
{
    if (gain.size() != unknowns * unknowns)
        return;
    slopesHeld = false; // the stages' inverses were of the gain before
    for (std::size_t u = 0; u < unknowns; ++u)
        for (std::size_t r = 0; r < unknowns; ++r)
            column[u][r] = gain[r * unknowns + u];
    // The stages' blocks of the columns, packed as the sized sample reads them.
    for (std::size_t k = 0; k < stages; ++k)
    {
        const std::size_t first = 2 * k;
        for (std::size_t i = 0; i < 2; ++i)
        {
            ownA[first + i] = column[first][first + i];
            ownB[first + i] = column[first + 1][first + i];
            for (std::size_t u = 0; u < first; ++u)
                feed[2 * k * (k - 1) + 2 * u + i] = column[u][first + i];
        }
    }
    if (stages == 2)
        for (std::size_t i = 0; i < 2; ++i)
        {
            back[i] = column[2][i];
            back[2 + i] = column[3][i];
        }
}

void StagedJunctions::seed (std::span<const double> portVoltages) noexcept
{
    for (std::size_t u = 0; u < unknowns; ++u)
        newest[u] = before[u] = portVoltages[u];
    slopesHeld = false;
}

void StagedJunctions::acceptedPortVoltages (bool newestOne, std::span<double> out) const noexcept
{
    std::copy_n (newestOne ? newest : before, unknowns, out.begin());
}

StagedJunctions::Kernel StagedJunctions::kernelFor (const ReducedForm& f) const noexcept
{
    // The kernels fuse their products and sums (fewer instructions, and each sum rounded once).
    if (!formkernels::processorRunsAvx2() || !__builtin_cpu_supports ("fma"))
        return nullptr;
    // As a circuit of transistors' one-pass sample takes its form (see PortFormSample::kernelFor).
    bool plain = f.wideFold && f.gatherRows != nullptr && f.cells == 0 && f.probes == f.capacitorStates &&
                 f.inductorStates == 0 && f.ports == unknowns && f.active.size() == unknowns && f.stride >= unknowns &&
                 f.stride <= PortFormSample::largestStride &&
                 f.stride - unknowns <= f.capacitorStates + ReducedForm::spill;
    for (std::size_t j = 0; plain && j < unknowns; ++j)
        plain = f.active[j] == j;
    if (!plain)
        return nullptr;
    using stagedlaw::Kind;
    using stagedlaw::Layout;
    // Per layout, by the form's stride (a stride under the ports cannot be).
    // The input, the supplies' 1 and the states alone, as many sources as the stride has rows past the
    // ports: the sources' products then run with their count known when compiling.
    const bool fixed = f.inputCount == 1 && f.stateAt == 2 && f.sources == f.stateAt + f.capacitorStates &&
                       f.sources + unknowns == f.stride;
    const auto byStride = [&]<typename L> (L) -> Kernel
    {
        const auto sized = [&]<std::size_t padded> (std::integral_constant<std::size_t, padded>) -> Kernel
        { return fixed ? &Laid::wholeWide<L, padded, true> : &Laid::wholeWide<L, padded, false>; };
        switch (f.stride)
        {
            case 4:
                if constexpr (L::unknowns <= 4)
                    return &Laid::wholeWide<L, 4, false>;
                break;
            case 6: return &Laid::wholeWide<L, 6, false>;
            case 8: return sized (std::integral_constant<std::size_t, 8> {});
            case 10: return sized (std::integral_constant<std::size_t, 10> {});
            case 12: return sized (std::integral_constant<std::size_t, 12> {});
            case 14: return sized (std::integral_constant<std::size_t, 14> {});
            case 16: return sized (std::integral_constant<std::size_t, 16> {});
            default: break;
        }
        return nullptr;
    };
    // Chains of two and three stages (a drive or a fuzz of transistors), and a pair wired straight
    // together (a fuzz whose first transistor drives the second's base). A lone transistor solves no
    // faster so than through its own one-pass sample; a muff's two clipping stages in the middle, each
    // with its diodes, feed each other back too strongly for the stages' step (it converges slowly
    // between them, and solved as one their block costs more than the general solve).
    if (stages == 2 && coupled)
        return leaks ? byStride (Kind<Layout<2, 2>, true, true> {}) : byStride (Kind<Layout<2, 2>, false, true> {});
    if (stages == 2)
        return leaks ? byStride (Kind<Layout<2, 2>, true, false> {}) : byStride (Kind<Layout<2, 2>, false, false> {});
    if (stages == 3)
        return leaks ? byStride (Kind<Layout<2, 2, 2>, true, false> {})
                     : byStride (Kind<Layout<2, 2, 2>, false, false> {});
    return nullptr;
}
} // namespace nq::dsp::circuit
