#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::services
{
class ProjectService;
}

namespace nq::ui
{
/** Every step of the project's undo history, from the project start through the done steps to
    the undone ones; a click brings the project to the state after that step. Polls the project
    service five times a second and repaints only when the history changed. Message thread. */
class UndoHistoryPanel
    : public juce::Component
    , private juce::ListBoxModel
    , private juce::Timer
{
public:
    /** Opens a panel in its own dialog titled "History", which deletes it when closed. */
    static void show (services::ProjectService&);

    explicit UndoHistoryPanel (services::ProjectService&);
    ~UndoHistoryPanel() override;

    void resized() override;

    /** Row r is the state after r steps (0 the project start). */
    void jumpTo (int row);
    void refresh();

    juce::ListBox& getList() noexcept { return list; }
    bool isEmptyHintShown() const noexcept { return emptyLabel.isVisible(); }
    /** The row's text as drawn ("Project start", "2. Add track"). */
    juce::String getRowText (int row) const;
    int getCurrentRow() const noexcept { return undoSteps.size(); }

private:
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void timerCallback() override;

    services::ProjectService& project;
    juce::StringArray undoSteps;
    juce::StringArray redoSteps;
    juce::ListBox list;
    juce::Label emptyLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UndoHistoryPanel)
};
} // namespace nq::ui
