#pragma once

#include "nq/ampsim/ui3d/room/RoomArrival.h"
#include "nq/ampsim/ui3d/room/RoomEdits.h"
#include "nq/ampsim/ui3d/room/RoomGear.h"
#include "nq/ampsim/ui3d/room/RoomGestures.h"
#include "nq/ampsim/ui3d/room/RoomScene.h"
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
class RoomPanel : public juce::Component
    , public juce::DragAndDropContainer
    , public juce::DragAndDropTarget
    , public plugins::ui3d::SceneInteraction
    , public juce::Timer
{
public:
    using Edge = plugins::graph::Edge;

    std::function<void()> onViewStateChanged;
    std::function<void (const juce::String&)> onSelectModule;
    std::function<void()> onShowRecorder;
    std::function<int()> getRecorderState;
    std::function<void (int)> onRecorderKey;
    std::function<void (bool)> onAmpBlown;
    std::function<void (const juce::String&)> onLookInside;

    /** Whether a key is held; the keyboard's state unless replaced. */
    std::function<bool (int keyCode)> isKeyDown = [] (int keyCode)
    { return juce::KeyPress::isKeyCurrentlyDown (keyCode); };

    /** Whether the room is built in the constructor, or arrives after the panel has been painted
        showing a placeholder (a window opening with the room never waits for it). */
    enum class Arrival
    {
        atOnce,
        afterShowing
    };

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

    bool isReady() const noexcept { return view.isReady(); }
    bool hasFailed() const noexcept { return view.hasFailed(); }

    // Selection and views
    void selectItem (int item);
    void focusItem (int item, bool animate);
    void showViewOf (int type, const juce::String& moduleId, bool animate);
    void sceneRebuilt();
    void showMessage (const juce::String& text);
    plugins::ui3d::Ray rayFor (const juce::MouseEvent& event) const;
    bool flyKeyDown() const;
    void fly();
    void updateButtons();
    void updateDock();
    void rebuildQuickViews();
    void showQuickView (int index, bool animate);
    juce::StringArray getQuickViewNames() const;
    void rebuildBrowser() { gear.rebuildBrowser(); }
    /** Starts the still render of a card's preview; the browser gets it when it arrives. */
    void makeThumbnail (const plugins::ui::GearBrowser::Entry& entry) { gear.makeThumbnail (entry); }
    /** The strip's requests wait here and are made one a tick, so asking for a row of cards
        never stalls the window. */
    void makeNextThumbnail() { gear.makeNextThumbnail(); }
    /** What a gear card means, clicked (dropped false) or dropped at a point of the view. */
    void choose (const plugins::ui::GearBrowser::Entry& entry, juce::Point<float> point, bool dropped) { gear.choose (entry, point, dropped); }
    void paintOverlay (juce::Graphics& g);

    // Control ids of the room's pickable things
    static constexpr int itemBase = RoomGestures::itemBase;
    static constexpr int jackBase = RoomGestures::jackBase;
    static constexpr int cableBase = RoomGestures::cableBase;
    static constexpr int micBase = RoomGestures::micBase;
    static constexpr int drinkBase = RoomGestures::drinkBase;
    static constexpr int signId = RoomGestures::signId;
    static constexpr int deskId = RoomGestures::deskId;

    // Picking and gestures (RoomGestures)
    int controlAt (const plugins::ui3d::Ray& ray) override { return gestures.controlAt (ray); }
    void controlPressed (int id, const juce::MouseEvent& event) override { gestures.controlPressed (id, event); }
    void controlDragged (int id, const juce::MouseEvent& event) override { gestures.controlDragged (id, event); }
    void controlReleased (int id, const juce::MouseEvent& event) override { gestures.controlReleased (id, event); }
    void controlDoubleClicked (int id) override { gestures.controlDoubleClicked (id); }
    void controlWheel (int id, float delta) override { gestures.controlWheel (id, delta); }
    bool controlTakesWheel (int id) override { return gestures.controlTakesWheel (id); }
    juce::String controlName (int id) override { return gestures.controlName (id); }
    juce::String controlValueText (int id) override { return gestures.controlValueText (id); }
    void dragMic (int handle, const plugins::ui3d::Ray& ray) { gestures.dragMic (handle, ray); }
    Module* currentAmp() const { return gestures.currentAmp(); }
    Module* currentCab() const { return gestures.currentCab(); }
    /** A whole left-button drag from one point of the view to another, through the gesture calls. */
    void simulateDrag (juce::Point<float> from, juce::Point<float> to);

    // Pedal rows
    void captureRow (int item) { gestures.captureRow (item); }
    /** Shows where the dragged device would land in its row; true while the pointer is on the row. */
    bool previewRow (int item, const plugins::ui3d::Ray& ray) { return gestures.previewRow (item, ray); }
    /** The cable at the row position under the pointer. */
    std::optional<Edge> rowEdgeAt (const plugins::ui3d::Ray& ray) const { return gestures.rowEdgeAt (ray); }

    // Routing edits, each one undo step (RoomEdits)
    bool connect (const Edge& edge) { return edits.connect (edge); }
    bool connectItems (int itemA, int itemB) { return edits.connectItems (itemA, itemB); }
    void detach (const juce::String& nodeId) { edits.detach (nodeId); }
    void insertOnEdge (const juce::String& nodeId, const Edge& edge) { edits.insertOnEdge (nodeId, edge); }
    bool moveNodeToEdge (const juce::String& nodeId, const Edge& edge) { return edits.moveNodeToEdge (nodeId, edge); }
    bool moveNodeNextTo (const juce::String& nodeId, const juce::String& neighbourId, bool before) { return edits.moveNodeNextTo (nodeId, neighbourId, before); }
    juce::String addNode (const juce::String& type, const Edge* edge, bool post) { return edits.addNode (type, edge, post); }
    bool removeNode (const juce::String& nodeId) { return edits.removeNode (nodeId); }
    void deleteSelection() { edits.deleteSelection(); }
    bool addSecondAmp (int modelIndex) { return edits.addSecondAmp (modelIndex); }
    std::optional<Edge> defaultEdgeFor (bool post, float x) const { return edits.defaultEdgeFor (post, x); }
    void setChoiceParameter (const juce::String& parameterId, int index) { edits.setChoiceParameter (parameterId, index); }

    // Drinks gag
    void showDrinkMenu (int item);
    void showSignMenu();
    juce::String signText() const;
    void setDrinksAllowed (bool allowed);
    void knockDrinkOver (int item);
    void repairAmps();
    /** What a drink menu choice does (1 drink it, 2 knock it over, 3 no more drinks). */
    void drinkMenuChosen (const juce::String& nodeId, int choice);

    // Gear cards dragged into the room
    bool isInterestedInDragSource (const SourceDetails& details) override { return gear.isInterestedInDragSource (details); }
    void itemDragMove (const SourceDetails& details) override { gear.itemDragMove (details); }
    void itemDragExit (const SourceDetails& details) override { gear.itemDragExit (details); }
    void itemDropped (const SourceDetails& details) override { gear.itemDropped (details); }

    // Component
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void timerCallback() override;

    /** Paints the panel's labels and messages over the view and lets every click through. */
    class Overlay : public juce::Component
    {
    public:
        explicit Overlay (RoomPanel& owner) : panel (owner) { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics& g) override { panel.paintOverlay (g); }

    private:
        RoomPanel& panel;
    };

    /** A named camera position of the quick-view row. */
    struct QuickView
    {
        juce::String name;
        juce::String moduleId; // empty for the whole rig, the pedalboard and the rack
        int type = 0; // a view type of showViewOf
    };
    class ParameterDock;

    // What the panel shows, for its owner and its tests
    RoomScene& getScene() noexcept { return scene; }
    const RoomScene& getScene() const noexcept { return scene; }
    plugins::ui3d::SceneView& getView() noexcept { return view; }
    plugins::ui::GearBrowser& getBrowser() noexcept { return browser; }
    ParameterDock* getDock() const noexcept { return dock.get(); }
    const juce::String& getDockModuleId() const noexcept { return dockModuleId; }
    const std::vector<QuickView>& getQuickViews() const noexcept { return quickViews; }
    const std::vector<std::unique_ptr<plugins::ui::IconTextButton>>& getQuickButtons() const noexcept { return quickButtons; }
    const juce::String& getMessage() const noexcept { return message; }
    /** 30 while a message is up, else 0. */
    int getMessageActive() const noexcept { return messageActive; }
    bool isFlying() const noexcept { return flying; }
    /** The microphone the last microphone card or gesture worked on (0, 1 close, 2 the room pair). */
    int getActiveMic() const noexcept { return activeMic; }
    void setActiveMic (int mic) noexcept { activeMic = mic; }
    plugins::ui::IconTextButton& getRepairButton() noexcept { return repairButton; }
    plugins::ui::IconTextButton& getRemoveButton() noexcept { return removeButton; }
    plugins::ui::IconTextButton& getSecondAmpButton() noexcept { return secondAmpButton; }
    plugins::ui::IconTextButton& getLookInsideButton() noexcept { return lookInsideButton; }

private:
    plugins::ui::IconTextButton repairButton;
    RigChain& chain;
    juce::AudioProcessorValueTreeState& parameters;
    const plugins::ui::AssetLibrary& assets;
    RoomScene scene;
    RoomEdits edits;
    plugins::ui3d::SceneView view;
    std::unique_ptr<Overlay> overlay;
    plugins::ui::GearBrowser browser;

    std::vector<QuickView> quickViews;
    std::vector<std::unique_ptr<plugins::ui::IconTextButton>> quickButtons;
    std::unique_ptr<ParameterDock> dock;
    juce::String dockModuleId;

    RoomGestures gestures;
    RoomGear gear;
    int activeMic = 0; // the microphone gestures and cards work on
    plugins::ui::IconTextButton topButton, undoButton, redoButton, removeButton, secondAmpButton, lookInsideButton, namesButton;

    int viewType = 0;
    juce::String viewModuleId;
    bool flying = false;
    bool shaking = false;
    float shakeTime = 0.0f;
    plugins::ui3d::OrbitCamera savedCamera;
    int hoveredItem = -1;
    bool namesShown = true;
    juce::String message;
    int messageActive = 0;
    int messageMillisLeft = 0;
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
    static bool isRowKind (RoomScene::Kind kind);

    friend class RoomGestures;
    friend class RoomGear;
    JUCE_DECLARE_WEAK_REFERENCEABLE (RoomPanel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoomPanel)
};
} // namespace nq::ampsim::ui3d
