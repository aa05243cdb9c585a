/*
 * Turns pointer input in the 3D room into parameter changes, routing edits, selection and camera
 * moves. A hit test packs whatever lies under the ray into one integer id, and the press, drag,
 * release, double-click and wheel handlers branch on the kind encoded in its upper bits. A press
 * resets the shared drag state, drag events fill it with a source port or a drop target, and the
 * release reads it to commit the edit, so the three must run in that order. Cable edits reach the
 * routing on release, whereas microphones write their parameters during the drag.
 */
#include "nq/ampsim/chain/RigChain.h"
#include "nq/ampsim/ui3d/room/RoomPanel.h"

#include <cmath>

namespace nq::ampsim::ui3d
{
namespace
{
// Ids come in blocks of 1 << 20 = 1048576: 0 device controls, 1 items, 2 jacks, 3 cables, 4
// microphones, 5 drinks, 6 sign, 7 recorder. The empty-space id -1 shifts to -1 and so lands in
// the default cases.
constexpr int rangeOf (int id) { return id >> 20; }

/** The value a parameter can take nearest to v, in its own units. */
float legalValue (const juce::RangedAudioParameter& parameter, float v)
{
    // The range's own snapping when it has one, else its interval, clamped to its ends.
    return parameter.getNormalisableRange().snapToLegalValue (v);
}

// Takes the value in the parameter's own units, while the host call expects 0 to 1, so it is
// snapped first and normalised afterwards. Null is accepted because a lookup can find nothing and
// the room microphone has no axis parameter.
void setParameterValue (juce::RangedAudioParameter* parameter, float value)
{
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (legalValue (*parameter, value)));
}
} // namespace

// The first hit in a fixed order wins, and -1 means that nothing was hit. A side effect is the
// update of hoveredItem, which the early returns for drinks, sign and recorder skip.
int RoomPanel::controlAt (const plugins::ui3d::Ray& ray)
{
    const int item = scene.itemAt (ray);
    const int drink = scene.drinkAt (ray);
    if (drink >= 0)
        return drinkBase + drink;
    // Sign and recorder are tried only when no item is under the ray, so an item takes the hit
    // from them. The keys come before the recorder as a whole, which would otherwise swallow them.
    if (item < 0)
    {
        if (scene.signAt (ray))
            return signId;
        if (const int key = scene.recorderKeyAt (ray); key >= 0)
            return deskId + 1 + key;
        if (scene.recorderAt (ray))
            return deskId;
    }

    int id = -1, hovered = -1;
    if (item >= 0 && scene.items[(size_t)item]->device != nullptr && scene.controlsReachable (item, view.getCamera()))
    {
        const int control = scene.items[(size_t)item]->device->controlAt (scene.toLocal (item, ray));
        // Item and control share one id in range 0: item 3, control 5 gives 3 * 256 + 5 = 773,
        // which the handlers split again with >> 8 and & 0xff. This needs control numbers below
        // 256 and item numbers below 4096.
        if (control >= 0)
            id = item * 256 + control, hovered = item;
    }
    if (id < 0)
        if (const int handle = scene.micAt (ray); handle >= 0)
            id = micBase + handle, hovered = scene.micHandles[(size_t)handle].item;
    // The item's body is the last resort after its controls, microphones and jacks. Tested
    // earlier, it would claim the presses meant for a jack mounted on it.
    if (id < 0)
    {
        const int port = scene.portAt (ray, 0.014f, item >= 0 ? 0.0f : 0.012f);
        if (port >= 0)
            id = jackBase + port, hovered = scene.ports[(size_t)port].item;
        else if (item >= 0)
            id = itemBase + item, hovered = item;
    }
    if (id < 0)
        if (const int cable = scene.cableAt (ray, 0.012f); cable >= 0)
            id = cableBase + cable;

    // While a control is held the hovered item stays frozen, so the ports shown for a cable drag
    // are not reset halfway through.
    if (pressedControl == -1 && hovered != hoveredItem)
    {
        hoveredItem = hovered;
        scene.setPortsShown (scene.selectedItem, std::nullopt);
        overlay->repaint();
    }
    return id;
}

