#include "nq/piano/PianoProcessor.h"

namespace nq::piano
{
PianoProcessor::PianoProcessor()
    : ProductProcessor (info(), "sostavo", {}), presetManager (getParameterState(), userPresetDirectory())
{
}

PianoProcessor::~PianoProcessor() = default;

PianoProcessor::Info PianoProcessor::info()
{
    return { "Sostavo", "Instrument", 0x4E511003, true, false, 1, false };
}

juce::File PianoProcessor::userPresetDirectory()
{
    return plugins::presets::PresetManager::userFolderFor ("Sostavo");
}

void PianoProcessor::prepareToPlay (double, int) {}

void PianoProcessor::releaseResources() {}

void PianoProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    buffer.clear();
}
} // namespace nq::piano
