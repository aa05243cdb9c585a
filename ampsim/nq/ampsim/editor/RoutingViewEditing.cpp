/*
 * Carries out the user's edits to the routing graph, from tool bar, keyboard and mouse, on the
 * chain's document. An edit that rewires a node runs inside a RigChain::Batch scope, and the cycle
 * check follows once that scope has closed; a result with a circle is taken back through the
 * chain's undo. That only works because an edit's changes share one undo transaction, begun before
 * the first of them. A drag begins its transaction at the first movement, and the drop on release
 * continues it. Successful insertions then rearrange the boxes and fit the zoom.
 */
#include "nq/ampsim/chain/RigChain.h"
#include "nq/ampsim/chain/RoutingEdits.h"
#include "nq/ampsim/editor/RoutingView.h"
#include "nq/ampsim/routing/SimpleChain.h"

#include "nq/plugins/ui/Theme.h"

namespace nq::ampsim
{
namespace
{
// Left and top edges count as inside, right and bottom do not: a box from x = 10 with width 132
// holds 10 but not 142, so two boxes that touch never both claim a point.
bool boxContains (juce::Rectangle<float> box, juce::Point<float> p)
{
    return p.x >= box.getX() && p.y >= box.getY() && p.x < box.getRight() && p.y < box.getBottom();
}
} // namespace

// The array is positional, so the order of the entries has to match the order of the tools. The
// lambdas capture this and must not be called after the view is gone. Zoom steps are clamped at
// the ends: 1.5 * 1.2 gives 1.8 and becomes 1.6, 0.45 / 1.2 gives 0.375 and becomes 0.4.
std::array<std::function<void()>, RoutingView::toolCount> RoutingView::toolActions()
{
    return { [this] { showAddMenu(); },
             [this] { duplicateSelection(); },
             [this] { deleteSelection(); },
             [this] { chain.undoRouting(); },
             [this] { chain.redoRouting(); },
             [this] { arrangeAll(); },
             [this] { zoomToFit(); },
             [this] { setZoomAndPan (std::min (zoom * 1.2f, maximumZoom), pan); },
             [this] { setZoomAndPan (std::max (zoom / 1.2f, minimumZoom), pan); },
             [this] { resetToSimpleChain(); } };
}

// The bar shrinks with a view lower than toolBarHeight instead of reaching past its bottom edge.
void RoutingView::resized() { toolBar.setBounds (getLocalBounds().withHeight (std::min (toolBarHeight, getHeight()))); }

// False as well for an id the document no longer holds, so a stale selection counts as not
// editable.
bool RoutingView::isEditableNode (const juce::String& nodeId) const
{
    if (nodeId.isEmpty())
        return false;
    const auto node = document.findNode (nodeId);
    return node && node->type != "input" && node->type != "output";
}

void RoutingView::updateButtons()
{
    const bool editable = isEditableNode (selectedNode);
    auto& undo = chain.getRoutingUndo();
    toolBar.get (duplicateTool).setEnabled (editable);
    toolBar.get (removeTool).setEnabled (editable || selectedEdge.has_value());
    toolBar.get (undoTool).setEnabled (undo.canUndo());
    toolBar.get (redoTool).setEnabled (undo.canRedo());
    toolBar.get (simpleChainTool).setEnabled (!chain.isSimpleChain());
    // Needs exactly one amp: without any there is nothing to add a second to, and with two the
    // button has done its work.
    toolBar.getTwoAmpsButton().setEnabled (document.countNodesOfType ("amp") == 1);
    toolBar.getParallelButton().setEnabled (editable);
}

// Item ids run on through all submenus and double as indices into addMenuTypes: each item takes
// the list's size as its id just before its type is appended, so the first gets id 1 and its type
// lands at index 1. The two steps must stay together and in this order.
juce::PopupMenu RoutingView::buildAddMenu (juce::StringArray& addMenuTypes) const
{
    addMenuTypes.clear();
    // Fills index 0, because a popup menu reports 0 when it is dismissed and so no item may use
    // that id.
    addMenuTypes.add ({}); // item ids count from 1
    juce::PopupMenu menu;
    const auto& catalog = document.getCatalog();
    for (const auto& category : catalog.getCategories())
    {
        juce::PopupMenu sub;
        for (const auto& type : catalog.getTypes())
        {
            if (type.category != category || type.id == "input" || type.id == "output")
                continue;
            // A negative maxCount means no limit. A type at its limit stays listed but greyed out.
            const bool full = type.maxCount >= 0 && document.countNodesOfType (type.id) >= type.maxCount;
            sub.addItem (addMenuTypes.size(), type.name, !full);
            addMenuTypes.add (type.id);
        }
        if (sub.getNumItems() > 0)
            menu.addSubMenu (category, sub);
    }
    return menu;
}

void RoutingView::showAddMenu()
{
    juce::StringArray types;
    auto menu = buildAddMenu (types);
    // The menu answers later, when the view may already be deleted, hence the SafePointer and the
    // list of types copied into the callback. Result 0, a dismissed menu, adds nothing.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&toolBar.get (addTool)),
                        [safe = juce::Component::SafePointer<RoutingView> (this), types] (int result)
                        {
                            if (safe != nullptr && result > 0 && result < types.size())
                                safe->addNode (types[result]);
                        });
}

