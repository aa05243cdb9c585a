#pragma once

#include "nq/ampsim/ui3d/room/RoomPanel.h"

namespace nq::ampsim::ui3d::test
{
// The panel's overrides are reached the way the framework and its view reach them: through its bases.
inline juce::Timer& timerOf (RoomPanel& panel) { return panel; }
inline juce::Component& componentOf (RoomPanel& panel) { return panel; }
inline plugins::ui3d::SceneInteraction& interactionOf (RoomPanel& panel) { return panel; }
inline juce::DragAndDropTarget& dropTargetOf (RoomPanel& panel) { return panel; }
} // namespace nq::ampsim::ui3d::test
