/*
 * Turns mouse input in the room into selections, camera turns, parameter changes and edits of the
 * routing. controlAt maps a ray to an id, and the id's range then picks the branch in the press,
 * drag, release and wheel handlers. A press clears the drag state, dragging records the current
 * target and shows it in the scene, and the release reads that state to act. Routing is changed
 * only on release, while microphones and device controls change during the drag.
 */
#include "nq/ampsim/chain/RigChain.h"
#include "nq/ampsim/ui3d/room/RoomGestures.h"
#include "nq/ampsim/ui3d/room/RoomPanel.h"

#include <cmath>

namespace nq::ampsim::ui3d
{
namespace
{

/** The value a parameter can take nearest to v, in its own units. */
float legalValue (const juce::RangedAudioParameter& parameter, float v)
{
    // The range's own snapping when it has one, else its interval, clamped to its ends.
    return parameter.getNormalisableRange().snapToLegalValue (v);
}

// Takes a value in the parameter's own units, snaps it, and sends it to the host in the 0 to 1
// form. A missing parameter is skipped, so callers need not check.
void setParameterValue (juce::RangedAudioParameter* parameter, float value)
{
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (legalValue (*parameter, value)));
}
} // namespace

RoomGestures::RoomGestures (RoomPanel& owner) : panel (owner)
{
    // Range n holds the ids n * 0x100000 and up: the device controls (item << 8 + control) first.
    static constexpr const char* names[] = { "device control", "item",  "jack", "cable",
                                             "microphone",     "drink", "sign", "desk" };
    // The order of the names fixes the range numbers that the switches test, so a new kind belongs
    // at the end.
    auto& ranges = panel.view.getPickRanges();
    for (int n = 0; n < 8; ++n)
    {
        [[maybe_unused]] const auto added = ranges.add (names[n], n * itemBase, itemBase);
        jassert (added);
    }
}

int RoomGestures::rangeOf (int id) const { return panel.view.getController().getPickRanges().rangeOf (id); }

// Tests run from the most specific target to the least: drink, then sign and recorder if no item
// is hit, then device control, microphone, jack, item and cable. The result is -1 if nothing is
// hit. It also keeps the hovered item up to date.
int RoomGestures::controlAt (const plugins::ui3d::Ray& ray)
{
    const int item = panel.scene.itemAt (ray);
    const int drink = panel.scene.drinkAt (ray);
    // A drink wins even if an item is hit by the same ray, since it stands on the gear.
    if (drink >= 0)
        return drinkBase + drink;
    if (item < 0)
    {
        if (panel.scene.signAt (ray))
            return signId;
        // Keys are tested before the recorder as a whole, so a hit on a key is not reported as the
        // body.
        if (const int key = panel.scene.recorderKeyAt (ray); key >= 0)
            return deskId + 1 + key;
        if (panel.scene.recorderAt (ray))
            return deskId;
    }

    int id = -1, hovered = -1;
    if (item >= 0 && panel.scene.getItems()[(size_t)item]->device != nullptr &&
        panel.scene.controlsReachable (item, panel.view.getCamera()))
    {
        // The device tests the ray in its own space. The id is item * 256 + control, so control 7
        // of item 2 is 519; the other handlers undo this with >> 8 and & 0xff.
        const int control = panel.scene.getItems()[(size_t)item]->device->controlAt (panel.scene.toLocal (item, ray));
        if (control >= 0)
            id = item * 256 + control, hovered = item;
    }
    if (id < 0)
        if (const int handle = panel.scene.micAt (ray); handle >= 0)
            id = micBase + handle, hovered = panel.scene.getMicHandles()[(size_t)handle].item;
    if (id < 0)
    {
        // Jacks come before the item's body, or a jack on a box could not be grabbed. The last
        // tolerance drops to zero when the ray already hits an item.
        const int port = panel.scene.portAt (ray, 0.014f, item >= 0 ? 0.0f : 0.012f);
        if (port >= 0)
            id = jackBase + port, hovered = panel.scene.getPorts()[(size_t)port].item;
        else if (item >= 0)
            id = itemBase + item, hovered = item;
    }
    if (id < 0)
        if (const int cable = panel.scene.cableAt (ray, 0.012f); cable >= 0)
            id = cableBase + cable;

    // Hover is frozen while a control is held, so the jacks shown for a cable drag are not
    // replaced midway.
    if (pressedControl == -1 && hovered != panel.hoveredItem)
    {
        panel.hoveredItem = hovered;
        panel.scene.setPortsShown (panel.scene.getSelectedItem(), std::nullopt);
        panel.overlay->repaint();
    }
    return id;
}

