/*
 * Connects the parameter tree, the kit engine and the song player to the host. For each block
 * processBlock hands the current settings to the kit, strikes the queued auditions, gathers host
 * and song events in blockMidi, and lets renderBetweenEvents alternate between renderSection and
 * handleMidi. Auditions cross from the message thread through one atomic slot per note. Room
 * changes take a separate path: the timer passes them on, and offline processBlock does so itself.
 */
#include "nq/drums/DrumsProcessor.h"

#include "nq/drums/processor/DrumsLayout.h"
#include "nq/drums/processor/FactoryKits.h"
#include "nq/drums/ui/DrumsEditor.h"

#include "nq/products/InstrumentMidi.h"

namespace nq::drums
{
DrumsProcessor::DrumsProcessor()
    : ProductProcessor (info(), "kettavo", createDrumsLayout()), settingsReader (getParameterState()),
      defaultState (getParameterState().copyState()), presetManager (getParameterState(), userPresetDirectory())
{
    registerFactoryKits (presetManager, defaultState, builtInKits());
    startTimerHz (4);
}

// Stops the timer before the members go: the timer base class is destroyed after them, and until
// then a callback could still reach kit and settingsReader.
DrumsProcessor::~DrumsProcessor() { stopTimer(); }

DrumsProcessor::Info DrumsProcessor::info() { return { "Kettavo", "Instrument", 0x4E511005, true, false, 1, false }; }

juce::File DrumsProcessor::userPresetDirectory() { return plugins::presets::PresetManager::userFolderFor ("Kettavo"); }

juce::AudioProcessorEditor* DrumsProcessor::createProductEditor() { return new DrumsEditor (*this); }

juce::StringArray DrumsProcessor::getCredits() const
{
    return { juce::translate ("No measured drums or cymbals are included: every piece plays its physical model."),
             juce::translate ("No measured kick drum or effect cymbals are included."),
             juce::translate ("No cymbal samples are included.") };
}

void DrumsProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // The settings go in before and after: nothing glides from what was set before, and nothing rings
    // on from before, so every render from here starts alike.
    kit.setSettings (settingsReader.read());
    // At least 64, because the mono path of renderSection hands the kit chunks of up to 64 samples
    // however small a block the host announces.
    kit.prepare (sampleRate, std::max (maximumBlockSize, 64));
    kit.setSettings (settingsReader.read());
    kit.reset();
    playback.player.prepare (sampleRate);
    // Room for the host's events of a dense block besides the song player's worst block.
    blockMidi.ensureSize (4096 + 2048 * 3 * 4 + 48 * 3 * 4);
    if (isNonRealtime())
        kit.updateRoomNow (settingsReader.readRoom(), settingsReader.readMicSetup());
    else
        kit.updateRoom (settingsReader.readRoom(), settingsReader.readMicSetup());
}

void DrumsProcessor::setNonRealtime (bool isNonRealtime) noexcept
{
    ProductProcessor::setNonRealtime (isNonRealtime);
    kit.setNonRealtime (isNonRealtime);
}

void DrumsProcessor::releaseResources() {}

void DrumsProcessor::audition (int note, float velocity) noexcept
{
    const auto slot = static_cast<std::size_t> (juce::jlimit (0, 127, note));
    // The floor of 0.05 keeps a queued hit apart from 0, which marks an empty slot. A second hit
    // on the same note before the next block replaces the first.
    auditionSlots[slot].store (juce::jlimit (0.05f, 1.0f, velocity));
}

// Note-offs match no branch and so do not reach the kit; a note-on of velocity 0 counts as a
// note-off here. Controllers 120 and 123 are MIDI's all sound off and all notes off.
void DrumsProcessor::handleMidi (const juce::MidiMessage& message) noexcept
{
    if (message.isNoteOn())
    {
        kit.noteOn (message.getNoteNumber(), message.getFloatVelocity());
    }
    else if (message.isController())
    {
        const int number = message.getControllerNumber();
        if (number == 120 || number == 123)
            kit.allNotesOff();
        else
            kit.controller (number, message.getControllerValue());
    }
    else if (message.isAftertouch())
    {
        kit.aftertouch (message.getNoteNumber(), message.getAfterTouchValue());
    }
}

void DrumsProcessor::renderSection (juce::AudioBuffer<float>& buffer, int firstSample, int numSamples) noexcept
{
    float* left = buffer.getWritePointer (0);
    float* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;
    // A mono host gets the left side; the right is rendered into the kit's own scratch.
    float scratch[64];
    int position = firstSample;
    int remaining = numSamples;
    // In mono the chunk must fit scratch, so 150 samples go out as 64, 64 and 22. In stereo a kit
    // limit of 512 splits 1200 samples into 512, 512 and 176.
    const int chunkLimit = right != nullptr ? kit.getMaximumBlockSize() : 64;
    while (remaining > 0)
    {
        const int n = std::min (remaining, chunkLimit);
        kit.render (left + position, right != nullptr ? right + position : scratch, n);
        position += n;
        remaining -= n;
    }
}

void DrumsProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    const int n = buffer.getNumSamples();
    if (buffer.getNumChannels() == 0)
        return;

    kit.setSettings (settingsReader.read());
    // Offline the rendering thread may wait: a changed room is built before this block.
    if (isNonRealtime())
        kit.updateRoomNow (settingsReader.readRoom(), settingsReader.readMicSetup());
    for (int note = 0; note < 128; ++note)
    {
        // Reads and empties the slot in one step, so a hit queued at the same moment is played
        // either now or in the next block, but not twice.
        const float velocity = auditionSlots[static_cast<std::size_t> (note)].exchange (0.0f);
        if (velocity > 0.0f)
            kit.noteOn (note, velocity);
    }

    blockMidi.clear();
    products::addPlayedEvents (midi, blockMidi, 0, n);
    playback.player.process (blockMidi, n);

    products::renderBetweenEvents (
        blockMidi, n, [this, &buffer] (int start, int count) { renderSection (buffer, start, count); },
        [this] (const juce::MidiMessage& message) { handleMidi (message); });
    playback.player.renderMetronome (buffer, n);

    // The kit writes channels 0 and 1 only; further channels would pass on whatever the host left
    // in them.
    for (int channel = 2; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, n);
}

void DrumsProcessor::timerCallback() { kit.updateRoom (settingsReader.readRoom(), settingsReader.readMicSetup()); }
} // namespace nq::drums
