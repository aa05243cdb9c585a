// The form a compiled circuit takes its samples through, chosen once where it changes, and a block
// of samples through it.
#include "nq/dsp/circuit/NonlinearCircuit.h"

#include <algorithm>
#include <array>
#include <cassert>

namespace nq::dsp::circuit
{
void NonlinearCircuit::pickSampleForm() noexcept
{
    // The kernels exclude one another by the devices they take (transistors alone; an OTA among the
    // ports; a lone junction; no device beside the op-amps), but for a drive's linear form of a lone
    // junction beside its forms of an op-amp against its rail (its sample tries the first, then the
    // other), and a lone op-amp's form, which runs alone before it runs watched, as processSample
    // tries them. The staged solve is asked for, and serves a circuit without op-amps only.
    if (!isValid())
        sampleForm = SampleForm::general;
    else if (stagedWanted && stagedReady && !linearReady)
        sampleForm = SampleForm::staged;
    else if (portKernel != nullptr)
        sampleForm = SampleForm::portForm;
    else if (otaKernel != nullptr)
        sampleForm = SampleForm::otaForm;
    else if (formLoneKernel != nullptr)
        sampleForm = SampleForm::loneJunction;
    else if (takesStagePairSamples())
        sampleForm = SampleForm::stagePair;
    else if (linearAlone)
        sampleForm = SampleForm::alone;
    else if (linearWatched)
        sampleForm = SampleForm::watched;
    else
        sampleForm = SampleForm::general;
}

void NonlinearCircuit::process (std::span<const double* const> inputs, std::span<double> outputs) noexcept
{
    assert (inputs.size() <= ReducedForm::runInputs);
    const std::size_t samples = outputs.size(), given = std::min (inputs.size(), ReducedForm::runInputs);
    // One sample's inputs side by side, for the samples that leave the kernel's run.
    const auto sampleAt = [&] (std::size_t i)
    {
        std::array<double, ReducedForm::runInputs> sample {};
        for (std::size_t k = 0; k < given; ++k)
            sample[k] = inputs[k][i];
        return sample;
    };
    if (sampleForm != SampleForm::alone)
    {
        withSample (
            [&] (auto sample)
            {
                for (std::size_t i = 0; i < samples; ++i)
                {
                    const auto side = sampleAt (i);
                    outputs[i] = sample (std::span<const double> { side.data(), given });
                }
            });
        return;
    }
    for (std::size_t i = 0; i < samples;)
    {
        if (!(isValid() && aloneNow))
        {
            const auto sample = sampleAt (i);
            outputs[i++] = processSample ({ sample.data(), given });
            continue;
        }
        std::array<const double*, ReducedForm::runInputs> from {};
        for (std::size_t k = 0; k < given; ++k)
            from[k] = inputs[k] + i;
        const std::size_t taken = linearForm.sampleAloneRun (linearStamps, { from.data(), given }, samples - i,
                                                             aloneBounds, outputs.data() + i);
        iterations += static_cast<std::int64_t> (taken);
        if (taken > 0)
            lastConverged = lastLinear = linearMoved = formMoved = true;
        i += taken;
        if (i == samples)
            break;
        // The sample the linear form refused, counted as sampleAloneForm counts it.
        ++iterations;
        const auto sample = sampleAt (i);
        outputs[i] = leaveLinearAlone ({ sample.data(), given });
        ++i;
    }
}
} // namespace nq::dsp::circuit
