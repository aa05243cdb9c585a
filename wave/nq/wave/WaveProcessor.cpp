#include "nq/wave/WaveProcessor.h"

namespace nq::wave
{
WaveProcessor::WaveProcessor()
    : ProductProcessor (info(), "ondrel", {}), presetManager (getParameterState(), userPresetDirectory())
{
}

WaveProcessor::~WaveProcessor() = default;

WaveProcessor::Info WaveProcessor::info()
{
    return { "Ondrel", "Instrument", 0x4E511002, true, false, 1, false };
}

juce::File WaveProcessor::userPresetDirectory()
{
    return plugins::presets::PresetManager::userFolderFor ("Ondrel");
}

void WaveProcessor::prepareToPlay (double, int) {}

void WaveProcessor::releaseResources() {}

void WaveProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    buffer.clear();
}
} // namespace nq::wave
