/*
 * Follows the pitch of the incoming audio and turns it into a note name with a deviation in cents.
 * The audio thread mixes the first two channels to mono, feeds the tracker and stores one
 * frequency per block in an atomic. getReading converts that frequency on demand, so a new
 * reference pitch applies to the display at once without a new detection.
 */
#include "nq/plugins/effects/tools/TunerProcessor.h"

#include "nq/plugins/effects/ParameterBuilders.h"
#include "nq/plugins/i18n/NoteName.h"
#include "nq/plugins/effects/tools/TunerView.h"

#include <array>
#include <cmath>

namespace nq::plugins
{

InternalPlugin::Info TunerProcessor::info() { return { "NQ Tuner", "Utility", 0x4E51001A, false, false, 1, false }; }

juce::AudioProcessorValueTreeState::ParameterLayout TunerProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (floatParameter ("reference", juce::translate ("Reference"), 430.0f, 450.0f, 0.1f, 1.0f, 440.0f, "Hz"),
                switchParameter ("mute", juce::translate ("Mute"), false));
    return layout;
}

TunerProcessor::Reading TunerProcessor::readingFor (float frequencyHz, float referenceHz)
{
    // Written as negated comparisons so that NaN is rejected as well as zero and negative values.
    if (!(frequencyHz > 0.0f) || !(referenceHz > 0.0f))
        return {};

    // The MIDI note number as a fraction, with 69 for A4 and 12 steps per octave. At a reference
    // of 440 Hz, 441 Hz gives about 69.04, so the note is 69 and the deviation about +3.9 cents.
    const auto m = 69.0f + 12.0f * std::log2 (frequencyHz / referenceHz);
    const auto n = static_cast<int> (std::nearbyint (m)); // halves to the even neighbour
    return { true, i18n::noteName (n), 100.0f * (m - static_cast<float> (n)), frequencyHz };
}

TunerProcessor::TunerProcessor()
    : InternalPlugin (info(), createLayout()), reference (parameter ("reference")), mute (parameter ("mute"))
{
}

void TunerProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    tracker.prepare (sampleRate);
    // At least one sample long: processBlock steps by this size and would never advance with 0.
    mono.assign (static_cast<std::size_t> (juce::jmax (1, maximumBlockSize)), 0.0f);
    // Drops the frequency of an earlier run, so the display starts without a reading.
    detectedHz.exchange (0.0f);
}

void TunerProcessor::releaseResources() { tracker.reset(); }

void TunerProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    if (buffer.getNumChannels() < 2 || mono.empty())
        return;

    const auto* left = buffer.getReadPointer (0);
    const auto* right = buffer.getReadPointer (1);
    const auto n = static_cast<std::size_t> (buffer.getNumSamples());

    // A block longer than announced goes through in pieces without growing the buffer: 1200
    // samples with room for 512 become 512, 512 and 176.
    for (std::size_t start = 0; start < n; start += mono.size())
    {
        const auto count = juce::jmin (mono.size(), n - start);
        for (std::size_t i = 0; i < count; ++i)
            mono[i] = (left[start + i] + right[start + i]) * 0.5f;
        tracker.process ({ mono.data(), count });
    }

    detectedHz.exchange (tracker.getFrequencyHz());

    // Detection has seen the input before it is muted.
    if (mute->load() > 0.5f && !buffer.hasBeenCleared())
        buffer.clear();
}

TunerProcessor::Reading TunerProcessor::getReading() const { return readingFor (detectedHz.load(), reference->load()); }

ui::PanelDescription TunerProcessor::describePanel()
{
    ui::Section display;
    display.title = juce::translate ("Tuner");
    display.customViewHeight = 170;
    // The view keeps a reference to this processor, so it must be destroyed first.
    display.customView = [this]() -> std::unique_ptr<juce::Component> { return std::make_unique<TunerView> (*this); };

    ui::Section settings { juce::translate ("Settings"),
                           { ui::knobWithTooltip ("reference", "Concert pitch: frequency of the A above middle C"),
                             ui::knobWithTooltip ("mute", "Silences the output while tuning") } };

    ui::PanelDescription description;
    description.title = info().name;
    description.sections = { std::move (display), std::move (settings) };
    return description;
}

} // namespace nq::plugins
