/*
 * Steps a transposition parameter by semitones and shows its value on a button that resets it.
 * Clicks write to the parameter through the attachment, and the attachment calls show() when the
 * value changes, so the text follows the parameter and not the click. Automation or a loaded
 * preset therefore updates it in the same way.
 */
#include "nq/piano/ui/TransposeControl.h"

#include "nq/plugins/ui/Theme.h"

namespace nq::piano
{
namespace
{
// The tip lies at x1 and the two open ends at x0, so x1 below x0 points left and x1 above x0
// points right.
juce::Path chevron (float x0, float x1)
{
    juce::Path path;
    path.startNewSubPath (x0, 0.15f);
    path.lineTo (x1, 0.5f);
    path.lineTo (x0, 0.85f);
    return path;
}

// Rounds first, then marks positive values: 3 gives "+3", -2 gives "-2" and 0.4 gives "0".
juce::String transposeText (float plain)
{
    const int n = juce::roundToInt (plain);
    return n >= 1 ? "+" + juce::String (n) : juce::String (n);
}
} // namespace

// The attachment is the last member, so it is built after the button its callback writes to and
// destroyed before it.
TransposeControl::TransposeControl (juce::RangedAudioParameter& p)
    : parameter (p), downButton (chevron (0.65f, 0.3f), {}, false), upButton (chevron (0.35f, 0.7f), {}, false),
      attachment (p, [this] (float value) { show (value); })
{
    label.setFont (12.0f);
    label.setColour (juce::Label::textColourId, plugins::ui::theme::textSecondary);
    label.setJustificationType (juce::Justification::centredRight);
    label.setMinimumHorizontalScale (0.8f);

    downButton.onClick = [this] { step (-1); };
    upButton.onClick = [this] { step (1); };
    valueButton.onClick = [this] { attachment.setValueAsCompleteGesture (0.0f); };

    addAndMakeVisible (label);
    addAndMakeVisible (downButton);
    addAndMakeVisible (valueButton);
    addAndMakeVisible (upButton);

    languageChanged();
    // The attachment reports only later changes; without this call the button would stay blank
    // until the first one.
    attachment.sendInitialUpdate();
}

TransposeControl::~TransposeControl() = default;

void TransposeControl::languageChanged()
{
    const auto tip = juce::translate ("Transpose: shifts everything you play, in semitones");
    label.setText (juce::translate ("Transpose"), juce::dontSendNotification);
    label.setTooltip (tip);
    downButton.setTooltip (juce::translate ("Transpose down by one semitone"));
    upButton.setTooltip (juce::translate ("Transpose up by one semitone"));
    valueButton.setTooltip (tip + ". " + juce::translate ("Click to reset to 0"));
}

void TransposeControl::step (int semitones)
{
    const auto& range = parameter.getNormalisableRange();
    // getValue() is normalised to 0..1 but the attachment expects the plain value, so the step is
    // added after the conversion.
    const float current = range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter.getValue()));
    attachment.setValueAsCompleteGesture (juce::jlimit (range.start, range.end, current + (float)semitones));
}

void TransposeControl::show (float plainValue) { valueButton.setButtonText (transposeText (plainValue)); }

void TransposeControl::resized()
{
    auto area = getLocalBounds();
    const auto place = [&area] (juce::Component& c, int w)
    {
        // Slots are taken from the right, so the order of the calls below is the order on screen
        // from right to left. In a narrow area the slot shrinks, while the component keeps its
        // full width and stays centred on it.
        const auto slot = area.removeFromRight (std::min (w, area.getWidth()));
        c.setBounds (juce::Rectangle<int> (w, 22).withCentre (slot.getCentre()));
    };
    place (upButton, 22);
    place (valueButton, 38);
    place (downButton, 22);
    area.removeFromRight (std::min (4, area.getWidth()));
    label.setBounds (area);
}
} // namespace nq::piano
