/*
 * Assembles the main window's content from its views, links them to the services and to one
 * another, and lays them out. The constructor builds the views, wireViews connects their
 * callbacks, and setSize triggers the first real layout. Afterwards the views call in through
 * those callbacks and the services through the listener methods, and failures reported here are
 * shown by showError. The lower zone's height is worked out in resized from the wanted height, the
 * share and the last room, so its setters change these and then call resized.
 */
#include "nq/ui/window/ProjectComponent.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/engine/EngineContext.h"
#include "nq/plugins/ui/Theme.h"
#include "nq/services/midi/MidiLearnService.h"
#include "nq/services/plugins/PluginService.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/ui/window/DesktopLinks.h"
#include "nq/ui/plugins/PluginManagerWindow.h"
#include "nq/ui/window/WindowUpdateCheck.h"

namespace nq::ui
{
namespace
{
// Here and in the helpers below, the services are matched to the Services members by position, so
// the order must follow that type's.
ArrangeView::Services arrangeServices (const UiServices& s)
{
    return { s.trackService,    s.clipService,  s.midiClipService,   s.transportService, s.timelineService,
             s.waveformService, s.mixerService, s.automationService, s.signatureService, s.markerService };
}

SampleEditor::Services sampleEditorServices (const UiServices& s)
{
    return { s.clipService,     s.trackService,     s.waveformService, s.audioEditService,
             s.timelineService, s.transportService, s.previewService };
}

TransportBar::Services transportServices (const UiServices& s)
{
    return { s.transportService, s.timelineService, s.automationService, s.markerService, s.projectSettingsService };
}

KeyEditor::Services keyEditorServices (const UiServices& s, services::StepInputService& stepInput)
{
    // The step input belongs to the window, not to UiServices; it is declared before keyEditor and
    // so outlives it.
    return { s.midiClipService, s.midiControllerService, s.notePreviewService, s.transportService,
             s.timelineService, s.signatureService,      &stepInput,           &s.expressionMapService };
}

DrumEditor::Services drumEditorServices (const UiServices& s)
{
    return { s.midiClipService, s.notePreviewService, s.transportService, s.timelineService,
             s.drumMapService,  s.trackService,       s.samplerService };
}
} // namespace

// Members are built in the order the header declares them, whatever the order written here. That
// is why toolbar stands before fileFlow there, and the tab views before lowerZone: each is handed
// to the later member and must exist before it and end after it.
ProjectComponent::ProjectComponent (UiServices s)
    : services (s), shortcuts (s.engineContext.getPropertyStorage()), stepInput (s.projectService, s.midiClipService),
      fileFlow (s.projectService, s.templateService, toolbar, *this,
                { [this] (const core::Error& error) { showFailure (error); },
                  [this] (int itemId) { menuItemSelected (itemId, 0); } }),
      inspector (s.trackService, s.mixerService, s.pluginService, s.sendService, s.rackService, s.externalMidiService),
      arrangeView (arrangeServices (s)),
      mixConsole (s.projectService, s.trackService, s.mixerService, s.pluginService, s.sendService),
      virtualKeyboard (s.midiService), keyEditor (keyEditorServices (s, stepInput)),
      mediaBrowser (s.previewService, s.waveformService), sampleEditor (sampleEditorServices (s)),
      drumEditor (drumEditorServices (s)), listEditor (s.midiClipService, s.timelineService),
      instrumentBrowser (s.libraryService), lowerZone (mixConsole, virtualKeyboard, keyEditor, mediaBrowser,
                                                       sampleEditor, drumEditor, listEditor, instrumentBrowser),
      transportBar (transportServices (s))
{
    connectToolbar();
    toolbar.midiLearnLabel.setVisible (false);
    services.midiLearnService.addListener (*this);
    services.autosaveService.addListener (*this);
    wireViews();

    menuBar.setModel (this);
    addAndMakeVisible (menuBar);
    zoneSplitter.onDragStart = [this] { lowerZoneDragStartHeight = lowerZoneHeight; };
    // The distance is taken off the height, as the zone lies below the splitter: -40 from a start
    // of 360 asks for 400.
    zoneSplitter.onDrag = [this] (int distance) { setLowerZoneHeight (lowerZoneDragStartHeight - distance); };
    zoneSplitter.onDoubleClick = [this] { setLowerZoneHeight (defaultLowerZoneHeight); };
    addAndMakeVisible (zoneSplitter);

    toolbar.addTo (*this);
    addAndMakeVisible (inspectorViewport);
    addAndMakeVisible (arrangeView);
    addAndMakeVisible (lowerZone);
    addAndMakeVisible (transportBar);
    // False leaves ownership here: the inspector is a member and the viewport must not delete it.
    inspectorViewport.setViewedComponent (&inspector, false);
    inspectorViewport.setScrollBarsShown (true, false);

    setWantsKeyboardFocus (true);
    services.projectService.addListener (this);
    // The present state is fetched by hand, since listeners hear of later changes.
    // midiLearnChanged also calls resized, which returns at once until setSize gives the component
    // bounds.
    updateToolbar();
    midiLearnChanged();
    keyBindings.onChange = [this] { updateShortcutTooltips(); };
    updateShortcutTooltips();
    updateChecks.startAtStart (services.updateService, *this, errorSink());
    setSize (1280, 720);
}

ProjectComponent::~ProjectComponent()
{
    // The model, a base of this object, is taken from the menu bar and the listeners from the
    // services while the object is still whole; the services would otherwise go on calling it
    // after its end. The plug-in manager window goes while the views still exist.
    menuBar.setModel (nullptr);
    services.midiLearnService.removeListener (*this);
    services.autosaveService.removeListener (*this);
    services.projectService.removeListener (this);
    pluginManagerWindow.reset();
}

void ProjectComponent::setLowerZoneHeight (int wanted)
{
    // The share is set to 0 so that resized takes the wanted pixels as they are. In a room of 600,
    // asking for 500 is clamped to 600 - 6 - 240 = 354; that becomes the wanted height and 354 /
    // 600 = 0.59 the new share.
    wantedLowerZoneHeight = wanted;
    lowerZoneShare = 0.0;
    resized();
    wantedLowerZoneHeight = lowerZoneHeight; // a drag goes on from where the zone is
    keepLowerZoneShare();
}

double ProjectComponent::getLowerZoneShare() const noexcept
{
    return lowerZoneRoom > 0 ? (double)lowerZoneHeight / (double)lowerZoneRoom : 0.0;
}

void ProjectComponent::setLowerZoneShare (double share)
{
    // NaN, infinities and shares outside 0 to 1, the ends included, leave the present height
    // alone.
    if (!std::isfinite (share) || share <= 0.0 || share >= 1.0)
        return;
    lowerZoneShare = share;
    lowerZoneRoom = -1; // fitted anew at the next layout
    resized();
}

void ProjectComponent::keepLowerZoneShare()
{
    // Without a fitted layout the room is 0 or -1: the share then stays as it is and nothing is
    // divided by it.
    if (lowerZoneRoom > 0)
        lowerZoneShare = (double)lowerZoneHeight / (double)lowerZoneRoom;
}

void ProjectComponent::wireViews()
{
    // The callbacks may capture this, since the views holding them are members and end with it.
    auto error = [this] (const juce::String& message) { showError (message); };

    arrangeView.onTrackSelected = [this] (te::AudioTrack* track) { inspector.setTrack (track); };
    arrangeView.onOpenMidiClip = [this] (const juce::String& clipId)
    {
        auto editors = midiEditors();
        openMidiClip (services, editors, clipId);
    };
    arrangeView.onOpenAudioClip = [this] (te::AudioTrack& track, const juce::String& clipId)
    {
        sampleEditor.setClip (services.trackService.getTrackId (track), clipId);
        showLowerZoneTab (LowerZone::sampleEditorTab);
    };
    arrangeView.onBake = [this] (te::AudioTrack& track, BakeAction action) { performBake (&track, action, -1); };
    arrangeView.onOpenInstrument = [this] (te::AudioTrack& track) { openInstrument (&track); };
    arrangeView.onClipSelectionChanged = [this]
    {
        updateToolbar();
        followSelectedMidiClip (services, listEditor, arrangeView.getSelectedClipIds());
    };
    arrangeView.onError = error;
    arrangeView.onNotice = [] (const juce::String& message)
    { juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, TRANS ("Import"), message); };
    arrangeView.onAskMidiTempo = [this] (const juce::String& fileName, double bpm, std::function<void (bool)> reply)
    { askMidiTempo (fileName, bpm, std::move (reply)); };
    arrangeView.onCreateInstrumentTrack = [this] (const juce::String& name)
    { return createImportInstrumentTrack (name); };

