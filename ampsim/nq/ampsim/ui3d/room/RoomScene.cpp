#include "nq/ampsim/ui3d/room/RoomScene.h"

#include "nq/ampsim/amp/AmpModule.h"
#include "nq/ampsim/cab/CabModule.h"
#include "nq/ampsim/cab/CabRecords.h"
#include "nq/ampsim/chain/RigChain.h"
#include "nq/ampsim/pedals/CircuitPedalModule.h"
#include "nq/ampsim/ui3d/room/RoomBoxes.h"
#include "nq/ampsim/ui3d/room/RoomNodes.h"

namespace nq::ampsim::ui3d
{
using namespace roomnodes;

namespace
{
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

/** The room values of a cabinet's chosen room and its room microphones' distance. */
void readCabRoom (juce::AudioProcessorValueTreeState& parameters, const CabModule& cab, RoomScene::Item& item)
{
    const auto& rooms = RoomModel::all();
    item.cabRoom = {};
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter (parameterId (cab.getInfo().id, "room"))))
        if (choice->getIndex() >= 0 && choice->getIndex() < (int)rooms.size())
            item.cabRoom = rooms[(size_t)choice->getIndex()].room;
    if (auto* distance = parameters.getRawParameterValue (parameterId (cab.getInfo().id, "roomDistance")))
        item.cabRoomDistance = distance->load();
}

/** What a cabinet's room is built from: the chosen room and the microphones' distance. */
juce::String cabRoomKey (const RoomScene::Item& item)
{
    const auto& r = item.cabRoom;
    return juce::String ((int)r.present) + "|" + juce::String (r.width) + "|" + juce::String (r.height) + "|" + juce::String (r.length) + "|" + juce::String (r.wallMid) + "|" + juce::String (r.floorMid) + "|" + juce::String (r.cabinetX) + "|" + juce::String (r.rearWallToFront) + "|" + juce::String (item.cabRoomDistance);
}
} // namespace

Mat4 RoomScene::Item::placement() const
{
    return Mat4::translation (position) * Mat4::rotationY (yaw) * Mat4::rotationX (tilt);
}

RoomScene::RoomScene (RigChain& chainToUse, juce::AudioProcessorValueTreeState& parametersToUse,
                      const plugins::ui::AssetLibrary& assetsToUse)
    : chain (chainToUse), parameters (parametersToUse), assets (assetsToUse)
{
    addEnvironment();
}

RoomScene::~RoomScene() = default;

void RoomScene::notify (bool geometry) const
{
    if (onChanged)
        onChanged (geometry);
}

void RoomScene::syncItems()
{
    auto old = std::move (items);
    items.clear();
    for (const auto& node : chain.getRoutingDocument().getNodes())
    {
        std::unique_ptr<Item> item;
        auto found = std::find_if (old.begin(), old.end(), [&node] (const auto& candidate)
                                   { return candidate != nullptr && candidate->nodeId == node.id && candidate->type == node.type; });
        const auto isNew = found == old.end();
        if (isNew)
        {
            item = std::make_unique<Item>();
            item->nodeId = node.id;
            item->type = node.type;
        }
        else
            item = std::move (*found);

        item->module = chain.moduleForNode (node.id);
        const auto moduleId = item->module != nullptr ? item->module->getInfo().id : juce::String();
        const auto moduleChanged = moduleId != item->moduleId;
        item->moduleId = moduleId;
        item->title = node.name.isNotEmpty() ? node.name : item->module != nullptr ? item->module->getInfo().name
                                                                                   : node.type;
        item->kind = kindForType (node.type);

        if (isNew || moduleChanged || signatureFor (*item) != item->signature)
            buildItem (*item);
        items.push_back (std::move (item));
    }
}

