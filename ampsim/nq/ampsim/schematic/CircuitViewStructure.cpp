// Structure editing of an amplifier in the circuit view: blocks armed and placed, sections moved and
// removed, an empty chassis; the edits go to the amp bench, which plays a bench that validates.
#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/EditableCircuit.h"
#include "nq/ampsim/amp/AmpModule.h"
#include "nq/ampsim/builders/AmpCircuit.h"
#include "nq/ampsim/schematic/CircuitView.h"
#include "nq/ampsim/schematic/CircuitViewPalette.h"

namespace nq::ampsim
{
// Returns the ids of the gaps to mark and fills gaps with the chain position behind each id, which
// placeBlock() and moveSection() later look up.
juce::StringArray CircuitView::gapsFor (const std::vector<plugins::graph::NodeInfo>& chain,
                                        const std::vector<int>& positions, std::map<juce::String, int>& gaps)
{
    return ampBench.gapsFor (chain, positions, gaps);
}

// Marks the places where a block of this type may go and leaves the answer in placeGaps for
// placeBlock(). An empty result means that nothing is armed. Without a palette, this and the other
// structure edits do nothing.
juce::StringArray CircuitView::armBlock (const juce::String& type)
{
    if (palette == nullptr)
        return {};
    set3dShown (false);
    // The bench has to be brought up to date first, because both the chain and the allowed
    // positions are read from its document.
    syncBench();
    armedType = type;
    const auto gaps = gapsFor (circuit::chain (ampBench.document()),
                               circuit::allowedPositions (ampBench.document(), type), placeGaps);
    canvas->setDropGaps (gaps);
    if (!gaps.isEmpty())
        showStatus (juce::translate ("Choose one of the marked places."), false);
    else
    {
        // With no place to offer, the type is cleared before it is copied to the palette, so no
        // row is highlighted.
        armedType = {};
        showStatus (juce::translate ("There is no place for this block in the amp as it is now."), true);
    }
    palette->armedType = armedType;
    palette->repaint();
    if (!gaps.isEmpty())
        canvas->zoomToFit();
    return gaps;
}

// Works with or without a preceding armBlock(): a type that is not the armed one is armed here,
// which fills placeGaps. A gap id that is not in that map cancels the placing and leaves the
// document alone.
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
    // The insert has to come before disarm(), which clears placeGaps and with it the entry that
    // the iterator points to.
    const auto node = circuit::insertAt (ampBench.document(), type, it->second);
    const auto section = circuit::sectionFor (ampBench.document(), node);
    disarm();
    structureChanged();
    if (node.isEmpty())
        return false;
    // The bench and the canvas use different section ids; toShown() and toBench() translate
    // between them.
    selectSection (toShown (section));
    return true;
}

// Ends placing and moving alike. moveGaps is not cleared, but the empty movingNode makes
// moveSection() compute it afresh before it is used.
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

// Finds the gaps a section can move to and remembers the section, its node and the gaps for
// moveSection(). The result is empty if the section has no node or the node is not in the chain.
juce::StringArray CircuitView::movesFor (const juce::String& sectionId)
{
    if (palette == nullptr)
        return {};
    syncBench();
    movingSection = sectionId;
    movingNode = circuit::nodeForSection (ampBench.document(), toBench (sectionId));
    moveGaps.clear();
    if (movingNode.isEmpty())
        return {};
    auto chain = circuit::chain (ampBench.document());
    const auto it = std::find_if (chain.begin(), chain.end(), [this] (const auto& n) { return n.id == movingNode; });
    if (it == chain.end())
        return {};
    // A stage takes its cathode follower along.
    const bool stage = it->type == "triode" || it->type == "cold-clipper";
    auto end = it + 1;
    if (stage && end != chain.end() && end->type == "cathode-follower")
        ++end;
    // Gaps are worked out on the chain without the moving blocks. Moving the triode of input,
    // triode, cathode-follower, tone-stack, output leaves input, tone-stack, output.
    chain.erase (it, end);
    return gapsFor (chain, circuit::allowedMoves (ampBench.document(), movingNode), moveGaps);
}