void RoomGestures::controlPressed (int id, const juce::MouseEvent& event)
{
    pressedControl = id;
    pressPosition = lastDragPosition = event.position;
    // Nothing may survive from an earlier drag: -1 means no target to the release code, and a
    // cleared rowCaptured makes previewRow read the row afresh.
    dragMoved = itemDragActive = false;
    dragPort = dropItem = nextToItem = -1;
    rowCaptured = false;
    rowFromSlot = rowToSlot = -1;
    grabbedEdge.reset();

    switch (rangeOf (id))
    {
        case 0:
            if (auto* item = panel.itemOrNull (id >> 8); item != nullptr && item->device != nullptr)
                item->device->controlPressed (id & 0xff, event);
            break;
        case 2:
        {
            const int port = id - jackBase;
            if (port >= (int)panel.scene.getPorts().size())
                break;
            dragPort = port;
            const auto& jack = panel.scene.getPorts()[(size_t)port];
            const auto& nodeId = panel.scene.getItems()[(size_t)jack.item]->nodeId;
            // Pressing a jack with a cable in it picks up that end. The drag then starts from the
            // port at the far end: pressing an input fed by A makes A's output the source. If the
            // far port is not found, the pressed jack stays the source. With several cables on a
            // jack, the first in scene order is taken.
            for (const auto& cable : panel.scene.getCables())
            {
                const bool plugged = jack.isInput ? (cable.to == nodeId && cable.toPort == jack.name)
                                                  : (cable.from == nodeId && cable.fromPort == jack.name);
                if (!plugged)
                    continue;
                grabbedEdge = Edge { cable.from, cable.fromPort, cable.to, cable.toPort };
                const auto farItem = panel.scene.findItem (jack.isInput ? cable.from : cable.to);
                const auto farPort =
                    farItem >= 0
                        ? panel.scene.findPort (farItem, jack.isInput ? cable.fromPort : cable.toPort, !jack.isInput)
                        : -1;
                if (farPort >= 0)
                    dragPort = farPort;
                break;
            }
            // Shows only jacks the drag may end on: inputs when the source is an output, and the
            // reverse.
            panel.scene.setPortsShown (-1, !panel.scene.getPorts()[(size_t)dragPort].isInput);
            break;
        }
        case 4:
        {
            const int handle = id - micBase;
            if (handle >= (int)panel.scene.getMicHandles().size())
                break;
            const auto& mic = panel.scene.getMicHandles()[(size_t)handle];
            const auto& moduleId = panel.scene.getItems()[(size_t)mic.item]->moduleId;
            // Slot 0 leads to names such as ".mic1Distance" and ".mic1Axis". Slot 2, the room
            // pair, has just a distance, so its axis stays null and is skipped later.
            const auto prefix = moduleId + ".mic" + juce::String (mic.slot + 1);
            if (mic.slot == 2)
            {
                micDistanceParameter = panel.parameters.getParameter (moduleId + ".roomDistance");
                micAxisParameter = nullptr;
            }
            else
            {
                micDistanceParameter = panel.parameters.getParameter (prefix + "Distance");
                micAxisParameter = panel.parameters.getParameter (prefix + "Axis");
            }
            // The gestures stay open for the whole drag and are closed in controlReleased, so the
            // host sees one continuous change.
            if (micDistanceParameter != nullptr)
                micDistanceParameter->beginChangeGesture();
            if (micAxisParameter != nullptr)
                micAxisParameter->beginChangeGesture();
            // There are two values for activeMic, so the room pair in slot 2 counts as 1.
            activeMic = juce::jmin (mic.slot, 1);
            panel.selectItem (mic.item);
            if (mic.slot < 2 && panel.browser.getCategory() != 5)
                panel.browser.setCategory (5);
            panel.rebuildBrowser();
            break;
        }
        default: break;
    }
}