    inspector.onOpenInsert = [this] (const juce::String& insertId) { mixConsole.openInsertEditor (insertId); };
    inspector.onOpenInstrument = [this] (const juce::String& insertId) { mixConsole.openInsertEditor (insertId); };
    inspector.onBake = [this] (te::AudioTrack* track, BakeAction action, int slotCount)
    { performBake (track, action, slotCount); };
    inspector.onError = error;
    sampleEditor.onError = error;
    transportBar.onError = error;
    instrumentBrowser.onOpenContentManager = [this] { showContentManager(); };
    mixConsole.onError = error;
    // Asked when needed instead of stored: during construction the component has no parent yet and
    // would be its own top level.
    mixConsole.pluginWindowOwner = [this] { return getTopLevelComponent(); };
    mixConsole.onPluginWindowKey = [this] (const juce::KeyPress& key) { return keyPressed (key); };
    mixConsole.onTrackSelected = [this] (te::AudioTrack& track) { arrangeView.selectTrack (&track); };
    keyEditor.onError = error;
    drumEditor.onError = error;
    listEditor.onError = error;
    instrumentBrowser.onError = error;
    mediaBrowser.onInsertFiles = [this] (const juce::StringArray& paths) { arrangeView.importFilesAtPlayhead (paths); };
}

