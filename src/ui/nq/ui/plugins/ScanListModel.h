#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace nq::ui
{
/** The rows of the plug-in manager's scan list: the framework's own list, but with each category
    shown in the program's language (the built-ins' catalogue stores German names) and the last
    column holding the version it is titled with. Owned by the list it draws for. */
class ScanListModel : public juce::TableListBoxModel
{
public:
    ScanListModel (juce::PluginListComponent& owner, juce::KnownPluginList& list);

    /** The text a cell shows; empty where it shows none. */
    juce::String getCellText (int row, int columnId) const;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    void cellClicked (int row, int columnId, const juce::MouseEvent&) override;
    void deleteKeyPressed (int lastRowSelected) override;
    void sortOrderChanged (int columnId, bool forwards) override;

    // the framework's column ids
    static constexpr int nameColumn = 1, formatColumn = 2, categoryColumn = 3, manufacturerColumn = 4,
                         versionColumn = 5;

private:
    juce::PluginListComponent& owner;
    juce::KnownPluginList& list;
};
} // namespace nq::ui
