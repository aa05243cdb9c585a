#pragma once

#include "nq/te/model/MidiLearnState.h"
#include "nq/te/model/Plugin.h"

#include <juce_events/juce_events.h>

namespace nq::te
{
class AutomatableParameter;
class Edit;

/** The control the user touched last while MIDI learn is on: the parameter waiting for
    the next controller message to be bound to it. Broadcasts a change when a parameter
    starts waiting. Learn mode going off forgets it, so a later learn pass starts with
    nothing waiting. Message thread. */
class ParameterChangeHandler
    : public juce::ChangeBroadcaster
    , private MidiLearnState::Listener
{
public:
    explicit ParameterChangeHandler (Edit&);
    ~ParameterChangeHandler() override;

    /** A control was touched; while learning it becomes the pending parameter. */
    void parameterChanged (AutomatableParameter&);

    bool isParameterPending() const noexcept { return pendingPlugin != nullptr; }
    /** The pending parameter, or null; consuming it leaves none pending. */
    AutomatableParameter* getPendingParam (bool consume);
    /** The pending parameter, or null (its plug-in no longer has it), leaving it pending. */
    const AutomatableParameter* findPendingParam() const;

private:
    void midiLearnStatusChanged (bool isActive) override;
    void midiLearnAssignmentChanged (MidiLearnState::ChangeType) override {}

    Edit& edit;
    Plugin::Ptr pendingPlugin; // keeps the parameter alive while it waits
    juce::String pendingParamID;
};
} // namespace nq::te
