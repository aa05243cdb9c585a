/*
 * Draws the circuit and turns mouse, key and drop gestures into edits of the GraphDocument, which
 * holds all nodes and edges. mouseDown picks the gesture and remembers it in pendingConnection or
 * draggedNode, which mouseDrag and mouseUp then carry on. Painting and hit testing use the same
 * nodeBounds, portPosition and edgePath, so what is seen is what can be clicked. After document
 * changes, handleAsyncUpdate drops a selection that no longer exists and fits the canvas to its
 * nodes.
 */
#include "nq/plugins/graph/GraphCanvas.h"

#include "nq/plugins/ui/FontOptions.h"
#include "nq/plugins/ui/Theme.h"

#include <cmath>

namespace nq::plugins::graph
{
namespace theme = plugins::ui::theme;
using plugins::ui::makeFont;

namespace
{
// Twice the radius of the disc that paintNode draws, so a port can be grabbed from slightly
// outside.
constexpr float portHitRadius = 12.0f;
constexpr float edgeHitDistance = 6.0f;
// Marks a drag as a node type: the type id follows directly after it in the drag description.
const juce::String dragPrefix { "nq-node:" };

// Rounds to multiples of 10, halves away from zero: 44 gives 40 and 45 gives 50.
float snapToGrid (float value) { return std::round (value / 10.0f) * 10.0f; }
} // namespace

GraphCanvas::GraphCanvas (GraphDocument& documentToUse, const plugins::ui::AssetLibrary& libraryToUse,
                          juce::String background)
    : document (documentToUse), documentTree (documentToUse.getState()), library (libraryToUse),
      backgroundAssetId (std::move (background))
{
    setWantsKeyboardFocus (true);
    // A listener belongs to the ValueTree object it was added to, not to the data behind it, so
    // the member has to live as long as the canvas and be the one used for removal.
    documentTree.addListener (this);
}

GraphCanvas::~GraphCanvas()
{
    // No queued update may arrive once the canvas is being taken apart.
    cancelPendingUpdate();
    documentTree.removeListener (this);
}

void GraphCanvas::setIssues (std::vector<Issue> newIssues)
{
    issues = std::move (newIssues);
    repaint();
}

// Callers set a node or an edge and clear the other. The comparison has to come before the
// assignments, and the callback runs only on a real change, so selecting the same item again does
// not disturb its listener.
void GraphCanvas::setSelection (const juce::String& nodeId, std::optional<Edge> edge)
{
    const auto changed = nodeId != selectedNode || edge != selectedEdge;
    selectedNode = nodeId;
    selectedEdge = std::move (edge);
    repaint();
    if (changed && onSelectionChanged)
        onSelectionChanged();
}

void GraphCanvas::beginTransaction (const juce::String& name)
{
    // A document without an undo manager is edited all the same, just without undo steps.
    if (auto* undo = document.getUndoManager())
        undo->beginNewTransaction (name);
}

void GraphCanvas::deleteSelection()
{
    beginTransaction (TRANS ("Delete"));
    // A selected node takes precedence over a selected edge.
    if (selectedNode.isNotEmpty())
        document.removeNode (selectedNode);
    else if (selectedEdge)
        document.disconnect (*selectedEdge);
    setSelection ({}, std::nullopt);
}

// Finds a place for a new node 40 below the lowest one and aligned with its left side. The pointer
// refers into the local list, so that copy has to stay alive until the return.
juce::Point<float> GraphCanvas::freePosition() const
{
    const auto nodes = document.getNodes();
    const NodeInfo* lowest = nullptr;
    for (const auto& node : nodes)
        if (lowest == nullptr || node.position.y + nodeHeight > lowest->position.y + nodeHeight)
            lowest = &node;
    // Falls back to the top left corner when there are no nodes or all of them lie above the
    // visible area.
    if (lowest == nullptr || lowest->position.y + nodeHeight <= 0.0f)
        return { 40.0f, 40.0f };
    return { lowest->position.x, lowest->position.y + nodeHeight + 40.0f };
}

juce::String GraphCanvas::issueFor (const juce::String& nodeId) const
{
    juce::StringArray messages;
    for (const auto& issue : issues)
        if (issue.nodeId == nodeId)
            messages.add (issue.message);
    return messages.joinIntoString ("\n");
}

juce::Rectangle<float> GraphCanvas::nodeBounds (const NodeInfo& node)
{
    return { node.position.x, node.position.y, nodeWidth, nodeHeight };
}

std::optional<NodeInfo> GraphCanvas::nodeAt (juce::Point<float> point) const
{
    const auto nodes = document.getNodes();
    // Nodes are painted from first to last, so searching backwards finds the one on top where
    // several overlap.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        if (nodeBounds (*it).contains (point))
            return *it;
    return std::nullopt;
}

// Spreads inputs evenly along the top edge and outputs along the bottom: port i of n sits at i /
// (n + 1) of the width, so two inputs are at one and two thirds. An unknown type or port gives the
// node's centre, which still leaves its edges an end to be drawn to.
juce::Point<float> GraphCanvas::portPosition (const NodeInfo& node, const juce::String& portId) const
{
    if (const auto* type = document.getCatalog().find (node.type))
    {
        for (const auto input : { true, false })
        {
            // index counts from 1 and 0 means not found. The loop goes on after a match because
            // the spacing needs the full count.
            int count = 0, index = 0;
            for (const auto& port : type->ports)
                if (port.input == input)
                {
                    ++count;
                    if (index == 0 && port.id == portId)
                        index = count;
                }
            if (index > 0)
                return { node.position.x + static_cast<float> (index) * nodeWidth / static_cast<float> (count + 1),
                         input ? node.position.y : node.position.y + nodeHeight };
        }
    }
    return nodeBounds (node).getCentre();
}

std::optional<GraphCanvas::PortHit> GraphCanvas::portAt (juce::Point<float> point) const
{
    for (const auto& node : document.getNodes())
        if (const auto* type = document.getCatalog().find (node.type))
            for (const auto& port : type->ports)
                if (portPosition (node, port.id).getDistanceFrom (point) <= portHitRadius)
                    return PortHit { node.id, port.id, port.input };
    return std::nullopt;
}

juce::Path GraphCanvas::edgePath (juce::Point<float> from, juce::Point<float> to)
{
    // The curve leaves downwards and arrives from above. From y 100 to y 300 the control points
    // are 100 away; from 100 to 120 the minimum of 40 keeps the bend visible.
    const auto d = juce::jmax (40.0f, std::abs (to.y - from.y) / 2);
    juce::Path path;
    path.startNewSubPath (from);
    path.cubicTo (from.translated (0, d), to.translated (0, -d), to);
    return path;
}

std::optional<Edge> GraphCanvas::edgeAt (juce::Point<float> point) const
{
    for (const auto& edge : document.getEdges())
    {
        const auto from = document.findNode (edge.from);
        const auto to = document.findNode (edge.to);
        // An edge with a missing end is not painted either, so it cannot be clicked.
        if (!from || !to)
            continue;
        juce::Point<float> nearest;
        edgePath (portPosition (*from, edge.fromPort), portPosition (*to, edge.toPort))
            .getNearestPoint (point, nearest);
        if (nearest.getDistanceFrom (point) < edgeHitDistance)
            return edge;
    }
    return std::nullopt;
}

// Tries ports first, then nodes, then edges. Ports lie on the border of the node box, so testing
// the node first would swallow much of their hit area.
void GraphCanvas::mouseDown (const juce::MouseEvent& e)
{
    grabKeyboardFocus();
    const auto point = e.position;

    // Only an output starts a connection. A press on an input goes on to the tests below and
    // usually drags the node.
    if (const auto port = portAt (point); port && !port->input)
    {
        pendingConnection = port;
        pendingPoint = point;
        return;
    }
    if (const auto node = nodeAt (point))
    {
        selectNode (node->id);
        draggedNode = node->id;
        // Remembers where the node was grabbed, so its corner does not jump to the pointer on the
        // first move.
        dragOffset = point - node->position;
        // Begun once at the press and not on each drag event, so the moves recorded during one
        // drag form a single undo step.
        beginTransaction (TRANS ("Move component"));
        return;
    }
    if (const auto edge = edgeAt (point))
    {
        setSelection ({}, edge);
        return;
    }
    setSelection ({}, std::nullopt);
}

void GraphCanvas::mouseDrag (const juce::MouseEvent& e)
{
    if (pendingConnection)
    {
        pendingPoint = e.position;
        repaint();
        return;
    }
    // Up to two pixels of travel still count as a click, so selecting a node does not shift it.
    if (draggedNode.isEmpty() || e.getDistanceFromDragStart() <= 2)
        return;
    const auto target = e.position - dragOffset;
    // Snaps first and then holds the result at 0, since the canvas grows only to the right and
    // downwards. A target of (47, -6) snaps to (50, -10) and ends at (50, 0).
    document.moveNode (draggedNode,
                       { juce::jmax (0.0f, snapToGrid (target.x)), juce::jmax (0.0f, snapToGrid (target.y)) });
}

void GraphCanvas::mouseUp (const juce::MouseEvent& e)
{
    if (pendingConnection)
    {
        // Letting go anywhere but on an input drops the pending connection without opening a
        // transaction.
        if (const auto port = portAt (e.position); port && port->input)
        {
            beginTransaction (TRANS ("Connect"));
            document.connect ({ pendingConnection->nodeId, pendingConnection->portId, port->nodeId, port->portId });
        }
        pendingConnection.reset();
        repaint();
    }
    draggedNode.clear();
}

bool GraphCanvas::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    // Mouse buttons are masked out so that the key also works while one is held. With Shift, Ctrl
    // or another modifier the key is left to other handlers.
    if ((code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey) &&
        key.getModifiers().withoutMouseButtons() == juce::ModifierKeys())
    {
        deleteSelection();
        return true;
    }
    return false;
}

