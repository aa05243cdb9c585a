/*
 * Fills the gear browser with the cards of the chosen category and carries out what a clicked or
 * dropped card asks for. A card's key holds its kind, then either a list index and a name or a
 * node type, separated by "|". rebuildBrowser writes these keys and choose takes them apart, so
 * the two must change together. During a drag itemDragMove highlights a cable, and itemDropped
 * looks the card up by its key and passes it to choose. There, model, microphone, room and speaker
 * cards set choice parameters, while node and post cards, and an amp dropped beside a single amp,
 * go to the panel's editing calls.
 */
#include "nq/ampsim/amp/AmpModel.h"
#include "nq/ampsim/amp/AmpModule.h"
#include "nq/ampsim/cab/CabModule.h"
#include "nq/ampsim/cab/CabRecords.h"
#include "nq/ampsim/chain/RigChain.h"
#include "nq/ampsim/routing/NodeModules.h"
#include "nq/ampsim/ui3d/room/RoomGear.h"
#include "nq/ampsim/ui3d/room/RoomPanel.h"

namespace nq::ampsim::ui3d
{
namespace
{
// A drag counts as a gear card only if its description starts with this. The drag methods strip it
// to get back the plain card key.
const juce::String gearPrefix = "brasko-gear|";

/** A parameter's raw value truncated to an int; -1 when it is missing. */
int rawValue (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    if (auto* value = tree.getRawParameterValue (id))
        return (int)value->load();
    // No card has the index -1, so with a missing parameter no card is marked as the current one.
    return -1;
}
} // namespace

RoomGear::RoomGear (RoomPanel& owner) : panel (owner) {}

// Categories 0 and 1 list amp and cab models, 2 to 4 node types, and 5 to 7 the current cab's
// microphones, rooms and speakers. If the amp or cab a category needs is missing, the list is
// emptied. The last field of an entry marks the current choice; node cards never carry it, as they
// add something instead of selecting it.
void RoomGear::rebuildBrowser()
{
    std::vector<plugins::ui::GearBrowser::Entry> entries;
    auto* amp = dynamic_cast<AmpModule*> (panel.currentAmp());
    auto* cab = dynamic_cast<CabModule*> (panel.currentCab());
    const auto cabId = cab != nullptr ? cab->getInfo().id : juce::String();
    const auto category = panel.browser.getCategory();

    if (category == 0 && amp != nullptr)
    {
        const auto& models = amp->getModels();
        for (size_t i = 0; i < models.size(); ++i)
            entries.push_back ({ "amp|" + juce::String ((int)i) + "|" + models[i].id, models[i].name,
                                 (int)i == amp->getSelectedModelIndex() });
    }
    else if (category == 1 && cab != nullptr)
    {
        const auto current = rawValue (panel.parameters, cabId + ".model");
        const auto& models = cab->getModels();
        for (size_t i = 0; i < models.size(); ++i)
            entries.push_back (
                { "cab|" + juce::String ((int)i) + "|" + models[i].id, models[i].name, (int)i == current });
    }
    else if (category == 5 && cab != nullptr)
    {
        // Microphone slots count from 0 but the parameter ids from 1, so slot 0 reads ".mic1Type".
        // choose builds the id in the same way.
        const auto current =
            rawValue (panel.parameters, cabId + ".mic" + juce::String (panel.gestures.getActiveMic() + 1) + "Type");
        const auto& mics = cab->getMics();
        for (size_t i = 0; i < mics.size(); ++i)
            entries.push_back ({ "mic|" + juce::String ((int)i) + "|" + mics[i].id, mics[i].name, (int)i == current });
    }
    else if (category == 6 && cab != nullptr)
    {
        const auto current = rawValue (panel.parameters, cabId + ".room");
        const auto& rooms = RoomModel::all();
        // The key keeps the untranslated name and only the title is translated, so keys do not
        // depend on the language.
        for (size_t i = 0; i < rooms.size(); ++i)
            entries.push_back (
                { "room|" + juce::String ((int)i) + "|" + rooms[i].name, TRANS (rooms[i].name), (int)i == current });
    }
    else if (category == 7 && cab != nullptr)
    {
        const auto current = rawValue (panel.parameters, cabId + ".speaker");
        // Value 0 of the speaker parameter means the cab as built, which shifts the list by one:
        // speakers[2] has the value 3 in both its key and the comparison.
        entries.push_back ({ "speaker|0|as-built", TRANS ("As built"), current == 0 });
        const auto& speakers = cab->getSpeakers();
        for (size_t i = 0; i < speakers.size(); ++i)
            entries.push_back ({ "speaker|" + juce::String ((int)i + 1) + "|" + speakers[i].id, speakers[i].name,
                                 (int)i + 1 == current });
    }
    else if (category >= 2 && category <= 4)
    {
        for (const auto& type : panel.chain.getRoutingDocument().getCatalog().getTypes())
        {
            const bool routingType = type.id == "split" || type.id == "mix" || type.id == "pan";
            const auto kind = routing::moduleKindFor (type.id);
            auto* module = kind.isNotEmpty() ? panel.chain.findModule (kind) : nullptr;
            // Without a module the type falls back to input, which is neither kind of effect, so
            // such a node type can appear only in the routing category.
            const auto moduleType = module != nullptr ? module->getInfo().type : ModuleInfo::Type::input;
            const bool effect = module != nullptr && moduleType == ModuleInfo::Type::effect;
            const bool postEffect = module != nullptr && moduleType == ModuleInfo::Type::postEffect;
            // Post effects are listed in categories 2 and 3, but other effects reach category 3
            // only if they are stereo. A mono effect therefore gets a "node|" card and no "post|"
            // card. The prefix later tells choose which side was meant.
            if (category == 2 && (effect || postEffect))
                entries.push_back ({ "node|" + type.id, type.name, false });
            else if (category == 3 && ((effect && module->getInfo().stereo) || postEffect))
                entries.push_back ({ "post|" + type.id, type.name, false });
            else if (category == 4 && routingType)
                entries.push_back ({ "node|" + type.id, type.name, false });
        }
    }
    panel.browser.setEntries (std::move (entries));
}

// The point is relative to the view. A click has no target in the room, so hit stays -1 and the
// card applies to the current amp or cab; a drop prefers the item under the pointer.
void RoomGear::choose (const plugins::ui::GearBrowser::Entry& entry, juce::Point<float> point, bool dropped)
{
    const auto tokens = juce::StringArray::fromTokens (entry.key, "|", "");
    const auto ray = panel.view.rayAt (point);
    const int hit = dropped ? panel.scene.itemAt (ray) : -1;
    const auto* hitItem = panel.itemOrNull (hit);
    const auto ground = RoomScene::pointAtHeight (ray, 0.0f);
    const auto first = tokens[0];

    if (first == "amp")
    {
        const int model = tokens[1].getIntValue();
        AmpModule* amp = nullptr;
        if (hitItem != nullptr && hitItem->kind == RoomScene::Kind::amp)
            amp = dynamic_cast<AmpModule*> (hitItem->module);
        // A drop on an amp changes that amp. A drop elsewhere adds a second amp if the room has
        // exactly one; with two, it changes the current amp, just as a click does.
        if (amp == nullptr && dropped)
        {
            int amps = 0;
            for (const auto& item : panel.scene.getItems())
                amps += item->kind == RoomScene::Kind::amp ? 1 : 0;
            if (amps == 1)
            {
                panel.addSecondAmp (model);
                // This path returns early, so it has to clear the cable highlight itself.
                panel.scene.setTargetCable (-1);
                return;
            }
        }
        if (amp == nullptr)
            amp = dynamic_cast<AmpModule*> (panel.currentAmp());
        if (amp != nullptr)
            panel.setChoiceParameter (amp->getModelParameterId(), model);
    }
    else if (first == "cab")
    {
        auto* module =
            hitItem != nullptr && hitItem->kind == RoomScene::Kind::cab ? hitItem->module : panel.currentCab();
        if (auto* cab = dynamic_cast<CabModule*> (module))
            panel.setChoiceParameter (cab->getInfo().id + ".model", tokens[1].getIntValue());
    }
    else if (first == "mic" || first == "room" || first == "speaker")
    {
        auto* module =
            hitItem != nullptr && hitItem->kind == RoomScene::Kind::cab ? hitItem->module : panel.currentCab();
        // A microphone card dropped on a microphone in slot 0 or 1 makes that one active first,
        // because the parameter id below is built from the active slot. The cab is then the one
        // that microphone belongs to, not the item hit or the current cab.
        if (first == "mic" && dropped)
            if (const int handle = panel.scene.micAt (ray);
                handle >= 0 && panel.scene.getMicHandles()[(size_t)handle].slot < 2)
            {
                const auto& mic = panel.scene.getMicHandles()[(size_t)handle];
                panel.gestures.setActiveMic (mic.slot);
                module = panel.scene.getItems()[(size_t)mic.item]->module;
                if (module == nullptr)
                    return;
            }
        if (auto* cab = dynamic_cast<CabModule*> (module))
        {
            const auto cabId = cab->getInfo().id;
            const auto value = tokens[1].getIntValue();
            if (first == "mic")
            {
                panel.setChoiceParameter (cabId + ".mic" + juce::String (panel.gestures.getActiveMic() + 1) + "Type",
                                          value);
                panel.showMessage (TRANS ("Microphone {number}")
                                       .replace ("{number}", juce::String (panel.gestures.getActiveMic() + 1)) +
                                   ": " + entry.title);
            }
            else
                panel.setChoiceParameter (cabId + (first == "speaker" ? ".speaker" : ".room"), value);
            // This follows the parameter change so that the scene is read anew, the panel told,
            // and the cards marked with the new choice.
            panel.scene.refresh();
            panel.sceneRebuilt();
            rebuildBrowser();
        }
    }
    else if (first == "node" || first == "post")
    {
        // Node keys have no index, so everything after the first "|" is the type id.
        const auto type = entry.key.fromFirstOccurrenceOf ("|", false, false);
        bool post = first == "post";
        std::optional<Edge> edge;
        if (dropped)
        {
            const int cable = panel.scene.cableAt (ray, 0.035f);
            // The drop place can overrule the card: over the desk any effect goes behind the cab,
            // and over the board even a "post" card goes in front of it. Anywhere else the card's
            // own kind decides.
            post = panel.scene.isOverDesk (ray) || (first == "post" && !panel.scene.isOverBoard (ray));
            // A gap in a row comes first, then a cable close to the pointer, then the default edge
            // for that side. itemDragMove gives rows the same precedence, so the highlight agrees
            // with the drop.
            edge = panel.rowEdgeAt (ray);
            if (!edge && cable >= 0)
            {
                const auto& found = panel.scene.getCables()[(size_t)cable];
                edge = Edge { found.from, found.fromPort, found.to, found.toPort };
            }
            if (!edge)
                edge = panel.defaultEdgeFor (post, ground.x);
        }
        else
            edge = panel.defaultEdgeFor (post, ground.x);

        if (panel.addNode (type, edge ? &*edge : nullptr, post).isEmpty())
        {
            // The rig may already hold this effect on the other side: move it over.
            for (const auto& item : panel.scene.getItems())
            {
                // Only an item of the same type on the other side qualifies. The first one found
                // is the only one tried, as the loop ends after it.
                if (item->type != type || item->post == post)
                    continue;
                // Id and title are copied because the move edits the routing, which the scene
                // follows, so the item may not outlast it. The title is still needed for the
                // message.
                const auto nodeId = item->nodeId;
                const auto title = item->title;
                auto target = edge;
                // A node cannot be moved onto a cable that starts or ends at itself. The default
                // edge is tried instead, and if that touches the node too, nothing is moved.
                if (!target || target->from == nodeId || target->to == nodeId)
                    target = panel.defaultEdgeFor (post, ground.x);
                if (target && target->from != nodeId && target->to != nodeId)
                {
                    // A move can succeed and still leave the routing worse. If there was 1 issue
                    // before and there are 2 after, the move is undone and the newest issue is
                    // shown; issues that were there already do not block it.
                    const auto issuesBefore = panel.chain.getRoutingIssues().size();
                    if (panel.moveNodeToEdge (nodeId, *target))
                    {
                        if (panel.chain.getRoutingIssues().size() > issuesBefore)
                        {
                            // The text is copied before the undo, which can remove the issue it
                            // comes from.
                            const auto text = panel.chain.getRoutingIssues().back().message;
                            panel.chain.undoRouting();
                            panel.showMessage (text);
                        }
                        else
                            panel.showMessage (title + ": " +
                                               (post ? TRANS ("moved into the rack behind the cab")
                                                     : TRANS ("moved onto the pedalboard")));
                    }
                }
                break;
            }
        }
    }
    // Clears the highlight left by the drag, also when the card changed nothing.
    panel.scene.setTargetCable (-1);
}

bool RoomGear::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description.toString().startsWith (gearPrefix);
}

