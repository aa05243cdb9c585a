/*
 * Shows one equaliser band at a time: a row of numbered buttons picks the band and a second row
 * holds its controls. A click only writes the selection held by the processor; the change comes
 * back through valueChanged, which rebuilds the controls. A selection made elsewhere therefore
 * takes the same path.
 */
#include "nq/plugins/effects/filters/EqBandStrip.h"

#include "nq/plugins/effects/filters/EqProcessor.h"
#include "nq/plugins/ui/Choice.h"
#include "nq/plugins/ui/Knob.h"
#include "nq/plugins/ui/Switch.h"

namespace nq::plugins
{

EqBandStrip::EqBandStrip (EqProcessor& processorToShow) : processor (processorToShow)
{
    for (std::size_t i = 0; i < buttons.size(); ++i)
    {
        auto& button = buttons[i];
        button = std::make_unique<juce::TextButton> (juce::String (static_cast<int> (i) + 1));
        button->setClickingTogglesState (true);
        // The shared group id makes JUCE switch the other buttons off when one goes on, so one
        // band is lit at a time.
        button->setRadioGroupId (1);
        button->onClick = [this, i] { processor.selectBand (static_cast<int> (i)); };
        addAndMakeVisible (*button);
    }

    // referTo shares the processor's value instead of copying it. Adding a listener doesn't report
    // the present value, so the first band is shown explicitly.
    selection.referTo (processor.getSelectedBand());
    selection.addListener (this);
    showBand (getSelectedBand());
}

EqBandStrip::~EqBandStrip() { selection.removeListener (this); }

int EqBandStrip::getSelectedBand() const { return juce::jlimit (0, 7, static_cast<int> (selection.getValue())); }

void EqBandStrip::valueChanged (juce::Value&) { showBand (getSelectedBand()); }

void EqBandStrip::showBand (int index)
{
    index = juce::jlimit (0, 7, index);
    // Without a notification the button's onClick doesn't run, so showing a band doesn't select it
    // again.
    buttons[static_cast<std::size_t> (index)]->setToggleState (true, juce::dontSendNotification);
    // Destroying the old controls also takes them out of this component, as JUCE components leave
    // their parent when deleted.
    controls.clear();

    // Entry 0 of the list is the high-pass, so band 0 is entry 1 and band 7 is entry 8. The entry
    // is copied because the returned vector is gone after this statement.
    const auto band = EqProcessor::describeBands()[static_cast<std::size_t> (index) + 1];
    auto& state = processor.getParameterState();

    if (auto* on = state.getParameter (band.onId))
    {
        auto control = std::make_unique<ui::Switch> (*on);
        control->getButton().setButtonText (juce::translate ("On"));
        controls.push_back (std::move (control));
    }

    const auto addChoice = [&] (const juce::String& id, const juce::String& name)
    {
        // A missing parameter or one of another kind fails the cast and simply gets no control.
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (id)))
        {
            auto control = std::make_unique<ui::Choice> (*choice);
            control->setDisplayName (name);
            controls.push_back (std::move (control));
        }
    };
    const auto addKnob = [&] (const juce::String& id, const juce::String& name)
    {
        if (auto* parameter = state.getParameter (id))
        {
            auto control = std::make_unique<ui::Knob> (*parameter);
            control->setDisplayName (name);
            controls.push_back (std::move (control));
        }
    };

    addChoice (band.typeId, juce::translate ("Type"));
    addKnob (band.frequencyId, juce::translate ("Freq"));
    addKnob (band.gainId, juce::translate ("Gain"));
    addKnob (band.qId, "Q");
    addChoice (band.modeId, juce::translate ("Mode"));

    for (auto& control : controls)
        addAndMakeVisible (*control);

    // The new controls have no bounds yet, and JUCE calls resized by itself only when the size
    // changes.
    resized();
}

void EqBandStrip::resized()
{
    const auto area = getLocalBounds();
    const auto rowHeight = juce::jmin (area.getHeight(), 24);

    auto remaining = area.getWidth();
    auto left = area.getX();
    for (auto& button : buttons)
    {
        // Buttons take 40 pixels each until the width runs out: at 300 pixels seven fit and the
        // eighth gets a cell of 20, drawn 16 wide.
        const auto cell = juce::jmin (40, remaining);
        button->setBounds (left + 2, area.getY(), juce::jmax (0, cell - 4), juce::jmax (0, rowHeight));
        left += cell;
        remaining -= cell;
    }

    // At the preferred height of 126 this puts the controls at 32, where their 94 pixels end
    // exactly at the bottom edge.
    const auto gap = juce::jmin (area.getHeight() - rowHeight, 8);
    const auto top = area.getY() + rowHeight + gap;

    remaining = area.getWidth();
    left = area.getX();
    for (auto& control : controls)
    {
        auto wanted = 72;
        if (auto* toggle = dynamic_cast<ui::Switch*> (control.get()))
            wanted = toggle->getPreferredWidth();
        else if (dynamic_cast<ui::Choice*> (control.get()) != nullptr)
            wanted = 104;

        // Controls that no longer fit are narrowed, down to a width of 0, and don't run past the
        // right edge.
        const auto width = juce::jmin (wanted, remaining);
        control->setBounds (left, top, width, 94);
        left += width;
        remaining -= width;

        const auto space = juce::jmin (remaining, 8);
        left += space;
        remaining -= space;
    }
}

} // namespace nq::plugins
