/*
 * Shows the undo history as one list whose row number is the number of steps applied, with row 0
 * for the project start. The timer and clicks both end in `refresh`, which fetches the history
 * from the project service, keeps a copy and redraws if it differs. Row count, row text and
 * highlighting are worked out from that copy, so the list's answers agree with each other between
 * two refreshes.
 */
#include "nq/ui/window/UndoHistoryPanel.h"

#include "nq/plugins/ui/Theme.h"
#include "nq/services/project/ProjectService.h"

namespace nq::ui
{
namespace theme = plugins::ui::theme;

void UndoHistoryPanel::show (services::ProjectService& project)
{
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = TRANS ("History");
    options.dialogBackgroundColour = theme::backgroundBase;
    // The dialog owns the panel, but the panel holds just a reference to the project service,
    // which must outlive the dialog.
    options.content.setOwned (new UndoHistoryPanel (project));
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    options.launchAsync();
}

UndoHistoryPanel::UndoHistoryPanel (services::ProjectService& projectToUse) : project (projectToUse)
{
    list.setModel (this);
    list.setRowHeight (24);
    list.setColour (juce::ListBox::backgroundColourId, theme::backgroundPanel);
    list.setTooltip (
        TRANS ("Click a step: bring the project to the state after that step. Gray = undone, can be redone."));
    addAndMakeVisible (list);

    emptyLabel.setText (TRANS ("No changes yet. Every edit appears here as a step."), juce::dontSendNotification);
    emptyLabel.setColour (juce::Label::textColourId, theme::textSecondary);
    emptyLabel.setJustificationType (juce::Justification::centred);
    emptyLabel.setInterceptsMouseClicks (false, false);
    addChildComponent (emptyLabel);

    // The first refresh must show the hint even though both lists start out empty.
    emptyLabel.setVisible (true);
    // Fills the copies before the first timer tick, so an existing history shows at once and the
    // hint goes.
    refresh();
    startTimerHz (5);
    setSize (360, 480);
}

UndoHistoryPanel::~UndoHistoryPanel()
{
    stopTimer();
    // The panel is the list's own model; detaching it here leaves the list nothing to ask while
    // the members are being destroyed.
    list.setModel (nullptr);
}

void UndoHistoryPanel::resized()
{
    list.setBounds (getLocalBounds());
    emptyLabel.setBounds (getLocalBounds().reduced (16));
}

void UndoHistoryPanel::refresh()
{
    const auto history = project.getUndoHistory();
    // An unchanged history ends the poll here, which also leaves the list where the user has
    // scrolled it.
    if (history.undoSteps == undoSteps && history.redoSteps == redoSteps)
        return;

    undoSteps = history.undoSteps;
    redoSteps = history.redoSteps;
    emptyLabel.setVisible (undoSteps.isEmpty() && redoSteps.isEmpty());
    list.updateContent();
    // The current row equals the number of done steps. The scroll comes after `updateContent`,
    // when the list knows the new row count.
    list.scrollToEnsureRowIsOnscreen (undoSteps.size());
    list.repaint();
}

void UndoHistoryPanel::jumpTo (int row)
{
    project.jumpToUndoStep (row);
    // Moves the highlight at once instead of up to 200 ms later at the next tick.
    refresh();
}

juce::String UndoHistoryPanel::getRowText (int row) const
{
    if (row <= 0)
        return TRANS ("Project start");
    const int n = undoSteps.size();
    // With 3 done and 2 undone steps, row 3 reads `undoSteps[2]`, row 4 `redoSteps[0]` and row 5
    // `redoSteps[1]`. A row past the end gives an empty step text, as `StringArray` returns an
    // empty string for an index out of range.
    const auto& step = row <= n ? undoSteps[row - 1] : redoSteps[row - n - 1];
    return juce::String (row) + ". " + step;
}

// The extra row is the project start, so the list has one row even without any steps.
int UndoHistoryPanel::getNumRows() { return undoSteps.size() + redoSteps.size() + 1; }

void UndoHistoryPanel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    const int current = undoSteps.size();
    if (row == current)
        g.fillAll (theme::accentSoft);
    g.setColour (row <= current ? theme::textPrimary : theme::textDisabled);
    g.setFont (juce::Font (13.0f, row == current ? juce::Font::bold : juce::Font::plain));
    g.drawText (getRowText (row), 10, 0, width - 20, height, juce::Justification::centredLeft, true);
}

void UndoHistoryPanel::listBoxItemClicked (int row, const juce::MouseEvent&) { jumpTo (row); }

void UndoHistoryPanel::timerCallback() { refresh(); }
} // namespace nq::ui
