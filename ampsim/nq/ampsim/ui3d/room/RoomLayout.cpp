/*
 * Works out where the rig's items stand in the room and builds the scenery that depends on them.
 * layout() turns the routing edges into a processing order and sweeps it forwards and backwards,
 * leaving depth, lane and the post flag on the items; placeItems() then turns these into
 * positions, walls, stands and the pedalboard. The sweeps read their neighbours' results, so the
 * reset and the order must come first. measureRig() runs last because it encloses the finished
 * placements.
 */
#include "nq/ampsim/chain/RigChain.h"
#include "nq/ampsim/ui3d/room/RoomNodes.h"
#include "nq/ampsim/ui3d/room/RoomScene.h"
#include "nq/plugins/ui3d/Materials.h"
#include "nq/plugins/ui3d/MeshGenerators.h"

#include <map>

namespace nq::ampsim::ui3d
{
using namespace roomnodes;

namespace
{
// Items of these kinds go on the pedalboard unless layout() marks them post, in which case
// placeItems() leaves them off it.
bool isPedalKind (RoomScene::Kind k)
{
    return k == RoomScene::Kind::effect || k == RoomScene::Kind::split || k == RoomScene::Kind::mix ||
           k == RoomScene::Kind::pan;
}

float widthOf (const RoomScene::Item& item) { return item.boundsMax.x - item.boundsMin.x; }
float depthOf (const RoomScene::Item& item) { return item.boundsMax.z - item.boundsMin.z; }

/** A slatted wall section from x0 to x1 above the height bottom, against the back wall. */
void addSlatWall (std::vector<Node>& nodes, float x0, float x1, float bottom)
{
    constexpr float top = 2.47f, wall = -1.0f;
    const auto width = x1 - x0, height = top - bottom;
    // Wide cabinets can push a side section to a negative width, which is dropped here. The limit
    // also keeps the light strip, 0.1 shorter than the wall, from getting a negative length.
    if (width < 0.1f || height < 0.1f)
        return;
    // Rounds down, then spreads the slats evenly: a width of 1.0 gives 7 slats about 0.143 apart,
    // with half a step left at either end.
    const auto count = juce::jmax (1, (int)(width / 0.13f));
    MeshData slats;
    const auto slat = mesh::box (0.075f, height, 0.03f);
    // The room x is baked into the slat mesh, so its node moves it in y and z alone, whereas the
    // backing plane is centred by its node.
    for (int j = 0; j < count; ++j)
        slats.append (slat, Mat4::translation (x0 + ((float)j + 0.5f) * width / (float)count, 0, 0));
    const auto middle = (top + bottom) / 2;
    addNode (nodes, ownMesh (std::move (slats)),
             surfaceMaterial ({ 0.105f, 0.058f, 0.028f }, 0.55f, Surface::none, 1, 1, false),
             Mat4::translation (0, middle, wall + 0.045f));
    addNode (nodes, ownMesh (mesh::plane (width, height)),
             surfaceMaterial ({ 0.006f, 0.006f, 0.007f }, 0.9f, Surface::none, 1, 1, false),
             Mat4::translation ((x0 + x1) / 2, middle, wall + 0.02f));
    auto light = materials::light ({ 1.0f, 0.6f, 0.28f }, 4.0f);
    light.castsShadow = false;
    addNode (nodes, ownMesh (mesh::box (width - 0.1f, 0.018f, 0.02f)), light,
             Mat4::translation ((x0 + x1) / 2, 2.5f, wall + 0.05f));
}

/** Sorted by module id in natural order, ties in item order. */
void sortByModule (std::vector<int>& list, const std::vector<std::unique_ptr<RoomScene::Item>>& items)
{
    // Stability is what keeps ties in item order. A place in the sorted list becomes the
    // amplifier's bit, the lane and the left to right order in the room.
    std::stable_sort (list.begin(), list.end(),
                      [&items] (int a, int b)
                      { return items[(size_t)a]->moduleId.compareNatural (items[(size_t)b]->moduleId, false) < 0; });
}
} // namespace

void RoomScene::layout()
{
    const auto n = items.size();
    std::vector<std::vector<int>> next (n), previous (n);
    for (const auto& edge : chain.getRoutingDocument().getEdges())
    {
        const auto from = findItem (edge.from), to = findItem (edge.to);
        // An edge with an end that has no item is dropped, so the lists below hold valid indices.
        if (from < 0 || to < 0)
            continue;
        next[(size_t)from].push_back (to);
        previous[(size_t)to].push_back (from);
    }

    // Topological order; a circle is broken at the lowest index left.
    std::vector<int> order, inDegree (n);
    std::vector<bool> picked (n, false);
    for (size_t i = 0; i < n; ++i)
        inDegree[i] = (int)previous[i].size();
    // Takes the lowest index whose inputs are done. A duplicate edge is counted twice in inDegree
    // and taken off twice, so it does not block its target.
    for (size_t round = 0; round < n; ++round)
    {
        int pick = -1;
        for (size_t i = 0; i < n && pick < 0; ++i)
            if (!picked[i] && inDegree[i] <= 0)
                pick = (int)i;
        // Reached when the items left all wait for one another or for a circle. Taking one anyway
        // gives a pick in each of the n rounds, so pick is a valid index below.
        for (size_t i = 0; i < n && pick < 0; ++i)
            if (!picked[i])
                pick = (int)i;
        picked[(size_t)pick] = true;
        order.push_back (pick);
        for (int s : next[(size_t)pick])
            --inDegree[(size_t)s];
    }

    const auto& idle = chain.getIdleNodes();
    std::vector<int> amps, cabs;
    for (size_t i = 0; i < n; ++i)
    {
        auto& item = *items[i];
        // Cleared for all items before the sweeps: an edge that closes a circle reads an item not
        // yet visited, which must count as depth 0 and not post instead of showing the last
        // layout's values.
        item.post = false;
        item.lane = -1;
        item.depth = 0;
        item.inRack = false;
        item.yaw = item.tilt = 0.0f;
        item.idle = idle.contains (item.nodeId);
        if (item.kind == Kind::amp)
            amps.push_back ((int)i);
        else if (item.kind == Kind::cab)
            cabs.push_back ((int)i);
    }
    sortByModule (amps, items);
    sortByModule (cabs, items);
    std::vector<unsigned> ampBit (n, 0), upstream (n, 0), downstream (n, 0);
    // One bit per amplifier in sorted order, so a set of amplifiers fits in one mask; those past
    // the 32nd get no bit.
    for (size_t k = 0; k < amps.size() && k < 32; ++k)
        ampBit[(size_t)amps[k]] = 1u << k;

    for (int i : order)
    {
        auto& item = *items[(size_t)i];
        for (int p : previous[(size_t)i])
        {
            const auto& before = *items[(size_t)p];
            // Depth is the longest way from a start: with A to B to C and also A to C, C gets 2,
            // not 1, and so stands right of B.
            item.depth = juce::jmax (item.depth, before.depth + 1);
            item.post = item.post || before.post || before.kind == Kind::cab;
            upstream[(size_t)i] |= upstream[(size_t)p];
        }
        upstream[(size_t)i] |= ampBit[(size_t)i];
    }
    std::vector<bool> feedsOutput (n, false);
    // Walking the order backwards means an item's successors are finished first, apart from edges
    // that close a circle.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
    {
        const auto i = (size_t)*it;
        for (int s : next[i])
            downstream[i] |= downstream[(size_t)s];
        downstream[i] |= ampBit[i];
        feedsOutput[i] =
            items[i]->kind == Kind::output ||
            std::any_of (next[i].begin(), next[i].end(), [&] (int s) { return (bool)feedsOutput[(size_t)s]; });
    }
    // A pedal that reaches the output without passing an amplifier counts as post even with no
    // cabinet before it. Pedals that lead nowhere stay on the board, and without amplifiers this
    // rule is off.
    if (!amps.empty())
        for (size_t i = 0; i < n; ++i)
            if (isPedalKind (items[i]->kind) && !items[i]->post && feedsOutput[i] && downstream[i] == 0)
                items[i]->post = true;
    if (amps.size() >= 2)
        for (size_t i = 0; i < n; ++i)
        {
            // Amplifiers upstream take precedence over those downstream, and the first two decide
            // the lane: mask 1 gives lane 0, mask 2 gives lane 1, and 3 (both) or 0 (neither)
            // gives -1, the middle.
            const auto set = (upstream[i] != 0 ? upstream[i] : downstream[i]) & 3u;
            items[i]->lane = set == 1u ? 0 : set == 2u ? 1 : -1;
        }
    else if (cabs.size() >= 2)
        for (size_t c = 0; c < cabs.size(); ++c)
            items[(size_t)cabs[c]]->lane = (int)c;

    // placeItems() appends to this list, so walls and stands would pile up with each layout if it
    // were not emptied here.
    layoutNodes.clear();
    placeItems (amps, cabs);
}

void RoomScene::placeItems (const std::vector<int>& amps, const std::vector<int>& cabs)
{
    const auto n = items.size();
    // Cabinets in the back wall, their rooms side by side.
    float cabLine = -0.12f, cabHeight = 0.0f;
    // The line starts at minus one gap because each room adds its width and a gap: two rooms 1.0
    // wide give 2.12, so c0 is -1.06 and the row is centred on x = 0. The amplifier line below
    // works the same way with 0.16.
    for (int c : cabs)
        cabLine += items[(size_t)c]->cabRoomMax.x - items[(size_t)c]->cabRoomMin.x + 0.12f;
    const auto c0 = cabs.empty() || cabLine <= 0.0f ? 0.0f : -cabLine / 2;
    auto x = c0;
    for (int c : cabs)
    {
        auto& cab = *items[(size_t)c];
        // Subtracting the room's own bounds puts its left edge at x and its front at z = -1.05,
        // just behind the wall plane at -1.0.
        cab.position = { x - cab.cabRoomMin.x, 0.0f, -1.05f - cab.cabRoomMax.z };
        x += cab.cabRoomMax.x - cab.cabRoomMin.x + 0.12f;
        cabHeight = juce::jmax (cabHeight, cab.cabRoomMax.y);
    }

    // Amplifiers in a line in front of them.
    float ampLine = -0.16f;
    for (int a : amps)
        ampLine += widthOf (*items[(size_t)a]) + 0.16f;
    const auto a0 = amps.empty() || ampLine <= 0.0f ? 0.0f : -ampLine / 2;
    x = a0;
    for (int a : amps)
    {
        auto& amp = *items[(size_t)a];
        const auto w = widthOf (amp);
        // Lines the fronts up at z = -0.28 whatever the depth of the amplifier.
        const auto cx = x + w / 2, z = -0.28f - amp.boundsMax.z;
        x += w + 0.16f;
        // An amplifier without a device is treated like a combo and stands on the floor.
        if (amp.device == nullptr || amp.device->getLook().layout != AmpLook::head)
        {
            amp.position = { cx, 0.0f, z };
            continue;
        }
        // A head stands on a stand: a wooden top on a frame of six rods.
        amp.position = { cx, 0.34f, z };
        const auto d = depthOf (amp), cz = z + (amp.boundsMin.z + amp.boundsMax.z) / 2;
        // The top is 0.024 thick around 0.328, so its upper face is at 0.34, the height given to
        // the head; the rods end at 0.32, inside the top. Change these together.
        addNode (layoutNodes, ownMesh (mesh::roundedBox (w + 0.05f, 0.024f, d + 0.03f, 0.004f, 3)),
                 surfaceMaterial ({ 0.16f, 0.09f, 0.045f }, 0.4f, Surface::woodFloor, 0.5f, 1.0f),
                 Mat4::translation (cx, 0.328f, cz));
        MeshData frame;
        for (float side : { -1.0f, 1.0f })
        {
            const auto rx = side * (w / 2 - 0.02f);
            frame.append (mesh::rod ({ rx, 0, -d / 2 - 0.05f }, { rx, 0.32f, -d / 2 + 0.05f }, 0.011f, 8), {});
            frame.append (mesh::rod ({ rx, 0, d / 2 + 0.05f }, { rx, 0.32f, d / 2 - 0.05f }, 0.011f, 8), {});
            frame.append (mesh::rod ({ rx, 0, -d / 2 - 0.05f }, { rx, 0, d / 2 + 0.05f }, 0.011f, 8), {});
        }
        addNode (layoutNodes, ownMesh (std::move (frame)), materials::metal ({ 0.02f, 0.02f, 0.022f }, 0.45f),
                 Mat4::translation (cx, 0, cz));
    }

    // With no cabinets c0 is 0 and the two sections meet in the middle; otherwise they leave the
    // cabinet rooms' span open, and the third section closes it above the tallest room.
    addSlatWall (layoutNodes, -4.45f, c0, 0.0f);
    addSlatWall (layoutNodes, -c0, 4.45f, 0.0f);
    if (!cabs.empty() && cabLine > 0.0f && cabHeight < 2.47f)
        addSlatWall (layoutNodes, juce::jmax (c0, -4.45f), juce::jmin (-c0, 4.45f), cabHeight + 0.02f);
    signPosition = { juce::jmax (-4.1f, c0 - 0.42f), 1.32f, -0.932f };

    // The pedalboard: a column per depth, parallel branches in two rows.
    std::vector<int> pedals;
    for (size_t i = 0; i < n; ++i)
        if (isPedalKind (items[i]->kind) && !items[i]->post)
            pedals.push_back ((int)i);
    const auto lanes =
        std::any_of (pedals.begin(), pedals.end(), [this] (int p) { return items[(size_t)p]->lane >= 0; });
    std::map<int, float> columnWidth, columnCentre;
    // A column is as wide as its widest pedal plus a gap, and the map keeps the columns sorted by
    // depth. Depths without a pedal get no column, so they leave no hole.
    for (int p : pedals)
        columnWidth[items[(size_t)p]->depth] =
            juce::jmax (columnWidth[items[(size_t)p]->depth], widthOf (*items[(size_t)p]) + 0.035f);
    boardWidth = 0.0f;
    for (const auto& [depth, width] : columnWidth)
    {
        // Centres are measured from the board's left edge and shifted by half the width below:
        // columns of 0.10 and 0.16 have centres 0.05 and 0.18, which end up at -0.08 and 0.05.
        columnCentre[depth] = boardWidth + width / 2;
        boardWidth += width;
    }
    boardHalfDepth = 0.14f;
    for (int p : pedals)
    {
        auto& pedal = *items[(size_t)p];
        // Lane 0 goes to the row nearer the amplifiers, lane 1 to the row nearer the front, and
        // pedals in no single lane stay on the centre line.
        const auto offset = lanes && pedal.lane >= 0 ? (pedal.lane == 0 ? -0.1f : 0.1f) : 0.0f;
        pedal.position = { columnCentre[pedal.depth] - boardWidth / 2, 0.022f, 1.12f + offset };
        boardHalfDepth = juce::jmax (boardHalfDepth, depthOf (pedal) / 2 + std::abs (offset) + 0.03f);
    }
    if (!pedals.empty())
    {
        auto board = materials::metal ({ 0.035f, 0.035f, 0.038f }, 0.5f);
        board.surface = Surface::powder;
        board.bump = 0.6f;
        // The board's upper face is at 0.022, the height the pedals were given above.
        addNode (layoutNodes,
                 ownMesh (mesh::roundedBox (boardWidth + 0.08f, 0.022f, 2 * boardHalfDepth + 0.04f, 0.006f, 3)), board,
                 Mat4::translation (0, 0.011f, 1.12f));
    }

    for (auto& item : items)
        if (item->kind == Kind::input)
            item->position = { boardWidth / 2 < 0.1f ? -0.36f : -boardWidth / 2 - 0.26f, 0.0f, 1.12f };

    // Comes after the board and the amplifiers because it is handed the left end of the amplifier
    // line.
    layoutRack (a0);

    // The cabinet's jacks sit on its room's front, in front of the cabinet.
    for (auto& item : items)
        if (item->kind == Kind::cab && item->studio != nullptr)
            item->cabJack = { juce::jmin (juce::jmax (0.0f, item->cabRoomMin.x + 0.3f), item->cabRoomMax.x - 0.3f),
                              0.17f, item->cabRoomMax.z + 0.055f };
    measureRig();
}

void RoomScene::measureRig()
{
    // Starting from extremes lets the first corner set both ends; the floor at 0 is included from
    // the start.
    rigMin = { 1e9f, 0.0f, 1e9f };
    rigMax = { -1e9f, 0.0f, -1e9f };
    // In this state the sign counts as part of the rig, so the box takes in a margin around it
    // even if no item is near.
    if (!drinksAllowed)
    {
        rigMin.x = signPosition.x - 0.3f;
        rigMax.x = signPosition.x + 0.3f;
        rigMax.y = signPosition.y + 0.2f;
        rigMin.z = rigMax.z = signPosition.z;
    }
    for (const auto& item : items)
    {
        const auto p = item->placement();
        // Transforms the four upper corners one by one instead of adding bounds to the position,
        // so a turned or tilted item is measured as it stands.
        for (float cx : { item->boundsMin.x, item->boundsMax.x })
            for (float cz : { item->boundsMin.z, item->boundsMax.z })
            {
                const auto corner = p.transformPoint ({ cx, item->boundsMax.y, cz });
                rigMin.x = juce::jmin (rigMin.x, corner.x);
                rigMin.z = juce::jmin (rigMin.z, corner.z);
                rigMax.x = juce::jmax (rigMax.x, corner.x);
                rigMax.y = juce::jmax (rigMax.y, corner.y);
                rigMax.z = juce::jmax (rigMax.z, corner.z);
            }
    }
    rigMin.y = juce::jmin (rigMin.y, 0.0f);
}
} // namespace nq::ampsim::ui3d
