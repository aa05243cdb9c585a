#pragma once

#include "nq/ampsim/ui3d/room/RoomScene.h"
#include "nq/plugins/graph/GraphTypes.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

namespace nq::ampsim
{
class RigChain;
}

namespace nq::ampsim::ui3d
{
/**
    The routing edits the room makes: plugging cables, connecting devices, inserting and moving
    devices on cables and in rows, adding and removing devices, the second amp. Each user action
    is one undo step of the chain's routing document; an edit that would close a circle (or add a
    routing issue) is taken back whole, with a message through `showMessage`. The room scene
    follows the document by itself. Message thread only.
*/
class RoomEdits
{
public:
    using Edge = plugins::graph::Edge;

    RoomEdits (RigChain& chain, juce::AudioProcessorValueTreeState& parameters, RoomScene& scene,
               std::function<void (const juce::String&)> showMessage);

    bool connect (const Edge& edge);
    bool connectItems (int itemA, int itemB);
    void detach (const juce::String& nodeId);
    void insertOnEdge (const juce::String& nodeId, const Edge& edge);
    bool moveNodeToEdge (const juce::String& nodeId, const Edge& edge);
    bool moveNodeNextTo (const juce::String& nodeId, const juce::String& neighbourId, bool before);
    juce::String addNode (const juce::String& type, const Edge* edge, bool post);
    bool removeNode (const juce::String& nodeId);
    void deleteSelection();
    bool addSecondAmp (int modelIndex);
    std::optional<Edge> defaultEdgeFor (bool post, float x) const;
    void setChoiceParameter (const juce::String& parameterId, int index);
    /** The item's first port of that direction with no cable, else its first port of that direction, or -1. */
    int freePort (int item, bool isInput) const;

private:
    const RoomScene::Item* itemOrNull (int index) const;

    RigChain& chain;
    juce::AudioProcessorValueTreeState& parameters;
    RoomScene& scene;
    std::function<void (const juce::String&)> showMessage;

    JUCE_DECLARE_NON_COPYABLE (RoomEdits)
};
} // namespace nq::ampsim::ui3d
