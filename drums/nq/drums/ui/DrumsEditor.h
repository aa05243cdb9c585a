#pragma once

#include "nq/products/HostRoom.h"
#include "nq/products/StateNoticeBanner.h"
#include "nq/drums/kit/KitPieces.h"
#include "nq/drums/ui/ChannelStrip.h"
#include "nq/drums/ui/EqCurve.h"
#include "nq/drums/ui/KitView.h"
#include "nq/drums/ui/MixerView.h"
#include "nq/drums/ui/RoomView.h"
#include "nq/drums/ui/ViewSettings.h"
#include "nq/drums/ui3d/Kit3DView.h"

#include "nq/products/ProductLogo.h"
#include "nq/products/ProductStartCard.h"
#include "nq/plugins/ui/IconTextButton.h"
#include "nq/plugins/ui/MidiPlayerPanel.h"
#include "nq/plugins/ui/PresetBar.h"

#include "nq/plugins/ui/PanelView.h"
#include "nq/plugins/ui/PluginLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

namespace nq::drums
{
class DrumsProcessor;

/** Kettavo's window: a top bar with logo, page tabs and presets, the MIDI player, and the Kit,
    Mixer and Room pages. Owns every view, polls the channel meters at 30 Hz and routes selections
    between the views; reaches the processor only through its parameters and its own calls. */
class DrumsEditor
    : public juce::AudioProcessorEditor
    , public juce::FileDragAndDropTarget
    , private juce::Timer
{
public:
    enum class Page
    {
        kitPage = 0,
        mixerPage = 1,
        roomPage = 2
    };

    /** The height of the 3D view's gear browser below the kit picture. */
    static constexpr int kitBrowserHeight = 112;

    explicit DrumsEditor (DrumsProcessor& processor);
    ~DrumsEditor() override;

    /** The kit picture's height on the Kit page of this height (below the player): at most 400
        pixels, less where the parameters below it would get less than a row of sections or the
        piece's strips less than their full height. */
    static int kitPictureHeight (int available, bool withBrowser);

    void paint (juce::Graphics&) override;
    void resized() override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    /** One meter step: each channel falls 0.8 dB or jumps to its new peak. */
    void timerCallback() override;

    void updateSize();
    void showPage (Page page);
    void selectPiece (Piece piece);
    void setEffectsStrip (std::size_t strip);
    void showEffects (std::size_t strip);
    void setShow3D (bool show, bool save);

    /** Where the view settings live (see viewSettingsLocation). */
    static juce::File viewSettingsFile() { return viewSettingsLocation(); }
    void loadViewSettings();
    void saveViewSettings() const;

    float levelDb (Channel channel) const noexcept { return levels[static_cast<std::size_t> (channel)]; }

    Page getPage() const noexcept { return page; }
    Piece getSelectedPiece() const noexcept { return selectedPiece; }
    plugins::ui::PanelView* getInspector() const noexcept { return inspector.get(); }
    EqCurve* getEqualizerCurve() const noexcept { return equalizerCurve.get(); }
    juce::TextButton& getEqualizerSwitch() noexcept { return equalizerSwitch; }
    std::size_t getEffectsStrip() const noexcept { return effectsStrip; }
    plugins::ui::PanelView* getEffectsPanel() const noexcept { return effectsPanel.get(); }
    plugins::ui::PanelView* getRoomPanel() const noexcept { return roomPanel.get(); }
    plugins::ui::MidiPlayerPanel& getMidiPlayerPanel() noexcept { return midiPlayer; }
    MixerView& getMixerView() noexcept { return mixerView; }
    KitView& getKitView() noexcept { return kitView; }
    ui3d::Kit3DView& getKit3DView() noexcept { return kit3DView; }
    RoomView& getRoomView() noexcept { return roomView; }
    bool isShowing3D() const noexcept { return show3D; }
    bool isAvailable3D() const noexcept { return available3D; }
    const std::vector<std::unique_ptr<ChannelStrip>>& getPieceStrips() const noexcept { return pieceStrips; }
    juce::TextButton& getToggle3D() noexcept { return toggle3D; }
    juce::TextButton& getPieceButton (Piece piece) noexcept { return pieceButtons[static_cast<std::size_t> (piece)]; }
    plugins::ui::IconTextButton& getPageTab (Page tab) noexcept { return pageTabs[static_cast<std::size_t> (tab)]; }
    juce::Label& getEffectsLabel() noexcept { return effectsLabel; }
    juce::Viewport& getInspectorViewport() noexcept { return inspectorViewport; }
    juce::Viewport& getEffectsViewport() noexcept { return effectsViewport; }
    juce::Viewport& getRoomViewport() noexcept { return roomViewport; }

private:
    void layoutKitPage (juce::Rectangle<int> area);
    void layoutMixerPage (juce::Rectangle<int> area);
    void layoutRoomPage (juce::Rectangle<int> area);

    DrumsProcessor& processor;
    plugins::ui::PluginLookAndFeel lookAndFeel;
    products::ProductLogo logo { "kettavo" };
    std::array<plugins::ui::IconTextButton, 3> pageTabs;
    plugins::ui::MidiPlayerPanel midiPlayer;
    plugins::ui::PresetBar presetBar;
    std::array<float, 17> levels {};
    bool show3D = true;
    bool available3D = true;
    KitView kitView;
    ui3d::Kit3DView kit3DView;
    bool roomCameraActive = false;
    ui3d::Kit3DView::CameraPreset savedCamera = ui3d::Kit3DView::CameraPreset::overview;
    juce::TextButton toggle3D { "3D" };
    std::array<juce::TextButton, pieceCount> pieceButtons;
    juce::Viewport inspectorViewport;
    std::unique_ptr<plugins::ui::PanelView> inspector;
    std::vector<std::unique_ptr<ChannelStrip>> pieceStrips;
    MixerView mixerView;
    juce::Label effectsLabel;
    juce::Viewport effectsViewport;
    std::unique_ptr<plugins::ui::PanelView> effectsPanel;
    juce::TextButton equalizerSwitch { "EQ" };
    std::unique_ptr<juce::ButtonParameterAttachment> equalizerAttachment;
    std::unique_ptr<EqCurve> equalizerCurve;
    std::size_t effectsStrip = 0;
    RoomView roomView;
    juce::Viewport roomViewport;
    std::unique_ptr<plugins::ui::PanelView> roomPanel;
    Page page = Page::kitPage;
    Piece selectedPiece = Piece::snare;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    products::ProductStartCard startCard;
    products::StateNoticeBanner stateNotice; // over everything: what the host's state did not bring
    products::HostRoom hostRoom { *this }; // its parts follow any height: resized does all

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumsEditor)
};
} // namespace nq::drums
