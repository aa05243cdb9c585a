/*
 * Shows the routing document as a graph of nodes and cables that can be panned and zoomed, and
 * reports whether the chain can play it. Nodes and edges are read afresh from the document for
 * each paint and hit test; the view itself holds the selection, zoom, pan, drag state and a
 * short-lived message. Geometry is in canvas units, and toScreen and its inverse are the bridge to
 * component pixels, so mouse positions must be converted before a hit test. Painting and hit
 * testing share the same geometry helpers, which keeps what is drawn and what is clickable
 * together.
 */
#include "nq/ampsim/editor/RoutingView.h"

#include "nq/ampsim/chain/RigChain.h"

#include "nq/plugins/ui/Theme.h"

namespace nq::ampsim
{
namespace theme = plugins::ui::theme;

const juce::Colour RoutingView::monoColour { 0xFFF5A623 };
const juce::Colour RoutingView::stereoColour { 0xFF4F8CFF };
const juce::Colour RoutingView::issueColour { 0xFFE5484D };

namespace
{
// The reach is 1.8 times the drawn port radius of 6, in canvas units, so it grows and shrinks on
// screen with the zoom.
constexpr float routingPortHitRadius = 6.0f * 1.8f; // single precision: just below 10.8

juce::Path powerSymbol()
{
    juce::Path p;
    // The arc runs from 0.6 to a full turn less 0.6, clockwise from the top, which leaves a gap
    // centred on the top for the upright line.
    p.addCentredArc (0.5f, 0.55f, 0.35f, 0.35f, 0.0f, 0.6f, 5.6831856f, true);
    p.startNewSubPath (0.5f, 0.1f);
    p.lineTo (0.5f, 0.5f);
    return p;
}
} // namespace

// The painter is optional: without one, nodes show their names alone. The chain is kept by
// reference and must outlive the view.
RoutingView::RoutingView (RigChain& rigChain,
                          std::function<void (const juce::String&, juce::Graphics&, juce::Rectangle<float>)> painter)
    : chain (rigChain), paintModuleIcon (std::move (painter)), document (rigChain.getRoutingDocument()),
      toolBar (toolActions())
{
    addAndMakeVisible (toolBar);
    toolBar.getTwoAmpsButton().onClick = [this] { addSecondAmp(); };
    toolBar.getParallelButton().onClick = [this] { wrapSelectionParallel(); };
    document.getState().addListener (this);
    setWantsKeyboardFocus (true);
    // Two ticks a second drive both the message countdown and the regular button update;
    // showMessage counts in these ticks.
    startTimerHz (2);
    updateButtons();
}

// The listener goes before the pending update is cancelled, so a document change can't queue
// another one afterwards.
RoutingView::~RoutingView()
{
    stopTimer();
    document.getState().removeListener (this);
    cancelPendingUpdate();
}

// The area between the tool bar and the status line, in component pixels. The height stops at 0
// when the view is too low for both bands.
juce::Rectangle<float> RoutingView::canvasBounds() const
{
    const auto b = getLocalBounds().toFloat();
    return { b.getX(), b.getY() + toolBarHeight, b.getWidth(),
             std::max (0.0f, b.getHeight() - toolBarHeight - statusHeight) };
}

// Scales first and shifts second, so pan is in screen pixels and isn't multiplied by the zoom. At
// zoom 0.5 and pan (10, 20) the canvas point (100, 40) lands at x = 60 and 40 below the tool bar.
juce::AffineTransform RoutingView::toScreen() const
{
    const auto b = getLocalBounds().toFloat();
    return juce::AffineTransform::scale (zoom).translated (b.getX() + pan.x, b.getY() + toolBarHeight + pan.y);
}

// Needs a non-zero zoom, since the transform has no inverse otherwise. The zoom changes in this
// code go through the limits.
juce::Point<float> RoutingView::toCanvas (juce::Point<float> point) const
{
    return point.transformedBy (toScreen().inverted());
}

void RoutingView::setZoomAndPan (float newZoom, juce::Point<float> newPan)
{
    zoom = juce::jlimit (minimumZoom, maximumZoom, newZoom);
    pan = newPan;
    repaint();
}

juce::Rectangle<float> RoutingView::nodeBounds (const NodeInfo& node)
{
    return { node.position.x, node.position.y, nodeWidth, nodeHeight };
}

// The click area is centred 121 right of and 12 below the node's corner, the same centre as the 14
// wide power symbol in paintNode; move both together.
juce::Rectangle<float> RoutingView::bypassBounds (const NodeInfo& node)
{
    return { node.position.x + 111.0f, node.position.y + 2.0f, 20.0f, 20.0f };
}

// Inputs sit on the left edge and outputs on the right, spread evenly over the height. Edges, hit
// tests and painting depend on this one result.
juce::Point<float> RoutingView::portPosition (const NodeInfo& node, const juce::String& portId) const
{
    const auto* type = document.getCatalog().find (node.type);
    // A type the catalog doesn't know has no ports to place, so its cables end at a fixed offset
    // from the node's corner.
    if (type == nullptr)
        return node.position + juce::Point<float> (66.0f, 32.0f);
    const auto* port = type->findPort (portId);
    const bool input = port != nullptr && port->input;
    // An unknown port counts as an output at the first place of that side.
    int n = 0, k = 0;
    for (const auto& p : type->ports)
    {
        if (p.input != input)
            continue;
        // Compares addresses, not ids: the place is found because findPort's result is matched
        // against the elements of this same list.
        if (&p == port)
            k = n;
        ++n;
    }
    // Dividing by n + 1 keeps ports off the corners: one port sits at half the height, two at one
    // third and two thirds.
    const float y = node.position.y + (float)(k + 1) * nodeHeight / (float)(n + 1);
    return { input ? node.position.x : node.position.x + nodeWidth, y };
}

juce::Path RoutingView::edgePath (juce::Point<float> a, juce::Point<float> b)
{
    // The handles reach half the horizontal distance, but at least 30: ends 200 apart give 100,
    // ends 20 apart still give 30. The minimum keeps the curve leaving and entering level when
    // nodes are stacked or run backwards.
    const float d = std::max (30.0f, std::abs (b.x - a.x) / 2.0f);
    juce::Path p;
    p.startNewSubPath (a);
    p.cubicTo (a.x + d, a.y, b.x - d, b.y, b.x, b.y);
    return p;
}

std::optional<RoutingView::NodeInfo> RoutingView::nodeAt (juce::Point<float> p) const
{
    // Keeps searching after a hit so that the last match wins. Nodes are painted in the same
    // order, so this is the one seen on top where they overlap.
    std::optional<NodeInfo> hit;
    for (const auto& node : document.getNodes())
    {
        const auto r = nodeBounds (node);
        if (p.x >= r.getX() && p.y >= r.getY() && p.x < r.getRight() && p.y < r.getBottom())
            hit = node;
    }
    return hit;
}

// Returns the first port within reach, not the nearest, so document order decides where two nodes'
// ports overlap.
std::optional<RoutingView::PortHit> RoutingView::portAt (juce::Point<float> p) const
{
    for (const auto& node : document.getNodes())
    {
        const auto* type = document.getCatalog().find (node.type);
        if (type == nullptr)
            continue;
        for (const auto& port : type->ports)
            if (portPosition (node, port.id).getDistanceFrom (p) <= routingPortHitRadius)
                return PortHit { node.id, port.id, port.input };
    }
    return std::nullopt;
}

std::optional<RoutingView::Edge> RoutingView::edgeAt (juce::Point<float> p) const { return edgeAtAvoiding (p, {}); }

// Ignores cables attached to the given node; an empty id ignores none. Cables with a missing end
// are passed over, as they have no shape.
std::optional<RoutingView::Edge> RoutingView::edgeAtAvoiding (juce::Point<float> p, const juce::String& nodeId) const
{
    for (const auto& edge : document.getEdges())
    {
        if (nodeId.isNotEmpty() && (edge.from == nodeId || edge.to == nodeId))
            continue;
        const auto from = document.findNode (edge.from);
        const auto to = document.findNode (edge.to);
        if (!from || !to)
            continue;
        juce::Path outline;
        // Tests against a stroke 10 wide, so a point up to about 5 canvas units from the curve
        // hits, however thin the cable is drawn.
        juce::PathStrokeType (10.0f).createStrokedPath (
            outline, edgePath (portPosition (*from, edge.fromPort), portPosition (*to, edge.toPort)));
        if (outline.contains (p))
            return edge;
    }
    return std::nullopt;
}

// Gives the first message recorded for the node; an empty result means it has no issue, which
// paintNode relies on.
juce::String RoutingView::issueFor (const juce::String& nodeId) const
{
    for (const auto& issue : chain.getRoutingIssues())
        if (issue.nodeId == nodeId)
            return issue.message;
    return {};
}

juce::Colour RoutingView::colourFor (const juce::String& type)
{
    if (type == "amp")
        return juce::Colour (0xFFE0803A);
    if (type == "cab")
        return juce::Colour (0xFFB08D57);
    if (type.startsWith ("fx:"))
        return juce::Colour (0xFF30C56A);
    if (type == "input" || type == "output")
        return theme::textPrimary;
    return juce::Colour (0xFF9A7BFF);
}

// In the view's pixels at the current zoom and pan, so the result goes stale when either changes.
// Empty when the module has no node in the document.
juce::Rectangle<int> RoutingView::getModuleBounds (const juce::String& moduleId) const
{
    const auto nodeId = chain.nodeForModule (moduleId);
    const auto node = nodeId.isEmpty() ? std::nullopt : document.findNode (nodeId);
    if (!node)
        return {};
    const auto r = nodeBounds (*node).transformedBy (toScreen());
    return { juce::roundToInt (r.getX()), juce::roundToInt (r.getY()), juce::roundToInt (r.getWidth()),
             juce::roundToInt (r.getHeight()) };
}

void RoutingView::zoomToFit()
{
    const auto nodes = document.getNodes();
    const auto canvas = canvasBounds();
    if (nodes.empty() || getWidth() <= 0 || canvas.getHeight() <= 0.0f)
        return;
    auto area = nodeBounds (nodes.front());
    for (const auto& node : nodes)
        area = area.getUnion (nodeBounds (node));
    // Adds a margin of 24 canvas units on each side, so outer nodes and their port circles stay
    // clear of the edge.
    area = area.expanded (24.0f);
    // The tighter direction decides: a canvas of 800 x 400 and an area of 1000 x 300 give the
    // smaller of 0.8 and 1.33. The upper limit is 1, so a small graph is centred and not enlarged.
    zoom = juce::jlimit (minimumZoom, 1.0f,
                         std::min (canvas.getWidth() / area.getWidth(), canvas.getHeight() / area.getHeight()));
    // Centres the scaled area, then cancels its own offset. With canvas 800, area 1000 from x =
    // 100 and zoom 0.8, pan.x is 0 - 80, which puts the area's left edge at 0.
    pan = { (canvas.getWidth() - area.getWidth() * zoom) / 2.0f - area.getX() * zoom,
            (canvas.getHeight() - area.getHeight() * zoom) / 2.0f - area.getY() * zoom };
    repaint();
}

// Drops a selection whose node or cable has left the document, before the buttons are updated from
// it.
void RoutingView::refresh()
{
    if (selectedNode.isNotEmpty() && !document.findNode (selectedNode))
        selectedNode.clear();
    if (selectedEdge)
    {
        const auto edges = document.getEdges();
        if (std::find (edges.begin(), edges.end(), *selectedEdge) == edges.end())
            selectedEdge.reset();
    }
    updateButtons();
    repaint();
}

void RoutingView::selectNode (const juce::String& nodeId) { setSelection (nodeId, std::nullopt); }

// Replaces both halves of the selection at once, so choosing a node clears the cable and the
// reverse. A node with a module also becomes the chain's selected item; clearing the selection, or
// choosing a node without one, leaves the chain's item as it was.
void RoutingView::setSelection (const juce::String& nodeId, std::optional<Edge> edge)
{
    selectedNode = nodeId;
    selectedEdge = std::move (edge);
    if (auto* module = nodeId.isEmpty() ? nullptr : chain.moduleForNode (nodeId))
        chain.selectChainItem (module->getInfo().id);
    updateButtons();
    repaint();
}

void RoutingView::showMessage (const juce::String& text)
{
    message = text;
    // Ten ticks at two a second keep the text for about five seconds; a new message restarts the
    // count.
    messageTicks = 10;
    repaint();
}

// A temporary message hides the routing state until it expires; after that the first issue stands
// for the whole list.
juce::String RoutingView::getStatusText() const
{
    if (message.isNotEmpty())
        return message;
    const auto& issues = chain.getRoutingIssues();
    if (issues.empty())
        return TRANS ("The signal path plays exactly as drawn");
    return TRANS ("Not playing yet") + ": " + issues.front().message;
}

juce::Colour RoutingView::getStatusColour() const
{
    return message.isNotEmpty() || !chain.getRoutingIssues().empty() ? issueColour.brighter (0.3f)
                                                                     : theme::textSecondary;
}

void RoutingView::timerCallback()
{
    // Counts down while positive and clears the text on the step from 1 to 0, so an idle view
    // isn't repainted by the timer.
    if (messageTicks > 0 && --messageTicks == 0)
    {
        message.clear();
        repaint();
    }
    updateButtons();
}

// The parameter's value is normalised from 0 to 1, so above 0.5 means bypassed. A module without
// the parameter counts as active.
bool RoutingView::isModuleBypassed (const juce::String& moduleId) const
{
    auto* bypass = chain.getBypassParameter (moduleId);
    return bypass != nullptr && bypass->getValue() > 0.5f;
}

void RoutingView::mouseMove (const juce::MouseEvent& e)
{
    const auto node = nodeAt (toCanvas (e.position));
    juce::String tip;
    if (node)
    {
        tip = issueFor (node->id);
        if (tip.isEmpty())
            if (const auto* type = document.getCatalog().find (node->type))
                tip = type->description;
        // Being idle overrides an issue, which in turn overrides the type's description. Over
        // empty canvas the tip stays empty and clears the previous one.
        if (chain.getIdleNodes().contains (node->id))
            tip = TRANS ("Not connected to the output: this node is not computed");
    }
    setTooltip (tip);
}

void RoutingView::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (!canvasBounds().contains (e.position) || !onOpenDevice)
        return;
    if (const auto node = nodeAt (toCanvas (e.position)))
        if (auto* module = chain.moduleForNode (node->id))
            onOpenDevice (module->getInfo().id);
}