// Begins no transaction of its own, so the new positions join the undo step of the edit that
// called it. A caller that wants a separate step begins one first, as arrangeAll does.
void RoutingView::arrangeInBatch()
{
    RigChain::Batch batch (chain);
    routing::arrange (document);
}

// Picks the cable for the new node in this order: the selected cable, the first cable leaving the
// selected node, and, only for a node that has a module, the first cable into an amp. With none of
// these the node stays unconnected where it was placed. Returns an empty id when nothing was added
// or the result was undone.
juce::String RoutingView::addNode (const juce::String& typeId)
{
    chain.getRoutingUndo().beginNewTransaction();
    std::optional<Edge> insertion = selectedEdge;
    if (!insertion && selectedNode.isNotEmpty())
        for (const auto& edge : document.getEdges())
            if (edge.from == selectedNode)
            {
                insertion = edge;
                break;
            }
    const auto centre = toCanvas (canvasBounds().getCentre());
    // The count is taken before adding, so each further node of a type is shifted and does not
    // cover the last: with two present, the third sits 36 points right and down. The offset 66, 32
    // is half a node, which centres the box.
    const float k = 18.0f * (float)document.countNodesOfType (typeId);
    const auto position = centre - juce::Point<float> (66.0f, 32.0f) + juce::Point<float> (k, k);

    juce::String id;
    bool inserted = false;
    {
        RigChain::Batch batch (chain);
        id = chain.addRoutingNode (typeId, position);
        if (id.isNotEmpty())
        {
            if (insertion)
                inserted = routingedits::insertOnEdge (document, id, *insertion);
            else if (chain.moduleForNode (id) != nullptr)
                for (const auto& edge : document.getEdges())
                    if (const auto to = document.findNode (edge.to); to && to->type == "amp")
                    {
                        inserted = routingedits::insertOnEdge (document, id, edge);
                        break;
                    }
        }
    }
    if (id.isEmpty())
    {
        showMessage (TRANS ("No free device of this kind left"));
        return {};
    }
    if (chain.hasRoutingCycle())
    {
        chain.undoRouting();
        return {};
    }
    if (inserted)
    {
        arrangeInBatch();
        zoomToFit();
    }
    selectNode (id);
    return id;
}

// An output port carries one cable at a time, so cables already leaving edge.fromPort are removed
// before the new one is made. Both belong to one transaction: if the new cable closes a circle,
// the undo also brings back the cable it replaced.
bool RoutingView::connect (const Edge& edge)
{
    chain.getRoutingUndo().beginNewTransaction();
    bool made = false;
    {
        RigChain::Batch batch (chain);
        for (const auto& existing : document.getEdges())
            if (existing.from == edge.from && existing.fromPort == edge.fromPort)
                document.disconnect (existing);
        made = document.connect (edge);
    }
    if (made && chain.hasRoutingCycle())
    {
        chain.undoRouting();
        showMessage (TRANS ("Not connected: this cable would close a circle (feedback loops are not possible)"));
        return false;
    }
    return made;
}

// A selected cable goes before a selected node. A node is detached from its cables while it is
// still in the document and then removed, both in one batch and one undo step.
void RoutingView::deleteSelection()
{
    if (selectedEdge)
    {
        chain.getRoutingUndo().beginNewTransaction();
        const auto edge = *selectedEdge;
        document.disconnect (edge);
        setSelection ({}, std::nullopt);
        return;
    }
    if (selectedNode.isEmpty())
        return;
    const auto node = document.findNode (selectedNode);
    if (!node)
        return;
    if (node->type == "input" || node->type == "output")
    {
        showMessage (TRANS ("Input and output always stay"));
        return;
    }
    chain.getRoutingUndo().beginNewTransaction();
    {
        RigChain::Batch batch (chain);
        routingedits::detach (document, node->id);
        document.removeNode (node->id);
    }
    setSelection ({}, std::nullopt);
}

