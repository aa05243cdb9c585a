/*
 * Puts a device selector, a test tone and a list of MIDI input switches in one panel. The
 * constructor builds the fixed parts, subscribes to the MIDI service and fills the list, then
 * registers a player with the tone behind it as an audio callback; the destructor undoes both
 * registrations. The tone controls act on the tone directly, while the switches go through the
 * service. A device change reported by the service rebuilds the list and lays the panel out again.
 */
#include "nq/ui/dialogs/AudioSettingsComponent.h"

#include "nq/engine/EngineContext.h"
#include "nq/plugins/ui/Theme.h"

namespace nq::ui
{
namespace theme = plugins::ui::theme;

AudioSettingsComponent::AudioSettingsComponent (engine::EngineContext& context, services::MidiService& midi)
    : engineContext (context), midiService (midi)
{
    // Accepts 0 to 64 inputs and 1 to 64 outputs. The four flags leave out the framework's own
    // MIDI input list and MIDI output choice, list channels singly instead of in pairs, and keep
    // the advanced options in view.
    selector = std::make_unique<juce::AudioDeviceSelectorComponent> (engineContext.getAudioDeviceManager(), 0, 64, 1,
                                                                     64, false, false, false, false);
    addAndMakeVisible (*selector);
    // With no device open (no JACK server running, say) the framework's type choice stays blank.
    for (auto* child : selector->getChildren())
        if (auto* typeBox = dynamic_cast<juce::ComboBox*> (child))
        {
            typeBox->setTextWhenNothingSelected (TRANS ("None open (is a JACK server running?)"));
            break;
        }

    toneButton.setButtonText (TRANS ("Test tone"));
    toneButton.setClickingTogglesState (true);
    toneButton.onClick = [this] { tone.setEnabled (toneButton.getToggleState()); };
    addAndMakeVisible (toneButton);

    frequency.setSliderStyle (juce::Slider::LinearHorizontal);
    frequency.setRange (50.0, 2000.0);
    // Puts 440 Hz at the middle of the track, where an unskewed 50 to 2000 range would have 1025.
    frequency.setSkewFactorFromMidPoint (440.0);
    frequency.setValue (440.0, juce::dontSendNotification);
    frequency.setTextValueSuffix (" Hz");
    frequency.setNumDecimalPlacesToDisplay (0);
    frequency.onValueChange = [this] { tone.setFrequency (frequency.getValue()); };
    addAndMakeVisible (frequency);
    frequencyLabel.setText (TRANS ("Frequency"), juce::dontSendNotification);
    frequencyLabel.attachToComponent (&frequency, true);

    midiHeader.setText (TRANS ("MIDI inputs"), juce::dontSendNotification);
    midiHeader.setFont (juce::Font (14.0f, juce::Font::bold));
    addAndMakeVisible (midiHeader);

    rescan.setButtonText (TRANS ("Rescan"));
    rescan.setTooltip (TRANS ("Rescan hardware right away (the DAW also detects plugging in and out by itself)"));
    rescan.onClick = [this] { midiService.rescanDevices(); };
    addAndMakeVisible (rescan);

    emptyNotice.setText (TRANS ("No MIDI device found. Connect a keyboard or interface, then click \"Rescan\"."),
                         juce::dontSendNotification);
    emptyNotice.setColour (juce::Label::textColourId, theme::textSecondary);
    addChildComponent (emptyNotice);

    midiService.addListener (*this);
    rebuildMidiList();

    // The source goes in first: if a device is already open, adding the callback prepares the
    // player and, through it, the tone.
    player.setSource (&tone);
    engineContext.getAudioDeviceManager().addAudioCallback (&player);
    setSize (560, 760);
}

AudioSettingsComponent::~AudioSettingsComponent()
{
    midiService.removeListener (*this);
    // the device's thread must be done with the tone before it goes
    engineContext.getAudioDeviceManager().removeAudioCallback (&player);
    player.setSource (nullptr);
}

void AudioSettingsComponent::midiDevicesChanged() { rebuildMidiList(); }

void AudioSettingsComponent::rebuildMidiList()
{
    inputToggles.clear();
    inputIds.clear();
    for (const auto& input : midiService.getInputDevices())
    {
        auto toggle = std::make_unique<juce::ToggleButton> (input.name);
        toggle->setToggleState (input.enabled, juce::dontSendNotification);
        toggle->setTooltip (input.isVirtual ? TRANS ("Virtual device of the DAW")
                                            : TRANS ("Hardware input: on = tracks can choose it"));
        // The id is copied because the loop's reference ends with the pass; the raw button pointer
        // holds because the button owns this callback.
        toggle->onClick = [this, id = input.id, button = toggle.get()]
        { midiService.setInputDeviceEnabled (id, button->getToggleState()); };
        addAndMakeVisible (*toggle);
        inputToggles.push_back (std::move (toggle));
        inputIds.add (input.id);
    }
    emptyNotice.setVisible (inputToggles.empty());
    // The number of rows can change while the panel's size does not, so the layout is called
    // directly.
    resized();
}

void AudioSettingsComponent::resized()
{
    auto area = getLocalBounds().reduced (16);
    auto toneRow = area.removeFromBottom (28);
    toneButton.setBounds (toneRow.removeFromLeft (120));
    toneRow.removeFromLeft (96); // the attached "Frequency" label sits here
    frequency.setBounds (toneRow);
    area.removeFromBottom (16);

    const auto inputs = juce::jmax<int> (1, (int)inputToggles.size());
    // Three inputs take 24 * 3 + 36 = 108 pixels: 28 for the header, 72 for the switches and 8
    // spare. With no input, one row is still kept for the notice.
    auto midi = area.removeFromBottom (juce::jmin (area.getHeight(), 24 * inputs + 36));
    auto header = midi.removeFromTop (28);
    rescan.setBounds (header.removeFromRight (110));
    midiHeader.setBounds (header);
    emptyNotice.setBounds (midi.getX(), midi.getY(), midi.getWidth(), 24);
    for (auto& toggle : inputToggles)
        toggle->setBounds (midi.removeFromTop (24));

    selector->setBounds (area.withTrimmedBottom (8));
}
} // namespace nq::ui
