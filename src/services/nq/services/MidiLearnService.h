#pragma once

#include "nq/services/ProjectService.h"

#include <nq/te/MidiLearnState.h>

namespace nq::services
{
/** MIDI learn: binds controllers to plug-in parameters. So far only what the program's start
    needs: it follows the engine's learn state and the open project. Message thread only. */
class MidiLearnService : public ProjectService::Listener
    , private te::MidiLearnState::Listener
{
public:
    MidiLearnService (engine::EngineContext& engineContext, ProjectService& projectService);
    ~MidiLearnService() override;

    MidiLearnService (const MidiLearnService&) = delete;
    MidiLearnService& operator= (const MidiLearnService&) = delete;

    void projectChanged() override {}

private:
    void midiLearnStatusChanged (bool) override {}
    void midiLearnAssignmentChanged (te::MidiLearnState::ChangeType) override {}

    te::MidiLearnState& learnState;
    ProjectService& project;
};
} // namespace nq::services