// Takes the node out of its place and puts it on a cable of the target. The caller must have begun
// the transaction, as mouseDrag does: on failure the undo reverts everything since then, including
// the dragged position.
bool RoutingView::moveNodeNextTo (const juce::String& nodeId, const juce::String& targetId, bool placeBefore)
{
    if (nodeId == targetId)
        return false;
    bool inserted = false;
    {
        RigChain::Batch batch (chain);
        routingedits::detach (document, nodeId);
        // The wanted side is tried first, then the other. With placeBefore true that is the first
        // cable ending at the target and, if that gives no insertion, the first one starting
        // there.
        for (const bool side : { placeBefore, !placeBefore })
        {
            for (const auto& edge : document.getEdges())
                if ((side && edge.to == targetId) || (!side && edge.from == targetId))
                {
                    inserted = routingedits::insertOnEdge (document, nodeId, edge);
                    break;
                }
            if (inserted)
                break;
        }
    }
    if (!inserted || chain.hasRoutingCycle())
    {
        chain.undoRouting();
        return false;
    }
    arrangeInBatch();
    zoomToFit();
    return true;
}

// Shares the transaction of the drag, like moveNodeNextTo. One of the node's own cables is refused
// before anything changes, so that exit undoes nothing and the node stays where it was dropped.
bool RoutingView::moveNodeToEdge (const juce::String& nodeId, const Edge& edge)
{
    if (edge.from == nodeId || edge.to == nodeId)
        return false;
    bool inserted = false;
    {
        RigChain::Batch batch (chain);
        routingedits::detach (document, nodeId);
        inserted = routingedits::insertOnEdge (document, nodeId, edge);
    }
    if (inserted && !chain.hasRoutingCycle())
    {
        arrangeInBatch();
        zoomToFit();
        return true;
    }
    chain.undoRouting();
    showMessage (TRANS ("Not moved: this would close a circle"));
    return false;
}

bool RoutingView::wrapSelectionParallel()
{
    if (selectedNode.isEmpty())
        return false;
    // Result 0 is success, 1 means the selection or the free devices do not allow it, and any
    // other value is reported as a circle.
    const int result = routingedits::wrapParallel (chain, selectedNode);
    if (result == 0)
    {
        arrangeInBatch();
        zoomToFit();
        return true;
    }
    showMessage (result == 1
                     ? TRANS ("Parallel needs a device with one cable in and one out, and a free split and mixer")
                     : TRANS ("This would close a circle"));
    return false;
}

bool RoutingView::addSecondAmp()
{
    juce::String newAmp;
    // newAmp is filled in by the call and is used only on success, to select the added amp.
    const int result = routingedits::addSecondAmp (chain, newAmp);
    if (result == 0)
    {
        arrangeInBatch();
        zoomToFit();
        selectNode (newAmp);
        return true;
    }
    showMessage (result == 1 ? TRANS ("Both amps are already in the room")
                             : TRANS ("The second amp could not be added"));
    return false;
}

void RoutingView::duplicateSelection()
{
    if (!isEditableNode (selectedNode))
        return;
    chain.getRoutingUndo().beginNewTransaction();
    const auto id = chain.duplicateRoutingNode (selectedNode);
    if (id.isNotEmpty())
        selectNode (id);
    else
        showMessage (TRANS ("No free device of this kind left"));
}

void RoutingView::arrangeAll()
{
    chain.getRoutingUndo().beginNewTransaction();
    arrangeInBatch();
    zoomToFit();
}

void RoutingView::resetToSimpleChain()
{
    chain.getRoutingUndo().beginNewTransaction();
    chain.resetRoutingToSimpleChain();
    zoomToFit();
}

// Both keys count as handled even when nothing is selected; other keys return false and travel on
// to the parent components.
bool RoutingView::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::deleteKey || key == juce::KeyPress::backspaceKey)
    {
        deleteSelection();
        return true;
    }
    return false;
}

