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
// An op-amp's modes in a form's key, a digit in base 3 each, as the circuit builds its forms.
constexpr std::uint32_t linearMode = 0, outputStageMode = 1, fullMode = 2;
constexpr std::size_t stagePorts = 4; // the stage, its clamp and the pair's two diodes
} // namespace

template <std::size_t padded>
__attribute__ ((target ("avx2"))) StagePairSample::End
StagePairSample::sampleAvx2 (OpAmpForm& f, std::span<const double> inputs, const StagePairStops& stops,
                             std::int64_t& iterations, std::uint32_t& raise, std::uint32_t& lower,
                             double& output) noexcept
{
    PortFormSample::Rows<padded> rows;
    rows.begin (f.form, f.stamps, inputs);
    // The open voltages as the form's begin leaves them, from the registers.
    double* open = f.open.data();
#pragma GCC unroll 4
    for (std::size_t p = 0; p < stagePorts; ++p)
        open[p] = rows[p];
    if (!solveStagePair (f, rows[0], rows[2], stops, iterations))
        return End::refused;
    if (!rows.template complete<stagePorts> (f.form, f.junctionCurrents.data()))
        return End::refused;

    // Each op-amp outside what its mode solves raises the key; each well inside may lower it. The
    // bounds are written so that a value not a number is outside.
    raise = lower = 0;
    std::size_t watched = 0;
    for (const auto& o : f.checks.opAmps)
    {
        const double drive = std::abs (o.transconductance * f.form.watchedValue (watched));
        const double inner = std::abs (f.form.watchedValue (watched + 1));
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
    // Per stride from the ports' four up.
    static constexpr auto kernels = []<std::size_t... h> (std::index_sequence<h...>)
    {
        return std::array<Kernel, sizeof...(h)> { &sampleAvx2<stagePorts + 2 * h>... };
    }
    (std::make_index_sequence<(largestStride - stagePorts) / 2 + 1> {});
    return kernels[(f.stride - stagePorts) / 2];
}

} // namespace nq::dsp::circuit