bool CircuitView::moveSection (const juce::String& sectionId, const juce::String& gap)
{
    if (palette == nullptr)
        return false;
    // The remembered gaps hold for one section only, so a call for another section, or one after
    // disarm(), works them out again.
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
    const bool moved = circuit::moveTo (ampBench.document(), node, it->second);
    const auto section = circuit::sectionFor (ampBench.document(), node);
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
    const auto node = circuit::nodeForSection (ampBench.document(), toBench (sectionId));
    // The ids are collected before anything is removed, since each removal changes the document
    // that the attachments are read from.
    std::vector<juce::String> dividers;
    for (const auto& a : circuit::attachments (ampBench.document(), node))
        if (a.type == "divider")
            dividers.push_back (a.id);
    rememberForUndo();
    if (node.isNotEmpty())
    {
        // The dividers go first, and only then does it show whether the block itself can go. This
        // copy of the document lets a refusal put them back, so the removal happens completely or
        // not at all.
        const auto kept = ampBench.document().toJson();
        for (const auto& d : dividers)
            circuit::removeFromChain (ampBench.document(), d);
        if (circuit::removeFromChain (ampBench.document(), node))
        {
            canvas->select ({}, {});
            structureChanged();
            return true;
        }
        (void)ampBench.document().loadJson (kept); // the dividers come back too
    }
    // Reached when the section has no node or its removal was refused; the edit begun by
    // rememberForUndo() is still committed.
    commit();
    showStatus (juce::translate ("This block has to stay: the rest of the amp would not work without it."), true);
    return false;
}

// Removes a section without attachments at once; otherwise a menu asks which part should go.
void CircuitView::removeSelected()
{
    if (palette == nullptr || canvas->selectedSection.isEmpty())
        return;
    syncBench();
    const auto section = canvas->selectedSection;
    const auto node = circuit::nodeForSection (ampBench.document(), toBench (section));
    const auto attached = circuit::attachments (ampBench.document(), node);
    if (attached.empty())
    {
        removeSection (section);
        return;
    }
    juce::PopupMenu menu;
    menu.addItem (1, juce::translate ("Remove the whole stage"));
    // Item 1 is the whole stage, and attachments count from 2 in list order, so result 3 means
    // index 1. A dismissed menu returns 0.
    int id = 2;
    for (const auto& a : attached)
        menu.addItem (id++, juce::translate (a.type == "divider" ? "Remove only the voltage divider"
                                                                 : "Remove only the cathode follower"));
    // The menu answers after this function has returned and the view may be gone by then, hence
    // the safe pointer and the section id captured by value.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&toolBar.get (CircuitToolBar::remove)),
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
    const auto node = circuit::nodeForSection (ampBench.document(), toBench (sectionId));
    const auto attached = circuit::attachments (ampBench.document(), node);
    // The list is read again after the menu has closed, so the index is checked against its
    // present size, before any undo step is begun.
    if (index < 0 || index >= (int)attached.size())
        return false;
    rememberForUndo();
    const bool removed = circuit::removeFromChain (ampBench.document(), attached[(size_t)index].id);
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
    // Remembered before startEmpty() replaces the document, so that undo can bring the old amp
    // back.
    rememberForUndo();
    disarm();
    ampBench.startEmpty();
    canvas->select ({}, {});
    structureChanged();
}

// The common end of the structure edits: hands the bench to the circuit, commits the step and
// reports the outcome. Outcomes other than the two tested here set no status in this function.
// Without a bench amp or a circuit it returns at once.
void CircuitView::structureChanged()
{
    if (ampBench.amp() == nullptr || circuit == nullptr)
        return;
    const auto outcome = ampBench.apply (*circuit);
    commit();
    canvas->zoomToHeight();
    if (outcome == AmpBench::Outcome::plays)
        showStatus (juce::translate ("The amp is complete and plays."), false);
    else if (outcome == AmpBench::Outcome::becameCustom)
        showStatus (juce::translate ("This is now your own amp with one channel (model Amp Builder). The "
                                     "factory amp is unchanged; undo takes you back to it."),
                    false);
}
} // namespace nq::ampsim
