#pragma once

#include "nq/services/ServiceListeners.h"
#include "nq/services/project/ProjectService.h"

#include "nq/core/Error.h"
#include "nq/te/model/MidiLearnState.h"

#include <juce_events/juce_events.h>

#include <vector>

namespace nq::te
{
class Edit;
class ParameterChangeHandler;
class ParameterControlMappings;
}

namespace nq::services
{
/** One binding of a hardware control to a parameter, as the mapping list shows it. */
struct MidiMapping
{
    int row = 0; // in the edit's mapping table; the key for removal
    juce::String parameterName;
    juce::String controller; // describeController of the binding
};

/** MIDI learn: switches the engine's learn mode, gives the hint to show while learning, saves
    the edit's bindings whenever the engine changes them, lists and removes them. Learn mode
    goes off whenever a project opens or closes. Message thread only. */
class MidiLearnService
    : public ProjectService::Listener
    , private te::MidiLearnState::Listener
    , private juce::ChangeListener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void midiLearnChanged() = 0;
    };

    MidiLearnService (engine::EngineContext& engineContext, ProjectService& projectService);
    ~MidiLearnService() override;

    MidiLearnService (const MidiLearnService&) = delete;
    MidiLearnService& operator= (const MidiLearnService&) = delete;

    void setLearnActive (bool);
    bool isLearnActive() const;
    /** Empty while learn mode is off. */
    juce::String getLearnHint() const;
    te::ParameterControlMappings* getMappingsOfEdit() const;
    std::vector<MidiMapping> getMappings() const;
    static juce::String describeController (int controllerId, int channel);
    core::Result<void> removeMapping (int row);
    void removeAllMappings();

    void addListener (Listener& l) { listeners.add (l); }
    void removeListener (Listener& l) { listeners.remove (l); }

    void projectChanged() override;

private:
    void midiLearnStatusChanged (bool) override;
    void midiLearnAssignmentChanged (te::MidiLearnState::ChangeType) override;
    /** A control was touched in the open edit: the hint may change. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void notify();
    void watchHandlerOf (te::Edit*);

    te::MidiLearnState& learnState;
    ProjectService& project;
    ServiceListeners<Listener> listeners { &Listener::midiLearnChanged };
    // The open edit's parameter-change handler. The project tells of a change before the
    // old edit goes, so the watch always moves while the handler still exists.
    te::ParameterChangeHandler* watchedHandler = nullptr;
};
} // namespace nq::services
