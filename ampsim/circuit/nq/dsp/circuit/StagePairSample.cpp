#include "nq/dsp/circuit/StagePairSample.h"

#include "nq/dsp/circuit/PortFormSampleParts.h"
#include "nq/dsp/circuit/StagePairSolve.h"

#include <array>
#include <cmath>
#include <utility>

namespace nq::dsp::circuit
{
namespace
{
constexpr std::size_t stagePorts = 4; // the stage, its clamp and the pair's two diodes
// Kernels with the sources' count fixed, per stride: from lowestUnder under the stride on.
constexpr std::size_t fixedCounts = 5, lowestUnder = 7;
} // namespace

template <std::size_t padded, std::size_t fixedSources>
__attribute__ ((target ("avx2"))) StagePairSample::End
StagePairSample::sampleAvx2 (OpAmpForm& f, std::span<const double> inputs, const StagePairStops& stops,
                             std::int64_t& iterations, std::uint32_t& raise, std::uint32_t& lower,
                             double& output) noexcept
{
    PortFormSample::Rows<padded> rows;
    if constexpr (fixedSources == 0)
        rows.begin (f.form, f.stamps, inputs);
    else
    {
        // The form's begin with its one input, the supply's 1 and the states' count known when compiling.
        ReducedForm& form = f.form;
        if (!form.historyTaken || f.stamps.historyVersion() != form.historySeen) [[unlikely]]
            form.takeHistory (f.stamps);
        form.sourceAt = form.historyAt;
        double* source = form.sourceSlots.data() + form.sourceAt;
        source[0] = inputs.empty() ? 0.0 : inputs[0];
        formkernels::sumFixedSources<padded, fixedSources, 1> (form.sourceColumns.data(), source, rows.sum, rows.rest);
        double* out = form.value.data();
#pragma GCC unroll 4
        for (std::size_t p = 0; p < rows.full; ++p)
            formkernels::storeRows (out + rows.width * p, rows.sum[p]);
        if constexpr (rows.pairLeft)
            formkernels::storeRows (out + rows.covered, rows.rest);
    }
    // The open voltages as the form's begin leaves them, from the registers.
    double* open = f.open.data();
#pragma GCC unroll 4
    for (std::size_t p = 0; p < stagePorts; ++p)
        open[p] = rows[p];
    if (!solveStagePair (f, rows[0], rows[2], stops, iterations))
        return End::refused;
    if (!rows.template complete<stagePorts> (f.form, f.junctionCurrents.data()))
        return End::refused;

    raise = lower = 0;
    OpAmpFormChecks::judge (f.checks.opAmps, f.form, raise, lower);
    if (raise != 0)
        return End::outside;
    output = rows.template advanceStates<stagePorts> (f.form);
    return End::done;
}

StagePairSample::Kernel StagePairSample::kernelFor (const ReducedForm& f) noexcept
{
    static const bool avx2 = formkernels::processorRunsAvx2();
    // The form: its rows in a kernel, the capacitors' states alone, every port's current entering it in order.
    bool plain = avx2 && f.wideFold && f.gatherRows != nullptr && f.cells == 0 && f.probes == f.capacitorStates &&
                 f.inductorStates == 0 && f.ports == stagePorts && f.active.size() == stagePorts &&
                 f.stride >= stagePorts && f.stride <= largestStride &&
                 f.stride - stagePorts <= f.capacitorStates + ReducedForm::spill;
    for (std::size_t j = 0; plain && j < stagePorts; ++j)
        plain = f.active[j] == j;
    if (!plain)
        return nullptr;
    // Per stride from the ports' four up, the general kernel and those with the sources' count fixed:
    // the input, the supply and the states, a row each beside the four ports, a few watched rows and
    // the output, so from seven under the stride to three under it.
    static constexpr auto kernels = []<std::size_t... h> (std::index_sequence<h...>)
    {
        const auto ofStride = []<std::size_t padded, std::size_t... c> (std::integral_constant<std::size_t, padded>,
                                                                        std::index_sequence<c...>)
        {
            // Under three sources (no state) the general kernel stands in.
            return std::array<Kernel, fixedCounts + 1> {
                &sampleAvx2<padded, 0>,
                &sampleAvx2<padded, (padded + c >= lowestUnder + 3 ? padded + c - lowestUnder : 0)>...
            };
        };
        return std::array<std::array<Kernel, fixedCounts + 1>, sizeof...(h)> { ofStride (
            std::integral_constant<std::size_t, stagePorts + 2 * h> {}, std::make_index_sequence<fixedCounts> {})... };
    }
    (std::make_index_sequence<(largestStride - stagePorts) / 2 + 1> {});
    const auto& ofStride = kernels[(f.stride - stagePorts) / 2];
    // The input, then the supply's 1, then the states alone: the fixed count gives their number too.
    const bool statesFollow = f.inputCount == 1 && f.stateAt == 2 && f.sources == f.stateAt + f.capacitorStates;
    const std::size_t c = f.sources + lowestUnder - f.stride; // the fixed count's place, where it has one
    if (statesFollow && f.sources >= 3 && f.sources + lowestUnder >= f.stride && c < fixedCounts)
        return ofStride[1 + c];
    return ofStride[0];
}

} // namespace nq::dsp::circuit