void RoomScene::buildItem (Item& item)
{
    item.nodes.clear();
    if (auto* amp = dynamic_cast<AmpModule*> (item.module))
    {
        const auto index = amp->getSelectedModelIndex();
        if (index >= 0 && index < (int)amp->getModels().size() && !item.blown)
        {
            auto& random = juce::Random::getSystemRandom();
            item.drink = random.nextFloat() < 0.35f ? 2 - (int)random.nextBool() : 0;
            item.gone = false;
            item.gagTime = -1.0f;
        }
    }

    roomboxes::buildBox (item.nodes, item.kind, item.title.toUpperCase(), item.boundsMin, item.boundsMax, item.builtPost);
    if (auto* cab = dynamic_cast<CabModule*> (item.module))
    {
        readCabRoom (parameters, *cab, item);
        addCabRoom (item);
    }
    item.signature = signatureFor (item);
}

juce::String RoomScene::signatureFor (const Item& item) const
{
    if (auto* amp = dynamic_cast<AmpModule*> (item.module))
    {
        const auto index = amp->getSelectedModelIndex();
        const auto& models = amp->getModels();
        return "amp|" + juce::String (index) + "|" + (index >= 0 && index < (int)models.size() ? models[(size_t)index].id : juce::String());
    }
    if (auto* cab = dynamic_cast<CabModule*> (item.module))
    {
        Item probe;
        readCabRoom (parameters, *cab, probe);
        return "cab|" + cabRoomKey (probe);
    }
    if (item.kind == Kind::effect && item.module != nullptr)
    {
        auto text = "fx|" + item.module->getFaceAssetId();
        if (auto* pedal = dynamic_cast<CircuitPedalModule*> (item.module))
            if (auto* model = parameters.getParameter (pedal->getModelParameterId()))
                text << "|" << juce::String (model->getValue());
        return text;
    }
    return item.type;
}

bool RoomScene::refresh()
{
    const auto changed = std::any_of (items.begin(), items.end(), [this] (const auto& item)
                                      { return signatureFor (*item) != item->signature; });
    if (changed)
        rebuild();
    return changed;
}

void RoomScene::rebuild()
{
    const auto selectedId = selectedItem >= 0 && selectedItem < (int)items.size() ? items[(size_t)selectedItem]->nodeId : juce::String();
    previewSaved.clear();
    syncItems();
    layout();

    bool rebuilt = false;
    for (auto& item : items)
    {
        const auto k = item->kind;
        if ((k == Kind::effect || k == Kind::split || k == Kind::mix || k == Kind::pan) && item->post != item->builtPost)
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
    if (rebuilt)
        layout();

    placePorts();
    routeCables();
    selectedItem = selectedId.isEmpty() ? -1 : findItem (selectedId);
    selectedCable = -1;
    targetCable = -1;
    portsShownItem = juce::jmin (portsShownItem, (int)items.size() - 1);
    compose();
    notify (true);
}

void RoomScene::compose()
{
    composing = true;
    scene.nodes = environmentNodes;
    scene.nodes.insert (scene.nodes.end(), layoutNodes.begin(), layoutNodes.end());
    for (auto& item : items)
    {
        const auto p = item->placement();
        item->firstNode = (int)scene.nodes.size();
        for (auto node : item->nodes)
        {
            node.world = p * node.world;
            scene.nodes.push_back (std::move (node));
        }
        item->nodeCount = (int)scene.nodes.size() - item->firstNode;
    }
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
    scene.shadowRadius = juce::jmax (1.6f, 0.8f + 0.62f * juce::jmax (rigMax.x - rigMin.x, rigMax.z - rigMin.z));
    composing = false;
    composeMarkers();
}

void RoomScene::setSelection (int item, int cable)
{
    if (item == selectedItem && cable == selectedCable)
        return;
    selectedItem = item;
    selectedCable = cable;
    composeMarkers();
    notify (false);
}

void RoomScene::setPreviewPositions (const std::vector<std::pair<int, Vec3>>& moves)
{
    if (moves.empty() && previewSaved.empty())
        return;
    const auto valid = [this] (int index)
    { return index >= 0 && index < (int)items.size(); };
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
    if (moduleId.isEmpty())
        return -1;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]->moduleId == moduleId)
            return (int)i;
    return -1;
}
} // namespace nq::ampsim::ui3d
