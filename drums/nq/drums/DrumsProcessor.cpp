#include "nq/drums/DrumsProcessor.h"

namespace nq::drums
{
DrumsProcessor::DrumsProcessor()
    : ProductProcessor (info(), "kettavo", {}), presetManager (getParameterState(), userPresetDirectory())
{
}

DrumsProcessor::~DrumsProcessor() = default;

DrumsProcessor::Info DrumsProcessor::info()
{
    return { "Kettavo", "Instrument", 0x4E511005, true, false, 1, false };
}

juce::File DrumsProcessor::userPresetDirectory()
{
    return plugins::presets::PresetManager::userFolderFor ("Kettavo");
}

void DrumsProcessor::prepareToPlay (double, int) {}

void DrumsProcessor::releaseResources() {}

void DrumsProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    buffer.clear();
}
} // namespace nq::drums
