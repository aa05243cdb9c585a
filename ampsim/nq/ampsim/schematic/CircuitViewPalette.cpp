/*
 * Lists the block types of the circuit catalogue as rows and turns mouse gestures on them into
 * callbacks; it edits no circuit itself. resized() gives each entry its rectangle, and painting
 * and hit testing both read those rectangles, so no row can be seen or hit before the first
 * layout. A press is remembered by type, and mouseDrag() or mouseUp() then decides between drag
 * and click through the shared dragging flag. After construction armedType and fits are only read
 * here, so whoever sets them has to repaint.
 */
#include "nq/ampsim/schematic/CircuitViewPalette.h"

#include "nq/ampsim/builders/AmpCircuit.h"
#include "nq/ampsim/schematic/PartRenderer.h"
#include "nq/plugins/ui/Theme.h"

namespace nq::ampsim
{
namespace theme = plugins::ui::theme;

// Every catalogue type except the input and output becomes a row, in catalogue order. Rows count
// as fitting at first and have empty bounds until resized() runs.
CircuitView::Palette::Palette()
{
    for (const auto& type : circuit::catalog().getTypes())
        if (type.id != "input" && type.id != "output")
            entries.push_back ({ type.id, type.name, type.description, true, {} });
}

int CircuitView::Palette::rowHeightFor (int height, int count)
{
    // 56 pixels are kept back and the rest is shared out: a height of 500 with 9 entries gives 444
    // / 9 = 49. A height of 300 would give 27, so 30 is used and the rows run past the bottom
    // edge. The max() keeps an empty list from dividing by zero.
    return std::clamp ((height - 56) / std::max (count, 1), 30, 52);
}

void CircuitView::Palette::resized()
{
    const int row = rowHeightFor (getHeight(), (int)entries.size());
    // The 4 pixels left under each row belong to no entry, so entryAt() finds nothing there.
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i].bounds = { 6, 50 + (int)i * row, getWidth() - 12, row - 4 };
}

const CircuitView::Palette::Entry* CircuitView::Palette::entryAt (juce::Point<int> position) const
{
    // The result points into entries and must not be kept across a change of that vector.
    for (const auto& e : entries)
        if (e.bounds.contains (position))
            return &e;
    return nullptr;
}

void CircuitView::Palette::paint (juce::Graphics& g)
{
    g.fillAll (theme::backgroundPanel);
    g.setColour (theme::borderSubtle);
    g.fillRect (getWidth() - 1, 0, 1, getHeight());
    g.setColour (theme::textPrimary);
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    g.drawText (juce::translate ("Blocks"), juce::Rectangle<int> (10, 6, getWidth() - 16, 18),
                juce::Justification::centredLeft, true);
    g.setColour (theme::textSecondary);
    g.setFont (juce::Font (10.0f));
    g.drawFittedText (juce::translate ("Drag into the amp, or click and pick a place."),
                      { 10, 23, getWidth() - 18, 24 }, juce::Justification::topLeft, 2);
    for (const auto& e : entries)
    {
        const auto r = e.bounds.toFloat();
        const bool armed = e.type == armedType;
        g.setColour (armed ? theme::accent.withAlpha (0.25f) : theme::backgroundElevated);
        g.fillRoundedRectangle (r, 6.0f);
        g.setColour (armed ? theme::accent : theme::borderSubtle);
        g.drawRoundedRectangle (r.reduced (0.5f), 6.0f, armed ? 1.5f : 1.0f);
        {
            juce::Graphics::ScopedSaveState saved (g);
            // The glow of a tube reaches beyond its row, so the symbol is clipped to the row.
            g.reduceClipRegion (e.bounds);
            // The layer fades the finished symbol as a whole; fading each shape instead would let
            // the overlapping ones show through one another.
            g.beginTransparencyLayer (e.fits ? 1.0f : 0.35f);
            parts::Look look;
            look.fixed = !e.fits;
            look.level = 0.25f;
            look.drive = e.type == "cold-clipper" ? 0.9f : 0.0f;
            const float ih = std::max (r.getHeight() - 4.0f, 0.0f);
            const juce::Point<float> centre { r.getX() + 24.0f, r.getY() + 2.0f + ih / 2.0f };
            const juce::Point<float> a { r.getX() + 7.0f, centre.y }, b { r.getX() + 41.0f, centre.y };
            if (e.type == "triode" || e.type == "cold-clipper" || e.type == "phase-inverter")
                parts::tube (g, centre, 13.0f, false, false, look);
            else if (e.type == "cathode-follower")
                parts::tube (g, centre, 10.0f, false, false, look);
            else if (e.type == "power-amp")
                parts::tube (g, centre, 14.0f, true, true, look);
            else if (e.type == "divider")
                parts::resistor (g, a, b, 470000.0, look);
            else if (e.type == "tone-stack")
                parts::capacitor (g, a, b, 2.2e-8, look);
            else if (e.type == "output-transformer")
                parts::transformer (g, { r.getX() + 7.0f, r.getY() + 2.0f + (ih - 26.0f) / 2.0f, 34.0f, 26.0f }, look);
            else
                parts::potentiometer (g, a, b, look);
            g.endTransparencyLayer();
        }
        g.setColour (e.fits ? theme::textPrimary : theme::textSecondary.withAlpha (0.6f));
        g.setFont (juce::Font (11.5f, juce::Font::bold));
        g.drawFittedText (e.name,
                          juce::Rectangle<float> (r.getX() + 50.0f, r.getY(),
                                                  std::max (0.0f, std::max (r.getWidth() - 50.0f, 0.0f) - 4.0f),
                                                  r.getHeight())
                              .toNearestInt(),
                          juce::Justification::centredLeft, 2);
    }
}

