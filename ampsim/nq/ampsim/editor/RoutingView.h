#pragma once

#include "nq/ampsim/editor/RoutingToolBar.h"
#include "nq/plugins/graph/GraphDocument.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace nq::ampsim
{
class RigChain;

/**
    The "Nodes" presentation of the rig's signal path: the chain's routing document as boxes and
    cables on a zoomable, pannable canvas, with a tool bar along the top and a status line along the
    bottom. It draws what the chain made of the graph at its last compile (idle nodes, issues, mono
    and stereo cables, bypassed devices) and edits the graph, one undo step of the chain's routing
    undo manager per user action. Message thread only.
*/
class RoutingView
    : public juce::Component
    , public juce::SettableTooltipClient
    , private juce::ValueTree::Listener
    , private juce::AsyncUpdater
    , private juce::Timer
{
public:
    using Edge = plugins::graph::Edge;
    using NodeInfo = plugins::graph::NodeInfo;

    struct PortHit
    {
        juce::String node;
        juce::String port;
        bool input = false;
    };

    using Tool = RoutingToolBar::Tool;
    using enum RoutingToolBar::Tool;

    static constexpr float nodeWidth = 132.0f;
    static constexpr float nodeHeight = 64.0f;
    static constexpr float minimumZoom = 0.4f;
    static constexpr float maximumZoom = 1.6f;
    static constexpr int toolBarHeight = RoutingToolBar::height;
    static constexpr int statusHeight = 20;
    static const juce::Colour monoColour, stereoColour, issueColour;

    /** Asked to open the device of a module; may be empty. */
    std::function<void (const juce::String& moduleId)> onOpenDevice;

    /** Shows the chain's routing; device boxes carry the painter's icons when one is given. */
    explicit RoutingView (RigChain& chain,
                          std::function<void (const juce::String& moduleId, juce::Graphics&, juce::Rectangle<float>)>
                              paintModuleIcon = {});
    ~RoutingView() override;

    void zoomToFit();
    void refresh();
    /** The node of the module on screen, in view coordinates; empty without one. */
    juce::Rectangle<int> getModuleBounds (const juce::String& moduleId) const;
    const juce::String& getSelectedNode() const noexcept { return selectedNode; }
    const std::optional<Edge>& getSelectedEdge() const noexcept { return selectedEdge; }
    void selectNode (const juce::String& nodeId);
    void setSelection (const juce::String& nodeId, std::optional<Edge> edge);
    void showMessage (const juce::String& text);
    const juce::String& getMessage() const noexcept { return message; }
    juce::String getStatusText() const;
    juce::Colour getStatusColour() const;

    float getZoom() const noexcept { return zoom; }
    juce::Point<float> getPan() const noexcept { return pan; }
    void setZoomAndPan (float newZoom, juce::Point<float> newPan);

    // Geometry (canvas points unless said otherwise)
    juce::Rectangle<float> canvasBounds() const;
    juce::AffineTransform toScreen() const;
    juce::Point<float> toCanvas (juce::Point<float> componentPoint) const;
    static juce::Rectangle<float> nodeBounds (const NodeInfo& node);
    static juce::Rectangle<float> bypassBounds (const NodeInfo& node);
    juce::Point<float> portPosition (const NodeInfo& node, const juce::String& portId) const;
    static juce::Path edgePath (juce::Point<float> from, juce::Point<float> to);
    std::optional<NodeInfo> nodeAt (juce::Point<float> p) const;
    std::optional<PortHit> portAt (juce::Point<float> p) const;
    std::optional<Edge> edgeAt (juce::Point<float> p) const;
    /** The first cable at p that neither starts nor ends at the node. */
    std::optional<Edge> edgeAtAvoiding (juce::Point<float> p, const juce::String& nodeId) const;
    juce::String issueFor (const juce::String& nodeId) const;
    static juce::Colour colourFor (const juce::String& type);

    // Editing
    /** The Add menu as built now: its three submenus' item ids map to `addMenuTypes`. */
    juce::PopupMenu buildAddMenu (juce::StringArray& addMenuTypes) const;
    void showAddMenu();
    juce::String addNode (const juce::String& typeId);
    bool connect (const Edge& edge);
    void deleteSelection();
    bool moveNodeNextTo (const juce::String& nodeId, const juce::String& targetId, bool before);
    bool moveNodeToEdge (const juce::String& nodeId, const Edge& edge);
    bool wrapSelectionParallel();
    bool addSecondAmp();
    void duplicateSelection();
    void arrangeAll();
    void resetToSimpleChain();
    void updateButtons();

    plugins::ui::IconButton& getToolButton (Tool tool) noexcept { return toolBar.get (tool); }
    plugins::ui::IconTextButton& getTwoAmpsButton() noexcept { return toolBar.getTwoAmpsButton(); }
    plugins::ui::IconTextButton& getParallelButton() noexcept { return toolBar.getParallelButton(); }
    const std::optional<Edge>& getEdgeDropTarget() const noexcept { return edgeDropTarget; }
    const juce::String& getNextToTarget() const noexcept { return nextToTarget; }
    bool isNextToBefore() const noexcept { return before; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { triggerAsyncUpdate(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { triggerAsyncUpdate(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { triggerAsyncUpdate(); }
    void handleAsyncUpdate() override { refresh(); }
    void timerCallback() override;

    std::array<std::function<void()>, toolCount> toolActions();
    void paintNode (juce::Graphics&, const NodeInfo& node);
    void paintEdge (juce::Graphics&, const Edge& edge);
    void paintLegend (juce::Graphics&);
    bool isEditableNode (const juce::String& nodeId) const;
    bool isModuleBypassed (const juce::String& moduleId) const;
    void arrangeInBatch();
    void updateDragTargets (const juce::String& nodeId);

    RigChain& chain;
    std::function<void (const juce::String&, juce::Graphics&, juce::Rectangle<float>)> paintModuleIcon;
    plugins::graph::GraphDocument& document;
    RoutingToolBar toolBar;
    juce::String selectedNode;
    std::optional<Edge> selectedEdge;
    std::optional<Edge> edgeDropTarget;
    juce::String nextToTarget;
    bool before = false;
    juce::String pressedNode;
    juce::Point<float> grabOffset;
    bool moved = false;
    bool panning = false;
    juce::Point<float> pressPosition;
    juce::Point<float> panAtPress;
    std::optional<PortHit> pendingConnection;
    juce::Point<float> pendingEnd;
    float zoom = 1.0f;
    juce::Point<float> pan { 12.0f, 8.0f };
    juce::String message;
    int messageTicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoutingView)
};
} // namespace nq::ampsim
