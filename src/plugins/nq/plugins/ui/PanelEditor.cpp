/*
 * Puts a title strip with an optional preset box above a PanelView that is built from the
 * description. Choosing a preset switches the processor's program; the box is filled and read once
 * at construction, so later program changes made elsewhere do not move it.
 */
#include "nq/plugins/ui/PanelEditor.h"

#include "nq/plugins/ui/FontOptions.h"
#include "nq/plugins/ui/Theme.h"

namespace nq::plugins::ui
{

// The title is copied before the description is moved into the view; this relies on title being
// declared ahead of view.
PanelEditor::PanelEditor (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& state,
                          PanelDescription description)
    : juce::AudioProcessorEditor (processor), title (description.title), view (state, std::move (description))
{
    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (view);

    if (const auto programs = processor.getNumPrograms(); programs > 1)
    {
        // Item ids are the program index plus one, because a ComboBox keeps 0 for no selection:
        // program 3 has id 4.
        for (int i = 0; i < programs; ++i)
            presetBox.addItem (processor.getProgramName (i), i + 1);

        presetBox.setTextWhenNothingSelected (juce::translate ("Presets"));
        presetBox.setTooltip (juce::translate ("Factory presets: sets all controls of the plugin"));

        // Program 0 is not selected, so the box shows "Presets" until another is chosen.
        if (const auto current = processor.getCurrentProgram(); current > 0)
            presetBox.setSelectedId (current + 1, juce::dontSendNotification);

        presetBox.onChange = [this]
        {
            if (const auto id = presetBox.getSelectedId(); id > 0)
                this->processor.setCurrentProgram (id - 1);
        };

        addAndMakeVisible (presetBox);
    }

    // Setting the size triggers resized, so it comes after the children are set up.
    setSize (view.getPreferredWidth(), view.getPreferredHeight() + headerHeight);
}

// The lookAndFeel member is destroyed before the Component base, which must not still refer to it.
PanelEditor::~PanelEditor() { setLookAndFeel (nullptr); }

void PanelEditor::resized()
{
    view.setBounds (getLocalBounds().withTrimmedTop (headerHeight));

    // At most 220 wide and half the editor: 600 pixels give 220, 300 give 150.
    const auto width = juce::jmin (220, getWidth() / 2, getWidth() - 16);
    const auto height = juce::jmax (0, juce::jmin (headerHeight, getHeight()) - 10);
    presetBox.setBounds (getWidth() - 8 - width, 5, juce::jmax (0, width), height);
}

void PanelEditor::paint (juce::Graphics& g)
{
    g.fillAll (theme::backgroundBase);

    const auto strip = getLocalBounds().withHeight (juce::jmin (headerHeight, getHeight()));
    g.setColour (theme::backgroundPanel);
    g.fillRect (strip);
    g.setColour (theme::borderSubtle);
    g.fillRect (0, strip.getBottom() - 1, getWidth(), 1);

    g.setColour (theme::textPrimary);
    g.setFont (makeFont (14.0f, juce::Font::bold));
    g.drawFittedText (title, strip.reduced (16, 0), juce::Justification::centredLeft, 1);
}

} // namespace nq::plugins::ui
