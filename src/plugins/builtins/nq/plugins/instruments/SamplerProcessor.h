#pragma once

#include "nq/plugins/InternalPlugin.h"

#include "nq/core/Error.h"
#include "nq/core/RetiringSwap.h"
#include "nq/sfz/Sfizz.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace nq::plugins
{

/** "Plendra": plays an SFZ instrument through our SFZ player, with one output volume.

    The loaded file's full path is the "file" property of the parameter tree, so it is saved
    and restored with the plug-in. A load fills a new player on the message thread and hands it
    to the audio thread through the core's retiring swap; the audio thread takes no lock and
    plays the old instrument until the new one is ready. A replaced player is freed on the
    message thread once the audio thread has let go of it.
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

    /** Message thread: loads the file; on success the "file" property already names it. A file
        that plays nothing leaves the instrument heard and stored as it was, unless it is the stored
        file itself, which then plays nothing: what is heard is always what the state brings back. */
    core::Result<void> loadSfz (const juce::File& file);

    /** Message thread: empties the player and forgets the file. */
    void unload();

    juce::File getSfzFile() const;
    int getNumRegions() const noexcept { return regionCount.load(); }

    /** Message thread: the player's count of sounding voices, published after each block; never waits. */
    int getNumActiveVoices() const noexcept
    {
        const auto* synth = synths.getPublished();
        return synth != nullptr ? synth->getNumActiveVoices() : 0;
    }

    /** The file, its regions and voices, and the regions left out for samples that cannot play. */
    juce::String getStatusText() const;

    /** Message thread: opens the file dialog; a picked file is loaded, a failure logged. */
    void chooseFile();

    /** Message thread: frees the replaced players the audio thread has let go of (a timer does
        it too). True when one still waits. */
    bool freeReplacedPlayers();

    static const juce::Identifier sfzFileProperty;

private:
    void sendMidi (sfz::Sfizz& synth, const juce::MidiBuffer& midi) noexcept;
    /** An empty player set up as the last preparation asked. Allocates. */
    std::unique_ptr<sfz::Sfizz> makePlayer() const;
    /** Hands a player to the audio thread; called with `publishing` held. */
    void publishPlayer (std::unique_ptr<sfz::Sfizz> player);
    /** An empty player in place of the instrument, with nothing left out; the state is not touched. */
    void playNothing();

    /** Regions a load left out for samples that cannot play, and the first such sample. */
    struct Dropped
    {
        int regions = 0;
        juce::String firstSample;
        bool firstMissing = false;
    };
    static juce::String describe (const Dropped& dropped);

    class Reaper;
    core::RetiringSwap<sfz::Sfizz> synths;
    // Loads, unloads, preparations and the freeing of players, which may come from the message
    // thread and the engine's threads; never taken on the audio thread.
    mutable std::mutex publishing;
    double preparedRate = 48000.0;
    int preparedBlockSize = 1024;
    std::atomic<float>* volumeDb = nullptr;
    std::atomic<int> regionCount { 0 };
    // What the playing instrument's load left out, and the file of a later load that played
    // nothing with what it left out, for the status text; written by loads, read by the panel.
    juce::SpinLock droppedLock;
    Dropped dropped, failedDropped;
    juce::String failedFile;
    juce::dsp::Gain<float> outputGain;
    bool preparedBefore = false; // host threads: a later preparation does not fade in again offline
    std::unique_ptr<juce::FileChooser> chooser;
    std::unique_ptr<Reaper> reaper; // first to go, so no free runs while the players go
};

} // namespace nq::plugins
