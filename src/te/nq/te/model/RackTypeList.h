#pragma once

#include "nq/te/model/RackType.h"

namespace nq::te
{
/** The racks of an edit: the RACKTYPE children of its RACKTYPES node, in order. The rack
    objects follow the tree (an undo that brings a rack back brings its object back).
    Message thread only. */
class RackTypeList
{
public:
    explicit RackTypeList (Edit&);

    int size() const;
    juce::ReferenceCountedArray<RackType> getTypes() const;
    RackType::Ptr getRackType (int index) const;
    /** The rack with this id, or null. */
    RackType::Ptr getRackTypeForID (EditItemID) const;

    /** Appends a new rack named "Rack N" (an undoable edit). */
    RackType::Ptr addNewRack();
    void removeRackType (const RackType::Ptr&);

private:
    Edit& edit;
    mutable juce::ReferenceCountedArray<RackType> types;

    juce::ValueTree getListState() const;
    void update() const;

    JUCE_DECLARE_NON_COPYABLE (RackTypeList)
};
} // namespace nq::te
