#pragma once

#include "nq/products/HostRoom.h"
#include "nq/products/StateNoticeBanner.h"
#include "nq/piano/ui/GrandLookAndFeel.h"
#include "nq/piano/ui/GrandPanel.h"
#include "nq/piano/ui/TransposeControl.h"

#include "nq/plugins/i18n/Language.h"
#include "nq/plugins/ui/PanelView.h"
#include "nq/products/ProductLogo.h"
#include "nq/products/ProductStartCard.h"
#include "nq/plugins/ui/IconTextButton.h"
#include "nq/plugins/ui/MidiPlayerPanel.h"
#include "nq/plugins/ui/PresetBar.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace nq::piano
{
class PianoProcessor;

/** Sostavo's window: header (logo, view switch, presets, transpose, language), the song player, the 3D
    studio when it is chosen and, in a scrolling area, the parameter panel, which starts with the
    instrument drawing unless the studio shows the instrument. The panel is built anew whenever the
    model or the language changes; a studio whose view fails gives way to the drawing. Message thread only. */
class PianoEditor
    : public juce::AudioProcessorEditor
    , public juce::FileDragAndDropTarget
    , public juce::AudioProcessorValueTreeState::Listener
    , public juce::AsyncUpdater
{
public:
    explicit PianoEditor (PianoProcessor& processor);
    ~PianoEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    /** Any thread: only schedules the rebuild, so that several changes give one. */
    void parameterChanged (const juce::String& parameterId, float newValue) override;
    void handleAsyncUpdate() override { rebuildPanel(); }

    void languageChanged();
    void chooseLanguage (plugins::i18n::Language language);
    void rebuildPanel();
    /** Makes a new studio panel when the studio is shown, none otherwise. */
    void rebuildStudio();
    /** Shows the studio or the drawing; remember stores the choice for the next editor. */
    void setStudioShown (bool shown, bool remember);
    void translateChoices();
    void updateSize();
    void setMaximumHeight (int height);

    bool isStudioShown() const noexcept { return studioShown; }
    ui3d::GrandPanel* getStudioPanel() noexcept { return studioPanel.get(); }
    plugins::ui::IconTextButton& getStudioButton() noexcept { return studioButton; }
    plugins::ui::IconTextButton& getDrawingButton() noexcept { return drawingButton; }
    juce::Viewport& getScroller() noexcept { return scroller; }
    TransposeControl& getTransposeControl() noexcept { return transposeControl; }
    plugins::ui::MidiPlayerPanel* getMidiPlayerPanel() noexcept { return midiPlayerPanel.get(); }
    plugins::ui::PanelView* getPanelView() noexcept { return panelView.get(); }
    juce::TextButton& getLanguageButton (int index) noexcept { return languageButtons[(std::size_t)index]; }

private:
    void setToggles();
    void studioStatusChanged();

    PianoProcessor& processor;
    ui::GrandLookAndFeel lookAndFeel;
    products::ProductLogo logo { "sostavo" };
    plugins::ui::IconTextButton studioButton, drawingButton;
    bool studioShown = false;
    std::unique_ptr<ui3d::GrandPanel> studioPanel;
    plugins::ui::PresetBar presetBar;
    std::unique_ptr<plugins::ui::MidiPlayerPanel> midiPlayerPanel;
    TransposeControl transposeControl;
    std::unique_ptr<plugins::ui::PanelView> panelView;
    juce::Viewport scroller;
    std::array<juce::TextButton, 2> languageButtons;
    int maximumHeight = 0;
    products::HostRoom hostRoom { *this, [this] { updateSize(); } };
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    products::ProductStartCard startCard;
    products::StateNoticeBanner stateNotice; // over everything: what the host's state did not bring

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoEditor)
};
} // namespace nq::piano
