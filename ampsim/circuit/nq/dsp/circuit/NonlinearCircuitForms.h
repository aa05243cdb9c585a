#pragma once

// The forms' one-pass samples, inline where withSample hands them to a caller's loop: each takes the
// sample where processSample would reach its form with nothing to do before it, and otherwise gives it
// to processSample (or goes on from where its kernel handed it back), so the values are the same.
// Included at the end of NonlinearCircuit.h.

namespace nq::dsp::circuit
{
[[gnu::always_inline]] inline bool NonlinearCircuit::sampleAloneForm (std::span<const double> inputs,
                                                                      double& output) noexcept
{
    ++iterations;
    if (!linearForm.sampleAlone (linearStamps, inputs, aloneBounds, output)) [[unlikely]]
        return false;
    lastConverged = lastLinear = linearMoved = formMoved = true;
    return true;
}

[[gnu::always_inline]] inline bool NonlinearCircuit::sampleWatchedForm (std::span<const double> inputs,
                                                                        double& output) noexcept
{
    if (entryForm != 0 || !linearForm.sampleWatched (linearStamps, inputs, output)) [[unlikely]]
        return false;
    // What solveInForm counts and moves on for a sample of the linear form.
    ++iterations;
    lastConverged = lastLinear = linearMoved = formMoved = true;
    if (formSamplesHeld > 0)
        --formSamplesHeld;
    return true;
}

[[gnu::always_inline]] inline void NonlinearCircuit::tookFormSample() noexcept
{
    lastConverged = lastLinear = linearMoved = formMoved = true;
    if (formSamplesHeld > 0)
        --formSamplesHeld;
    else
        entryForm = activeForm;
}

[[gnu::always_inline]] inline double NonlinearCircuit::aloneSample (std::span<const double> inputs) noexcept
{
    if (!(isValid() && aloneNow)) [[unlikely]]
        return processSample (inputs);
    double output = 0.0;
    if (sampleAloneForm (inputs, output)) [[likely]]
        return output;
    return leaveLinearAlone (inputs);
}

[[gnu::always_inline]] inline double NonlinearCircuit::watchedSample (std::span<const double> inputs) noexcept
{
    // The fold's countdown as processSample counts it, moved on only for a sample taken here.
    const bool folding = stamps.foldedCellCount() > 0;
    double output = 0.0;
    if (watchedNow && isValid() && !(folding && samplesToFoldCheck <= 1) && sampleWatchedForm (inputs, output))
        [[likely]]
    {
        samplesToFoldCheck -= folding ? 1 : 0;
        return output;
    }
    return processSample (inputs);
}

[[gnu::always_inline]] inline double NonlinearCircuit::loneJunctionSample (std::span<const double> inputs) noexcept
{
    // As processSample reaches that form: its kernel is picked only for a form with a junction (so
    // neither alone nor watched) and no folded cell.
    if (formLoneKernel == nullptr || !(isValid() && linearActive && !fullSolve && activeForm == 0 && entryForm == 0))
        [[unlikely]]
        return stagePairSample (inputs);
    double output = 0.0;
    const auto end = formLoneKernel (linearForm, linearStamps, lone, loneLimits, inputs.empty() ? 0.0 : inputs[0],
                                     iterations, output);
    if (end != LoneJunctionForm::End::done) [[unlikely]]
        return afterLoneFormSample (inputs, end);
    tookFormSample();
    return output;
}

[[gnu::always_inline]] inline double NonlinearCircuit::otaFormSample (std::span<const double> inputs) noexcept
{
    // A kernel is picked only for a valid circuit with no folded cell; as processSample reaches it.
    if (otaKernel == nullptr || !(linearActive && !fullSolve && activeForm == 0 && entryForm == 0)) [[unlikely]]
        return processSample (inputs);
    double output = 0.0, merit = 0.0;
    const auto end =
        otaKernel (linearForm, linearPorts, linearStamps, inputs, watchedBounds.data(), iterations, merit, output);
    if (end != OtaFormSample::End::done) [[unlikely]]
        return afterOtaFormSample (inputs, end, merit);
    tookFormSample();
    return output;
}

[[gnu::always_inline]] inline double NonlinearCircuit::portFormSample (std::span<const double> inputs) noexcept
{
    // A kernel is picked only for a valid circuit with no op-amp (and so no linear model).
    if (portKernel == nullptr || !(lastConverged && !fullSolve)) [[unlikely]]
        return processSample (inputs);
    double output = 0.0, merit = 0.0;
    const auto end = portKernel (form, ports, stamps, inputs, iterations, merit, output);
    if (end != PortFormSample::End::done) [[unlikely]]
        return afterPortFormSample (inputs, end, merit);
    lastConverged = formSolved = true;
    return output;
}
} // namespace nq::dsp::circuit
