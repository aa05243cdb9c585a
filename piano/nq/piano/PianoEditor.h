#pragma once

#include "nq/piano/GrandLookAndFeel.h"
#include "nq/piano/TransposeControl.h"

#include "nq/plugins/i18n/Language.h"
#include "nq/plugins/ui/PanelView.h"
#include "nq/products/ProductLogo.h"
#include "nq/products/ProductStartCard.h"
#include "nq/products/ui/MidiPlayerPanel.h"
#include "nq/products/ui/PresetBar.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace nq::piano
{
class PianoProcessor;

/** Sostavo's window: header (logo, presets, transpose, language), the song player and, in a scrolling
    area, the parameter panel that starts with the instrument drawing. The panel is built anew whenever
    the model or the language changes. Message thread only. */
class PianoEditor : public juce::AudioProcessorEditor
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
    void translateChoices();
    void updateSize();
    void setMaximumHeight (int height);

    juce::Viewport& getScroller() noexcept { return scroller; }
    TransposeControl& getTransposeControl() noexcept { return transposeControl; }
    plugins::ui::MidiPlayerPanel* getMidiPlayerPanel() noexcept { return midiPlayerPanel.get(); }
    plugins::ui::PanelView* getPanelView() noexcept { return panelView.get(); }
    juce::TextButton& getLanguageButton (int index) noexcept { return languageButtons[(std::size_t)index]; }

private:
    PianoProcessor& processor;
    ui::GrandLookAndFeel lookAndFeel;
    products::ProductLogo logo { "sostavo" };
    plugins::ui::PresetBar presetBar;
    std::unique_ptr<plugins::ui::MidiPlayerPanel> midiPlayerPanel;
    TransposeControl transposeControl;
    std::unique_ptr<plugins::ui::PanelView> panelView;
    juce::Viewport scroller;
    std::array<juce::TextButton, 2> languageButtons;
    int maximumHeight = 0;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    products::ProductStartCard startCard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoEditor)
};
} // namespace nq::piano
