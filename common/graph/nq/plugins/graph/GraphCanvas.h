#pragma once

#include "nq/plugins/graph/GraphDocument.h"
#include "nq/plugins/ui/AssetLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace nq::plugins::graph
{
/** The board of a builder: draws one document's nodes and edges over a background artwork and edits
    them by selecting, dragging, connecting, deleting and dropping palette entries ("nq-node:" + type
    id). Every edit runs inside a named undo transaction of its own; the board follows the document
    through one coalesced update per burst of tree changes. Message thread only. */
class GraphCanvas
    : public juce::Component
    , public juce::DragAndDropTarget
    , private juce::ValueTree::Listener
    , private juce::AsyncUpdater
{
public:
    /** A port under the pointer. */
    struct PortHit
    {
        juce::String nodeId;
        juce::String portId;
        bool input = false;
    };

    static constexpr float nodeWidth = 150.0f;
    static constexpr float nodeHeight = 84.0f;

    /** Document and library must outlive the canvas. */
    GraphCanvas (GraphDocument& document, const plugins::ui::AssetLibrary& library, juce::String backgroundAssetId);
    ~GraphCanvas() override;

    /** The summary text drawn in each node box; empty: none. */
    std::function<juce::String (const NodeInfo&)> nodeSummary;
    std::function<void()> onSelectionChanged;

    void setIssues (std::vector<Issue> issues);
    const std::vector<Issue>& getIssues() const { return issues; }

    juce::String getSelectedNode() const { return selectedNode; }
    std::optional<Edge> getSelectedEdge() const { return selectedEdge; }
    void setSelection (const juce::String& nodeId, std::optional<Edge> edge);
    void selectNode (const juce::String& nodeId) { setSelection (nodeId, std::nullopt); }
    /** One undo step "Delete" (opened even with nothing selected). */
    void deleteSelection();

    /** Where a node added without a drop point goes: below the lowest node, else (40, 40). */
    juce::Point<float> freePosition() const;
    /** The node's issue messages, one per line. */
    juce::String issueFor (const juce::String& nodeId) const;

    std::optional<NodeInfo> nodeAt (juce::Point<float> point) const;
    std::optional<PortHit> portAt (juce::Point<float> point) const;
    std::optional<Edge> edgeAt (juce::Point<float> point) const;

    juce::Point<float> portPosition (const NodeInfo& node, const juce::String& portId) const;
    static juce::Path edgePath (juce::Point<float> from, juce::Point<float> to);
    static juce::Rectangle<float> nodeBounds (const NodeInfo& node);
    void paintNode (juce::Graphics& g, const NodeInfo& node) const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { triggerAsyncUpdate(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { triggerAsyncUpdate(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { triggerAsyncUpdate(); }
    void handleAsyncUpdate() override;
    void paintBackground (juce::Graphics& g) const;
    void beginTransaction (const juce::String& name);

    GraphDocument& document;
    juce::ValueTree documentTree; // held: a tree's listeners belong to the handle they were added to
    const plugins::ui::AssetLibrary& library;
    juce::String backgroundAssetId;
    std::vector<Issue> issues;
    juce::String selectedNode;
    std::optional<Edge> selectedEdge;
    juce::String draggedNode;
    juce::Point<float> dragOffset;
    std::optional<PortHit> pendingConnection;
    juce::Point<float> pendingPoint;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphCanvas)
};
} // namespace nq::plugins::graph