bool GraphCanvas::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description.toString().startsWith (dragPrefix);
}

void GraphCanvas::itemDropped (const SourceDetails& details)
{
    const auto typeId = details.description.toString().fromFirstOccurrenceOf (dragPrefix, false, false);
    const auto point = details.localPosition.toFloat();
    beginTransaction (TRANS ("Insert component"));

    // Dropping on an existing node changes its type in place instead of adding a second one, and
    // the selection follows by the same id.
    if (const auto node = nodeAt (point))
    {
        document.replaceNode (node->id, typeId);
        selectNode (node->id);
        return;
    }
    const auto id =
        document.addNode (typeId, { snapToGrid (point.x - nodeWidth / 2), snapToGrid (point.y - nodeHeight / 2) });
    // An empty id means that no node was added; the selection then stays as it was.
    if (id.isNotEmpty())
        selectNode (id);
}

void GraphCanvas::handleAsyncUpdate()
{
    // The selected item can vanish without deleteSelection, for instance through undo, and the
    // selection must not keep naming it.
    if (selectedNode.isNotEmpty() && !document.findNode (selectedNode))
        setSelection ({}, std::nullopt);
    if (selectedEdge)
    {
        const auto edges = document.getEdges();
        if (std::find (edges.begin(), edges.end(), *selectedEdge) == edges.end())
            setSelection ({}, std::nullopt);
    }

    if (auto* parent = getParentComponent())
    {
        float right = 0.0f, bottom = 0.0f;
        for (const auto& node : document.getNodes())
        {
            right = juce::jmax (right, node.position.x + nodeWidth);
            bottom = juce::jmax (bottom, node.position.y + nodeHeight);
        }
        // Leaves 120 of free space beyond the outermost nodes but never gets smaller than the
        // parent. With a parent 800 wide and a right edge at 900 the width becomes 1020.
        setSize (juce::jmax (parent->getWidth(), juce::roundToInt (right + 120.0f)),
                 juce::jmax (parent->getHeight(), juce::roundToInt (bottom + 120.0f)));
    }
    repaint();
}

