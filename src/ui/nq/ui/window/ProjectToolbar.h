#pragma once

#include "nq/services/timeline/TimelineTypes.h"
#include "nq/ui/lanes/ClipAction.h"
#include "nq/ui/look/IconButton.h"
#include "nq/ui/arrange/Tool.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace nq::services
{
class ProjectService;
}

namespace nq::ui
{
class ArrangeView;

/** One laid-out control of the tool bar. */
struct ToolbarItem
{
    juce::Component* component = nullptr;
    int width = 0; // with its label
    int compactWidth = 0; // icon only
    bool startsGroup = false; // 8 pixels before it unless it begins a row
};

/** The tool bar's controls: 42 icon buttons, the grid box, the MIDI-learn hint and the project
    name. They are children of the window's content component (`addTo`), which gives the buttons
    their click actions (`onClick`), lays them out in wrapping 40-pixel rows and enables them
    through `updateToolbar`. The settings that belong to the controls themselves (toggling, radio
    group, colours, grid choices) are made here. Message thread only. */
class ProjectToolbar
{
public:
    ProjectToolbar();

    /** Adds every control (and both labels) to the parent as visible children. */
    void addTo (juce::Component& parent);

    /** The 43 laid-out controls in display order. */
    std::vector<ToolbarItem> getToolbarItems();

    /** Places the controls and labels inside the area's width from its top; gives the height used
        (a multiple of 40). Labelled buttons lose their labels, last group first, before the
        controls wrap. Only the area's x, y and width count. */
    int layoutToolbar (juce::Rectangle<int> area);

    /** Enabled states by project and selection, and the project name. */
    void updateToolbar (const services::ProjectService&, const ArrangeView&);
    /** The same from the project's state and the view's answer for each clip action. */
    void updateToolbar (bool projectOpen, const juce::String& projectName,
                        const std::function<bool (ClipAction)>& canPerform);

    /** Connects the controls that act on the arrangement view and the project alone: undo, redo,
        the clip actions' enabling aside, nudge, grid, snap and track heights. */
    void connectToView (services::ProjectService&, ArrangeView&);

    /** The tool button of a tool. */
    IconButton& toolButton (Tool);

    /** The grid choices behind the grid box's ids (id = index + 1). */
    const juce::Array<services::GridResolution>& getGridChoices() const noexcept { return gridChoices; }

    // In the content component's member order
    IconButton newButton, openButton, saveButton, saveAsButton, recentButton, projectSettingsButton, exportButton,
        addAudioButton, addInstrumentButton, addGroupButton, addFxButton, addFolderButton, undoButton, redoButton,
        historyButton, zoomButton, overviewButton, cutButton, copyButton, pasteButton, duplicateButton, glueButton,
        deleteButton, midiLearnButton;
    juce::Label midiLearnLabel;
    IconButton audioSettingsButton, pluginManagerButton;
    IconButton selectToolButton, drawToolButton, splitToolButton, eraseToolButton, glueToolButton, zoomToolButton,
        muteToolButton, rangeToolButton, nudgeLeftButton, nudgeRightButton;
    juce::ComboBox gridBox;
    IconButton snapButton, shrinkTracksButton, growTracksButton, trackVisibilityButton, inspectorButton,
        lowerZoneButton;
    juce::Label projectLabel;

    static constexpr int rowHeight = 40;

private:
    juce::Array<services::GridResolution> gridChoices;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectToolbar)
};
} // namespace nq::ui
