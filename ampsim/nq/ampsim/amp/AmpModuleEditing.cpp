// The amp module's circuit editing, readings and output impedance: the edits apply to the selected
// model's selected channel.
#include "nq/ampsim/amp/AmpModule.h"

#include "nq/ampsim/amp/AmpCircuitActivity.h"

#include <cmath>

namespace nq::ampsim
{
// Passes circuit edits to the models for the model and channel the parameters request, turns the
// meter's readings into circuit activity, and works out the output impedance from the feedback. No
// engine is built here; updateOnMessageThread does that, at once when called through
// applyCircuitNow.
AmpModule::Diagnostics AmpModule::readDiagnostics() const noexcept
{
    if (handover.getActive() == nullptr)
        return {};
    return meter.read();
}

core::Result<void> AmpModule::setCircuitValue (const std::string& partId, double value)
{
    const int m = requestedModelIndex();
    return models.setValue (m, requestedChannelIndex (m), partId, value);
}

void AmpModule::resetCircuitValue (const std::string& partId) { models.resetValue (requestedModelIndex(), partId); }

void AmpModule::resetCircuit() { models.reset (requestedModelIndex()); }

bool AmpModule::hasCircuitEdits() const { return models.hasEdits (requestedModelIndex()); }

schematic::Description AmpModule::describeCircuit()
{
    const int m = requestedModelIndex();
    return models.describe (m, requestedChannelIndex (m), getActivePowerBackend() == "coupled");
}

CircuitActivity AmpModule::readCircuitActivity()
{
    if (meter.isResetPending())
        return {}; // nothing measured since the last read
    const auto d = readDiagnostics();
    // Asked for after the read, so each call reports the time since the previous one.
    meter.requestReset();
    if (d.samples == 0)
        return {};
    const int modelIndex = requestedModelIndex();
    return ampCircuitActivity (d, getPlayingModel (modelIndex), requestedChannelIndex (modelIndex));
}

double AmpModule::getOutputImpedanceRatio() const
{
    if (modelsSpeakerLoad())
        return 0.0;
    const int modelIndex = requestedModelIndex();
    const auto& model = getPlayingModel (modelIndex);
    const int channel = requestedChannelIndex (modelIndex);
    // A negative channel value means the channel sets no feedback of its own, and the power amp's
    // value applies.
    double feedback = channel >= 0 ? model.channels[(size_t)channel].feedbackDb : -1.0;
    if (!(feedback >= 0.0))
        feedback = model.powerAmp.feedbackDb;
    const double r = model.outputImpedanceRatio > 0.0 ? model.outputImpedanceRatio : 3.0;
    const double f = std::pow (10.0, (feedback > 0.0 ? feedback : 0.0) / 20.0);
    // Feedback lowers the ratio. With r = 3 and 6 dB, f is about 2.0 and the result about 3 / 4.98
    // = 0.60; at 0 dB, f is 1 and r comes back unchanged.
    return r / ((r + 1.0) * (f - 1.0) + 1.0);
}
} // namespace nq::ampsim
