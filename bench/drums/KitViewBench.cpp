/*
 * Times a full repaint of the kit view into an off-screen image: the processor supplies the
 * parameter state, the view is sized and ticked once, and every iteration then paints that same
 * view over the same image.
 */
#include "nq/drums/DrumsProcessor.h"
#include "nq/drums/ui/KitView.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

namespace
{
using namespace nq::drums;

/** One full repaint of the flat kit at the editor's picture size, all twelve pieces flashing. */
void kitViewPaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    DrumsProcessor processor;
    KitView view (processor.getParameterState(), [] (Piece) { return 1.0f; });
    view.setSize (1180, 400);
    // Called by hand, since no message loop runs here to fire the timer.
    view.timerCallback();
    juce::Image image (juce::Image::ARGB, 1180, 400, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (600, 200));
    }
    state.counters["paints_per_s"] =
        benchmark::Counter (static_cast<double> (state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK (kitViewPaint)->Unit (benchmark::kMicrosecond);
} // namespace