void GraphCanvas::paintBackground (juce::Graphics& g) const
{
    const auto tileSide = library.logicalSize (backgroundAssetId).x;
    // A background with art but no width would tile forever: it gets the placeholder instead.
    if (tileSide > 0 && library.hasArtwork (backgroundAssetId, {}))
    {
        const auto side = static_cast<float> (tileSide);
        for (float y = 0.0f; y < static_cast<float> (getHeight()); y += side)
            for (float x = 0.0f; x < static_cast<float> (getWidth()); x += side)
                library.draw (g, backgroundAssetId, { x, y, side, side }, {}, 0.0f);
        return;
    }

    g.fillAll (theme::backgroundInput);
    g.setColour (theme::borderSubtle);
    // One dot for every second step of the snapping grid.
    for (int y = 20; y < getHeight(); y += 20)
        for (int x = 20; x < getWidth(); x += 20)
            g.fillRect (static_cast<float> (x), static_cast<float> (y), 1.5f, 1.5f);
    g.setColour (theme::textDisabled);
    g.setFont (makeFont (10.0f));
    g.drawText (backgroundAssetId + " (placeholder)", getLocalBounds().reduced (8).removeFromBottom (14),
                juce::Justification::bottomRight, true);
}

// The order sets what covers what: edges go under the nodes, so the port discs hide the ends of
// the curves.
void GraphCanvas::paint (juce::Graphics& g)
{
    paintBackground (g);
    const auto nodes = document.getNodes();

    if (nodes.empty())
    {
        g.setColour (theme::textSecondary);
        g.setFont (makeFont (14.0f));
        g.drawFittedText (TRANS ("Drag components from the palette onto the board, or double-click them. Connect an "
                                 "output (bottom) to an input (top) by dragging."),
                          getLocalBounds().reduced (60), juce::Justification::centred, 3);
    }

    for (const auto& edge : document.getEdges())
    {
        const auto from = document.findNode (edge.from);
        const auto to = document.findNode (edge.to);
        if (!from || !to)
            continue;
        const auto selected = selectedEdge && *selectedEdge == edge;
        g.setColour (selected ? theme::accent : theme::textSecondary);
        g.strokePath (edgePath (portPosition (*from, edge.fromPort), portPosition (*to, edge.toPort)),
                      juce::PathStrokeType (selected ? 3.0f : 2.0f));
    }

    if (pendingConnection)
        if (const auto from = document.findNode (pendingConnection->nodeId))
        {
            g.setColour (theme::accent.withAlpha (0.8f));
            g.strokePath (edgePath (portPosition (*from, pendingConnection->portId), pendingPoint),
                          juce::PathStrokeType (2.0f));
        }

    for (const auto& node : nodes)
        paintNode (g, node);
}

