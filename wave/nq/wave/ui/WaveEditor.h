#pragma once

#include "nq/products/StateNoticeBanner.h"
#include "nq/wave/ui/Brand.h"
#include "nq/wave/ui/PlayView.h"
#include "nq/wave/ui/PresetBrowser.h"
#include "nq/wave/ui3d/WavePanel.h"

#include "nq/plugins/ui/PresetBar.h"
#include "nq/plugins/ui/PluginLookAndFeel.h"
#include "nq/plugins/ui/StartCard.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace nq::wave
{
/** Ondrel's window: a header with the logo, the preset bar, the language choice and About, the front panel,
    the on-screen keys and the start card over everything. */
class WaveEditor : public juce::AudioProcessorEditor
{
public:
    explicit WaveEditor (WaveProcessor& processor);
    ~WaveEditor() override;

    static constexpr int editorWidth = 1270;
    static constexpr int editorHeight = 632;
    static constexpr int headerHeight = 52;
    static constexpr int keyboardHeight = 64;

    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void showStartCard (bool automatic);
    static plugins::ui::StartCardInfo startCardInfo (const juce::String& languageCode);
    void updateSize();

    /** Picks the language of the selector's item id (1 English, 2 Deutsch) as if the user chose it. */
    void languageChosen (int itemId);

    /** Shows or hides the library page over the front panel. */
    void showBrowser (bool show);
    /** Switches the 3D device view on or off; `remember` stores the choice for the next window. */
    void show3d (bool show, bool remember);
    /** Decides which of the front panel, the 3D view and the library page is visible. */
    void updateViews();
    ui3d::WavePanel* getPanel3d() noexcept { return panel3d.get(); }
    bool is3dChosen() const noexcept { return panel3d != nullptr; }
    bool is3dShown() const noexcept;
    bool isBrowserVisible() const noexcept { return browser.isVisible(); }
    ui::PresetBrowser& getPresetBrowser() noexcept { return browser; }
    juce::TextButton& getLibraryButton() noexcept { return libraryButton; }

    ui::PlayView& getPlayView() noexcept { return playView; }
    plugins::ui::StartCard& getStartCard() noexcept { return startCard; }
    ui::BrandMark& getBrandMark() noexcept { return brandMark; }
    plugins::ui::PresetBar& getPresetBar() noexcept { return presetBar; }
    juce::TextButton& getThreeDButton() noexcept { return threeDButton; }
    juce::ComboBox& getLanguageSelector() noexcept { return languageSelector; }
    juce::TextButton& getAboutButton() noexcept { return aboutButton; }
    juce::MidiKeyboardComponent& getKeyboard() noexcept { return keyboard; }
    const juce::String& getLanguageResult() const noexcept { return languageResult; }

private:
    void browserClosed();
    void panelStateChanged();

    WaveProcessor& processor;
    plugins::ui::PluginLookAndFeel lookAndFeel;
    ui::BrandMark brandMark;
    plugins::ui::PresetBar presetBar;
    juce::TextButton libraryButton;
    juce::TextButton threeDButton;
    bool browserShown = false;
    ui::PlayView playView;
    ui::PresetBrowser browser;
    juce::MidiKeyboardComponent keyboard;
    juce::ComboBox languageSelector;
    juce::TextButton aboutButton;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    std::unique_ptr<ui3d::WavePanel> panel3d;
    plugins::ui::StartCard startCard;
    products::StateNoticeBanner stateNotice; // over everything: what the host's state did not bring
    juce::String languageResult;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveEditor)
};
} // namespace nq::wave
