#pragma once

#include <juce_gui_basics/juce_gui_basics.h> // first: the MIDI-learn service header leans on it

#include "nq/services/midi/MidiLearnService.h"
#include "nq/services/plugins/PluginInfo.h"
#include "nq/services/project/AutosaveService.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/ShortcutService.h"
#include "nq/services/midi/StepInputService.h"
#include "nq/ui/arrange/ArrangeView.h"
#include "nq/ui/lanes/ClipOpening.h"
#include "nq/ui/window/CommandKeyRouting.h"
#include "nq/ui/window/Commands.h"
#include "nq/ui/editors/DrumEditor.h"
#include "nq/ui/mixer/Inspector.h"
#include "nq/ui/plugins/InstrumentBrowser.h"
#include "nq/ui/editors/KeyEditor.h"
#include "nq/ui/editors/ListEditor.h"
#include "nq/ui/window/LowerZone.h"
#include "nq/ui/window/MediaBrowser.h"
#include "nq/ui/mixer/MixConsole.h"
#include "nq/ui/window/ProjectFileFlow.h"
#include "nq/ui/window/ProjectToolbar.h"
#include "nq/ui/editors/SampleEditor.h"
#include "nq/ui/window/TransportBar.h"
#include "nq/ui/window/UiServices.h"
#include "nq/ui/editors/VirtualKeyboard.h"
#include "nq/ui/window/WindowSettings.h"
#include "nq/ui/window/WindowUpdateCheck.h"
#include "nq/ui/window/ZoneSplitter.h"

#include <functional>
#include <map>
#include <memory>

namespace nq::ui
{
class PluginManagerWindow;

/** Where a diagnostic report chosen as `chosen` is written: the file with the extension ".zip";
    when that is an existing file other than `confirmed` (the one the dialog asked about), its
    first free sibling, so that nothing is replaced unasked. */
juce::File diagnosticReportTarget (const juce::File& chosen, const juce::File& confirmed);

/** The import dialog's flags: several files at once where the desktop's own dialog is used, one
    file in the framework's dialog, whose file field then takes a typed path. */
int importChooserFlags (bool platformDialog);

/** The content of the main window: menu bar, tool bar, inspector, arrangement, lower zone and
    transport bar. It owns every view of the window and keeps no project state of its own:
    whether a project is open, and its name, are always asked of the project service.

    The project's life cycle is `ProjectFileFlow`'s. Parts kept in files and classes of their
    own call back into the public operations below; dialogs, pop-ups and questions answer through
    weak references, so an answer that comes after the component is gone is dropped. Message
    thread only. */
class ProjectComponent
    : public juce::Component
    , public juce::DragAndDropContainer
    , private services::ProjectService::Listener
    , private services::MidiLearnService::Listener
    , private services::AutosaveService::Listener
    , private juce::MenuBarModel
{
public:
    explicit ProjectComponent (UiServices);
    ~ProjectComponent() override;

    // Layout and look ------------------------------------------------------------------------
    void paint (juce::Graphics&) override;
    void resized() override;

    // Keys and menus (ProjectComponentDispatch.cpp) ----------------------------------------------
    /** Finds the key's command; with one it performs it and answers true, else false so that
        the key travels on to the parents. */
    bool keyPressed (const juce::KeyPress&) override;
    /** Performs one keyboard command; a value outside the table does nothing. Always answers
        true. */
    bool performCommand (Command);
    /** Performs a menu item or pop-up answer by its id; the menu index is unused. */
    void menuItemSelected (int itemId, int menuIndex) override;

    // Window-wide operations ---------------------------------------------------------------
    /** Enabled states of the tool bar by project and selection, and the project's name. */
    void updateToolbar();
    /** The tool-bar tooltips with the present keys of their commands. */
    void updateShortcutTooltips();
    void selectTool (Tool);
    void performClipAction (ClipAction);
    /** An asynchronous warning box titled "Error"; nothing is logged and nothing waits. */
    void showError (const juce::String& message);
    void toggleOverview();
    void toggleInspector();
    void toggleLowerZone();
    /** Selects a lower-zone tab at once (0 mixer ... 7 instruments, others the sample editor)
        and shows a hidden zone by a posted click of its button. */
    void showLowerZoneTab (int tab);

    // Project life cycle (done by the window's `ProjectFileFlow`) ------------------------------
    /** Closes the open project, asking first about unsaved changes, then runs `then`; a
        cancelled question or a failing save drops `then`. */
    void closeProjectThen (std::function<void()> then) { fileFlow.closeProjectThen (std::move (then)); }
    /** A new project: empty for the empty file, else from that template. */
    void newProject (const juce::File& templateFile) { fileFlow.newProject (templateFile); }
    void openProject() { fileFlow.openProject(); }
    void openProjectFile (const juce::File& projectFile) { fileFlow.openProjectFile (projectFile); }
    void saveProject() { fileFlow.saveProject(); }
    void saveProjectAs() { fileFlow.saveProjectAs(); }
    void saveAsTemplate() { fileFlow.saveAsTemplate(); }
    void restoreBackup() { fileFlow.restoreBackup(); }
    void showNewMenu() { fileFlow.showNewMenu(); }

    // Import and export (ProjectComponentTransfer.cpp) ---------------------------------------------
    /** Starts in the folder of the last import (the music folder at first). */
    void importAudioFile();
    void exportMixdown();
    void exportDiagnostics();

    // Views, for the parts that act on them -------------------------------------------------
    UiServices& getServices() noexcept { return services; }
    ArrangeView& getArrangeView() noexcept { return arrangeView; }
    ProjectToolbar& getToolbar() noexcept { return toolbar; }
    TransportBar& getTransportBar() noexcept { return transportBar; }
    Inspector& getInspector() noexcept { return inspector; }
    MixConsole& getMixConsole() noexcept { return mixConsole; }
    LowerZone& getLowerZone() noexcept { return lowerZone; }
    VirtualKeyboard& getVirtualKeyboard() noexcept { return virtualKeyboard; }
    KeyEditor& getKeyEditor() noexcept { return keyEditor; }
    ListEditor& getListEditor() noexcept { return listEditor; }
    ZoneSplitter& getZoneSplitter() noexcept { return zoneSplitter; }
    juce::Viewport& getInspectorViewport() noexcept { return inspectorViewport; }
    KeyBindings& getKeyBindings() noexcept { return keyBindings; }
    juce::MenuBarComponent& getMenuBar() noexcept { return menuBar; }
    bool isLowerZoneShown() const noexcept { return lowerZone.isVisible(); }
    int getLowerZoneHeight() const noexcept { return lowerZoneHeight; }
    /** Asks for a lower-zone height, as a drag of the splitter does (the layout clamps it). */
    void setLowerZoneHeight (int wanted);
    /** The zone's height as a share of the room between tool bar and transport bar (0 before a layout). */
    double getLowerZoneShare() const noexcept;
    /** Asks for the zone as a share of that room; it keeps the share while the window changes size. */
    void setLowerZoneShare (double share);

    /** The lower zone's default height, also what a double-click on the splitter restores. */
    static constexpr int defaultLowerZoneHeight = 360;
    static constexpr int minLowerZoneHeight = 160;
    /** What the arrangement keeps above a tall lower zone: this share of the room, and at least so many pixels. */
    static constexpr double minArrangeShare = 0.4;
    static constexpr int minArrangeHeight = 120;
    static constexpr int menuBarHeight = 24;
    static constexpr int inspectorWidth = 240;
    static constexpr int inspectorMinHeight = 660;
    static constexpr int splitterHeight = 6;

private:
    juce::File lastImportFolder; // for this session
    /** Whether the main window's command keys are routed from the focused component: one in the
        lower zone or in a plug-in window. */
    bool coversCommandKeys (const juce::Component& focused) const;
    /** Asks whether a MIDI file's own tempo is adopted; `reply` gets true for adopting. */
    void askMidiTempo (const juce::String& fileName, double bpm, std::function<void (bool)> reply);

    // From the services
    void projectChanged() override;
    void midiLearnChanged() override;
    void autosaveFailed (const core::Error&) override;

    // The menu bar's model
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int menuIndex, const juce::String& menuName) override;