void RoutingView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (!canvasBounds().contains (e.position))
        return;
    const float delta = wheel.deltaY;
    // Once zoomed in to 1.599, scrolling further in over a node with a module opens that device.
    // Elsewhere, or without a handler, the wheel goes on to the normal zoom.
    if (delta > 0.0f && zoom >= 1.599f && onOpenDevice)
        if (const auto node = nodeAt (toCanvas (e.position)))
            if (auto* module = chain.moduleForNode (node->id))
            {
                onOpenDevice (module->getInfo().id);
                return;
            }
    // Must be read before zoom changes: it is the canvas point that has to stay under the cursor.
    const auto before = toCanvas (e.position);
    // Limits one event to between half and one and a half times the zoom; a delta of 0.1 gives
    // 1.1. Without the lower bound a large negative delta would make the factor zero or less.
    const float factor = delta < -0.5f ? 0.5f : (delta > 0.5f ? 1.5f : 1.0f + delta);
    zoom = juce::jlimit (minimumZoom, maximumZoom, zoom * factor);
    const auto after = toCanvas (e.position);
    // Shifts by the cursor's drift, turned into pixels. Going from zoom 1 to 1.5 at canvas x = 100
    // and no pan, the cursor would show 66.7; the pan of -50 brings 100 back under it.
    pan += (after - before) * zoom;
    repaint();
}

