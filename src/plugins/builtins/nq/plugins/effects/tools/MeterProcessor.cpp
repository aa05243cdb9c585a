/*
 * Measures the first two channels of each block and publishes the results for the panel, without
 * writing to the audio. The audio thread feeds the loudness meter, the spectrum analyser and three
 * running averages, then stores the readings in atomics. The panel's status lines read those
 * atomics, and its reset button only raises a flag that the next measured block acts on.
 */
#include "nq/plugins/effects/tools/MeterProcessor.h"

#include "nq/plugins/ui/SpectrumView.h"

#include <cmath>

namespace nq::plugins
{

namespace
{
const juce::String dash = juce::String::fromUTF8 ("\xe2\x80\x93");
}

InternalPlugin::Info MeterProcessor::info() { return { "NQ Meter", "Utility", 0x4E51001B, false, false, 1, false }; }

MeterProcessor::MeterProcessor() : InternalPlugin (info(), {}) {}

void MeterProcessor::prepareToPlay (double sampleRate, int)
{
    loudness.prepare (sampleRate);
    analyser.prepare (sampleRate);
    // Smoothing factor of a one-pole average with a 300 ms time constant. At 48000 Hz it is about
    // 0.99993, so after 14400 samples an old value still weighs about 37 %.
    averaging = static_cast<float> (std::exp (-1.0 / (0.3 * sampleRate)));
    cross = powerLeft = powerRight = 0.0f;
    prepared = true;
}

void MeterProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Before prepareToPlay the K-weighting knows no sample rate: nothing is measured.
    if (buffer.getNumChannels() < 2 || !prepared)
        return;

    // Reading and clearing the flag in one step handles each request once. The reset happens here
    // so that it cannot collide with the measurement below.
    if (resetRequested.exchange (false))
        loudness.reset();

    const auto n = static_cast<std::size_t> (buffer.getNumSamples());
    const auto* left = buffer.getReadPointer (0);
    const auto* right = buffer.getReadPointer (1);
    loudness.process ({ left, n }, { right, n });
    analyser.push (buffer);

    const auto k = averaging;
    for (std::size_t i = 0; i < n; ++i)
    {
        cross = cross * k + (1.0f - k) * left[i] * right[i];
        powerLeft = powerLeft * k + (1.0f - k) * left[i] * left[i];
        powerRight = powerRight * k + (1.0f - k) * right[i] * right[i];
    }

    const auto d = std::sqrt (powerLeft * powerRight);
    // Equal channels give +1, inverted ones -1. If either channel is silent the divisor nears 0
    // and the reading is 0 instead of a division by zero. The limit catches rounding that lands
    // just outside the range.
    correlation.exchange (d > 1.0e-12f ? juce::jlimit (-1.0f, 1.0f, cross / d) : 0.0f);
    momentaryLufs.exchange (loudness.getMomentaryLufs());
    shortTermLufs.exchange (loudness.getShortTermLufs());
    integratedLufs.exchange (loudness.getIntegratedLufs());
    truePeakDb.exchange (loudness.getTruePeakDb());
}

juce::String MeterProcessor::loudnessText (const juce::String& label, float lufs)
{
    // One decimal is shown, so -9.46 reads as -9.5.
    return label + " " + (lufs <= -99.5f ? dash : juce::String (lufs, 1)) + " LUFS";
}

juce::String MeterProcessor::truePeakText (float dB)
{
    return "TP " + (dB <= -99.0f ? dash : juce::String (dB, 1)) + " dBTP";
}

juce::String MeterProcessor::correlationText (float value)
{
    return juce::translate ("Correlation") + " " + (value >= 0.0f ? "+" : "") + juce::String (value, 2);
}

ui::PanelDescription MeterProcessor::describePanel()
{
    ui::Section spectrum;
    spectrum.title = juce::translate ("Spectrum");
    // A factory: the view is built when this is called, not while the panel is described. Like the
    // status lines, it captures this processor and must not be called after its destruction.
    spectrum.customView = [this]() -> std::unique_ptr<juce::Component>
    {
        auto view = std::make_unique<ui::SpectrumView> (analyser);
        view->setDecibelRange (-90.0f, 0.0f);
        return view;
    };

    ui::Section momentary { juce::translate ("Loudness"),
                            { ui::statusLine ([this] { return loudnessText ("M", getMomentaryLufs()); }),
                              ui::statusLine ([this] { return loudnessText ("S", getShortTermLufs()); }) } };

    auto reset = ui::button ("Reset", [this] { resetMeasurement(); });
    ui::Section integrated { juce::translate ("Integrated"),
                             { ui::statusLine ([this] { return loudnessText ("I", getIntegratedLufs()); }), reset } };

    ui::Section peak { juce::translate ("Peak and stereo"),
                       { ui::statusLine ([this] { return truePeakText (getTruePeakDb()); }),
                         ui::statusLine ([this] { return correlationText (getCorrelation()); }) } };

    ui::PanelDescription description;
    description.title = info().name;
    description.sections = { std::move (spectrum), std::move (momentary), std::move (integrated), std::move (peak) };
    return description;
}

} // namespace nq::plugins