    void wireViews();
    void openInstrument (te::AudioTrack* track);
    te::AudioTrack* createImportInstrumentTrack (const juce::String& name);
    void setInspectorShown (bool);
    void setLowerZoneShown (bool);
    void openFolder (const juce::File& folder);
    void showAbout();
    void performFixedItem (int itemId);
    /** The error box for a failure; a cancelled operation shows nothing. */
    void showFailure (const core::Error&);
    void report (const core::Result<void>&);
    void stepMarker (bool forward);
    void addMarkerAtPlayhead();
    void zoomToSelectionOrSay();
    void showContentManager();

    void connectToolbar();
    void showShortcutEditor();
    void performBake (te::AudioTrack*, BakeAction, int insertCount);
    ErrorSink errorSink();
    MidiEditors midiEditors();

    UiServices services;
    int toolbarHeight = 40;
    services::ShortcutService shortcuts;
    services::StepInputService stepInput;
    KeyBindings keyBindings { shortcuts };
    std::map<juce::Component*, juce::String> baseTooltips;
    juce::TooltipWindow tooltipWindow { this };
    ProjectToolbar toolbar;
    juce::MenuBarComponent menuBar;
    ProjectFileFlow fileFlow;
    UpdateChecks updateChecks;

    Inspector inspector;
    juce::Viewport inspectorViewport;
    ArrangeView arrangeView;
    MixConsole mixConsole;
    VirtualKeyboard virtualKeyboard;
    KeyEditor keyEditor;
    MediaBrowser mediaBrowser;
    SampleEditor sampleEditor;
    DrumEditor drumEditor;
    ListEditor listEditor;
    InstrumentBrowser instrumentBrowser;
    LowerZone lowerZone;
    ZoneSplitter zoneSplitter;
    int wantedLowerZoneHeight = defaultLowerZoneHeight; // kept while a small window clamps the zone
    int lowerZoneHeight = defaultLowerZoneHeight; // as laid out
    int lowerZoneDragStartHeight = defaultLowerZoneHeight;
    double lowerZoneShare = 0.0; // 0 until the zone was sized once; then the window's resizes keep it
    int lowerZoneRoom = 0; // the room the zone's height was last fitted into
    void keepLowerZoneShare();
    TransportBar transportBar;
    SampleRateCheck sampleRateCheck;
    std::unique_ptr<PluginManagerWindow> pluginManagerWindow;
    // Last: it listens to the lower zone's controls and the plug-in windows, and goes first.
    CommandKeyRouting commandKeys { [this] (const juce::Component& focused) { return coversCommandKeys (focused); },
                                    [this] (const juce::KeyPress& key) { return keyPressed (key); } };

    JUCE_DECLARE_WEAK_REFERENCEABLE (ProjectComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectComponent)
};
} // namespace nq::ui
