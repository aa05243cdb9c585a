// How long the rig takes to refuse states a host may hand it that hold far more than a rig can play:
// a routing of 20,000 nodes in a row (about 7 MB) and custom pedals of 2,500 op-amps and 5,000 reverbs.
// Each is refused whole; the figure is the time of one setStateInformation. For custom pedals of
// 2,500 and 10,000 blocks it also prints what playing one second after the restore takes, and what
// taking the processor down takes: nothing there may grow with the blocks the state held.
#include "nq/ampsim/AmpSimProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
using nq::ampsim::AmpSimProcessor;

/** A graph document of `count` nodes of one type joined in a row between an input and an output. */
juce::String rowOf (const juce::String& schema, const juce::String& type, int count, const juce::String& parameters)
{
    juce::MemoryOutputStream json;
    json << "{\"schema\":\"" << schema << "\",\"version\":1,\"id\":\"row\",\"name\":\"Row\",\"nextId\":" << (count + 3)
         << ",\"nodes\":[";
    count += 2;
    for (int i = 1; i <= count; ++i)
        json << (i > 1 ? "," : "") << "{\"id\":\"n" << i << "\",\"type\":\""
             << (i == 1       ? "input"
                 : i == count ? "output"
                              : type)
             << "\",\"name\":\"Node number " << i << "\",\"x\":" << (i * 120.5) << ",\"y\":" << (i % 7) * 80.25
             << ",\"parameters\":{" << parameters << "}}";
    json << "],\"edges\":[";
    for (int i = 1; i < count; ++i)
        json << (i > 1 ? "," : "") << "{\"from\":\"n" << i << "\",\"fromPort\":\"out\",\"to\":\"n" << (i + 1)
             << "\",\"toPort\":\"in\"}";
    json << "]}";
    return json.toString();
}

juce::MemoryBlock stateWith (AmpSimProcessor& processor, const juce::String& attribute, const juce::String& value)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int)state.getSize());
    xml->setAttribute (attribute, value);
    juce::MemoryBlock hostile;
    juce::AudioProcessor::copyXmlToBinary (*xml, hostile);
    return hostile;
}

void restore (benchmark::State& state, const juce::String& attribute, const juce::String& value)
{
    juce::ScopedJuceInitialiser_GUI gui;
    AmpSimProcessor processor;
    const auto hostile = stateWith (processor, attribute, value);
    state.counters["MB"] = (double)hostile.getSize() / 1.0e6;
    for (auto _ : state)
        processor.setStateInformation (hostile.getData(), (int)hostile.getSize());
}

/** Restores a pedal of `count` op-amps, plays a second in blocks of 512 and destroys the processor,
    each timed on its own. */
void pedalRestoredThenPlayed (benchmark::State& state, int count)
{
    juce::ScopedJuceInitialiser_GUI gui;
    using Clock = std::chrono::steady_clock;
    const auto ms = [] (Clock::time_point from)
    { return std::chrono::duration<double, std::milli> (Clock::now() - from).count(); };
    for (auto _ : state)
    {
        auto processor = std::make_unique<AmpSimProcessor>();
        const auto hostile =
            stateWith (*processor, "pedalCircuit", rowOf ("nq.pedal-circuit", "opamp", count, "\"gainDb\":20"));
        processor->prepareToPlay (48000.0, 512);
        auto t = Clock::now();
        processor->setStateInformation (hostile.getData(), (int)hostile.getSize());
        state.counters["restore ms"] = ms (t);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        t = Clock::now();
        for (int b = 0; b < 48000 / 512; ++b)
        {
            buffer.clear();
            processor->processBlock (buffer, midi);
        }
        state.counters["play 1 s ms"] = ms (t);
        t = Clock::now();
        processor.reset();
        state.counters["destroy ms"] = ms (t);
    }
}

void pedalOf2500BlocksPlayed (benchmark::State& state) { pedalRestoredThenPlayed (state, 2500); }
void pedalOf10000BlocksPlayed (benchmark::State& state) { pedalRestoredThenPlayed (state, 10000); }

void routingOf20000Nodes (benchmark::State& state)
{
    restore (state, "routing",
             rowOf ("brasko-routing", "fx:gate", 20000, "\"instance\":0,\"spare\":0.123456789012,\"other\":1.5e-3"));
}

void pedalOf2500OpAmps (benchmark::State& state)
{
    restore (state, "pedalCircuit", rowOf ("nq.pedal-circuit", "opamp", 2500, "\"gainDb\":20"));
}

void pedalOf5000Reverbs (benchmark::State& state)
{
    restore (state, "pedalCircuit", rowOf ("nq.pedal-circuit", "reverb", 5000, "\"mix\":0.3"));
}
} // namespace

BENCHMARK (routingOf20000Nodes)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (pedalOf2500OpAmps)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (pedalOf5000Reverbs)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (pedalOf2500BlocksPlayed)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (pedalOf10000BlocksPlayed)->Unit (benchmark::kMillisecond)->Iterations (1);