void RoomPanel::controlPressed (int id, const juce::MouseEvent& event)
{
    pressedControl = id;
    pressPosition = lastDragPosition = event.position;
    // Drop targets from an earlier drag must be forgotten here, or a release could act on an item
    // the pointer never reached this time.
    dragMoved = itemDragActive = false;
    dragPort = dropItem = nextToItem = -1;
    rowCaptured = false;
    rowFromSlot = rowToSlot = -1;
    grabbedEdge.reset();

    switch (rangeOf (id))
    {
        case 0:
            if (auto* item = itemOrNull (id >> 8); item != nullptr && item->device != nullptr)
                item->device->controlPressed (id & 0xff, event);
            break;
        case 2:
        {
            const int port = id - jackBase;
            if (port >= (int)scene.ports.size())
                break;
            dragPort = port;
            const auto& jack = scene.ports[(size_t)port];
            const auto& nodeId = scene.items[(size_t)jack.item]->nodeId;
            // Pressing a jack that already has a cable picks that cable up: the edge is remembered
            // and the drag starts from the jack at its far end. Grabbing the input end of a
            // pedal-to-amp cable therefore pulls a line from the pedal's output. The first
            // matching cable is taken, and if its far port can't be found the pressed jack remains
            // the source.
            for (const auto& cable : scene.cables)
            {
                const bool plugged = jack.isInput ? (cable.to == nodeId && cable.toPort == jack.name) : (cable.from == nodeId && cable.fromPort == jack.name);
                if (!plugged)
                    continue;
                grabbedEdge = Edge { cable.from, cable.fromPort, cable.to, cable.toPort };
                const auto farItem = scene.findItem (jack.isInput ? cable.from : cable.to);
                const auto farPort = farItem >= 0 ? scene.findPort (farItem, jack.isInput ? cable.fromPort : cable.toPort, !jack.isInput) : -1;
                if (farPort >= 0)
                    dragPort = farPort;
                break;
            }
            // Passes the direction opposite to the source, since a cable can only join an output
            // to an input. releaseJack puts the normal port display back.
            scene.setPortsShown (-1, !scene.ports[(size_t)dragPort].isInput);
            break;
        }
        case 4:
        {
            const int handle = id - micBase;
            if (handle >= (int)scene.micHandles.size())
                break;
            const auto& mic = scene.micHandles[(size_t)handle];
            const auto& moduleId = scene.items[(size_t)mic.item]->moduleId;
            const auto prefix = moduleId + ".mic" + juce::String (mic.slot + 1);
            // Slots 0 and 1 are the close microphones, with parameters such as ".mic1Distance" and
            // ".mic1Axis" for slot 0. Slot 2 uses the room distance alone, so its axis pointer
            // must be null or dragMic would have a stale one.
            if (mic.slot == 2)
            {
                micDistanceParameter = parameters.getParameter (moduleId + ".roomDistance");
                micAxisParameter = nullptr;
            }
            else
            {
                micDistanceParameter = parameters.getParameter (prefix + "Distance");
                micAxisParameter = parameters.getParameter (prefix + "Axis");
            }
            // The gestures stay open for the whole drag, so that the host can treat it as one
            // edit. controlReleased ends them and needs the same two pointers for that.
            if (micDistanceParameter != nullptr)
                micDistanceParameter->beginChangeGesture();
            if (micAxisParameter != nullptr)
                micAxisParameter->beginChangeGesture();
            activeMic = juce::jmin (mic.slot, 1);
            selectItem (mic.item);
            if (mic.slot < 2 && browser.getCategory() != 5)
                browser.setCategory (5);
            rebuildBrowser();
            break;
        }
        default:
            break;
    }
}

