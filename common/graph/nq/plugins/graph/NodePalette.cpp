/*
 * Shows one item per catalogue type, grouped by category, and passes a type id on by drag or
 * double click. The constructor creates the items in category order, and resized depends on that
 * order to place headings and items in one pass; paint draws the headings that resized stored.
 * Items hold references into the catalogue's vector of types, so no type may be added while a
 * palette exists.
 */
#include "nq/plugins/graph/NodePalette.h"

#include "nq/plugins/ui/FontOptions.h"
#include "nq/plugins/ui/Theme.h"

namespace nq::plugins::graph
{
namespace theme = plugins::ui::theme;
using plugins::ui::makeFont;

NodePalette::Item::Item (NodePalette& owner, const NodeType& typeToShow) : palette (owner), type (typeToShow)
{
    setTooltip (type.description.isNotEmpty() ? type.description : type.name);
}

void NodePalette::Item::paint (juce::Graphics& g)
{
    if (isMouseOver())
    {
        g.setColour (theme::backgroundElevated);
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
    }
    const auto inset = getLocalBounds().toFloat().reduced (4.0f);
    const auto side = juce::jmin (inset.getWidth(), inset.getHeight());
    palette.library.draw (g, type.icon, { 4.0f, 4.0f, side, inset.getHeight() }, {}, 0.0f);

    // In a row 40 pixels high the icon square is 32 wide, so the text starts at 4 + 32 + 6 = 42.
    const auto text = inset.withLeft (4.0f + side + 6.0f);
    g.setColour (theme::textPrimary);
    g.setFont (makeFont (12.0f));
    g.drawFittedText (type.name, text.toNearestInt(), juce::Justification::centredLeft, 2);
}

void NodePalette::Item::mouseDrag (const juce::MouseEvent& e)
{
    // A few pixels of movement during a click do not start a drag. Drag events keep arriving after
    // the start, hence the check for an active one below.
    if (e.getDistanceFromDragStart() < 4)
        return;
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    if (container != nullptr && !container->isDragAndDropActive())
        container->startDragging ("nq-node:" + type.id, this);
}

void NodePalette::Item::mouseDoubleClick (const juce::MouseEvent&)
{
    if (palette.onTypeDoubleClicked)
        palette.onTypeDoubleClicked (type.id);
}

NodePalette::NodePalette (const NodeCatalog& catalogToShow, const plugins::ui::AssetLibrary& libraryToUse)
    : catalog (catalogToShow), library (libraryToUse)
{
    // Types of one category need not be adjacent in the catalogue: categories A, B, A give items
    // in the order A, A, B.
    for (const auto& category : catalog.getCategories())
        for (const auto& type : catalog.getTypes())
            if (type.category == category)
            {
                items.push_back (std::make_unique<Item> (*this, type));
                addAndMakeVisible (*items.back());
            }
}

int NodePalette::getContentHeight() const
{
    // The 30 is the 24 of a heading plus the gap of 6 that resized leaves after each category. Two
    // categories with five types need 60 + 200 = 260.
    return 30 * catalog.getCategories().size() + 40 * static_cast<int> (items.size());
}

void NodePalette::resized()
{
    headings.clear();
    int y = 0;
    size_t next = 0;
    for (const auto& category : catalog.getCategories())
    {
        headings.push_back ({ y, category });
        y += 24;
        // The index carries on from one category to the next, which works only while items keep
        // the constructor's order.
        for (; next < items.size() && items[next]->getType().category == category; ++next)
        {
            items[next]->setBounds (0, y, getWidth(), 40);
            y += 40;
        }
        y += 6;
    }
}

void NodePalette::paint (juce::Graphics& g)
{
    g.setColour (theme::textSecondary);
    g.setFont (makeFont (11.0f, juce::Font::bold));
    for (const auto& heading : headings)
        g.drawText (heading.category.toUpperCase(), 6, heading.top + 4, getWidth() - 12, 18,
                    juce::Justification::centredLeft, true);
}
} // namespace nq::plugins::graph
