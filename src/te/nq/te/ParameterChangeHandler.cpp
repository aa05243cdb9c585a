/*
 * Remembers the parameter changed last while MIDI learn is active and sends a change message,
 * after which getPendingParam looks it up by plug-in and ID.
 */
#include "nq/te/ParameterChangeHandler.h"

#include "nq/te/AutomatableParameter.h"
#include "nq/te/Edit.h"
#include "nq/te/Engine.h"
#include "nq/te/MidiLearnState.h"

namespace nq::te
{
ParameterChangeHandler::ParameterChangeHandler (Edit& e) : edit (e) {}

void ParameterChangeHandler::parameterChanged (AutomatableParameter& param)
{
    if (!edit.engine.getMidiLearnState().isActive())
        return;
    pendingPlugin = &param.plugin;
    pendingParamID = param.paramID;
    sendChangeMessage();
}

AutomatableParameter* ParameterChangeHandler::getPendingParam (bool consume)
{
    if (pendingPlugin == nullptr)
        return nullptr;
    AutomatableParameter* found = nullptr;
    for (auto* p : pendingPlugin->getAutomatableParameters())
        if (p->paramID == pendingParamID)
            found = p;
    // An ID the plug-in no longer lists clears the pending entry even without consume, so later
    // calls return null at once.
    if (consume || found == nullptr)
        pendingPlugin = nullptr;
    return found;
}
} // namespace nq::te
