// Structure editing of an amplifier in the circuit view: blocks armed and placed, sections moved and
// removed, an empty chassis, all on the view's bench; a bench that validates plays as the custom amp.
#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/EditableCircuit.h"
#include "nq/ampsim/amp/AmpModule.h"
#include "nq/ampsim/builders/AmpCircuit.h"
#include "nq/ampsim/schematic/CircuitView.h"
#include "nq/ampsim/schematic/CircuitViewPalette.h"

namespace nq::ampsim
{
namespace
{
bool isAttachment (const juce::String& type) { return type == "cathode-follower" || type == "divider"; }
} // namespace

juce::StringArray CircuitView::gapsFor (const std::vector<plugins::graph::NodeInfo>& chain, const std::vector<int>& positions,
                                        std::map<juce::String, int>& gaps)
{
    gaps.clear();
    juce::StringArray result;
    for (const int p : positions)
        for (int i = std::max (0, p); i < (int)chain.size(); ++i)
        {
            if (isAttachment (chain[(size_t)i].type))
                continue;
            const auto id = toShown (circuit::sectionFor (bench, chain[(size_t)i].id));
            if (id.isNotEmpty())
            {
                gaps[id] = p;
                result.addIfNotAlreadyThere (id);
            }
            break;
        }
    return result;
}

juce::StringArray CircuitView::armBlock (const juce::String& type)
{
    if (palette == nullptr)
        return {};
    set3dShown (false);
    syncBench();
    armedType = type;
    const auto gaps = gapsFor (circuit::chain (bench), circuit::allowedPositions (bench, type), placeGaps);
    canvas->setDropGaps (gaps);
    if (!gaps.isEmpty())
        showStatus (juce::translate ("Choose one of the marked places."), false);
    else
    {
        armedType = {};
        showStatus (juce::translate ("There is no place for this block in the amp as it is now."), true);
    }
    palette->armedType = armedType;
    palette->repaint();
    if (!gaps.isEmpty())
        canvas->zoomToFit();
    return gaps;
}

bool CircuitView::placeBlock (const juce::String& type, const juce::String& gap)
{
    if (palette == nullptr || type.isEmpty())
        return false;
    if (type != armedType)
        armBlock (type);
    const auto it = placeGaps.find (gap);
    if (it == placeGaps.end())
    {
        disarm();
        return false;
    }
    rememberForUndo();
    const auto node = circuit::insertAt (bench, type, it->second);
    const auto section = circuit::sectionFor (bench, node);
    disarm();
    structureChanged();
    if (node.isEmpty())
        return false;
    selectSection (toShown (section));
    return true;
}

void CircuitView::disarm()
{
    armedType = {};
    movingSection = {};
    movingNode = {};
    placeGaps.clear();
    canvas->setDropGaps ({});
    if (palette != nullptr)
    {
        palette->armedType = {};
        palette->repaint();
    }
}

juce::StringArray CircuitView::movesFor (const juce::String& sectionId)
{
    if (palette == nullptr)
        return {};
    syncBench();
    movingSection = sectionId;
    movingNode = circuit::nodeForSection (bench, toBench (sectionId));
    moveGaps.clear();
    if (movingNode.isEmpty())
        return {};
    auto chain = circuit::chain (bench);
    const auto it = std::find_if (chain.begin(), chain.end(), [this] (const auto& n)
                                  { return n.id == movingNode; });
    if (it == chain.end())
        return {};
    // A stage takes its cathode follower along.
    const bool stage = it->type == "triode" || it->type == "cold-clipper";
    auto end = it + 1;
    if (stage && end != chain.end() && end->type == "cathode-follower")
        ++end;
    chain.erase (it, end);
    return gapsFor (chain, circuit::allowedMoves (bench, movingNode), moveGaps);
}

bool CircuitView::moveSection (const juce::String& sectionId, const juce::String& gap)
{
    if (palette == nullptr)
        return false;
    if (sectionId != movingSection || movingNode.isEmpty())
        movesFor (sectionId);
    const auto it = moveGaps.find (gap);
    if (it == moveGaps.end() || movingNode.isEmpty())
    {
        disarm();
        return false;
    }
    const auto node = movingNode;
    rememberForUndo();
    const bool moved = circuit::moveTo (bench, node, it->second);
    const auto section = circuit::sectionFor (bench, node);
    disarm();
    structureChanged();
    if (moved)
        selectSection (toShown (section));
    return moved;
}

bool CircuitView::removeSection (const juce::String& sectionId)
{
    if (palette == nullptr)
        return false;
    disarm();
    syncBench();
    const auto node = circuit::nodeForSection (bench, toBench (sectionId));
    std::vector<juce::String> dividers;
    for (const auto& a : circuit::attachments (bench, node))
        if (a.type == "divider")
            dividers.push_back (a.id);
    rememberForUndo();
    if (node.isNotEmpty())
    {
        const auto kept = bench.toJson();
        for (const auto& d : dividers)
            circuit::removeFromChain (bench, d);
        if (circuit::removeFromChain (bench, node))
        {
            canvas->select ({}, {});
            structureChanged();
            return true;
        }
        (void)bench.loadJson (kept); // the dividers come back too
    }
    commit();
    showStatus (juce::translate ("This block has to stay: the rest of the amp would not work without it."), true);
    return false;
}

void CircuitView::removeSelected()
{
    if (palette == nullptr || canvas->selectedSection.isEmpty())
        return;
    syncBench();
    const auto section = canvas->selectedSection;
    const auto node = circuit::nodeForSection (bench, toBench (section));
    const auto attached = circuit::attachments (bench, node);
    if (attached.empty())
    {
        removeSection (section);
        return;
    }
    juce::PopupMenu menu;
    menu.addItem (1, juce::translate ("Remove the whole stage"));
    int id = 2;
    for (const auto& a : attached)
        menu.addItem (id++, juce::translate (a.type == "divider" ? "Remove only the voltage divider" : "Remove only the cathode follower"));
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&removeButton),
                        [weak = juce::Component::SafePointer<CircuitView> (this), section] (int result)
                        {
                            auto* view = weak.getComponent();
                            if (view == nullptr || result == 0)
                                return;
                            if (result == 1)
                                view->removeSection (section);
                            else
                                view->removeAttachment (section, result - 2);
                        });
}

