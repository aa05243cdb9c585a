#pragma once

#include "nq/plugins/ui/PanelView.h"
#include "nq/plugins/ui/PluginLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace nq::plugins::ui
{

/** The generated editor of a processor: a header with the title and, with several programs, a preset box, above a
    PanelView. */
class PanelEditor : public juce::AudioProcessorEditor
{
public:
    PanelEditor (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& state,
                 PanelDescription description);
    ~PanelEditor() override;

    int getNumControls() const { return view.getNumControls(); }
    int getNumUnresolvedControls() const { return view.getNumUnresolvedControls(); }
    juce::Component* findControl (const juce::String& parameterId) const { return view.findControl (parameterId); }

    PanelView& getView() noexcept { return view; }

    /** The factory-preset box; shown only when the processor has more than one program. */
    juce::ComboBox& getPresetBox() noexcept { return presetBox; }

    static constexpr int headerHeight = 32;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::String title;
    PluginLookAndFeel lookAndFeel;
    PanelView view;
    juce::ComboBox presetBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelEditor)
};

} // namespace nq::plugins::ui