//==============================================================================
void ProjectComponent::paint (juce::Graphics& g)
{
    namespace theme = plugins::ui::theme;
    g.fillAll (theme::backgroundBase);
    g.setColour (theme::backgroundPanel);
    g.fillRect (0, 0, getWidth(), juce::jmin (getHeight(), toolbarHeight + menuBarHeight));
}

void ProjectComponent::resized()
{
    // Laid out before the window gives us a size, the clamp would store the least zone height
    // and the window would open with it instead of the default.
    if (getLocalBounds().isEmpty())
        return;
    auto area = getLocalBounds();
    menuBar.setBounds (area.removeFromTop (juce::jmin (menuBarHeight, area.getHeight())));

    // The toolbar is offered a strip 160 high and answers with the height it used; just that much
    // leaves the area.
    const int usedByToolbar = toolbar.layoutToolbar (area.withHeight (160));
    area.removeFromTop (juce::jmin (usedByToolbar, area.getHeight()));
    // paint fills a band of this height, so a change needs a repaint.
    if (usedByToolbar != toolbarHeight)
    {
        toolbarHeight = usedByToolbar;
        repaint();
    }

    transportBar.setBounds (
        area.removeFromBottom (juce::jmin (transportBar.getRequiredHeight (getWidth()), area.getHeight())));

    zoneSplitter.setVisible (lowerZone.isVisible());
    if (lowerZone.isVisible())
    {
        // the same share of a larger or smaller window, so a laptop keeps room for the arrangement
        const int room = area.getHeight();
        // The share is applied when the room has changed, not at each layout, so a height just
        // asked for survives layouts in the same room. A share of 0.59 carried into a room of 300
        // wants 177.
        if (lowerZoneShare > 0.0 && room > 0 && room != lowerZoneRoom)
            wantedLowerZoneHeight = juce::roundToInt (lowerZoneShare * room);
        if (room > 0)
            lowerZoneRoom = room;
        // The arrangement keeps 40 % of the room and at least 120 pixels: in a room of 300 the
        // zone may have 300 - 6 - 120 = 174, so the 177 above becomes 174. In a room of 200 the
        // upper limit would be 74; it is raised to 160, as jlimit needs an upper limit not below
        // the lower one. Only the laid-out height is clamped, so the wanted one comes back in a
        // larger room.
        const int arrangeKeeps = juce::jmax (minArrangeHeight, juce::roundToInt (room * minArrangeShare));
        const int largest = juce::jmax (minLowerZoneHeight, room - splitterHeight - arrangeKeeps);
        lowerZoneHeight = juce::jlimit (minLowerZoneHeight, largest, wantedLowerZoneHeight);
        lowerZone.setBounds (area.removeFromBottom (juce::jmin (lowerZoneHeight, area.getHeight())));
        zoneSplitter.setBounds (area.removeFromBottom (juce::jmin (splitterHeight, area.getHeight())));
    }

    if (inspectorViewport.isVisible())
    {
        inspectorViewport.setBounds (area.removeFromLeft (juce::jmin (inspectorWidth, area.getWidth())));
        const int viewportHeight = inspectorViewport.getHeight();
        // Below 660 pixels the inspector keeps its height and the viewport scrolls, so its width
        // gives up the scroll bar's thickness; otherwise the bar would hide its right edge.
        const int width = viewportHeight < inspectorMinHeight
                              ? inspectorWidth - inspectorViewport.getScrollBarThickness()
                              : inspectorWidth;
        inspector.setSize (width, juce::jmax (viewportHeight, inspectorMinHeight));
    }

    arrangeView.setBounds (area);
}