void RoomPanel::controlDragged (int id, const juce::MouseEvent& event)
{
    // The previous position has to be read before it is overwritten; the camera turn below works
    // from the difference between the two.
    const auto previous = lastDragPosition;
    lastDragPosition = event.position;
    // Device controls get each move at once, without the travel threshold that separates a click
    // from a drag for the rest.
    if (rangeOf (id) == 0)
    {
        if (auto* item = itemOrNull (id >> 8); item != nullptr && item->device != nullptr)
            item->device->controlDragged (id & 0xff, event);
    }
    // Up to 6 pixels from the press still counts as a click. Once dragMoved is set it stays set
    // until the next press, so returning to the start doesn't turn the drag back into a click.
    if (!dragMoved)
    {
        if (pressPosition.getDistanceFrom (event.position) <= 6.0f)
            return;
        dragMoved = true;
    }
    const auto ray = rayFor (event);
    switch (rangeOf (id))
    {
        case 0:
        case 5:
        case 6:
        case 7:
            break;
        case 4:
            dragMic (id - micBase, ray);
            break;
        case 2:
        {
            if (dragPort < 0)
                break;
            const auto& source = scene.ports[(size_t)dragPort];
            const auto start = source.position + 0.02f * source.facing;
            auto end = RoomScene::pointAtHeight (ray, 0.06f);
            // The loose end snaps onto a jack only if it has the opposite direction, which shows
            // the user that the cable would fit there.
            if (const int over = scene.portAt (ray, 0.03f, 0.012f); over >= 0 && scene.ports[(size_t)over].isInput != source.isInput)
                end = scene.ports[(size_t)over].position;
            scene.setLooseCable (std::make_pair (start, end));
            break;
        }
        case 1:
            dragItem (id - itemBase, ray);
            break;
        // Empty space and cables end up here and turn the camera. A move of 50 pixels to the right
        // lowers yaw by 50 * 0.008 = 0.4.
        default:
        {
            const auto d = (event.position - previous) * 0.008f;
            auto camera = view.getCamera();
            camera.yaw -= d.x;
            camera.pitch += d.y;
            view.setCamera (camera, false);
            break;
        }
    }
}

// Works out what a release would do at this pointer position and records it in dropItem or
// nextToItem, with matching cable feedback. These two must not both be set, because releaseItem
// gives nextToItem priority.
void RoomPanel::dragItem (int index, const plugins::ui3d::Ray& ray)
{
    if (itemOrNull (index) == nullptr)
        return;
    itemDragActive = true;
    view.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    const auto& dragged = *scene.items[(size_t)index];
    const bool row = isRowKind (dragged.kind);

    // When the row preview takes the move, the other targets are cleared, so the release sees the
    // row change and not an older drop target.
    if (row && previewRow (index, ray))
    {
        scene.setTargetCable (-1);
        scene.setLooseCable (std::nullopt);
        nextToItem = dropItem = -1;
        return;
    }

    int target = scene.itemAt (ray);
    if (target == index)
        target = -1;
    int cable = -1;
    if (row)
    {
        if (target < 0)
        {
            dropItem = -1;
            cable = scene.cableAt (ray, 0.035f);
        }
        else if (isRowKind (scene.items[(size_t)target]->kind))
        {
            const auto& neighbour = *scene.items[(size_t)target];
            const auto local = RoomScene::pointAtHeight (scene.toLocal (target, ray), neighbour.boundsMax.y);
            // The side of the neighbour's centre that the pointer is on decides the order: local x
            // = -0.05 means before it. In a rack the local z axis is compared instead.
            nextToBefore = (neighbour.inRack ? local.z : local.x) < 0.0f;
            nextToItem = target;
            dropItem = -1;
            int highlight = -1;
            for (int c = 0; c < (int)scene.cables.size(); ++c)
            {
                const auto& candidate = scene.cables[(size_t)c];
                // Marks the cable on the chosen side of the neighbour, the one entering it for
                // "before" and the one leaving it for "after". Cables of the dragged item itself
                // are left out, and if several match, the last one is highlighted.
                const bool touches = nextToBefore ? candidate.to == neighbour.nodeId : candidate.from == neighbour.nodeId;
                if (touches && candidate.from != dragged.nodeId && candidate.to != dragged.nodeId)
                    highlight = c;
            }
            scene.setTargetCable (highlight);
            scene.setLooseCable (std::nullopt);
            return;
        }
        else
            dropItem = target;
    }
    else
        dropItem = target;

    nextToItem = -1;
    if (cable >= 0)
    {
        const auto& found = scene.cables[(size_t)cable];
        // An item can't be inserted into a cable that it is already an end of, so such a cable is
        // no target.
        if (found.from == dragged.nodeId || found.to == dragged.nodeId)
            cable = -1;
    }
    scene.setTargetCable (cable);
    const auto start = dragged.placement().transformPoint ({ 0.0f, dragged.boundsMax.y + 0.02f, 0.0f });
    auto end = RoomScene::pointAtHeight (ray, 0.05f);
    if (const auto* onto = itemOrNull (dropItem))
        end = onto->placement().transformPoint ({ 0.0f, onto->boundsMax.y + 0.02f, 0.0f });
    if (cable >= 0)
        scene.setLooseCable (std::nullopt);
    else
        scene.setLooseCable (std::make_pair (start, end));
}

