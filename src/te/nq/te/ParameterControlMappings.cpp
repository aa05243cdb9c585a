/*
 * Holds the mapping rows in a vector filled from the edit's state at construction. Adding and
 * removing touch only that vector; saveToEdit replaces the whole node in the state, and
 * loadFromEdit discards rows not yet saved.
 */
#include "ParameterControlMappings.h"

#include "Edit.h"
#include "ModelIDs.h"

namespace nq::te
{
ParameterControlMappings::ParameterControlMappings (Edit& e) : edit (e) { loadFromEdit(); }

ParameterControlMappings::Mapping ParameterControlMappings::getMappingForRow (int row) const
{
    return row >= 0 && row < getNumMappings() ? mappings[(size_t)row] : Mapping();
}

void ParameterControlMappings::addMapping (const Mapping& m) { mappings.push_back (m); }

void ParameterControlMappings::removeMapping (int row)
{
    if (row >= 0 && row < getNumMappings())
        mappings.erase (mappings.begin() + row);
}

void ParameterControlMappings::saveToEdit()
{
    auto* um = edit.getUndoManagerPtr();
    // The new node is not part of the edit yet, so it is filled without the undo manager; only the
    // swap below can be undone.
    juce::ValueTree fresh (IDs::CONTROLLERMAPPINGS);
    for (auto& m : mappings)
    {
        juce::ValueTree row (IDs::MAP);
        row.setProperty (IDs::controllerID, m.controllerID, nullptr);
        row.setProperty (IDs::channel, m.channel, nullptr);
        row.setProperty (IDs::pluginID, m.pluginID, nullptr);
        row.setProperty (IDs::paramID, m.parameterID, nullptr);
        fresh.appendChild (row, nullptr);
    }

    auto existing = edit.state.getChildWithName (IDs::CONTROLLERMAPPINGS);
    // With no node and no rows, the invalid tree is not equivalent to the empty new one, hence the
    // second test.
    if (existing.isEquivalentTo (fresh) || (!existing.isValid() && mappings.empty()))
        return; // nothing to write: saving must not mark the edit changed
    if (existing.isValid())
        edit.state.removeChild (existing, um);
    edit.state.appendChild (fresh, um);
}

void ParameterControlMappings::loadFromEdit()
{
    mappings.clear();
    for (auto row : edit.state.getChildWithName (IDs::CONTROLLERMAPPINGS))
        if (row.hasType (IDs::MAP))
            mappings.push_back ({ (int)row[IDs::controllerID], juce::jlimit (1, 16, (int)row[IDs::channel]),
                                  row[IDs::pluginID].toString(), row[IDs::paramID].toString() });
}
} // namespace nq::te
