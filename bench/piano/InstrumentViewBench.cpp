// Cost of the instrument drawing: its static inside, a refresh tick with 20 keys sounding and the pedal down, and a
// paint, per model and pixel scale. Prints figures, judges nothing.
#include "nq/piano/ui/InstrumentView.h"
#include "nq/piano/PianoProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
// A processor already sounding when its constructor returns: the model is chosen, 20 notes are
// struck under the pedal and several blocks are rendered. The benchmarks below build it outside
// their timed loops, so striking and rendering stay out of the figures.
struct SoundingPiano
{
    explicit SoundingPiano (int model)
    {
        auto* p = processor.getParameterState().getParameter ("model");
        // The parameter takes a value from 0 to 1, so the model index goes through the parameter's
        // own range first.
        p->setValueNotifyingHost (p->convertTo0to1 ((float)model));
        processor.setPlayConfigDetails (0, 2, 48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0);
        // Every second key from 36 up to 36 + 2 * 19 = 74, at the same sample as the pedal but
        // added after it.
        for (int i = 0; i < 20; ++i)
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + 2 * i, 0.8f), 0);
        juce::AudioBuffer<float> buffer (2, 512);
        // Eight blocks of 512 are 4096 samples, about 85 ms of sound. The events are cleared after
        // the first block, otherwise every block would strike all the notes again.
        for (int block = 0; block < 8; ++block)
        {
            processor.processBlock (buffer, midi);
            midi.clear();
        }
    }

    nq::piano::PianoProcessor processor;
};

void refreshTick (benchmark::State& state)
{
    // Declared first so that it is destroyed last, after the view and the processor that need JUCE
    // running.
    const juce::ScopedJuceInitialiser_GUI juce;
    SoundingPiano piano ((int)state.range (0));
    nq::piano::ui::InstrumentView view (piano.processor);
    view.setBounds (0, 0, 828, 410);
    for (auto _ : state)
        view.refresh (false);
}

void paint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    SoundingPiano piano ((int)state.range (0));
    nq::piano::ui::InstrumentView view (piano.processor);
    view.setBounds (0, 0, 828, 410);
    view.refresh (true);
    const auto scale = (float)state.range (1);
    juce::Image image (juce::Image::ARGB, juce::roundToInt (828 * scale), juce::roundToInt (410 * scale), true);
    for (auto _ : state)
    {
        // A new context for each paint, because addTransform accumulates: on a kept one, scale 2
        // would become 4 at the second paint.
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        view.paintEntireComponent (g, false);
    }
}

/** A paint after every resize, so each one renders the static inside again. */
void staticLayer (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    SoundingPiano piano ((int)state.range (0));
    nq::piano::ui::InstrumentView view (piano.processor);
    view.setBounds (0, 0, 828, 410);
    view.refresh (true);
    const auto scale = (float)state.range (1);
    // As wide as the larger of the two widths used below; at scale 2 that is 1658 pixels.
    juce::Image image (juce::Image::ARGB, juce::roundToInt (829 * scale), juce::roundToInt (410 * scale), true);
    int width = 828;
    for (auto _ : state)
    {
        // Alternates 828 and 829, since setting an unchanged size would not count as a resize.
        width = width == 828 ? 829 : 828;
        view.setSize (width, 410);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        view.paintEntireComponent (g, false);
    }
}
} // namespace

BENCHMARK (staticLayer)
    ->ArgNames ({ "model", "scale" })
    ->ArgsProduct ({ { 0, 1, 2 }, { 1, 2 } })
    ->Unit (benchmark::kMillisecond);
BENCHMARK (refreshTick)->ArgNames ({ "model" })->DenseRange (0, 2)->Unit (benchmark::kMicrosecond);
BENCHMARK (paint)
    ->ArgNames ({ "model", "scale" })
    ->ArgsProduct ({ { 0, 1, 2 }, { 1, 2 } })
    ->Unit (benchmark::kMillisecond);