//==============================================================================
void ProjectComponent::selectTool (Tool tool) { arrangeView.setTool (tool); }

void ProjectComponent::performClipAction (ClipAction action)
{
    arrangeView.performClipAction (action);
    // The action may have changed the selection, on which the enabled states of the buttons
    // depend.
    updateToolbar();
}

void ProjectComponent::showError (const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, TRANS ("Error"), message);
}

void ProjectComponent::toggleOverview()
{
    arrangeView.setOverviewShown (!arrangeView.isOverviewShown());
    toolbar.overviewButton.setToggleState (arrangeView.isOverviewShown(), juce::dontSendNotification);
}

// The click is posted as a message, so the panel changes after this returns; key and mouse share
// the button's path.
void ProjectComponent::toggleInspector() { toolbar.inspectorButton.triggerClick(); }

void ProjectComponent::toggleLowerZone() { toolbar.lowerZoneButton.triggerClick(); }

void ProjectComponent::setInspectorShown (bool shown)
{
    inspectorViewport.setVisible (shown);
    resized();
}

void ProjectComponent::setLowerZoneShown (bool shown)
{
    lowerZone.setVisible (shown);
    resized();
}

void ProjectComponent::showLowerZoneTab (int tab)
{
    if (!lowerZone.isVisible())
        toolbar.lowerZoneButton.triggerClick();
    switch (tab)
    {
        case LowerZone::mixerTab: lowerZone.showMixer(); break;
        case LowerZone::keyboardTab: lowerZone.showKeyboard(); break;
        case LowerZone::keyEditorTab: lowerZone.showKeyEditor(); break;
        case LowerZone::mediaTab: lowerZone.showMedia(); break;
        case LowerZone::drumEditorTab: lowerZone.showDrumEditor(); break;
        case LowerZone::listEditorTab: lowerZone.showListEditor(); break;
        case LowerZone::instrumentsTab: lowerZone.showInstrumentBrowser(); break;
        default: lowerZone.showSampleEditor(); break;
    }
}

void ProjectComponent::openInstrument (te::AudioTrack* track)
{
    if (track == nullptr)
        return;
    if (const auto instrument = services.pluginService.getInstrument (*track))
        mixConsole.openInsertEditor (instrument->id);
    else
        showError (TRANS ("This track has no instrument."));
}

te::AudioTrack* ProjectComponent::createImportInstrumentTrack (const juce::String& name)
{
    // Instruments are searched by name because creation needs the identifier, which comes from the
    // entry.
    for (const auto& entry : services.pluginService.getAvailableInstruments())
    {
        if (entry.name != "NQ Synth")
            continue;
        // A failed creation is passed over: another entry of that name may work.
        if (auto created = services.trackService.createInstrumentTrack (name, entry.identifier))
            return *created;
    }
    // Reached when no entry has the name and also when each creation failed; the null tells the
    // arrangement's import that it has no track.
    showError (TRANS ("No instrument track: NQ Synth not found (plugin manager)."));
    return nullptr;
}

void ProjectComponent::openFolder (const juce::File& folder) { openFolderOnDesktop (folder); }

//==============================================================================
void ProjectComponent::showFailure (const core::Error& error)
{
    // The message holds UTF-8 bytes; JUCE's plain char constructor expects ASCII, so accented
    // letters need fromUTF8.
    if (error.code != core::ErrorCode::cancelled)
        showError (juce::String::fromUTF8 (error.message.c_str()));
}

void ProjectComponent::report (const core::Result<void>& result)
{
    if (!result)
        showFailure (result.error());
}

void ProjectComponent::projectChanged()
{
    updateToolbar();
    sampleRateCheck.check (services, *this, errorSink());
}

void ProjectComponent::autosaveFailed (const core::Error& error)
{
    showError (
        plugins::i18n::format (TRANS ("Automatic backups are failing: your unsaved changes are not protected. Save the "
                                      "project, or save it as a copy in another place, to keep them.\n\n{reason}"),
                               { { "reason", juce::String::fromUTF8 (error.message.c_str()) } }));
}

void ProjectComponent::midiLearnChanged()
{
    auto& learn = services.midiLearnService;
    // The button mirrors the service without a notification, which would count as a click on it.
    toolbar.midiLearnButton.setToggleState (learn.isLearnActive(), juce::dontSendNotification);
    toolbar.midiLearnLabel.setText (learn.getLearnHint(), juce::dontSendNotification);
    toolbar.midiLearnLabel.setVisible (learn.isLearnActive());
    // Showing or hiding the hint can change the room the toolbar needs, so everything is laid out
    // again.
    resized();
}
} // namespace nq::ui
