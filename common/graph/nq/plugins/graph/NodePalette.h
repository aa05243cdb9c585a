#pragma once

#include "nq/plugins/graph/NodeCatalog.h"
#include "nq/plugins/ui/AssetLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace nq::plugins::graph
{
/** The node types of a catalogue under their category headings; an entry is dragged onto a board
    ("nq-node:" + type id, inside a drag-and-drop container) or double-clicked. */
class NodePalette : public juce::Component
{
public:
    /** One entry of the palette. */
    class Item
        : public juce::Component
        , public juce::SettableTooltipClient
    {
    public:
        Item (NodePalette& palette, const NodeType& type);
        const NodeType& getType() const { return type; }
        void paint (juce::Graphics& g) override;
        void mouseEnter (const juce::MouseEvent&) override { repaint(); }
        void mouseExit (const juce::MouseEvent&) override { repaint(); }
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseDoubleClick (const juce::MouseEvent& e) override;

    private:
        NodePalette& palette;
        const NodeType& type;
    };

    struct Heading
    {
        int32_t top = 0;
        juce::String category;
    };

    /** Catalogue and library must outlive the palette. */
    NodePalette (const NodeCatalog& catalog, const plugins::ui::AssetLibrary& library);

    /** Takes a type id; the host adds a node of that type. */
    std::function<void (const juce::String&)> onTypeDoubleClicked;

    /** 30 per category and 40 per entry. */
    int getContentHeight() const;
    const std::vector<std::unique_ptr<Item>>& getItems() const { return items; }
    const std::vector<Heading>& getHeadings() const { return headings; }

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    const NodeCatalog& catalog;
    const plugins::ui::AssetLibrary& library;
    std::vector<std::unique_ptr<Item>> items;
    std::vector<Heading> headings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NodePalette)
};
} // namespace nq::plugins::graph