bool CircuitView::removeAttachment (const juce::String& sectionId, int index)
{
    if (palette == nullptr)
        return false;
    disarm();
    syncBench();
    const auto node = circuit::nodeForSection (bench, toBench (sectionId));
    const auto attached = circuit::attachments (bench, node);
    if (index < 0 || index >= (int)attached.size())
        return false;
    rememberForUndo();
    const bool removed = circuit::removeFromChain (bench, attached[(size_t)index].id);
    if (removed)
        structureChanged();
    else
    {
        commit();
        showStatus (juce::translate ("This block has to stay: the rest of the amp would not work without it."), true);
    }
    return removed;
}

void CircuitView::startFromZero()
{
    if (palette == nullptr)
        return;
    rememberForUndo();
    disarm();
    unfinished = true;
    circuit::buildEmpty (bench);
    canvas->select ({}, {});
    structureChanged();
}

void CircuitView::structureChanged()
{
    auto* amp = ampModule();
    if (amp == nullptr || circuit == nullptr)
        return;
    const int requested = amp->requestedModelIndex();
    const int custom = amp->getCustomModelIndex();
    bool plays = false;
    if (circuit::validate (bench).empty())
    {
        if (requested == custom)
            circuit->resetCircuit();
        if (processor.getAmpCircuit()->loadJson (bench.toJson()))
        {
            // The processor selects the custom model on the first amplifier; a view on another one
            // selects it there instead and leaves the first amplifier's choice as it was.
            auto* firstModel = processor.getParameterState().getParameter (AmpModule::modelParameterId());
            const float firstBefore = firstModel != nullptr ? firstModel->getValue() : 0.0f;
            if (processor.applyAmpCircuit())
            {
                if (modelParameterId() != AmpModule::modelParameterId())
                {
                    if (auto* shown = processor.getParameterState().getParameter (modelParameterId()))
                        shown->setValueNotifyingHost (shown->convertTo0to1 ((float)amp->getCustomModelIndex()));
                    if (firstModel != nullptr)
                        firstModel->setValueNotifyingHost (firstBefore);
                }
                circuit->resetCircuit();
                circuit->applyCircuitNow();
                plays = true;
            }
        }
    }
    unfinished = !plays;
    modelValue = readModelValue();
    processor.benchJson = unfinished ? bench.toJson() : juce::String();
    commit();
    canvas->zoomToHeight();
    if (plays)
        showStatus (requested == custom ? juce::translate ("The amp is complete and plays.")
                                        : juce::translate ("This is now your own amp with one channel (model Amp Builder). The factory amp is unchanged; undo takes you back to it."),
                    false);
}
} // namespace nq::ampsim