// Only node and post cards land on cables, so for other cards, or outside the view, the highlight
// is cleared. The position arrives relative to the drag target and is shifted by the view's origin
// before a ray is made from it.
void RoomGear::itemDragMove (const SourceDetails& details)
{
    const auto key = details.description.toString().fromFirstOccurrenceOf (gearPrefix, false, false);
    const auto position = details.localPosition.toFloat();
    if (!(key.startsWith ("node|") || key.startsWith ("post|")) ||
        !panel.view.getBounds().toFloat().contains (position))
    {
        panel.scene.setTargetCable (-1);
        return;
    }
    const auto ray = panel.view.rayAt (position - panel.view.getPosition().toFloat());
    int target = panel.scene.cableAt (ray, 0.035f);
    // A row gap overrides the cable under the pointer, but only if some cable runs along exactly
    // that edge; otherwise the cable found above stays the target.
    if (const auto edge = panel.rowEdgeAt (ray))
        for (int c = 0; c < (int)panel.scene.getCables().size(); ++c)
        {
            const auto& cable = panel.scene.getCables()[(size_t)c];
            if (Edge { cable.from, cable.fromPort, cable.to, cable.toPort } == *edge)
                target = c;
        }
    panel.scene.setTargetCable (target);
}

void RoomGear::itemDragExit (const SourceDetails&) { panel.scene.setTargetCable (-1); }

// A drop outside the view only clears the highlight. Inside it, the key must match a card the
// browser lists at this moment; if none matches, nothing is chosen.
void RoomGear::itemDropped (const SourceDetails& details)
{
    const auto key = details.description.toString().fromFirstOccurrenceOf (gearPrefix, false, false);
    const auto position = details.localPosition.toFloat();
    if (!panel.view.getBounds().toFloat().contains (position))
    {
        panel.scene.setTargetCable (-1);
        return;
    }
    for (const auto& entry : panel.browser.getEntries())
        if (entry.key == key)
        {
            // choose can call rebuildBrowser, which replaces the browser's entries, so it is given
            // a copy and not a reference into that list.
            const auto copy = entry;
            choose (copy, position - panel.view.getPosition().toFloat(), true);
            return;
        }
}
} // namespace nq::ampsim::ui3d