void RoomGestures::controlDragged (int id, const juce::MouseEvent& event)
{
    const auto previous = lastDragPosition;
    lastDragPosition = event.position;
    // Device controls get every movement at once, without the 6 pixel threshold that the rest wait
    // for.
    if (rangeOf (id) == 0)
    {
        if (auto* item = panel.itemOrNull (id >> 8); item != nullptr && item->device != nullptr)
            item->device->controlDragged (id & 0xff, event);
    }
    // Once past the threshold the gesture stays a drag, even if the pointer comes back, and the
    // release no longer counts as a click.
    if (!dragMoved)
    {
        if (pressPosition.getDistanceFrom (event.position) <= 6.0f)
            return;
        dragMoved = true;
    }
    const auto ray = panel.rayFor (event);
    switch (rangeOf (id))
    {
        case 0:
        case 5:
        case 6:
        case 7: break;
        case 4: dragMic (id - micBase, ray); break;
        case 2:
        {
            if (dragPort < 0)
                break;
            // The loose cable starts just in front of the source jack. Its end follows the pointer
            // at height 0.06 and snaps to a jack of the opposite direction when one is near.
            const auto& source = panel.scene.getPorts()[(size_t)dragPort];
            const auto start = source.position + 0.02f * source.facing;
            auto end = RoomScene::pointAtHeight (ray, 0.06f);
            if (const int over = panel.scene.portAt (ray, 0.03f, 0.012f);
                over >= 0 && panel.scene.getPorts()[(size_t)over].isInput != source.isInput)
                end = panel.scene.getPorts()[(size_t)over].position;
            panel.scene.setLooseCable (std::make_pair (start, end));
            break;
        }
        case 1: dragItem (id - itemBase, ray); break;
        default:
        {
            // A drag that starts on a cable or on nothing orbits the camera: 100 pixels turn it by
            // 0.8 radians.
            const auto d = (event.position - previous) * 0.008f;
            auto camera = panel.view.getCamera();
            camera.yaw -= d.x;
            camera.pitch += d.y;
            panel.view.setCamera (camera, false);
            break;
        }
    }
}

// Finds what a drop would do now and shows it. A place in the item's own row comes first, then a
// row neighbour, another item or a cable. Old targets are cleared on the way, since releaseItem
// trusts these fields.
void RoomGestures::dragItem (int index, const plugins::ui3d::Ray& ray)
{
    if (panel.itemOrNull (index) == nullptr)
        return;
    itemDragActive = true;
    panel.view.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    const auto& dragged = *panel.scene.getItems()[(size_t)index];
    const bool row = isRowKind (dragged.kind);

    if (row && previewRow (index, ray))
    {
        panel.scene.setTargetCable (-1);
        panel.scene.setLooseCable (std::nullopt);
        nextToItem = dropItem = -1;
        return;
    }

    // The dragged item may itself lie under the pointer; that counts as no target.
    int target = panel.scene.itemAt (ray);
    if (target == index)
        target = -1;
    int cable = -1;
    if (row)
    {
        if (target < 0)
        {
            dropItem = -1;
            cable = panel.scene.cableAt (ray, 0.035f);
        }
        else if (isRowKind (panel.scene.getItems()[(size_t)target]->kind))
        {
            const auto& neighbour = *panel.scene.getItems()[(size_t)target];
            // The side is read on the plane of the neighbour's top, in its own space: along z in a
            // rack, along x elsewhere. A negative value, such as x = -0.03, means before it.
            const auto local = RoomScene::pointAtHeight (panel.scene.toLocal (target, ray), neighbour.boundsMax.y);
            nextToBefore = (neighbour.inRack ? local.z : local.x) < 0.0f;
            nextToItem = target;
            dropItem = -1;
            // Marks the cable on the chosen side where the item would go in. Cables that already
            // end at the dragged item are left out, and if several fit, the last is marked.
            int highlight = -1;
            for (int c = 0; c < (int)panel.scene.getCables().size(); ++c)
            {
                const auto& candidate = panel.scene.getCables()[(size_t)c];
                const bool touches =
                    nextToBefore ? candidate.to == neighbour.nodeId : candidate.from == neighbour.nodeId;
                if (touches && candidate.from != dragged.nodeId && candidate.to != dragged.nodeId)
                    highlight = c;
            }
            panel.scene.setTargetCable (highlight);
            panel.scene.setLooseCable (std::nullopt);
            return;
        }
        else
            dropItem = target;
    }
    else
        dropItem = target;

    nextToItem = -1;
    // A cable that already ends at the dragged item cannot take it in, so it is no target.
    if (cable >= 0)
    {
        const auto& found = panel.scene.getCables()[(size_t)cable];
        if (found.from == dragged.nodeId || found.to == dragged.nodeId)
            cable = -1;
    }
    panel.scene.setTargetCable (cable);
    // Without a cable to splice into, a loose cable runs from the top of the dragged item to the
    // top of the drop item, or to the pointer if there is none.
    const auto start = dragged.placement().transformPoint ({ 0.0f, dragged.boundsMax.y + 0.02f, 0.0f });
    auto end = RoomScene::pointAtHeight (ray, 0.05f);
    if (const auto* onto = panel.itemOrNull (dropItem))
        end = onto->placement().transformPoint ({ 0.0f, onto->boundsMax.y + 0.02f, 0.0f });
    if (cable >= 0)
        panel.scene.setLooseCable (std::nullopt);
    else
        panel.scene.setLooseCable (std::make_pair (start, end));
}

