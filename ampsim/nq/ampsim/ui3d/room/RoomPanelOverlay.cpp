/*
 * Draws the 2D layer over the 3D room and switches between the quick views. Painting shows a
 * placeholder until the view is ready; after that it projects item positions to the screen for
 * name labels and adds the message box and the hint line. Choosing a quick view moves the camera,
 * selects the matching item where the view type calls for it, and then checks that the selection
 * left the camera on the chosen view.
 */
#include "nq/ampsim/editor/RigIcons.h"
#include "nq/ampsim/ui3d/room/RoomPanel.h"
#include "nq/plugins/ui/Theme.h"

#include <algorithm>

namespace nq::ampsim::ui3d
{
void RoomPanel::rebuildQuickViews()
{
    quickViews.rebuild (scene);
    resized();
}

void RoomPanel::showQuickView (int index, bool animate)
{
    const auto& entries = quickViews.getViews();
    if (index < 0 || index >= (int)entries.size())
        return;
    // Taken as a copy, so the entry stays valid even if the selection below leads to a rebuild of
    // the list. An index out of range has already been ignored.
    const auto entry = entries[(size_t)index];
    showViewOf (entry.type, entry.moduleId, animate);
    if (entry.type == 2 || entry.type == 4)
    {
        const int item = scene.findItemForModule (entry.moduleId);
        if (item >= 0 && item != scene.getSelectedItem())
            selectItem (item);
    }
    // The selection may have moved the camera elsewhere; the quick view wins.
    if (entry.type != cameraMoves.getViewType() || entry.moduleId != cameraMoves.getViewModuleId() ||
        !view.followsFraming())
        showViewOf (entry.type, entry.moduleId, animate);
}

void RoomPanel::paintOverlay (juce::Graphics& g)
{
    const auto bounds = overlay->getLocalBounds().toFloat();
    const auto left = bounds.getX(), top = bounds.getY(), W = bounds.getWidth(), H = bounds.getHeight();
    placeholderPainted = true;
    if (!view.isReady() || !isRoomOnScreen())
    {
        g.fillAll (juce::Colour (0xFF0B0C0F));
        // After a failure only the plain background remains, since a spinner would promise a room
        // that isn't coming.
        if (view.hasFailed())
            return;
        juce::Path arc;
        arc.addCentredArc (left + W / 2, top + H / 2 - 10, 18.0f, 18.0f, spinnerPhase, 0.0f, 4.4f, true);
        g.setColour (plugins::ui::theme::accent);
        g.strokePath (arc, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (plugins::ui::theme::textSecondary);
        g.setFont (13.0f);
        g.drawText (TRANS ("Setting up the room..."), juce::Rectangle<float> (left, top + H / 2 + 20, W, 22),
                    juce::Justification::centred);
        return;
    }

    // Holds the estimated boxes of labels drawn in this pass. Empty boxes never collide, and boxes
    // that merely share an edge don't count as overlapping.
    std::vector<juce::Rectangle<float>> placed;
    const auto overlaps = [&placed] (juce::Rectangle<float> r)
    {
        for (const auto& old : placed)
            if (old.getWidth() > 0 && old.getHeight() > 0 && r.getX() < old.getRight() && old.getX() < r.getRight() &&
                r.getY() < old.getBottom() && old.getY() < r.getBottom())
                return true;
        return false;
    };
    const auto label = [&] (int index, bool emphasised)
    {
        const auto& item = *scene.getItems()[(size_t)index];
        const auto p = item.placement();
        const Vec3 anchor = item.inRack
                                ? Vec3 { 0.0f, item.boundsMax.y, item.boundsMin.z }
                                : Vec3 { 0.0f, item.boundsMax.y + 0.02f, (item.boundsMin.z + item.boundsMax.z) / 2 };
        juce::Point<float> at;
        // An anchor that can't be projected or falls outside the overlay gets no label, not even
        // for the selected item.
        if (!view.project (p.transformPoint (anchor), at) || at.x < left || at.x >= left + W || at.y < top ||
            at.y >= top + H)
            return;
        juce::Point<float> a, b;
        const bool big = item.kind == RoomScene::Kind::amp || item.kind == RoomScene::Kind::cab;
        // Hides the label once the item's top edge is wide on screen, as in a close-up. In an
        // overlay 1000 pixels wide the limit is 220 for amps and cabs and 45 for the rest. The
        // absolute value is needed because the edge runs right to left when seen from behind.
        if (view.project (p.transformPoint ({ item.boundsMin.x, item.boundsMax.y, 0.0f }), a) &&
            view.project (p.transformPoint ({ item.boundsMax.x, item.boundsMax.y, 0.0f }), b) &&
            std::abs (b.x - a.x) > (big ? 0.22f : 0.045f) * W)
            return;
        auto text = item.title;
        if (item.idle)
            text << " (" << TRANS ("not connected") << ")";
        if (item.kind == RoomScene::Kind::cab)
            if (auto* room = parameters.getParameter (item.moduleId + ".room"))
                text << " - " << room->getCurrentValueAsText();
        // A rough width is enough for the collision test and avoids laying out text that may be
        // dropped: 10 characters give 7 * 10 + 16 = 86 pixels.
        const auto f = 7.0f * (float)text.length() + 16.0f;
        const juce::Rectangle<float> estimate (at.x - f / 2, at.y - 24, f, 20);
        if (!emphasised && overlaps (estimate))
            return;
        // Emphasised labels skip the test but are still recorded, so that plain ones give way to
        // them.
        placed.push_back (estimate);
        // The colour for a disconnected item takes precedence over the one for the selection.
        const auto colour = item.idle                          ? juce::Colour (0xFFFFB454)
                            : index == scene.getSelectedItem() ? plugins::ui::theme::accent.brighter (0.6f)
                                                               : juce::Colours::white;
        const juce::Font font (emphasised ? 12.5f : 11.0f, emphasised ? juce::Font::bold : juce::Font::plain);
        g.setFont (font);
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0, 0);
        const auto width = glyphs.getBoundingBox (0, -1, true).getWidth() + 14.0f;
        // Both box sizes are centred 14 pixels above the anchor, so a label doesn't jump when it
        // becomes emphasised.
        const auto box = emphasised ? juce::Rectangle<float> (at.x - width / 2, at.y - 24, width, 20)
                                    : juce::Rectangle<float> (at.x - width / 2, at.y - 22.5f, width, 17);
        g.setColour (juce::Colours::black.withAlpha (emphasised ? 0.72f : 0.5f));
        g.fillRoundedRectangle (box, 4.0f);
        g.setColour (colour.withAlpha (emphasised ? 1.0f : 0.8f));
        g.drawText (text, box, juce::Justification::centred, true);
    };
    // Selected and hovered items must be handled before the others, because labels claim their
    // space in drawing order. An item that is both still gets one label.
    for (int i = 0; i < (int)scene.getItems().size(); ++i)
        if (i == scene.getSelectedItem() || i == hoveredItem)
            label (i, true);
    // Disconnected items are labelled even with names switched off, provided there is room.
    for (int i = 0; i < (int)scene.getItems().size(); ++i)
        if (i != scene.getSelectedItem() && i != hoveredItem && (namesShown || scene.getItems()[(size_t)i]->idle))
            label (i, false);

    if (message.getText().isNotEmpty())
    {
        // Keeps 20 pixels free on each side up to a width of 560. The box ends 30 pixels above the
        // bottom, clear of the hint line, which starts 22 pixels above it.
        const auto mw = juce::jmin (W - 40, 560.0f);
        const juce::Rectangle<float> box (left + (W - mw) / 2, top + H - 56, mw, 26);
        g.setColour (juce::Colours::black.withAlpha (0.78f));
        g.fillRoundedRectangle (box, 5.0f);
        g.setColour (juce::Colours::white);
        g.setFont (12.5f);
        g.drawText (message.getText(), box, juce::Justification::centred, true);
    }

    // The limits keep the height from going negative in a very low overlay, where the hint shrinks
    // to nothing.
    const auto inner = juce::jmax (H - 12, 0.0f);
    const auto hh = juce::jmin (inner, 16.0f);
    g.setColour (juce::Colours::white.withAlpha (0.42f));
    g.setFont (11.0f);
    g.drawText (TRANS ("Slide a pedal along its row: reorder - drag a device onto another: "
                       "cable - drag a microphone: move it - click: close-up - drag the "
                       "floor: turn - W A S D / arrows: fly"),
                juce::Rectangle<float> (left + 10, top + 6 + inner - hh, juce::jmax (W - 20, 0.0f), hh),
                juce::Justification::centredLeft, true);
}
} // namespace nq::ampsim::ui3d