void CircuitView::Palette::mouseMove (const juce::MouseEvent& e)
{
    const auto* entry = entryAt (e.getPosition());
    if (entry == nullptr)
    {
        setTooltip ({});
        setMouseCursor (juce::MouseCursor::NormalCursor);
        return;
    }
    setTooltip (entry->description +
                (entry->fits ? juce::String()
                             : "\n\n" + juce::translate ("There is no place for this block in the amp as it is now.")));
    setMouseCursor (entry->fits ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void CircuitView::Palette::mouseDown (const juce::MouseEvent& e)
{
    const auto* entry = entryAt (e.getPosition());
    // The type is stored rather than the entry pointer, so the press stays valid if entries is
    // rebuilt before the release.
    pressedType = entry != nullptr ? entry->type : juce::String();
    dragging = false;
}

void CircuitView::Palette::mouseDrag (const juce::MouseEvent& e)
{
    // Up to 4 pixels of movement still count as a click, and one press starts at most one drag.
    if (dragging || pressedType.isEmpty() || e.getDistanceFromDragStart() <= 4)
        return;
    const auto it =
        std::find_if (entries.begin(), entries.end(), [this] (const Entry& en) { return en.type == pressedType; });
    // A block that does not fit leaves dragging false, so releasing on the same row still reaches
    // the message in mouseUp().
    if (it == entries.end() || !it->fits)
        return;
    dragging = true;
    const auto type = pressedType;
    // Rows can run past the bottom edge, so the drag image is cut to the part inside the
    // component.
    const auto bounds = it->bounds.getIntersection (getLocalBounds());
    if (onBlockDragged)
        onBlockDragged (type);
    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
        container->startDragging ("block:" + type, this,
                                  juce::ScaledImage (createComponentSnapshot (bounds, true, 1.0f), 1.0), false);
}

void CircuitView::Palette::mouseUp (const juce::MouseEvent& e)
{
    const auto* entry = entryAt (e.getPosition());
    // A click needs press and release on the same type. dragging stays set until the next
    // mouseDown(), which keeps the end of a drag from counting as a click.
    if (entry == nullptr || dragging || entry->type != pressedType)
        return;
    if (entry->fits)
    {
        if (onBlockClicked)
            onBlockClicked (entry->type);
    }
    else if (onMessage)
        onMessage (juce::translate ("There is no place for this block in the amp as it is now."));
}
} // namespace nq::ampsim
