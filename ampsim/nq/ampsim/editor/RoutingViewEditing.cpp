#include "nq/ampsim/chain/RigChain.h"
#include "nq/ampsim/chain/RoutingEdits.h"
#include "nq/ampsim/editor/RigIcons.h"
#include "nq/ampsim/editor/RoutingView.h"
#include "nq/ampsim/routing/SimpleChain.h"

#include "nq/plugins/ui/Theme.h"

namespace nq::ampsim
{
namespace
{
juce::Path toolPolyline (std::initializer_list<juce::Point<float>> points)
{
    juce::Path p;
    bool first = true;
    for (auto point : points)
    {
        if (first)
            p.startNewSubPath (point);
        else
            p.lineTo (point);
        first = false;
    }
    return p;
}

juce::Path plusPath()
{
    auto p = toolPolyline ({ { 0.5f, 0.15f }, { 0.5f, 0.85f } });
    p.addPath (toolPolyline ({ { 0.15f, 0.5f }, { 0.85f, 0.5f } }));
    return p;
}

juce::Path duplicatePath()
{
    juce::Path p;
    p.addRoundedRectangle (0.15f, 0.15f, 0.5f, 0.5f, 0.06f);
    p.addRoundedRectangle (0.35f, 0.35f, 0.5f, 0.5f, 0.06f);
    return p;
}

juce::Path arrangePath()
{
    juce::Path p;
    p.addRectangle (0.1f, 0.38f, 0.22f, 0.24f);
    p.addRectangle (0.68f, 0.14f, 0.22f, 0.24f);
    p.addRectangle (0.68f, 0.62f, 0.22f, 0.24f);
    p.addPath (toolPolyline ({ { 0.32f, 0.5f }, { 0.5f, 0.5f }, { 0.5f, 0.26f }, { 0.68f, 0.26f } }));
    p.addPath (toolPolyline ({ { 0.5f, 0.5f }, { 0.5f, 0.74f }, { 0.68f, 0.74f } }));
    return p;
}

juce::Path fitPath()
{
    juce::Path p;
    const float corners[][2] = { { 0.15f, 0.15f }, { 0.85f, 0.15f }, { 0.15f, 0.85f }, { 0.85f, 0.85f } };
    for (const auto& c : corners)
    {
        const float inX = c[0] < 0.5f ? 0.22f : -0.22f;
        const float inY = c[1] < 0.5f ? 0.22f : -0.22f;
        p.addPath (toolPolyline ({ { c[0] + inX, c[1] }, { c[0], c[1] }, { c[0], c[1] + inY } }));
    }
    return p;
}

juce::Path zoomIcon (bool in)
{
    juce::Path p;
    p.addEllipse (0.14f, 0.14f, 0.5f, 0.5f);
    p.addPath (toolPolyline ({ { 0.58f, 0.58f }, { 0.86f, 0.86f } }));
    p.addPath (toolPolyline ({ { 0.27f, 0.39f }, { 0.51f, 0.39f } }));
    if (in)
        p.addPath (toolPolyline ({ { 0.39f, 0.27f }, { 0.39f, 0.51f } }));
    return p;
}

juce::Path simpleChainPath()
{
    juce::Path p;
    p.addRectangle (0.08f, 0.38f, 0.2f, 0.24f);
    p.addRectangle (0.4f, 0.38f, 0.2f, 0.24f);
    p.addRectangle (0.72f, 0.38f, 0.2f, 0.24f);
    p.addPath (toolPolyline ({ { 0.28f, 0.5f }, { 0.4f, 0.5f } }));
    p.addPath (toolPolyline ({ { 0.6f, 0.5f }, { 0.72f, 0.5f } }));
    return p;
}

juce::Path removePath()
{
    auto p = toolPolyline ({ { 0.15f, 0.25f }, { 0.85f, 0.25f } });
    p.addPath (toolPolyline ({ { 0.4f, 0.25f }, { 0.4f, 0.12f }, { 0.6f, 0.12f }, { 0.6f, 0.25f } }));
    p.addPath (toolPolyline ({ { 0.22f, 0.3f }, { 0.28f, 0.9f }, { 0.72f, 0.9f }, { 0.78f, 0.3f } }));
    return p;
}

bool boxContains (juce::Rectangle<float> box, juce::Point<float> p)
{
    return p.x >= box.getX() && p.y >= box.getY() && p.x < box.getRight() && p.y < box.getBottom();
}
} // namespace

void RoutingView::buildToolBar()
{
    struct Entry
    {
        juce::Path icon;
        const char* tooltip;
        std::function<void()> action;
    };
    Entry entries[toolCount] = {
        { plusPath(), "Add a device or a routing node", [this]
          { showAddMenu(); } },
        { duplicatePath(), "Duplicate the selected node with its settings", [this]
          { duplicateSelection(); } },
        { removePath(), "Remove the selected node or cable (Del)", [this]
          { deleteSelection(); } },
        { rigicons::undo(), "Undo the last routing change", [this]
          { chain.undoRouting(); } },
        { rigicons::redo(), "Redo the routing change", [this]
          { chain.redoRouting(); } },
        { arrangePath(), "Arrange all nodes from left to right", [this]
          { arrangeAll(); } },
        { fitPath(), "Show the whole signal path", [this]
          { zoomToFit(); } },
        { zoomIcon (true), "Zoom in (mouse wheel)", [this]
          { setZoomAndPan (std::min (zoom * 1.2f, maximumZoom), pan); } },
        { zoomIcon (false), "Zoom out (mouse wheel)", [this]
          { setZoomAndPan (std::max (zoom / 1.2f, minimumZoom), pan); } },
        { simpleChainPath(), "Back to the simple chain: input, pedals, amp, cab, output", [this]
          { resetToSimpleChain(); } },
    };
    for (size_t i = 0; i < (size_t)toolCount; ++i)
    {
        tools[i] = std::make_unique<plugins::ui::IconButton> (entries[i].icon, TRANS (entries[i].tooltip), false);
        tools[i]->onClick = entries[i].action;
        addAndMakeVisible (*tools[i]);
    }
    for (auto* button : { &twoAmpsButton, &parallelButton })
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colours::black.withAlpha (0.3f));
        addAndMakeVisible (*button);
    }
    twoAmpsButton.setButtonText (TRANS ("2 Amps"));
    twoAmpsButton.setIcon (rigicons::twoAmps());
    twoAmpsButton.setTooltip (TRANS ("Second amp: adds a split, a second amp with its own cab and a mixer"));
    twoAmpsButton.onClick = [this]
    { addSecondAmp(); };
    parallelButton.setButtonText (TRANS ("Parallel"));
    parallelButton.setIcon (rigicons::parallel());
    parallelButton.setTooltip (TRANS ("Put the selected device on a parallel path: a split before it, a mixer behind it, the dry "
                                      "signal runs past it"));
    parallelButton.onClick = [this]
    { wrapSelectionParallel(); };
}

