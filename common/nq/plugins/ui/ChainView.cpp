/*
 * Shows a chain model as a row of tiles and turns clicks, drags and menu choices into calls on
 * that model. The row keeps no order of its own: after an edit it asks for a refresh, which later
 * discards the tiles and builds new ones from the model's items. This delay matters because edits
 * start inside handlers of the tiles that will be discarded. A drag is tracked by two indices, the
 * tile's own and the one it would drop at, both -1 when idle.
 */
#include "nq/plugins/ui/ChainView.h"

#include "nq/plugins/ui/Theme.h"

namespace nq::plugins::ui
{
namespace
{
constexpr int deviceWidth = 92;
constexpr int slotWidth = 36;

// The icon paths are laid out in a unit square, with y growing downwards.
juce::Path plusIcon()
{
    juce::Path p;
    p.startNewSubPath (0.5f, 0.15f);
    p.lineTo (0.5f, 0.85f);
    p.startNewSubPath (0.15f, 0.5f);
    p.lineTo (0.85f, 0.5f);
    return p;
}

juce::Path powerIcon()
{
    juce::Path p;
    // Angles run clockwise from the top, so leaving out 0.6 radians at each end opens a gap there
    // for the upright stroke.
    p.addCentredArc (0.5f, 0.55f, 0.35f, 0.35f, 0.0f, 0.6f, juce::MathConstants<float>::twoPi - 0.6f, true);
    p.startNewSubPath (0.5f, 0.1f);
    p.lineTo (0.5f, 0.5f);
    return p;
}

juce::Path binIcon()
{
    juce::Path p;
    p.startNewSubPath (0.15f, 0.25f);
    p.lineTo (0.85f, 0.25f);
    p.startNewSubPath (0.4f, 0.25f);
    p.lineTo (0.4f, 0.12f);
    p.lineTo (0.6f, 0.12f);
    p.lineTo (0.6f, 0.25f);
    p.startNewSubPath (0.22f, 0.3f);
    p.lineTo (0.28f, 0.9f);
    p.lineTo (0.72f, 0.9f);
    p.lineTo (0.78f, 0.3f);
    return p;
}
} // namespace

// A slot gets the insert button and nothing else; the early return skips the bypass and remove
// buttons whatever the item says.
ChainView::Tile::Tile (ChainView& owner, ChainItem chainItem) : view (owner), item (std::move (chainItem))
{
    setTooltip (item.description);
    if (item.slot)
    {
        insertButton = std::make_unique<IconButton> (plusIcon(), TRANS ("Insert module"), false);
        insertButton->onClick = [this] { view.showAddMenu (item.id); };
        addAndMakeVisible (*insertButton);
        return;
    }
    if (item.bypass != nullptr)
    {
        powerButton = std::make_unique<IconButton> (powerIcon(), TRANS ("On/off (bypass)"), true);
        powerButton->setComponentID ("power");
        addAndMakeVisible (*powerButton);
        // The parameter means bypassed while the button means on, so the two are inverted: a value
        // of 0 lights the button and 1 turns it off. Setting the state without a notification
        // keeps a parameter change from coming back as a click.
        bypassAttachment = std::make_unique<juce::ParameterAttachment> (
            *item.bypass,
            [this] (float value)
            {
                powerButton->setToggleState (value < 0.5f, juce::dontSendNotification);
                repaint();
            });
        // Brings the button in line with the parameter's present value; without it the button
        // would show its initial state until the next change.
        bypassAttachment->sendInitialUpdate();
        powerButton->onClick = [this]
        { bypassAttachment->setValueAsCompleteGesture (powerButton->getToggleState() ? 0.0f : 1.0f); };
    }
    if (item.removable)
    {
        removeButton = std::make_unique<IconButton> (binIcon(), TRANS ("Remove module"), false);
        removeButton->setComponentID ("remove");
        removeButton->onClick = [this]
        {
            // The view is fetched before the model call, so the refresh afterwards does not go
            // through this tile's members.
            auto& chainView = view;
            chainView.model.removeChainItem (item.id);
            chainView.refresh();
        };
        addAndMakeVisible (*removeButton);
    }
}

ChainView::Tile::~Tile() = default;

// Read from the button rather than the parameter, so a tile without a bypass parameter is never
// dimmed.
bool ChainView::Tile::isDimmed() const { return powerButton != nullptr && !powerButton->getToggleState(); }

void ChainView::Tile::mouseDown (const juce::MouseEvent& e) { view.tileMouseDown (*this, e); }

void ChainView::Tile::mouseDrag (const juce::MouseEvent& e) { view.tileMouseDrag (*this, e); }

void ChainView::Tile::mouseUp (const juce::MouseEvent& e) { view.tileMouseUp (*this, e); }

// The buttons share a strip of at most 22 at the bottom. The power button takes its part from the
// left first, and the remove button gets what is left on the right, so on a narrow tile it shrinks
// first.
void ChainView::Tile::resized()
{
    const auto inner = getLocalBounds().reduced (4);
    if (insertButton != nullptr)
        insertButton->setBounds (inner.withSizeKeepingCentre (24, 24));
    auto buttons = inner.withTop (inner.getBottom() - std::min (22, inner.getHeight()));
    if (powerButton != nullptr)
        powerButton->setBounds (buttons.removeFromLeft (std::min (22, buttons.getWidth())));
    if (removeButton != nullptr)
        removeButton->setBounds (buttons.removeFromRight (std::min (22, buttons.getWidth())));
}

void ChainView::Tile::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    // The half-pixel inset puts a 1 pixel outline on whole pixels and inside the tile's bounds.
    const juce::Rectangle<float> r (b.getX() + 0.5f, b.getY() + 0.5f, std::max (0.0f, b.getWidth() - 1.0f),
                                    std::max (0.0f, b.getHeight() - 1.0f));
    if (item.slot)
    {
        juce::Path outline;
        outline.addRoundedRectangle (r, 4.0f);
        const float dashes[] = { 3.0f, 3.0f };
        juce::Path dashed;
        juce::PathStrokeType (1.0f).createDashedStroke (dashed, outline, dashes, 2);
        g.setColour (theme::borderSubtle);
        g.fillPath (dashed);
        return;
    }

