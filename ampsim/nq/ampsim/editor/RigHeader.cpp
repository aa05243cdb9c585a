/*
 * Lays out the editor's top bar and connects it to the processor: logo, quality choice, preset
 * bar, tuner and input meter. The constructor binds each control to its source once; after that
 * the header only paints its background and divides its width. Logo clicks are passed on through
 * onLogoClicked, if it is set.
 */
#include "nq/ampsim/editor/RigHeader.h"

#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/amp/AmpModule.h"
#include "nq/ampsim/io/InputModule.h"

#include "nq/plugins/ui/Theme.h"

namespace nq::ampsim
{
namespace theme = plugins::ui::theme;

RigHeader::RigHeader (AmpSimProcessor& p)
    : logo ("brasko"), presetBar (*p.getPresetManager()), tuner (p.getInput()->getTuner()),
      inputMeter (
          plugins::ui::Meter::Style::level, [&p] { return p.getInput()->getLevelDb(); }, TRANS ("Input"))
{
    addAndMakeVisible (logo);
    logo.onClick = [this]
    {
        if (onLogoClicked)
            onLogoClicked();
    };

    auto& parameters = p.getParameterState();
    // Without a choice parameter under this id, the label and the box are not added, though
    // resized() still reserves their space.
    if (auto* quality =
            dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter (AmpModule::qualityParameterId())))
    {
        qualityLabel.setText (TRANS ("Quality"), juce::dontSendNotification);
        qualityLabel.setFont (juce::Font (12.0f));
        qualityLabel.setColour (juce::Label::textColourId, theme::textSecondary);
        qualityLabel.setJustificationType (juce::Justification::centredRight);
        addAndMakeVisible (qualityLabel);
        qualityBox.addItemList (quality->choices, 1);
        qualityBox.setTooltip (
            TRANS ("Computing quality of the whole rig (all amps). Eco saves CPU, Standard is for playing, High is "
                   "finer and costs about twice as much. Render plays like High and is computed most exactly "
                   "when exporting."));
        addAndMakeVisible (qualityBox);
        // Created after the items are filled in, because the attachment selects the parameter's
        // current choice as soon as it is built.
        qualityAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
            parameters, AmpModule::qualityParameterId(), qualityBox);
    }
    addAndMakeVisible (presetBar);
    addAndMakeVisible (tuner);
    addAndMakeVisible (inputMeter);
}

void RigHeader::paint (juce::Graphics& g)
{
    g.fillAll (theme::backgroundPanel);
    g.setColour (theme::borderSubtle);
    g.fillRect (0, getHeight() - 1, getWidth(), 1);
}

// The fixed-width controls are taken from both ends first, and the preset bar gets the middle, up
// to 300 pixels. At a width of 800 the row has 768, minus 296 on the left and 234 on the right,
// which leaves it 238.
void RigHeader::resized()
{
    auto row = juce::Rectangle<int> (16, 0, std::max (0, getWidth() - 32), getHeight());
    auto takeLeft = [&row] (int width) { return row.removeFromLeft (std::min (width, row.getWidth())); };
    auto takeRight = [&row] (int width) { return row.removeFromRight (std::min (width, row.getWidth())); };
    logo.setBounds (takeLeft (84));
    takeLeft (60);
    qualityLabel.setBounds (takeLeft (52));
    qualityBox.setBounds (takeLeft (92).withSizeKeepingCentre (92, 24));
    takeLeft (8);
    inputMeter.setBounds (takeRight (60));
    takeRight (8);
    tuner.setBounds (takeRight (150).withSizeKeepingCentre (150, 28));
    takeRight (16);
    presetBar.setBounds (row.withSizeKeepingCentre (std::min (300, row.getWidth()), 26));
}
} // namespace nq::ampsim
