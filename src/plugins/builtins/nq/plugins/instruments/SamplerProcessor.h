#pragma once

#include "nq/plugins/InternalPlugin.h"

#include "nq/core/Error.h"
#include "nq/sfz/Sfizz.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <memory>

namespace nq::plugins
{

/** "Plendra": plays an SFZ instrument through our SFZ player, with one output volume.

    The loaded file's full path is the "file" property of the parameter tree, so it is saved
    and restored with the plug-in. Loads take the load lock on the message thread; the audio
    thread only tries it and gives up a block (silent, its MIDI dropped) while a load runs.
*/
class SamplerProcessor : public InternalPlugin
{
public:
    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    SamplerProcessor();
    ~SamplerProcessor() override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    ui::PanelDescription describePanel() override;

    /** Message thread: loads the file; on success the "file" property already names it. */
    core::Result<void> loadSfz (const juce::File& file);

    /** Message thread: empties the player and forgets the file. */
    void unload();

    juce::File getSfzFile() const;
    int getNumRegions() const noexcept { return regionCount.load(); }

    /** The player's count of sounding voices, published after each block; never waits. */
    int getNumActiveVoices() const noexcept { return synth.getNumActiveVoices(); }

    /** The file, its regions and voices, and the regions left out for samples that cannot play. */
    juce::String getStatusText() const;

    /** Message thread: opens the file dialog; a picked file is loaded, a failure logged. */
    void chooseFile();

    /** Holds the load lock as a load would, for tests of the audio thread's try. */
    const juce::CriticalSection& getLoadLock() const noexcept { return loadLock; }

    static const juce::Identifier sfzFileProperty;

private:
    void sendMidi (const juce::MidiBuffer& midi) noexcept;

    sfz::Sfizz synth;
    juce::CriticalSection loadLock;
    std::atomic<float>* volumeDb = nullptr;
    std::atomic<int> regionCount { 0 };
    // What the last load left out, for the status text; written by loads, read by the panel.
    juce::SpinLock droppedLock;
    int droppedRegions = 0;
    juce::String firstDroppedSample;
    bool firstDroppedMissing = false;
    juce::dsp::Gain<float> outputGain;
    bool preparedBefore = false; // host threads: a later preparation does not fade in again offline
    std::unique_ptr<juce::FileChooser> chooser;
};

} // namespace nq::plugins
