#pragma once

#include "nq/plugins/graph/GraphDocument.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace nq::plugins::graph
{
/** Shows one node of a document: its type, an editable name and a slider or choice box per
    parameter. A slider drag or a choice is one undo step "Change value"; a rename joins the
    transaction that is open. Message thread only. */
class NodeInspector
    : public juce::Component
    , private juce::ValueTree::Listener
{
public:
    /** The document must outlive the inspector. */
    explicit NodeInspector (GraphDocument& document);
    ~NodeInspector() override;

    /** Empty shows nothing. */
    void showNode (const juce::String& nodeId);
    juce::String getShownNode() const { return shownNode; }
    /** Also shows the parameters marked expert. */
    void setExpert (bool expert);
    void rebuild();

    /** The labels and editors of the shown parameters, in parameter order. */
    const std::vector<std::unique_ptr<juce::Component>>& getValueLabels() const { return valueLabels; }
    const std::vector<std::unique_ptr<juce::Component>>& getValueEditors() const { return valueEditors; }
    juce::Label& getTitle() { return title; }
    juce::TextEditor& getNameField() { return nameField; }

    /** A component value in engineering notation: "4.70 mF", "2.20 kV", "100 kHz"; without a unit a
        plain number with one or two decimals. */
    static juce::String formatValue (double value, const juce::String& unit);
    /** Typed text to a value: "4,7k" is 4700, "100 nF" 1e-7, "2.2 uF" 2.2e-6; no number reads as 0. */
    static double parseValue (const juce::String& text);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void commitName();
    void beginChange();
    void write (const juce::String& parameterId, double value);

    GraphDocument& document;
    juce::ValueTree documentTree; // held: a tree's listeners belong to the handle they were added to
    juce::String shownNode;
    bool expert = false;
    juce::Label title;
    juce::TextEditor nameField;
    juce::Label hint;
    std::vector<std::unique_ptr<juce::Component>> valueLabels;
    std::vector<std::unique_ptr<juce::Component>> valueEditors;
    bool updating = false; // our own writes coming back through the tree must not delete the slider in use

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NodeInspector)
};
} // namespace nq::plugins::graph