void RoomGestures::controlReleased (int id, const juce::MouseEvent& event)
{
    // Letting go of the mark here allows controlAt to update the hover again.
    pressedControl = -1;
    switch (rangeOf (id))
    {
        case 7:
            if (dragMoved)
                break;
            // Undoes the numbering of controlAt: deskId + 1 is key 0, and deskId alone is the
            // recorder itself, which is framed and shown.
            if (id > deskId)
            {
                if (panel.onRecorderKey)
                    panel.onRecorderKey (id - deskId - 1);
            }
            else
            {
                panel.view.showFraming (panel.scene.getRecorderFraming(), true);
                if (panel.onShowRecorder)
                    panel.onShowRecorder();
            }
            break;
        case 6:
            if (!dragMoved)
                panel.showSignMenu();
            break;
        case 5:
            if (!dragMoved)
                panel.showDrinkMenu (id - drinkBase);
            break;
        case 4:
            // Closes the gestures opened by the press. The pointers are then cleared, so they
            // cannot be ended twice.
            if (micDistanceParameter != nullptr)
                micDistanceParameter->endChangeGesture();
            if (micAxisParameter != nullptr)
                micAxisParameter->endChangeGesture();
            micDistanceParameter = micAxisParameter = nullptr;
            break;
        case 0:
            if (auto* item = panel.itemOrNull (id >> 8); item != nullptr && item->device != nullptr)
                item->device->controlReleased (id & 0xff, event);
            break;
        case 2: releaseJack (event); break;
        case 1:
        {
            const int index = id - itemBase;
            panel.view.setMouseCursor (juce::MouseCursor::NormalCursor);
            // Without movement this is a click that selects and focuses the item; only a real drag
            // can change the routing.
            if (!dragMoved)
            {
                panel.selectItem (index);
                panel.focusItem (index, true);
            }
            else if (itemDragActive)
                releaseItem (index, panel.rayFor (event));
            break;
        }
        case 3:
            if (!dragMoved)
            {
                panel.scene.setSelection (-1, id - cableBase);
                panel.updateButtons();
            }
            break;
        default: break;
    }
}

// Ends a cable drag. On a fitting jack it connects or moves the cable, on empty space it unplugs a
// grabbed one, and a plain click changes nothing.
void RoomGestures::releaseJack (const juce::MouseEvent& event)
{
    const auto edge = grabbedEdge;
    grabbedEdge.reset();
    if (dragPort < 0 || dragPort >= (int)panel.scene.getPorts().size())
        return;
    const auto source = panel.scene.getPorts()[(size_t)dragPort];
    const int over = dragMoved ? panel.scene.portAt (panel.rayFor (event), 0.03f, 0.012f) : -1;
    panel.scene.setLooseCable (std::nullopt);
    panel.scene.setPortsShown (panel.scene.getSelectedItem(), std::nullopt);

    if (over < 0)
    {
        if (dragMoved && edge)
        {
            // The new transaction makes the unplugging an undo step of its own.
            panel.chain.getRoutingUndo().beginNewTransaction();
            panel.chain.getRoutingDocument().disconnect (*edge);
            panel.showMessage (TRANS ("Cable unplugged"));
        }
        return;
    }
    const auto& target = panel.scene.getPorts()[(size_t)over];
    // Two inputs, two outputs or two jacks of one item cannot be joined. A grabbed cable then
    // stays where it was.
    if (target.isInput == source.isInput || target.item == source.item)
        return;
    const auto& sourceId = panel.scene.getItems()[(size_t)source.item]->nodeId;
    const auto& targetId = panel.scene.getItems()[(size_t)target.item]->nodeId;
    // An edge runs from output to input whichever end the drag began at, so the ends are swapped
    // when the source is an input.
    const Edge wanted = source.isInput ? Edge { targetId, target.name, sourceId, source.name }
                                       : Edge { sourceId, source.name, targetId, target.name };
    if (!edge)
    {
        panel.connect (wanted);
        return;
    }
    // Dropped back where it was plugged: returning here avoids an empty undo step.
    if (*edge == wanted)
        return;
    panel.chain.getRoutingUndo().beginNewTransaction();
    {
        // The batch covers just the disconnect; its scope closes before connect runs.
        RigChain::Batch batch (panel.chain);
        panel.chain.getRoutingDocument().disconnect (*edge);
    }
    // A refused cable must leave the routing as it was, so the unplugged one goes back in too.
    if (!panel.connect (wanted))
        panel.chain.undoRouting();
}