void RoomPanel::controlReleased (int id, const juce::MouseEvent& event)
{
    pressedControl = -1;
    switch (rangeOf (id))
    {
        case 7:
            if (dragMoved)
                break;
            // Keys are numbered from deskId + 1, so deskId + 3 reports key 2, while deskId itself
            // is the recorder's body and brings the camera to it.
            if (id > deskId)
            {
                if (onRecorderKey)
                    onRecorderKey (id - deskId - 1);
            }
            else
            {
                view.showFraming (scene.getRecorderFraming(), true);
                if (onShowRecorder)
                    onShowRecorder();
            }
            break;
        case 6:
            if (!dragMoved)
                showSignMenu();
            break;
        case 5:
            if (!dragMoved)
                showDrinkMenu (id - drinkBase);
            break;
        case 4:
            if (micDistanceParameter != nullptr)
                micDistanceParameter->endChangeGesture();
            if (micAxisParameter != nullptr)
                micAxisParameter->endChangeGesture();
            micDistanceParameter = micAxisParameter = nullptr;
            break;
        case 0:
            if (auto* item = itemOrNull (id >> 8); item != nullptr && item->device != nullptr)
                item->device->controlReleased (id & 0xff, event);
            break;
        case 2:
            releaseJack (event);
            break;
        case 1:
        {
            const int index = id - itemBase;
            view.setMouseCursor (juce::MouseCursor::NormalCursor);
            // A click selects and focuses the item. A drag commits only if dragItem accepted the
            // index at least once.
            if (!dragMoved)
            {
                selectItem (index);
                focusItem (index, true);
            }
            else if (itemDragActive)
                releaseItem (index, rayFor (event));
            break;
        }
        case 3:
            if (!dragMoved)
            {
                scene.setSelection (-1, id - cableBase);
                updateButtons();
            }
            break;
        default:
            break;
    }
}

// Ends a cable drag by plugging, moving or unplugging. The routing is untouched until here, so
// each early return leaves a grabbed cable where it was.
void RoomPanel::releaseJack (const juce::MouseEvent& event)
{
    const auto edge = grabbedEdge;
    grabbedEdge.reset();
    if (dragPort < 0 || dragPort >= (int)scene.ports.size())
        return;
    const auto source = scene.ports[(size_t)dragPort];
    // A press without real movement counts as no target, and so a mere click on a jack never
    // unplugs its cable.
    const int over = dragMoved ? scene.portAt (rayFor (event), 0.03f, 0.012f) : -1;
    scene.setLooseCable (std::nullopt);
    scene.setPortsShown (scene.selectedItem, std::nullopt);

    if (over < 0)
    {
        if (dragMoved && edge)
        {
            chain.getRoutingUndo().beginNewTransaction();
            chain.getRoutingDocument().disconnect (*edge);
            showMessage (TRANS ("Cable unplugged"));
        }
        return;
    }
    const auto& target = scene.ports[(size_t)over];
    if (target.isInput == source.isInput || target.item == source.item)
        return;
    const auto& sourceId = scene.items[(size_t)source.item]->nodeId;
    const auto& targetId = scene.items[(size_t)target.item]->nodeId;
    // An edge runs from output to input, so the two ends are swapped when the drag began at an
    // input.
    const Edge wanted = source.isInput ? Edge { targetId, target.name, sourceId, source.name } : Edge { sourceId, source.name, targetId, target.name };
    if (!edge)
    {
        connect (wanted);
        return;
    }
    if (*edge == wanted)
        return;
    chain.getRoutingUndo().beginNewTransaction();
    {
        RigChain::Batch batch (chain);
        chain.getRoutingDocument().disconnect (*edge);
    }
    // A refused cable must leave the routing as it was, so the unplugged one goes back in too.
    if (!connect (wanted))
        chain.undoRouting();
}