void RoutingView::paint (juce::Graphics& g)
{
    g.fillAll (theme::backgroundPanel);
    const auto canvas = canvasBounds();
    g.setColour (theme::backgroundInput);
    g.fillRoundedRectangle (canvas, 4.0f);

    {
        // Confines the clip and the canvas transform to this block; the status line and legend
        // below are placed in component pixels.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (canvas.toNearestInt());
        g.addTransform (toScreen());
        for (const auto& edge : document.getEdges())
            paintEdge (g, edge);
        // The cable a drop would land on is overdrawn in white, above the other cables but beneath
        // the nodes.
        if (edgeDropTarget)
        {
            const auto from = document.findNode (edgeDropTarget->from);
            const auto to = document.findNode (edgeDropTarget->to);
            if (from && to)
            {
                g.setColour (juce::Colours::white);
                g.strokePath (edgePath (portPosition (*from, edgeDropTarget->fromPort),
                                        portPosition (*to, edgeDropTarget->toPort)),
                              juce::PathStrokeType (5.0f));
            }
        }
        for (const auto& node : document.getNodes())
            paintNode (g, node);
        if (nextToTarget.isNotEmpty())
            if (const auto target = document.findNode (nextToTarget))
            {
                g.setColour (juce::Colours::white);
                // The bar is 4 wide and stands 4 clear of the node on either side: from x - 8 to x
                // - 4 before it, or starting 4 past its right edge.
                const float x = before ? target->position.x - 8.0f : target->position.x + nodeWidth + 4.0f;
                g.fillRect (x, target->position.y, 4.0f, nodeHeight);
            }
        if (pendingConnection)
            if (const auto start = document.findNode (pendingConnection->node))
            {
                const auto port = portPosition (*start, pendingConnection->port);
                g.setColour (theme::textPrimary);
                // edgePath leaves its first point to the right and enters its second from the
                // left, so a drag begun at an input takes the free end as the source.
                g.strokePath (pendingConnection->input ? edgePath (pendingEnd, port) : edgePath (port, pendingEnd),
                              juce::PathStrokeType (2.0f));
            }
    }

    g.setColour (getStatusColour());
    g.setFont (11.0f);
    g.drawText (getStatusText(),
                juce::Rectangle<int> (8, getHeight() - statusHeight, std::max (0, getWidth() - 16), statusHeight),
                juce::Justification::centredLeft, true);
    paintLegend (g);
}

