/*
 * Builds one mixer channel from the parameters and callbacks it is given, and lays it out. An
 * optional parameter or callback that is missing leaves its control out or unattached, and the
 * flags set in the constructor tell resized which rows to reserve. Attachments keep the controls
 * and parameters in step, while the lamp of the effects button is polled by a timer, as its state
 * comes from a callback. Layout takes fixed rows from top and bottom and leaves the rest to fader
 * and meter.
 */
#include "nq/drums/ui/ChannelStrip.h"

#include "nq/plugins/ui/Theme.h"

namespace nq::drums
{
namespace
{
namespace theme = plugins::ui::theme;

/** Double-click (or Alt-click) puts the control back to the parameter's factory value. */
void resetOnDoubleClick (juce::Slider& slider, juce::RangedAudioParameter& parameter)
{
    // getDefaultValue is normalised to 0..1 while the slider works in the parameter's own units,
    // hence the conversion.
    slider.setDoubleClickReturnValue (true, parameter.convertFrom0to1 (parameter.getDefaultValue()),
                                      juce::ModifierKeys::altModifier);
}
} // namespace

ChannelStrip::ChannelStrip (Bindings b) : meter (std::move (b.meter))
{
    nameLabel.setText (b.name, juce::dontSendNotification);
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setFont (juce::Font (11.0f, juce::Font::bold));
    nameLabel.setTooltip (b.tooltip);
    addAndMakeVisible (nameLabel);
    addAndMakeVisible (meter);

    fader.setSliderStyle (juce::Slider::LinearVertical);
    fader.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 56, 18); // "-12.5 dB" whole
    fader.setTooltip (juce::translate ("Channel level; double-click: factory value"));
    addAndMakeVisible (fader);
    if (b.level != nullptr)
    {
        levelAttachment = std::make_unique<juce::SliderParameterAttachment> (*b.level, fader);
        resetOnDoubleClick (fader, *b.level);
    }

    if (b.pan != nullptr)
    {
        hasPan = true;
        panKnob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        panKnob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        panKnob.setTooltip (juce::translate ("Pan (stereo channels: balance); double-click: factory value"));
        panAttachment = std::make_unique<juce::SliderParameterAttachment> (*b.pan, panKnob);
        resetOnDoubleClick (panKnob, *b.pan);
        addAndMakeVisible (panKnob);
    }

    if (b.mute != nullptr)
    {
        // The mute parameter decides whether the row of three exists. Solo and phase are attached
        // if given, and the row keeps its three cells either way.
        hasButtons = true;
        setUpButton (muteButton, theme::mute, juce::translate ("Mute"));
        muteAttachment = std::make_unique<juce::ButtonParameterAttachment> (*b.mute, muteButton);
        setUpButton (soloButton, theme::solo, juce::translate ("Solo: only this channel (several possible)"));
        if (b.solo != nullptr)
            soloAttachment = std::make_unique<juce::ButtonParameterAttachment> (*b.solo, soloButton);
        setUpButton (phaseButton, theme::accent,
                     juce::translate ("Invert polarity (Snare Bottom is out of phase with the top)"));
        if (b.phase != nullptr)
            phaseAttachment = std::make_unique<juce::ButtonParameterAttachment> (*b.phase, phaseButton);
    }

    if (b.onEffects)
    {
        hasEffects = true;
        // Has to be moved into the member before the first setToggleState below, which already
        // calls it. An empty callback leaves the button unlit.
        effectsActive = std::move (b.effectsActive);
        effectsButton.setTooltip (juce::translate (
            "Effects of this channel: gate, EQ, compressor, transients, saturation. Lit when one is on."));
        effectsButton.setColour (juce::TextButton::buttonOnColourId, theme::accent);
        effectsButton.onClick = std::move (b.onEffects);
        addAndMakeVisible (effectsButton);
        effectsButton.setToggleState (effectsActive && effectsActive(), juce::dontSendNotification);
        // Strips without an effects button start no timer.
        startTimerHz (5);
    }
}

ChannelStrip::~ChannelStrip() = default;

void ChannelStrip::setUpButton (juce::TextButton& button, juce::Colour colour, const juce::String& tooltip)
{
    button.setClickingTogglesState (true);
    button.setColour (juce::TextButton::buttonOnColourId, colour);
    button.setTooltip (tooltip);
    addAndMakeVisible (button);
}

void ChannelStrip::setEffectsShown (bool shown)
{
    // Spares a repaint when nothing changed; the flag affects only the border colour.
    if (shown == effectsShown)
        return;
    effectsShown = shown;
    repaint();
}

void ChannelStrip::timerCallback()
{
    // With a notification, a change of state would count as a click and run onClick, as if the
    // user had pressed the button.
    effectsButton.setToggleState (effectsActive && effectsActive(), juce::dontSendNotification);
}

void ChannelStrip::paint (juce::Graphics& g)
{
    // The inset of one pixel keeps the outline inside the component, where it is not clipped.
    const auto area = getLocalBounds().reduced (1).toFloat();
    g.setColour (theme::backgroundPanel);
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (effectsShown ? theme::accent : theme::borderSubtle);
    g.drawRoundedRectangle (area, 4.0f, 1.0f);
}

void ChannelStrip::resized()
{
    auto content = getLocalBounds().reduced (3);
    const int w = content.getWidth();
    // Cuts a strip off the given rectangle and returns it, limited to the height that is left:
    // asked for 18 with 10 remaining, it returns 10 and later calls get empty strips. The order of
    // the calls therefore sets who gets space first in a short strip, and the fader comes last.
    const auto take = [] (juce::Rectangle<int>& from, int height, bool top)
    {
        return top ? from.removeFromTop (std::min (height, from.getHeight()))
                   : from.removeFromBottom (std::min (height, from.getHeight()));
    };

    nameLabel.setBounds (take (content, 18, true));
    if (hasEffects)
    {
        effectsButton.setBounds (take (content, 18, true).reduced (6, 1));
        take (content, 2, true);
    }
    if (hasButtons)
    {
        // Taken from the bottom, so the buttons stay at the lower edge whatever stands above. For
        // w = 64 mute and solo get 21 pixels each and phase the remaining 22, all before the
        // inset.
        auto row = take (content, 20, false);
        muteButton.setBounds (row.removeFromLeft (std::min (w / 3, row.getWidth())).reduced (1));
        soloButton.setBounds (row.removeFromLeft (std::min (w / 3, row.getWidth())).reduced (1));
        phaseButton.setBounds (row.reduced (1));
        take (content, 4, false);
    }
    if (hasPan)
    {
        const auto row = take (content, 40, true);
        // Centres a knob of 38 pixels in the row: w = 64 leaves 13 on either side.
        panKnob.setBounds (row.getX() + (w - 38) / 2, row.getY() + (row.getHeight() - 38) / 2, 38, 38);
    }
    const int rest = content.getHeight();
    auto column = content.removeFromRight (std::min (w, 12));
    // The meter ends 20 pixels above the bottom, just clear of the fader's text box of 18, so it
    // runs beside the slider's travel. A rest of 200 gives a height of 176, and a rest below 24
    // gives 0 instead of a negative height.
    meter.setBounds (column.getX() + 1, column.getY() + 4, std::max (0, column.getWidth() - 2),
                     std::max (0, std::max (0, rest - 20) - 4));
    fader.setBounds (content);
}
} // namespace nq::drums
