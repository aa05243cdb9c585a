/*
 * Shows the progress of playback preparation by polling: a timer calls refresh() four times a
 * second, which reads the state and hides the strip or updates its text, bar value and visibility.
 * Nothing is pushed in from outside, and paint() uses only what the last refresh and the last
 * layout left behind.
 */
#include "nq/ui/arrange/PlaybackPreparationStrip.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/ui/Theme.h"

namespace nq::ui
{
namespace theme = plugins::ui::theme;

PlaybackPreparationStrip::PlaybackPreparationStrip (Poll p, std::function<void()> c)
    : poll (std::move (p)), cancel (std::move (c))
{
    label.setJustificationType (juce::Justification::centredLeft);
    label.setMinimumHorizontalScale (0.7f);
    cancelButton.setButtonText (TRANS ("Cancel"));
    cancelButton.onClick = [this]
    {
        if (cancel)
            cancel();
        // Shows the effect of cancelling at once instead of up to a quarter of a second later, at
        // the next tick.
        refresh();
    };
    addAndMakeVisible (label);
    addAndMakeVisible (cancelButton);
    // Starts hidden, but the timer runs regardless; it is what brings the strip up when work
    // appears.
    setVisible (false);
    startTimerHz (4);
}

PlaybackPreparationStrip::~PlaybackPreparationStrip() { stopTimer(); }

void PlaybackPreparationStrip::refresh()
{
    const auto state = poll ? poll() : services::PlaybackPreparation {};
    if (state.files <= 0)
    {
        setVisible (false);
        return;
    }
    // The count names the other files: with 3 in progress the text says "and 2 more".
    const auto text =
        state.files > 1
            ? plugins::i18n::format (TRANS ("Preparing {file} for playback (and {count} more)"),
                                     { { "file", state.fileName }, { "count", juce::String (state.files - 1) } })
            : plugins::i18n::format (TRANS ("Preparing {file} for playback"), { { "file", state.fileName } });
    label.setText (text, juce::dontSendNotification);
    // paint() multiplies the bar's width by this, so a value above 1 would draw past its end.
    progress = juce::jlimit (0.0, 1.0, state.done);
    setVisible (true);
    // Raised above its siblings without taking the keyboard focus, as this repeats on every tick
    // while files remain.
    toFront (false);
    repaint();
}

void PlaybackPreparationStrip::paint (juce::Graphics& g)
{
    g.fillAll (theme::backgroundElevated);
    g.setColour (theme::borderStrong);
    g.drawRect (getLocalBounds());

    // The bar is drawn here rather than by the framework's, which catches up with the value only later.
    const auto bar = barArea.toFloat();
    g.setColour (theme::backgroundInput);
    g.fillRoundedRectangle (bar, 3.0f);
    g.setColour (theme::accent);
    g.fillRoundedRectangle (bar.withWidth (bar.getWidth() * (float)progress), 3.0f);
    g.setColour (theme::textPrimary);
    g.setFont (12.0f);
    g.drawText (juce::String (juce::roundToInt (progress * 100.0)) + " %", barArea, juce::Justification::centred);
}

void PlaybackPreparationStrip::resized()
{
    // Carved from the right, with the label taking the rest: at 600 px wide the button gets 90,
    // the bar 220 and the label 262.
    auto area = getLocalBounds().reduced (6, 3);
    cancelButton.setBounds (area.removeFromRight (90));
    area.removeFromRight (8);
    barArea = area.removeFromRight (juce::jmin (220, area.getWidth() / 2)).reduced (0, 3);
    area.removeFromRight (8);
    label.setBounds (area);
}
} // namespace nq::ui