void RoutingView::paintLegend (juce::Graphics& g)
{
    // The strip is 134 wide after trimming and the four slots use 120. In a narrow view, slot
    // returns what is left and not more.
    auto area = juce::Rectangle<int> (getWidth() - 150, 0, 150, std::min (toolBarHeight, getHeight())).reduced (8, 0);
    g.setFont (10.0f);
    auto slot = [&area] (int width) { return area.removeFromLeft (std::min (width, area.getWidth())); };
    const auto mono = slot (14);
    g.setColour (monoColour);
    // The samples' thicknesses, 2 here and 5 for stereo, echo the thin and wide cables drawn by
    // paintEdge.
    g.fillRect (mono.withSizeKeepingCentre (mono.getWidth(), 2));
    g.setColour (theme::textSecondary);
    g.drawText (TRANS ("mono"), slot (44), juce::Justification::centred, false);
    const auto stereo = slot (14);
    g.setColour (stereoColour);
    g.fillRect (stereo.withSizeKeepingCentre (stereo.getWidth(), 5));
    g.setColour (theme::textSecondary);
    g.drawText (TRANS ("stereo"), slot (48), juce::Justification::centred, false);
}

// Draws from back to front: body, coloured strip, icon, name, power symbol, border, badge and
// ports. Idle fades the node to 0.4, and bypass dims the strip, icon and name further, so both
// states can show at once.
void RoutingView::paintNode (juce::Graphics& g, const NodeInfo& node)
{
    const auto* type = document.getCatalog().find (node.type);
    auto* module = chain.moduleForNode (node.id);
    const bool selected = node.id == selectedNode;
    const bool idle = chain.getIdleNodes().contains (node.id);
    const auto issue = issueFor (node.id);
    const auto moduleId = module != nullptr ? module->getInfo().id : juce::String();
    const bool hasBypass = module != nullptr && chain.getBypassParameter (moduleId) != nullptr;
    const bool bypassed = hasBypass && isModuleBypassed (moduleId);
    const float alpha = idle ? 0.4f : 1.0f;
    const auto colour = colourFor (node.type);
    const auto box = nodeBounds (node);
    const float x = box.getX(), y = box.getY();

    g.setColour (theme::backgroundElevated.withMultipliedAlpha (alpha));
    g.fillRoundedRectangle (box, 6.0f);
    g.setColour (colour.withMultipliedAlpha (bypassed ? alpha * 0.35f : alpha));
    g.fillRoundedRectangle (box.withHeight (5.0f), 2.5f);

    juce::Rectangle<float> nameArea (x + 6.0f, y + 11.0f, 120.0f, 47.0f);
    if (module != nullptr && paintModuleIcon)
    {
        juce::Graphics::ScopedSaveState state (g);
        // The icon painter sets its own colours, so the fading is applied to its finished picture
        // through a layer. The layer has to be closed before the saved state is restored.
        g.beginTransparencyLayer (bypassed ? alpha * 0.4f : alpha);
        paintModuleIcon (moduleId, g, { x + 7.0f, y + 12.0f, 38.0f, 45.0f });
        g.endTransparencyLayer();
        nameArea = { x + 50.0f, y + 11.0f, 76.0f, 47.0f };
    }
    // Leaves room for the power symbol at the right: 120 becomes 102 without an icon, 76 becomes
    // 58 with one.
    if (hasBypass)
        nameArea.setWidth (nameArea.getWidth() - 18.0f);
    g.setColour ((bypassed ? theme::textDisabled : theme::textPrimary).withMultipliedAlpha (alpha));
    g.setFont (juce::Font (11.5f, juce::Font::bold));
    g.drawFittedText (node.name, nameArea.toNearestInt(), juce::Justification::centredLeft, 2);

    if (hasBypass)
    {
        g.setColour (bypassed ? theme::textDisabled : colour);
        g.strokePath (powerSymbol(),
                      juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                      juce::AffineTransform::scale (14.0f).translated (x + 114.0f, y + 5.0f));
    }

    // An issue outranks the selection, so a selected node with an issue keeps the issue border.
    if (issue.isNotEmpty())
    {
        g.setColour (issueColour);
        g.drawRoundedRectangle (box, 6.0f, 2.0f);
    }
    else if (selected)
    {
        g.setColour (theme::accent);
        g.drawRoundedRectangle (box, 6.0f, 2.0f);
    }
    else
    {
        g.setColour (theme::borderStrong.withMultipliedAlpha (alpha));
        g.drawRoundedRectangle (box, 6.0f, 1.0f);
    }

    if (issue.isNotEmpty())
    {
        const juce::Rectangle<float> badge (x + 120.0f, y + 52.0f, 16.0f, 16.0f);
        g.setColour (issueColour);
        g.fillEllipse (badge);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (11.0f, juce::Font::bold));
        g.drawText ("!", badge, juce::Justification::centred, false);
    }

    // Ports come from the catalog type; a node of an unknown type is still drawn as a box with its
    // name, but without ports.
    if (type == nullptr)
        return;
    for (const auto& port : type->ports)
    {
        const auto at = portPosition (node, port.id);
        const auto circle = juce::Rectangle<float> (12.0f, 12.0f).withCentre (at);
        g.setColour (theme::backgroundInput);
        g.fillEllipse (circle);
        g.setColour (colour.withMultipliedAlpha (alpha));
        g.drawEllipse (circle, 1.6f);
        if (port.id == "a" || port.id == "b")
        {
            g.setColour (theme::textSecondary.withMultipliedAlpha (alpha));
            g.setFont (juce::Font (9.0f, juce::Font::bold));
            // The text box is the port's circle moved 12 towards the inside of the node: right for
            // an input, left for an output.
            g.drawText (port.name, circle.translated (port.input ? 12.0f : -12.0f, 0.0f), juce::Justification::centred,
                        false);
        }
    }
}