// Tries the outcomes in a fixed order and stops at the first that applies: place in the row, next
// to a neighbour, onto an item, into a cable, and last a change between board and desk.
void RoomGestures::releaseItem (int index, const plugins::ui3d::Ray& ray)
{
    if (panel.itemOrNull (index) == nullptr)
        return;
    // The cable is looked up again from the release ray, and only if no drop item was recorded.
    const int cable = dropItem < 0 ? panel.scene.cableAt (ray, 0.035f) : -1;
    panel.scene.setTargetCable (-1);
    panel.scene.setLooseCable (std::nullopt);
    if (panel.scene.isPreviewing())
    {
        dropRow (index);
        return;
    }
    const auto nodeId = panel.scene.getItems()[(size_t)index]->nodeId;
    const auto kind = panel.scene.getItems()[(size_t)index]->kind;

    if (const auto* neighbour = panel.itemOrNull (nextToItem))
    {
        const auto neighbourId = neighbour->nodeId;
        nextToItem = -1;
        panel.moveNodeNextTo (nodeId, neighbourId, nextToBefore);
        return;
    }
    if (dropItem >= 0)
    {
        const int onto = dropItem;
        dropItem = -1;
        panel.connectItems (index, onto);
        return;
    }
    // Items outside the row kinds can be connected by dropping them on another item, but not
    // spliced into a cable or moved between board and desk.
    if (!isRowKind (kind))
        return;
    if (cable >= 0)
    {
        const auto& found = panel.scene.getCables()[(size_t)cable];
        const Edge edge { found.from, found.fromPort, found.to, found.toPort };
        if (edge.from != nodeId && edge.to != nodeId)
            panel.moveNodeToEdge (nodeId, edge);
        return;
    }
    const auto& dragged = *panel.scene.getItems()[(size_t)index];
    // Only a drop on the other side counts: an item already marked post does nothing on the desk,
    // nor one without the mark on the board.
    const bool toPost = panel.scene.isOverDesk (ray) && !dragged.post;
    const bool toBoard = panel.scene.isOverBoard (ray) && dragged.post;
    if (!toPost && !toBoard)
        return;
    const auto edge = panel.defaultEdgeFor (toPost, dragged.position.x);
    if (!edge || edge->from == nodeId || edge->to == nodeId)
        return;
    // A move is judged by whether it adds routing issues, so earlier ones do not block it. Going
    // from one issue to two undoes the move and shows the newest message.
    const auto issuesBefore = panel.chain.getRoutingIssues().size();
    if (panel.moveNodeToEdge (nodeId, *edge) && panel.chain.getRoutingIssues().size() > issuesBefore)
    {
        const auto text = panel.chain.getRoutingIssues().back().message;
        panel.chain.undoRouting();
        panel.showMessage (text);
    }
}

void RoomGestures::controlDoubleClicked (int id)
{
    if (rangeOf (id) == 0)
    {
        if (auto* item = panel.itemOrNull (id >> 8); item != nullptr && item->device != nullptr)
            item->device->controlDoubleClicked (id & 0xff);
    }
    else if (rangeOf (id) == 1)
    {
        if (const auto* item = panel.itemOrNull (id - itemBase))
        {
            // Copied before selecting, so the id does not depend on the item after the call.
            const auto moduleId = item->moduleId;
            panel.selectItem (id - itemBase);
            panel.showViewOf (2, moduleId, true);
        }
    }
}

