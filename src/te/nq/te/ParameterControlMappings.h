#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace nq::te
{
class Edit;

/** The edit's MIDI-learn table: which controller on which channel drives which
    plug-in parameter. Rows live in memory while the edit is open and are written
    into the node CONTROLLERMAPPINGS by saveToEdit(). */
class ParameterControlMappings
{
public:
    struct Mapping
    {
        int controllerID = 0; // controller number, or a code for other message kinds
        int channel = 0; // 1..16
        juce::String pluginID; // EditItemID text of the plug-in entry
        juce::String parameterID;
    };

    explicit ParameterControlMappings (Edit&);

    int getNumMappings() const noexcept { return (int)mappings.size(); }
    /** The row, or an empty mapping (controller 0) for a row out of range. */
    Mapping getMappingForRow (int row) const;
    void addMapping (const Mapping&);
    void removeMapping (int row);

    /** Writes the rows into the edit (through its undo manager). */
    void saveToEdit();
    /** Reads the rows from the edit, replacing those in memory. */
    void loadFromEdit();

private:
    Edit& edit;
    std::vector<Mapping> mappings;
};
} // namespace nq::te
