#pragma once

#include "nq/products/HostRoom.h"
#include "nq/products/StateNoticeBanner.h"
#include "nq/ampsim/artwork/RigAssets.h"
#include "nq/ampsim/editor/ChainRowModel.h"
#include "nq/ampsim/editor/DeviceBar.h"
#include "nq/ampsim/editor/RecorderPanel.h"
#include "nq/ampsim/editor/RigHeader.h"
#include "nq/ampsim/editor/RoutingView.h"
#include "nq/ampsim/editor/TunerView.h"
#include "nq/ampsim/editor/ZoomTransition.h"

#include "nq/plugins/ui/Meter.h"
#include "nq/plugins/ui/PanelView.h"
#include "nq/plugins/ui/PluginLookAndFeel.h"
#include "nq/products/ProductLogo.h"
#include "nq/products/ProductStartCard.h"
#include "nq/plugins/ui/ChainView.h"
#include "nq/plugins/ui/DeviceFaceView.h"
#include "nq/plugins/ui/IconTextButton.h"
#include "nq/plugins/ui/PresetBar.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace nq::ampsim
{
class AmpSimProcessor;
class BuilderDomain;
class CircuitBuilderView;
class CircuitView;
class Module;

namespace ui3d
{
class DevicePanel;
class RoomPanel;
class StudioPanel;
} // namespace ui3d

/**
    Brasko's window. One column: a header (logo, quality, presets, tuner, input meter), the recorder
    strip, the signal-path area at the rig level (the 3D room, the row or the graph) and a scrolling
    detail area for the selected device: its face and parameter panel at the rig level, the device
    bar over the opened device (front panel or circuit) at the other two levels. The editor learns of
    rig changes only through the chain's callbacks, model-parameter listeners and its views'
    callbacks; it runs no timer. Message thread, except parameterChanged.
*/
class AmpSimEditor
    : public juce::AudioProcessorEditor
    , public juce::AudioProcessorValueTreeState::Listener
    , public juce::AsyncUpdater
{
public:
    enum Level
    {
        rigLevel = 0,
        deviceLevel = 1,
        circuitLevel = 2
    };

    explicit AmpSimEditor (AmpSimProcessor& processor);
    ~AmpSimEditor() override;

    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void parameterChanged (const juce::String& parameterId, float newValue) override;
    void handleAsyncUpdate() override;

    // Window
    void updateSize();
    int contentHeight (int width) const;
    int faceHeight (int width) const;
    int signalPathHeight() const;
    int studioHeight() const;
    int maximumHeight() const;
    void keepWindowOnScreen();
    void layoutStudio (juce::Rectangle<int>& area);
    bool shows3d() const;
    bool showsStudio() const;

    // Signal-path presentation
    int getView() const noexcept { return view; }
    bool isRoomShown() const noexcept { return roomShown; }
    bool inRoom() const noexcept;
    bool isRoutingShown() const noexcept { return routingShown; }
    void setRoomShown (bool show);
    void setRoutingShown (bool show);
    void updateSignalPathView();

    // Navigation and detail
    void openDevice (const juce::String& moduleId, bool circuit);
    void showRig();
    void changeLevel (bool zoomIn, std::function<juce::Rectangle<int>()> focus, std::function<void()> apply);
    void navigate (int trailIndex);
    void updateTrail();
    bool opensCircuitDirectly() const;
    static bool isDevice (const Module& module);
    juce::Rectangle<int> moduleBoundsInSignalPath (const juce::String& moduleId) const;
    juce::Rectangle<int> deviceBoundsInEditor() const;
    void setTransitionsWithoutWindow (bool animate) noexcept { transitionsWithoutWindow = animate; }
    void rebuildDetail();
    void applyView();
    void openBuilder (std::unique_ptr<BuilderDomain> domain);
    void openAmpBuilder();
    void openPedalBuilder();
    void closeBuilder();
    void createRoom();
    /** The tape recorder's state for the room's desk: state + 16 (record track + 1) + 256 looping. */
    static int packRecorderState (const TapeRecorder& recorder);

    void drawModuleIcon (const juce::String& moduleId, juce::Graphics& g, juce::Rectangle<float> area) const;

    // Members
    ui3d::RoomPanel* getRoomPanel() const noexcept { return roomPanel.get(); }
    RoutingView& getRoutingView() noexcept { return routingView; }
    plugins::ui::ChainView& getChainView() noexcept { return chainView; }
    plugins::ui::PanelView* getDetailView() const noexcept { return detailView.get(); }
    plugins::ui::DeviceFaceView* getFaceView() const noexcept { return faceView.get(); }
    ui3d::DevicePanel* getDevicePanel() const noexcept { return devicePanel.get(); }
    ui3d::StudioPanel* getStudioPanel() const noexcept { return studioPanel.get(); }
    juce::TextButton& get3dButton() noexcept { return button3d; }
    CircuitView* getCircuitView() const noexcept { return circuitView.get(); }
    CircuitBuilderView* getBuilder() const noexcept { return builder.get(); }
    DeviceBar& getDeviceBar() noexcept { return deviceBar; }
    plugins::ui::IconTextButton& getOpenDeviceButton() noexcept { return openDeviceButton; }
    ZoomTransition& getZoomTransition() noexcept { return zoomTransition; }
    RecorderPanel& getRecorder() noexcept { return recorder; }
    plugins::ui::IconTextButton& getRoomButton() noexcept { return roomButton; }
    plugins::ui::IconTextButton& getRowButton() noexcept { return rowButton; }
    plugins::ui::IconTextButton& getNodesButton() noexcept { return nodesButton; }
    juce::ComboBox& getQualityBox() noexcept { return header.getQualityBox(); }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::Component& getContent() noexcept { return content; }

private:
    /** Height of the top bar with brand, quality and presets. */
    static constexpr int headerHeight = RigHeader::height;
    /** True when the editor runs in a program of its own, not in a host. */
    static bool insideStandaloneApp();

    Module* selectedModule() const;
    void wireCircuitView();
    void destroyCircuitView();
    void destroyDetail();
    void checkDevicePanel();
    void checkStudioPanel();
    void checkRoom();
    void stepBackFromCircuit();
    void setUpPresentationButton (plugins::ui::IconTextButton& button, const juce::String& tooltip);
    void forEachModelListener (const std::function<void (const juce::String& parameterId)>& visit) const;

    AmpSimProcessor& processor;
    juce::SharedResourcePointer<RigAssetStore> assets; // one store while any editor is open
    plugins::ui::PluginLookAndFeel lookAndFeel;
    RigHeader header;
    RecorderPanel recorder;
    juce::Viewport viewport;
    juce::Component content;
    ChainRowModel chainRow; // before the row and the graph, which draw through its painter
    plugins::ui::ChainView chainView;
    RoutingView routingView;
    plugins::ui::IconTextButton roomButton, rowButton, nodesButton;
    bool routingShown = false;
    bool roomShown = false;
    std::unique_ptr<ui3d::RoomPanel> roomPanel;
    int view = rigLevel;
    DeviceBar deviceBar;
    plugins::ui::IconTextButton openDeviceButton;
    std::unique_ptr<CircuitView> circuitView;
    ZoomTransition zoomTransition;
    bool transitionsWithoutWindow = false;
    std::unique_ptr<plugins::ui::DeviceFaceView> faceView;
    std::unique_ptr<ui3d::DevicePanel> devicePanel;
    std::unique_ptr<ui3d::StudioPanel> studioPanel;
    juce::TextButton button3d;
    std::unique_ptr<CircuitBuilderView> builder;
    std::unique_ptr<plugins::ui::PanelView> detailView;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    products::ProductStartCard startCard;
    products::StateNoticeBanner stateNotice; // over everything: what the host's state did not bring
    products::HostRoom hostRoom { *this, [this] { updateSize(); } }; // the scroll bar's room follows the height

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmpSimEditor)
};
} // namespace nq::ampsim
