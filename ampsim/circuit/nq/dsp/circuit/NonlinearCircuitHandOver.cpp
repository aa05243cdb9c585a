// The hand-over of the history between the op-amps' linear forms and the full model, and the forms
// brought to the knobs.
#include "nq/dsp/circuit/NonlinearCircuit.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::circuit
{
void NonlinearCircuit::switchModel (bool toLinear) noexcept
{
    if (!handOver (toLinear ? entryForm : fullForm))
        fullSamplesHeld = fullModelHold;
}

bool NonlinearCircuit::handOver (std::uint32_t target) noexcept
{
    if (target == fullForm)
        fullSamplesHeld = fullModelHold;
    else if (!formReady (target))
        return false;
    const bool partialNow = linearActive && activeForm != 0;
    // The giving form's capacitors into its stamps, where the receiving one reads them.
    if (!linearActive)
        form.storeHistory (stamps);
    else if (partialNow)
        partialForm (activeForm).form.storeHistory (partialForm (activeForm).stamps);
    else
        linearForm.storeHistory (linearStamps);
    const auto& giving = !linearActive ? stamps : partialNow ? partialForm (activeForm).stamps : linearStamps;
    if (target == fullForm && !linearMoved)
    {
        // No sample went through a linear form: the full model's history is the present one, but
        // for a fold of the cells made for the linear model's sample.
        stamps.takeCells (giving);
        foldCells();
        linearActive = false;
        gateAlone();
        return true;
    }
    // The last completed sample as the full model reads it; a form that took none since it was
    // handed one passes that on.
    if (!linearActive)
        for (std::size_t i = 0; i < handoverRaw.size(); ++i)
            handoverRaw[i] = formSolved ? form.unknownValue (i) : solution[i];
    else if (formMoved)
    {
        const auto& reduced = partialNow ? partialForm (activeForm).form : linearForm;
        for (std::size_t i = 0; i < handoverRaw.size(); ++i)
            handoverRaw[i] = reduced.acceptedValue (i);
        for (std::size_t k = 0; k < giving.opAmpCount(); ++k)
        {
            const auto& o = giving.opAmp (k);
            if (!o.linear)
                continue;
            auto& inner = handoverRaw[static_cast<std::size_t> (o.inner)];
            inner = o.halfSwing * std::atanh (std::clamp (inner / o.halfSwing, -0.995, 0.995));
        }
    }
    if (target == fullForm)
    {
        stamps.takeHistory (giving);
        foldCells();
        if (!stamps.isLinear())
            ports.restart (handoverRaw);
        std::copy (handoverRaw.begin(), handoverRaw.end(), solution.begin());
        formSolved = false;
        linearActive = linearMoved = formMoved = false;
        gateAlone();
        return true;
    }
    auto& receiving = target == 0 ? linearStamps : partialForm (target).stamps;
    // The inner nodes of its linear op-amps read as their output stages: the same voltage out.
    std::copy (handoverRaw.begin(), handoverRaw.end(), handover.begin());
    for (std::size_t k = 0; k < receiving.opAmpCount(); ++k)
    {
        const auto& o = receiving.opAmp (k);
        if (o.linear)
        {
            auto& inner = handover[static_cast<std::size_t> (o.inner)];
            inner = o.halfSwing * std::tanh (inner / o.halfSwing);
        }
    }
    receiving.takeHistory (giving);
    if (target != 0)
    {
        auto& f = partialForm (target);
        if (f.stamps.foldedCellCount() > 0 && f.form.fold (f.stamps) && !f.stamps.isLinear())
            f.ports.setGain (f.form.portGain());
        f.ports.restart (handover);
        if (f.oneStage || f.stageJunction)
        {
            const auto p = f.stamps.port (0);
            f.stageVolts = p.plus < 0 ? 0.0 : handover[static_cast<std::size_t> (p.plus)];
            f.stageDerivative = 1.0e300; // no slope yet: the first sample starts where the last ended
            f.stageOpen = 0.0;
            f.tangentHeld = false;
            f.junction.restart();
            f.clipper.restart();
            f.stagePerJunctionOpen = 0.0;
        }
    }
    else
    {
        if (linearStamps.foldedCellCount() > 0 && linearForm.fold (linearStamps) && !linearStamps.isLinear())
            takeLinearGain();
        if (!linearStamps.isLinear())
            linearPorts.restart (handover);
        if (loneJunction)
            lone.restart();
    }
    if (!linearActive)
        linearMoved = false;
    linearActive = true;
    activeForm = entryForm = target;
    formMoved = false;
    gateAlone();
    return true;
}

bool NonlinearCircuit::formReady (std::uint32_t key) noexcept
{
    if (key == 0)
        return linearReady;
    if (key >= fullForm || formSlots[key] < 0)
        return false;
    auto& f = partialForm (key);
    for (std::size_t k = 0; k < stamps.externalBiasCount(); ++k)
        f.stamps.setExternalBias (k, stamps.externalBias (k));
    if (!f.current)
    {
        f.current = true;
        f.usable = f.lu.factor (f.stamps.transientMatrix());
        if (f.usable)
        {
            f.form.refresh (f.stamps, f.lu);
            f.ports.setGain (f.form.portGain());
        }
    }
    return f.usable;
}

void NonlinearCircuit::setFormsControl (int control, double position) noexcept
{
    // Each form takes the knob now; only the one in use refactors at once, the others when next used.
    for (auto& f : partialForms)
    {
        f.stamps.setControl (control, position);
        f.current = false;
    }
    if (linearActive && activeForm != 0 && !formReady (activeForm))
        switchModel (false);
}

} // namespace nq::dsp::circuit