void RoutingView::resized()
{
    const auto bar = getLocalBounds().withHeight (std::min (toolBarHeight, getHeight())).reduced (8, 3);
    const int s = std::max (0, bar.getHeight());
    int x = bar.getX();
    int left = std::max (0, bar.getWidth());
    auto take = [&left] (int wanted)
    {
        const int width = std::max (0, std::min (wanted, left));
        left -= width;
        return width;
    };
    for (size_t i = 0; i < (size_t)toolCount; ++i)
    {
        const int width = take (s);
        tools[i]->setBounds (x, bar.getY(), width, s);
        x += width;
        x += take (i == removeTool || i == redoTool || i == zoomOutTool ? 8 : 2);
    }
    x += take (8);
    const int twoWidth = take (twoAmpsButton.getIdealWidth (s));
    twoAmpsButton.setBounds (x, bar.getY(), twoWidth, s);
    x += twoWidth + take (4);
    parallelButton.setBounds (x, bar.getY(), take (parallelButton.getIdealWidth (s)), s);
}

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
    tools[duplicateTool]->setEnabled (editable);
    tools[removeTool]->setEnabled (editable || selectedEdge.has_value());
    tools[undoTool]->setEnabled (undo.canUndo());
    tools[redoTool]->setEnabled (undo.canRedo());
    tools[simpleChainTool]->setEnabled (!chain.isSimpleChain());
    twoAmpsButton.setEnabled (document.countNodesOfType ("amp") == 1);
    parallelButton.setEnabled (editable);
}

juce::PopupMenu RoutingView::buildAddMenu (juce::StringArray& addMenuTypes) const
{
    addMenuTypes.clear();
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
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (tools[addTool].get()),
                        [safe = juce::Component::SafePointer<RoutingView> (this), types] (int result)
                        {
                            if (safe != nullptr && result > 0 && result < types.size())
                                safe->addNode (types[result]);
                        });
}

void RoutingView::arrangeInBatch()
{
    RigChain::Batch batch (chain);
    routing::arrange (document);
}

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

bool RoutingView::moveNodeNextTo (const juce::String& nodeId, const juce::String& targetId, bool placeBefore)
{
    if (nodeId == targetId)
        return false;
    bool inserted = false;
    {
        RigChain::Batch batch (chain);
        routingedits::detach (document, nodeId);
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
    const int result = routingedits::wrapParallel (chain, selectedNode);
    if (result == 0)
    {
        arrangeInBatch();
        zoomToFit();
        return true;
    }
    showMessage (result == 1 ? TRANS ("Parallel needs a device with one cable in and one out, and a free split and mixer")
                             : TRANS ("This would close a circle"));
    return false;
}

bool RoutingView::addSecondAmp()
{
    juce::String newAmp;
    const int result = routingedits::addSecondAmp (chain, newAmp);
    if (result == 0)
    {
        arrangeInBatch();
        zoomToFit();
        selectNode (newAmp);
        return true;
    }
    showMessage (result == 1 ? TRANS ("Both amps are already in the room") : TRANS ("The second amp could not be added"));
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

bool RoutingView::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::deleteKey || key == juce::KeyPress::backspaceKey)
    {
        deleteSelection();
        return true;
    }
    return false;
}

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
            bypass->setValueNotifyingHost (bypass->getValue() > 0.5f ? 0.0f : 1.0f);
            selectNode (node->id);
        }
        else
        {
            selectNode (node->id);
            pressedNode = node->id;
            grabOffset = p - node->position;
        }
    }
    else if (const auto edge = edgeAt (p))
        setSelection ({}, edge);
    else
    {
        panning = true;
        pressPosition = e.position;
        panAtPress = pan;
    }
    repaint();
}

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
                showMessage (start.input ? TRANS ("Connect an input to an output") : TRANS ("Connect an output to an input"));
            else
            {
                const auto& out = start.input ? *end : start;
                const auto& in = start.input ? start : *end;
                connect ({ out.node, out.port, in.node, in.port });
            }
        }
        repaint();
    }
    else if (pressedNode.isNotEmpty() && moved)
    {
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
    pressedNode.clear();
    panning = false;
}
} // namespace nq::ampsim