// Over a device control the wheel goes to the device; over microphone 1 or 2 it changes the angle.
void RoomGestures::controlWheel (int id, float delta)
{
    if (rangeOf (id) == 0)
    {
        if (auto* item = panel.itemOrNull (id >> 8); item != nullptr && item->device != nullptr)
            item->device->controlWheel (id & 0xff, delta);
        return;
    }
    if (rangeOf (id) != 4 || id - micBase >= (int)panel.scene.getMicHandles().size())
        return;
    const auto& mic = panel.scene.getMicHandles()[(size_t)(id - micBase)];
    if (mic.slot > 1)
        return;
    auto* parameter = panel.parameters.getParameter (panel.scene.getItems()[(size_t)mic.item]->moduleId + ".mic" +
                                                     juce::String (mic.slot + 1) + "Angle");
    if (parameter == nullptr)
        return;
    // Each wheel event is one step of 5, whatever the size of delta; only its sign counts.
    // Snapping keeps the angle in range, so at an end further steps have no effect.
    const auto value =
        legalValue (*parameter, parameter->convertFrom0to1 (parameter->getValue()) + (delta > 0.0f ? 5.0f : -5.0f));
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    parameter->endChangeGesture();
    panel.scene.refresh();
}

// Must agree with controlWheel about which ids use the wheel. The room pair is left out because it
// has no angle.
bool RoomGestures::controlTakesWheel (int id)
{
    if (id >= 0 && rangeOf (id) == 0)
        return true;
    if (rangeOf (id) == 4 && id - micBase < (int)panel.scene.getMicHandles().size())
        return panel.scene.getMicHandles()[(size_t)(id - micBase)].slot < 2;
    return false;
}

// Moves a microphone by crossing the ray, in the cab's own space, with a level plane, and turns
// the point into parameter values.
void RoomGestures::dragMic (int handle, const plugins::ui3d::Ray& ray)
{
    if (handle < 0 || handle >= (int)panel.scene.getMicHandles().size())
        return;
    const auto mic = panel.scene.getMicHandles()[(size_t)handle];
    const auto& cab = *panel.scene.getItems()[(size_t)mic.item];
    if (cab.studio == nullptr)
        return;
    const auto local = panel.scene.toLocal (mic.item, ray);
    if (mic.slot == 2)
        setParameterValue (micDistanceParameter, RoomScene::pointAtHeight (local, 1.5f).z);
    else
    {
        const auto k = (size_t)mic.slot;
        const auto aim = cab.studio->micAims[k];
        const auto span = cab.studio->speakerRadius;
        // The plane lies at the microphone's present height, so the drag changes distance and
        // sideways position but not height. A point 0.12 in front of the aim gives a distance of
        // 12.
        const auto q = RoomScene::pointAtHeight (local, cab.studio->micPositions[k].y);
        setParameterValue (micDistanceParameter, (q.z - aim.z) * 100.0f);
        // The aim already includes the current offset, so axis * span is taken off to find the
        // speaker's centre. With aim 0.25, axis 0.5 and span 0.1 the centre is 0.20, and a pointer
        // at 0.23 gives 0.3. The lower limit of 0.01 prevents division by zero.
        const auto axis = cab.studioState.mics[k].axis;
        setParameterValue (micAxisParameter, (q.x - (aim.x - axis * span)) / juce::jmax (span, 0.01f));
    }
    panel.scene.refresh();
}

// A selected amp wins, then the first amp in the scene, then whatever the chain finds, so callers
// must be ready for null.
Module* RoomGestures::currentAmp() const
{
    if (const auto* selected = panel.itemOrNull (panel.scene.getSelectedItem());
        selected != nullptr && selected->kind == RoomScene::Kind::amp)
        return selected->module;
    for (const auto& item : panel.scene.getItems())
        if (item->kind == RoomScene::Kind::amp)
            return item->module;
    return panel.chain.findModule ("amp");
}

// A selected cab wins, then the first cab the chain lists for the current amp, then the first in
// the scene. Selecting an amp therefore also switches the cab that is meant. Null if there is
// none.
Module* RoomGestures::currentCab() const
{
    if (const auto* selected = panel.itemOrNull (panel.scene.getSelectedItem());
        selected != nullptr && selected->kind == RoomScene::Kind::cab)
        return selected->module;
    if (auto* amp = currentAmp())
    {
        const auto cabs = panel.chain.getCabsFor (*amp);
        if (!cabs.empty())
            return cabs.front();
    }
    for (const auto& item : panel.scene.getItems())
        if (item->kind == RoomScene::Kind::cab)
            return item->module;
    return nullptr;
}

} // namespace nq::ampsim::ui3d
