#pragma once

#include "nq/core/Error.h"
#include "nq/services/midi/MidiClipService.h"
#include "nq/ui/look/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

namespace nq::services
{
class TimelineService;
}

namespace nq::ui
{
/** The list-editor tab: the notes of one MIDI clip as table rows sorted by time, with position,
    note, length and velocity edited in place by a double click. Each accepted edit is one
    "List Editor" undo step; selected rows are deleted with the header button or the Delete key.
    Text that does not parse is refused silently; failed service calls go to `onError`, nothing is
    logged. Message thread. */
class ListEditor
    : public juce::Component
    , public juce::TableListBoxModel
    , private services::MidiClipService::Listener
{
public:
    enum Column
    {
        positionColumn = 1,
        noteColumn = 2,
        lengthColumn = 3,
        velocityColumn = 4
    };

    ListEditor (services::MidiClipService& midiClips, services::TimelineService& timeline);
    ~ListEditor() override;

    std::function<void (const juce::String& message)> onError;

    /** An empty id shows no clip. */
    void setClip (const juce::String& newClipId);
    void reload();
    /** Selects the row alone and scrolls it into view. */
    void selectRow (int row);
    /** Removes the notes of the selected rows (one undo step), then clears the selection. */
    void deleteSelected();
    /** Parses the text for the cell's column and writes the changed note; true when accepted
        and written. */
    bool editCell (int row, int column, const juce::String& text);
    /** "C3", "c#3", "Db3", "C-2" or a note number: middle C (60) is C3; none outside 0..127. */
    static std::optional<int> parseNoteName (const juce::String& text);
    juce::String getCellText (int row, int column) const;
    void reportError (const core::Error& error);

    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int, int, int, int, bool) override {}
    juce::Component* refreshComponentForCell (int row, int column, bool selected, juce::Component* existing) override;
    void deleteKeyPressed (int lastRowSelected) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // the parts, for tests
    const juce::String& getClipId() const noexcept { return clipId; }
    const std::vector<services::EditableNote>& getNotes() const noexcept { return notes; }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    IconButton& getDeleteButton() noexcept { return deleteButton; }
    juce::TableListBox& getTable() noexcept { return noteTable; }
    juce::Label& getEmptyLabel() noexcept { return emptyLabel; }

private:
    void midiClipChanged() override { reload(); }

    services::MidiClipService& midiClips;
    services::TimelineService& timeline;
    juce::String clipId;
    double clipStartSeconds = 0.0;
    double clipStartBeats = 0.0;
    std::vector<services::EditableNote> notes;

    juce::Label titleLabel;
    IconButton deleteButton;
    juce::TableListBox noteTable;
    juce::Label emptyLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ListEditor)
};
} // namespace nq::ui
