#pragma once

#include "nq/ampsim/ui3d/room/RoomArrival.h"
#include "nq/ampsim/ui3d/room/RoomCameraMoves.h"
#include "nq/ampsim/ui3d/room/RoomEdits.h"
#include "nq/ampsim/ui3d/room/RoomGear.h"
#include "nq/ampsim/ui3d/room/RoomGestures.h"
#include "nq/ampsim/ui3d/room/RoomMessage.h"
#include "nq/ampsim/ui3d/room/RoomQuickViews.h"
#include "nq/ampsim/ui3d/room/RoomScene.h"
#include "nq/ampsim/ui3d/room/RoomTopBar.h"
#include "nq/plugins/graph/GraphTypes.h"
#include "nq/plugins/ui/AssetLibrary.h"
#include "nq/plugins/ui/GearBrowser.h"
#include "nq/plugins/ui/IconTextButton.h"
#include "nq/plugins/ui3d/SceneInteraction.h"
#include "nq/plugins/ui3d/SceneView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace nq::ampsim
{
class RigChain;
}

namespace nq::ampsim::ui3d
{
/**
    The whole rig as an interactive 3D room in the editor's signal-path area: the room scene in a
    scene view, an overlay for labels and messages, a top bar of commands and the gear browser
    strip. Picking and gestures of the view come back here; every routing change goes through the
    chain's routing document as one undo step. Message thread only.
*/
class RoomPanel
    : public juce::Component
    , public juce::DragAndDropContainer
    , public juce::DragAndDropTarget
    , public plugins::ui3d::SceneInteraction
    , public juce::Timer
{
public:
    std::function<void()> onViewStateChanged;
    std::function<void (const juce::String&)> onSelectModule;
    std::function<void()> onShowRecorder;
    std::function<int()> getRecorderState;
    std::function<void (int)> onRecorderKey;
    std::function<void (bool)> onAmpBlown;
    std::function<void (const juce::String&)> onLookInside;

    /** Whether the room is built in the constructor, or arrives after the panel has been painted
        showing a placeholder (a window opening with the room never waits for it). */
    using Arrival = RoomArrival::When;

    RoomPanel (RigChain& chain, juce::AudioProcessorValueTreeState& parameters, const plugins::ui::AssetLibrary& assets,
               Arrival arrival = Arrival::atOnce);
    ~RoomPanel() override;

    // What the editor calls
    void graphChanged();
    void selectionChanged();

    /** False while an arriving room is still being built; the placeholder shows meanwhile. */
    bool hasArrived() const noexcept { return arrival == nullptr || arrival->hasArrived(); }
    /** True once the room is built and the view has drawn it (or has failed): the placeholder
        stays until then, so no empty frame shows between the two. */
    bool isRoomOnScreen() const noexcept;
    /** Called once an arriving room has been built and handed to the view. */
    std::function<void()> onArrived;

    // Selection and views
    void selectItem (int item);
    void focusItem (int item, bool animate);
    void showViewOf (int type, const juce::String& moduleId, bool animate);
    void sceneRebuilt();
    void showMessage (const juce::String& text);
    plugins::ui3d::Ray rayFor (const juce::MouseEvent& event) const;
    bool flyKeyDown() const { return cameraMoves.flyKeyDown(); }
    void fly();
    void updateButtons();
    void updateDock();
    void rebuildQuickViews();
    void showQuickView (int index, bool animate);
    juce::StringArray getQuickViewNames() const { return quickViews.getNames(); }
    /** Starts the still render of a card's preview; the browser gets it when it arrives. */
    void makeThumbnail (const plugins::ui::GearBrowser::Entry& entry) { gear.makeThumbnail (entry); }
    /** What a gear card means, clicked (dropped false) or dropped at a point of the view. */
    void choose (const plugins::ui::GearBrowser::Entry& entry, juce::Point<float> point, bool dropped)
    {
        gear.choose (entry, point, dropped);
    }
    void paintOverlay (juce::Graphics& g);

    // Picking and gestures (RoomGestures)
    Module* currentAmp() const { return gestures.currentAmp(); }
    /** A whole left-button drag from one point of the view to another, through the gesture calls. */
    void simulateDrag (juce::Point<float> from, juce::Point<float> to);
    /** The cable at the row position under the pointer. */
    std::optional<plugins::graph::Edge> rowEdgeAt (const plugins::ui3d::Ray& ray) const
    {
        return gestures.rowEdgeAt (ray);
    }

    // Routing edits, each one undo step (RoomEdits)
    juce::String addNode (const juce::String& type, const plugins::graph::Edge* edge, bool post)
    {
        return edits.addNode (type, edge, post);
    }
    bool removeNode (const juce::String& nodeId) { return edits.removeNode (nodeId); }
    void deleteSelection() { edits.deleteSelection(); }
    bool addSecondAmp (int modelIndex) { return edits.addSecondAmp (modelIndex); }

    // Drinks gag
    void setDrinksAllowed (bool allowed);
    void knockDrinkOver (int item);
    void repairAmps();
    /** What a drink menu choice does (1 drink it, 2 knock it over, 3 no more drinks). */
    void drinkMenuChosen (const juce::String& nodeId, int choice);

    class ParameterDock;

    // What the panel shows, and its parts, for its owner and its tests
    RoomScene& getScene() noexcept { return scene; }
    const RoomScene& getScene() const noexcept { return scene; }
    plugins::ui3d::SceneView& getView() noexcept { return view; }
    plugins::ui::GearBrowser& getBrowser() noexcept { return browser; }
    RoomTopBar& getTopBar() noexcept { return topBar; }
    const RoomQuickViews& getQuickViews() const noexcept { return quickViews; }
    RoomCameraMoves& getCameraMoves() noexcept { return cameraMoves; }
    RoomGestures& getGestures() noexcept { return gestures; }
    const RoomMessage& getMessage() const noexcept { return message; }
    ParameterDock* getDock() const noexcept { return dock.get(); }
    const juce::String& getDockModuleId() const noexcept { return dockModuleId; }

private:
    class Overlay;

    // Overrides reached through the bases: the view picks and gestures through SceneInteraction,
    // the framework through Component, DragAndDropTarget and Timer.
    int controlAt (const plugins::ui3d::Ray& ray) override { return gestures.controlAt (ray); }
    void controlPressed (int id, const juce::MouseEvent& event) override { gestures.controlPressed (id, event); }
    void controlDragged (int id, const juce::MouseEvent& event) override { gestures.controlDragged (id, event); }
    void controlReleased (int id, const juce::MouseEvent& event) override { gestures.controlReleased (id, event); }
    void controlDoubleClicked (int id) override { gestures.controlDoubleClicked (id); }
    void controlWheel (int id, float delta) override { gestures.controlWheel (id, delta); }
    bool controlTakesWheel (int id) override { return gestures.controlTakesWheel (id); }
    juce::String controlName (int id) override { return gestures.controlName (id); }
    juce::String controlValueText (int id) override { return gestures.controlValueText (id); }
    bool isInterestedInDragSource (const SourceDetails& details) override
    {
        return gear.isInterestedInDragSource (details);
    }
    void itemDragMove (const SourceDetails& details) override { gear.itemDragMove (details); }
    void itemDragExit (const SourceDetails& details) override { gear.itemDragExit (details); }
    void itemDropped (const SourceDetails& details) override { gear.itemDropped (details); }
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void timerCallback() override;

    // Operations the gestures and the gear cards use (they are friends)
    void dragMic (int handle, const plugins::ui3d::Ray& ray) { gestures.dragMic (handle, ray); }
    Module* currentCab() const { return gestures.currentCab(); }
    void captureRow (int item) { gestures.captureRow (item); }
    /** Shows where the dragged device would land in its row; true while the pointer is on the row. */
    bool previewRow (int item, const plugins::ui3d::Ray& ray) { return gestures.previewRow (item, ray); }
    bool connect (const plugins::graph::Edge& edge) { return edits.connect (edge); }
    bool connectItems (int itemA, int itemB) { return edits.connectItems (itemA, itemB); }
    void detach (const juce::String& nodeId) { edits.detach (nodeId); }
    void insertOnEdge (const juce::String& nodeId, const plugins::graph::Edge& edge)
    {
        edits.insertOnEdge (nodeId, edge);
    }
    bool moveNodeToEdge (const juce::String& nodeId, const plugins::graph::Edge& edge)
    {
        return edits.moveNodeToEdge (nodeId, edge);
    }
    bool moveNodeNextTo (const juce::String& nodeId, const juce::String& neighbourId, bool before)
    {
        return edits.moveNodeNextTo (nodeId, neighbourId, before);
    }
    std::optional<plugins::graph::Edge> defaultEdgeFor (bool post, float x) const
    {
        return edits.defaultEdgeFor (post, x);
    }
    void setChoiceParameter (const juce::String& parameterId, int index)
    {
        edits.setChoiceParameter (parameterId, index);
    }
    void rebuildBrowser() { gear.rebuildBrowser(); }
    /** The strip's requests wait here and are made one a tick, so asking for a row of cards
        never stalls the window. */
    void makeNextThumbnail() { gear.makeNextThumbnail(); }
    void showDrinkMenu (int item);
    void showSignMenu();
    juce::String signText() const;

    RigChain& chain;
    juce::AudioProcessorValueTreeState& parameters;
    const plugins::ui::AssetLibrary& assets;
    RoomScene scene;
    RoomEdits edits;
    plugins::ui3d::SceneView view;
    std::unique_ptr<Overlay> overlay;
    plugins::ui::GearBrowser browser;
    RoomTopBar topBar;
    RoomQuickViews quickViews;
    RoomCameraMoves cameraMoves;
    RoomMessage message;
    std::unique_ptr<ParameterDock> dock;
    juce::String dockModuleId;

    RoomGestures gestures;
    RoomGear gear;

    int hoveredItem = -1;
    bool namesShown = true;
    float spinnerPhase = 0.0f;
    /** Set while the processor has been told an amp is blown, so a blown amp that left the room
        (undo, removal) still gets the processor cleared. */
    bool reportedBlown = false;

    /** Builds the room and everything shown from it. */
    void buildRoom();
    std::unique_ptr<RoomArrival> arrival;
    bool placeholderPainted = false;
    int framesBeforeRoom = 0;

    void setupButton (juce::TextButton& button, const juce::String& tooltip, std::function<void()> action);
    void syncSelection();
    void clearStaleBlown();
    void reportBlown (bool blown);
    const RoomScene::Item* itemOrNull (int index) const;

    friend class RoomGestures;
    friend class RoomGear;
    JUCE_DECLARE_WEAK_REFERENCEABLE (RoomPanel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoomPanel)
};

/** Paints the panel's labels and messages over the view and lets every click through. */
class RoomPanel::Overlay : public juce::Component
{
public:
    explicit Overlay (RoomPanel& owner) : panel (owner) { setInterceptsMouseClicks (false, false); }
    void paint (juce::Graphics& g) override { panel.paintOverlay (g); }

private:
    RoomPanel& panel;
};
} // namespace nq::ampsim::ui3d
