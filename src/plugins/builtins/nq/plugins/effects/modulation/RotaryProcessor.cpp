/*
 * Simulates a rotary speaker on a stereo block: the parameters are read afresh for each processed
 * block, handed to the speaker engine one by one, and the audio is then replaced in place. After
 * processing, the horn's current rate is published through an atomic, from which the panel's rotor
 * display and its text line read. The selected speed also has to be known before the engine is
 * prepared.
 */
#include "nq/plugins/effects/modulation/RotaryProcessor.h"

#include "nq/plugins/effects/DisplaySections.h"
#include "nq/plugins/effects/ParameterBuilders.h"

namespace nq::plugins
{

InternalPlugin::Info RotaryProcessor::info()
{
    return { "NQ Rotary", "Modulation", 0x4E51001E, false, false, 1, false };
}

juce::AudioProcessorValueTreeState::ParameterLayout RotaryProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The order Stop, Slow, Fast is fixed by speedIndex, which casts the index straight to the
    // engine's enum; the default index 1 is Slow.
    layout.add (choiceParameter ("speed", juce::translate ("Speed"),
                                 { juce::translate ("Stop"), juce::translate ("Slow"), juce::translate ("Fast") }, 1),
                floatParameter ("drive", juce::translate ("Drive"), 0.0f, 24.0f, 0.1f, 1.0f, 6.0f, "dB"),
                floatParameter ("depth", juce::translate ("Depth"), 0.0f, 100.0f, 1.0f, 1.0f, 70.0f, "%"),
                floatParameter ("balance", juce::translate ("Horn / Drum"), 0.0f, 100.0f, 1.0f, 1.0f, 50.0f, "%"),
                floatParameter ("width", juce::translate ("Width"), 0.0f, 100.0f, 1.0f, 1.0f, 100.0f, "%"),
                floatParameter ("mix", juce::translate ("Mix"), 0.0f, 100.0f, 1.0f, 1.0f, 100.0f, "%"));
    return layout;
}

RotaryProcessor::RotaryProcessor()
    : InternalPlugin (info(), createLayout()), speed (parameter ("speed")), drive (parameter ("drive")),
      depth (parameter ("depth")), balance (parameter ("balance")), width (parameter ("width")), mix (parameter ("mix"))
{
}

dsp::modulation::RotarySpeaker::Speed RotaryProcessor::speedIndex() const noexcept
{
    // Limited to 0 to 2 before the cast, so a value outside the choices cannot produce an enum
    // value beyond those three.
    return static_cast<dsp::modulation::RotarySpeaker::Speed> (juce::jlimit (0, 2, static_cast<int> (speed->load())));
}

void RotaryProcessor::prepareToPlay (double sampleRate, int)
{
    // Set before preparing: the reset inside puts both rotors straight at the selected speed.
    speaker.setSpeed (speedIndex());
    speaker.prepare (sampleRate);
    prepared = true;
}

void RotaryProcessor::releaseResources() { speaker.reset(); }

void RotaryProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Returning here also leaves the published horn rate at its last value, since the speaker does
    // not run.
    if (buffer.getNumChannels() < 2 || !prepared)
        return;

    // Repeated for each block so that a switch made during playback reaches the rotors.
    speaker.setSpeed (speedIndex());
    speaker.setDriveDb (drive->load());
    speaker.setDepth (depth->load() * 0.01f);
    speaker.setBalance (balance->load() * 0.01f);
    speaker.setWidth (width->load() * 0.01f);
    speaker.setMix (mix->load() * 0.01f);

    const auto n = static_cast<std::size_t> (buffer.getNumSamples());
    speaker.process ({ buffer.getWritePointer (0), n }, { buffer.getWritePointer (1), n });
    // The old value is not needed; the exchange serves as an atomic store. It follows process so
    // that the display gets the rate reached at the end of the block.
    hornRateHz.exchange (speaker.getHornRateHz());
}

ui::PanelDescription RotaryProcessor::describePanel()
{
    // The text is produced anew on each call, with one decimal. The lambda keeps a pointer to this
    // processor, so the panel must not be used after the processor is gone.
    auto rate = ui::statusLine ([this] { return juce::String (getHornRateHz(), 1) + " Hz"; });

    ui::Section rotor { juce::translate ("Rotor"),
                        { ui::knobWithTooltip ("speed",
                                               "Slow (chorale) or fast (tremolo). On switching, the light horn "
                                               "follows quickly and the heavy drum slowly"),
                          rate } };
    ui::Section cabinet {
        juce::translate ("Cabinet"),
        { ui::knobWithTooltip ("drive", "The tube amplifier in the cabinet: from clean to growl"),
          ui::knobWithTooltip ("depth", "Strength of the pitch and level wobble: like moving the microphones closer"),
          ui::knobWithTooltip ("balance", "Left: more of the bass drum rotor. Right: more of the treble horn"),
          ui::knobWithTooltip ("width", "Angle between the two microphones"), ui::knob ("mix") }
    };

    ui::PanelDescription description;
    description.title = info().name;
    // Qualified because the local section called rotor hides the display function.
    description.sections = { plugins::rotor ([this] { return getHornRateHz(); }), std::move (rotor),
                             std::move (cabinet) };
    return description;
}

} // namespace nq::plugins
