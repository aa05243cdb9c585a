// Prints the cost of Ondrel's front panel: building it, rendering its backdrop, one refresh tick at rest and
// with eight voices and sixteen modulations, each display image at scale 2; then the 3D scene's
// build, an idle refresh, a redraw of the printed panel and a rebuild of sixteen cables.
#include "nq/wave/WaveProcessor.h"
#include "nq/wave/ui/PlayView.h"
#include "nq/wave/ui3d/WaveScene.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
using namespace nq::wave;
using Kind = ui::LayoutDisplay::Kind;

// Owns the JUCE runtime and the one processor that the benchmarks measure. Members are built in
// declared order and destroyed in reverse, so the GUI initialiser must stay first: it is up before
// the processor is made and still there when the processor goes.
struct Rig
{
    juce::ScopedJuceInitialiser_GUI gui;
    WaveProcessor processor;
    Rig()
    {
        processor.setPlayConfigDetails (0, 2, 48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
    }
    // Runs one silent stereo block of 512 samples, about 10.7 ms at 48 kHz, with the given events.
    // The block size must not exceed the one passed to prepareToPlay.
    void render (juce::MidiBuffer midi = {})
    {
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        processor.processBlock (buffer, midi);
    }
};

// Built on the first call, which comes from a benchmark and thus after main has set the
// environment. All benchmarks share the instance, so one that changes modulations or properties
// has to restore them before it returns.
Rig& rig()
{
    static Rig shared;
    return shared;
}

// The view is also destroyed within each pass, so the time covers building and tearing down.
void construction (benchmark::State& state)
{
    for (auto _ : state)
    {
        ui::PlayView view (rig().processor);
        benchmark::DoNotOptimize (&view);
    }
}
BENCHMARK (construction)->Unit (benchmark::kMillisecond);

void backdrop (benchmark::State& state)
{
    ui::PlayView view (rig().processor);
    for (auto _ : state)
        view.paintBackdrop();
}
BENCHMARK (backdrop)->Unit (benchmark::kMillisecond);

void tickAtRest (benchmark::State& state)
{
    ui::PlayView view (rig().processor);
    // The first tick of a new view may have to catch up with the processor; taking it before the
    // loop leaves only the resting cost in the measurement.
    view.tick();
    for (auto _ : state)
        view.tick();
}
BENCHMARK (tickAtRest)->Unit (benchmark::kMicrosecond);

// Four sources times four targets give the sixteen modulations, and eight notes from 48 to 69 in
// steps of three give the voices. Both are set up before timing starts.
void tickBusy (benchmark::State& state)
{
    auto& processor = rig().processor;
    ui::PlayView view (processor);
    const engine::ModTarget targets[] { engine::ModTarget::Cutoff, engine::ModTarget::Resonance,
                                        engine::ModTarget::Drive, engine::ModTarget::EnvelopeAmount };
    // The cast takes the enumerators with values 1 to 4, so reordering ModSource changes which
    // sources are measured.
    for (int s = 1; s <= 4; ++s)
        for (const auto target : targets)
            processor.addModulation (static_cast<engine::ModSource> (s), target, 0.3f);
    juce::MidiBuffer midi;
    for (int n = 0; n < 8; ++n)
        midi.addEvent (juce::MidiMessage::noteOn (1, 48 + 3 * n, 0.8f), 0);
    rig().render (midi);
    for (auto _ : state)
    {
        // The view needs a newly processed block before each tick, but the audio work must not
        // count towards the tick's time.
        state.PauseTiming();
        rig().render();
        state.ResumeTiming();
        view.tick();
    }
    // Ends the notes and takes the modulations out again, because the next benchmark runs on the
    // same processor.
    juce::MidiBuffer off;
    off.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    rig().render (off);
    for (int slot = 0; slot < 16; ++slot)
        processor.removeModulation (slot);
}
BENCHMARK (tickBusy)->Unit (benchmark::kMicrosecond);

void displayImage (benchmark::State& state)
{
    ui::PlayView view (rig().processor);
    const auto kind = static_cast<Kind> (state.range (0));
    for (auto _ : state)
        benchmark::DoNotOptimize (view.renderDisplay (kind, 0, 2.0f));
    // Indexed by the same number that is cast to Kind, so the order must follow the enum and the
    // length must cover the whole range registered below.
    const char* names[] {
        "wavetable", "filter", "envelope", "lfo", "powerMeter", "dizoMeter", "outputMeter", "matrix"
    };
    state.SetLabel (names[state.range (0)]);
}
// Both ends are included: eight runs, one for each label.
BENCHMARK (displayImage)->DenseRange (0, 7)->Unit (benchmark::kMicrosecond);
// Only the scene is built and destroyed per pass; the view it reads from is made once outside the
// timing.
void sceneBuild (benchmark::State& state)
{
    ui::PlayView view (rig().processor);
    for (auto _ : state)
    {
        ui3d::WaveScene scene (rig().processor, view);
        benchmark::DoNotOptimize (&scene);
    }
}
BENCHMARK (sceneBuild)->Unit (benchmark::kMillisecond);

void sceneIdleRefresh (benchmark::State& state)
{
    ui::PlayView view (rig().processor);
    ui3d::WaveScene scene (rig().processor, view);
    // Takes the first refresh out of the measurement, so the loop sees a scene with nothing new to
    // show.
    scene.refresh();
    for (auto _ : state)
        scene.refresh();
}
BENCHMARK (sceneIdleRefresh)->Unit (benchmark::kMicrosecond);

// New macro captions redraw only the printed panel (2540 x 1032).
void scenePrint (benchmark::State& state)
{
    auto& tree = rig().processor.getParameterState().state;
    ui::PlayView view (rig().processor);
    ui3d::WaveScene scene (rig().processor, view);
    bool flip = false;
    for (auto _ : state)
    {
        // The captions must differ from those of the pass before: a ValueTree does not notify its
        // listeners when a property is set to the value it already has.
        tree.setProperty ("presetMacros", flip ? "Bright, Wobble, Air, Space" : "Dark, Calm, Dust, Room", nullptr);
        flip = !flip;
        scene.refresh();
    }
    tree.removeProperty ("presetMacros", nullptr);
}
BENCHMARK (scenePrint)->Unit (benchmark::kMillisecond);

// Sixteen cables rebuilt because one slot changed its source.
void sceneCables (benchmark::State& state)
{
    auto& processor = rig().processor;
    const engine::ModTarget targets[] { engine::ModTarget::Cutoff,    engine::ModTarget::Resonance,
                                        engine::ModTarget::Drive,     engine::ModTarget::EnvelopeAmount,
                                        engine::ModTarget::Osc1Level, engine::ModTarget::Osc2Level,
                                        engine::ModTarget::Osc3Level, engine::ModTarget::Master };
    // Two sources times eight targets fill sixteen slots.
    for (int s = 0; s < 2; ++s)
        for (const auto target : targets)
            processor.addModulation (s == 0 ? engine::ModSource::Velocity : engine::ModSource::Key, target, 0.3f);
    ui::PlayView view (processor);
    ui3d::WaveScene scene (processor, view);
    state.counters["cables"] = static_cast<double> (scene.getCables().getPlugs().size());
    bool flip = false;
    for (auto _ : state)
    {
        // Alternating between Random and Velocity makes each write a real change from the last
        // one; a constant source would leave later passes with nothing to rebuild.
        processor.writeModulation (0, "source",
                                   static_cast<float> (flip ? engine::ModSource::Velocity : engine::ModSource::Random));
        flip = !flip;
        scene.refresh();
    }
    for (int slot = 0; slot < 16; ++slot)
        processor.removeModulation (slot);
}
BENCHMARK (sceneCables)->Unit (benchmark::kMicrosecond);
} // namespace

// Written out instead of using the library's macro because the variable has to be set, replacing
// any inherited value, before the first benchmark builds the rig or a view.
int main (int argc, char** argv)
{
    ::setenv ("NQ_UI3D", "0", 1);
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