// Tries the possible outcomes in order: row preview, place beside a neighbour, cable to another
// item, insert into a cable, move between desk and board. The first that applies ends the release.
void RoomPanel::releaseItem (int index, const plugins::ui3d::Ray& ray)
{
    if (itemOrNull (index) == nullptr)
        return;
    const int cable = dropItem < 0 ? scene.cableAt (ray, 0.035f) : -1;
    scene.setTargetCable (-1);
    scene.setLooseCable (std::nullopt);
    if (!scene.previewSaved.empty())
    {
        dropRow (index);
        return;
    }
    const auto nodeId = scene.items[(size_t)index]->nodeId;
    const auto kind = scene.items[(size_t)index]->kind;

    if (const auto* neighbour = itemOrNull (nextToItem))
    {
        const auto neighbourId = neighbour->nodeId;
        nextToItem = -1;
        moveNodeNextTo (nodeId, neighbourId, nextToBefore);
        return;
    }
    if (dropItem >= 0)
    {
        const int onto = dropItem;
        dropItem = -1;
        connectItems (index, onto);
        return;
    }
    // Items that don't belong in a row can only be dropped onto another item; the insertions below
    // are for row kinds.
    if (!isRowKind (kind))
        return;
    if (cable >= 0)
    {
        const auto& found = scene.cables[(size_t)cable];
        const Edge edge { found.from, found.fromPort, found.to, found.toPort };
        if (edge.from != nodeId && edge.to != nodeId)
            moveNodeToEdge (nodeId, edge);
        return;
    }
    const auto& dragged = *scene.items[(size_t)index];
    // Desk and board count only as a change of side: an item already marked post is not moved by a
    // drop on the desk, nor one without the mark by a drop on the board.
    const bool toPost = scene.isOverDesk (ray) && !dragged.post;
    const bool toBoard = scene.isOverBoard (ray) && dragged.post;
    if (!toPost && !toBoard)
        return;
    const auto edge = defaultEdgeFor (toPost, dragged.position.x);
    if (!edge || edge->from == nodeId || edge->to == nodeId)
        return;
    // A move can succeed and still raise routing issues. If the count grows, say from 1 to 2, the
    // move is undone and the newest message shown; it is copied first, so it doesn't depend on
    // what the undo leaves in the list.
    const auto issuesBefore = chain.getRoutingIssues().size();
    if (moveNodeToEdge (nodeId, *edge) && chain.getRoutingIssues().size() > issuesBefore)
    {
        const auto text = chain.getRoutingIssues().back().message;
        chain.undoRouting();
        showMessage (text);
    }
}

void RoomPanel::controlDoubleClicked (int id)
{
    if (rangeOf (id) == 0)
    {
        if (auto* item = itemOrNull (id >> 8); item != nullptr && item->device != nullptr)
            item->device->controlDoubleClicked (id & 0xff);
    }
    else if (rangeOf (id) == 1)
    {
        if (const auto* item = itemOrNull (id - itemBase))
        {
            const auto moduleId = item->moduleId;
            selectItem (id - itemBase);
            showViewOf (2, moduleId, true);
        }
    }
}

// On a close microphone each wheel event shifts the angle by 5 units, whatever the size of delta:
// from 20 it goes to 25 or 15, then is snapped to the legal range. Begin and end wrap the single
// step as one complete gesture.
void RoomPanel::controlWheel (int id, float delta)
{
    if (rangeOf (id) == 0)
    {
        if (auto* item = itemOrNull (id >> 8); item != nullptr && item->device != nullptr)
            item->device->controlWheel (id & 0xff, delta);
        return;
    }
    if (rangeOf (id) != 4 || id - micBase >= (int)scene.micHandles.size())
        return;
    const auto& mic = scene.micHandles[(size_t)(id - micBase)];
    if (mic.slot > 1)
        return;
    auto* parameter = parameters.getParameter (scene.items[(size_t)mic.item]->moduleId + ".mic" + juce::String (mic.slot + 1) + "Angle");
    if (parameter == nullptr)
        return;
    const auto value = legalValue (*parameter, parameter->convertFrom0to1 (parameter->getValue()) + (delta > 0.0f ? 5.0f : -5.0f));
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    parameter->endChangeGesture();
    scene.refresh();
}