    g.setColour (item.selected ? theme::backgroundElevated : theme::backgroundPanel);
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (item.selected ? theme::accent : theme::borderSubtle);
    g.drawRoundedRectangle (r, 4.0f, item.selected ? 1.5f : 1.0f);

    const bool dimmed = isDimmed();
    const int w = getWidth(), h = getHeight();
    const int t = std::max (0, std::min (18, h - 8));
    g.setColour (dimmed ? theme::textDisabled : theme::textPrimary);
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawFittedText (item.name, juce::Rectangle<int> (4, 4, std::max (0, w - 8), t), juce::Justification::centredLeft,
                      1);

    if (item.paintIcon)
    {
        const int remaining = std::max (0, h - 8 - t);
        const int buttons = std::min (22, remaining);
        // The picture fills the space between title and buttons. At h = 100 the title takes 18 and
        // 74 remain; less 22 for buttons and 4 for gaps, the picture is 48 high, from y = 24 to
        // 72.
        const juce::Rectangle<float> picture (6.0f, (float)(4 + t + 2), (float)std::max (0, w - 12),
                                              (float)std::max (0, remaining - buttons - 4));
        // A layer, so the painter's own colours are dimmed too.
        juce::Graphics::ScopedSaveState state (g);
        g.beginTransparencyLayer (dimmed ? 0.4f : 1.0f);
        item.paintIcon (g, picture);
        g.endTransparencyLayer();
    }

    if (dragOffset != 0)
    {
        g.setColour (theme::accentSoft);
        g.fillRoundedRectangle (r, 4.0f);
    }
}

ChainView::ChainView (ChainModel& chainModel) : model (chainModel) { rebuildNow(); }

// A rebuild still waiting in the message queue must not run on a destroyed view.
ChainView::~ChainView() { cancelPendingUpdate(); }

// Several calls before the message loop runs lead to a single rebuild.
void ChainView::refresh() { triggerAsyncUpdate(); }

void ChainView::handleAsyncUpdate() { rebuildNow(); }

void ChainView::rebuildNow()
{
    // This rebuild covers any that is still pending, so a second one would be wasted.
    cancelPendingUpdate();
    tiles.clear();
    // The indices refer to the old tiles, so a rebuild in the middle of a drag ends that drag.
    dragIndex = dropIndex = -1;
    for (auto& item : model.getChainItems())
    {
        auto tile = std::make_unique<Tile> (*this, std::move (item));
        addAndMakeVisible (*tile);
        tiles.push_back (std::move (tile));
    }
    layOutTiles();
    repaint();
}

juce::String ChainView::getTileId (int index) const
{
    if (auto* tile = getTileAt (index))
        return tile->item.id;
    return {};
}

ChainView::Tile* ChainView::getTileAt (int index) const
{
    return juce::isPositiveAndBelow (index, (int)tiles.size()) ? tiles[(size_t)index].get() : nullptr;
}

ChainView::Tile* ChainView::getTile (const juce::String& id) const
{
    for (auto& tile : tiles)
        if (tile->item.id == id)
            return tile.get();
    return nullptr;
}

int ChainView::indexOf (const Tile* tile) const
{
    for (size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i].get() == tile)
            return (int)i;
    return -1;
}

// Puts every tile at its resting place, slots narrower than devices. A slot, a device and a slot
// start at x = 8, 48 and 144.
void ChainView::layOutTiles()
{
    const int y = std::max (0, (getHeight() - tileHeight) / 2);
    int x = 8;
    for (auto& tile : tiles)
    {
        const int width = tile->item.slot ? slotWidth : deviceWidth;
        tile->setBounds (x, y, width, tileHeight);
        x += width + 4;
    }
}

void ChainView::resized() { layOutTiles(); }

