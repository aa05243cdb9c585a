#pragma once

#include "nq/te/model/Plugin.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace nq::te
{
class Engine;

/** A hosted plug-in (VST3, LV2 or one of the program's built-in ones): node type "vst".

    The node names the plug-in by its description's identifier, never by a path; the
    instance comes from the plug-in manager's creation function for the matching entry of
    the known plug-in list. A plug-in that is not known or cannot be created passes audio
    and leaves its node exactly as it was, so a project moved to a machine without it
    loses nothing. The plug-in's own state is kept in the node as base64 (`state`). */
class ExternalPlugin : public Plugin
    , private juce::ValueTree::Listener
{
public:
    ExternalPlugin (Edit&, const juce::ValueTree&);
    ~ExternalPlugin() override;

    static inline const char* xmlTypeName = externalPluginTypeName;

    /** The node of a new plug-in of this description (no id yet: the plug-in list gives one). */
    static juce::ValueTree create (Engine&, const juce::PluginDescription&);

    juce::String getName() const override;
    bool isSynth() override;
    /** One name per output channel of the enabled output buses, in channel order. */
    juce::StringArray getOutputChannelNames() const;
    /** True when the processor has a second input bus. */
    bool canSidechain() override;
    int getFirstSidechainChannel() const override;
    int getLatencySamples() const override;

    /** The hosted processor itself, or null when the plug-in could not be loaded. */
    juce::AudioPluginInstance* getAudioPluginInstance() const noexcept { return instance.get(); }
    /** The description it was created from (the node's fields when it is not loaded). */
    const juce::PluginDescription& getPluginDescription() const noexcept { return description; }
    bool failedToLoad() const override { return instance == nullptr; }
    /** Why the plug-in is not loaded; empty when it is. */
    juce::String getLoadError() const override { return loadError; }

    /** Message thread: applies a bus layout (such as main output only) with processing
        paused; false when the plug-in refuses it. */
    bool setBusesLayout (const juce::AudioProcessor::BusesLayout&);
    /** Message thread: switches on every output bus the plug-in has (a rack hears them all);
        false when the plug-in refuses. A plug-in inside a rack does so when it loads. */
    bool useAllOutputs() override;

    int getNumPrograms() const;
    int getCurrentProgram() const;
    void setCurrentProgram (int index, bool sendChangeMessage);

    void applyToBuffer (const PluginRenderContext&) override;
    void reset() override;
    void setRenderingOffline (bool offline) override;
    void flushPluginStateToValueTree() override;

private:
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String loadError;
    juce::AudioBuffer<float> scratch;
    int numChannels = 2, preparedBlockSize = 0;
    juce::String lastStateWritten;
    std::atomic<bool> paused { false }, inProcess { false };
    std::atomic<bool> toldPlaying { false }; // the last block the plug-in played said the transport runs

    /** The edit's tempo, signature and position as the hosted plug-in asks for them; the audio
        thread fills it before each block from the plan's tempo map. */
    struct EditPlayHead : juce::AudioPlayHead
    {
        PositionInfo info;
        juce::Optional<PositionInfo> getPosition() const override { return info; }
    };
    EditPlayHead playHead;

    void initialise (double sampleRate, int maxBlockSize) override;
    void load (double sampleRate, int blockSize);
    void prepare (double sampleRate, int blockSize);
    void restoreStateFromNode();
    void handOverPendingParameters();
    void pauseProcessing();

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    JUCE_DECLARE_NON_COPYABLE (ExternalPlugin)
};
} // namespace nq::te
