#include "nq/ampsim/AmpSimProcessor.h"

namespace nq::ampsim
{
AmpSimProcessor::AmpSimProcessor()
    : ProductProcessor (info(), "brasko", {}), presetManager (getParameterState(), userPresetDirectory())
{
}

AmpSimProcessor::~AmpSimProcessor() = default;

AmpSimProcessor::Info AmpSimProcessor::info()
{
    return { "Brasko", "Gitarre", 0x4E511001, false, false, 1, false };
}

juce::File AmpSimProcessor::userPresetDirectory()
{
    return plugins::presets::PresetManager::userFolderFor ("Brasko");
}

void AmpSimProcessor::prepareToPlay (double sampleRate, int)
{
    metronome.prepare (sampleRate);
}

void AmpSimProcessor::releaseResources() {}

void AmpSimProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Offline renders carry no clicks.
    if (isNonRealtime())
        return;

    // No tape recorder yet, so the own transport never runs: clicks follow only a playing host.
    metronome.process (buffer, buffer.getNumSamples(), plugins::player::Metronome::fromPlayHead (getPlayHead()), false,
                       false);
}
} // namespace nq::ampsim