void RoutingView::paintEdge (juce::Graphics& g, const Edge& edge)
{
    const auto from = document.findNode (edge.from);
    const auto to = document.findNode (edge.to);
    if (!from || !to)
        return;
    const auto a = portPosition (*from, edge.fromPort);
    const auto b = portPosition (*to, edge.toPort);
    const auto description = chain.describeEdge (edge);
    // One idle end is enough to fade the cable, as no computed signal runs through it.
    const bool idle = chain.getIdleNodes().contains (edge.from) || chain.getIdleNodes().contains (edge.to);
    const bool selected = selectedEdge && *selectedEdge == edge;
    // Any channel count other than 1 or 2 gets the disabled colour, and no channel label below.
    auto base =
        description.channels == 2 ? stereoColour : (description.channels == 1 ? monoColour : theme::textDisabled);
    if (idle)
        base = base.withMultipliedAlpha (0.35f);
    const auto path = edgePath (a, b);
    g.setColour (selected ? theme::textPrimary : base);
    if (description.channels == 2)
    {
        g.strokePath (path, juce::PathStrokeType (selected ? 5.5f : 4.5f));
        g.setColour (theme::backgroundInput);
        // A thin line in the background colour splits the wide stroke into two parallel ones of
        // (4.5 - 1.4) / 2 = 1.55 each, so it has to be drawn second.
        g.strokePath (path, juce::PathStrokeType (1.4f));
    }
    else
        g.strokePath (path, juce::PathStrokeType (selected ? 3.0f : 2.0f));

    juce::String label;
    // Folding is tested first, since such a cable may also report a channel count and the fold is
    // the more important news.
    if (description.foldsToMono)
        label = TRANS ("L+R to mono");
    else if (description.channels == 2)
        label = TRANS ("stereo");
    else if (description.channels == 1)
        label = TRANS ("mono");
    // At zoom 0.6 or less the labels are left out; the colour and line style still tell mono from
    // stereo.
    if (label.isEmpty() || zoom <= 0.6f)
        return;
    // Measured along the curve's length, so the label sits on the cable even where it bends back.
    const auto middle = path.getPointAlongPath (path.getLength() / 2.0f);
    const juce::Font font (9.5f);
    const float width = font.getStringWidthFloat (label) + 8.0f;
    const juce::Rectangle<float> pill (middle.x - width / 2.0f, middle.y - 6.5f, width, 13.0f);
    g.setColour (theme::backgroundInput.withAlpha (0.9f));
    g.fillRoundedRectangle (pill, 3.0f);
    g.setColour (description.foldsToMono ? issueColour.brighter (0.4f) : base);
    g.setFont (font);
    g.drawText (label, pill, juce::Justification::centred, false);
}
} // namespace nq::ampsim
