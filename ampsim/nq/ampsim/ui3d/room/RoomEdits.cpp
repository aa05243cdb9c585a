/*
 * Turns actions in the room into changes of the rig's routing document. Items, ports and cables
 * are looked up in the scene, while the edits go to the chain. Edits that could close a circle
 * share one pattern: open an undo transaction, make the changes inside a batch, and after the
 * batch has ended ask the chain for a cycle; if there is one, a single undo takes the whole step
 * back. detach and insertOnEdge open no transaction themselves and count on the caller's.
 */
#include "nq/ampsim/amp/AmpModule.h"
#include "nq/ampsim/chain/RigChain.h"
#include "nq/ampsim/chain/RoutingEdits.h"
#include "nq/ampsim/ui3d/room/RoomEdits.h"

#include <cmath>

namespace nq::ampsim::ui3d
{
RoomEdits::RoomEdits (RigChain& rigChain, juce::AudioProcessorValueTreeState& tree, RoomScene& room,
                      std::function<void (const juce::String&)> tell)
    : chain (rigChain), parameters (tree), scene (room), showMessage (std::move (tell))
{
}

// Takes any index, so results of scene lookups and selections can be passed without a check of
// their own.
const RoomScene::Item* RoomEdits::itemOrNull (int index) const
{
    if (index < 0 || index >= (int)scene.getItems().size())
        return nullptr;
    return scene.getItems()[(size_t)index].get();
}

bool RoomEdits::connect (const Edge& edge)
{
    auto& document = chain.getRoutingDocument();
    chain.getRoutingUndo().beginNewTransaction();
    bool ok = false;
    {
        RigChain::Batch batch (chain);
        // An output port carries one cable, so one that is already there makes way. As this is in
        // the same transaction, one undo brings it back.
        for (const auto& existing : document.getEdges())
            if (existing.from == edge.from && existing.fromPort == edge.fromPort)
                document.disconnect (existing);
        ok = document.connect (edge);
    }
    if (!ok)
        return false;
    if (chain.hasRoutingCycle())
    {
        chain.undoRouting();
        showMessage (TRANS ("Not connected: this cable would close a circle (feedback loops are not possible)"));
        return false;
    }
    return true;
}

int RoomEdits::freePort (int index, bool isInput) const
{
    const auto& nodeId = scene.getItems()[(size_t)index]->nodeId;
    // The result is an index into the scene's port list. An unused port is preferred; if all are
    // taken the first one is returned, and -1 means the item has no port in this direction. The
    // item index itself is not checked here.
    int first = -1;
    for (int p = 0; p < (int)scene.getPorts().size(); ++p)
    {
        const auto& port = scene.getPorts()[(size_t)p];
        if (port.item != index || port.isInput != isInput)
            continue;
        if (first < 0)
            first = p;
        bool used = false;
        for (const auto& cable : scene.getCables())
            used = used || (isInput ? (cable.to == nodeId && cable.toPort == port.name)
                                    : (cable.from == nodeId && cable.fromPort == port.name));
        if (!used)
            return p;
    }
    return first;
}

bool RoomEdits::connectItems (int a, int b)
{
    if (a < 0 || b < 0 || a == b || itemOrNull (a) == nullptr || itemOrNull (b) == nullptr)
        return false;
    int out = freePort (a, false), in = freePort (b, true);
    // freePort gives -1 only where a direction is missing, so the cable is turned round when a
    // cannot send or b cannot receive, not when ports are merely taken. The swap below keeps the
    // items in step with the ports found.
    if (out < 0 || in < 0)
    {
        out = freePort (b, false);
        in = freePort (a, true);
        if (out < 0 || in < 0)
            return false;
        std::swap (a, b);
    }
    return connect ({ scene.getItems()[(size_t)a]->nodeId, scene.getPorts()[(size_t)out].name,
                      scene.getItems()[(size_t)b]->nodeId, scene.getPorts()[(size_t)in].name });
}

void RoomEdits::detach (const juce::String& nodeId) { routingedits::detach (chain.getRoutingDocument(), nodeId); }

void RoomEdits::insertOnEdge (const juce::String& nodeId, const Edge& edge)
{
    auto& document = chain.getRoutingDocument();
    if (!routingedits::insertOnEdge (document, nodeId, edge))
        return;
    const auto from = document.findNode (edge.from);
    const auto to = document.findNode (edge.to);
    // The node goes halfway between its new neighbours and 24 further in y: (0, 0) and (100, 40)
    // give (50, 44).
    if (from && to)
        document.moveNode (
            nodeId, { (from->position.x + to->position.x) * 0.5f, (from->position.y + to->position.y) * 0.5f + 24.0f });
}

bool RoomEdits::moveNodeToEdge (const juce::String& nodeId, const Edge& edge)
{
    chain.getRoutingUndo().beginNewTransaction();
    {
        RigChain::Batch batch (chain);
        // Taken out and put back within one transaction, so one undo returns the node to its old
        // place.
        detach (nodeId);
        insertOnEdge (nodeId, edge);
    }
    if (chain.hasRoutingCycle())
    {
        chain.undoRouting();
        showMessage (TRANS ("Not moved: this would close a circle"));
        return false;
    }
    return true;
}

bool RoomEdits::moveNodeNextTo (const juce::String& nodeId, const juce::String& neighbourId, bool before)
{
    if (nodeId == neighbourId)
        return false;
    auto& document = chain.getRoutingDocument();
    chain.getRoutingUndo().beginNewTransaction();
    bool placed = false;
    {
        RigChain::Batch batch (chain);
        detach (nodeId);
        // The wanted side is tried first, then the other. Before the neighbour means on a cable
        // that ends there, after it on one that starts there; the first such cable is used.
        for (const bool side : { before, !before })
        {
            for (const auto& edge : document.getEdges())
            {
                if ((side ? edge.to : edge.from) != neighbourId)
                    continue;
                insertOnEdge (nodeId, edge);
                placed = true;
                // Inserting changes the edges being walked, so the loop has to end here.
                break;
            }
            if (placed)
                break;
        }
    }
    // If the neighbour has no cable on either side, the node has already been detached, so this
    // case is undone too.
    if (!placed || chain.hasRoutingCycle())
    {
        chain.undoRouting();
        return false;
    }
    return true;
}

juce::String RoomEdits::addNode (const juce::String& type, const Edge* edge, bool post)
{
    chain.getRoutingUndo().beginNewTransaction();
    // Issues that were there before do not count against the new device: only a longer list
    // rejects it, and its last entry supplies the message.
    const auto issuesBefore = chain.getRoutingIssues().size();
    juce::String id;
    {
        RigChain::Batch batch (chain);
        id = chain.addRoutingNode (type, { 40.0f, 40.0f });
        if (id.isEmpty())
        {
            showMessage (TRANS ("No free device of this kind left"));
            return {};
        }
        auto* module = chain.moduleForNode (id);
        // Without a given edge, a post effect goes in front of the output even if the caller did
        // not ask for it.
        if (!post && module != nullptr && module->getInfo().type == ModuleInfo::Type::postEffect)
            post = true;
        std::optional<Edge> cable;
        if (edge != nullptr)
            cable = *edge;
        else
            cable = defaultEdgeFor (post, 0.0f);
        if (cable)
            insertOnEdge (id, *cable);
    }
    const auto& issues = chain.getRoutingIssues();
    if (chain.hasRoutingCycle() || issues.size() > issuesBefore)
    {
        const auto text = issues.size() > issuesBefore ? issues.back().message : juce::String();
        chain.undoRouting();
        showMessage (text.isNotEmpty() ? text : TRANS ("This device cannot stand here"));
        return {};
    }
    // A node with a module is selected through the chain, one without directly in the scene.
    if (auto* module = chain.moduleForNode (id))
        chain.selectChainItem (module->getInfo().id);
    else
        scene.setSelection (scene.findItem (id), -1);
    return id;
}

bool RoomEdits::removeNode (const juce::String& nodeId)
{
    auto& document = chain.getRoutingDocument();
    const auto node = document.findNode (nodeId);
    // An unknown id is refused, and so are the rig's input and output.
    if (!node || node->type == "input" || node->type == "output")
        return false;
    chain.getRoutingUndo().beginNewTransaction();
    RigChain::Batch batch (chain);
    detach (nodeId);
    document.removeNode (nodeId);
    return true;
}

void RoomEdits::deleteSelection()
{
    if (scene.getSelectedCable() >= 0 && scene.getSelectedCable() < (int)scene.getCables().size())
    {
        // A selected cable takes precedence over a selected item. The edge is copied out first, so
        // it does not depend on the scene's list once the document changes.
        const auto& cable = scene.getCables()[(size_t)scene.getSelectedCable()];
        const Edge edge { cable.from, cable.fromPort, cable.to, cable.toPort };
        chain.getRoutingUndo().beginNewTransaction();
        chain.getRoutingDocument().disconnect (edge);
    }
    else if (const auto* item = itemOrNull (scene.getSelectedItem()))
    {
        const auto nodeId = item->nodeId;
        removeNode (nodeId);
    }
}

bool RoomEdits::addSecondAmp (int modelIndex)
{
    juce::String nodeId;
    // 0 means success and 1 that both amps are present; any other result counts as a failure.
    const int result = routingedits::addSecondAmp (chain, nodeId);
    if (result == 1)
    {
        showMessage (TRANS ("Both amps are already in the room"));
        return false;
    }
    if (result != 0)
    {
        showMessage (TRANS ("The second amp could not be added"));
        return false;
    }
    if (auto* amp = dynamic_cast<AmpModule*> (chain.moduleForNode (nodeId)))
    {
        // A negative index leaves the amp's model as it is.
        if (modelIndex >= 0)
            setChoiceParameter (amp->getModelParameterId(), modelIndex);
        chain.selectChainItem (amp->getInfo().id);
    }
    showMessage (TRANS ("Second amp added: split, amp B with its cab, mixer"));
    return true;
}

std::optional<RoomEdits::Edge> RoomEdits::defaultEdgeFor (bool post, float x) const
{
    std::optional<Edge> best;
    float bestDistance = 0.0f;
    // Post devices go on a cable into the output, others on one into an amp. The target nearest to
    // x wins, and on a tie the earlier cable; with x = 0 and amps at -1 and 0.4 it is the second.
    // Without such a cable the result is empty.
    const auto wanted = post ? RoomScene::Kind::output : RoomScene::Kind::amp;
    for (const auto& cable : scene.getCables())
    {
        const auto* to = itemOrNull (scene.findItem (cable.to));
        if (to == nullptr || to->kind != wanted)
            continue;
        const auto distance = std::abs (to->position.x - x);
        if (!best || distance < bestDistance)
        {
            best = Edge { cable.from, cable.fromPort, cable.to, cable.toPort };
            bestDistance = distance;
        }
    }
    return best;
}

void RoomEdits::setChoiceParameter (const juce::String& parameterId, int index)
{
    if (auto* parameter = parameters.getParameter (parameterId))
    {
        // The gesture calls bracket the change so that the host sees one complete edit. The host
        // works with values from 0 to 1, so in a choice of five, index 2 is sent as 0.5.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float)index));
        parameter->endChangeGesture();
    }
}
} // namespace nq::ampsim::ui3d
