/*
 * Holds rack objects that mirror the edit's tree without listening to it: the queries call
 * update() first, which matches the cached objects against the current nodes. Adding and removing
 * touch only the tree, through the undo manager, and the next query picks the change up.
 */
#include "nq/te/model/RackTypeList.h"

#include "nq/te/model/Edit.h"
#include "nq/te/model/ModelIDs.h"

namespace nq::te
{
RackTypeList::RackTypeList (Edit& e) : edit (e) {}

juce::ValueTree RackTypeList::getListState() const { return edit.state.getChildWithName (IDs::RACKTYPES); }

void RackTypeList::update() const
{
    // rebuilt lazily from the tree, keeping the object of every node that is still there
    juce::ReferenceCountedArray<RackType> next;
    for (auto child : getListState())
    {
        if (!child.hasType (IDs::RACKTYPE) || EditItemID::fromID (child).isInvalid())
            continue;
        RackType::Ptr existing;
        // Two ValueTrees are equal when they share one node, so a rack that moved or was renamed
        // keeps its object and the pointers callers hold stay current.
        for (auto* t : types)
            if (t->state == child)
                existing = t;
        next.add (existing != nullptr ? existing : RackType::Ptr (new RackType (edit, child)));
    }
    types.swapWith (next);
}

int RackTypeList::size() const { return getTypes().size(); }

juce::ReferenceCountedArray<RackType> RackTypeList::getTypes() const
{
    update();
    return types;
}

RackType::Ptr RackTypeList::getRackType (int index) const
{
    update();
    return types[index];
}

RackType::Ptr RackTypeList::getRackTypeForID (EditItemID id) const
{
    if (id.isInvalid())
        return {};
    update();
    for (auto* t : types)
        if (t->rackID == id)
            return t;
    return {};
}

RackType::Ptr RackTypeList::addNewRack()
{
    auto list = getListState();
    // The first rack also creates the list node, as an undoable step of its own.
    if (!list.isValid())
    {
        list = juce::ValueTree (IDs::RACKTYPES);
        edit.state.appendChild (list, edit.getUndoManagerPtr());
    }
    auto node = RackType::createState (edit);
    // Set without undo because the node is still detached; appending it is the step that undo
    // reverts. With two racks present the name is "Rack 3".
    node.setProperty (IDs::name, "Rack " + juce::String (size() + 1), nullptr);
    list.appendChild (node, edit.getUndoManagerPtr());
    return getRackTypeForID (EditItemID::fromID (node));
}

void RackTypeList::removeRackType (const RackType::Ptr& type)
{
    if (type != nullptr && type->state.getParent() == getListState())
        getListState().removeChild (type->state, edit.getUndoManagerPtr());
}
} // namespace nq::te