// Finds the first other tile whose centre lies right of the given one. The result is counted with
// the dragged tile taken out, as moveChainItem expects, so tiles after it count one less. Dragging
// tile 1 of four to between tiles 2 and 3 stops at k = 3 and gives 2; past all the others it gives
// 3, the last index.
int ChainView::dropIndexForCentre (int centre) const
{
    for (size_t k = 0; k < tiles.size(); ++k)
    {
        if ((int)k == dragIndex)
            continue;
        const auto& tile = *tiles[k];
        if (tile.getX() + tile.getWidth() / 2 > centre)
            return dragIndex < (int)k ? (int)k - 1 : (int)k;
    }
    return (int)tiles.size() - 1;
}

int ChainView::dropIndexForX (int x) const { return dropIndexForCentre (x); }

void ChainView::tileMouseDown (Tile& tile, const juce::MouseEvent& e)
{
    if (tile.item.slot)
        return;
    model.selectChainItem (tile.item.id);
    for (auto& t : tiles)
        t->repaint();
    if (tile.item.movable)
    {
        // Both indices start equal, so a press and release without a drag moves nothing.
        dragIndex = dropIndex = indexOf (&tile);
        // Screen coordinates are used because the tile moves with the mouse, which would shift
        // positions measured relative to it.
        dragStartX = e.getScreenX();
    }
}

void ChainView::tileMouseDrag (Tile& tile, const juce::MouseEvent& e)
{
    // Ignores drags of tiles that are not movable, and those whose drag was ended by a rebuild.
    if (dragIndex < 0 || getTileAt (dragIndex) != &tile)
        return;
    // The offset counts from the press, so the tile must return to its resting place before each
    // shift; otherwise the offsets would add up. It also keeps the other tiles at the positions
    // the drop index is worked out from.
    layOutTiles();
    const int offset = e.getScreenX() - dragStartX;
    tile.setTopLeftPosition (tile.getX() + offset, tile.getY());
    // Changes only the painting order, not the order in the tile list, and takes no keyboard
    // focus.
    tile.toFront (false);
    tile.dragOffset = offset;
    tile.repaint();
    dropIndex = dropIndexForCentre (tile.getX() + tile.getWidth() / 2);
    repaint();
}

void ChainView::tileMouseUp (Tile& tile, const juce::MouseEvent&)
{
    if (dragIndex < 0 || getTileAt (dragIndex) != &tile)
        return;
    const int from = dragIndex, to = dropIndex;
    // The drag state is cleared before the model is called, so nothing that runs from there sees a
    // drag in progress.
    dragIndex = dropIndex = -1;
    tile.dragOffset = 0;
    tile.repaint();
    if (to >= 0 && to != from)
        model.moveChainItem (tile.item.id, to);
    // Needed even when nothing moved, since the rebuild also puts a shifted tile back in its
    // place.
    refresh();
}

void ChainView::showAddMenu (const juce::String& slotId)
{
    const auto options = model.getChainOptions (slotId);
    juce::PopupMenu menu;
    // Item ids start at 1 because a popup menu reports 0 when it is dismissed.
    for (size_t i = 0; i < options.size(); ++i)
        menu.addItem ((int)i + 1, options[i].name);
    auto target = juce::PopupMenu::Options().withTargetComponent (getTile (slotId));
    // The menu returns at once and answers later. The lambda holds its own copy of the options, so
    // the result still indexes the list that was shown, and the safe pointer turns null if the
    // view is gone by then.
    menu.showMenuAsync (target,
                        [safe = juce::Component::SafePointer<ChainView> (this), slotId, options] (int result)
                        {
                            if (safe != nullptr)
                                safe->addChosenOption (slotId, options, result);
                        });
}

void ChainView::addChosenOption (const juce::String& slotId, const std::vector<ChainOption>& options, int result)
{
    // Covers the dismissed menu; a valid result of 1 stands for option 0.
    if (result < 1 || result > (int)options.size())
        return;
    model.addChainItem (slotId, options[(size_t)result - 1].id);
    refresh();
}

void ChainView::paint (juce::Graphics& g)
{
    g.setColour (theme::backgroundBase);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
    g.setColour (theme::borderStrong);
    g.drawHorizontalLine (getHeight() / 2, 8.0f, (float)(getWidth() - 8));
    if (dragIndex >= 0 && juce::isPositiveAndBelow (dropIndex, (int)tiles.size()))
    {
        const auto& target = *tiles[(size_t)dropIndex];
        // Moving right, the dragged tile lands after the tile at the drop index, so the marker
        // goes to its right edge; moving left, it goes to the left edge. The 2 pixel offset
        // centres it in the gap of 4.
        const int x = dragIndex < dropIndex ? target.getRight() + 2 : target.getX() - 2;
        g.setColour (theme::accent);
        g.fillRect (juce::Rectangle<float> ((float)x - 1.5f, (float)target.getY(), 3.0f, (float)target.getHeight()));
    }
}
} // namespace nq::plugins::ui