void GraphCanvas::paintNode (juce::Graphics& g, const NodeInfo& node) const
{
    const auto box = nodeBounds (node);
    const auto selected = node.id == selectedNode;
    const auto* type = document.getCatalog().find (node.type);
    const auto x = box.getX(), y = box.getY();

    g.setColour (selected ? theme::backgroundElevated : theme::backgroundPanel);
    g.fillRoundedRectangle (box, 4.0f);
    // An issue's outline outranks the selection's; a selected node with an issue can still be
    // recognised by its lighter fill.
    if (issueFor (node.id).isNotEmpty())
    {
        g.setColour (theme::record);
        g.drawRoundedRectangle (box, 4.0f, 2.0f);
    }
    else if (selected)
    {
        g.setColour (theme::accent);
        g.drawRoundedRectangle (box, 4.0f, 2.0f);
    }
    else
    {
        g.setColour (theme::borderStrong);
        g.drawRoundedRectangle (box, 4.0f, 1.0f);
    }

    const juce::Rectangle<float> icon (x + 8, y + 18, 48, 48);
    if (type != nullptr)
        library.draw (g, type->icon, icon, {}, 0.0f);
    else
    {
        g.setColour (theme::record);
        g.setFont (makeFont (20.0f, juce::Font::bold));
        g.drawText ("?", icon, juce::Justification::centred);
    }

    g.setColour (theme::textPrimary);
    g.setFont (makeFont (12.0f, juce::Font::bold));
    g.drawFittedText (node.name, juce::Rectangle<float> (x + 64, y + 8, 78, 18).toNearestInt(),
                      juce::Justification::topLeft, 1);

    g.setColour (theme::textSecondary);
    g.setFont (makeFont (10.5f));
    auto textTop = y + 26;
    auto summaryHeight = 50.0f;
    // The type name is shown only when the node's own name differs. It takes 14 from the summary,
    // whose lower edge stays at y + 76 either way: 26 + 50 or 40 + 36.
    if (type != nullptr && type->name != node.name)
    {
        g.drawFittedText (type->name, juce::Rectangle<float> (x + 64, textTop, 78, 14).toNearestInt(),
                          juce::Justification::topLeft, 1);
        textTop += 14;
        summaryHeight = 36.0f;
    }
    if (nodeSummary)
        g.drawFittedText (nodeSummary (node),
                          juce::Rectangle<float> (x + 64, textTop, 78, summaryHeight).toNearestInt(),
                          juce::Justification::topLeft, 3);

    // Without a type the ports are unknown, so such a node shows only its box, the question mark
    // and its texts.
    if (type == nullptr)
        return;
    for (const auto input : { true, false })
        for (const auto& port : type->ports)
        {
            if (port.input != input)
                continue;
            const auto at = portPosition (node, port.id);
            // The disc in the base colour hides the edge's end and the box border beneath. An
            // input's ring of diameter 10 with a stroke of 2 reaches exactly to its rim of 12,
            // while an output is a filled dot.
            g.setColour (theme::backgroundBase);
            g.fillEllipse (juce::Rectangle<float> (12, 12).withCentre (at));
            if (input)
            {
                g.setColour (theme::textSecondary);
                g.drawEllipse (juce::Rectangle<float> (10, 10).withCentre (at), 2.0f);
            }
            else
            {
                g.setColour (theme::accent);
                g.fillEllipse (juce::Rectangle<float> (9, 9).withCentre (at));
            }
        }
}
} // namespace nq::plugins::graph