// Must agree with controlWheel on what reacts to the wheel: device controls and microphone slots 0
// and 1, but not the room microphone.
bool RoomPanel::controlTakesWheel (int id)
{
    if (id >= 0 && rangeOf (id) == 0)
        return true;
    if (rangeOf (id) == 4 && id - micBase < (int)scene.micHandles.size())
        return scene.micHandles[(size_t)(id - micBase)].slot < 2;
    return false;
}

// Intersects the ray with a horizontal plane in the cab's own coordinates, so the result doesn't
// depend on where the cab stands. Cabs without studio data are ignored.
void RoomPanel::dragMic (int handle, const plugins::ui3d::Ray& ray)
{
    if (handle < 0 || handle >= (int)scene.micHandles.size())
        return;
    const auto mic = scene.micHandles[(size_t)handle];
    const auto& cab = *scene.items[(size_t)mic.item];
    if (cab.studio == nullptr)
        return;
    const auto local = scene.toLocal (mic.item, ray);
    if (mic.slot == 2)
        setParameterValue (micDistanceParameter, RoomScene::pointAtHeight (local, 1.5f).z);
    else
    {
        const auto k = (size_t)mic.slot;
        const auto aim = cab.studio->micAims[k];
        const auto span = cab.studio->speakerRadius;
        const auto q = RoomScene::pointAtHeight (local, cab.studio->micPositions[k].y);
        // The factor turns scene units into the parameter's units: 0.05 in front of the aim point
        // becomes 5.
        setParameterValue (micDistanceParameter, (q.z - aim.z) * 100.0f);
        const auto axis = cab.studioState.mics[k].axis;
        // The aim point already includes the current axis offset, so that is subtracted to find
        // the centre. With aim.x 0.13, axis 0.3 and radius 0.1 the centre is 0.10, and a pointer
        // at 0.15 gives axis 0.5. The lower bound of 0.01 prevents a division by zero.
        setParameterValue (micAxisParameter, (q.x - (aim.x - axis * span)) / juce::jmax (span, 0.01f));
    }
    scene.refresh();
}

// Prefers the selected amp, then the first one in the scene, then whatever the chain finds under
// "amp".
Module* RoomPanel::currentAmp() const
{
    if (const auto* selected = itemOrNull (scene.selectedItem); selected != nullptr && selected->kind == RoomScene::Kind::amp)
        return selected->module;
    for (const auto& item : scene.items)
        if (item->kind == RoomScene::Kind::amp)
            return item->module;
    return chain.findModule ("amp");
}

// Prefers the selected cab, then the first cab belonging to the current amp, then the first in the
// scene. Callers must expect null when there is none.
Module* RoomPanel::currentCab() const
{
    if (const auto* selected = itemOrNull (scene.selectedItem); selected != nullptr && selected->kind == RoomScene::Kind::cab)
        return selected->module;
    if (auto* amp = currentAmp())
    {
        const auto cabs = chain.getCabsFor (*amp);
        if (!cabs.empty())
            return cabs.front();
    }
    for (const auto& item : scene.items)
        if (item->kind == RoomScene::Kind::cab)
            return item->module;
    return nullptr;
}

// Plays a complete left-button drag through the same handlers as real input, with the id fixed at
// the start point. Nothing happens if that point hits nothing, so this can't turn the camera from
// empty space.
void RoomPanel::simulateDrag (juce::Point<float> from, juce::Point<float> to)
{
    const int id = controlAt (view.rayAt (from));
    if (id < 0)
        return;
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto make = [&] (juce::Point<float> at, bool dragged)
    {
        return juce::MouseEvent (source, at, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &view, &view,
                                 juce::Time::getCurrentTime(), from, juce::Time::getCurrentTime(), 1, dragged);
    };
    controlPressed (id, make (from, false));
    // Four steps let the travel threshold act as usual: a 20 pixel drag is at 5 after the first
    // step and passes the limit at 10, while one of 6 pixels or less remains a click.
    for (auto t : { 0.25f, 0.5f, 0.75f, 1.0f })
        controlDragged (id, make (from + (to - from) * t, true));
    controlReleased (id, make (to, true));
}
} // namespace nq::ampsim::ui3d
