/*
 * Turns the nodes of the routing document into 3D models and flattens them into one composed
 * scene. A rebuild matches items to nodes, builds what changed, lays the room out, rebuilds items
 * whose place calls for another form, then places ports, routes cables, composes and notifies. The
 * same models can instead be built one step per call, and a rebuild then composes them. Item
 * models stay in local space; composing copies them into room space and records each item's node
 * range, which lets a single device be updated in place later. Item indexes hold only until the
 * next sync, so the selection is carried across by node id.
 */
#include "nq/ampsim/ui3d/room/RoomScene.h"

#include "nq/ampsim/amp/AmpModule.h"
#include "nq/ampsim/cab/CabModule.h"
#include "nq/ampsim/chain/RigChain.h"
#include "nq/ampsim/pedals/CircuitPedalModule.h"
#include "nq/ampsim/ui3d/room/RoomBoxes.h"
#include "nq/ampsim/artwork/RigFaces.h"
#include "nq/ampsim/ui3d/room/RoomNodes.h"
#include "nq/plugins/ui3d/Materials.h"
#include "nq/plugins/ui3d/MeshGenerators.h"

namespace nq::ampsim::ui3d
{
using namespace roomnodes;

namespace
{
// A type that matches none of the names, including an empty one, counts as an effect.
RoomScene::Kind kindForType (const juce::String& type)
{
    if (type == "input")
        return RoomScene::Kind::input;
    if (type == "output")
        return RoomScene::Kind::output;
    if (type == "amp")
        return RoomScene::Kind::amp;
    if (type == "cab")
        return RoomScene::Kind::cab;
    if (type == "split")
        return RoomScene::Kind::split;
    if (type == "mix")
        return RoomScene::Kind::mix;
    if (type == "pan")
        return RoomScene::Kind::pan;
    return RoomScene::Kind::effect;
}

/** The cabinet's studio as its parameters describe it now. */
StudioState currentStudio (juce::AudioProcessorValueTreeState& parameters, const CabModule& cab,
                           const plugins::ui::AssetLibrary& assets)
{
    return readStudioState (parameters, cab, assets, -1);
}
} // namespace

// Applied right to left: the model is tilted about its own x axis, then turned about the vertical,
// then moved, so neither rotation shifts the item's position.
Mat4 RoomScene::Item::placement() const
{
    return Mat4::translation (position) * Mat4::rotationY (yaw) * Mat4::rotationX (tilt);
}

RoomScene::RoomScene (RigChain& chainToUse, juce::AudioProcessorValueTreeState& parametersToUse,
                      const plugins::ui::AssetLibrary& assetsToUse)
    : chain (chainToUse), parameters (parametersToUse), assets (assetsToUse)
{
    // Only the environment exists after construction; items appear with the first rebuild or build
    // step.
    addEnvironment();
}

RoomScene::~RoomScene() = default;

void RoomScene::notify (bool geometry) const
{
    if (onChanged)
        onChanged (geometry);
}

// Brings the items in line with the routing nodes, in document order. An item is reused when id
// and type both match, which keeps its model and drink state; those left in the old list are
// destroyed on return.
void RoomScene::syncItems()
{
    auto old = std::move (items);
    items.clear();
    for (const auto& node : chain.getRoutingDocument().getNodes())
    {
        std::unique_ptr<Item> item;
        // Items already taken over leave null pointers in the old list, hence the null check.
        auto found = std::find_if (old.begin(), old.end(),
                                   [&node] (const auto& candidate) {
                                       return candidate != nullptr && candidate->nodeId == node.id &&
                                              candidate->type == node.type;
                                   });
        const auto isNew = found == old.end();
        if (isNew)
        {
            item = std::make_unique<Item>();
            item->nodeId = node.id;
            item->type = node.type;
        }
        else
            item = std::move (*found);

        // Looked up again even for a reused item, since the pointer is not owned and the node may
        // have another module by now.
        item->module = chain.moduleForNode (node.id);
        const auto moduleId = item->module != nullptr ? item->module->getInfo().id : juce::String();
        const auto moduleChanged = moduleId != item->moduleId;
        item->moduleId = moduleId;
        item->title = node.name.isNotEmpty()    ? node.name
                      : item->module != nullptr ? item->module->getInfo().name
                                                : node.type;
        item->kind = kindForType (node.type);

        auto build = isNew || moduleChanged || signatureFor (*item) != item->signature;
        // A cabinet's signature is just its type, so changes to its studio are found by comparing
        // geometry with the state it was built from.
        if (auto* cab = dynamic_cast<CabModule*> (item->module); cab != nullptr && !build)
            build = !currentStudio (parameters, *cab, assets).sameGeometry (item->studioState);
        if (build)
            buildItem (*item);
        items.push_back (std::move (item));
    }
}

// Builds the item's model from scratch and sets its bounds and signature. Whatever ends up with
// neither device nor studio, such as an amp with no valid model index or an effect without a face,
// becomes a labelled box. The composed scene is not touched, so a compose has to follow.
void RoomScene::buildItem (Item& item)
{
    item.device.reset();
    item.studio.reset();
    item.nodes.clear();

    if (auto* amp = dynamic_cast<AmpModule*> (item.module))
    {
        const auto index = amp->getSelectedModelIndex();
        const auto& models = amp->getModels();
        if (index >= 0 && index < (int)models.size())
        {
            const auto& model = models[(size_t)index];
            item.device = std::make_unique<DeviceScene> (parameters, assets);
            item.device->setOmitFloor (true);
            item.device->setDeferPrint (deferPrints);
            item.device->buildAmp (model, ampFace (model, item.moduleId));
            // A blown amplifier keeps its drink state through a rebuild.
            if (!item.blown)
            {
                auto& random = juce::Random::getSystemRandom();
                // About 35 in 100 amplifiers get a drink: 2 minus a random 0 or 1 gives beer or
                // coffee with equal chance, and the rest get 0, none.
                item.drink = random.nextFloat() < 0.35f ? 2 - (int)random.nextBool() : 0;
                item.gone = false;
                item.gagTime = -1.0f;
            }
        }
    }
    else if (auto* cab = dynamic_cast<CabModule*> (item.module))
    {
        item.studioState = currentStudio (parameters, *cab, assets);
        item.studio = std::make_unique<StudioScene>();
        item.studio->inRoom = true;
        item.studio->build (item.studioState);
    }
    else if (item.kind == Kind::effect && item.module != nullptr)
    {
        const auto face = pedalFace (assets, *item.module, parameters);
        if (face.assetId.isNotEmpty())
        {
            item.device = std::make_unique<DeviceScene> (parameters, assets);
            item.device->setOmitFloor (true);
            item.device->setDeferPrint (deferPrints);
            // The form follows builtPost, not post, so callers must set builtPost before building.
            // A failed build drops the device and the box takes its place.
            if (!(item.builtPost ? item.device->buildRack (face) : item.device->buildPedal (face)))
                item.device.reset();
        }
    }

    if (item.device != nullptr)
    {
        const auto size = item.device->getBodySize(), centre = item.device->getBodyCentre();
        // The bounds start at the floor whatever the body's centre. A body 0.6 wide centred on x =
        // 0 spans -0.3 to 0.3.
        item.boundsMin = { centre.x - size.x / 2, 0.0f, centre.z - size.z / 2 };
        item.boundsMax = { centre.x + size.x / 2, centre.y + size.y / 2, centre.z + size.z / 2 };
        // The captured item pointer survives syncItems, because moving a unique_ptr leaves the
        // Item at its address, and the item owns the device that holds this callback.
        item.device->onChange = [this, target = &item]
        {
            // A change reported while compose is filling the node list is ignored; handling it
            // would write to that list or start a nested compose.
            if (composing)
                return;
            copyItemNodes (*target);
            notify (true);
        };
    }
    else if (item.studio != nullptr)
    {
        // Must be set before the extras are added, as the stage box is placed from boundsMin.x.
        item.boundsMin = item.studio->boundsMin;
        item.boundsMax = item.studio->boundsMax;
        addCabRoom (item);
        addCabinetExtras (item);
    }
    else
        ampsim::ui3d::buildBox (item.nodes, item.kind, item.title.toUpperCase(), item.boundsMin, item.boundsMax,
                                item.builtPost);
    // Recorded last, so later comparisons are against what was really built.
    item.signature = signatureFor (item);
}

// Adds the stage box to the left of the cabinet and a cable to it from each of the two close
// microphones. Needs the finished studio and its bounds.
void RoomScene::addCabinetExtras (Item& item)
{
    const auto x0 = item.boundsMin.x - 0.15f;
    auto box = materials::paint ({ 0.02f, 0.02f, 0.022f }, 0.5f);
    box.metallic = 0.4f;
    // The box is 0.055 high, so a centre at 0.0275 rests it on the floor.
    addNode (item.nodes,
             cachedMesh ("room-stagebox", [] { return mesh::roundedBox (0.1f, 0.055f, 0.085f, 0.006f, 3); }), box,
             Mat4::translation (x0, 0.0275f, 0.3f));
    addPartTo (item.nodes, parts::jack(), Mat4::translation (x0 - 0.05f, 0.03f, 0.3f) * Mat4::rotationY (-pi / 2));
    for (size_t m = 0; m < 2; ++m)
    {
        const auto a = item.studio->micCablePoints[m], b = item.studio->micPositions[m];
        // The horizontal direction from microphone to cable end. Keeping z at 0.02 or more means
        // the length below is never zero when it is divided by.
        Vec3 d { a.x - b.x, 0.0f, juce::jmax (a.z - b.z, 0.02f) };
        const auto length = std::sqrt (d.x * d.x + d.z * d.z);
        // The cable leaves the microphone for 5 cm while dropping 4 cm, falls to the floor, runs
        // along it and rises into the stage box. On the floor its centre lies at 0.0036, just
        // above the tube's radius of 0.0028.
        const std::vector<Vec3> points { a,
                                         a + d * (0.05f / length) - Vec3 { 0.0f, 0.04f, 0.0f },
                                         { a.x - 0.04f, 0.3f * a.y, a.z + 0.16f },
                                         { a.x - 0.1f, 0.0036f, a.z + 0.2f },
                                         { (a.x + x0) / 2, 0.0036f, 0.52f },
                                         { x0 + 0.02f, 0.0036f, 0.4f },
                                         { x0, 0.05f, 0.32f } };
        addNode (item.nodes, ownMesh (mesh::tube (smooth (points, 5), 0.0028f, 6)), materials::rubber(), {});
    }
}

// Text that differs when the item needs a new model, for example "amp|2|" followed by the model's
// id. Items other than amplifiers and effects with a module give just their type.
juce::String RoomScene::signatureFor (const Item& item) const
{
    if (auto* amp = dynamic_cast<AmpModule*> (item.module))
    {
        const auto index = amp->getSelectedModelIndex();
        const auto& models = amp->getModels();
        // An index outside the model list gives an empty id, so -1 yields "amp|-1|".
        return "amp|" + juce::String (index) + "|" +
               (index >= 0 && index < (int)models.size() ? models[(size_t)index].id : juce::String());
    }
    if (item.kind == Kind::effect && item.module != nullptr)
    {
        auto text = "fx|" + item.module->getFaceAssetId();
        // A circuit pedal adds its model parameter's normalised value, so switching the model
        // changes the signature though the face id may stay the same.
        if (auto* pedal = dynamic_cast<CircuitPedalModule*> (item.module))
            if (auto* model = parameters.getParameter (pedal->getModelParameterId()))
                text << "|" << juce::String (model->getValue());
        return text;
    }
    return item.type;
}

// Does one piece of work and returns true, so it is called until it returns false. Pending prints
// come first, then nodes without an item, then items that need their other form.
bool RoomScene::buildNextItem()
{
    // Prints are drawn in steps of their own: a device's print is most of its cost.
    const juce::ScopedValueSetter<bool> stepwise (deferPrints, true);
    for (auto& item : items)
        if (item->device != nullptr && item->device->hasPendingPrint())
        {
            item->device->printStep();
            return true;
        }
    for (const auto& node : chain.getRoutingDocument().getNodes())
    {
        if (findItem (node.id) >= 0)
            continue;
        auto item = std::make_unique<Item>();
        item->nodeId = node.id;
        item->type = node.type;
        item->module = chain.moduleForNode (node.id);
        item->moduleId = item->module != nullptr ? item->module->getInfo().id : juce::String();
        item->title = node.name.isNotEmpty()    ? node.name
                      : item->module != nullptr ? item->module->getInfo().name
                                                : node.type;
        item->kind = kindForType (node.type);
        buildItem (*item);
        items.push_back (std::move (item));
        return true;
    }
    // Every node has its model: the layout tells which stand behind the amps and need their other form.
    syncItems();
    // Layout sets the post flags that the loop below compares with builtPost.
    layout();
    for (auto& item : items)
    {
        const auto k = item->kind;
        const auto row = k == Kind::effect || k == Kind::split || k == Kind::mix || k == Kind::pan;
        // Row kinds follow their post flag, while an output always takes the post form. Setting
        // builtPost before building keeps the same item from being picked again on the next call.
        if ((row && item->post != item->builtPost) || (k == Kind::output && !item->builtPost))
        {
            item->builtPost = row ? item->post : true;
            buildItem (*item);
            return true;
        }
    }
    return false;
}

// Checks existing items only; nodes added to or removed from the routing need a direct call to
// rebuild.
bool RoomScene::refresh()
{
    bool changed = false;
    for (const auto& item : items)
    {
        // The costlier studio comparison is skipped once a change has been found, since one is
        // enough to rebuild everything.
        if (signatureFor (*item) != item->signature)
            changed = true;
        else if (auto* cab = dynamic_cast<CabModule*> (item->module); cab != nullptr && !changed)
            changed = !currentStudio (parameters, *cab, assets).sameGeometry (item->studioState);
    }
    if (changed)
        rebuild();
    return changed;
}

void RoomScene::rebuild()
{
    // Remembered by node id because syncing can reorder or remove items and so change the indexes.
    const auto selectedId =
        selectedItem >= 0 && selectedItem < (int)items.size() ? items[(size_t)selectedItem]->nodeId : juce::String();
    // Saved preview positions refer to old indexes, and the layout sets positions anew anyway.
    previewSaved.clear();
    syncItems();
    layout();

    bool rebuilt = false;
    for (auto& item : items)
    {
        const auto k = item->kind;
        // The layout decides post only after the models exist. A new effect is first built as a
        // pedal; if it lands behind the amplifiers, post is true while builtPost is false, and it
        // is built again as a rack unit.
        if ((k == Kind::effect || k == Kind::split || k == Kind::mix || k == Kind::pan) &&
            item->post != item->builtPost)
        {
            item->builtPost = item->post;
            buildItem (*item);
            rebuilt = true;
        }
        else if (k == Kind::output && !item->builtPost)
        {
            item->builtPost = true;
            buildItem (*item);
            rebuilt = true;
        }
    }
    // The other form has other bounds, so the places are worked out again.
    if (rebuilt)
        layout();

    placePorts();
    routeCables();
    // Gives -1 when the selected node is gone.
    selectedItem = selectedId.isEmpty() ? -1 : findItem (selectedId);
    selectedCable = -1;
    targetCable = -1;
    // Keeps the index in range: with 3 items a 5 becomes 2, and with no items it becomes -1.
    portsShownItem = juce::jmin (portsShownItem, (int)items.size() - 1);
    compose();
    notify (true);
}

// Refills the scene in a fixed order: environment, furniture, items, then the marker layer.
// Positions, ports and cables must be up to date before the call.
void RoomScene::compose()
{
    composing = true;
    scene.nodes = environmentNodes;
    scene.nodes.insert (scene.nodes.end(), layoutNodes.begin(), layoutNodes.end());
    for (auto& item : items)
    {
        const auto p = item->placement();
        item->firstNode = (int)scene.nodes.size();
        const auto* own = item->device != nullptr   ? &item->device->getScene().nodes
                          : item->studio != nullptr ? &item->studio->scene.nodes
                                                    : nullptr;
        // The device's or studio's nodes come before the item's own; copyItemNodes relies on this
        // order.
        for (const std::vector<Node>* list : { own, static_cast<const std::vector<Node>*> (&item->nodes) })
            if (list != nullptr)
                for (auto node : *list)
                {
                    node.world = p * node.world;
                    scene.nodes.push_back (std::move (node));
                }
        item->nodeCount = (int)scene.nodes.size() - item->firstNode;
    }
    // Marks where the items end and the marker layer begins.
    baseNodeCount = (int)scene.nodes.size();

    scene.keyDirection = { -0.35f, 0.85f, 0.55f };
    scene.keyColour = { 2.7f, 2.35f, 1.9f };
    scene.environmentStrength = 0.55f;
    scene.exposure = 1.05f;
    scene.background = { 0.008f, 0.009f, 0.012f };
    scene.occlusionRadius = 0.05f;
    scene.occlusionStrength = 1.0f;
    scene.bloomStrength = 0.75f;
    scene.shadowCentre = { (rigMin.x + rigMax.x) / 2, 0.5f, (rigMin.z + rigMax.z) / 2 };
    // Grows with the rig's longer side but not below 1.6: a 4 m side gives 0.8 + 0.62 * 4 = 3.28,
    // while 1 m would give 1.42 and is raised to 1.6.
    scene.shadowRadius = juce::jmax (1.6f, 0.8f + 0.62f * juce::jmax (rigMax.x - rigMin.x, rigMax.z - rigMin.z));
    composing = false;
    composeMarkers();
}

// Overwrites the item's recorded range with its current nodes, leaving every other index
// unchanged.
void RoomScene::copyItemNodes (Item& item)
{
    std::vector<Node> gathered;
    if (item.device != nullptr)
        gathered = item.device->getScene().nodes;
    else if (item.studio != nullptr)
        gathered = item.studio->scene.nodes;
    gathered.insert (gathered.end(), item.nodes.begin(), item.nodes.end());
    // A different node count would shift everything behind the item, so the whole scene is
    // composed again.
    if ((int)gathered.size() != item.nodeCount || (int)scene.nodes.size() < item.firstNode + item.nodeCount)
    {
        compose();
        return;
    }
    const auto p = item.placement();
    for (size_t i = 0; i < gathered.size(); ++i)
    {
        // The transform goes on the gathered copies; the model's own nodes stay in local space for
        // the next copy.
        gathered[i].world = p * gathered[i].world;
        scene.nodes[(size_t)item.firstNode + i] = std::move (gathered[i]);
    }
}

// Takes the indexes as given, with -1 for none. An unchanged selection returns early and sends no
// notification.
void RoomScene::setSelection (int item, int cable)
{
    if (item == selectedItem && cable == selectedCable)
        return;
    selectedItem = item;
    selectedCable = cable;
    composeMarkers();
    notify (false);
}

// Shows items at temporary positions; an empty list ends the preview. Each index should appear
// once, since a second entry would save the previewed position as the original.
void RoomScene::setPreviewPositions (const std::vector<std::pair<int, Vec3>>& moves)
{
    if (moves.empty() && previewSaved.empty())
        return;
    const auto valid = [this] (int index) { return index >= 0 && index < (int)items.size(); };
    // The originals go back before new ones are saved. An item at x = 1 previewed at 1.5 and then
    // at 2 therefore still has 1 saved.
    for (const auto& [index, position] : previewSaved)
        if (valid (index))
            items[(size_t)index]->position = position;
    previewSaved.clear();
    for (const auto& [index, position] : moves)
        if (valid (index))
        {
            previewSaved.emplace_back (index, items[(size_t)index]->position);
            items[(size_t)index]->position = position;
        }
    // Ports and cables follow the moved items, but layout is not run because it would overwrite
    // the previewed positions.
    placePorts();
    routeCables();
    compose();
    notify (true);
}

int RoomScene::findItem (const juce::String& nodeId) const
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]->nodeId == nodeId)
            return (int)i;
    return -1;
}

int RoomScene::findItemForModule (const juce::String& moduleId) const
{
    // Items without a module have an empty moduleId, so an empty search would otherwise match one
    // of them.
    if (moduleId.isEmpty())
        return -1;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]->moduleId == moduleId)
            return (int)i;
    return -1;
}
} // namespace nq::ampsim::ui3d
