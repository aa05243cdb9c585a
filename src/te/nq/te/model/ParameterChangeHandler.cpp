/*
 * Remembers the last parameter touched in learn mode until it is consumed or learning stops. It
 * stores the plug-in and the parameter's ID and looks the parameter up on every request, so no
 * pointer to a parameter is held that could go stale.
 */
#include "nq/te/model/ParameterChangeHandler.h"

#include "nq/te/model/AutomatableParameter.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/EngineBase.h"
#include "nq/te/model/MidiLearnState.h"

namespace nq::te
{
ParameterChangeHandler::ParameterChangeHandler (Edit& e) : edit (e)
{
    edit.engine.getMidiLearnState().addListener (*this);
}

ParameterChangeHandler::~ParameterChangeHandler() { edit.engine.getMidiLearnState().removeListener (*this); }

void ParameterChangeHandler::midiLearnStatusChanged (bool isActive)
{
    if (!isActive)
        pendingPlugin = nullptr;
}

void ParameterChangeHandler::parameterChanged (AutomatableParameter& param)
{
    if (!edit.engine.getMidiLearnState().isActive())
        return;
    pendingPlugin = &param.plugin;
    pendingParamID = param.paramID;
    // Delivered later from the message loop, so several quick touches can arrive as one change,
    // with the last touched parameter pending.
    sendChangeMessage();
}

const AutomatableParameter* ParameterChangeHandler::findPendingParam() const
{
    if (pendingPlugin == nullptr)
        return nullptr;
    const AutomatableParameter* found = nullptr;
    for (auto* p : pendingPlugin->getAutomatableParameters())
        if (p->paramID == pendingParamID)
            found = p;
    return found;
}

AutomatableParameter* ParameterChangeHandler::getPendingParam (bool consume)
{
    auto* found = const_cast<AutomatableParameter*> (findPendingParam());
    // A failed lookup also clears the pending state, even without consume.
    if (consume || found == nullptr)
        pendingPlugin = nullptr;
    return found;
}
} // namespace nq::te
