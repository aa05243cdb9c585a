/*
 * Subscribes to the engine's learn state and the open project on construction and leaves both, in
 * reverse order, on destruction, so neither keeps a pointer to a dead listener.
 */
#include "nq/services/MidiLearnService.h"

#include <nq/engine/EngineContext.h>

namespace nq::services
{
MidiLearnService::MidiLearnService (engine::EngineContext& context, ProjectService& projectService)
    : learnState (context.getEngine().getMidiLearnState()), project (projectService)
{
    learnState.addListener (*this);
    project.addListener (this);
}

MidiLearnService::~MidiLearnService()
{
    project.removeListener (this);
    learnState.removeListener (*this);
}
} // namespace nq::services