// Decides what the gesture will be, and mouseDrag and mouseUp follow the state set here. Hits are
// tested from small to large: port, node, cable, empty canvas, so a port wins over the box it
// touches. A press outside the canvas only takes the keyboard focus.
void RoutingView::mouseDown (const juce::MouseEvent& e)
{
    grabKeyboardFocus();
    if (!canvasBounds().contains (e.position))
        return;
    const auto p = toCanvas (e.position);
    pressedNode.clear();
    moved = panning = false;
    pendingConnection.reset();

    if (const auto port = portAt (p))
    {
        pendingConnection = port;
        pendingEnd = p;
    }
    else if (const auto node = nodeAt (p))
    {
        auto* module = chain.moduleForNode (node->id);
        auto* bypass = module != nullptr ? chain.getBypassParameter (module->getInfo().id) : nullptr;
        if (bypass != nullptr && boxContains (bypassBounds (*node), p))
        {
            // Flips the normalised value around 0.5. pressedNode stays empty here, so holding and
            // moving after a click on the bypass does not drag the node.
            bypass->setValueNotifyingHost (bypass->getValue() > 0.5f ? 0.0f : 1.0f);
            selectNode (node->id);
        }
        else
        {
            selectNode (node->id);
            pressedNode = node->id;
            // Keeps the grabbed spot under the pointer: a press at (110, 50) on a node at (100,
            // 40) stores (10, 10), which mouseDrag subtracts again.
            grabOffset = p - node->position;
        }
    }
    else if (const auto edge = edgeAt (p))
        setSelection ({}, edge);
    else
    {
        panning = true;
        // Panning is measured in component points, not canvas points, because toCanvas itself
        // depends on the pan that is being changed.
        pressPosition = e.position;
        panAtPress = pan;
    }
    repaint();
}

// Sets at most one of the two drop targets from the centre of the dragged node; a node under it
// goes before a cable. Input and output get none, so they can be moved but not rewired by
// dragging.
void RoutingView::updateDragTargets (const juce::String& nodeId)
{
    edgeDropTarget.reset();
    nextToTarget.clear();
    const auto node = document.findNode (nodeId);
    if (!node || node->type == "input" || node->type == "output")
        return;
    const auto c = node->position + juce::Point<float> (66.0f, 32.0f);
    for (const auto& other : document.getNodes())
    {
        if (other.id == nodeId || !boxContains (nodeBounds (other), c))
            continue;
        const bool leftHalf = c.x < other.position.x + 66.0f;
        nextToTarget = other.id;
        // The left half means before: over a node at x = 200 the middle is 266, so a centre at 250
        // goes before it. Nothing can follow the output or precede the input, so for those two the
        // half is ignored.
        before = other.type == "output" || (leftHalf && other.type != "input");
    }
    // The dragged node's own cables run through its centre: look past them.
    if (nextToTarget.isEmpty())
        edgeDropTarget = edgeAtAvoiding (c, nodeId);
}

void RoutingView::mouseDrag (const juce::MouseEvent& e)
{
    const auto p = toCanvas (e.position);
    if (pendingConnection)
        pendingEnd = p;
    else if (pressedNode.isNotEmpty())
    {
        if (!moved)
        {
            // Begun at the first movement, so a plain click leaves no undo step, while all moves
            // of the drag and the rewiring on release form a single one.
            chain.getRoutingUndo().beginNewTransaction();
            moved = true;
        }
        document.moveNode (pressedNode, p - grabOffset);
        updateDragTargets (pressedNode);
    }
    else if (panning)
        pan = panAtPress + (e.position - pressPosition);
    repaint();
}

void RoutingView::mouseUp (const juce::MouseEvent& e)
{
    if (pendingConnection)
    {
        const auto start = *pendingConnection;
        pendingConnection.reset();
        if (const auto end = portAt (toCanvas (e.position)))
        {
            if (end->node == start.node)
                showMessage (TRANS ("A node cannot feed itself"));
            else if (end->input == start.input)
                showMessage (start.input ? TRANS ("Connect an input to an output")
                                         : TRANS ("Connect an output to an input"));
            else
            {
                // A cable may be drawn from either end. Dragging from an input to an output swaps
                // the two, so the edge still runs from output to input.
                const auto& out = start.input ? *end : start;
                const auto& in = start.input ? start : *end;
                connect ({ out.node, out.port, in.node, in.port });
            }
        }
        repaint();
    }
    else if (pressedNode.isNotEmpty() && moved)
    {
        // The targets are copied and cleared first, so no drop highlight outlives the drag whether
        // the move succeeds or not. With neither set, the node just keeps its new position.
        const auto edge = edgeDropTarget;
        const auto target = nextToTarget;
        edgeDropTarget.reset();
        nextToTarget.clear();
        if (edge)
            moveNodeToEdge (pressedNode, *edge);
        else if (target.isNotEmpty())
            moveNodeNextTo (pressedNode, target, before);
        repaint();
    }
    // Must come after the moves above, which receive pressedNode by reference.
    pressedNode.clear();
    panning = false;
}
} // namespace nq::ampsim
