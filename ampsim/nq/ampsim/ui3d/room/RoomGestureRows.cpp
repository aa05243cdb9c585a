/*
 * Lets gear be reordered by dragging it along its row, and finds the cable that belongs to a point
 * in a row. captureRow stores the row and its home positions once per drag, previewRow shifts the
 * neighbours to open a gap, and dropRow turns the gap into a move in the chain. The three share
 * the slot numbers, so a drop relies on the last preview. rowEdgeAt stands apart and works from
 * the positions in the scene.
 */
#include "nq/ampsim/ui3d/room/RoomGestures.h"
#include "nq/ampsim/ui3d/room/RoomPanel.h"

#include <algorithm>
#include <cmath>

namespace nq::ampsim::ui3d
{
namespace
{
using plugins::ui3d::dot;

Vec3 footprintCentre (const RoomScene::Item& item)
{
    return item.placement().transformPoint ((item.boundsMin + item.boundsMax) * 0.5f);
}
} // namespace

// The item itself is always in its row. Others join if they are of a row kind, have the same post
// flag and lie within 0.06 of its centre line. The result runs in order along the axis, with ties
// left in scene order.
std::vector<int> RoomGestures::rowOf (int index, Vec3 along, Vec3 across) const
{
    const auto& item = *panel.scene.getItems()[(size_t)index];
    const auto centre = footprintCentre (item);
    std::vector<int> row;
    for (int j = 0; j < (int)panel.scene.getItems().size(); ++j)
    {
        const auto& other = *panel.scene.getItems()[(size_t)j];
        if (j == index || (isRowKind (other.kind) && other.post == item.post &&
                           std::abs (dot (footprintCentre (other) - centre, across)) < 0.06f))
            row.push_back (j);
    }
    std::stable_sort (row.begin(), row.end(),
                      [this, along] (int a, int b)
                      {
                          return dot (panel.scene.getItems()[(size_t)a]->position, along) <
                                 dot (panel.scene.getItems()[(size_t)b]->position, along);
                      });
    return row;
}

// Homes are stored because previewing moves the items; slots must be judged against where they
// stood at the start.
void RoomGestures::captureRow (int index)
{
    panel.scene.getRowAxes (index, rowAlong, rowAcross, rowUp);
    rowItems = rowOf (index, rowAlong, rowAcross);
    rowHomes.clear();
    for (const auto i : rowItems)
        rowHomes.push_back (panel.scene.getItems()[(size_t)i]->position);
    rowFromSlot = rowToSlot = (int)(std::find (rowItems.begin(), rowItems.end(), index) - rowItems.begin());
    rowCaptured = true;
}

bool RoomGestures::previewRow (int index, const plugins::ui3d::Ray& ray)
{
    if (!rowCaptured)
        captureRow (index);
    if (rowItems.size() < 2 || rowFromSlot < 0 || rowFromSlot >= (int)rowItems.size())
        return false;
    const auto& item = *panel.scene.getItems()[(size_t)index];
    const auto home = rowHomes[(size_t)rowFromSlot];
    const auto lift = item.boundsMax.y + 0.02f;
    const auto q = panel.scene.pointOnSurface (index, ray, 0.02f) - rowUp * lift;
    const auto d = q - home;
    const auto a = dot (d, rowAcross);
    const auto s = dot (q, rowAlong);
    // Allowed distance from the row's line. In a rack it is half the item's width plus 0.08, but
    // at least 0.17: a width of 0.48 allows 0.32.
    const auto limit = item.inRack ? juce::jmax (0.17f, (item.boundsMax.x - item.boundsMin.x) * 0.5f + 0.08f) : 0.17f;
    // Outside the row the gap closes and slot -1 tells dropRow to do nothing. Returning false lets
    // dragItem look for another target.
    if (std::abs (a) > limit || s < dot (rowHomes.front(), rowAlong) - 0.22f ||
        s > dot (rowHomes.back(), rowAlong) + 0.22f)
    {
        panel.scene.setPreviewPositions ({});
        rowToSlot = -1;
        return false;
    }
    // The new slot is the number of other homes before the pointer. With homes at 0, 0.2 and 0.4,
    // dragging the first item to 0.3 gives slot 1.
    rowToSlot = 0;
    for (size_t k = 0; k < rowItems.size(); ++k)
        if (rowItems[k] != index && dot (rowHomes[k], rowAlong) < s)
            ++rowToSlot;

    std::vector<std::pair<int, Vec3>> moves;
    int slot = 0;
    for (const auto other : rowItems)
    {
        if (other == index)
            continue;
        // Leaves the target slot empty for the dragged item. In that example the second item moves
        // to home 0 and the third stays at home 2.
        if (slot == rowToSlot)
            ++slot;
        moves.emplace_back (other, rowHomes[(size_t)slot++]);
    }
    // The dragged item follows the pointer in the plane of the row, held 0.035 above its home.
    moves.emplace_back (index, home + rowAlong * dot (d, rowAlong) + rowAcross * a + rowUp * 0.035f);
    panel.scene.setPreviewPositions (moves);
    return true;
}

void RoomGestures::dropRow (int index)
{
    panel.scene.setPreviewPositions ({});
    if (rowToSlot < 0 || rowToSlot == rowFromSlot || rowItems.size() < 2)
        return;
    juce::StringArray names;
    for (const auto other : rowItems)
        if (other != index)
            names.add (panel.scene.getItems()[(size_t)other]->nodeId);
    const auto nodeId = panel.scene.getItems()[(size_t)index]->nodeId;
    // The names leave out the dragged item, so the slot indexes the one that will follow it. In a
    // row A, B, C, dropping A in slot 1 puts it before C; slot 2 is past the end and puts it after
    // C.
    if (rowToSlot < names.size())
        panel.moveNodeNextTo (nodeId, names[rowToSlot], true);
    else
        panel.moveNodeNextTo (nodeId, names[names.size() - 1], false);
}

std::optional<RoomGestures::Edge> RoomGestures::rowEdgeAt (const plugins::ui3d::Ray& ray) const
{
    for (int a = 0; a < (int)panel.scene.getItems().size(); ++a)
    {
        const auto& item = *panel.scene.getItems()[(size_t)a];
        if (!isRowKind (item.kind))
            continue;
        Vec3 along, across, up;
        panel.scene.getRowAxes (a, along, across, up);
        const auto p = panel.scene.pointOnSurface (a, ray, 0.02f);
        const auto limit = item.inRack ? (item.boundsMax.x - item.boundsMin.x) * 0.5f + 0.05f : 0.17f;
        if (std::abs (dot (p - footprintCentre (item), across)) > limit)
            continue;
        const auto row = rowOf (a, along, across);
        const auto key = [this, along] (int i) { return dot (panel.scene.getItems()[(size_t)i]->position, along); };
        const auto s = dot (p, along);
        if (s < key (row.front()) - 0.25f || s > key (row.back()) + 0.25f)
            continue;
        // Counts the row's items before the point. The wanted cable leads into item j or, past the
        // last item, out of that last one. At 0.3 between items at 0.2 and 0.4, it is the cable
        // into the latter.
        size_t j = 0;
        for (const auto i : row)
            j += key (i) < s ? 1 : 0;
        for (const auto& cable : panel.scene.getCables())
        {
            const bool match = j < row.size() ? cable.to == panel.scene.getItems()[(size_t)row[j]]->nodeId
                                              : cable.from == panel.scene.getItems()[(size_t)row.back()]->nodeId;
            if (match)
                return Edge { cable.from, cable.fromPort, cable.to, cable.toPort };
        }
    }
    return std::nullopt;
}
} // namespace nq::ampsim::ui3d
