/*
 * Builds a label and an editor for each shown parameter of one node, and discards and rebuilds
 * them all when the node, the expert mode or a property of the node changes. An edit runs from the
 * widget through write into the document, whose tree reports it back to valueTreePropertyChanged;
 * the updating flag stops that echo from causing a rebuild. Labels and editors are filled and
 * cleared together, so the same index in both vectors belongs to the same parameter.
 */
#include "nq/plugins/graph/NodeInspector.h"

#include "nq/plugins/ui/FontOptions.h"
#include "nq/plugins/ui/Theme.h"

#include <cmath>

namespace nq::plugins::graph
{
namespace theme = plugins::ui::theme;
using plugins::ui::makeFont;

NodeInspector::NodeInspector (GraphDocument& documentToUse)
    : document (documentToUse), documentTree (documentToUse.getState())
{
    title.setFont (makeFont (14.0f, juce::Font::bold));
    addAndMakeVisible (title);
    nameField.setMultiLine (false);
    nameField.setTooltip (TRANS ("Name of the component"));
    nameField.onReturnKey = [this] { commitName(); };
    nameField.onFocusLost = [this] { commitName(); };
    addChildComponent (nameField);
    hint.setText (TRANS ("Select a component to edit its values."), juce::dontSendNotification);
    hint.setJustificationType (juce::Justification::centredTop);
    addAndMakeVisible (hint);
    documentTree.addListener (this);
    rebuild();
}

NodeInspector::~NodeInspector()
{
    documentTree.removeListener (this);
    valueEditors.clear();
    valueLabels.clear();
}

void NodeInspector::showNode (const juce::String& nodeId)
{
    shownNode = nodeId;
    rebuild();
}

void NodeInspector::setExpert (bool shouldShowExpert)
{
    expert = shouldShowExpert;
    rebuild();
}

// Runs on Return and again on focus loss, so one edit can send the same name twice. While the
// field is hidden there is no known node to rename, and nothing is written.
void NodeInspector::commitName()
{
    if (shownNode.isNotEmpty() && nameField.isVisible())
        document.renameNode (shownNode, nameField.getText());
}

void NodeInspector::beginChange()
{
    if (auto* undo = document.getUndoManager())
        undo->beginNewTransaction (TRANS ("Change value"));
}

// The tree calls its listeners inside setParameter, so the flag only has to hold for this scope;
// the setter then restores the old value.
void NodeInspector::write (const juce::String& parameterId, double value)
{
    const juce::ScopedValueSetter<bool> writing (updating, true);
    document.setParameter (shownNode, parameterId, value);
}

void NodeInspector::rebuild()
{
    valueEditors.clear();
    valueLabels.clear();

    // A node that is not found and a node whose type the catalogue lacks end the same way: hint
    // shown, name field hidden, no editors.
    const auto node = document.findNode (shownNode);
    const auto* type = node ? document.getCatalog().find (node->type) : nullptr;
    hint.setVisible (type == nullptr);
    nameField.setVisible (type != nullptr);

    if (type == nullptr)
    {
        title.setText (TRANS ("Component"), juce::dontSendNotification);
        title.setTooltip ({});
        resized();
        return;
    }

    title.setText (type->name, juce::dontSendNotification);
    title.setTooltip (type->description);
    nameField.setText (node->name, juce::dontSendNotification);

    for (const auto& spec : type->parameters)
    {
        if (spec.expert && !expert)
            continue;
        auto label = std::make_unique<juce::Label> (juce::String(), spec.name);
        label->setFont (makeFont (11.0f));
        label->setColour (juce::Label::textColourId, theme::textSecondary);
        addAndMakeVisible (*label);
        valueLabels.push_back (std::move (label));

        const auto value = document.getParameter (shownNode, spec.id);
        // The callbacks outlive this pass of the loop, so they capture a copy of the id.
        const auto parameterId = spec.id;
        if (!spec.choices.isEmpty())
        {
            auto box = std::make_unique<juce::ComboBox>();
            // Item ids start at 1 because a combo box reserves 0 for "nothing selected". Reading
            // and writing go by index instead, so a stored 2 selects the third choice and comes
            // back as 2.
            box->addItemList (spec.choices, 1);
            box->setSelectedItemIndex (juce::roundToInt (value), juce::dontSendNotification);
            box->setTooltip (spec.name);
            box->onChange = [this, parameterId, box = box.get()]
            {
                beginChange();
                write (parameterId, box->getSelectedItemIndex());
            };
            addAndMakeVisible (*box);
            valueEditors.push_back (std::move (box));
            continue;
        }

        auto slider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
        slider->setTextBoxStyle (juce::Slider::TextBoxRight, false, 84, 20);
        slider->setRange (spec.minimum, spec.maximum, 0.0);
        // With a range of 1 to 10000 the middle of the slider is 100. A minimum of 0 would put the
        // midpoint on the minimum, which gives no usable skew, so such a range stays linear.
        if (spec.logarithmic && spec.minimum > 0.0)
            slider->setSkewFactorFromMidPoint (std::sqrt (spec.minimum * spec.maximum));
        const auto unit = spec.unit;
        slider->textFromValueFunction = [unit] (double v) { return formatValue (v, unit); };
        slider->valueFromTextFunction = [] (const juce::String& text) { return parseValue (text); };
        slider->setValue (value, juce::dontSendNotification);
        // setValue refreshes the text only when the value changes, so this makes the text box use
        // the new formatter even if the slider already held the value.
        slider->updateText();
        slider->setTooltip (spec.name);
        slider->onDragStart = [this] { beginChange(); };
        slider->onValueChange = [this, parameterId, s = slider.get()] { write (parameterId, s->getValue()); };
        addAndMakeVisible (*slider);
        valueEditors.push_back (std::move (slider));
    }
    // New editors have no bounds until they are laid out, and a rebuild does not change the
    // inspector's own size.
    resized();
    repaint();
}

double NodeInspector::parseValue (const juce::String& text)
{
    const auto trimmed = text.trim().replace (",", ".");
    const auto number = trimmed.getDoubleValue();
    // Strips the number, including exponent letters, and lets the first character left choose the
    // factor. "2,2 mH" becomes 2.2 with suffix "mH" and gives 0.0022; "5 V" has no known prefix
    // and stays 5. Case matters for M and m: 1e6 against 1e-3.
    const auto suffix = trimmed.trimCharactersAtStart ("0123456789.-+eE ").trim();
    if (suffix.isEmpty())
        return number;
    switch (suffix[0])
    {
        case 'M': return number * 1e6;
        case 'k':
        case 'K': return number * 1e3;
        case 'm': return number * 1e-3;
        case 'u':
        case 0xb5: // µ
            return number * 1e-6;
        case 'n': return number * 1e-9;
        case 'p': return number * 1e-12;
        default: return number;
    }
}

void NodeInspector::paint (juce::Graphics& g) { g.fillAll (theme::backgroundPanel); }

void NodeInspector::resized()
{
    auto area = getLocalBounds().reduced (8);
    title.setBounds (area.removeFromTop (22));
    if (nameField.isVisible())
        nameField.setBounds (area.removeFromTop (24));
    area.removeFromTop (6);
    hint.setBounds (area.removeFromTop (60)); // keeps its place while hidden
    // Each parameter takes 16 + 24 + 6 = 46 pixels. With the name field visible the first label
    // starts at 8 + 22 + 24 + 6 + 60 = 120 and the second at 166.
    for (size_t i = 0; i < valueEditors.size(); ++i)
    {
        valueLabels[i]->setBounds (area.removeFromTop (16));
        valueEditors[i]->setBounds (area.removeFromTop (24));
        area.removeFromTop (6);
    }
}

void NodeInspector::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Moving a node on the board changes nothing shown here, so its coordinates cause no rebuild.
    if (updating || shownNode.isEmpty() || property == juce::Identifier ("x") || property == juce::Identifier ("y"))
        return;
    // A changed property may sit on the node itself or on a direct child of it. Without a parent
    // the id reads as empty and never matches, since shownNode is not empty here.
    const auto node = tree.hasType ("Node") ? tree : tree.getParent();
    if (node.getProperty ("id").toString() == shownNode)
        rebuild();
}
} // namespace nq::plugins::graph
